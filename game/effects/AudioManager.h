#pragma once
// The game's one sound service. Every subsystem asks it for sounds by
// operation (PlaySlide, PlayVictory, ...) or by name (PlaySFXByName("coins")),
// and for the current character's voice lines (jump, hurt, fail, boss kill,
// pickups, meeting a boss, respawn). It owns three sources: effects (one-shots
// that overlap; pickup lines replace each other as the source's own clip),
// coins (pitch rising per coin) and music (looped). Created with the first
// game scene and kept across reloads; a copy built by a later load destroys
// itself. Clips are scene data: an unassigned clip is silence.
#include <string>
#include <unordered_map>
#include <vector>

#include "engine/audio/AudioClip.h"
#include "engine/audio/AudioSource.h"
#include "engine/core/Component.h"
#include "engine/core/Ref.h"
#include "engine/core/SingleInstance.h"

namespace game {

class AudioManager : public engine::Component {
public:
    using Clip = engine::AudioClipPtr;
    using ClipList = std::vector<engine::AudioClipPtr>;

    // The registered hub; null before one is created and once it is destroyed.
    static AudioManager* Instance() { return instance_.get(); }

    static constexpr const char* kMusicVolumeKey = "MusicVolume";
    static constexpr const char* kSfxVolumeKey = "SFXVolume";
    static constexpr float kDefaultMusicVolume = 0.2f;
    static constexpr float kDefaultSfxVolume = 0.5f;

    engine::Ref<engine::AudioSource> sfxSource;
    engine::Ref<engine::AudioSource> coinSource;
    engine::Ref<engine::AudioSource> backgroundSpeaker;

    Clip backGroundMusic;
    ClipList jumpFx;
    Clip slideFx, stumbleFx, magnetFx, coinFx, heartPickFx;
    Clip horseFx, Deer, Tiger, car1, car2, car3, car4, police, UFO;
    Clip wingsFx, painFx, bombFx, bomb2Fx, immortalFx, roarFx, superJump, slidePage, zorbelScream;
    Clip click1, click2, click3, pickUpItem, fastFall, victory, lose, respawn;
    Clip Shield, Speed, Shoot, Reload, outOfAmmo;

    // Clips of the named effect table.
    Clip AlienShoot, SlimeSound, RoarMonster, SlimeDead, BossSpawning, coins, Ding, slimeDie, slimeBorn,
        slimeAttack, SlimeHit, Rabbit1, Rabbit2, Rabbit3, ReachLineFx, Cloth, RewardBoss, CriticalFx, DodgeFx,
        biome1, biome2, summon_bat, batMissile, ufo_spawn, ufo_spawn2, ufo_attack, ufo_dead, lava_burn;

    // Character voices: four lists, seven pickup lines, meeting a boss, respawn.
    ClipList dovrin_jumpSounds, dovrin_hurtSounds, dovrin_failSounds, dovrin_bossKillSounds;
    Clip dovrin_pickupMagnet, dovrin_pickupHeart, dovrin_pickupFly, dovrin_pickupBomb, dovrin_pickupBullet,
        dovrin_pickupBoot, dovrin_pickupStar, dovrin_meetBoss, dovrin_respawnSound;
    ClipList tovik_jumpSounds, tovik_hurtSounds, tovik_failSounds, tovik_bossKillSounds;
    Clip tovik_pickupMagnet, tovik_pickupHeart, tovik_pickupFly, tovik_pickupBomb, tovik_pickupBullet,
        tovik_pickupBoot, tovik_pickupStar, tovik_meetBoss, tovik_respawnSound;
    ClipList gulvane_jumpSounds, gulvane_hurtSounds, gulvane_failSounds, gulvane_bossKillSounds;
    Clip gulvane_pickupMagnet, gulvane_pickupHeart, gulvane_pickupFly, gulvane_pickupBomb, gulvane_pickupBullet,
        gulvane_pickupBoot, gulvane_pickupStar, gulvane_meetBoss, gulvane_respawnSound;
    ClipList feblo_jumpSounds, feblo_hurtSounds, feblo_failSounds, feblo_bossKillSounds;
    Clip feblo_pickupMagnet, feblo_pickupHeart, feblo_pickupFly, feblo_pickupBomb, feblo_pickupBullet,
        feblo_pickupBoot, feblo_pickupStar, feblo_meetBoss, feblo_respawnSound;
    ClipList okkado_jumpSounds, okkado_hurtSounds, okkado_failSounds, okkado_bossKillSounds;
    Clip okkado_pickupMagnet, okkado_pickupHeart, okkado_pickupFly, okkado_pickupBomb, okkado_pickupBullet,
        okkado_pickupBoot, okkado_pickupStar, okkado_meetBoss, okkado_respawnSound;
    ClipList Zinnet_jumpSounds, Zinnet_hurtSounds, Zinnet_failSounds, Zinnet_bossKillSounds;
    Clip Zinnet_pickupMagnet, Zinnet_pickupHeart, Zinnet_pickupFly, Zinnet_pickupBomb, Zinnet_pickupBullet,
        Zinnet_pickupBoot, Zinnet_pickupStar, Zinnet_meetBoss, Zinnet_respawnSound;

