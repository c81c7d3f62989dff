// The sound hub: volumes, music, the coin pitch, named effects, voices and
// its survival across scene reloads, on the game scene's own sound data.
#include <gtest/gtest.h>

#include <functional>
#include <limits>
#include <string>
#include <vector>

#include "engine/audio/AudioSource.h"
#include "engine/audio/AudioSystem.h"
#include "engine/core/Log.h"
#include "engine/core/Operations.h"
#include "engine/core/Prefs.h"
#include "engine/core/Random.h"
#include "engine/core/Scene.h"
#include "engine/core/World.h"
#include "game/effects/AudioManager.h"
#include "game/run/PlayerInfo.h"
#include "game/scenes/GameSceneBuilder.h"
#include "game/scenes/GameSceneSteps.h"

using namespace engine;
using game::AudioManager;

namespace {

// One recorded sound: oneShot tells an overlapping effect from a clip started as the source's own,
// and pitch is the one it was played at.
struct Play {
    std::string clip;
    bool oneShot;
    float pitch;
};

// Plays of one source recorded by the audio system, in order.
std::vector<Play> PlaysOf(const AudioSource& source) {
    std::vector<Play> out;
    // The events of all sources share one list, so they are filtered by source id, and stops are
    // left out. The size of the result is thus a count of starts, which tests compare before and
    // after a call.
    for (auto& e : World::current().GetSystem<AudioSystem>().events())
        if (e.sourceId == source.sourceId() && e.kind != AudioEventKind::Stop)
            out.push_back({e.clipName(), e.oneShot, e.pitch});
    return out;
}

// Registers a scene made of the sound data and one PlayerInfo, loads it through the scene system
// and keeps the hub it produces. Load must come before anything that reads hub. PlayerInfo is
// needed because voices are chosen by its currentCharacter.
class AudioManagerTest : public ::testing::Test {
protected:
    // Preferences, operations, the random script and the scene registry are reached through static
    // calls and outlive a test, so they are cleared at both ends. A volume saved by one test would
    // otherwise replace the defaults the next one expects.
    void SetUp() override {
        Prefs::DeleteAll();
        Operations::Clear();
        Random::ClearScript();
        // The builder runs again at a reload, so a second hub appears beside the kept one, the
        // situation the reload tests depend on.
        SceneRegistry::Register(1, "Game", [](World& w) {
            game::GameSceneBuilder b(w);
            game::buildEffects(b);
            w.CreateGameObject("Player")->AddComponent<game::PlayerInfo>();
        });
    }
    void TearDown() override {
        SceneRegistry::Clear();
        Operations::Clear();
        Random::ClearScript();
        Prefs::DeleteAll();
    }
    // Loads at once and steps one frame, so the hub has started and its music plays before the
    // test looks. EXPECT is used because the ASSERT macros need a function that returns void.
    AudioManager& Load() {
        world.LoadSceneNow(1);
        world.Step(1.0 / 120);
        hub = AudioManager::Instance();
        EXPECT_TRUE(hub);
        return *hub;
    }
    void Reload() {
        SceneManager::ReloadActiveScene();
        world.Step(1.0 / 120);
        world.Step(1.0 / 120);
    }
    // Looks PlayerInfo up at each call, because a reload builds another one.
    void SetCharacter(const std::string& id) { game::PlayerInfo::Instance()->currentCharacter = id; }
    // Goes through the hub's current sfxSource, so it needs a loaded hub with that source
    // assigned; the test that unassigns sources calls PlaysOf on saved references instead.
    std::vector<Play> Effects() const { return PlaysOf(*hub->sfxSource); }

