/*
 * Plays the game's sounds from clips held as members, and lets scripts call the same methods by
 * name. Constant tables pair names with pointers to members, which are then read on the hub.
 * One-shot effects end in PlaySFX, pickup lines and music set a source's own clip, and rising
 * coins use coinSource. Voice lines go from PlayerInfo's current character through kVoices to a
 * list or a clip. Awake must claim the single instance before it fills sfxClips and registers
 * operations; OnDestroy removes the operations and then gives up the instance.
 */
#include "game/effects/AudioManager.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <functional>
#include <utility>

#include "engine/core/Format.h"
#include "engine/core/GameObject.h"
#include "engine/core/Log.h"
#include "engine/core/Operations.h"
#include "engine/core/Prefs.h"
#include "engine/core/Random.h"
#include "engine/core/World.h"
#include "game/run/PlayerInfo.h"

namespace game {

// Storage for the class's static slot: Awake claims it, OnDestroy releases it and Instance() reads
// it, so callers have to allow for null outside that span.
engine::SingleInstance<AudioManager> AudioManager::instance_;

namespace {

using Clip = AudioManager::Clip;
using ClipList = AudioManager::ClipList;
using ClipField = Clip AudioManager::*;
using ListField = ClipList AudioManager::*;

// Logged for a null list as well as an empty one, so the text alone does not tell an unknown
// character from a voice without clips.
constexpr const char* kNoSoundInList = "❌ ไม่มีเสียงในลิสต์นี้";
constexpr const char* kNoPickupSound = "❌ ไม่มีเสียง pickup สำหรับ item: ";
constexpr const char* kNoMeetBossSound = "❌ ไม่มีเสียงตอนเจอบอสสำหรับตัวละครนี้";
constexpr const char* kNoRespawnSound = "❌ ไม่มีเสียง respawn สำหรับตัวละครนี้";

// Order of the named effect table; a later entry with the same name replaces an earlier one.
const std::array<std::pair<const char*, ClipField>, 28> kEffectTable = {{
    {"AlienShoot", &AudioManager::AlienShoot},
    {"SlimeSound", &AudioManager::SlimeSound},
    {"RoarMonster", &AudioManager::RoarMonster},
    {"SlimeDead", &AudioManager::SlimeDead},
    {"BossSpawning", &AudioManager::BossSpawning},
    {"coins", &AudioManager::coins},
    {"Ding", &AudioManager::Ding},
    {"slimeDie", &AudioManager::slimeDie},
    {"slimeBorn", &AudioManager::slimeBorn},
    {"slimeAttack", &AudioManager::slimeAttack},
    {"slimeHit", &AudioManager::SlimeHit},
    {"Rabbit1", &AudioManager::Rabbit1},
    {"Rabbit2", &AudioManager::Rabbit2},
    {"Rabbit3", &AudioManager::Rabbit3},
    {"ReachLineFx", &AudioManager::ReachLineFx},
    {"Cloth", &AudioManager::Cloth},
    {"RewardBoss", &AudioManager::RewardBoss},
    {"CriticalFx", &AudioManager::CriticalFx},
    {"DodgeFx", &AudioManager::DodgeFx},
    {"biome1", &AudioManager::biome1},
    {"biome2", &AudioManager::biome2},
    {"summon_bat", &AudioManager::summon_bat},
    {"batMissile", &AudioManager::batMissile},
    {"ufo_spawn", &AudioManager::ufo_spawn},
    {"ufo_spawn2", &AudioManager::ufo_spawn2},
    {"ufo_attack", &AudioManager::ufo_attack},
    {"ufo_dead", &AudioManager::ufo_dead},
    {"lava_burn", &AudioManager::lava_burn},
}};

// Field names for ClipField, spelled as the members are. The effect table's key slimeHit points at
// the member listed here as SlimeHit, so the two sets of names are not interchangeable. The size
// is written out: a row added without raising it does not compile, while a size raised without a
// row leaves a null name that the comparison in ClipField would read.
const std::array<std::pair<const char*, ClipField>, 119> kClipFields = {{
    {"backGroundMusic", &AudioManager::backGroundMusic},
    {"slideFx", &AudioManager::slideFx},
    {"stumbleFx", &AudioManager::stumbleFx},
    {"magnetFx", &AudioManager::magnetFx},
    {"coinFx", &AudioManager::coinFx},
    {"heartPickFx", &AudioManager::heartPickFx},
    {"horseFx", &AudioManager::horseFx},
    {"Deer", &AudioManager::Deer},
    {"Tiger", &AudioManager::Tiger},
    {"car1", &AudioManager::car1},
    {"car2", &AudioManager::car2},
    {"car3", &AudioManager::car3},
    {"car4", &AudioManager::car4},
    {"police", &AudioManager::police},
    {"UFO", &AudioManager::UFO},
    {"wingsFx", &AudioManager::wingsFx},
    {"painFx", &AudioManager::painFx},
    {"bombFx", &AudioManager::bombFx},
    {"bomb2Fx", &AudioManager::bomb2Fx},
    {"immortalFx", &AudioManager::immortalFx},
    {"roarFx", &AudioManager::roarFx},
    {"superJump", &AudioManager::superJump},
    {"slidePage", &AudioManager::slidePage},
    {"zorbelScream", &AudioManager::zorbelScream},
    {"click1", &AudioManager::click1},
    {"click2", &AudioManager::click2},
    {"click3", &AudioManager::click3},
    {"pickUpItem", &AudioManager::pickUpItem},
    {"fastFall", &AudioManager::fastFall},
    {"victory", &AudioManager::victory},
    {"lose", &AudioManager::lose},
    {"respawn", &AudioManager::respawn},
    {"Shield", &AudioManager::Shield},
    {"Speed", &AudioManager::Speed},
    {"Shoot", &AudioManager::Shoot},
    {"Reload", &AudioManager::Reload},
    {"outOfAmmo", &AudioManager::outOfAmmo},
    {"AlienShoot", &AudioManager::AlienShoot},
    {"SlimeSound", &AudioManager::SlimeSound},
    {"RoarMonster", &AudioManager::RoarMonster},
    {"SlimeDead", &AudioManager::SlimeDead},
    {"BossSpawning", &AudioManager::BossSpawning},
    {"coins", &AudioManager::coins},
    {"Ding", &AudioManager::Ding},
    {"slimeDie", &AudioManager::slimeDie},
    {"slimeBorn", &AudioManager::slimeBorn},
    {"slimeAttack", &AudioManager::slimeAttack},
    {"SlimeHit", &AudioManager::SlimeHit},
    {"Rabbit1", &AudioManager::Rabbit1},
    {"Rabbit2", &AudioManager::Rabbit2},
    {"Rabbit3", &AudioManager::Rabbit3},
    {"ReachLineFx", &AudioManager::ReachLineFx},
    {"Cloth", &AudioManager::Cloth},
    {"RewardBoss", &AudioManager::RewardBoss},
    {"CriticalFx", &AudioManager::CriticalFx},
    {"DodgeFx", &AudioManager::DodgeFx},
    {"biome1", &AudioManager::biome1},
    {"biome2", &AudioManager::biome2},
    {"summon_bat", &AudioManager::summon_bat},
    {"batMissile", &AudioManager::batMissile},
    {"ufo_spawn", &AudioManager::ufo_spawn},
    {"ufo_spawn2", &AudioManager::ufo_spawn2},
    {"ufo_attack", &AudioManager::ufo_attack},
    {"ufo_dead", &AudioManager::ufo_dead},
    {"lava_burn", &AudioManager::lava_burn},
    {"dovrin_pickupMagnet", &AudioManager::dovrin_pickupMagnet},
    {"dovrin_pickupHeart", &AudioManager::dovrin_pickupHeart},
    {"dovrin_pickupFly", &AudioManager::dovrin_pickupFly},
    {"dovrin_pickupBomb", &AudioManager::dovrin_pickupBomb},
    {"dovrin_pickupBullet", &AudioManager::dovrin_pickupBullet},
    {"dovrin_pickupBoot", &AudioManager::dovrin_pickupBoot},
    {"dovrin_pickupStar", &AudioManager::dovrin_pickupStar},
    {"dovrin_meetBoss", &AudioManager::dovrin_meetBoss},
    {"dovrin_respawnSound", &AudioManager::dovrin_respawnSound},
    {"tovik_pickupMagnet", &AudioManager::tovik_pickupMagnet},
    {"tovik_pickupHeart", &AudioManager::tovik_pickupHeart},
    {"tovik_pickupFly", &AudioManager::tovik_pickupFly},
    {"tovik_pickupBomb", &AudioManager::tovik_pickupBomb},
    {"tovik_pickupBullet", &AudioManager::tovik_pickupBullet},
    {"tovik_pickupBoot", &AudioManager::tovik_pickupBoot},
    {"tovik_pickupStar", &AudioManager::tovik_pickupStar},
    {"tovik_meetBoss", &AudioManager::tovik_meetBoss},
    {"tovik_respawnSound", &AudioManager::tovik_respawnSound},
    {"gulvane_pickupMagnet", &AudioManager::gulvane_pickupMagnet},
    {"gulvane_pickupHeart", &AudioManager::gulvane_pickupHeart},
    {"gulvane_pickupFly", &AudioManager::gulvane_pickupFly},
    {"gulvane_pickupBomb", &AudioManager::gulvane_pickupBomb},
    {"gulvane_pickupBullet", &AudioManager::gulvane_pickupBullet},
    {"gulvane_pickupBoot", &AudioManager::gulvane_pickupBoot},
    {"gulvane_pickupStar", &AudioManager::gulvane_pickupStar},
    {"gulvane_meetBoss", &AudioManager::gulvane_meetBoss},
    {"gulvane_respawnSound", &AudioManager::gulvane_respawnSound},
    {"feblo_pickupMagnet", &AudioManager::feblo_pickupMagnet},
    {"feblo_pickupHeart", &AudioManager::feblo_pickupHeart},
    {"feblo_pickupFly", &AudioManager::feblo_pickupFly},
    {"feblo_pickupBomb", &AudioManager::feblo_pickupBomb},
    {"feblo_pickupBullet", &AudioManager::feblo_pickupBullet},
    {"feblo_pickupBoot", &AudioManager::feblo_pickupBoot},
    {"feblo_pickupStar", &AudioManager::feblo_pickupStar},
    {"feblo_meetBoss", &AudioManager::feblo_meetBoss},
    {"feblo_respawnSound", &AudioManager::feblo_respawnSound},
    {"okkado_pickupMagnet", &AudioManager::okkado_pickupMagnet},
    {"okkado_pickupHeart", &AudioManager::okkado_pickupHeart},
    {"okkado_pickupFly", &AudioManager::okkado_pickupFly},
    {"okkado_pickupBomb", &AudioManager::okkado_pickupBomb},
    {"okkado_pickupBullet", &AudioManager::okkado_pickupBullet},
    {"okkado_pickupBoot", &AudioManager::okkado_pickupBoot},
    {"okkado_pickupStar", &AudioManager::okkado_pickupStar},
    {"okkado_meetBoss", &AudioManager::okkado_meetBoss},
    {"okkado_respawnSound", &AudioManager::okkado_respawnSound},
    {"Zinnet_pickupMagnet", &AudioManager::Zinnet_pickupMagnet},
    {"Zinnet_pickupHeart", &AudioManager::Zinnet_pickupHeart},
    {"Zinnet_pickupFly", &AudioManager::Zinnet_pickupFly},
    {"Zinnet_pickupBomb", &AudioManager::Zinnet_pickupBomb},
    {"Zinnet_pickupBullet", &AudioManager::Zinnet_pickupBullet},
    {"Zinnet_pickupBoot", &AudioManager::Zinnet_pickupBoot},
    {"Zinnet_pickupStar", &AudioManager::Zinnet_pickupStar},
    {"Zinnet_meetBoss", &AudioManager::Zinnet_meetBoss},
    {"Zinnet_respawnSound", &AudioManager::Zinnet_respawnSound},
}};

// Lists need a table of their own because the type of a pointer to member includes the member's
// type. jumpFx belongs to no character; the rest are four lists for each of six voices, so 1 + 6 *
// 4 = 25.
const std::array<std::pair<const char*, ListField>, 25> kListFields = {{
    {"jumpFx", &AudioManager::jumpFx},
    {"dovrin_jumpSounds", &AudioManager::dovrin_jumpSounds},
    {"dovrin_hurtSounds", &AudioManager::dovrin_hurtSounds},
    {"dovrin_failSounds", &AudioManager::dovrin_failSounds},
    {"dovrin_bossKillSounds", &AudioManager::dovrin_bossKillSounds},
    {"tovik_jumpSounds", &AudioManager::tovik_jumpSounds},
    {"tovik_hurtSounds", &AudioManager::tovik_hurtSounds},
    {"tovik_failSounds", &AudioManager::tovik_failSounds},
    {"tovik_bossKillSounds", &AudioManager::tovik_bossKillSounds},
    {"gulvane_jumpSounds", &AudioManager::gulvane_jumpSounds},
    {"gulvane_hurtSounds", &AudioManager::gulvane_hurtSounds},
    {"gulvane_failSounds", &AudioManager::gulvane_failSounds},
    {"gulvane_bossKillSounds", &AudioManager::gulvane_bossKillSounds},
    {"feblo_jumpSounds", &AudioManager::feblo_jumpSounds},
    {"feblo_hurtSounds", &AudioManager::feblo_hurtSounds},
    {"feblo_failSounds", &AudioManager::feblo_failSounds},
    {"feblo_bossKillSounds", &AudioManager::feblo_bossKillSounds},
    {"okkado_jumpSounds", &AudioManager::okkado_jumpSounds},
    {"okkado_hurtSounds", &AudioManager::okkado_hurtSounds},
    {"okkado_failSounds", &AudioManager::okkado_failSounds},
    {"okkado_bossKillSounds", &AudioManager::okkado_bossKillSounds},
    {"Zinnet_jumpSounds", &AudioManager::Zinnet_jumpSounds},
    {"Zinnet_hurtSounds", &AudioManager::Zinnet_hurtSounds},
    {"Zinnet_failSounds", &AudioManager::Zinnet_failSounds},
    {"Zinnet_bossKillSounds", &AudioManager::Zinnet_bossKillSounds},
}};

// A word's position here is the index into VoiceFields::lists, so reordering the words without
// reordering the kVoices rows would play the wrong kind of line. For example, hurt is at 1 and
// picks the second list.
constexpr std::array<const char*, 4> kListTypes = {"jump", "hurt", "fail", "bossKill"};
// Tied to VoiceFields::pickups in the same way: Bomb is at 3 and picks the fourth pointer. Words
// are matched exactly, so bomb is not found.
constexpr std::array<const char*, 7> kPickupTypes = {"Magnet", "Heart", "Fly", "Bomb", "Bullet", "Boot", "Star"};

// One character's row. It holds pointers to members instead of clips, so the table can be constant
// while the clips are read from the hub at the moment of playing.
struct VoiceFields {
    const char* id;
    std::array<ListField, 4> lists;  // in the order of kListTypes
    std::array<ClipField, 7> pickups;  // in the order of kPickupTypes
    ClipField meetBoss;
    ClipField respawnSound;
};

// Ids are compared case-sensitively: Dovrin matches and dovrin, the spelling used in the field
// names, does not. A new character needs a row here and its fields in the class, plus rows in
// kClipFields and kListFields if those fields are to be found by name.
const std::array<VoiceFields, 6> kVoices = {{
    {"Dovrin",
     {&AudioManager::dovrin_jumpSounds, &AudioManager::dovrin_hurtSounds, &AudioManager::dovrin_failSounds, &AudioManager::dovrin_bossKillSounds},
     {&AudioManager::dovrin_pickupMagnet, &AudioManager::dovrin_pickupHeart, &AudioManager::dovrin_pickupFly, &AudioManager::dovrin_pickupBomb, &AudioManager::dovrin_pickupBullet, &AudioManager::dovrin_pickupBoot, &AudioManager::dovrin_pickupStar},
     &AudioManager::dovrin_meetBoss,
     &AudioManager::dovrin_respawnSound},
    {"Tovik",
     {&AudioManager::tovik_jumpSounds, &AudioManager::tovik_hurtSounds, &AudioManager::tovik_failSounds, &AudioManager::tovik_bossKillSounds},
     {&AudioManager::tovik_pickupMagnet, &AudioManager::tovik_pickupHeart, &AudioManager::tovik_pickupFly, &AudioManager::tovik_pickupBomb, &AudioManager::tovik_pickupBullet, &AudioManager::tovik_pickupBoot, &AudioManager::tovik_pickupStar},
     &AudioManager::tovik_meetBoss,
     &AudioManager::tovik_respawnSound},
    {"Gulvane",
     {&AudioManager::gulvane_jumpSounds, &AudioManager::gulvane_hurtSounds, &AudioManager::gulvane_failSounds, &AudioManager::gulvane_bossKillSounds},
     {&AudioManager::gulvane_pickupMagnet, &AudioManager::gulvane_pickupHeart, &AudioManager::gulvane_pickupFly, &AudioManager::gulvane_pickupBomb, &AudioManager::gulvane_pickupBullet, &AudioManager::gulvane_pickupBoot, &AudioManager::gulvane_pickupStar},
     &AudioManager::gulvane_meetBoss,
     &AudioManager::gulvane_respawnSound},
    {"Feblo",
     {&AudioManager::feblo_jumpSounds, &AudioManager::feblo_hurtSounds, &AudioManager::feblo_failSounds, &AudioManager::feblo_bossKillSounds},
     {&AudioManager::feblo_pickupMagnet, &AudioManager::feblo_pickupHeart, &AudioManager::feblo_pickupFly, &AudioManager::feblo_pickupBomb, &AudioManager::feblo_pickupBullet, &AudioManager::feblo_pickupBoot, &AudioManager::feblo_pickupStar},
     &AudioManager::feblo_meetBoss,
     &AudioManager::feblo_respawnSound},
    {"Okkado",
     {&AudioManager::okkado_jumpSounds, &AudioManager::okkado_hurtSounds, &AudioManager::okkado_failSounds, &AudioManager::okkado_bossKillSounds},
     {&AudioManager::okkado_pickupMagnet, &AudioManager::okkado_pickupHeart, &AudioManager::okkado_pickupFly, &AudioManager::okkado_pickupBomb, &AudioManager::okkado_pickupBullet, &AudioManager::okkado_pickupBoot, &AudioManager::okkado_pickupStar},
     &AudioManager::okkado_meetBoss,
     &AudioManager::okkado_respawnSound},
    {"Zinnet",
     {&AudioManager::Zinnet_jumpSounds, &AudioManager::Zinnet_hurtSounds, &AudioManager::Zinnet_failSounds, &AudioManager::Zinnet_bossKillSounds},
     {&AudioManager::Zinnet_pickupMagnet, &AudioManager::Zinnet_pickupHeart, &AudioManager::Zinnet_pickupFly, &AudioManager::Zinnet_pickupBomb, &AudioManager::Zinnet_pickupBullet, &AudioManager::Zinnet_pickupBoot, &AudioManager::Zinnet_pickupStar},
     &AudioManager::Zinnet_meetBoss,
     &AudioManager::Zinnet_respawnSound},
}};

const VoiceFields* VoicesOf(const std::string& characterName) {
    // The loop variable has to be a reference, because the returned address must point into the
    // table; the address of a copy would dangle.
    for (auto& v : kVoices)
        if (characterName == v.id) return &v;
    return nullptr;
}

// Generic over the array type because kListTypes and kPickupTypes differ in length. An unknown
// word gives -1, which callers must test before the cast to size_t turns it into a huge index.
int IndexOf(const auto& names, const std::string& word) {
    for (size_t i = 0; i < names.size(); ++i)
        if (word == names[i]) return static_cast<int>(i);
    return -1;
}

}  // namespace

// ---- fixed players ----

void AudioManager::PlayJump() {
    // Range needs at least one clip to choose from. An empty list ends quietly here, whereas
    // PlayRandomFromList logs a warning.
    if (jumpFx.empty()) return;
    // Relies on Range leaving out its upper bound: with three clips the index has to be 0, 1 or 2.
    PlaySFX(jumpFx[static_cast<size_t>(engine::Random::Range(0, static_cast<int>(jumpFx.size())))]);
}
// The one-line players from here on take no argument, so kNoArgOperations can hold them under one
// function type. None checks its clip, because PlaySFX ignores an unassigned one.
void AudioManager::PlaySlide() { PlaySFX(slideFx); }
void AudioManager::PlayStumble() { PlaySFX(stumbleFx); }
void AudioManager::PlayMagnet() { PlaySFX(magnetFx); }
// Plays on the effects source and leaves coinPitch_ alone; the rising pitch belongs to
// PlayCoinWithIncreasingPitch.
void AudioManager::PlayCoin() { PlaySFX(coinFx); }
void AudioManager::PlayHeartPick() { PlaySFX(heartPickFx); }
void AudioManager::PlayHorse() { PlaySFX(horseFx); }
void AudioManager::PlayDeer() { PlaySFX(Deer); }
void AudioManager::PlayTiger() { PlaySFX(Tiger); }
void AudioManager::PlayCar1() { PlaySFX(car1); }
void AudioManager::PlayCar2() { PlaySFX(car2); }
void AudioManager::PlayCar3() { PlaySFX(car3); }
void AudioManager::PlayCar4() { PlaySFX(car4); }
void AudioManager::PlayPolice() { PlaySFX(police); }
void AudioManager::PlayUFO() { PlaySFX(UFO); }
void AudioManager::PlayWings() { PlaySFX(wingsFx); }
void AudioManager::PlayPain() { PlaySFX(painFx); }
void AudioManager::PlayBomb() { PlaySFX(bombFx); }
void AudioManager::PlayBomb2() { PlaySFX(bomb2Fx); }
void AudioManager::PlayImmortal() { PlaySFX(immortalFx); }
void AudioManager::PlayRoar() { PlaySFX(roarFx); }
void AudioManager::PlaySuperJump() { PlaySFX(superJump); }
void AudioManager::PlaySlidePage() { PlaySFX(slidePage); }
void AudioManager::PlayZorbelScream() { PlaySFX(zorbelScream); }
void AudioManager::PlayClick1() { PlaySFX(click1); }
void AudioManager::PlayClick2() { PlaySFX(click2); }
void AudioManager::PlayClick3() { PlaySFX(click3); }
void AudioManager::PlayPickUpItem() { PlaySFX(pickUpItem); }
void AudioManager::PlayFastFall() { PlaySFX(fastFall); }
void AudioManager::PlayVictory() { PlaySFX(victory); }
void AudioManager::PlayLose() { PlaySFX(lose); }
// Plays the one shared respawn clip whoever the character is; PlayRespawnSound is the one that
// chooses by voice.
void AudioManager::PlayRespawn() { PlaySFX(respawn); }
void AudioManager::PlayShield() { PlaySFX(Shield); }
void AudioManager::PlaySpeed() { PlaySFX(Speed); }
void AudioManager::PlayShoot() { PlaySFX(Shoot); }
void AudioManager::PlayReload() { PlaySFX(Reload); }
void AudioManager::PlayOutOfAmmo() { PlaySFX(outOfAmmo); }

// The result points into this hub, so it is valid only while the hub lives. Writing through it
// changes what the fixed players use, but not sfxClips, which holds copies made in Awake.
Clip* AudioManager::ClipField(const std::string& field) {
    for (auto& [name, member] : kClipFields)
        if (field == name) return &(this->*member);
    return nullptr;
}

// The same lookup for lists. The two tables share no names: coinFx gives null here, and jumpFx
// gives null in ClipField.
ClipList* AudioManager::ClipListField(const std::string& field) {
    for (auto& [name, member] : kListFields)
        if (field == name) return &(this->*member);
    return nullptr;
}

// Copies each clip into the map, so PlaySFXByName does not see a field assigned after this has
// run. Unassigned clips get an entry too: their names are then found and stay silent, while an
// unknown name is warned about.
void AudioManager::FillEffectTable() {
    for (auto& [name, member] : kEffectTable) sfxClips[name] = this->*member;
}

// ---- voices ----

const ClipList* AudioManager::GetSoundListByCharacter(const std::string& type,
                                                      const std::string& characterName) const {
    // Two separate lookups, one for the character's row and one for the kind of line. Tovik with
    // fail gives the Tovik row and index 2, hence tovik_failSounds.
    const VoiceFields* voices = VoicesOf(characterName);
    const int i = IndexOf(kListTypes, type);
    if (!voices || i < 0) return nullptr;
    // Points at the hub's own vector, not at a copy. A known list without clips therefore comes
    // back as non-null but empty, and the caller has to test for both.
    return &(this->*(voices->lists[static_cast<size_t>(i)]));
}

// The character is read on each call, so a change in PlayerInfo takes effect with the next voice
// line.
const ClipList* AudioManager::GetSoundList(const std::string& type) const {
    return GetSoundListByCharacter(type, CurrentCharacter());
}

// Null has two meanings here: an unknown character or item type, or a known line whose clip is
// unassigned. PlayPickupSound warns about both alike.
Clip AudioManager::GetPickupClip(const std::string& itemType) const {
    const VoiceFields* voices = VoicesOf(CurrentCharacter());
    const int i = IndexOf(kPickupTypes, itemType);
    if (!voices || i < 0) return nullptr;
    return this->*(voices->pickups[static_cast<size_t>(i)]);
}

const std::string& AudioManager::CurrentCharacter() const {
    // Static because the function returns a reference: a plain local string would be gone by the
    // time the caller read it.
    static const std::string kNone;
    const PlayerInfo* info = PlayerInfo::Instance();
    return info ? info->currentCharacter : kNone;
}

// The shared end of the voice list players. It accepts null, so the result of GetSoundList can be
// passed in unchecked.
void AudioManager::PlayRandomFromList(const ClipList* list) {
    if (!list || list->empty()) {
        engine::Log::Warning(kNoSoundInList);
        return;
    }
    // The list is known to hold something by now, so the range is never empty. The chosen entry
    // may itself be unassigned; PlaySFX then plays nothing and no warning is logged.
    const int i = engine::Random::Range(0, static_cast<int>(list->size()));
    PlaySFX((*list)[static_cast<size_t>(i)]);
}

// The words in these four calls must match kListTypes exactly. A misspelt one would still compile
// and would show only as a warning at run time.
void AudioManager::RandomPlayJumpSound() { PlayRandomFromList(GetSoundList("jump")); }
void AudioManager::RandomPlayHurtSound() { PlayRandomFromList(GetSoundList("hurt")); }
void AudioManager::RandomPlayFailSound() { PlayRandomFromList(GetSoundList("fail")); }
void AudioManager::RandomPlayBossKillSound() { PlayRandomFromList(GetSoundList("bossKill")); }
// Takes the character from the caller and not from PlayerInfo, so the line may belong to someone
// other than the current character.
void AudioManager::RandomPlayKillBossOf(const std::string& name) {
    PlayRandomFromList(GetSoundListByCharacter("bossKill", name));
}

void AudioManager::PlayPickupSound(const std::string& itemType) {
    // The clip is resolved before the source is checked, so a missing line is reported even when
    // there is no source to play it.
    Clip clip = GetPickupClip(itemType);
    if (!clip) {
        engine::Log::Warning(std::string(kNoPickupSound) + itemType);
        return;
    }
    if (!sfxSource) return;
    // The clip has to be set before Play, which plays the source's own clip. It stays on the
    // source afterwards, and the audio section reports it as pickupLine.
    sfxSource->clip = clip;
    sfxSource->Play();
}

void AudioManager::PlayMeetBossSound() {
    const VoiceFields* voices = VoicesOf(CurrentCharacter());
    // A pointer to the clip lets the next test cover two cases: a null pointer for an unknown
    // character, and a pointer to a null clip for an unassigned line. The pointer is tested first,
    // so it is not dereferenced when null.
    const Clip* clip = voices ? &(this->*(voices->meetBoss)) : nullptr;
    if (!clip || !*clip) {
        engine::Log::Warning(kNoMeetBossSound);
        return;
    }
    // Goes out as a one-shot, so unlike a pickup line it does not replace the clip set on the
    // effects source.
    PlaySFX(*clip);
}

void AudioManager::PlayRespawnSound() {
    // Follows the same path as PlayMeetBossSound with the respawn member. The check is made here
    // because PlaySFX would drop a missing clip without a warning.
    const VoiceFields* voices = VoicesOf(CurrentCharacter());
    const Clip* clip = voices ? &(this->*(voices->respawnSound)) : nullptr;
    if (!clip || !*clip) {
        engine::Log::Warning(kNoRespawnSound);
        return;
    }
    PlaySFX(*clip);
}

// ---- sources, music, coins ----

void AudioManager::SetMusicVolume(float volume) {
    // Acts on the source alone: the value is neither clamped nor written to the preferences, so it
    // is lost unless the caller stores it under kMusicVolumeKey.
    if (backgroundSpeaker) backgroundSpeaker->volume = volume;
}

void AudioManager::SetSFXVolume(float volume) {
    // The sources are tested one by one, so a missing one does not keep the other from getting its
    // volume.
    if (sfxSource) sfxSource->volume = volume;
    if (coinSource) coinSource->volume = volume;
}

// Does nothing for a null clip or a missing source, so callers can pass fields as they are. The
// scale of 1 leaves the loudness to the volume that SetSFXVolume puts on the source.
void AudioManager::PlaySFX(const Clip& clip) {
    if (clip && sfxSource) sfxSource->PlayOneShot(clip, 1.f);
}

void AudioManager::PlaySFXByName(const std::string& name) {
    // Uses find because operator[] would insert an empty clip for an unknown name, and the next
    // call with that name would then pass without a warning.
    auto it = sfxClips.find(name);
    if (it == sfxClips.end()) {
        engine::Log::Warning("Sound effect '" + name + "' not found");
        return;
    }
    PlaySFX(it->second);
}

void AudioManager::StartPlaying() {
    if (!backgroundSpeaker) return;
    // Set even when the music is unassigned, so that no clip from an earlier start stays on the
    // source. It has to come before Play, which starts whatever clip is set.
    backgroundSpeaker->clip = backGroundMusic;
    backgroundSpeaker->loop = true;
    // Unassigned music is silence, without the source's missing-clip warning.
    if (backGroundMusic) backgroundSpeaker->Play();
    else backgroundSpeaker->Stop();
}

void AudioManager::PlayCoinWithIncreasingPitch() {
    // Returning here also keeps the pitch where it was: only a coin handed to the source moves it
    // up.
    if (!coinFx || !coinSource) return;
    // Coins have a source of their own, so changing its pitch does not touch the effects source.
    coinSource->pitch = coinPitch_;
    coinSource->PlayOneShot(coinFx, 1.f);
    // The pitch runs 1, 1.05, 1.1 and so on. After about sixty coins the sum passes pitchMax_, 4,
    // and the next coin starts again at pitchMin_, 1. Neither a pause between coins nor
    // StartPlaying resets it.
    coinPitch_ += pitchStep_;
    if (coinPitch_ > pitchMax_) coinPitch_ = pitchMin_;
}

// ---- lifecycle ----

namespace {
// A volume from the preference file, which anything may have written: NaN gives
// the default, anything else is held to [0, 1].
float StoredVolume(std::string_view key, float defaultValue) {
    const float v = engine::Prefs::GetFloat(key, defaultValue);
    // Has to come before the clamp: NaN compares false with both bounds, so std::clamp would hand
    // it back unchanged.
    if (std::isnan(v)) return defaultValue;
    return std::clamp(v, 0.f, 1.f);
}
}  // namespace

void AudioManager::Awake() {
    // A copy that fails to claim the slot stops before it touches anything shared. Its registered_
    // stays false, so its OnDestroy leaves the kept hub's operations alone as well.
    if (!instance_.Claim(*this)) return;
    engine::DontDestroyOnLoad(&gameObject());

    // Both values are limited before they are logged or applied, so the log shows what is in use:
    // a stored 1.7 appears as 1 and a stored -0.2 as 0.
    const float music = StoredVolume(kMusicVolumeKey, kDefaultMusicVolume);
    const float effects = StoredVolume(kSfxVolumeKey, kDefaultSfxVolume);
    engine::Log::Info("• Volume : " + engine::Format::Shortest(music) + " SFx : " +
                      engine::Format::Shortest(effects));
    if (backgroundSpeaker) backgroundSpeaker->volume = music;
    SetSFXVolume(effects);
    // Raw pointers let one loop visit all three sources; an unset one is null and is skipped.
    for (auto* source : {sfxSource.get(), coinSource.get(), backgroundSpeaker.get()})
        if (source) source->spatialBlend = 0.f;
    // Depends on the clip fields being assigned by now, since the table takes copies of them.
    FillEffectTable();
    // Comes last, so that the volumes and the effect table are ready before a script can call in.
    RegisterOperations();
}

void AudioManager::Start() {
    // A copy that lost to the kept hub never plays music.
    if (instance_.get() != this) return;
    StartPlaying();
}

void AudioManager::OnDestroy() {
    // False for a copy that lost the claim. Without this test, destroying such a copy would remove
    // the operations of the hub still in use.
    if (!registered_) return;
    // Comparing rfind at position 0 with 0 is a starts-with test. It removes the table's
    // operations and the individually registered ones alike, so a new one needs no line here as
    // long as it keeps the prefix.
    for (auto& name : engine::Operations::Names())
        if (name.rfind("AudioManager.", 0) == 0) engine::Operations::Unregister(name);
    engine::Operations::UnregisterSection("audio");
    registered_ = false;
    instance_.Release(*this);
}

}  // namespace game

