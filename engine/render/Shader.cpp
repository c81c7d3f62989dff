/*
 * Reads and writes named float and vector values in the current world's RenderSystem, or in a
 * static fallback when there is no world. Setters overwrite an existing entry or append a new one.
 */
#include "engine/render/Shader.h"

#include "engine/core/World.h"
#include "engine/render/RenderSystem.h"

namespace engine {

namespace {
// Looked up on each call, so values set before a world exists stay in the fallback and are not
// carried over.
ShaderGlobals& Globals() {
    if (World* w = World::currentOrNull()) return w->GetSystem<RenderSystem>().globals();
    static ShaderGlobals noWorld;
    return noWorld;
}
}  // namespace

void Shader::SetGlobalFloat(std::string_view name, float value) {
    auto& g = Globals();
    if (float* v = ShaderGlobals::Find(g.floats, name)) {
        *v = value;
        return;
    }
    g.floats.emplace_back(std::string(name), value);
}

float Shader::GetGlobalFloat(std::string_view name) {
    const float* v = ShaderGlobals::Find(std::as_const(Globals()).floats, name);
    return v ? *v : 0.f;
}

void Shader::SetGlobalVector(std::string_view name, const Vec4& value) {
    auto& g = Globals();
    if (Vec4* v = ShaderGlobals::Find(g.vectors, name)) {
        *v = value;
        return;
    }
    g.vectors.emplace_back(std::string(name), value);
}

Vec4 Shader::GetGlobalVector(std::string_view name) {
    const Vec4* v = ShaderGlobals::Find(std::as_const(Globals()).vectors, name);
    return v ? *v : Vec4(0.f);
}

// Colours share the vector list: a colour and a vector of the same name are one entry, and the
// last write wins.
void Shader::SetGlobalColor(std::string_view name, const Color& c) { SetGlobalVector(name, Vec4(c.r, c.g, c.b, c.a)); }

Color Shader::GetGlobalColor(std::string_view name) {
    Vec4 v = GetGlobalVector(name);
    return {v.x, v.y, v.z, v.w};
}

}  // namespace engine
