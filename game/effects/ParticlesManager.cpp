/*
 * Builds lookup tables from a list of keyed templates and spawns timed copies from them. Awake
 * fills particleDict with the plain templates and curvedDict_ with their bent forms, so it has to
 * run before the play methods are used. Those methods pass their arguments on to Spawn, which
 * picks the template, places and scales the copy, traces it and schedules its end. The instance
 * that wins the claim also registers named operations, which parse JSON arguments and then call
 * the same play methods.
 */
#include "game/effects/ParticlesManager.h"

#include <algorithm>

#include "engine/core/GameObject.h"
#include "engine/core/Log.h"
#include "engine/core/Operations.h"
#include "engine/core/Trace.h"
#include "engine/core/World.h"
#include "engine/render/ParticleSystem.h"
#include "game/track/ParticleCurver.h"

namespace game {

engine::SingleInstance<ParticlesManager> ParticlesManager::instance_;

void ParticlesManager::Awake() {
    const bool taken = !instance_.Claim(*this);

    // A losing copy still builds its table; it goes with the copy.
    particleDict.clear();
    curvedDict_.clear();
    // Both tables get their entry in the same step, so they start with the same keys. Rows A, B, A
    // give two entries, and the template of the second A is not used.
    for (auto& row : particles)
        if (particleDict.find(row.key) == particleDict.end()) {
            particleDict.emplace(row.key, row.effectTemplate);
            // The raw pointer records which template the bent form was made from. Spawn only
            // compares it with the current one and never reads through it.
            curvedDict_.emplace(row.key, Bent{row.effectTemplate.get(), row.curvedTemplate ? row.curvedTemplate
                                                                                           : WithCurve(row.effectTemplate)});
        }

    // Operation names are shared by the whole program, so just the instance holding the claim
    // registers them.
    if (!taken) RegisterOperations();
}

// A copy that lost the claim never set registered_, so it leaves here and the operations of the
// holder stay in place.
void ParticlesManager::OnDestroy() {
    if (!registered_) return;
    for (auto& name : engine::Operations::Names())
        if (name.rfind("ParticlesManager.", 0) == 0) engine::Operations::Unregister(name);
    // The section is not covered by the name prefix above and needs its own removal.
    engine::Operations::UnregisterSection("particles");
    registered_ = false;
    instance_.Release(*this);
}

// Null means either an unknown key or a key listed with a null template; callers cannot tell the
// two apart.
engine::PrefabPtr ParticlesManager::GetEffectTemplate(const std::string& key) const {
    auto it = particleDict.find(key);
    return it == particleDict.end() ? nullptr : it->second;
}

engine::PrefabPtr ParticlesManager::WithCurve(const engine::PrefabPtr& effect) {
    if (!effect) return nullptr;
    // The builder captures the source pointer by value, as it runs later, at each instantiation.
    // The curver is added after the source has built its own components.
    return engine::MakePrefab(effect->name, [effect](engine::GameObject& root) {
        if (effect->build) effect->build(root);
        root.AddComponent<ParticleCurver>();
    });
}

// With a duration of 2 s and an upper start lifetime of 1.5 s the copy lives 2 + 1.5 + 0.5 = 4 s.
// A particle system on a child object is not looked at.
float ParticlesManager::LifetimeOf(const engine::GameObject& copy, float fallback) {
    const auto* system = copy.GetComponent<engine::ParticleSystem>();
    if (!system) return fallback;
    return system->duration + system->upperStartLifetime() + kLifetimeMargin;
}

// Returns null when there is no template or no copy was made. The copy it returns already has its
// destruction scheduled, so a caller must not keep the pointer beyond that time.
engine::GameObject* ParticlesManager::Spawn(const std::string& key, const engine::Vec3& position,
                                            const engine::Quat& rotation, engine::Transform* parent,
                                            const engine::Vec3* scale, bool curve, float fallback) {
    engine::PrefabPtr prefab = GetEffectTemplate(key);
    if (!prefab) return nullptr;
    if (curve) {
        // A template changed in the table after Awake gets its bent form here.
        auto bent = curvedDict_.find(key);
        // Bends again when the key has no entry, when the template behind it was swapped, or when
        // the stored form is null. If particleDict moves a key from template A to B, `from` still
        // points to A, so B is bent once and later spawns reuse that.
        if (bent == curvedDict_.end() || bent->second.from != prefab.get() || !bent->second.prefab)
            bent = curvedDict_.insert_or_assign(key, Bent{prefab.get(), WithCurve(prefab)}).first;
        prefab = bent->second.prefab;
    }
    engine::GameObject* copy = engine::Instantiate(prefab, position, rotation, parent, true);
    if (!copy) return nullptr;
    // Set after the parent is attached, so the scale is relative to the parent: 2 under a parent
    // scaled by 3 shows as 6. A null scale leaves the copy as its template made it.
    if (scale) copy->transform().SetLocalScale(*scale);
    if (engine::Trace::Enabled()) {
        // Read back from the copy, so the trace also has the right scale when none was passed in.
        const engine::Vec3 s = copy->transform().localScale();
        engine::Trace::Emit("effect", {{"key", key},
                                       {"position", {position.x, position.y, position.z}},
                                       {"scale", {s.x, s.y, s.z}}});
    }
    engine::Destroy(copy, LifetimeOf(*copy, fallback));
    return copy;
}

void ParticlesManager::PlayEffect(const std::string& key, const engine::Vec3& position) {
    // Checked here because Spawn is silent about a missing key. A key listed with a null template
    // passes this test and then ends quietly in Spawn.
    if (particleDict.find(key) == particleDict.end()) {
        engine::Log::Warning("Particle with key '" + key + "' not found!");
        return;
    }
    Spawn(key, position, engine::QuatIdentity(), nullptr, nullptr, true, kPlainFallbackLifetime);
}

void ParticlesManager::PlayEffect(const std::string& key, const engine::Vec3& position,
                                  const engine::Quat& rotation, engine::Transform* parent) {
    Spawn(key, position, rotation, parent, nullptr, true, kFallbackLifetime);
}

void ParticlesManager::PlayEffectByScale(const std::string& key, const engine::Vec3& position,
                                         const engine::Quat& rotation, const engine::Vec3& scale) {
    Spawn(key, position, rotation, nullptr, &scale, true, kFallbackLifetime);
}

// The one play method that lets its caller choose the plain template; the others always pass true
// for the curve.
void ParticlesManager::PlayEffectByScaleWithParent(const std::string& key, const engine::Vec3& position,
                                                   const engine::Quat& rotation, const engine::Vec3& scale,
                                                   engine::Transform* parent, bool isCurve) {
    Spawn(key, position, rotation, parent, &scale, isCurve, kFallbackLifetime);
}

namespace {

using Json = engine::Operations::Json;

// `out` is written only on success, so a default set by the caller survives a failure. Indexes
// count from 0 with the key first, which makes the position argument 1.
bool ArgVec3(const Json& args, size_t i, engine::Vec3& out, std::string* error) {
    const Json* v = i < args.size() ? &args[i] : nullptr;
    if (v && v->is_array() && v->size() == 3 && (*v)[0].is_number() && (*v)[1].is_number() &&
        (*v)[2].is_number()) {
        out = engine::Vec3((*v)[0].get<float>(), (*v)[1].get<float>(), (*v)[2].get<float>());
        return true;
    }
    if (error) *error = "argument " + std::to_string(i) + " of " + engine::Operations::current() +
                        " must be [x, y, z]";
    return false;
}

// A scale is a number (uniform) or [x, y, z].
bool ArgScale(const Json& args, size_t i, engine::Vec3& out, std::string* error) {
    // A plain 2 becomes (2, 2, 2). A missing or wrongly typed argument falls through to ArgVec3,
    // which reports it.
    if (i < args.size() && args[i].is_number()) {
        out = engine::Vec3(args[i].get<float>());
        return true;
    }
    return ArgVec3(args, i, out, error);
}

// An active object by name, or null for a JSON null.
bool ArgParent(const Json& args, size_t i, engine::Transform*& out, std::string* error) {
    // Success with a null `out` means "no parent", while false means a bad argument, so callers
    // must test the result and not the pointer. A missing argument is not taken as null.
    if (i < args.size() && args[i].is_null()) {
        out = nullptr;
        return true;
    }
    auto name = engine::ArgString(args, i, error);
    if (!name) return false;
    engine::GameObject* go = engine::World::current().Find(*name);
    if (!go) {
        if (error) *error = engine::Operations::current() + ": no active object " + *name;
        return false;
    }
    out = &go->transform();
    return true;
}

// Expects the position at index 1 and the angles at index 2. The position may already be written
// when the angles fail, so both outputs count only if it returns true.
bool ArgPose(const Json& args, engine::Vec3& position, engine::Quat& rotation, std::string* error) {
    engine::Vec3 euler(0.f);
    if (!ArgVec3(args, 1, position, error) || !ArgVec3(args, 2, euler, error)) return false;
    rotation = engine::QuatFromEuler(euler);
    return true;
}

}  // namespace

void ParticlesManager::RegisterOperations() {
    // The registered functions can outlive this object, so they hold a Ref and test it on each
    // call.
    engine::Ref<ParticlesManager> self(this);
    // Wraps an operation with the checks they share: live service, non-empty argument array,
    // string key. The inner function runs only once all three have passed.
    auto onService = [self](auto fn) {
        return [self, fn](const Json& args, std::string* error) {
            if (!self) {
                if (error) *error = engine::Operations::current() + ": the effects service is gone";
                return false;
            }
            if (!args.is_array() || args.empty()) {
                if (error) *error = engine::Operations::current() + " takes an effect key first";
                return false;
            }
            auto key = engine::ArgString(args, 0, error);
            return key && fn(*self, *key, args, error);
        };
    };
    // [key, [x,y,z]] or [key, [x,y,z], [euler degrees], parent name or null]
    engine::Operations::Register(
        "ParticlesManager.PlayEffect",
        onService([](ParticlesManager& p, const std::string& key, const Json& args, std::string* error) {
            engine::Vec3 position(0.f);
            // The two-argument form takes the overload that warns about a missing key and uses the
            // 15 s fallback; the longer form is silent and falls back to 3 s.
            if (args.size() == 2) {
                if (!ArgVec3(args, 1, position, error)) return false;
                p.PlayEffect(key, position);
                return true;
            }
            if (!engine::ArgCount(args, 4, error)) return false;
            engine::Quat rotation;
            engine::Transform* parent = nullptr;
            // Everything is parsed before the call, so a bad argument spawns nothing. A true
            // result means the arguments were accepted; the play methods return nothing, so an
            // unknown key gives true as well.
            if (!ArgPose(args, position, rotation, error) || !ArgParent(args, 3, parent, error)) return false;
            p.PlayEffect(key, position, rotation, parent);
            return true;
        }));
    // [key, [x,y,z], [euler degrees], scale]
    engine::Operations::Register(
        "ParticlesManager.PlayEffectByScale",
        onService([](ParticlesManager& p, const std::string& key, const Json& args, std::string* error) {
            engine::Vec3 position(0.f), scale(1.f);
            engine::Quat rotation;
            if (!engine::ArgCount(args, 4, error) || !ArgPose(args, position, rotation, error) ||
                !ArgScale(args, 3, scale, error))
                return false;
            p.PlayEffectByScale(key, position, rotation, scale);
            return true;
        }));
    // [key, [x,y,z], [euler degrees], scale, parent name or null, isCurve]
    engine::Operations::Register(
        "ParticlesManager.PlayEffectByScaleWithParent",
        onService([](ParticlesManager& p, const std::string& key, const Json& args, std::string* error) {
            engine::Vec3 position(0.f), scale(1.f);
            engine::Quat rotation;
            engine::Transform* parent = nullptr;
            if (!engine::ArgCount(args, 6, error) || !ArgPose(args, position, rotation, error) ||
                !ArgScale(args, 3, scale, error) || !ArgParent(args, 4, parent, error))
                return false;
            auto isCurve = engine::ArgBool(args, 5, error);
            // Tests whether the argument could be parsed, not its value: a given false passes here
            // and reaches the call through *isCurve.
            if (!isCurve) return false;
            p.PlayEffectByScaleWithParent(key, position, rotation, scale, parent, *isCurve);
            return true;
        }));
    // Lists the keys in scene order, each once: rows A, B, A report A, B. Once the service is gone
    // the list is empty.
    engine::Operations::RegisterSection("particles", [self]() {
        Json keys = Json::array();
        if (self)
            for (auto& row : self->particles)
                if (std::find(keys.begin(), keys.end(), Json(row.key)) == keys.end()) keys.push_back(row.key);
        return Json{{"keys", keys}};
    });
    // OnDestroy relies on this flag to know that there is something to unregister and a claim to
    // release.
    registered_ = true;
}

}  // namespace game
