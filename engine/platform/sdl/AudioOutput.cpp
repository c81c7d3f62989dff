#include "engine/platform/sdl/AudioOutput.h"

#include <dlfcn.h>

#include <SDL.h>

#include "engine/audio/AudioSource.h"
#include "engine/core/Log.h"
#include "engine/core/World.h"
#include "engine/platform/sdl/ClipSynth.h"

namespace engine {

namespace {

extern "C" void QuietAlsaError(const char*, int, const char*, int, const char*, ...) {}

// Without a sound card the ALSA library prints a page of configuration errors
// while SDL probes it; our own one-line warning says all a player needs. The
// library is the one SDL loads itself (same soname), so its handler is
// replaced for SDL's use too; the handle is kept for the process's life.
void SilenceAlsaErrors() {
    static const bool done = [] {
        void* alsa = dlopen("libasound.so.2", RTLD_NOW | RTLD_GLOBAL);
        if (!alsa) return false;
        using Handler = void (*)(const char*, int, const char*, int, const char*, ...);
        using SetHandler = int (*)(Handler);
        auto set = reinterpret_cast<SetHandler>(dlsym(alsa, "snd_lib_error_set_handler"));
        return set && set(&QuietAlsaError) == 0;
    }();
    (void)done;
}

}  // namespace

AudioOutput::~AudioOutput() { Close(); }

bool AudioOutput::Open() {
    SilenceAlsaErrors();
    if (SDL_InitSubSystem(SDL_INIT_AUDIO) != 0) {
        Log::Warning(std::string("audio: no sound (") + SDL_GetError() + "); the game runs silent");
        return false;
    }
    SDL_AudioSpec want{}, have{};
    want.freq = kRate;
    want.format = AUDIO_F32SYS;
    want.channels = 2;
    want.samples = kBufferFrames;
    want.callback = &AudioOutput::Callback;
    want.userdata = this;
    device_ = SDL_OpenAudioDevice(nullptr, 0, &want, &have, SDL_AUDIO_ALLOW_FREQUENCY_CHANGE);
    if (device_ == 0) {
        Log::Warning(std::string("audio: no sound device (") + SDL_GetError() + "); the game runs silent");
        SDL_QuitSubSystem(SDL_INIT_AUDIO);
        return false;
    }
    mixer_ = std::make_unique<Mixer>(have.freq);
    events_.reserve(64);
    SDL_PauseAudioDevice(device_, 0);
    return true;
}

void AudioOutput::Close() {
    if (device_ == 0) return;
    SDL_CloseAudioDevice(device_);
    device_ = 0;
    mixer_.reset();
    SDL_QuitSubSystem(SDL_INIT_AUDIO);
}

void AudioOutput::Callback(void* self, unsigned char* stream, int bytes) {
    auto* out = static_cast<AudioOutput*>(self);
    out->mixer_->Mix(reinterpret_cast<float*>(stream), bytes / static_cast<int>(2 * sizeof(float)));
}

void AudioOutput::Update(World& world) {
    AudioSystem* audio = world.FindSystem<AudioSystem>();
    if (!audio) return;
    audio->Drain(events_);
    if (device_ == 0) return;
    const int rate = mixer_->outputRate();
    // Each voice's samples (stand-ins included) are ready before the lock is
    // taken, so the audio thread never waits on synthesis.
    for (const AudioPlayEvent& e : events_) {
        if (e.kind == AudioEventKind::Stop) {
            SDL_LockAudioDevice(device_);
            mixer_->Stop(e.sourceId);
            SDL_UnlockAudioDevice(device_);
            continue;
        }
        if (!e.clip) continue;
        MixerVoice v;
        if (e.clip->samples && !e.clip->samples->empty()) {
            v.samples = e.clip->samples;
            v.channels = e.clip->channels;
            v.sampleRate = e.clip->frequency;
        } else {
            v.samples = ClipSynth::For(e.clip->name, e.clip->length, e.loop && !e.oneShot, rate);
            v.channels = 1;
            v.sampleRate = rate;
        }
        v.volume = e.mute ? 0.f : e.volume;
        v.pitch = e.pitch;
        v.loop = e.loop;
        v.oneShot = e.oneShot || e.kind == AudioEventKind::OneShot;
        v.sourceId = e.sourceId;
        SDL_LockAudioDevice(device_);
        mixer_->Play(std::move(v));
        SDL_UnlockAudioDevice(device_);
    }
    SDL_LockAudioDevice(device_);
    mixer_->SetMasterVolume(audio->listenerVolume());
    mixer_->SetPaused(audio->listenerPaused());
    for (const AudioSource* s : audio->playingSources())
        mixer_->SetSourceLevel(s->sourceId(), s->mute ? 0.f : s->volume, s->pitch);
    SDL_UnlockAudioDevice(device_);
}

}  // namespace engine