    // Name (case-sensitive) -> clip, filled in Awake.
    std::unordered_map<std::string, Clip> sfxClips;

    void SetMusicVolume(float volume);
    // Effects and coins share one volume.
    void SetSFXVolume(float volume);
    void PlaySFX(const Clip& clip);
    // A name outside the table is a warning and silence.
    void PlaySFXByName(const std::string& name);
    // Restarts the music from its beginning (every run start).
    void StartPlaying();
    void PlayCoinWithIncreasingPitch();

    void PlayJump();
    void PlaySlide();
    void PlayStumble();
    void PlayMagnet();
    void PlayCoin();
    void PlayHeartPick();
    void PlayHorse();
    void PlayDeer();
    void PlayTiger();
    void PlayCar1();
    void PlayCar2();
    void PlayCar3();
    void PlayCar4();
    void PlayPolice();
    void PlayUFO();
    void PlayWings();
    void PlayPain();
    void PlayBomb();
    void PlayBomb2();
    void PlayImmortal();
    void PlayRoar();
    void PlaySuperJump();
    void PlaySlidePage();
    void PlayZorbelScream();
    void PlayClick1();
    void PlayClick2();
    void PlayClick3();
    void PlayPickUpItem();
    void PlayFastFall();
    void PlayVictory();
    void PlayLose();
    void PlayRespawn();
    void PlayShield();
    void PlaySpeed();
    void PlayShoot();
    void PlayReload();
    void PlayOutOfAmmo();

    // Voice lists by type "jump", "hurt", "fail", "bossKill"; null for another
    // type or a character id outside the six (no log).
    const ClipList* GetSoundList(const std::string& type) const;
    const ClipList* GetSoundListByCharacter(const std::string& type, const std::string& characterName) const;
    // A uniformly random clip of the list, once; a warning when there is none.
    void PlayRandomFromList(const ClipList* list);
    void RandomPlayJumpSound();
    void RandomPlayHurtSound();
    void RandomPlayFailSound();
    void RandomPlayBossKillSound();
    void RandomPlayKillBossOf(const std::string& name);
    // Pickup types "Magnet", "Heart", "Fly", "Bomb", "Bullet", "Boot", "Star".
    Clip GetPickupClip(const std::string& itemType) const;
    // Replaces the effect source's own clip, so a new pickup line cuts off the
    // previous one while one-shots keep sounding.
    void PlayPickupSound(const std::string& itemType);
    void PlayMeetBossSound();
    void PlayRespawnSound();

    // The pitch the next coin sound uses.
    float coinPitch() const { return coinPitch_; }

    // The clip field named `field` ("click3", "slideFx", "lava_burn", ...),
    // null when there is no such field. Used by scripts and the scene build.
    Clip* ClipField(const std::string& field);
    // The clip list named `field` ("jumpFx", "feblo_hurtSounds", ...), or null.
    ClipList* ClipListField(const std::string& field);

    void Awake() override;
    void Start() override;
    void OnDestroy() override;

private:
    const std::string& CurrentCharacter() const;
    void FillEffectTable();
    void RegisterOperations();

    static engine::SingleInstance<AudioManager> instance_;
    float coinPitch_ = 1.f;
    float pitchStep_ = 0.05f;
    float pitchMin_ = 1.f;
    float pitchMax_ = 4.f;
    bool registered_ = false;
};

}  // namespace game
