#pragma once
// The two pieces every placeholder look is made of: a lit paint and a shaped,
// painted child. Scene builders only.
#include <string>

#include "engine/core/GameObject.h"
#include "engine/core/Transform.h"
#include "engine/render/Color.h"
#include "engine/render/Material.h"
#include "engine/render/MeshFilter.h"
#include "engine/render/MeshRenderer.h"

namespace game {

// A standard-lit paint; a glow other than black is its emission.
inline engine::MaterialPtr Paint(const std::string& name, const engine::Color& c,
                                 const engine::Color& glow = engine::Color(0.f, 0.f, 0.f)) {
    auto m = engine::Material::Make(engine::Material::kStandardShader, name);
    m->SetColor(c);
    if (glow.r + glow.g + glow.b > 0.f) m->SetColor("_EmissionColor", glow);
    return m;
}

// A child of `parent` showing the named mesh at `pos`, scaled to `size`.
inline engine::GameObject* Shape(const std::string& name, engine::GameObject& parent, const char* mesh,
                                 const engine::Vec3& pos, const engine::Vec3& size,
                                 const engine::MaterialPtr& material) {
    engine::GameObject* go = engine::CreateGameObject(name, &parent.transform());
    go->transform().SetLocalPosition(pos);
    go->transform().SetLocalScale(size);
    go->AddComponent<engine::MeshFilter>()->meshName = mesh;
    go->AddComponent<engine::MeshRenderer>()->SetSharedMaterial(material);
    return go;
}

}  // namespace game
