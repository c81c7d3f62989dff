/*
 * Turns the hour into a fraction p of the day each frame and derives ambient light, fog, sun, moon
 * and skybox blend from it. Awake fixes the lights' base angles and registers the operation and
 * the dump section, and Start picks the opening hour. Update advances TimeOfDay first, then lights
 * the scene, then runs the events, so all of them work from the same hour. Sun and moon share
 * PartOfDay and Ease, so their intensities fade over the same intervals in opposite directions.
 */
#include "game/track/LightingManager.h"

#include <algorithm>
#include <cmath>
#include <string>

#include "engine/core/Format.h"
#include "engine/core/GameObject.h"
#include "engine/core/Log.h"
#include "engine/core/Operations.h"
#include "engine/core/Random.h"
#include "engine/core/Time.h"
#include "engine/core/World.h"
#include "engine/render/Light.h"
#include "engine/render/RenderSettings.h"
#include "game/bosses/BossManager.h"

namespace game::Kelmori {

engine::SingleInstance<LightingManager> LightingManager::instance_;

namespace {

enum class DayPart { Night, Morning, Day, Afternoon, None };

// Position inside [from, to] clamped to [0, 1]; a zero-length interval counts as passed.
float Ease(float p, float from, float to) {
    // Written as a negation so that a NaN bound also returns here, before the division.
    if (!(to > from)) return 1.f;
    return std::clamp((p - from) / (to - from), 0.f, 1.f);
}

// The rows are tried in this order; every p but NaN falls in one of them.
DayPart PartOfDay(float p, const engine::Vec2& morning, const engine::Vec2& afternoon) {
    // Both ends of an interval belong to it, and morning is tried before afternoon. With the
    // default intervals, [0, 0.5] and [0.5, 1], noon is therefore Morning with an ease of 1, and
    // no p in [0, 1] gives Night or Day.
    if (p < morning.x || p > afternoon.y) return DayPart::Night;
    if (p >= morning.x && p <= morning.y) return DayPart::Morning;
    if (p > morning.y && p < afternoon.x) return DayPart::Day;
    if (p >= afternoon.x && p <= afternoon.y) return DayPart::Afternoon;
    return DayPart::None;
}

float Lerp(float a, float b, float t) { return a + (b - a) * t; }

// Replaces one angle of the scene's triple instead of adding to the light's present rotation, so
// rounding does not build up from frame to frame.
engine::Vec3 TurnedEuler(const engine::Vec3& sceneEuler, RotationAxis axis, float angle) {
    engine::Vec3 e = sceneEuler;
    if (axis == RotationAxis::X)
        e.x = angle;
    else
        e.y = angle;
    return e;
}

// Poses `light` with the angles the scene gave and keeps them; without them,
// the light's rotation read back as angles.
engine::Vec3 SceneAngles(engine::Light* light, const std::optional<engine::Vec3>& given) {
    // The given angles are kept even without a light, so one assigned later still turns from them.
    if (!light) return given.value_or(engine::Vec3(0.f));
    if (!given) return light->transform().localEulerAngles();
    light->transform().SetLocalEulerAngles(*given);
    return *given;
}

float Wrap24(float hour) {
    // fmod keeps the sign of the hour: 25 gives 1, while -1 stays -1 and is lifted to 23.
    float h = std::fmod(hour, 24.f);
    if (h < 0.f) h += 24.f;
    return h;
}

engine::Operations::Json ColorJson(const engine::Color& c) { return {c.r, c.g, c.b, c.a}; }

}  // namespace

void LightingManager::Awake() {
    if (!instance_.Claim(*this)) return;
    sunSceneEuler_ = SceneAngles(SunDirectionalLight.get(), sunEulerAngles);
    moonSceneEuler_ = SceneAngles(MoonDirectionalLight.get(), moonEulerAngles);

    // The operation holds no pointer to this component; it looks the instance up at each call and
    // reports an error when there is none.
    engine::Operations::Register("LightingManager.SetTimeOfDay", [](const engine::Operations::Json& args,
                                                                      std::string* error) {
        if (!engine::ArgCount(args, 1, error)) return false;
        auto hour = engine::ArgFloat(args, 0, error);
        if (!hour) return false;
        auto* self = Instance();
        if (!self) {
            if (error) *error = "no LightingManager in the scene";
            return false;
        }
        if (!self->SetTimeOfDay(*hour)) {
            if (error) *error = "hour must be in [0, 24)";
            return false;
        }
        return true;
    });
    engine::Operations::RegisterSection("lighting", [] {
        engine::Operations::Json out = engine::Operations::Json::object();
        auto* self = Instance();
        if (!self) return out;
        out["TimeOfDay"] = self->TimeOfDay;
        out["ambientColor"] = ColorJson(engine::RenderSettings::ambientLight());
        out["fogColor"] = ColorJson(engine::RenderSettings::fogColor());
        out["intensity"] = self->intensity;
        return out;
    });
    registered_ = true;
}

void LightingManager::OnDestroy() {
    // When the release is refused, the registrations are left in place, because they belong to the
    // component that holds the instance.
    if (!instance_.Release(*this)) return;
    if (registered_) {
        engine::Operations::Unregister("LightingManager.SetTimeOfDay");
        engine::Operations::UnregisterSection("lighting");
    }
}

bool LightingManager::SetTimeOfDay(float hour) {
    // The negated test also refuses NaN. On false the hour is left as it was.
    if (!(hour >= 0.f && hour < 24.f)) return false;
    TimeOfDay = hour;
    return true;
}

void LightingManager::Start() {
    // With the cycle off, TimeOfDay keeps its configured value and StartTime is ignored.
    if (IsDayCycleOn) {
        if (RandomStartTime) {
            TimeOfDay = engine::Random::Range(0.f, 24.f);
            engine::Log::Info("Random Start Time: " + engine::Format::Shortest(TimeOfDay));
        } else {
            TimeOfDay = Wrap24(StartTime);
        }
    }
    if (IsEventsOn) ResetEvents();
}

void LightingManager::ResetEvents() {
    for (auto& e : events) e.executed = false;
}

void LightingManager::Update() {
    if (!Preset) return;
    if (IsDayCycleOn) {
        // At a CycleDuration of 360 an hour lasts 15 s by day and 3 s by night. The 9.5 day hours
        // take 142.5 s and the 14.5 night hours 43.5 s, so a whole turn lasts about 186 s, not
        // 360.
        const bool night = TimeOfDay >= kNightFrom || TimeOfDay <= kNightUntil;
        const float speed = night ? kNightSpeedUp : 1.f;
        // The lower bound keeps a zero or negative duration from dividing by zero or running the
        // clock backwards.
        const float duration = std::clamp(CycleDuration, 1.f, 600.f);
        TimeOfDay = Wrap24(TimeOfDay + speed * engine::Time::deltaTime() / duration * 24.f);
    }
    UpdateLighting(TimeOfDay / 24.f);
    if (IsMoonActive && MoonDirectionalLight) UpdateMoonLighting(TimeOfDay / 24.f);
    if (IsEventsOn) RunEvents();
}

void LightingManager::RunEvents() {
    // The new day begins before the events are looked at: reset after them,
    // an event just past midnight would fire in the first frame, be re-armed
    // by that frame's reset and fire again in the next.
    if (!DayCycleCompleted && TimeOfDay < ResetEventsTime) {
        // The flag latches the reset: at the default limit of 0.1 a frame at hour 0.05 re-arms the
        // events, one at 0.08 does not repeat it, and the first frame past 0.1 releases the latch
        // for the next midnight.
        DayCycleCompleted = true;
        ResetEvents();
        engine::Log::Info("Day completed + reset");
    } else if (TimeOfDay > ResetEventsTime) {
        DayCycleCompleted = false;
    }
    for (auto& e : events) {
        // With a tolerance of 0.2 an event at 12 fires in the first frame from 11.8 on, and
        // executed stops the later frames of the window from repeating it. The difference does not
        // wrap, so an event at 0 is not matched at 23.9.
        if (std::fabs(e.Time - TimeOfDay) <= eventsTolerance && !e.executed) {
            // Marked before the call, so that a handler calling ResetEvents does not have its
            // re-arming overwritten here.
            e.executed = true;
            e.Event.Invoke();
            engine::Log::Info("Event: " + e.eventName);
        }
    }
}

void LightingManager::UpdateLighting(float p) {
    if (!Preset) return;
    // Red while a boss is announced or alive, and for 3 s after its death.
    if (!bossManager || bossManager->canSpawnBoss) {
        engine::RenderSettings::SetAmbientLight(Preset->AmbientColor.Evaluate(p));
        engine::RenderSettings::SetFogColor(Preset->FogColor.Evaluate(p));
    } else {
        engine::RenderSettings::SetAmbientLight(engine::Color::red());
        engine::RenderSettings::SetFogColor(engine::Color::red());
    }
    engine::Light* sun = SunDirectionalLight.get();
    // Ambient light and fog are already set at this point and work without a sun; the intensity,
    // shadow and skybox values below then stay as they were.
    if (!sun) return;
    sun->color = Preset->DirectionalColor.Evaluate(p);
    // Midnight gives -90 degrees, 6 h gives 0 and noon gives 90.
    sun->transform().SetLocalEulerAngles(TurnedEuler(sunSceneEuler_, rotationAxis, p * 360.f - 90.f));

    switch (PartOfDay(p, morningInterval, afterNoonInterval)) {
        case DayPart::Night:
            intensity = lightIntensity.x;
            skyboxParam = 1.f;
            _shadowStrength = 0.f;
            break;
        case DayPart::Morning: {
            // With the default settings 6 h is p = 0.25 and e = 0.5, which gives intensity 0.5 and
            // shadow strength 0.25.
            const float e = Ease(p, morningInterval.x, morningInterval.y);
            intensity = Lerp(lightIntensity.x, lightIntensity.y, e);
            if (IsSkyBoxOn) skyboxParam = 1.f - e;
            _shadowStrength = shadowStrength * e;
            break;
        }
        case DayPart::Day:
            intensity = lightIntensity.y;
            skyboxParam = 0.f;
            _shadowStrength = shadowStrength;
            break;
        case DayPart::Afternoon: {
            const float e = Ease(p, afterNoonInterval.x, afterNoonInterval.y);
            intensity = Lerp(lightIntensity.y, lightIntensity.x, e);
            if (IsSkyBoxOn) skyboxParam = e;
            _shadowStrength = shadowStrength * (1.f - e);
            break;
        }
        // Reached for a NaN p; the values of the last frame are applied again.
        case DayPart::None:
            break;
    }
    sun->intensity = intensity;
    // With the switch off, the light keeps its own shadow strength, although _shadowStrength is
    // still computed.
    if (IsShadowChangeOn) sun->shadowStrength = _shadowStrength;
    if (IsSkyBoxOn && skyboxMat) skyboxMat->SetFloat(customPropertyName, skyboxParam);
}

void LightingManager::UpdateMoonLighting(float p) {
    engine::Light* moon = MoonDirectionalLight.get();
    if (!moon) return;
    switch (PartOfDay(p, morningInterval, afterNoonInterval)) {
        case DayPart::Night:
            moon->intensity = MoonIntensity.y;
            moon->shadowStrength = MoonShadowStrength;
            break;
        case DayPart::Morning: {
            const float e = Ease(p, morningInterval.x, morningInterval.y);
            moon->intensity = Lerp(MoonIntensity.y, MoonIntensity.x, e);
            moon->shadowStrength = Lerp(MoonShadowStrength, 1.f, e);
            break;
        }
        case DayPart::Day:
            moon->intensity = MoonIntensity.x;
            moon->shadowStrength = 0.f;
            break;
        case DayPart::Afternoon: {
            // At 18 h with the default settings e is 0.5, so the moon is at intensity 0.5 and
            // shadow strength 0.25 while the sun fades out.
            const float e = Ease(p, afterNoonInterval.x, afterNoonInterval.y);
            moon->intensity = Lerp(MoonIntensity.x, MoonIntensity.y, e);
            moon->shadowStrength = Lerp(0.f, MoonShadowStrength, e);
            break;
        }
        case DayPart::None:
            break;
    }
    // The offset is +90 where the sun has -90, which keeps the two half a turn apart at each hour.
    if (IsMoonRotationOn)
        moon->transform().SetLocalEulerAngles(TurnedEuler(moonSceneEuler_, rotationAxis, p * 360.f + 90.f));
}

}  // namespace game::Kelmori