    World world;
    LogCapture log;
    Ref<AudioManager> hub;
};

// With saved false no key is written and the stored numbers are ignored, so that row checks the
// defaults 0.2 and 0.5.
struct VolumeCase {
    bool saved;
    float storedMusic, storedEffects;  // as the preference file holds them
    float music, effects;              // as the sources get them
};

TEST_F(AudioManagerTest, VolumesComeFromPreferencesWithDefaults) {
    const float nan = std::numeric_limits<float>::quiet_NaN();
    const float inf = std::numeric_limits<float>::infinity();
    // An infinity is clamped like any number out of range, so inf gives 1 and -inf gives 0; NaN
    // alone falls back to 0.2 for music or 0.5 for effects.
    const VolumeCase cases[] = {
        {false, 0, 0, 0.2f, 0.5f},
        {true, 0.75f, 0.1f, 0.75f, 0.1f},
        {true, 0.f, 1.f, 0.f, 1.f},
        // The file is outside input: held to [0, 1], NaN is the default.
        {true, 1.5f, -0.25f, 1.f, 0.f},
        {true, nan, inf, 0.2f, 1.f},
        {true, -inf, nan, 0.f, 0.5f},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::Message() << c.storedMusic << " " << c.storedEffects);
        Prefs::DeleteAll();
        if (c.saved) {
            Prefs::SetFloat("MusicVolume", c.storedMusic);
            Prefs::SetFloat("SFXVolume", c.storedEffects);
        }
        // The kept hub reads preferences once per application: start a new one.
        if (hub) world.DestroyImmediate(&hub->gameObject());
        AudioManager& a = Load();
        EXPECT_FLOAT_EQ(a.backgroundSpeaker->volume, c.music);
        EXPECT_FLOAT_EQ(a.sfxSource->volume, c.effects);
        EXPECT_FLOAT_EQ(a.coinSource->volume, c.effects);
        for (auto* s : {a.sfxSource.get(), a.coinSource.get(), a.backgroundSpeaker.get()})
            EXPECT_EQ(s->spatialBlend, 0.f) << "fully two-dimensional";
    }
}

TEST_F(AudioManagerTest, EffectsSliderMovesTheCoinVolumeToo) {
    AudioManager& a = Load();
    EXPECT_TRUE(log.Contains(LogLevel::Info, "• Volume : 0.2 SFx : 0.5"));
    // The effects volume goes to both sfxSource and coinSource, the music volume to
    // backgroundSpeaker alone, and each call is followed by a check that the other side did not
    // move.
    a.SetSFXVolume(0.3f);
    EXPECT_FLOAT_EQ(a.sfxSource->volume, 0.3f);
    EXPECT_FLOAT_EQ(a.coinSource->volume, 0.3f);
    EXPECT_FLOAT_EQ(a.backgroundSpeaker->volume, 0.2f);
    a.SetMusicVolume(0.9f);
    EXPECT_FLOAT_EQ(a.backgroundSpeaker->volume, 0.9f);
    EXPECT_FLOAT_EQ(a.sfxSource->volume, 0.3f);
    EXPECT_FALSE(Prefs::HasKey("SFXVolume")) << "the hub does not write preferences";
}

TEST_F(AudioManagerTest, MusicStartsOnceAndRestartsAtStartPlaying) {
    AudioManager& a = Load();
    // This reference stays good over both reloads only because the hub is kept; were the hub
    // rebuilt, it would dangle.
    AudioSource& music = *a.backgroundSpeaker;
    ASSERT_EQ(PlaysOf(music).size(), 1u);
    EXPECT_EQ(PlaysOf(music)[0].clip, "backGroundMusic");
    EXPECT_FALSE(PlaysOf(music)[0].oneShot);
    EXPECT_TRUE(music.loop);
    EXPECT_TRUE(music.isPlaying());
    Reload();
    Reload();
    EXPECT_EQ(PlaysOf(music).size(), 1u) << "a reload keeps the music going without a restart";
    a.StartPlaying();
    EXPECT_EQ(PlaysOf(music).size(), 2u);
    EXPECT_TRUE(music.isPlaying());
}

