/*
 * Mixes voices into interleaved stereo floats. Play checks and clamps a voice, ends the source's
 * own clip unless the voice is a one-shot, makes room and appends; Mix moves the voices on by the
 * frames it renders and drops the finished ones. There is no lock here: AudioOutput's Update holds
 * the SDL device lock around its calls, which keeps them apart from the callback that runs Mix.
 */
#include "engine/platform/sdl/Mixer.h"

#include <algorithm>
#include <cmath>
#include <cstring>

namespace engine {

Mixer::Mixer(int outputRate, int maxVoices) : outputRate_(std::max(1, outputRate)), maxVoices_(std::max(1, maxVoices)) {
    // Room for both caps and one more, so push_back in Play does not reallocate.
    voices_.reserve(static_cast<size_t>(maxVoices_ + kMaxMusicVoices + 1));
}

void Mixer::SetMasterVolume(float v) { master_ = std::isfinite(v) ? std::clamp(v, 0.f, 1.f) : 0.f; }

// Runs before the push and frees one place when the cap is reached. Looping voices and the rest
// are counted apart, so effects never push out music. Among the rest, the oldest one-shot goes
// before any own clip.
void Mixer::MakeRoom(bool forMusic) {
    auto oldest = [&](auto pred) {
        auto best = voices_.end();
        for (auto it = voices_.begin(); it != voices_.end(); ++it)
            if (pred(*it) && (best == voices_.end() || it->order < best->order)) best = it;
        return best;
    };
    if (forMusic) {
        int music = static_cast<int>(std::count_if(voices_.begin(), voices_.end(), [](const MixerVoice& v) { return v.loop; }));
        if (music >= kMaxMusicVoices) voices_.erase(oldest([](const MixerVoice& v) { return v.loop; }));
        return;
    }
    int capped = static_cast<int>(std::count_if(voices_.begin(), voices_.end(), [](const MixerVoice& v) { return !v.loop; }));
    if (capped < maxVoices_) return;
    auto victim = oldest([](const MixerVoice& v) { return !v.loop && v.oneShot; });
    if (victim == voices_.end()) victim = oldest([](const MixerVoice& v) { return !v.loop; });
    if (victim != voices_.end()) voices_.erase(victim);
}

void Mixer::Play(MixerVoice voice) {
    if (!voice.samples || voice.samples->empty() || (voice.channels != 1 && voice.channels != 2)) return;
    if (voice.samples->size() < static_cast<size_t>(voice.channels)) return;
    // A source has one own clip at a time, while its one-shots overlap. A voice rejected above
    // leaves the current clip playing.
    if (!voice.oneShot) Stop(voice.sourceId);
    voice.pitch = std::isfinite(voice.pitch) ? std::clamp(voice.pitch, kMinPitch, kMaxPitch) : 1.f;
    voice.volume = std::isfinite(voice.volume) ? std::clamp(voice.volume, 0.f, 1.f) : 0.f;
    voice.sampleRate = std::max(1, voice.sampleRate);
    voice.position = 0.0;
    voice.order = nextOrder_++;
    // Only a looping own clip counts as music; a looping one-shot is not a thing.
    voice.loop = voice.loop && !voice.oneShot;
    MakeRoom(voice.loop);
    voices_.push_back(std::move(voice));
}

void Mixer::Stop(uint64_t sourceId) {
    voices_.erase(std::remove_if(voices_.begin(), voices_.end(),
                                 [&](const MixerVoice& v) { return !v.oneShot && v.sourceId == sourceId; }),
                  voices_.end());
}

void Mixer::SetSourceLevel(uint64_t sourceId, float volume, float pitch) {
    for (auto& v : voices_)
        if (!v.oneShot && v.sourceId == sourceId) {
            v.volume = std::isfinite(volume) ? std::clamp(volume, 0.f, 1.f) : 0.f;
            v.pitch = std::isfinite(pitch) ? std::clamp(pitch, kMinPitch, kMaxPitch) : 1.f;
        }
}

void Mixer::Mix(float* stereo, int frames) {
    if (frames <= 0) return;
    std::memset(stereo, 0, sizeof(float) * static_cast<size_t>(frames) * 2);
    if (paused_) return;
    for (auto& v : voices_) {
        const std::vector<float>& s = *v.samples;
        const int ch = v.channels;
        const size_t length = s.size() / static_cast<size_t>(ch);
        // Source frames per output frame: a 44100 Hz clip at pitch 1 on a 48000 Hz device advances
        // 0.91875 each time.
        const double step = static_cast<double>(v.pitch) * v.sampleRate / outputRate_;
        const float gain = v.volume * master_;
        double pos = v.position;
        for (int i = 0; i < frames; ++i) {
            if (pos >= static_cast<double>(length)) break;
            size_t a = static_cast<size_t>(pos);
            // Past the last frame the neighbour for interpolation is frame 0 in a loop, else the
            // last frame itself, so no read leaves the buffer.
            size_t b = a + 1 < length ? a + 1 : (v.loop ? 0 : a);
            float t = static_cast<float>(pos - static_cast<double>(a));
            float l = s[a * ch] + (s[b * ch] - s[a * ch]) * t;
            float r = ch == 2 ? s[a * ch + 1] + (s[b * ch + 1] - s[a * ch + 1]) * t : l;
            stereo[2 * i] += l * gain;
            stereo[2 * i + 1] += r * gain;
            pos += step;
            // fmod and not one subtraction, as a step can exceed a short loop: length 3 at 7.5
            // goes to 1.5.
            if (v.loop && pos >= static_cast<double>(length)) pos = std::fmod(pos, static_cast<double>(length));
        }
        v.position = pos;
    }
    voices_.erase(std::remove_if(voices_.begin(), voices_.end(),
                                 [](const MixerVoice& v) {
                                     return !v.loop && v.position >= static_cast<double>(v.samples->size() / v.channels);
                                 }),
                  voices_.end());
    // Overlapping voices can sum past full scale.
    for (int i = 0; i < frames * 2; ++i) stereo[i] = std::clamp(stereo[i], -1.f, 1.f);
}

}  // namespace engine
