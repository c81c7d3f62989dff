#pragma once
// A sound emitter. Its own clip plays with Play (restarting it from the start)
// and Stop; PlayOneShot overlaps any number of other clips and never touches
// the own clip. isPlaying() follows the own clip only: headless it plays until
// its length has passed at the source's pitch (unscaled time; never ends
// while looping; held while the listener is paused).
// Every play goes to the AudioSystem's record.
#include <cstdint>

#include "engine/audio/AudioClip.h"
#include "engine/core/Component.h"

namespace engine {

class AudioSystem;

class AudioSource : public Component {
public:
    ~AudioSource() override;

    AudioClipPtr clip;
    float volume = 1.f;  // 0..1
    float pitch = 1.f;   // playback rate
    bool loop = false;
    float spatialBlend = 0.f;  // 0 fully 2D, 1 fully 3D
    bool mute = false;
    bool playOnAwake = true;

    void Play();
    void Stop();
    void PlayOneShot(const AudioClipPtr& oneShot, float volumeScale = 1.f);
    bool isPlaying() const { return playing_; }
    // Seconds into the own clip.
    float time() const { return time_; }
    // Identifies this source in the AudioSystem's events.
    uint64_t sourceId() const { return id_; }

    void OnEnable() override;
    void OnDisable() override;

private:
    friend class AudioSystem;
    // Advances the own clip by unscaled seconds; false once it has ended.
    bool Advance(float seconds);

    AudioSystem* system_ = nullptr;  // set on the first play; outlives every object of its World
    uint64_t id_ = 0;
    bool playing_ = false;
    float time_ = 0.f;
};

}  // namespace engine
