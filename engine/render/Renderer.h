#pragma once
// Base of the mesh renderers. Material slots hold shared materials; material()
// gives this renderer its own copy of slot 0 the first time it is asked for
// (a fresh default material when the slot is empty), puts it in the slot and
// keeps returning it; the copy is freed with the renderer. A new renderer
// starts with one fresh default material in slot 0, made the first time a
// slot is read (a renderer given its material at once never makes one).
// One slot is kept inline, so a renderer with one material allocates nothing
// of its own.
//
// Registered with the RenderSystem while enabled on an active object: the
// desktop draws what RenderSystem::renderers() lists.
#include <span>
#include <vector>

#include "engine/core/Component.h"
#include "engine/physics/Bounds.h"
#include "engine/render/Material.h"

namespace engine {

class Mesh;

enum class ShadowCastingMode { Off, On, TwoSided, ShadowsOnly };

class Renderer : public Component {
public:
    Renderer();

    MaterialPtr sharedMaterial() const;
    void SetSharedMaterial(MaterialPtr m);
    std::span<const MaterialPtr> sharedMaterials() const;
    void SetSharedMaterials(std::vector<MaterialPtr> list);

    // This renderer's own instance of slot 0.
    MaterialPtr material();
    // Makes m this renderer's own material (no copy is made of it later).
    void SetMaterial(MaterialPtr m);
    bool hasMaterialInstance() const { return ownInstance_ != nullptr; }

    ShadowCastingMode shadowCastingMode = ShadowCastingMode::On;
    bool receiveShadows = true;

    // The mesh drawn, or null.
    virtual const Mesh* mesh() const = 0;
    // World-space box of the mesh bounds at the transform's pose.
    Bounds bounds() const;

    void OnEnable() override;
    void OnDisable() override;

private:
    void MakeDefaultIfPending() const;
    MaterialPtr& Slot0();

    // Slot 0 while there is at most one slot (`slotCount_` 0 or 1); with more,
    // every slot is in `many_`.
    mutable MaterialPtr one_;
    std::vector<MaterialPtr> many_;
    size_t slotCount_ = 1;
    mutable bool defaultPending_ = true;
    MaterialPtr ownInstance_;
};

}  // namespace engine
