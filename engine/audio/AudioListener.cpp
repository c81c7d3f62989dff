/*
 * Forwards the global volume and pause to the current World's AudioSystem; without a World, reads
 * give full volume and not paused, and writes are dropped.
 */
#include "engine/audio/AudioListener.h"

#include <algorithm>

#include "engine/audio/AudioSystem.h"
#include "engine/core/World.h"

namespace engine {

namespace {
AudioSystem* Sys() {
    World* w = World::currentOrNull();
    return w ? &w->GetSystem<AudioSystem>() : nullptr;
}
}  // namespace

float AudioListener::volume() { return Sys() ? Sys()->listenerVolume() : 1.f; }
void AudioListener::SetVolume(float v) {
    // The system stores what it is given, so the range is enforced here: 1.5 becomes 1.
    if (auto* s = Sys()) s->SetListenerVolume(std::clamp(v, 0.f, 1.f));
}
bool AudioListener::pause() { return Sys() && Sys()->listenerPaused(); }
void AudioListener::SetPause(bool on) {
    if (auto* s = Sys()) s->SetListenerPaused(on);
}

}  // namespace engine
