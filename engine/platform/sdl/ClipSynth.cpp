/*
 * Synthesises mono samples from a clip's name, length and loop flag. One 32-bit hash makes the
 * choices, with separate shifts for waveform, length, sweep and decay, so a name gives the same
 * sound on each run. For holds its mutex through lookup and synthesis, and callers share the
 * cached buffer, which is const to them.
 */
#include "engine/platform/sdl/ClipSynth.h"

#include <algorithm>
#include <cmath>
#include <map>
#include <mutex>
#include <string>

namespace engine {

namespace {

constexpr float kTwoPi = 6.28318530718f;

// Only the fraction of phase counts, so callers can let it grow past 1. The shapes are sine,
// square, triangle and saw, each within -1..1.
float Wave(int kind, float phase) {
    float p = phase - std::floor(phase);
    switch (kind) {
        case 0: return std::sin(kTwoPi * p);
        case 1: return p < 0.5f ? 1.f : -1.f;
        case 2: return 4.f * std::abs(p - 0.5f) - 1.f;
        default: return 2.f * p - 1.f;
    }
}

}  // namespace

unsigned ClipSynth::Hash(std::string_view name) {
    unsigned h = 2166136261u;
    for (unsigned char c : name) h = (h ^ c) * 16777619u;
    return h;
}

float ClipSynth::FrequencyFor(std::string_view name) {
    // Semitones above A2 (110 Hz), up to three octaves.
    int semitone = static_cast<int>(Hash(name) % 37u);
    // A remainder of 12 gives 110 * 2 = 220 Hz, and the highest, 36, gives 880.
    return 110.f * std::pow(2.f, static_cast<float>(semitone) / 12.f);
}

ClipSynth::Samples ClipSynth::For(std::string_view clipName, float clipLength, bool loop, int sampleRate) {
    static std::mutex mutex;
    static std::map<std::pair<std::string, bool>, Samples> cache;
    std::lock_guard lock(mutex);
    auto key = std::make_pair(std::string(clipName), loop);
    if (auto it = cache.find(key); it != cache.end()) return it->second;

    const unsigned h = Hash(clipName);
    const float base = FrequencyFor(clipName);
    const int wave = static_cast<int>((h >> 8) % 4u);
    const float rate = static_cast<float>(std::max(8000, sampleRate));
    auto out = std::make_shared<std::vector<float>>();
    if (loop) {
        // Four notes of a minor or major arpeggio, 0.5 s each, quiet.
        static constexpr int kMajor[4] = {0, 4, 7, 12};
        static constexpr int kMinor[4] = {0, 3, 7, 10};
        const int* steps = (h & 1u) ? kMajor : kMinor;
        const int noteLen = static_cast<int>(rate * 0.5f);
        out->resize(static_cast<size_t>(noteLen) * 4);
        for (int n = 0; n < 4; ++n) {
            float f = base * 0.5f * std::pow(2.f, static_cast<float>(steps[n]) / 12.f);
            for (int i = 0; i < noteLen; ++i) {
                float t = static_cast<float>(i) / rate;
                // Each note fades in and out over 1/40 s (25 ms), so notes meet near zero without
                // a click, also where the loop wraps.
                float env = std::min(1.f, t * 40.f) * std::min(1.f, (0.5f - t) * 40.f);
                (*out)[static_cast<size_t>(n * noteLen + i)] = 0.2f * env * Wave(0, f * t);
            }
        }
    } else {
        float seconds = 0.08f + static_cast<float>((h >> 12) % 53u) / 100.f;
        if (clipLength > 0.f) seconds = std::min(seconds, clipLength);
        // At least one sample, so the division by count is defined and the result is never empty.
        const int count = std::max(1, static_cast<int>(rate * seconds));
        // Positive: the pitch rises over the sound; negative: it falls.
        const float sweep = static_cast<float>(static_cast<int>((h >> 20) % 9u) - 4) * 0.15f;
        const float decay = 3.f + static_cast<float>((h >> 24) % 8u);
        out->resize(static_cast<size_t>(count));
        float phase = 0.f;
        for (int i = 0; i < count; ++i) {
            float u = static_cast<float>(i) / static_cast<float>(count);
            float f = base * (1.f + sweep * u);
            // Phase is summed step by step because f changes over the sound; f * t would overshoot
            // the sweep.
            phase += f / rate;
            float env = std::min(1.f, u * 200.f) * std::exp(-decay * u) * (1.f - u);
            (*out)[static_cast<size_t>(i)] = 0.5f * env * Wave(wave, phase);
        }
    }
    Samples result = out;
    cache.emplace(std::move(key), result);
    return result;
}

}  // namespace engine
