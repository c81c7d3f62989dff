#pragma once
// One bat of the bat boss's rain: it flies toward the runner at 3.5 to 4.5
// units per second, weaving 1.5 units either side of its start line, and
// keeps its height. It never steers at the runner. Gone after 8 s at most.
#include "engine/core/Component.h"

namespace game {

class BatMinion : public engine::Component {
public:
    static constexpr float kLifetime = 8.f;

    float baseSpeed = 4.f;          // units per second toward the runner
    float zigzagAmplitude = 1.5f;   // units
    float zigzagFrequency = 2.f;    // radians per second of the sideways swing
    float lifetime = 0.f;           // seconds since it started moving
    float baseX = 0.f;              // the swing's centre, set at start

    void Start() override;
    void Update() override;
};

}  // namespace game
