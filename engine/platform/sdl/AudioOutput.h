#pragma once
// Sound for the desktop: an SDL audio device (float stereo) fed by a Mixer.
// Each frame Update drains the World's AudioSystem record: Play and OneShot
// start voices (clips without samples get ClipSynth's stand-in), Stop ends a
// source's own clip; the listener's volume and pause apply to everything and
// the volume and pitch of playing own clips follow their sources. Sources are
// mixed in 2D (spatialBlend is not modelled); a muted source plays silent.
// Without a sound device Open logs a warning and every call is a no-op.
#include <memory>
#include <vector>

#include "engine/audio/AudioSystem.h"
#include "engine/platform/sdl/Mixer.h"

namespace engine {

class World;

class AudioOutput {
public:
    static constexpr int kRate = 48000;
    static constexpr int kBufferFrames = 1024;

    AudioOutput() = default;
    ~AudioOutput();
    AudioOutput(const AudioOutput&) = delete;
    AudioOutput& operator=(const AudioOutput&) = delete;

    // False (after a warning) when there is no sound device; the game goes on silent.
    bool Open();
    void Close();
    bool isOpen() const { return device_ != 0; }
    void Update(World& world);

private:
    static void Callback(void* self, unsigned char* stream, int bytes);

    unsigned device_ = 0;
    std::unique_ptr<Mixer> mixer_;
    std::vector<AudioPlayEvent> events_;
};

}  // namespace engine
