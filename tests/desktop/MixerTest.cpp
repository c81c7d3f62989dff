/*
 * Plays hand-built voices through the mixer and reads the results back as numbers. Voices enter
 * through Play, Mix fills a plain interleaved stereo buffer (left at 2 * i, right at 2 * i + 1),
 * and the voices left in the mixer show what ended, was replaced or was dropped. Playback state
 * carries over from one Mix to the next, so the order of calls within a test matters. The last
 * test checks generated clips for reuse, length and range.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <memory>
#include <vector>

#include "engine/platform/sdl/ClipSynth.h"
#include "engine/platform/sdl/Mixer.h"

namespace engine {
namespace {

constexpr int kRate = 48000;

// Each sample is its own index times the scale, so a mixed value tells which source frame was
// read: 0.060 means frame 60.
std::shared_ptr<const std::vector<float>> Ramp(int n, float scale = 0.001f) {
    auto v = std::make_shared<std::vector<float>>(n);
    for (int i = 0; i < n; ++i) (*v)[i] = static_cast<float>(i) * scale;
    return v;
}

MixerVoice Voice(uint64_t source, bool oneShot, bool loop = false, int frames = 4800) {
    MixerVoice v;
    v.samples = Ramp(frames);
    v.sampleRate = kRate;
    v.sourceId = source;
    v.oneShot = oneShot;
    v.loop = loop;
    return v;
}

// Sorted, so the tests compare which voices are left and do not depend on the order the mixer
// keeps them in.
std::vector<uint64_t> Sources(const Mixer& m) {
    std::vector<uint64_t> out;
    for (const auto& v : m.voices()) out.push_back(v.sourceId);
    std::sort(out.begin(), out.end());
    return out;
}

struct RateCase {
    float pitch;
    int clipRate;
    // Equals pitch * clipRate / kRate: 1.5 * 32000 / 48000 = 1.0.
    double step;  // source frames per output frame
};

class MixerResample : public ::testing::TestWithParam<RateCase> {};

TEST_P(MixerResample, ReadsTheClipAtPitchTimesRateRatioWithLinearInterpolation) {
    const RateCase c = GetParam();
    Mixer m(kRate);
    MixerVoice v;
    v.samples = Ramp(1000);
    v.sampleRate = c.clipRate;
    v.pitch = c.pitch;
    m.Play(v);
    std::vector<float> out(2 * 64);
    m.Mix(out.data(), 64);
    for (int i = 0; i < 64; ++i) {
        // At step 0.5, output frame 3 falls on source position 1.5 and must give 0.0015, halfway
        // between samples 1 and 2. The largest step, 2, reaches only frame 126 of 1000, so the
        // clip cannot end during the check.
        const float expected = static_cast<float>(i * c.step) * 0.001f;
        ASSERT_NEAR(out[2 * i], expected, 1e-5f) << "frame " << i;
        ASSERT_FLOAT_EQ(out[2 * i + 1], out[2 * i]) << "mono reaches both ears";
    }
    EXPECT_NEAR(m.voices().front().position, 64 * c.step, 1e-9);
}

INSTANTIATE_TEST_SUITE_P(PitchAndRate, MixerResample,
                         ::testing::Values(RateCase{1.f, kRate, 1.0}, RateCase{2.f, kRate, 2.0},
                                           RateCase{0.5f, kRate, 0.5}, RateCase{1.f, 24000, 0.5},
                                           RateCase{1.5f, 32000, 1.0}));

TEST(Mixer, AVoiceEndsAfterItsLastSampleAndALoopWraps) {
    Mixer m(kRate);
    MixerVoice once = Voice(1, true, false, 100);
    once.pitch = 2.f;
    m.Play(once);
    MixerVoice music = Voice(2, false, true, 100);
    m.Play(music);
    std::vector<float> out(2 * 60);
    m.Mix(out.data(), 60);
    ASSERT_EQ(Sources(m), (std::vector<uint64_t>{2})) << "the one-shot at pitch 2 used its 100 frames in 50";
    m.Mix(out.data(), 60);
    // Two mixes of 60 frames advance the loop by 120, and 120 - 100 leaves 20.
    EXPECT_NEAR(m.voices().front().position, 20.0, 1e-9);
    EXPECT_NEAR(out[0], 0.060f, 1e-5f) << "the loop continues from frame 60";
}

TEST(Mixer, TheCapDropsTheOldestOneShotBeforeAnyOwnClip) {
    Mixer m(kRate, 3);
    m.Play(Voice(10, false));  // own clip, oldest of all
    m.Play(Voice(11, true));
    m.Play(Voice(12, true));
    // The fourth voice exceeds the cap of 3. Voice 11 goes, although 10 is older, because 10 is
    // not a one-shot.
    m.Play(Voice(13, true));
    EXPECT_EQ(Sources(m), (std::vector<uint64_t>{10, 12, 13}));

    Mixer own(kRate, 2);
    own.Play(Voice(20, false));
    own.Play(Voice(21, false));
    own.Play(Voice(22, false));
    EXPECT_EQ(Sources(own), (std::vector<uint64_t>{21, 22})) << "no one-shot left: the oldest own clip goes";
}

TEST(Mixer, MusicHasItsOwnVoiceOutsideTheCap) {
    Mixer m(kRate, 2);
    m.Play(Voice(1, true));
    m.Play(Voice(2, true));
    m.Play(Voice(3, false, true));
    EXPECT_EQ(Sources(m), (std::vector<uint64_t>{1, 2, 3}));
    m.Play(Voice(4, true));
    EXPECT_EQ(Sources(m), (std::vector<uint64_t>{2, 3, 4})) << "a new one-shot never pushes out the music";
}

TEST(Mixer, PlayRestartsTheOwnClipAndStopLeavesOneShotsPlaying) {
    Mixer m(kRate);
    m.Play(Voice(7, false));
    std::vector<float> out(2 * 100);
    m.Mix(out.data(), 100);
    // Same source, not a one-shot: this replaces the voice already 100 frames in. The one-shot
    // that follows is added beside it, hence two voices, both at position 0.
    m.Play(Voice(7, false));
    m.Play(Voice(7, true));
    ASSERT_EQ(m.voices().size(), 2u);
    for (const auto& v : m.voices()) EXPECT_EQ(v.position, 0.0);
    m.Stop(7);
    ASSERT_EQ(m.voices().size(), 1u);
    EXPECT_TRUE(m.voices().front().oneShot);
}

TEST(Mixer, VolumeMasterPauseAndClipping) {
    Mixer m(kRate);
    MixerVoice loud;
    loud.sampleRate = kRate;
    loud.samples = std::make_shared<std::vector<float>>(200, 0.8f);
    loud.volume = 0.5f;
    m.Play(loud);
    m.SetMasterVolume(0.5f);
    std::vector<float> out(2 * 10);
    m.Mix(out.data(), 10);
    // 0.8 sample * 0.5 voice volume * 0.5 master = 0.2; index 4 is the left ear of frame 2.
    EXPECT_NEAR(out[4], 0.2f, 1e-6f);

    m.SetPaused(true);
    const double held = m.voices().front().position;
    // The buffer still holds 0.2 from the previous mix, so a paused Mix has to write silence and
    // not merely return.
    m.Mix(out.data(), 10);
    EXPECT_EQ(out[4], 0.f);
    EXPECT_EQ(m.voices().front().position, held);

    m.SetPaused(false);
    m.SetMasterVolume(1.f);
    MixerVoice other = loud;
    other.volume = 1.f;
    other.oneShot = true;
    // One-shots add up even with the same source: 0.4 from the first voice plus 3 * 0.8 makes 2.8,
    // well over the limit of 1.
    for (int i = 0; i < 3; ++i) m.Play(other);
    m.Mix(out.data(), 10);
    EXPECT_FLOAT_EQ(out[4], 1.f) << "the sum is clamped";
}

TEST(Mixer, BadVoicesAreIgnoredAndBadLevelsClamped) {
    Mixer m(kRate);
    MixerVoice empty;
    m.Play(empty);
    MixerVoice sixChannels = Voice(1, true);
    sixChannels.channels = 6;
    m.Play(sixChannels);
    EXPECT_TRUE(m.voices().empty());
    MixerVoice wild = Voice(2, true);
    wild.pitch = -3.f;
    wild.volume = 1e9f;
    m.Play(wild);
    ASSERT_EQ(m.voices().size(), 1u);
    EXPECT_EQ(m.voices().front().pitch, Mixer::kMinPitch);
    EXPECT_EQ(m.voices().front().volume, 1.f);
}

TEST(ClipSynth, EachNameGetsItsOwnShortSoundAndTheSameNameTheSameOne) {
    auto jump = ClipSynth::For("Jump", 1.f, false, kRate);
    auto coin = ClipSynth::For("Coin", 1.f, false, kRate);
    ASSERT_TRUE(jump && coin);
    // Compares the pointers, so the second call must hand back the same buffer; the next line
    // compares the samples themselves.
    EXPECT_EQ(jump, ClipSynth::For("Jump", 1.f, false, kRate));
    EXPECT_NE(*jump, *coin);
    EXPECT_LE(jump->size(), static_cast<size_t>(kRate * 0.61f));
    auto tiny = ClipSynth::For("Tick", 0.05f, false, kRate);
    EXPECT_LE(tiny->size(), static_cast<size_t>(kRate * 0.05f) + 1) << "never longer than the clip";
    for (float s : *jump) ASSERT_LE(std::abs(s), 1.f);
}

}  // namespace
}  // namespace engine
