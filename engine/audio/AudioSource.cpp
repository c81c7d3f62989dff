/*
 * Drives a source's own clip and reports plays and stops to the World's AudioSystem. Play puts the
 * source on the system's list, and the system then calls Advance until it returns false. One-shots
 * are only recorded, so they leave the play head and the list alone.
 */
#include "engine/audio/AudioSource.h"

#include <cmath>

#include "engine/audio/AudioSystem.h"
#include "engine/core/GameObject.h"
#include "engine/core/Log.h"
#include "engine/core/World.h"

namespace engine {


AudioSource::~AudioSource() {
    // The system's list holds raw pointers, so a source destroyed while playing has to take itself
    // off.
    if (playing_ && system_) system_->EndOwnClip(*this);
}

void AudioSource::Play() {
    if (!clip) {
        Log::Warning("AudioSource.Play on '" + name() + "': no clip");
        return;
    }
    if (!isActiveAndEnabled()) {
        Log::Warning("AudioSource.Play on '" + name() + "': cannot play a disabled audio source");
        return;
    }
    AudioSystem& sys = World::current().GetSystem<AudioSystem>();
    system_ = &sys;
    // Ids start at 1, which leaves 0 to mean that none has been assigned yet.
    if (id_ == 0) id_ = sys.NextSourceId();
    // A restart records a Stop before the new Play, so the record shows the earlier sound ending
    // first.
    if (playing_) sys.RecordStop(*this);
    playing_ = true;
    time_ = 0.f;
    sys.RecordPlay(*this, clip, false, volume);
    sys.StartOwnClip(*this);
}

void AudioSource::Stop() {
    if (!playing_) return;
    playing_ = false;
    time_ = 0.f;
    if (system_) {
        system_->RecordStop(*this);
        system_->EndOwnClip(*this);
    }
}

void AudioSource::PlayOneShot(const AudioClipPtr& oneShot, float volumeScale) {
    if (!oneShot) {
        Log::Warning("AudioSource.PlayOneShot on '" + name() + "': no clip");
        return;
    }
    if (!isActiveAndEnabled()) {
        Log::Warning("AudioSource.PlayOneShot on '" + name() + "': cannot play a disabled audio source");
        return;
    }
    AudioSystem& sys = World::current().GetSystem<AudioSystem>();
    if (id_ == 0) id_ = sys.NextSourceId();
    sys.RecordPlay(*this, oneShot, true, volume * volumeScale);
}

bool AudioSource::Advance(float seconds) {
    if (!playing_) return false;
    if (!clip) {
        playing_ = false;
        return false;
    }
    // Only the size of the pitch counts: -2 advances the play head as fast as 2.
    time_ += seconds * std::abs(pitch);
    if (time_ < clip->length) return true;
    if (loop && clip->length > 0.f) {
        // Keeps the overshoot: a 2 s clip at 2.3 s continues from 0.3 s. The length check above
        // keeps a zero length out of fmod.
        time_ = std::fmod(time_, clip->length);
        return true;
    }
    playing_ = false;
    time_ = 0.f;
    return false;
}

void AudioSource::OnEnable() {
    if (playOnAwake && clip) Play();
}

void AudioSource::OnDisable() { Stop(); }

}  // namespace engine
