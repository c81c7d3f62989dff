/*
 * Stores a material's properties in one small list per value type, searched linearly by name.
 * Setters go through Put, which overwrites or appends, and getters through Find, which returns
 * null for a missing name so that each getter can supply its own default. Keywords are a separate
 * list without duplicates.
 */
#include "engine/render/Material.h"

#include <algorithm>

namespace engine {

namespace {
// The returned pointer goes into the list's storage, so it is good only until an entry is added.
template <class T>
T* Find(Material::PropertyList<T>& list, std::string_view key) {
    for (auto& [k, v] : list)
        if (k == key) return &v;
    return nullptr;
}
template <class T>
const T* Find(const Material::PropertyList<T>& list, std::string_view key) {
    for (auto& [k, v] : list)
        if (k == key) return &v;
    return nullptr;
}
template <class T>
void Put(Material::PropertyList<T>& list, std::string_view key, T value) {
    if (T* v = Find(list, key)) {
        *v = std::move(value);
        return;
    }
    // New names go to the end, so a list keeps the order in which its properties were first set.
    list.emplace_back(std::string(key), std::move(value));
}
}  // namespace

Material::Material(std::string shaderName, std::string name)
    : shaderName_(std::move(shaderName)), name_(std::move(name)) {
    // Tests the member, since the parameter has already been moved from. This runs only at
    // construction: a later SetShaderName neither adds nor removes properties.
    if (shaderName_ == kStandardShader) {
        colors_ = {{kColor, Color::white()}, {"_EmissionColor", Color::black()}};
        floats_ = {{"_Glossiness", 0.5f}, {"_Metallic", 0.f}};
        textures_ = {{kMainTex, nullptr}, {"_EmissionMap", nullptr}};
    }
}

MaterialPtr Material::Make(std::string shaderName, std::string name) {
    return std::make_shared<Material>(std::move(shaderName), std::move(name));
}

MaterialPtr Material::Clone() const {
    // Property values and keywords are copied, but textures are held by shared pointer, so both
    // materials refer to the same texture objects.
    auto m = std::make_shared<Material>(*this);
    m->name_ = name_ + " (Instance)";
    return m;
}

// The lists are independent: setting a colour under a name that already has a float leaves both in
// place.
void Material::SetColor(std::string_view property, const Color& c) { Put(colors_, property, c); }
Color Material::GetColor(std::string_view property) const {
    const Color* c = Find(colors_, property);
    return c ? *c : Color::clear();
}
void Material::SetFloat(std::string_view property, float v) { Put(floats_, property, v); }
float Material::GetFloat(std::string_view property) const {
    const float* f = Find(floats_, property);
    return f ? *f : 0.f;
}
void Material::SetVector(std::string_view property, const Vec4& v) { Put(vectors_, property, v); }
Vec4 Material::GetVector(std::string_view property) const {
    const Vec4* v = Find(vectors_, property);
    return v ? *v : Vec4(0.f);
}
void Material::SetTexture(std::string_view property, TexturePtr t) { Put(textures_, property, std::move(t)); }
TexturePtr Material::GetTexture(std::string_view property) const {
    const TexturePtr* t = Find(textures_, property);
    return t ? *t : nullptr;
}
bool Material::HasProperty(std::string_view property) const {
    // Tests for an entry, not its value: a texture property set to null still counts, as _MainTex
    // does on a new standard material.
    return Find(colors_, property) || Find(floats_, property) || Find(vectors_, property) ||
           Find(textures_, property);
}

void Material::EnableKeyword(std::string_view keyword) {
    // The check keeps each keyword in the list once, however often it is enabled.
    if (!IsKeywordEnabled(keyword)) keywords_.emplace_back(keyword);
}
void Material::DisableKeyword(std::string_view keyword) {
    std::erase_if(keywords_, [&](const std::string& k) { return k == keyword; });
}
bool Material::IsKeywordEnabled(std::string_view keyword) const {
    return std::find(keywords_.begin(), keywords_.end(), keyword) != keywords_.end();
}

}  // namespace engine