TEST_F(AudioManagerTest, CoinPitchClimbsInStepsAndWrapsAfterSixtyOneCoins) {
    AudioManager& a = Load();
    // Coin n of a climb plays at 1 + 0.05 x (n - 1): coin 21 at 2, coin 61 at the top pitch of 4,
    // and coin 62 starts over at 1.
    const struct {
        int coin;  // 1-based
        float pitch;
    } cases[] = {{1, 1.f}, {2, 1.05f}, {3, 1.1f}, {21, 2.f}, {41, 3.f}, {61, 4.f}, {62, 1.f}, {63, 1.05f}, {123, 1.f}};
    // 123 = 2 x 61 + 1 coins cover two whole climbs and the first coin of a third, so the second
    // wrap is checked too.
    for (int i = 0; i < 123; ++i) a.PlayCoinWithIncreasingPitch();
    const auto plays = PlaysOf(*a.coinSource);
    ASSERT_EQ(plays.size(), 123u);
    for (const auto& c : cases) {
        SCOPED_TRACE(c.coin);
        EXPECT_NEAR(plays[static_cast<size_t>(c.coin - 1)].pitch, c.pitch, 1e-4f);
        EXPECT_TRUE(plays[static_cast<size_t>(c.coin - 1)].oneShot);
        EXPECT_EQ(plays[static_cast<size_t>(c.coin - 1)].clip, "coinFx");
    }
    // Compared exactly, unlike the pitches above: the wrap has to set 1 afresh and not carry along
    // the rounding gathered over sixty additions.
    EXPECT_EQ(plays[61].pitch, 1.f) << "the wrap lands exactly on the minimum";
    EXPECT_TRUE(Effects().empty()) << "coins sound on their own source";
}

TEST_F(AudioManagerTest, CoinPitchHoldsWithoutAClipAndSurvivesAReload) {
    AudioManager& a = Load();
    for (int i = 0; i < 10; ++i) a.PlayCoinWithIncreasingPitch();
    const float climbed = a.coinPitch();
    // coinPitch is the pitch of the coming coin: the tenth sounded at 1.45 and moved it on to 1.5.
    EXPECT_NEAR(climbed, 1.5f, 1e-4f);
    Reload();
    EXPECT_EQ(a.coinPitch(), climbed);
    const auto clip = a.coinFx;
    a.coinFx = nullptr;
    // With no clip the call makes neither a play nor a step, so the climb can go on from 1.5 once
    // a clip is back.
    a.PlayCoinWithIncreasingPitch();
    EXPECT_EQ(a.coinPitch(), climbed) << "a silent coin does not advance the pitch";
    EXPECT_EQ(PlaysOf(*a.coinSource).size(), 10u);
    a.coinFx = clip;
}

TEST_F(AudioManagerTest, NamedEffectsAreCaseSensitiveAndUnknownNamesOnlyWarn) {
    AudioManager& a = Load();
    EXPECT_EQ(a.sfxClips.size(), 28u);
    const struct {
        const char* name;
        const char* clip;
    } cases[] = {{"AlienShoot", "AlienShoot"},   {"SlimeSound", "SlimeSound"}, {"RoarMonster", "RoarMonster"},
                 {"SlimeDead", "SlimeDead"},     {"BossSpawning", "BossSpawning"}, {"coins", "coins"},
                 {"Ding", "Ding"},               {"slimeDie", "slimeDie"},     {"slimeBorn", "slimeBorn"},
                 {"slimeAttack", "slimeAttack"}, {"slimeHit", "SlimeHit"},     {"Rabbit1", "Rabbit1"},
                 {"Rabbit2", "Rabbit2"},         {"Rabbit3", "Rabbit3"},       {"ReachLineFx", "ReachLineFx"},
                 {"Cloth", "Cloth"},             {"RewardBoss", "RewardBoss"}, {"CriticalFx", "CriticalFx"},
                 {"DodgeFx", "DodgeFx"},         {"biome1", "biome1"},         {"biome2", "biome2"},
                 {"summon_bat", "summon_bat"},   {"batMissile", "batMissile"}, {"ufo_spawn", "ufo_spawn"},
                 {"ufo_spawn2", "ufo_spawn2"},   {"ufo_attack", "ufo_attack"}, {"ufo_dead", "ufo_dead"},
                 {"lava_burn", "lava_burn"}};
    for (const auto& c : cases) {
        a.PlaySFXByName(c.name);
        ASSERT_FALSE(Effects().empty());
        EXPECT_EQ(Effects().back().clip, c.clip) << c.name;
        EXPECT_TRUE(Effects().back().oneShot);
    }
    const size_t played = Effects().size();
    // The key slimeHit maps to the clip SlimeHit, so asking by the clip's own name must find
    // nothing: the lookup goes by key and exact case.
    a.PlaySFXByName("SlimeHit");
    a.PlaySFXByName("nothing");
    EXPECT_EQ(Effects().size(), played);
    EXPECT_TRUE(log.Contains(LogLevel::Warning, "'nothing'"));
    a.slideFx = nullptr;
    a.PlaySlide();
    EXPECT_EQ(Effects().size(), played) << "an unassigned clip is silence";
}

