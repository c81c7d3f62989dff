#pragma once
// The desktop's software mixer: voices of float samples resampled (linear
// interpolation) to the output rate at their pitch, scaled by their volume
// and the master volume, summed into interleaved stereo and clamped to
// [-1, 1]. No sound device needed: AudioOutput calls Mix from SDL's audio
// thread under the device lock; tests call it directly.
//
// Voices: an AudioSource's own clip is one voice per source (Play restarts
// it, Stop ends it); one-shots are voices of their own. Looping voices
// (music) do not count against the voice cap (kMaxMusicVoices of their own,
// the oldest replaced). When a non-looping voice would exceed the cap the
// oldest one-shot is dropped, else the oldest non-looping own clip.
// Storage is reserved up front, so Play and Mix never allocate.
#include <cstdint>
#include <memory>
#include <vector>

namespace engine {

struct MixerVoice {
    std::shared_ptr<const std::vector<float>> samples;  // interleaved, `channels` per frame
    int channels = 1;
    int sampleRate = 44100;
    float volume = 1.f;
    float pitch = 1.f;
    bool loop = false;
    bool oneShot = false;
    uint64_t sourceId = 0;

    // Set by the mixer.
    double position = 0.0;  // in source frames
    uint64_t order = 0;     // start order; lower is older
};

class Mixer {
public:
    static constexpr int kMaxVoices = 24;
    static constexpr int kMaxMusicVoices = 4;
    static constexpr float kMinPitch = 0.01f;
    static constexpr float kMaxPitch = 8.f;

    explicit Mixer(int outputRate, int maxVoices = kMaxVoices);

    int outputRate() const { return outputRate_; }
    // A voice without samples, or with a channel count other than 1 or 2, is ignored.
    void Play(MixerVoice voice);
    // Ends the own-clip voice of a source (one-shots keep playing).
    void Stop(uint64_t sourceId);
    void StopAll() { voices_.clear(); }
    // Follows a playing own clip's source volume and pitch (clamped as in Play).
    void SetSourceLevel(uint64_t sourceId, float volume, float pitch);
    void SetMasterVolume(float v);
    // Paused: Mix writes silence and no voice advances.
    void SetPaused(bool paused) { paused_ = paused; }

    // Writes frames * 2 floats.
    void Mix(float* stereo, int frames);

    const std::vector<MixerVoice>& voices() const { return voices_; }

private:
    void MakeRoom(bool forMusic);

    int outputRate_;
    int maxVoices_;
    float master_ = 1.f;
    bool paused_ = false;
    uint64_t nextOrder_ = 0;
    std::vector<MixerVoice> voices_;
};

}  // namespace engine
