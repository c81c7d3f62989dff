/*
 * Rebinds a skinned mesh to another skeleton by bone name, then hangs the clothing under the
 * character. AttachClothing checks the mesh and the animator before it changes anything, so a
 * failed call leaves the clothing as it was. The name search and the layer walk are BagSwitcher's,
 * reached through two thin forwards.
 */
#include "game/outfit/WearClothes.h"

#include <vector>

#include "engine/anim/Animator.h"
#include "engine/core/GameObject.h"
#include "engine/core/Log.h"
#include "engine/render/SkinnedMeshRenderer.h"
#include "game/outfit/BagSwitcher.h"

namespace game {

engine::Transform* WearClothes::FindChildByName(engine::Transform* parent, std::string_view name) {
    return BagSwitcher::FindChildByName(parent, name);
}

void WearClothes::SetLayerRecursively(engine::GameObject* object, int layer) {
    BagSwitcher::SetLayerRecursively(object, layer);
}

void WearClothes::Start() {
    if (!characterObj) engine::Log::Error("WearClothes on " + gameObject().name() + " has no characterObj");
}

void WearClothes::AttachClothing(engine::GameObject* clothing) {
    if (!clothing) return;
    auto* skinned = clothing->GetComponent<engine::SkinnedMeshRenderer>();
    if (!skinned) {
        engine::Log::Error("AttachClothing: " + clothing->name() + " has no skinned mesh");
        return;
    }
    // The animator is looked up on characterObj itself, and its transform is where the bone search
    // starts. An unset characterObj ends in the same error as a missing animator.
    auto* animator = characterObj ? characterObj->GetComponent<engine::Animator>() : nullptr;
    if (!animator) {
        engine::Log::Error("AttachClothing: the character has no animator");
        return;
    }
    engine::Transform* skeleton = &animator->transform();
    // Skin weights refer to bones by their place in this list, so the new list keeps the old
    // length and order; a missing bone leaves its slot empty instead of shifting the ones after
    // it.
    std::vector<engine::Ref<engine::Transform>> bones(skinned->bones.size());
    for (size_t i = 0; i < skinned->bones.size(); ++i) {
        const engine::Transform* old = skinned->bones[i].get();
        engine::Transform* found = old ? FindChildByName(skeleton, old->gameObject().name()) : nullptr;
        if (!found)
            engine::Log::Warning("AttachClothing: no bone " + (old ? old->gameObject().name() : std::string("(none)")) +
                                 " on " + characterObj->name());
        bones[i] = found;
    }
    skinned->bones = std::move(bones);
    if (const engine::Transform* root = skinned->rootBone.get())
        if (engine::Transform* found = FindChildByName(skeleton, root->gameObject().name())) skinned->rootBone = found;
    engine::Transform& t = clothing->transform();
    // The local pose is reset after the parent is set, because local values are relative to the
    // parent.
    t.SetParent(&characterObj->transform(), false);
    t.SetLocalPosition(engine::Vec3(0.f));
    t.SetLocalRotation(engine::QuatIdentity());
    t.SetLocalScale(engine::Vec3(1.f));
    SetLayerRecursively(clothing, BagSwitcher::ClothLayer());
    engine::Log::Info("AttachClothing: " + clothing->name() + " bound to " + characterObj->name());
}

}  // namespace game