TEST_F(AudioManagerTest, FixedPlayersPlayTheirOwnClipOnceOnTheEffectSource) {
    AudioManager& a = Load();
    const struct {
        // Pointers to members let one loop drive the players that take no argument; PlayJump stays
        // out of the table because it picks its clip at random.
        void (AudioManager::*op)();
        const char* clip;
    } cases[] = {
        {&AudioManager::PlaySlide, "slideFx"},       {&AudioManager::PlayStumble, "stumbleFx"},
        {&AudioManager::PlayMagnet, "magnetFx"},     {&AudioManager::PlayCoin, "coinFx"},
        {&AudioManager::PlayHeartPick, "heartPickFx"}, {&AudioManager::PlayHorse, "horseFx"},
        {&AudioManager::PlayDeer, "Deer"},           {&AudioManager::PlayTiger, "Tiger"},
        {&AudioManager::PlayCar1, "car1"},           {&AudioManager::PlayCar2, "car2"},
        {&AudioManager::PlayCar3, "car3"},           {&AudioManager::PlayCar4, "car4"},
        {&AudioManager::PlayPolice, "police"},       {&AudioManager::PlayUFO, "UFO"},
        {&AudioManager::PlayWings, "wingsFx"},       {&AudioManager::PlayPain, "painFx"},
        {&AudioManager::PlayBomb, "bombFx"},         {&AudioManager::PlayBomb2, "bomb2Fx"},
        {&AudioManager::PlayImmortal, "immortalFx"}, {&AudioManager::PlayRoar, "roarFx"},
        {&AudioManager::PlaySuperJump, "superJump"}, {&AudioManager::PlaySlidePage, "slidePage"},
        {&AudioManager::PlayZorbelScream, "zorbelScream"}, {&AudioManager::PlayClick1, "click1"},
        {&AudioManager::PlayClick2, "click2"},       {&AudioManager::PlayClick3, "click3"},
        {&AudioManager::PlayPickUpItem, "pickUpItem"}, {&AudioManager::PlayFastFall, "fastFall"},
        {&AudioManager::PlayVictory, "victory"},     {&AudioManager::PlayLose, "lose"},
        {&AudioManager::PlayRespawn, "respawn"},     {&AudioManager::PlayShield, "Shield"},
        {&AudioManager::PlaySpeed, "Speed"},         {&AudioManager::PlayShoot, "Shoot"},
        {&AudioManager::PlayReload, "Reload"},       {&AudioManager::PlayOutOfAmmo, "outOfAmmo"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.clip);
        const size_t before = Effects().size();
        (a.*c.op)();
        ASSERT_EQ(Effects().size(), before + 1);
        EXPECT_EQ(Effects().back().clip, c.clip);
        EXPECT_TRUE(Effects().back().oneShot);
    }
    // 0.9 x 2 clips = 1.8, cut to index 1, which is jumpFx2.
    Random::Script({0.9});  // index 1 of two
    a.PlayJump();
    EXPECT_EQ(Effects().back().clip, "jumpFx2");
    // PlayCoin plays coinFx on the effect source, so the coin source, which carries the climbing
    // pitch, has recorded nothing.
    EXPECT_TRUE(PlaysOf(*a.coinSource).empty());
}

