#include "engine/platform/sdl/SceneRenderer.h"

#include <algorithm>
#include <cmath>

#include <glm/gtc/matrix_transform.hpp>
#include <glm/gtc/type_ptr.hpp>

#include "engine/core/GameObject.h"
#include "engine/core/World.h"
#include "engine/platform/sdl/PrimitiveMesh.h"
#include "engine/platform/sdl/SkyGradient.h"
#include "engine/render/Camera.h"
#include "engine/render/Light.h"
#include "engine/render/Material.h"
#include "engine/render/Mesh.h"
#include "engine/render/RenderSystem.h"
#include "engine/render/Renderer.h"
#include "engine/render/Shader.h"

namespace engine {

namespace {

constexpr const char* kLitVertex = R"(#version 330 core
layout(location = 0) in vec3 aPos;
layout(location = 1) in vec3 aNormal;
layout(location = 2) in mat4 aModel;
uniform mat4 uViewProj;
uniform mat4 uMeshLocal;
uniform vec3 uCamPos;
uniform vec2 uBend;
out vec3 vNormal;
out float vDistance;
void main() {
    mat4 model = aModel * uMeshLocal;
    vec4 world = model * vec4(aPos, 1.0);
    float dz = world.z - uCamPos.z;
    world.x += uBend.x * dz * dz;
    world.y += uBend.y * dz * dz;
    vNormal = transpose(inverse(mat3(model))) * aNormal;
    vDistance = distance(world.xyz, uCamPos);
    gl_Position = uViewProj * world;
}
)";

constexpr const char* kLitFragment = R"(#version 330 core
in vec3 vNormal;
in float vDistance;
uniform vec4 uColor;
uniform vec3 uEmission;
uniform vec3 uSunDir;
uniform vec3 uSunColor;
uniform vec3 uAmbient;
uniform int uFogMode;
uniform vec3 uFogParams;
uniform vec3 uFogColor;
out vec4 fragColor;
void main() {
    vec3 n = normalize(vNormal);
    float diffuse = max(dot(n, -uSunDir), 0.0);
    vec3 c = uColor.rgb * (uAmbient + uSunColor * diffuse) + uEmission;
    float f = 1.0;
    if (uFogMode == 1) f = (uFogParams.y - vDistance) / max(uFogParams.y - uFogParams.x, 1e-4);
    else if (uFogMode == 2) f = exp(-uFogParams.z * vDistance);
    else if (uFogMode == 3) { float d = uFogParams.z * vDistance; f = exp(-d * d); }
    c = mix(uFogColor, c, clamp(f, 0.0, 1.0));
    fragColor = vec4(c, uColor.a);
}
)";

constexpr const char* kSkyVertex = R"(#version 330 core
out vec2 vNdc;
void main() {
    vec2 p = vec2((gl_VertexID == 1) ? 3.0 : -1.0, (gl_VertexID == 2) ? 3.0 : -1.0);
    vNdc = p;
    gl_Position = vec4(p, 1.0, 1.0);
}
)";

constexpr const char* kSkyFragment = R"(#version 330 core
in vec2 vNdc;
uniform mat4 uInvViewProj;
uniform vec3 uTop;
uniform vec3 uBottom;
uniform float uLow;
uniform float uHigh;
out vec4 fragColor;
void main() {
    vec4 a = uInvViewProj * vec4(vNdc, -1.0, 1.0);
    vec4 b = uInvViewProj * vec4(vNdc, 1.0, 1.0);
    vec3 dir = normalize(b.xyz / b.w - a.xyz / a.w);
    float t = clamp((dir.y - uLow) / (uHigh - uLow), 0.0, 1.0);
    t = t * t * (3.0 - 2.0 * t);
    fragColor = vec4(mix(uBottom, uTop, t), 1.0);
}
)";

constexpr MeshShape kShapes[6] = {MeshShape::Cube,     MeshShape::Sphere, MeshShape::Capsule,
                                  MeshShape::Cylinder, MeshShape::Plane,  MeshShape::Quad};

