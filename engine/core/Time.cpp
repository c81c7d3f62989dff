/*
 * Static access to the current World's TimeState, looked up again on every call so that the values
 * follow a change of World.
 */
#include "engine/core/Time.h"

#include <algorithm>

#include "engine/core/World.h"

namespace engine {

float Time::deltaTime() { return World::current().time().deltaTime; }
float Time::unscaledDeltaTime() { return World::current().time().unscaledDeltaTime; }
// Float steps grow with the value, to 1/64 s after 131072 s; timeAsDouble keeps the precision.
float Time::time() { return static_cast<float>(World::current().time().time); }
double Time::timeAsDouble() { return World::current().time().time; }
float Time::unscaledTime() { return static_cast<float>(World::current().time().unscaledTime); }
float Time::timeScale() { return World::current().time().timeScale; }
void Time::SetTimeScale(float s) { World::current().time().timeScale = std::max(0.f, s); }
float Time::fixedDeltaTime() { return World::current().time().fixedDeltaTime; }
void Time::SetFixedDeltaTime(float s) {
    // Zero or less is ignored and the previous step stays.
    if (s > 0.f) World::current().time().fixedDeltaTime = s;
}
float Time::maximumDeltaTime() { return World::current().time().maximumDeltaTime; }
long long Time::frameCount() { return World::current().time().frameCount; }

}  // namespace engine