namespace game {

namespace {
using NoArgPlayer = void (AudioManager::*)();
// Methods without arguments or results, which lets one lambda in RegisterOperations serve them
// all. Names follow the prefix, as in AudioManager.PlayCoin. The 37 fixed players and 8 others
// make 45; a new method is open to scripts only once it is added here or registered by itself.
const std::array<std::pair<const char*, NoArgPlayer>, 45> kNoArgOperations = {{
    {"PlayJump", &AudioManager::PlayJump},
    {"PlaySlide", &AudioManager::PlaySlide},
    {"PlayStumble", &AudioManager::PlayStumble},
    {"PlayMagnet", &AudioManager::PlayMagnet},
    {"PlayCoin", &AudioManager::PlayCoin},
    {"PlayHeartPick", &AudioManager::PlayHeartPick},
    {"PlayHorse", &AudioManager::PlayHorse},
    {"PlayDeer", &AudioManager::PlayDeer},
    {"PlayTiger", &AudioManager::PlayTiger},
    {"PlayCar1", &AudioManager::PlayCar1},
    {"PlayCar2", &AudioManager::PlayCar2},
    {"PlayCar3", &AudioManager::PlayCar3},
    {"PlayCar4", &AudioManager::PlayCar4},
    {"PlayPolice", &AudioManager::PlayPolice},
    {"PlayUFO", &AudioManager::PlayUFO},
    {"PlayWings", &AudioManager::PlayWings},
    {"PlayPain", &AudioManager::PlayPain},
    {"PlayBomb", &AudioManager::PlayBomb},
    {"PlayBomb2", &AudioManager::PlayBomb2},
    {"PlayImmortal", &AudioManager::PlayImmortal},
    {"PlayRoar", &AudioManager::PlayRoar},
    {"PlaySuperJump", &AudioManager::PlaySuperJump},
    {"PlaySlidePage", &AudioManager::PlaySlidePage},
    {"PlayZorbelScream", &AudioManager::PlayZorbelScream},
    {"PlayClick1", &AudioManager::PlayClick1},
    {"PlayClick2", &AudioManager::PlayClick2},
    {"PlayClick3", &AudioManager::PlayClick3},
    {"PlayPickUpItem", &AudioManager::PlayPickUpItem},
    {"PlayFastFall", &AudioManager::PlayFastFall},
    {"PlayVictory", &AudioManager::PlayVictory},
    {"PlayLose", &AudioManager::PlayLose},
    {"PlayRespawn", &AudioManager::PlayRespawn},
    {"PlayShield", &AudioManager::PlayShield},
    {"PlaySpeed", &AudioManager::PlaySpeed},
    {"PlayShoot", &AudioManager::PlayShoot},
    {"PlayReload", &AudioManager::PlayReload},
    {"PlayOutOfAmmo", &AudioManager::PlayOutOfAmmo},
    {"StartPlaying", &AudioManager::StartPlaying},
    {"PlayCoinWithIncreasingPitch", &AudioManager::PlayCoinWithIncreasingPitch},
    {"RandomPlayJumpSound", &AudioManager::RandomPlayJumpSound},
    {"RandomPlayHurtSound", &AudioManager::RandomPlayHurtSound},
    {"RandomPlayFailSound", &AudioManager::RandomPlayFailSound},
    {"RandomPlayBossKillSound", &AudioManager::RandomPlayBossKillSound},
    {"PlayMeetBossSound", &AudioManager::PlayMeetBossSound},
    {"PlayRespawnSound", &AudioManager::PlayRespawnSound},
}};

using Json = engine::Operations::Json;

// Wraps an operation on the live hub; a hub that is gone fails the call.
engine::Operations::Operation OnHub(engine::Ref<AudioManager> hub,
                                    std::function<bool(AudioManager&, const Json&, std::string*)> fn) {
    // The Ref is captured by value and tested at each call, since the stored operation can outlive
    // the hub. fn is moved in because the lambda must own it after OnHub returns.
    return [hub, fn = std::move(fn)](const Json& args, std::string* error) {
        if (!hub) {
            // The error text is optional: a caller may pass null and learn of the failure from the
            // false result alone.
            if (error) *error = engine::Operations::current() + ": the sound hub is gone";
            return false;
        }
        return fn(*hub, args, error);
    };
}

// Adapts a method taking one string. The method comes in as a pointer to member, so the effect,
// pickup and boss kill operations share this argument check.
engine::Operations::Operation StringOperation(engine::Ref<AudioManager> hub,
                                              void (AudioManager::*op)(const std::string&)) {
    return OnHub(hub, [op](AudioManager& a, const Json& args, std::string* error) {
        // The count is checked before argument 0 is read, so a call with none or too many fails
        // without reaching the hub's method.
        if (!engine::ArgCount(args, 1, error)) return false;
        auto text = engine::ArgString(args, 0, error);
        if (!text) return false;
        (a.*op)(*text);
        // True means that the method was called, not that a sound was heard: an unknown effect
        // name still succeeds here and only logs a warning.
        return true;
    });
}

engine::Operations::Operation FloatOperation(engine::Ref<AudioManager> hub, void (AudioManager::*op)(float)) {
    return OnHub(hub, [op](AudioManager& a, const Json& args, std::string* error) {
        if (!engine::ArgCount(args, 1, error)) return false;
        // The range is checked here because the volume setters pass on whatever they are given. A
        // rejected value returns false and leaves the volume as it was.
        auto value = engine::ArgFloatIn(args, 0, error, engine::kArgVolume);
        if (!value) return false;
        (a.*op)(*value);
        return true;
    });
}

// An unassigned clip becomes JSON null, and the test also keeps a null clip from being
// dereferenced for its name.
Json ClipName(const AudioManager::Clip& clip) { return clip ? Json(clip->name) : Json(nullptr); }
}  // namespace

void AudioManager::RegisterOperations() {
    // The closures registered below hold this Ref instead of a raw this, which is how each can
    // notice that the hub is gone.
    engine::Ref<AudioManager> self(this);
    const std::string prefix = "AudioManager.";
    for (auto& [name, op] : kNoArgOperations) {
        // Copying op from the structured binding gives each stored lambda its own pointer to
        // member, with no tie to the loop variable.
        engine::Operations::Register(prefix + name, OnHub(self, [op = op](AudioManager& a, const Json& args, std::string* error) {
                                         if (!engine::ArgCount(args, 0, error)) return false;
                                         (a.*op)();
                                         return true;
                                     }));
    }
    engine::Operations::Register(prefix + "PlaySFXByName", StringOperation(self, &AudioManager::PlaySFXByName));
    engine::Operations::Register(prefix + "PlayPickupSound", StringOperation(self, &AudioManager::PlayPickupSound));
    engine::Operations::Register(prefix + "RandomPlayKillBossOf",
                                 StringOperation(self, &AudioManager::RandomPlayKillBossOf));
    engine::Operations::Register(prefix + "SetMusicVolume", FloatOperation(self, &AudioManager::SetMusicVolume));
    engine::Operations::Register(prefix + "SetSFXVolume", FloatOperation(self, &AudioManager::SetSFXVolume));
    // PlaySFX takes a clip; a script names the hub's clip field ("click3").
    engine::Operations::Register(
        prefix + "PlaySFX", OnHub(self, [](AudioManager& a, const Json& args, std::string* error) {
            if (!engine::ArgCount(args, 1, error)) return false;
            auto field = engine::ArgString(args, 0, error);
            if (!field) return false;
            // Searches the field names and not sfxClips, so SlimeHit works here while slimeHit
            // works only in PlaySFXByName.
            Clip* clip = a.ClipField(*field);
            // Null means that no such field exists, and the call fails. A field that exists but
            // holds no clip goes on to PlaySFX, and the call succeeds in silence.
            if (!clip) {
                if (error) *error = "AudioManager.PlaySFX: no clip field " + *field;
                return false;
            }
            a.PlaySFX(*clip);
            return true;
        }));
    // The values are gathered inside the lambda, so a report shows the state at the time it runs
    // and not at registration. If the hub is gone, the section is an empty object.
    engine::Operations::RegisterSection("audio", [self]() {
        Json j = Json::object();
        if (!self) return j;
        const AudioManager& a = *self;
        // A missing source is reported as null, which keeps it apart from a volume of 0.
        j["musicVolume"] = a.backgroundSpeaker ? Json(a.backgroundSpeaker->volume) : Json(nullptr);
        j["sfxVolume"] = a.sfxSource ? Json(a.sfxSource->volume) : Json(nullptr);
        j["coinVolume"] = a.coinSource ? Json(a.coinSource->volume) : Json(nullptr);
        // Already advanced past the last coin: after the first one it reads 1.05, although that
        // coin sounded at 1.
        j["coinPitch"] = a.coinPitch();
        // Here a missing source gives false and not null: without a source no music is playing.
        j["musicPlaying"] = a.backgroundSpeaker ? a.backgroundSpeaker->isPlaying() : false;
        j["music"] = a.backgroundSpeaker ? ClipName(a.backgroundSpeaker->clip) : Json(nullptr);
        // Names the last pickup line given to the source, even after it has finished, because
        // PlayPickupSound leaves the clip in place.
        j["pickupLine"] = a.sfxSource ? ClipName(a.sfxSource->clip) : Json(nullptr);
        return j;
    });
    // Tells OnDestroy that this object holds the instance and has operations and a section to
    // remove.
    registered_ = true;
}

}  // namespace game
