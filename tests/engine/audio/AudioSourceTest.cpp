/*
 * Checks audio playback through its bookkeeping and not through sound: the play head of a source,
 * the list of playing sources and the events the AudioSystem records. World steps move the play
 * head, so clip lengths are tested as frame counts. Events pile up in the system until Drain takes
 * them out. Misuse is expected to log a warning and record no play.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "engine/audio/AudioListener.h"
#include "engine/audio/AudioSource.h"
#include "engine/audio/AudioSystem.h"
#include "engine/core/Log.h"
#include "engine/core/Trace.h"
#include "engine/core/World.h"

using namespace engine;

namespace {

// At this step the 0.5 s clip lasts 60 frames and the 0.25 s clip 30.
constexpr double kFrame = 1.0 / 120;

class AudioSourceTest : public ::testing::Test {
protected:
    void SetUp() override {
        world.BuildScene("t", [&](World& w) { source = w.CreateGameObject("SFX")->AddComponent<AudioSource>(); });
        pickup = MakeAudioClip("pickupHeart", 0.5f);
        coin = MakeAudioClip("coinFx", 0.25f);
    }
    void Frames(int n) {
        for (int i = 0; i < n; ++i) world.Step(kFrame);
    }
    // Hands out the system's own list and not a copy, so later plays and Drain show through it.
    const std::vector<AudioPlayEvent>& events() { return world.GetSystem<AudioSystem>().events(); }

    World world;
    AudioSource* source = nullptr;
    AudioClipPtr pickup, coin;
};

TEST_F(AudioSourceTest, PlayRestartsTheOwnClipAndOneShotsOverlapWithoutTouchingIt) {
    source->clip = pickup;
    source->Play();
    // 30 frames are 0.25 s: past the 0.2 s checked next, and still inside the 0.5 s clip.
    Frames(30);
    EXPECT_GT(source->time(), 0.2f);
    source->PlayOneShot(coin);
    source->PlayOneShot(coin);
    EXPECT_EQ(source->clip, pickup);
    EXPECT_TRUE(source->isPlaying());
    EXPECT_GT(source->time(), 0.2f) << "a one-shot must not restart the own clip";

    // Play on a running source first stops it and starts again from zero, which explains the Stop
    // between the one-shots and the last Play in the list below.
    source->Play();
    EXPECT_FLOAT_EQ(source->time(), 0.f);
    std::vector<AudioEventKind> kinds;
    for (auto& e : events()) kinds.push_back(e.kind);
    EXPECT_EQ(kinds, (std::vector<AudioEventKind>{AudioEventKind::Play, AudioEventKind::OneShot,
                                                  AudioEventKind::OneShot, AudioEventKind::Stop,
                                                  AudioEventKind::Play}));
}

// The clip takes 60 frames divided by the pitch, so the table holds one less than 60, 30 and 120.
struct LengthCase {
    const char* name;
    float pitch;
    int framesStillPlaying;  // 0.5 s clip at 120 frames per second
};

class AudioLengthTest : public AudioSourceTest, public ::testing::WithParamInterface<LengthCase> {};

TEST_P(AudioLengthTest, OwnClipEndsAfterItsLengthAtThePitch) {
    source->clip = pickup;
    source->pitch = GetParam().pitch;
    source->Play();
    Frames(GetParam().framesStillPlaying);
    EXPECT_TRUE(source->isPlaying()) << "ended early";
    // Two more frames end one past the computed length, which leaves a frame for rounding in the
    // added-up time.
    Frames(2);
    EXPECT_FALSE(source->isPlaying());
}

INSTANTIATE_TEST_SUITE_P(Pitches, AudioLengthTest,
                         ::testing::Values(LengthCase{"Normal", 1.f, 59}, LengthCase{"Double", 2.f, 29},
                                           LengthCase{"Half", 0.5f, 119}),
                         [](const auto& info) { return std::string(info.param.name); });

TEST_F(AudioSourceTest, LoopingClipKeepsPlayingAndStopEndsIt) {
    source->clip = pickup;
    source->loop = true;
    source->Play();
    // 200 frames are about 1.67 s, more than three rounds of the clip, so a clip that did not loop
    // would have ended.
    Frames(200);
    EXPECT_TRUE(source->isPlaying());
    source->Stop();
    EXPECT_FALSE(source->isPlaying());
    EXPECT_EQ(events().back().kind, AudioEventKind::Stop);
}

TEST_F(AudioSourceTest, ListenerPauseHoldsThePlayHead) {
    source->clip = coin;
    source->Play();
    AudioListener::SetPause(true);
    // 60 frames are twice the clip's length, so it would be over if the pause did not hold the
    // play head.
    Frames(60);
    EXPECT_TRUE(source->isPlaying());
    // The pause is static and would carry over into other tests. The head has not moved, so the
    // full 30 frames are still due; 32 cover them.
    AudioListener::SetPause(false);
    Frames(32);
    EXPECT_FALSE(source->isPlaying());
}

TEST_F(AudioSourceTest, PlaysAreRecordedAndTracedWithPitchAndVolume) {
    std::vector<Json> records;
    int sink = Trace::AddSink([&](std::string_view kind, const Json& f) {
        if (kind == "sfx") records.push_back(f);
    });
    source->pitch = 1.5f;
    source->volume = 0.8f;
    // The volume recorded is the source's times the one-shot's, 0.8 * 0.5 = 0.4, while the pitch
    // is the source's own.
    source->PlayOneShot(coin, 0.5f);
    Trace::RemoveSink(sink);

    ASSERT_EQ(events().size(), 1u);
    // Refers into the live event list, so it may be used only before the Drain below.
    const AudioPlayEvent& e = events()[0];
    EXPECT_EQ(e.source, "SFX");
    EXPECT_EQ(e.clipName(), "coinFx");
    EXPECT_TRUE(e.oneShot);
    EXPECT_FLOAT_EQ(e.pitch, 1.5f);
    EXPECT_FLOAT_EQ(e.volume, 0.4f);

    ASSERT_EQ(records.size(), 1u);
    EXPECT_EQ(records[0]["source"], "SFX");
    EXPECT_EQ(records[0]["clip"], "coinFx");
    EXPECT_EQ(records[0]["oneShot"], true);
    EXPECT_FLOAT_EQ(records[0]["pitch"].get<float>(), 1.5f);
    EXPECT_FLOAT_EQ(records[0]["volume"].get<float>(), 0.4f);

    std::vector<AudioPlayEvent> drained;
    // Drain empties the list into the given vector, but the total of plays keeps counting what was
    // drained.
    world.GetSystem<AudioSystem>().Drain(drained);
    EXPECT_EQ(drained.size(), 1u);
    EXPECT_TRUE(events().empty());
    EXPECT_EQ(world.GetSystem<AudioSystem>().totalPlays(), 1);
}

TEST_F(AudioSourceTest, MissingClipOrDisabledSourceIsAWarningAndNoPlay) {
    LogCapture log;
    // The source has no clip yet, so Play and the null one-shot cause one warning each.
    source->Play();
    source->PlayOneShot(nullptr);
    EXPECT_EQ(log.Count(LogLevel::Warning), 2);
    EXPECT_TRUE(log.Contains(LogLevel::Warning, "'SFX'"));
    EXPECT_FALSE(source->isPlaying());

    source->clip = pickup;
    // With a clip set, only the disabled state can stop these two plays.
    source->SetEnabled(false);
    source->Play();
    source->PlayOneShot(coin);
    EXPECT_TRUE(log.Contains(LogLevel::Warning, "disabled audio source"));
    EXPECT_TRUE(events().empty());
}

TEST_F(AudioSourceTest, DisablingOrDestroyingTakesTheSourceOffThePlayingList) {
    auto& system = world.GetSystem<AudioSystem>();
    auto* music = world.CreateGameObject("Music")->AddComponent<AudioSource>();
    music->clip = pickup;
    music->loop = true;
    music->Play();
    source->clip = pickup;
    source->Play();
    ASSERT_EQ(system.playingSources().size(), 2u);

    // Deactivating takes effect without a step: the source is off the list at once, and the other
    // one remains.
    source->gameObject().SetActive(false);
    EXPECT_FALSE(source->isPlaying());
    EXPECT_EQ(system.playingSources(), std::vector<AudioSource*>{music});
    // This clip loops, so it cannot leave the list by running out; only the destruction can remove
    // it.
    world.Destroy(&music->gameObject());
    Frames(2);
    EXPECT_TRUE(system.playingSources().empty());
}

}  // namespace
