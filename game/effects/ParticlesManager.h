#pragma once
// Spawns the short-lived visual effects of a run by key: explosions where
// obstacles are cleared, fireworks at checkpoints, the glow of a new pickup,
// the heal sparkle on the runner. The scene lists keyed templates; a spawn
// makes a copy at a pose, optionally parents and scales it, pins it to the
// bent world (ParticleCurver) and destroys it once it has played out. Part of
// the game scene: rebuilt with every reload, its table built once in Awake.
#include <string>
#include <unordered_map>
#include <vector>

#include "engine/core/Component.h"
#include "engine/core/Prefab.h"
#include "engine/core/Ref.h"
#include "engine/core/SingleInstance.h"
#include "engine/core/Transform.h"

namespace engine {
class GameObject;
}

namespace game {

struct ParticleEntry {
    std::string key;
    engine::PrefabPtr effectTemplate;
    // The same with a ParticleCurver on its root, for the bent copies; made
    // at Awake when unset (the scene data makes it to prepare its storage).
    engine::PrefabPtr curvedTemplate = nullptr;
};

class ParticlesManager : public engine::Component {
public:
    // The registered service; null before one is created and once it is destroyed.
    static ParticlesManager* Instance() { return instance_.get(); }

    // Lifetimes when the copy's root has no particle system (seconds).
    static constexpr float kPlainFallbackLifetime = 15.f;
    static constexpr float kFallbackLifetime = 3.f;
    // Added to duration + upper start lifetime so the last particles fade out.
    static constexpr float kLifetimeMargin = 0.5f;

    std::vector<ParticleEntry> particles;  // scene order; the first row of a key wins
    std::unordered_map<std::string, engine::PrefabPtr> particleDict;

    // No rotation, no parent, always bent; a missing key is a warning.
    void PlayEffect(const std::string& key, const engine::Vec3& position);
    // Placed at the world pose, then attached to `parent` keeping it; a missing key is silent.
    void PlayEffect(const std::string& key, const engine::Vec3& position, const engine::Quat& rotation,
                    engine::Transform* parent);
    void PlayEffectByScale(const std::string& key, const engine::Vec3& position, const engine::Quat& rotation,
                           const engine::Vec3& scale);
    // Bent only when `isCurve`.
    void PlayEffectByScaleWithParent(const std::string& key, const engine::Vec3& position,
                                     const engine::Quat& rotation, const engine::Vec3& scale,
                                     engine::Transform* parent, bool isCurve);
    // The caller makes, places and destroys its own copy; null for a missing key.
    engine::PrefabPtr GetEffectTemplate(const std::string& key) const;
    // `effect` built, then a ParticleCurver added to its root; the same name.
    static engine::PrefabPtr WithCurve(const engine::PrefabPtr& effect);

    // Seconds a spawned copy lives: from its root particle system, else `fallback`.
    static float LifetimeOf(const engine::GameObject& copy, float fallback);

    void Awake() override;
    void OnDestroy() override;

private:
    engine::GameObject* Spawn(const std::string& key, const engine::Vec3& position, const engine::Quat& rotation,
                              engine::Transform* parent, const engine::Vec3* scale, bool curve, float fallback);
    void RegisterOperations();

    static engine::SingleInstance<ParticlesManager> instance_;
    bool registered_ = false;
    // Bent copies are copies of their own template, so a reused copy of
    // either kind finds the storage of the same components.
    struct Bent {
        const engine::Prefab* from;  // the template it bends
        engine::PrefabPtr prefab;
    };
    std::unordered_map<std::string, Bent> curvedDict_;
};

}  // namespace game