Color BaseColor(const Material* m) {
    // A two-colour pattern ("_Color1", "_Color2") is drawn as its even blend,
    // its "_Alpha" as the opacity: the warp plane.
    if (m->HasProperty("_Color1") && m->HasProperty("_Color2")) {
        const Color a = m->GetColor("_Color1"), b = m->GetColor("_Color2");
        const float alpha = m->HasProperty("_Alpha") ? m->GetFloat("_Alpha") : 1.f;
        return Color((a.r + b.r) * 0.5f, (a.g + b.g) * 0.5f, (a.b + b.b) * 0.5f, alpha);
    }
    if (m->HasProperty("_BaseColor")) return m->GetColor("_BaseColor");
    if (m->HasProperty(Material::kColor)) return m->GetColor(Material::kColor);
    return Color::white();
}

// "_AddColor" tints the whole surface (white leaves it as it is): the hit flash.
Color SurfaceColor(const Material* m) {
    if (!m) return Color::white();
    Color c = BaseColor(m);
    if (m->HasProperty("_AddColor")) {
        const Color tint = m->GetColor("_AddColor");
        c = Color(c.r * tint.r, c.g * tint.g, c.b * tint.b, c.a * tint.a);
    }
    return c;
}

Light* PickSun(RenderSystem& rs) {
    Light* sun = rs.settings().sun.get();
    if (sun && sun->isActiveAndEnabled()) return sun;
    for (Light* l : rs.lights())
        if (l->type == LightType::Directional && l->isActiveAndEnabled()) return l;
    return nullptr;
}

}  // namespace

SceneRenderer::~SceneRenderer() { Release(); }

void SceneRenderer::Release() {
    if (!ready_) return;
    for (auto& m : meshes_) {
        glDeleteVertexArrays(1, &m.vao);
        glDeleteBuffers(1, &m.vbo);
        glDeleteBuffers(1, &m.ibo);
        m = {};
    }
    glDeleteBuffers(1, &instanceVbo_);
    glDeleteVertexArrays(1, &skyVao_);
    lit_.Release();
    sky_.Release();
    ready_ = false;
}

bool SceneRenderer::Init(std::string* error) {
    if (!lit_.Build(kLitVertex, kLitFragment, error) || !sky_.Build(kSkyVertex, kSkyFragment, error)) return false;
    u_ = {lit_.Uniform("uViewProj"), lit_.Uniform("uMeshLocal"), lit_.Uniform("uCamPos"), lit_.Uniform("uBend"),
          lit_.Uniform("uColor"),    lit_.Uniform("uEmission"),  lit_.Uniform("uSunDir"), lit_.Uniform("uSunColor"),
          lit_.Uniform("uAmbient"),  lit_.Uniform("uFogMode"),   lit_.Uniform("uFogParams"), lit_.Uniform("uFogColor")};
    skyInvViewProj_ = sky_.Uniform("uInvViewProj");
    skyTop_ = sky_.Uniform("uTop");
    skyBottom_ = sky_.Uniform("uBottom");
    skyLow_ = sky_.Uniform("uLow");
    skyHigh_ = sky_.Uniform("uHigh");

    glGenBuffers(1, &instanceVbo_);
    instanceCapacity_ = 1024;
    glBindBuffer(GL_ARRAY_BUFFER, instanceVbo_);
    glBufferData(GL_ARRAY_BUFFER, static_cast<GLsizeiptr>(instanceCapacity_ * sizeof(Mat4)), nullptr, GL_STREAM_DRAW);
    for (int i = 0; i < 6; ++i) {
        PrimitiveMesh pm = PrimitiveMesh::Build(kShapes[i]);
        GpuMesh& g = meshes_[i];
        glGenVertexArrays(1, &g.vao);
        glBindVertexArray(g.vao);
        glGenBuffers(1, &g.vbo);
        glBindBuffer(GL_ARRAY_BUFFER, g.vbo);
        glBufferData(GL_ARRAY_BUFFER, static_cast<GLsizeiptr>(pm.vertices.size() * sizeof(float)), pm.vertices.data(),
                     GL_STATIC_DRAW);
        const GLsizei stride = PrimitiveMesh::kFloatsPerVertex * sizeof(float);
        glEnableVertexAttribArray(0);
        glVertexAttribPointer(0, 3, GL_FLOAT, GL_FALSE, stride, nullptr);
        glEnableVertexAttribArray(1);
        glVertexAttribPointer(1, 3, GL_FLOAT, GL_FALSE, stride, reinterpret_cast<void*>(3 * sizeof(float)));
        glGenBuffers(1, &g.ibo);
        glBindBuffer(GL_ELEMENT_ARRAY_BUFFER, g.ibo);
        glBufferData(GL_ELEMENT_ARRAY_BUFFER, static_cast<GLsizeiptr>(pm.indices.size() * sizeof(uint32_t)),
                     pm.indices.data(), GL_STATIC_DRAW);
        g.indexCount = static_cast<GLsizei>(pm.indices.size());
        glBindBuffer(GL_ARRAY_BUFFER, instanceVbo_);
        for (int c = 0; c < 4; ++c) {
            glEnableVertexAttribArray(2 + c);
            glVertexAttribDivisor(2 + c, 1);
        }
    }
    glBindVertexArray(0);
    glGenVertexArrays(1, &skyVao_);
    instances_.reserve(instanceCapacity_);
    items_.reserve(256);
    ready_ = true;
    return true;
}

