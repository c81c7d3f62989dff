#pragma once
// The day-night cycle of the game scene, in every game state: the hour
// advances (five times faster from 19 h to 9.5 h), the sun turns, changes
// colour and fades, the moon follows when switched on, ambient light and fog
// take the preset's colours for the hour, and timed events fire once a day.
// While a boss is announced or alive, ambient and fog are pure red.
// The biome button of the level start sets TimeOfDay to a random hour.
#include <deque>
#include <optional>
#include <string>

#include "engine/core/Component.h"
#include "engine/core/Ref.h"
#include "engine/core/SingleInstance.h"
#include "engine/core/Transform.h"
#include "engine/render/Material.h"
#include "game/track/EventInfo.h"
#include "game/track/LightingPreset.h"

namespace engine {
class Light;
}

namespace game {
class BossManager;
}

namespace game::Kelmori {

enum class RotationAxis { X = 0, Y = 1 };

class LightingManager : public engine::Component {
public:
    static LightingManager* Instance() { return instance_.get(); }

    static constexpr float kNightSpeedUp = 5.f;
    static constexpr float kNightFrom = 19.f;   // hour
    static constexpr float kNightUntil = 9.5f;  // hour, included

    engine::Ref<engine::Light> SunDirectionalLight;
    LightingPresetPtr Preset;  // without it the component does nothing
    RotationAxis rotationAxis = RotationAxis::X;
    bool IsDayCycleOn = true;
    bool RandomStartTime = false;
    float TimeOfDay = 12.f;  // hour, 0 to 24
    float StartTime = 12.f;
    float CycleDuration = 360.f;  // seconds for 24 h at normal speed (1 to 600)
    engine::Vec2 morningInterval{0.f, 0.5f};    // fractions of the day
    engine::Vec2 afterNoonInterval{0.5f, 1.f};
    engine::Vec2 lightIntensity{0.f, 1.f};  // night, full day
    bool IsShadowChangeOn = false;
    float shadowStrength = 0.5f;
    bool IsSkyBoxOn = false;
    engine::MaterialPtr skyboxMat;
    std::string customPropertyName;
    bool IsMoonActive = false;
    engine::Ref<engine::Light> MoonDirectionalLight;
    bool IsMoonRotationOn = false;
    engine::Vec2 MoonIntensity{0.f, 1.f};  // full day, night
    float MoonShadowStrength = 0.5f;
    bool IsEventsOn = false;
    std::deque<EventInfo> events;  // EventInfo holds an Event, which cannot move
    float eventsTolerance = 0.2f;  // hours
    float ResetEventsTime = 0.1f;  // hour below which a new day begins
    engine::Ref<BossManager> bossManager;
    // The sun's and the moon's local Euler angles as the scene gives them,
    // degrees; the light is posed with them at creation and keeps the angles
    // about the axes it does not turn about. They are kept as given because a
    // rotation does not remember its triple: (-130, -30, 0) reads back as the
    // same rotation (310, 150, 180), and turning x in that triple turns the
    // light about other axes. Unset: read back from the light's rotation,
    // right only for an x within [-90, 90].
    std::optional<engine::Vec3> sunEulerAngles;
    std::optional<engine::Vec3> moonEulerAngles;

    float intensity = 0.f;
    float _shadowStrength = 0.f;
    float skyboxParam = 0.f;
    bool DayCycleCompleted = false;

    void ResetEvents();
    void UpdateLighting(float timePercent);
    void UpdateMoonLighting(float timePercent);
    // Hour in [0, 24); false for anything else.
    bool SetTimeOfDay(float hour);

    void Awake() override;
    void Start() override;
    void Update() override;
    void OnDestroy() override;

private:
    void RunEvents();

    static engine::SingleInstance<LightingManager> instance_;
    // The angles about the axes a light does not turn about, as the scene gave them.
    engine::Vec3 sunSceneEuler_{0.f};
    engine::Vec3 moonSceneEuler_{0.f};
    bool registered_ = false;
};

}  // namespace game::Kelmori