TEST_F(AudioManagerTest, UnassignedClipsAndSourcesAreSilenceWithoutALog) {
    AudioManager& a = Load();
    // Saved before the rows clear the hub's fields: plays are counted on these references, and two
    // of them are put back at the end.
    const Ref<AudioSource> effects = a.sfxSource, coin = a.coinSource, music = a.backgroundSpeaker;
    const struct {
        const char* what;
        // An unassign stays in force for the rows after it, so a row must not need what an earlier
        // one took away; a new row has to keep to this.
        std::function<void()> unassign;
        std::function<void()> call;
        Ref<AudioSource> source;
    } cases[] = {
        {"empty jumpFx", [&] { a.jumpFx.clear(); }, [&] { a.PlayJump(); }, effects},
        {"no music clip", [&] { a.backGroundMusic = nullptr; }, [&] { a.StartPlaying(); }, music},
        {"no effect source", [&] { a.sfxSource = Ref<AudioSource>(); }, [&] { a.PlaySFX(a.click3); }, effects},
        {"no coin source", [&] { a.coinSource = Ref<AudioSource>(); }, [&] { a.PlayCoinWithIncreasingPitch(); },
         coin},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        log.Clear();
        const size_t before = PlaysOf(*c.source).size();
        c.unassign();
        c.call();
        EXPECT_EQ(PlaysOf(*c.source).size(), before);
        EXPECT_EQ(log.Count(LogLevel::Warning), 0);
    }
    // The music had been running since Load, so this shows that starting without a clip leaves the
    // speaker stopped and not on the old clip.
    EXPECT_FALSE(music->isPlaying()) << "unassigned music is silence";
    EXPECT_EQ(a.coinPitch(), 1.f);
    a.sfxSource = effects;
    a.coinSource = coin;
}

TEST_F(AudioManagerTest, PickupLinesReplaceEachOtherWhileOneShotsOverlap) {
    AudioManager& a = Load();
    SetCharacter("Okkado");
    a.PlayVictory();
    // A pickup line becomes the source's own clip, so a later one takes its place, while
    // PlayVictory is a one-shot that leaves that clip alone. Replaced lines stay recorded, hence
    // three plays on the effect source.
    a.PlayPickupSound("Magnet");
    a.PlayCoinWithIncreasingPitch();
    a.PlayPickupSound("Heart");
    const auto plays = Effects();
    ASSERT_EQ(plays.size(), 3u);
    EXPECT_EQ(plays[0].clip, "victory");
    EXPECT_TRUE(plays[0].oneShot);
    EXPECT_EQ(plays[1].clip, "okkado_pickupMagnet");
    EXPECT_FALSE(plays[1].oneShot);
    EXPECT_EQ(plays[2].clip, "okkado_pickupHeart");
    EXPECT_FALSE(plays[2].oneShot);
    ASSERT_TRUE(a.sfxSource->clip);
    EXPECT_EQ(a.sfxSource->clip->name, "okkado_pickupHeart") << "the newer line is the source's own clip";
    EXPECT_EQ(PlaysOf(*a.coinSource).size(), 1u);
}

TEST_F(AudioManagerTest, VoicesFollowTheCurrentCharacter) {
    AudioManager& a = Load();
    const struct {
        const char* character;
        void (AudioManager::*op)();
        const char* clip;
    } cases[] = {
        {"Feblo", &AudioManager::RandomPlayHurtSound, "feblo_hurt2"},
        {"Tovik", &AudioManager::RandomPlayJumpSound, "tovik_jump2"},
        {"Dovrin", &AudioManager::RandomPlayFailSound, "dovrin_fail2"},
        {"Zinnet", &AudioManager::RandomPlayBossKillSound, "Zinnet_bossKill2"},
        {"Gulvane", &AudioManager::PlayMeetBossSound, "gulvane_meetBoss"},
        {"Okkado", &AudioManager::PlayRespawnSound, "okkado_respawnSound"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.character);
        SetCharacter(c.character);
        // The rows for meeting a boss and for the respawn pick from no list, so an unused 0.6 may
        // remain; clearing first leaves one draw for each row.
        Random::ClearScript();
        // 0.6 x 3 = 1.8 and 0.6 x 2 = 1.2 are both cut to index 1, so the random rows expect the
        // clip numbered 2.
        Random::Script({0.6});  // index 1 of three clips, 1 of two
        (a.*c.op)();
        ASSERT_FALSE(Effects().empty());
        EXPECT_EQ(Effects().back().clip, c.clip);
        EXPECT_TRUE(Effects().back().oneShot);
    }
    SetCharacter("Tovik");
    Random::ClearScript();
    Random::Script({0.0});
    a.RandomPlayKillBossOf("Zinnet");
    EXPECT_EQ(Effects().back().clip, "Zinnet_bossKill1") << "the named character, not the current one";
    EXPECT_EQ(log.Count(LogLevel::Warning), 0);
}