Camera* SceneRenderer::PickCamera(World& world) {
    RenderSystem* rs = world.FindSystem<RenderSystem>();
    Camera* best = nullptr;
    if (rs)
        for (Camera* c : rs->cameras())
            if (c->isActiveAndEnabled() && (!best || c->depth > best->depth)) best = c;
    return best ? best : Camera::main();
}

int SceneRenderer::MeshIndex(const Mesh* mesh, Mat4* meshLocal) const {
    *meshLocal = Mat4(1.f);
    switch (mesh->shape()) {
        case MeshShape::Cube: return 0;
        case MeshShape::Sphere: return 1;
        case MeshShape::Capsule: return 2;
        case MeshShape::Cylinder: return 3;
        case MeshShape::Plane: return 4;
        case MeshShape::Quad: return 5;
        case MeshShape::Model: break;
    }
    const Bounds& b = mesh->bounds();
    *meshLocal = glm::scale(glm::translate(Mat4(1.f), b.center), glm::max(b.size(), Vec3(1e-3f)));
    return 0;
}

void SceneRenderer::AddDraw(const Mesh* mesh, const Material* material, int firstInstance, int count) {
    DrawItem& d = items_.emplace_back();
    d.mesh = MeshIndex(mesh, &d.meshLocal);
    d.color = SurfaceColor(material);
    d.emission = material ? material->GetColor("_EmissionColor") : Color::clear();
    d.firstInstance = firstInstance;
    d.instanceCount = count;
    d.transparent = d.color.a < 0.999f || (material && material->renderQueue >= 3000);
}

void SceneRenderer::DrawSky(const Mat4& viewProj, const Color& top, const Color& bottom) {
    glUseProgram(sky_.id());
    Mat4 inv = glm::inverse(viewProj);
    glUniformMatrix4fv(skyInvViewProj_, 1, GL_FALSE, glm::value_ptr(inv));
    glUniform3f(skyTop_, top.r, top.g, top.b);
    glUniform3f(skyBottom_, bottom.r, bottom.g, bottom.b);
    glUniform1f(skyLow_, SkyGradient::kBlendLow);
    glUniform1f(skyHigh_, SkyGradient::kBlendHigh);
    glDepthMask(GL_FALSE);
    glDisable(GL_DEPTH_TEST);
    glBindVertexArray(skyVao_);
    glDrawArrays(GL_TRIANGLES, 0, 3);
    ++drawCalls_;
}

