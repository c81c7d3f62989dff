/*
 * Tracks play state by a clock that Play resets and Update advances.
 */
#include "engine/render/ParticleSystem.h"

#include "engine/core/Time.h"

namespace engine {

void ParticleSystem::Play() {
    playing_ = true;
    time_ = 0.f;
}

void ParticleSystem::Stop() { playing_ = false; }

void ParticleSystem::OnEnable() {
    if (playOnAwake) Play();
}

void ParticleSystem::OnDisable() { playing_ = false; }

void ParticleSystem::Update() {
    if (!playing_) return;
    time_ += Time::deltaTime();
    // With duration 5 and lifetime 5, a non-looping effect stops at 10 seconds.
    if (!loop && time_ >= duration + upperStartLifetime()) playing_ = false;
}

}  // namespace engine