TEST_F(AudioManagerTest, MissingVoicesWarnAndStaySilent) {
    AudioManager& a = Load();
    SetCharacter("Tovik");
    // Emptied so that the rows for Tovik's boss kill, meeting and respawn find nothing although
    // the character is known.
    a.tovik_bossKillSounds.clear();
    a.tovik_meetBoss = nullptr;
    a.tovik_respawnSound = nullptr;
    // The other rows miss by name. Character ids, list names and item names are matched with exact
    // case, so tovik, Jump and magnet fail, and neither Nobody nor Coin has an entry.
    const struct {
        const char* character;
        std::function<void()> call;
        std::string warning;
    } cases[] = {
        {"Tovik", [&] { a.RandomPlayBossKillSound(); }, "❌ ไม่มีเสียงในลิสต์นี้"},
        {"tovik", [&] { a.RandomPlayJumpSound(); }, "❌ ไม่มีเสียงในลิสต์นี้"},
        {"Tovik", [&] { a.RandomPlayKillBossOf("Nobody"); }, "❌ ไม่มีเสียงในลิสต์นี้"},
        {"Tovik", [&] { a.PlayRandomFromList(a.GetSoundList("Jump")); }, "❌ ไม่มีเสียงในลิสต์นี้"},
        {"Tovik", [&] { a.PlayPickupSound("Coin"); }, "❌ ไม่มีเสียง pickup สำหรับ item: Coin"},
        {"Zinnet", [&] { a.PlayPickupSound("magnet"); }, "❌ ไม่มีเสียง pickup สำหรับ item: magnet"},
        {"Tovik", [&] { a.PlayMeetBossSound(); }, "❌ ไม่มีเสียงตอนเจอบอสสำหรับตัวละครนี้"},
        {"Tovik", [&] { a.PlayRespawnSound(); }, "❌ ไม่มีเสียง respawn สำหรับตัวละครนี้"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.warning);
        SetCharacter(c.character);
        log.Clear();
        c.call();
        EXPECT_EQ(log.Count(LogLevel::Warning), 1);
        EXPECT_TRUE(log.Contains(LogLevel::Warning, c.warning));
    }
    EXPECT_TRUE(Effects().empty());
    SetCharacter("Nobody");
    EXPECT_EQ(a.GetSoundList("jump"), nullptr) << "an unknown character id selects nothing";
    EXPECT_EQ(a.GetPickupClip("Star"), nullptr);
}

TEST_F(AudioManagerTest, OneHubSurvivesReloadsAndKeepsItsOperations) {
    AudioManager& a = Load();
    Ref<GameObject> hubObject(&a.gameObject());
    Reload();
    EXPECT_TRUE(hubObject);
    EXPECT_EQ(AudioManager::Instance(), &a);
    EXPECT_EQ(FindObjectsOfType<AudioManager>(true).size(), 1u) << "the reloaded scene's copy destroyed itself";
    std::string error;
    // The duplicate's destruction must not take the registered operations with it, so they are
    // called after the reload and have to reach the kept hub.
    EXPECT_TRUE(Operations::Call("AudioManager.PlaySFXByName", {"Ding"}, &error)) << error;
    EXPECT_EQ(Effects().back().clip, "Ding");
    // PlaySFX takes the name of a clip field, unlike PlaySFXByName, whose argument is the name of
    // a listed effect.
    EXPECT_TRUE(Operations::Call("AudioManager.PlaySFX", {"click3"}, &error)) << error;
    EXPECT_EQ(Effects().back().clip, "click3");
    EXPECT_TRUE(Operations::Call("AudioManager.PlaySFXByName", {"nothing"}, &error)) << "a warning, not a failure";
    // An unknown field, or a volume that is not a number, fails the call, whereas an unknown
    // effect name above still counts as success.
    EXPECT_FALSE(Operations::Call("AudioManager.PlaySFX", {"noSuchField"}, &error));
    EXPECT_FALSE(Operations::Call("AudioManager.SetSFXVolume", {"loud"}, &error));
    const auto audio = Operations::Snapshot()["audio"];
    EXPECT_EQ(audio["musicPlaying"], true);
    // No coin was played in this test, so the snapshot shows the starting pitch.
    EXPECT_EQ(audio["coinPitch"], 1.0);
}

}  // namespace