void SceneRenderer::Draw(World& world, int width, int height) {
    drawCalls_ = 0;
    glViewport(0, 0, width, height);
    RenderSystem& rs = world.GetSystem<RenderSystem>();
    Camera* cam = PickCamera(world);
    SkyGradient sky = SkyGradient::From(rs.settings(), cam);
    glClearColor(sky.top.r, sky.top.g, sky.top.b, 1.f);
    glDepthMask(GL_TRUE);
    glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
    if (!ready_ || !cam || width <= 0 || height <= 0) return;

    const float aspect = static_cast<float>(width) / static_cast<float>(height);
    const Mat4 viewProj = cam->projectionMatrix(aspect) * cam->worldToCameraMatrix();
    const Vec3 camPos = cam->transform().position();
    DrawSky(viewProj, sky.top, sky.bottom);

    instances_.clear();
    items_.clear();
    for (Renderer* r : rs.renderers()) {
        if (!r->isActiveAndEnabled()) continue;
        const Mesh* mesh = r->mesh();
        if (!mesh) continue;
        if (!(cam->cullingMask & (1 << (r->gameObject().layer() & 31)))) continue;
        instances_.push_back(r->transform().localToWorldMatrix());
        AddDraw(mesh, r->sharedMaterial().get(), static_cast<int>(instances_.size()) - 1, 1);
    }
    const auto& matrices = rs.instanceMatrices();
    const int base = static_cast<int>(instances_.size());
    instances_.insert(instances_.end(), matrices.begin(), matrices.end());
    for (const InstancedDraw& d : rs.instancedDraws())
        if (d.mesh && d.count > 0) AddDraw(d.mesh, d.material.get(), base + d.firstMatrix, d.count);
    if (items_.empty()) return;

    glBindBuffer(GL_ARRAY_BUFFER, instanceVbo_);
    if (instances_.size() > instanceCapacity_) {
        instanceCapacity_ = std::max(instances_.size(), instanceCapacity_ * 2);
        glBufferData(GL_ARRAY_BUFFER, static_cast<GLsizeiptr>(instanceCapacity_ * sizeof(Mat4)), nullptr, GL_STREAM_DRAW);
    } else {
        // Orphans last frame's storage so the driver need not wait for it.
        glBufferData(GL_ARRAY_BUFFER, static_cast<GLsizeiptr>(instanceCapacity_ * sizeof(Mat4)), nullptr, GL_STREAM_DRAW);
    }
    glBufferSubData(GL_ARRAY_BUFFER, 0, static_cast<GLsizeiptr>(instances_.size() * sizeof(Mat4)), instances_.data());

    glUseProgram(lit_.id());
    glUniformMatrix4fv(u_.viewProj, 1, GL_FALSE, glm::value_ptr(viewProj));
    glUniform3f(u_.camPos, camPos.x, camPos.y, camPos.z);
    glUniform2f(u_.bend, Shader::GetGlobalFloat(kSideGlobal), Shader::GetGlobalFloat(kBackGlobal));
    Vec3 sunDir(0.f, -1.f, 0.f);
    Color sunColor = Color::black();
    if (Light* sun = PickSun(rs)) {
        sunDir = glm::normalize(sun->transform().forward());
        sunColor = sun->color * sun->intensity;
    }
    glUniform3f(u_.sunDir, sunDir.x, sunDir.y, sunDir.z);
    glUniform3f(u_.sunColor, sunColor.r, sunColor.g, sunColor.b);
    const RenderSettingsState& s = rs.settings();
    Color ambient = s.ambientLight * s.ambientIntensity;
    glUniform3f(u_.ambient, ambient.r, ambient.g, ambient.b);
    int fogMode = !s.fog ? 0 : s.fogMode == FogMode::Linear ? 1 : s.fogMode == FogMode::Exponential ? 2 : 3;
    glUniform1i(u_.fogMode, fogMode);
    glUniform3f(u_.fogParams, s.fogStartDistance, s.fogEndDistance, s.fogDensity);
    glUniform3f(u_.fogColor, s.fogColor.r, s.fogColor.g, s.fogColor.b);

    glEnable(GL_DEPTH_TEST);
    glDepthFunc(GL_LESS);
    glDisable(GL_CULL_FACE);
    glEnable(GL_BLEND);
    glBlendFunc(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA);
    for (int pass = 0; pass < 2; ++pass) {
        glDepthMask(pass == 0 ? GL_TRUE : GL_FALSE);
        for (const DrawItem& d : items_) {
            if (d.transparent != (pass == 1)) continue;
            const GpuMesh& g = meshes_[d.mesh];
            glBindVertexArray(g.vao);
            const size_t offset = static_cast<size_t>(d.firstInstance) * sizeof(Mat4);
            for (int c = 0; c < 4; ++c)
                glVertexAttribPointer(2 + c, 4, GL_FLOAT, GL_FALSE, sizeof(Mat4),
                                      reinterpret_cast<void*>(offset + sizeof(Vec4) * c));
            glUniformMatrix4fv(u_.meshLocal, 1, GL_FALSE, glm::value_ptr(d.meshLocal));
            glUniform4f(u_.color, d.color.r, d.color.g, d.color.b, d.color.a);
            glUniform3f(u_.emission, d.emission.r, d.emission.g, d.emission.b);
            glDrawElementsInstanced(GL_TRIANGLES, g.indexCount, GL_UNSIGNED_INT, nullptr, d.instanceCount);
            ++drawCalls_;
        }
    }
    glDepthMask(GL_TRUE);
    glBindVertexArray(0);
}

}  // namespace engine
