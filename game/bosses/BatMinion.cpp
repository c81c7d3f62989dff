#include "game/bosses/BatMinion.h"

#include <cmath>

#include "engine/core/GameObject.h"
#include "engine/core/Time.h"
#include "engine/core/World.h"

namespace game {

void BatMinion::Start() {
    baseX = transform().position().x;
    engine::Destroy(&gameObject(), kLifetime);
}

void BatMinion::Update() {
    const float dt = engine::Time::deltaTime();
    lifetime += dt;
    // The speed's own wobble runs at a fixed 2 rad/s, not at zigzagFrequency.
    const float speed = baseSpeed + 0.5f * std::sin(2.f * lifetime);
    engine::Vec3 p = transform().position();
    p.x = baseX + zigzagAmplitude * std::sin(zigzagFrequency * lifetime);
    p.z -= speed * dt;
    transform().SetPosition(p);
}

}  // namespace game
