/*
 * Keeps two things: a record of sound events waiting to be drained, and the list of sources whose
 * own clip is running. AudioSource calls in to record events and to join or leave the list;
 * EndFrame advances the listed sources and drops those that have finished. A clip that simply runs
 * out leaves the list without a Stop event.
 */
#include "engine/audio/AudioSystem.h"

#include <algorithm>

#include "engine/audio/AudioSource.h"
#include "engine/core/GameObject.h"
#include "engine/core/Log.h"
#include "engine/core/Trace.h"
#include "engine/core/World.h"

namespace engine {

const std::string& AudioPlayEvent::clipName() const {
    static const std::string kNone;
    return clip ? clip->name : kNone;
}

AudioSystem::AudioSystem(World& world) : world_(world) {
    events_.reserve(256);
    playing_.reserve(32);
}

AudioSystem::~AudioSystem() = default;

void AudioSystem::EndFrame() {
    // While paused the step is zero, so the play heads hold their place and continue from there
    // afterwards.
    float dt = listenerPaused_ ? 0.f : world_.time().unscaledDeltaTime;
    for (size_t i = 0; i < playing_.size();) {
        if (playing_[i]->Advance(dt)) {
            ++i;
            continue;
        }
        // The last source takes the freed slot and i stays put, so the moved one is still advanced
        // this frame. The list's order is not kept.
        playing_[i] = playing_.back();
        playing_.pop_back();
    }
}

void AudioSystem::Drain(std::vector<AudioPlayEvent>& out) {
    out.clear();
    // The swap hands over the events without copying them and leaves the caller's emptied buffer
    // here for reuse.
    out.swap(events_);
}

void AudioSystem::Push(AudioPlayEvent e) {
    if (events_.size() >= kMaxPendingEvents) {
        if (!warnedOverflow_) {
            Log::Warning("AudioSystem: sound events not drained; dropping the oldest");
            warnedOverflow_ = true;
        }
        // At 8192 pending events the first 4096 go in one erase, so the shift is paid once per
        // 4096 further pushes instead of on each one.
        events_.erase(events_.begin(), events_.begin() + static_cast<std::ptrdiff_t>(kMaxPendingEvents / 2));
    }
    events_.push_back(std::move(e));
}

void AudioSystem::RecordPlay(AudioSource& source, const AudioClipPtr& clip, bool oneShot, float volume) {
    AudioPlayEvent e;
    e.kind = oneShot ? AudioEventKind::OneShot : AudioEventKind::Play;
    e.sourceId = source.sourceId();
    e.source = source.name();
    e.clip = clip;
    e.oneShot = oneShot;
    // A one-shot never loops, even on a source whose own clip does.
    e.loop = !oneShot && source.loop;
    e.mute = source.mute;
    e.pitch = source.pitch;
    e.volume = volume;
    e.spatialBlend = source.spatialBlend;
    e.position = source.transform().position();
    e.time = world_.time().time;
    e.frame = world_.time().frameCount;
    ++totalPlays_;
    if (Trace::Enabled()) {
        Json j;
        j["source"] = e.source;
        j["clip"] = clip->name;
        j["oneShot"] = oneShot;
        j["pitch"] = e.pitch;
        j["volume"] = e.volume;
        Trace::Emit("sfx", std::move(j));
    }
    // Comes last because it moves e away, and the trace above still reads its fields.
    Push(std::move(e));
}

void AudioSystem::RecordStop(AudioSource& source) {
    AudioPlayEvent e;
    e.kind = AudioEventKind::Stop;
    e.sourceId = source.sourceId();
    e.source = source.name();
    e.time = world_.time().time;
    e.frame = world_.time().frameCount;
    Push(std::move(e));
}

void AudioSystem::StartOwnClip(AudioSource& source) {
    // A restarted source is already listed; a second entry would advance its clip twice per frame.
    if (std::find(playing_.begin(), playing_.end(), &source) == playing_.end()) playing_.push_back(&source);
}

void AudioSystem::EndOwnClip(AudioSource& source) {
    std::erase(playing_, &source);
}

}  // namespace engine
