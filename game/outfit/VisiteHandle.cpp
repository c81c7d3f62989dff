/*
 * Builds a character model at a spawn point and dresses it from a list of item ids. ChangeModel
 * has to run before EquipCloth, because clothes attach to playerModel and a new model starts
 * without them. Dress picks a template by id range, then either binds a skinned mesh through
 * WearClothes or hangs the object on a bone. BagSwitcher supplies the templates, bone paths and
 * offsets, RefHolder the character models.
 */
#include "game/outfit/VisiteHandle.h"

#include <stdexcept>

#include "engine/core/GameObject.h"
#include "engine/core/Log.h"
#include "engine/core/World.h"
#include "engine/render/SkinnedMeshRenderer.h"
#include "game/effects/AudioManager.h"
#include "game/outfit/BagSwitcher.h"
#include "game/outfit/OutfitOperations.h"
#include "game/outfit/WearClothes.h"
#include "game/run/RefHolder.h"

namespace game {

namespace {

struct Placement {
    std::string_view id;
    engine::Vec3 offset;  // world
    float scale;
};

// An id missing here gets no offset and kDefaultScale. Okkado spawned at height 2 ends at 1.5 with
// scale 1.4.
constexpr Placement kPlacements[] = {
    {"Okkado", {0.f, -0.5f, 0.f}, 1.4f},
    {"Dovrin", {0.f, -1.f, 0.f}, 1.25f},
    {"Feblo", {0.f, -1.f, 0.f}, 1.1f},
    {"Gulvane", {0.f, 0.f, 0.f}, 0.9f},
};
constexpr float kDefaultScale = 1.25f;

}  // namespace

engine::SingleInstance<VisiteHandle> VisiteHandle::instance_;

engine::Vec3 VisiteHandle::GetOffsetPositionForCharacher(std::string_view name) {
    for (const Placement& p : kPlacements)
        if (p.id == name) return p.offset;
    return engine::Vec3(0.f);
}

float VisiteHandle::GetScaleForCharacter(std::string_view name) {
    for (const Placement& p : kPlacements)
        if (p.id == name) return p.scale;
    return kDefaultScale;
}

void VisiteHandle::SetLayerRecursively(engine::GameObject* object, int layer) {
    BagSwitcher::SetLayerRecursively(object, layer);
}

// Null without a RefHolder, which ChangeModel treats like an unknown name.
engine::PrefabPtr VisiteHandle::GetCharacter(std::string_view name) const {
    RefHolder* context = RefHolder::Instance();
    return context ? context->GetCharacter(name) : nullptr;
}

void VisiteHandle::Awake() {
    if (!instance_.Claim(*this)) return;
    registered_ = true;
    using outfit::Json;
    engine::Ref<VisiteHandle> self(this);
    outfit::RegisterOperation<VisiteHandle>("VisiteHandle.ChangeModel", self, 1,
                                            [](VisiteHandle& v, const Json& a, std::string* e) {
                                                auto name = engine::ArgString(a, 0, e);
                                                if (name) v.ChangeModel(*name);
                                                return name.has_value();
                                            });
    outfit::RegisterOperation<VisiteHandle>(
        "VisiteHandle.EquipCloth", self, 2, [](VisiteHandle& v, const Json& a, std::string* e) {
            // Indexing is possible because RegisterOperation has already checked for two
            // arguments.
            if (!a[0].is_array()) {
                if (e) *e = "VisiteHandle.EquipCloth: argument 0 must be a list of item ids";
                return false;
            }
            std::vector<int> ids;
            // The whole list is checked before anything is put on, so one bad id leaves the model
            // as it was.
            for (const Json& id : a[0]) {
                if (!id.is_number_integer()) {
                    if (e) *e = "VisiteHandle.EquipCloth: every item id must be a whole number";
                    return false;
                }
                ids.push_back(id.get<int>());
            }
            auto name = engine::ArgString(a, 1, e);
            if (name) v.EquipCloth(ids, *name);
            // The result says only that the arguments were well formed; an item that could not be
            // worn does not fail the call.
            return name.has_value();
        });
    engine::Operations::RegisterSection("visit", [self]() -> Json {
        if (!self) return Json::object();
        engine::GameObject* model = self->playerModel.get();
        if (!model) return {{"model", nullptr}};
        Json worn = Json::array();
        // Lists the top object of each worn piece: one on the cloth layer whose parent is not. A
        // hat with three child parts, all on that layer, gives a single entry naming the hat and
        // its bone.
        for (engine::GameObject* go : {model})
            for (auto* t : go->GetComponentsInChildren<engine::Transform>(true))
                if (t->gameObject().layer() == BagSwitcher::ClothLayer() && t->parent() &&
                    t->parent()->gameObject().layer() != BagSwitcher::ClothLayer())
                    worn.push_back({{"object", t->gameObject().name()}, {"on", t->parent()->gameObject().name()}});
        const engine::Vec3 p = model->transform().position();
        const engine::Vec3 e = model->transform().localEulerAngles();
        return {{"model", model->name()},
                {"position", Json::array({p.x, p.y, p.z})},
                {"localEulerAngles", Json::array({e.x, e.y, e.z})},
                {"localScale", model->transform().localScale().x},
                {"worn", worn}};
    });
}

void VisiteHandle::OnDestroy() {
    if (registered_) {
        engine::Operations::Unregister("VisiteHandle.ChangeModel");
        engine::Operations::Unregister("VisiteHandle.EquipCloth");
        engine::Operations::UnregisterSection("visit");
        registered_ = false;
    }
    instance_.Release(*this);
}

void VisiteHandle::ChangeModel(const std::string& name) {
    if (playerModel) engine::Destroy(playerModel.get());
    // Cleared at once, so a failed lookup below leaves no model and the dump reports null.
    playerModel.Reset();
    engine::PrefabPtr tmpl = GetCharacter(name);
    if (!tmpl) {
        engine::Log::Warning("Character not found: " + name);
        return;
    }
    const engine::Vec3 at = spawnPosition ? spawnPosition->position() : transform().position();
    engine::GameObject* model = engine::Instantiate(tmpl, at, engine::QuatIdentity());
    if (!model) return;
    playerModel = model;
    // The world pose is kept while parenting. The turn that follows is local to this object,
    // whereas the offset is added to the world position.
    model->transform().SetParent(&transform(), true);
    model->transform().SetLocalEulerAngles(engine::Vec3(0.f, kTurnDegrees, 0.f));
    model->transform().SetPosition(model->transform().position() + GetOffsetPositionForCharacher(name));
    if (AudioManager* audio = AudioManager::Instance()) audio->RandomPlayKillBossOf(name);
    model->transform().SetLocalScale(engine::Vec3(GetScaleForCharacter(name)));
}

// An exception ends the loop and is logged: pieces put on before it stay, later ids are skipped.
// An id that Dress merely refuses does not stop the rest.
void VisiteHandle::EquipCloth(const std::vector<int>& itemIds, const std::string& characterName) {
    try {
        for (int id : itemIds) Dress(id, characterName);
    } catch (const std::exception& e) {
        engine::Log::Error(std::string("VisiteHandle.EquipCloth: ") + e.what());
    }
}

// Returns false when the id has no template or no place on the model. A missing bag throws
// instead, since no id in the list could then be dressed.
bool VisiteHandle::Dress(int id, const std::string& characterName) {
    BagSwitcher* bag = BagSwitcher::Instance();
    if (!bag) throw std::runtime_error("no bag to read the clothing templates from");
    engine::PrefabPtr tmpl;
    // Shirts (200 to 299) and bottoms (300 to 399) share one template per character, while other
    // pieces have a template per id. So 250 asks for the character's shirt, 450 for item 450, and
    // 700 finds nothing.
    if (id >= 200 && id <= 299) tmpl = bag->GetShirtModelTemplate(characterName);
    else if (id >= 300 && id <= 399) tmpl = bag->GetBottomModelTemplate(characterName);
    else if ((id >= 100 && id <= 199) || (id >= 400 && id <= 699)) tmpl = bag->GetClothTemplate(id);
    if (!tmpl) return false;
    engine::GameObject* instance = engine::Instantiate(tmpl);
    if (!instance) return false;
    const std::string slot = BagSwitcher::GetClothType(id);
    engine::GameObject* model = playerModel.get();
    if (slot == "Shirt" || slot == "Bottom") {
        // As the template is the same for all shirts or all bottoms of a character, the id is
        // passed on here.
        bag->TextureHandler(instance, id, characterName);
        auto* skinned = instance->GetComponentInChildren<engine::SkinnedMeshRenderer>(true);
        if (skinned) {
            engine::GameObject* mesh = &skinned->gameObject();
            WearClothes* binder = model ? model->GetComponentInChildren<WearClothes>(true) : nullptr;
            if (binder) {
                // The mesh is taken out of the instance first, or destroying the instance below
                // would take it along.
                if (mesh != instance) mesh->transform().SetParent(nullptr, true);
                binder->AttachClothing(mesh);
                engine::Log::Info("Visit: wearing " + slot + " " + std::to_string(id));
            } else {
                engine::Destroy(mesh);
            }
        }
        engine::Destroy(instance);
        return skinned != nullptr;
    }
    const char* path = nullptr;
    const BagSwitcher::OffsetTable* table = nullptr;
    BagSwitcher::TransformData fallback;
    if (slot == "Wing") {
        path = BagSwitcher::kSpine2Path;
        table = &bag->wingOffsets;
        fallback = BagSwitcher::kWingDefault;
    } else if (slot == "Hat") {
        path = BagSwitcher::kHeadPath;
        table = &bag->hatOffsets;
        fallback = BagSwitcher::kVisitHatDefault;
    } else if (slot == "Gun") {
        path = BagSwitcher::kRightHandPath;
        table = &bag->gunOffsets;
        fallback = BagSwitcher::kGunDefault;
    }
    // Null for a slot without a path, for a missing model or for a bone the model lacks. The path
    // and table are set together, so a found bone means that table can be dereferenced.
    engine::Transform* bone = path && model ? model->transform().Find(path) : nullptr;
    if (!bone) {
        engine::Destroy(instance);
        return false;
    }
    // The world pose is not kept, because the offset applied next places the piece relative to its
    // bone.
    instance->transform().SetParent(bone, false);
    BagSwitcher::ApplyTransformData(instance->transform(), BagSwitcher::OffsetFor(*table, characterName, fallback));
    // The "visit" section finds worn pieces by this layer.
    SetLayerRecursively(instance, BagSwitcher::ClothLayer());
    return true;
}

}  // namespace game
