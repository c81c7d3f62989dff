#pragma once
// Base of the mesh renderers. Material slots hold shared materials; material()
// gives this renderer its own copy of slot 0 the first time it is asked for
// (a fresh default material when the slot is empty), puts it in the slot and
// keeps returning it; the copy is freed with the renderer. A new renderer
// starts with one fresh default material in slot 0.
//
// Registered with the RenderSystem while enabled on an active object: the
// desktop draws what RenderSystem::renderers() lists.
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

    MaterialPtr sharedMaterial() const { return materials_.empty() ? nullptr : materials_.front(); }
    void SetSharedMaterial(MaterialPtr m);
    const std::vector<MaterialPtr>& sharedMaterials() const { return materials_; }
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
    std::vector<MaterialPtr> materials_;
    MaterialPtr ownInstance_;
};

}  // namespace engine
