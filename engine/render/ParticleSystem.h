#pragma once
// An effect emitter's settings and play state; no particle is simulated.
// Start lifetime: in Constant mode every particle lives startLifetimeMax
// seconds, in TwoConstants mode between startLifetimeMin and startLifetimeMax.
// Once played it counts as playing until duration + startLifetimeMax seconds
// (scaled) have passed, or for ever when looping, until Stop.
#include "engine/core/Component.h"

namespace engine {

enum class ParticleSystemCurveMode { Constant, TwoConstants };

class ParticleSystem : public Component {
public:
    float duration = 5.f;  // seconds of emission per cycle
    bool loop = true;
    bool playOnAwake = true;
    ParticleSystemCurveMode startLifetimeMode = ParticleSystemCurveMode::Constant;
    float startLifetimeMin = 5.f;  // TwoConstants only
    float startLifetimeMax = 5.f;  // the constant in Constant mode
    float startSpeed = 5.f;
    float startSize = 1.f;

    // The longest a particle lives, whatever the mode.
    float upperStartLifetime() const { return startLifetimeMax; }

    void Play();
    void Stop();
    bool isPlaying() const { return playing_; }
    // Seconds since the last Play.
    float time() const { return time_; }

    void OnEnable() override;
    void OnDisable() override;
    void Update() override;

private:
    bool playing_ = false;
    float time_ = 0.f;
};

}  // namespace engine
