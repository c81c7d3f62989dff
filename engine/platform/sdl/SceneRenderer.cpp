#include "engine/platform/sdl/SceneRenderer.h"

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstddef>
#include <tuple>

#include <glm/gtc/matrix_transform.hpp>
#include <glm/gtc/type_ptr.hpp>

#include "engine/core/GameObject.h"
#include "engine/core/Log.h"
#include "engine/core/Time.h"
#include "engine/core/World.h"
#include "engine/platform/sdl/PrimitiveMesh.h"
#include "engine/platform/sdl/Shading.h"
#include "engine/platform/sdl/SkyGradient.h"
#include "engine/platform/sdl/ViewCull.h"
#include "engine/render/Camera.h"
#include "engine/render/Texture.h"
#include "engine/render/Light.h"
#include "engine/render/Material.h"
#include "engine/render/Mesh.h"
#include "engine/render/RenderSystem.h"
#include "engine/render/Renderer.h"
#include "engine/render/Shader.h"
#include "engine/render/SkinnedMeshRenderer.h"

namespace engine {

namespace {

// Per instance: the model matrix (mesh placement folded in) and its normal
// matrix, both computed once per instance on the CPU. Without shadows and
// contact shade (VERTEX_LIGHT 1) the light is worked out per vertex: a face of
// a box or plane is lit the same all over, so its corners' colour is its
// colour, and a round shape's faces are small enough that the colour between
// its corners is theirs; a fragment then only blends in the fog. With shadows
// the light differs within a face, and the fragment shader works it out.
// Shading::kGlsl goes after the header.
constexpr const char* kLitVertexHead = R"(
layout(location = 0) in vec3 aPos;
layout(location = 1) in vec3 aNormal;
layout(location = 2) in mat4 aModel;
layout(location = 6) in vec3 aNormal0;
layout(location = 7) in vec3 aNormal1;
layout(location = 8) in vec3 aNormal2;
layout(location = 9) in vec4 aColor;     // linear rgb, alpha
layout(location = 10) in vec3 aEmission; // linear
uniform mat4 uViewProj;
uniform vec3 uCamPos;
uniform vec2 uBend;
out vec3 vNormal;
out vec3 vWorld;
out float vDistance;
flat out vec4 vColor;
flat out vec3 vEmission;
#if VERTEX_LIGHT
uniform vec3 uSunDir;
uniform vec3 uSunColor;
uniform vec3 uAmbient;
uniform vec3 uMoonDir;
uniform vec3 uMoonColor;
out vec3 vDisplay;
#endif
)";

constexpr const char* kLitVertexBody = R"(
void main() {
    vec4 world = aModel * vec4(aPos, 1.0);
    float dz = world.z - uCamPos.z;
    world.x += uBend.x * dz * dz;
    world.y += uBend.y * dz * dz;
    vNormal = mat3(aNormal0, aNormal1, aNormal2) * aNormal;
    vWorld = world.xyz;
    vDistance = distance(world.xyz, uCamPos);
    vColor = aColor;
    vEmission = aEmission;
#if VERTEX_LIGHT
    vec3 n = normalize(vNormal);
    float diffuse = max(dot(n, -uSunDir), 0.0);
    float moon = max(dot(n, -uMoonDir), 0.0);
    vDisplay = ToDisplay(aColor.rgb * (uAmbient + uSunColor * diffuse + uMoonColor * moon) + aEmission);
#endif
    gl_Position = uViewProj * world;
}
)";

// The vertex shader's text with the given per-vertex light switch.
std::string LitVertex(bool vertexLight) {
    return std::string("#version 330 core\n#define VERTEX_LIGHT ") + (vertexLight ? "1\n" : "0\n") + kLitVertexHead +
           Shading::kGlsl + kLitVertexBody;
}

// The lit program comes in variants, one per set of the features below that
// are on this frame and per fog mode (FOG_MODE 0 none, 1 linear, 2
// exponential, 3 exponential squared), chosen by #define lines after the
// version line: a software rasteriser runs both sides of a branch for every
// fragment, so a feature that is off must not be compiled in (the shadow and
// contact taps are most of the fragment's cost, the fog's exponentials next).
constexpr const char* kLitFeatures[] = {"SUN_SHADOW", "MOON_SHADOW", "CONTACT_SHADE"};
constexpr int kFogShift = 3;  // variant bits 3 and 4: the fog mode

// Shading::kGlsl goes between the header and the body.
constexpr const char* kLitFragmentHead = R"(
in vec3 vNormal;
in vec3 vWorld;
in float vDistance;
#if VERTEX_LIGHT
in vec3 vDisplay;
#endif
flat in vec4 vColor;     // linear rgb, alpha
flat in vec3 vEmission;  // linear
uniform vec3 uSunDir;
uniform vec3 uSunColor;
uniform vec3 uAmbient;
uniform vec3 uMoonDir;
uniform vec3 uMoonColor;
// Per shadowing light (0 sun, 1 moon): its map, light-space matrix, strength (0: none).
uniform sampler2DShadow uShadowMap[2];
uniform mat4 uLightViewProj[2];
uniform float uShadowStrength[2];
// The view from straight above: depth of the topmost surface.
uniform sampler2DShadow uAboveMap;
uniform mat4 uAboveViewProj;
uniform float uContact;
uniform vec3 uFogParams;
uniform vec3 uFogColor;
out vec4 fragColor;
)";

constexpr const char* kLitFragmentBody = R"(
// Share of the light blocked at this fragment, 2x2 filtered taps of the map.
float Shadow(int i, vec3 n, vec3 dir) {
    if (uShadowStrength[i] <= 0.0) return 0.0;
    vec4 p = uLightViewProj[i] * vec4(vWorld, 1.0);
    vec3 q = p.xyz / p.w * 0.5 + 0.5;
    if (q.x <= 0.0 || q.x >= 1.0 || q.y <= 0.0 || q.y >= 1.0 || q.z >= 1.0) return 0.0;
    float bias = 0.0015 + 0.003 * (1.0 - abs(dot(n, dir)));
    // Taps one texel apart (half a texel either side), each a filtered
    // comparison of 2x2 texels: a soft edge about two texels wide.
    vec2 texel = 0.5 / vec2(textureSize(uShadowMap[0], 0));
    float lit = 0.0;
    for (int y = 0; y < 2; ++y)
        for (int x = 0; x < 2; ++x) {
            vec3 c = vec3(q.xy + (vec2(x, y) * 2.0 - 1.0) * texel, q.z - bias);
            lit += i == 0 ? texture(uShadowMap[0], c) : texture(uShadowMap[1], c);
        }
    return uShadowStrength[i] * (1.0 - lit / 4.0);
}
// The ambient-occlusion stand-in: ambient light is cut where something lies
// with its top 0.15 to 3 units above the fragment (the top-down depth map), over
// a 5x5 spread of about 0.3 units, so the ground darkens under and around
// what stands or hovers on it. Depth of that map: 1 / 259 per unit.
float ContactShade() {
    if (uContact <= 0.0) return 0.0;
    vec4 p = uAboveViewProj * vec4(vWorld, 1.0);
    vec3 q = p.xyz / p.w * 0.5 + 0.5;
    if (q.x <= 0.0 || q.x >= 1.0 || q.y <= 0.0 || q.y >= 1.0 || q.z >= 1.0) return 0.0;
    const float perUnit = 1.0 / 259.0;
    vec2 texel = 1.0 / vec2(textureSize(uAboveMap, 0));
    float shade = 0.0;
    for (int y = -2; y <= 2; ++y)
        for (int x = -2; x <= 2; ++x) {
            vec2 at = q.xy + vec2(x, y) * 3.0 * texel;
            float clearClose = texture(uAboveMap, vec3(at, q.z - 0.15 * perUnit));
            float clearFar = texture(uAboveMap, vec3(at, q.z - 3.0 * perUnit));
            shade += (1.0 - clearClose) * clearFar;
        }
    return uContact * shade / 25.0;
}
void main() {
#if VERTEX_LIGHT
    vec3 c = vDisplay;
#else
    vec3 n = normalize(vNormal);
    float sunLit = 1.0, moonLit = 1.0, contact = 0.0;
#if SUN_SHADOW
    sunLit -= Shadow(0, n, uSunDir);
#endif
#if MOON_SHADOW
    moonLit -= Shadow(1, n, uMoonDir);
#endif
#if CONTACT_SHADE
    contact = ContactShade();
#endif
    float diffuse = max(dot(n, -uSunDir), 0.0) * sunLit;
    float moon = max(dot(n, -uMoonDir), 0.0) * moonLit;
    vec3 lit = vColor.rgb * (uAmbient * (1.0 - contact) + uSunColor * diffuse + uMoonColor * moon) + vEmission;
    vec3 c = ToDisplay(lit);
#endif
#if FOG_MODE == 1
    float f = (uFogParams.y - vDistance) / max(uFogParams.y - uFogParams.x, 1e-4);
#elif FOG_MODE == 2
    float f = exp(-uFogParams.z * vDistance);
#elif FOG_MODE == 3
    float d = uFogParams.z * vDistance;
    float f = exp(-d * d);
#else
    float f = 1.0;
#endif
    c = mix(uFogColor, c, clamp(f, 0.0, 1.0));
    fragColor = vec4(c, vColor.a);
}
)";

constexpr const char* kDepthFragment = R"(#version 330 core
void main() {}
)";

constexpr const char* kSkyVertex = R"(#version 330 core
// The band of the view from height uFloor (clip space) to the top, as two
// triangles. The points of the near and the far plane under each corner: both
// are linear in the screen position, so their interpolation is exact per
// fragment and the fragment shader needs no matrix.
uniform mat4 uInvViewProj;
uniform float uFloor;
noperspective out vec4 vNear;
noperspective out vec4 vFar;
const vec2 kCorners[6] = vec2[6](vec2(-1.0, 0.0), vec2(1.0, 0.0), vec2(1.0, 1.0),
                                 vec2(-1.0, 0.0), vec2(1.0, 1.0), vec2(-1.0, 1.0));
void main() {
    vec2 corner = kCorners[gl_VertexID];
    vec2 p = vec2(corner.x, corner.y == 0.0 ? uFloor : 1.0);
    vNear = uInvViewProj * vec4(p, -1.0, 1.0);
    vFar = uInvViewProj * vec4(p, 1.0, 1.0);
    gl_Position = vec4(p, 1.0, 1.0);
}
)";

constexpr const char* kSkyFragment = R"(#version 330 core
noperspective in vec4 vNear;
noperspective in vec4 vFar;
uniform vec3 uTop;
uniform vec3 uBottom;
uniform float uLow;
uniform float uHigh;
out vec4 fragColor;
void main() {
    vec3 dir = normalize(vFar.xyz / vFar.w - vNear.xyz / vNear.w);
    float t = clamp((dir.y - uLow) / (uHigh - uLow), 0.0, 1.0);
    t = t * t * (3.0 - 2.0 * t);
    fragColor = vec4(mix(uBottom, uTop, t), 1.0);
}
)";

// The warp pattern of a full-view effect plane: a spiral of its two colours
// turning about the middle of the view, opaque towards the edges and clear in
// the middle, so the road ahead stays in sight behind it. Its colours are
// display colours, as the UI's.
constexpr const char* kWarpVertex = R"(#version 330 core
out vec2 vPos;
void main() {
    vec2 p = vec2((gl_VertexID == 1) ? 3.0 : -1.0, (gl_VertexID == 2) ? 3.0 : -1.0);
    vPos = p;
    gl_Position = vec4(p, 0.0, 1.0);
}
)";

constexpr const char* kWarpFragment = R"(#version 330 core
in vec2 vPos;
uniform vec3 uColor1;
uniform vec3 uColor2;
uniform float uAlpha;
uniform float uTurn;    // radians the pattern has turned
uniform float uAspect;  // width / height
out vec4 fragColor;
void main() {
    vec2 p = vec2(vPos.x * uAspect, vPos.y);
    float r = length(p);
    float stripe = 0.5 + 0.5 * sin(8.0 * atan(p.y, p.x) + 6.0 * r - uTurn);
    float edge = smoothstep(0.5, 1.4, r);
    fragColor = vec4(mix(uColor1, uColor2, stripe), uAlpha * edge);
}
)";

// Pass timing: each lap waits for the driver to finish what was issued, then
// adds the time since the last lap to a pass's figure. Work issued before the
// clock starts is waited for first, so it counts in no pass.
class PassClock {
public:
    explicit PassClock(bool on) : on_(on) {
        if (!on_) return;
        glFinish();
        last_ = std::chrono::steady_clock::now();
    }
    void Lap(double& into) {
        if (!on_) return;
        glFinish();
        const auto now = std::chrono::steady_clock::now();
        into += std::chrono::duration<double, std::milli>(now - last_).count();
        last_ = now;
    }

private:
    bool on_;
    std::chrono::steady_clock::time_point last_{};
};

// The meshes_ in order: the closed shapes, the coarse round ones, the open ones.
constexpr struct {
    MeshShape shape;
    int segments;
} kShapes[8] = {{MeshShape::Cube, 0},
                {MeshShape::Sphere, PrimitiveMesh::kFullSegments},
                {MeshShape::Capsule, PrimitiveMesh::kFullSegments},
                {MeshShape::Cylinder, PrimitiveMesh::kFullSegments},
                {MeshShape::Sphere, PrimitiveMesh::kFullSegments / 2},
                {MeshShape::Capsule, PrimitiveMesh::kFullSegments / 2},
                {MeshShape::Plane, 0},
                {MeshShape::Quad, 0}};
// A sphere or capsule whose round outline is at most this many pixels in
// radius on screen is drawn with half the faces around: a 12-sided outline
// strays from the circle by at most 3.4 % of the radius, one pixel here.
constexpr float kCoarseRadiusPixels = 30.f;
// Slots of kShapes: a shape's full mesh, and a round one's coarse mesh
// kCoarseOffset further on.
constexpr int kCubeMesh = 0, kSphereMesh = 1, kCapsuleMesh = 2, kCylinderMesh = 3, kCoarseOffset = 3, kPlaneMesh = 6,
              kQuadMesh = 7;
// Whether a view and projection turn the winding a face shows on screen (see CullFaces).
bool TurnsFaces(const Mat4& viewProj) { return glm::determinant(viewProj) > 0.f; }

// The world box around a local box placed by `m` (as Renderer::bounds).
Bounds WorldBounds(const Bounds& local, const Mat4& m) {
    Bounds world(Vec3(m * Vec4(local.center, 1.f)), Vec3(0.f));
    for (int axis = 0; axis < 3; ++axis)
        for (int c = 0; c < 3; ++c) world.extents[axis] += std::abs(m[c][axis]) * local.extents[c];
    return world;
}

// The lowest height of the view (clip-space y, -1 bottom to 1 top) above
// which the sky can differ from its horizon colour: below it every view
// direction points lower than the gradient's start, so the sky there is the
// horizon colour the view is cleared to. Rows of directions are tried from the
// bottom up, across the width (the edges and the middle are where a row's
// highest direction lies, rolled or not); one row's margin below the first
// that reaches the gradient.
float SkyFloor(const Mat4& invViewProj) {
    constexpr int kRows = 48, kColumns = 9;
    for (int row = 0; row <= kRows; ++row) {
        const float y = -1.f + 2.f * static_cast<float>(row) / kRows;
        for (int column = 0; column < kColumns; ++column) {
            const float x = -1.f + 2.f * static_cast<float>(column) / (kColumns - 1);
            const Vec4 nearPoint = invViewProj * Vec4(x, y, -1.f, 1.f), farPoint = invViewProj * Vec4(x, y, 1.f, 1.f);
            const Vec3 dir = glm::normalize(Vec3(farPoint) / farPoint.w - Vec3(nearPoint) / nearPoint.w);
            if (dir.y >= SkyGradient::kBlendLow) return std::max(-1.f, y - 2.f / kRows);
        }
    }
    return 1.f;
}

bool IsWarpPattern(const Material* m) { return m && m->HasProperty("_Color1") && m->HasProperty("_Color2"); }

Color BaseColor(const Material* m) {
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

}  // namespace

SceneRenderer::~SceneRenderer() { Release(); }

bool SceneRenderer::BuildLit(int variant, std::string* error) {
    LitProgram& lit = lit_[variant];
    if (lit.program.id() != 0) return true;
    // Tried once: a frame does not compile the same failing text again.
    const uint32_t bit = 1u << variant;
    if (litFailed_ & bit) return false;
    litFailed_ |= bit;
    const bool vertexLight = (variant & ((1 << kFogShift) - 1)) == 0;
    std::string fragment = "#version 330 core\n";
    for (int f = 0; f < 3; ++f)
        fragment += std::string("#define ") + kLitFeatures[f] + ((variant >> f) & 1 ? " 1\n" : " 0\n");
    fragment += "#define FOG_MODE " + std::to_string(variant >> kFogShift) + "\n";
    fragment += std::string("#define VERTEX_LIGHT ") + (vertexLight ? "1\n" : "0\n");
    fragment += std::string(kLitFragmentHead) + Shading::kGlsl + kLitFragmentBody;
    if (!lit.program.Build(LitVertex(vertexLight).c_str(), fragment.c_str(), error)) return false;
    const GlProgram& p = lit.program;
    // A uniform only a left-out feature reads is dropped (-1): setting it does nothing.
    lit.u = {p.Uniform("uViewProj"),  p.Uniform("uCamPos"),   p.Uniform("uBend"),
             p.Uniform("uSunDir"),    p.Uniform("uSunColor"), p.Uniform("uAmbient"),
             p.Uniform("uFogParams"), p.Uniform("uFogColor"), p.Uniform("uExposure"),
             p.Uniform("uMoonDir"),   p.Uniform("uMoonColor"), {p.Uniform("uLightViewProj[0]"), p.Uniform("uLightViewProj[1]")},
             {p.Uniform("uShadowStrength[0]"), p.Uniform("uShadowStrength[1]")}, p.Uniform("uAboveViewProj"),
             p.Uniform("uContact")};
    // The depth maps sit on fixed texture units: 1 sun, 2 moon, 3 the view from above.
    GLint current = 0;
    glGetIntegerv(GL_CURRENT_PROGRAM, &current);
    glUseProgram(p.id());
    glUniform1i(p.Uniform("uShadowMap[0]"), 1);
    glUniform1i(p.Uniform("uShadowMap[1]"), 2);
    glUniform1i(p.Uniform("uAboveMap"), 3);
    glUseProgram(static_cast<GLuint>(current));
    litFailed_ &= ~bit;
    return true;
}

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
    glDeleteFramebuffers(1, &shadowFbo_);
    glDeleteTextures(3, shadowTex_);
    for (Target& t : targets_) FreeTarget(t);
    targets_.clear();
    shadowFbo_ = shadowTex_[0] = shadowTex_[1] = shadowTex_[2] = 0;
    for (LitProgram& lit : lit_) lit.program.Release();
    sky_.Release();
    warp_.Release();
    depth_.Release();
    ready_ = false;
}

bool SceneRenderer::Init(std::string* error) {
    // The plainest and the fullest variant now, so a fault in the shader's
    // text shows at start-up; the others when a frame first asks for them.
    if (!BuildLit(0, error) || !BuildLit(kLitVariants - 1, error)) return false;
    if (!sky_.Build(kSkyVertex, kSkyFragment, error) || !depth_.Build(LitVertex(false).c_str(), kDepthFragment, error) ||
        !warp_.Build(kWarpVertex, kWarpFragment, error))
        return false;
    warpColor1_ = warp_.Uniform("uColor1");
    warpColor2_ = warp_.Uniform("uColor2");
    warpAlpha_ = warp_.Uniform("uAlpha");
    warpTurn_ = warp_.Uniform("uTurn");
    warpAspect_ = warp_.Uniform("uAspect");
    depthViewProj_ = depth_.Uniform("uViewProj");
    depthCamPos_ = depth_.Uniform("uCamPos");
    depthBend_ = depth_.Uniform("uBend");
    glGenTextures(3, shadowTex_);
    for (int i = 0; i < 3; ++i) {
        glBindTexture(GL_TEXTURE_2D, shadowTex_[i]);
        glTexImage2D(GL_TEXTURE_2D, 0, GL_DEPTH_COMPONENT24, MapSize(i), MapSize(i), 0, GL_DEPTH_COMPONENT, GL_FLOAT,
                     nullptr);
        glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_LINEAR);
        glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_LINEAR);
        glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, GL_CLAMP_TO_EDGE);
        glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_T, GL_CLAMP_TO_EDGE);
        glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_COMPARE_MODE, GL_COMPARE_REF_TO_TEXTURE);
        glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_COMPARE_FUNC, GL_LEQUAL);
    }
    glBindTexture(GL_TEXTURE_2D, 0);
    glGenFramebuffers(1, &shadowFbo_);
    glBindFramebuffer(GL_FRAMEBUFFER, shadowFbo_);
    glFramebufferTexture2D(GL_FRAMEBUFFER, GL_DEPTH_ATTACHMENT, GL_TEXTURE_2D, shadowTex_[0], 0);
    glDrawBuffer(GL_NONE);
    glReadBuffer(GL_NONE);
    const bool complete = glCheckFramebufferStatus(GL_FRAMEBUFFER) == GL_FRAMEBUFFER_COMPLETE;
    glBindFramebuffer(GL_FRAMEBUFFER, 0);
    if (!complete) {
        *error = "the driver cannot render shadow maps (depth framebuffer incomplete)";
        return false;
    }
    skyInvViewProj_ = sky_.Uniform("uInvViewProj");
    skyTop_ = sky_.Uniform("uTop");
    skyBottom_ = sky_.Uniform("uBottom");
    skyLow_ = sky_.Uniform("uLow");
    skyHigh_ = sky_.Uniform("uHigh");
    skyFloor_ = sky_.Uniform("uFloor");

    glGenBuffers(1, &instanceVbo_);
    instanceCapacity_ = 1024;
    glBindBuffer(GL_ARRAY_BUFFER, instanceVbo_);
    glBufferData(GL_ARRAY_BUFFER, static_cast<GLsizeiptr>(instanceCapacity_ * sizeof(Instance)), nullptr, GL_STREAM_DRAW);
    for (int i = 0; i < kMeshes; ++i) {
        PrimitiveMesh pm = PrimitiveMesh::Build(kShapes[i].shape, kShapes[i].segments);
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
        for (int c = 0; c < kInstanceAttributes; ++c) {
            glEnableVertexAttribArray(2 + c);
            glVertexAttribDivisor(2 + c, 1);
        }
    }
    glBindVertexArray(0);
    glGenVertexArrays(1, &skyVao_);
    instances_.reserve(instanceCapacity_);
    items_.reserve(instanceCapacity_);
    batches_.reserve(256);
    ready_ = true;
    return true;
}

Camera* SceneRenderer::PickCamera(World& world) {
    RenderSystem* rs = world.FindSystem<RenderSystem>();
    Camera* best = nullptr;
    if (rs)
        for (Camera* c : rs->cameras())
            if (c->isActiveAndEnabled() && !c->targetTexture && (!best || c->depth > best->depth)) best = c;
    return best ? best : Camera::main();
}

int SceneRenderer::MeshIndex(const Mesh* mesh, Mat4* meshLocal) const {
    *meshLocal = Mat4(1.f);
    switch (mesh->shape()) {
        case MeshShape::Cube: return kCubeMesh;
        case MeshShape::Sphere: return kSphereMesh;
        case MeshShape::Capsule: return kCapsuleMesh;
        case MeshShape::Cylinder: return kCylinderMesh;
        case MeshShape::Plane: return kPlaneMesh;
        case MeshShape::Quad: return kQuadMesh;
        case MeshShape::Model: break;
    }
    const Bounds& b = mesh->bounds();
    *meshLocal = glm::scale(glm::translate(Mat4(1.f), b.center), glm::max(b.size(), Vec3(1e-3f)));
    return kCubeMesh;
}

void SceneRenderer::AddItem(const Mesh* mesh, const Material* material, const Mat4& toWorld, const Vec3& camPos) {
    if (IsWarpPattern(material)) {
        // Drawn over the whole view after the scene, whatever the plane's shape.
        warpPattern_.shown = true;
        warpPattern_.color1 = material->GetColor("_Color1");
        warpPattern_.color2 = material->GetColor("_Color2");
        warpPattern_.alpha = material->HasProperty("_Alpha") ? std::clamp(material->GetFloat("_Alpha"), 0.f, 1.f) : 1.f;
        warpPattern_.rotateSpeed = material->HasProperty("_RotateSpeed") ? material->GetFloat("_RotateSpeed") : 0.f;
        return;
    }
    Mat4 meshLocal;
    DrawItem& d = items_.emplace_back();
    d.mesh = MeshIndex(mesh, &meshLocal);
    d.color = SurfaceColor(material);
    d.emission = material ? material->GetColor("_EmissionColor") : Color::clear();
    // The standard material's "_Mode" 0 (opaque) or 1 (cutout) ignores the colour's alpha.
    const bool opaqueMode = material && material->HasProperty("_Mode") && material->GetFloat("_Mode") < 1.5f;
    d.transparent = (d.color.a < 0.999f && !opaqueMode) || (material && material->renderQueue >= 3000);
    d.model = toWorld * meshLocal;
    d.mirrored = glm::determinant(glm::mat3(d.model)) < 0.f;
    d.distance = glm::length(Vec3(d.model[3]) - camPos);
    if (d.mesh == kSphereMesh || d.mesh == kCapsuleMesh) {
        // The round outline's radius: half the largest axis of the unit-wide shape.
        const float radius =
            0.5f * std::max({glm::length(Vec3(d.model[0])), glm::length(Vec3(d.model[1])), glm::length(Vec3(d.model[2]))});
        if (radius * pixelsPerUnit_ <= kCoarseRadiusPixels * std::max(d.distance, 1e-3f)) d.mesh += kCoarseOffset;
    }
}

void SceneRenderer::DrawSky(const Mat4& viewProj, const Color& top, const Color& bottom) {
    // One colour (a camera clearing to a solid colour): the clear was the sky.
    if (top == bottom) return;
    const Mat4 inv = glm::inverse(viewProj);
    const float floor = SkyFloor(inv);
    if (floor >= 1.f) return;
    glUseProgram(sky_.id());
    glUniform1f(skyFloor_, floor);
    glUniformMatrix4fv(skyInvViewProj_, 1, GL_FALSE, glm::value_ptr(inv));
    glUniform3f(skyTop_, top.r, top.g, top.b);
    glUniform3f(skyBottom_, bottom.r, bottom.g, bottom.b);
    glUniform1f(skyLow_, SkyGradient::kBlendLow);
    glUniform1f(skyHigh_, SkyGradient::kBlendHigh);
    // At the far plane (depth 1, the cleared value): drawn where nothing nearer is.
    glDisable(GL_CULL_FACE);
    glDepthMask(GL_FALSE);
    glEnable(GL_DEPTH_TEST);
    glDepthFunc(GL_LEQUAL);
    glBindVertexArray(skyVao_);
    glDrawArrays(GL_TRIANGLES, 0, 6);
    glDepthFunc(GL_LESS);
    glDepthMask(GL_TRUE);
    ++drawCalls_;
}

bool SceneRenderer::DrawItem::SameBatch(const DrawItem& o) const {
    return mesh == o.mesh && transparent == o.transparent && mirrored == o.mirrored;
}

bool SceneRenderer::DrawItem::Before(const DrawItem& o) const {
    if (transparent != o.transparent) return !transparent;
    // Transparent: far to near, so nearer layers blend over farther ones.
    if (transparent) return distance > o.distance;
    if (mesh != o.mesh) return mesh < o.mesh;
    if (mirrored != o.mirrored) return !mirrored;
    auto key = [](const DrawItem& d) {
        return std::tie(d.color.r, d.color.g, d.color.b, d.color.a, d.emission.r, d.emission.g, d.emission.b);
    };
    return key(*this) < key(o);
}

void SceneRenderer::CullFaces(const DrawItem& d, bool viewTurnsFaces) {
    // Planes and quads are two-sided.
    if (d.mesh >= kFirstOpenMesh) {
        glDisable(GL_CULL_FACE);
        return;
    }
    glEnable(GL_CULL_FACE);
    glCullFace(GL_BACK);
    glFrontFace(viewTurnsFaces != d.mirrored ? GL_CCW : GL_CW);
}

void SceneRenderer::BindInstances(int firstInstance) const {
    const size_t offset = static_cast<size_t>(firstInstance) * sizeof(Instance);
    for (int c = 0; c < 4; ++c)
        glVertexAttribPointer(2 + c, 4, GL_FLOAT, GL_FALSE, sizeof(Instance), reinterpret_cast<void*>(offset + sizeof(Vec4) * c));
    for (int c = 0; c < 3; ++c)
        glVertexAttribPointer(6 + c, 3, GL_FLOAT, GL_FALSE, sizeof(Instance),
                              reinterpret_cast<void*>(offset + offsetof(Instance, normal) + sizeof(Vec3) * c));
    glVertexAttribPointer(9, 4, GL_FLOAT, GL_FALSE, sizeof(Instance), reinterpret_cast<void*>(offset + offsetof(Instance, color)));
    glVertexAttribPointer(10, 3, GL_FLOAT, GL_FALSE, sizeof(Instance),
                          reinterpret_cast<void*>(offset + offsetof(Instance, emission)));
}

void SceneRenderer::ShadowPass(int index, const Vec3& dir, const Vec3& camPos, const Vec3& camForward, const Vec2& bend) {
    // A square of the ground ahead of the camera, where the runner and the
    // track before it are; seen along the light's direction.
    Vec3 ahead(camForward.x, 0.f, camForward.z);
    ahead = glm::length(ahead) > 1e-4f ? glm::normalize(ahead) : Vec3(0.f, 0.f, 1.f);
    const Vec3 centre = Vec3(camPos.x, 0.f, camPos.z) + ahead * (kShadowRadius * 0.7f);
    const Vec3 up = std::abs(dir.y) > 0.99f ? Vec3(0.f, 0.f, 1.f) : Vec3(0.f, 1.f, 0.f);
    const Mat4 view = glm::lookAt(centre - dir * 120.f, centre, up);
    lightViewProj_[index] = glm::ortho(-kShadowRadius, kShadowRadius, -kShadowRadius, kShadowRadius, 1.f, 260.f) * view;

    glBindFramebuffer(GL_FRAMEBUFFER, shadowFbo_);
    glFramebufferTexture2D(GL_FRAMEBUFFER, GL_DEPTH_ATTACHMENT, GL_TEXTURE_2D, shadowTex_[index], 0);
    glViewport(0, 0, MapSize(index), MapSize(index));
    glDepthMask(GL_TRUE);
    glClear(GL_DEPTH_BUFFER_BIT);
    glUseProgram(depth_.id());
    glUniformMatrix4fv(depthViewProj_, 1, GL_FALSE, glm::value_ptr(lightViewProj_[index]));
    glUniform3f(depthCamPos_, camPos.x, camPos.y, camPos.z);
    glUniform2f(depthBend_, bend.x, bend.y);
    glEnable(GL_POLYGON_OFFSET_FILL);
    glPolygonOffset(1.5f, 2.f);
    const bool turns = TurnsFaces(lightViewProj_[index]);
    for (const Batch& b : batches_) {
        if (b.item->transparent) continue;
        const GpuMesh& g = meshes_[b.item->mesh];
        CullFaces(*b.item, turns);
        glBindVertexArray(g.vao);
        BindInstances(b.firstInstance);
        glDrawElementsInstanced(GL_TRIANGLES, g.indexCount, GL_UNSIGNED_INT, nullptr, b.count);
        ++drawCalls_;
    }
    glDisable(GL_POLYGON_OFFSET_FILL);
    glDisable(GL_CULL_FACE);
    glBindFramebuffer(GL_FRAMEBUFFER, target_ != 0 ? target_ : viewFbo_);
}

void SceneRenderer::Draw(World& world, int width, int height, const std::vector<const Texture*>* shownTargets) {
    times_ = {};
    overlayPending_ = false;
    PassClock clock(timing_);
    // The framebuffer bound now is where the window's view goes (the window's
    // own, or the front end's multisampled one).
    GLint bound = 0;
    glGetIntegerv(GL_DRAW_FRAMEBUFFER_BINDING, &bound);
    viewFbo_ = static_cast<GLuint>(bound);
    DrawTargets(world, shownTargets);
    clock.Lap(times_.targets);
    DrawView(world, PickCamera(world), width, height);
}

void SceneRenderer::FreeTarget(Target& t) {
    glDeleteFramebuffers(1, &t.fbo);
    glDeleteTextures(1, &t.color);
    glDeleteRenderbuffers(1, &t.depth);
    t = {};
}

SceneRenderer::Target* SceneRenderer::TargetFor(const std::shared_ptr<Texture>& texture) {
    for (Target& t : targets_)
        if (t.texture.lock() == texture) return &t;
    if (texture->width <= 0 || texture->height <= 0) return nullptr;
    Target& t = targets_.emplace_back();
    t.texture = texture;
    t.width = texture->width;
    t.height = texture->height;
    glGenTextures(1, &t.color);
    glBindTexture(GL_TEXTURE_2D, t.color);
    glTexImage2D(GL_TEXTURE_2D, 0, GL_RGBA8, t.width, t.height, 0, GL_RGBA, GL_UNSIGNED_BYTE, nullptr);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_LINEAR);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_LINEAR);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, GL_CLAMP_TO_EDGE);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_T, GL_CLAMP_TO_EDGE);
    glBindTexture(GL_TEXTURE_2D, 0);
    glGenRenderbuffers(1, &t.depth);
    glBindRenderbuffer(GL_RENDERBUFFER, t.depth);
    glRenderbufferStorage(GL_RENDERBUFFER, GL_DEPTH_COMPONENT24, t.width, t.height);
    glBindRenderbuffer(GL_RENDERBUFFER, 0);
    glGenFramebuffers(1, &t.fbo);
    glBindFramebuffer(GL_FRAMEBUFFER, t.fbo);
    glFramebufferTexture2D(GL_FRAMEBUFFER, GL_COLOR_ATTACHMENT0, GL_TEXTURE_2D, t.color, 0);
    glFramebufferRenderbuffer(GL_FRAMEBUFFER, GL_DEPTH_ATTACHMENT, GL_RENDERBUFFER, t.depth);
    t.complete = glCheckFramebufferStatus(GL_FRAMEBUFFER) == GL_FRAMEBUFFER_COMPLETE;
    glBindFramebuffer(GL_FRAMEBUFFER, 0);
    return &t;
}

void SceneRenderer::DrawTargets(World& world, const std::vector<const Texture*>* shownTargets) {
    RenderSystem* rs = world.FindSystem<RenderSystem>();
    if (!rs || !ready_) return;
    // The targets of a scene that was unloaded go with it.
    for (Target& t : targets_)
        if (t.texture.expired()) FreeTarget(t);
    targets_.erase(std::remove_if(targets_.begin(), targets_.end(), [](const Target& t) { return t.fbo == 0; }),
                   targets_.end());
    for (Camera* c : rs->cameras()) {
        if (!c->isActiveAndEnabled() || !c->targetTexture || !c->targetTexture->renderTarget) continue;
        if (shownTargets && std::find(shownTargets->begin(), shownTargets->end(), c->targetTexture.get()) ==
                                shownTargets->end())
            continue;
        Target* t = TargetFor(c->targetTexture);
        if (!t || !t->complete) continue;
        target_ = t->fbo;
        glBindFramebuffer(GL_FRAMEBUFFER, target_);
        DrawView(world, c, t->width, t->height);
        t->drawn = true;
    }
    target_ = 0;
    glBindFramebuffer(GL_FRAMEBUFFER, viewFbo_);
}

GLuint SceneRenderer::TargetTexture(const Texture& texture) const {
    for (const Target& t : targets_)
        if (t.texture.lock().get() == &texture && t.drawn) return t.color;
    return 0;
}

void SceneRenderer::DrawView(World& world, Camera* cam, int width, int height) {
    drawCalls_ = 0;
    triangles_ = 0;
    // Only the window's view is timed by pass.
    PassClock clock(timing_ && target_ == 0);
    glViewport(0, 0, width, height);
    RenderSystem& rs = world.GetSystem<RenderSystem>();
    const SkyGradient sky = SkyGradient::From(rs.settings(), cam);
    glDepthMask(GL_TRUE);
    if (!ready_ || !cam || width <= 0 || height <= 0) {
        glClearColor(sky.top.r, sky.top.g, sky.top.b, 1.f);
        glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
        return;
    }
    const float aspect = static_cast<float>(width) / static_cast<float>(height);
    const Mat4 projection = cam->projectionMatrix(aspect);
    const Mat4 viewProj = projection * cam->worldToCameraMatrix();
    // Cleared to the sky's horizon colour, which it keeps wherever the sky
    // has not begun to turn: the sky is drawn over the band above that only
    // (DrawSky), where nothing else covers it.
    glClearColor(sky.bottom.r, sky.bottom.g, sky.bottom.b, 1.f);
    glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
    clock.Lap(times_.clear);

    const Vec3 camPos = cam->transform().position();
    const float side = Shader::GetGlobalFloat(kSideGlobal), back = Shader::GetGlobalFloat(kBackGlobal);
    const RenderSettingsState& s = rs.settings();
    // Past a linear fog's end a surface is all fog, the sky's horizon colour: not drawn.
    const float farDistance = s.fog && s.fogMode == FogMode::Linear ? s.fogEndDistance : cam->farClipPlane;
    const ViewCull cull(viewProj, camPos, side, back, farDistance);
    // Pixels of the view's height per world unit at one unit's distance.
    pixelsPerUnit_ = 0.5f * static_cast<float>(height) * std::abs(projection[1][1]);

    items_.clear();
    culled_ = 0;
    warpPattern_.shown = false;
    for (Renderer* r : rs.renderers()) {
        if (!r->isActiveAndEnabled()) continue;
        const Mesh* mesh = r->mesh();
        if (!mesh) continue;
        if (!(cam->cullingMask & (1 << (r->gameObject().layer() & 31)))) continue;
        // The world matrix once, for the box and the draw (it is worked out up the hierarchy).
        const Mat4 toWorld = r->transform().localToWorldMatrix();
        if (!cull.Visible(WorldBounds(mesh->bounds(), toWorld))) {
            ++culled_;
            continue;
        }
        const auto* skin = dynamic_cast<const SkinnedMeshRenderer*>(r);
        if (!skin || skin->parts.empty()) {
            AddItem(mesh, r->sharedMaterial().get(), toWorld, camPos);
            continue;
        }
        // Each part follows its bone (rigid skinning).
        const auto& slots = skin->sharedMaterials();
        for (const SkinPart& part : skin->parts) {
            const Transform* bone =
                part.bone >= 0 && static_cast<size_t>(part.bone) < skin->bones.size() ? skin->bones[part.bone].get() : nullptr;
            const Mesh* partMesh = bone ? Mesh::Find(part.meshName) : nullptr;
            if (!partMesh) continue;
            const Material* m = part.materialSlot >= 0 && static_cast<size_t>(part.materialSlot) < slots.size()
                                    ? slots[part.materialSlot].get()
                                    : r->sharedMaterial().get();
            AddItem(partMesh, m, bone->localToWorldMatrix() * part.bind, camPos);
        }
    }
    const auto& matrices = rs.instanceMatrices();
    for (const InstancedDraw& d : rs.instancedDraws()) {
        if (!d.mesh || d.count <= 0) continue;
        for (int k = 0; k < d.count; ++k) {
            const Mat4& m = matrices[static_cast<size_t>(d.firstMatrix + k)];
            if (!cull.Visible(WorldBounds(d.mesh->bounds(), m))) {
                ++culled_;
                continue;
            }
            AddItem(d.mesh, d.material.get(), m, camPos);
        }
    }
    if (items_.empty()) {
        clock.Lap(times_.prepare);
        DrawSky(viewProj, sky.top, sky.bottom);
        clock.Lap(times_.sky);
        WarpOrDefer(aspect);
        return;
    }

    // One instanced draw per run of equal mesh and surface; transparent ones in depth order.
    std::sort(items_.begin(), items_.end(), [](const DrawItem& a, const DrawItem& b) { return a.Before(b); });
    instances_.clear();
    batches_.clear();
    for (const DrawItem& d : items_) {
        Instance& in = instances_.emplace_back();
        in.model = d.model;
        const glm::mat3 n = glm::transpose(glm::inverse(glm::mat3(d.model)));
        in.normal[0] = n[0];
        in.normal[1] = n[1];
        in.normal[2] = n[2];
        // Surface colours go to the shader in linear light; opaque ones at full alpha.
        const Color c = Shading::ToLinear(d.color), e = Shading::ToLinear(d.emission);
        in.color = Vec4(c.r, c.g, c.b, d.transparent ? d.color.a : 1.f);
        in.emission = Vec3(e.r, e.g, e.b);
        if (batching_ && !batches_.empty() && batches_.back().item->SameBatch(d)) {
            ++batches_.back().count;
        } else {
            batches_.push_back({&d, static_cast<int>(instances_.size()) - 1, 1});
        }
    }

    glBindBuffer(GL_ARRAY_BUFFER, instanceVbo_);
    if (instances_.size() > instanceCapacity_) instanceCapacity_ = std::max(instances_.size(), instanceCapacity_ * 2);
    // Orphans last frame's storage so the driver need not wait for it.
    glBufferData(GL_ARRAY_BUFFER, static_cast<GLsizeiptr>(instanceCapacity_ * sizeof(Instance)), nullptr, GL_STREAM_DRAW);
    glBufferSubData(GL_ARRAY_BUFFER, 0, static_cast<GLsizeiptr>(instances_.size() * sizeof(Instance)), instances_.data());
    clock.Lap(times_.prepare);

    glEnable(GL_DEPTH_TEST);
    glDepthFunc(GL_LESS);
    glDisable(GL_CULL_FACE);
    const Shading::Lighting light = Shading::SceneLighting(rs);
    const Light* shadowing[2] = {light.sunLight, light.moonLight};
    const Vec3 lightDir[2] = {light.sunDir, light.moonDir};
    for (int i = 0; i < 2; ++i) {
        const Light* l = shadowing[i];
        // A light at or below the horizon shines only on faces turned away
        // from the sky: the ground and the tops its shadows would fall on get
        // none of it, so it casts none (at noon the moon, at night the sun).
        const bool aboveHorizon = lightDir[i].y < 0.f;
        shadowStrength_[i] = l && l->shadows != LightShadows::None && l->intensity > 0.f && aboveHorizon
                                 ? std::clamp(l->shadowStrength, 0.f, 1.f)
                                 : 0.f;
        // A camera's picture in the UI is small: no shadows there.
        if (target_ != 0) shadowStrength_[i] = 0.f;
        if (shadowStrength_[i] > 0.f) ShadowPass(i, lightDir[i], camPos, cam->transform().forward(), Vec2(side, back));
    }
    clock.Lap(times_.shadow);
    contact_ = RenderSettings::ambientOcclusion(s) && target_ == 0;
    if (contact_) ShadowPass(kAboveMap, Vec3(0.f, -1.f, 0.f), camPos, cam->transform().forward(), Vec2(side, back));
    clock.Lap(times_.contact);
    glViewport(0, 0, width, height);

    const int fogMode = !s.fog ? 0 : s.fogMode == FogMode::Linear ? 1 : s.fogMode == FogMode::Exponential ? 2 : 3;
    const int variant = (shadowStrength_[0] > 0.f ? 1 : 0) | (shadowStrength_[1] > 0.f ? 2 : 0) | (contact_ ? 4 : 0) |
                        (fogMode << kFogShift);
    if (lit_[variant].program.id() == 0) {
        // The same text as the variants built at start-up with other #defines:
        // not expected to fail; if it does, the sky alone, and one line.
        const bool tried = litFailed_ & (1u << variant);
        if (std::string error; !BuildLit(variant, &error)) {
            if (!tried) Log::Error("scene shader variant " + std::to_string(variant) + ": " + error);
            DrawSky(viewProj, sky.top, sky.bottom);
            return;
        }
    }
    const LitUniforms& u = lit_[variant].u;
    glUseProgram(lit_[variant].program.id());
    glUniformMatrix4fv(u.viewProj, 1, GL_FALSE, glm::value_ptr(viewProj));
    glUniform3f(u.moonDir, light.moonDir.x, light.moonDir.y, light.moonDir.z);
    glUniform3f(u.moonColor, light.moon.r, light.moon.g, light.moon.b);
    for (int i = 0; i < 2; ++i) {
        glUniformMatrix4fv(u.lightViewProj[i], 1, GL_FALSE, glm::value_ptr(lightViewProj_[i]));
        glUniform1f(u.shadowStrength[i], shadowStrength_[i]);
    }
    glUniformMatrix4fv(u.aboveViewProj, 1, GL_FALSE, glm::value_ptr(lightViewProj_[kAboveMap]));
    glUniform1f(u.contact, contact_ ? kContactStrength : 0.f);
    for (int i = 0; i < 3; ++i) {
        glActiveTexture(GL_TEXTURE1 + i);
        glBindTexture(GL_TEXTURE_2D, shadowTex_[i]);
    }
    glActiveTexture(GL_TEXTURE0);
    glUniform3f(u.camPos, camPos.x, camPos.y, camPos.z);
    glUniform2f(u.bend, side, back);
    glUniform3f(u.sunDir, light.sunDir.x, light.sunDir.y, light.sunDir.z);
    glUniform3f(u.sunColor, light.sun.r, light.sun.g, light.sun.b);
    glUniform3f(u.ambient, light.ambient.r, light.ambient.g, light.ambient.b);
    glUniform1f(u.exposure, Shading::kExposure);
    glUniform3f(u.fogParams, s.fogStartDistance, s.fogEndDistance, s.fogDensity);
    glUniform3f(u.fogColor, s.fogColor.r, s.fogColor.g, s.fogColor.b);

    // Opaque batches first (sorted before the transparent ones), written
    // whole: no blending, so a tint's alpha does not show what lies behind.
    const auto firstTransparent =
        std::find_if(batches_.begin(), batches_.end(), [](const Batch& b) { return b.item->transparent; });
    glDisable(GL_BLEND);
    DrawBatches(batches_.begin(), firstTransparent, viewProj);
    clock.Lap(times_.opaque);

    // The sky after them, behind them: its fragments where something was drawn fail the depth test.
    DrawSky(viewProj, sky.top, sky.bottom);
    clock.Lap(times_.sky);

    if (firstTransparent != batches_.end()) {
        glUseProgram(lit_[variant].program.id());
        glEnable(GL_BLEND);
        glBlendFunc(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA);
        glDepthMask(GL_FALSE);
        DrawBatches(firstTransparent, batches_.end(), viewProj);
        glDepthMask(GL_TRUE);
    }
    WarpOrDefer(aspect);
    clock.Lap(times_.transparent);
    glEnable(GL_BLEND);
    glDisable(GL_CULL_FACE);
    glFrontFace(GL_CCW);
    glBindVertexArray(0);
}

void SceneRenderer::WarpOrDefer(float aspect) {
    if (deferOverlay_ && target_ == 0) {
        overlayPending_ = warpPattern_.shown;
        return;
    }
    DrawWarp(aspect);
}

void SceneRenderer::DrawScreenOverlay(int width, int height) {
    if (!overlayPending_ || width <= 0 || height <= 0) return;
    overlayPending_ = false;
    PassClock clock(timing_);
    glViewport(0, 0, width, height);
    DrawWarp(static_cast<float>(width) / static_cast<float>(height));
    glBindVertexArray(0);
    clock.Lap(times_.overlay);
}

void SceneRenderer::DrawWarp(float aspect) {
    if (!warpPattern_.shown || warpPattern_.alpha <= 0.f) return;
    const Warp& w = warpPattern_;
    glUseProgram(warp_.id());
    glUniform3f(warpColor1_, w.color1.r, w.color1.g, w.color1.b);
    glUniform3f(warpColor2_, w.color2.r, w.color2.g, w.color2.b);
    glUniform1f(warpAlpha_, w.alpha);
    // The spin speed in degrees per second of game time.
    const double turn = std::fmod(Time::timeAsDouble() * static_cast<double>(w.rotateSpeed), 360.0);
    glUniform1f(warpTurn_, static_cast<float>(turn * 3.14159265358979323846 / 180.0));
    glUniform1f(warpAspect_, aspect);
    glDisable(GL_DEPTH_TEST);
    glDisable(GL_CULL_FACE);
    glEnable(GL_BLEND);
    glBlendFunc(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA);
    glBindVertexArray(skyVao_);
    glDrawArrays(GL_TRIANGLES, 0, 3);
    glEnable(GL_DEPTH_TEST);
    ++drawCalls_;
}

void SceneRenderer::DrawBatches(std::vector<Batch>::const_iterator begin, std::vector<Batch>::const_iterator end,
                                const Mat4& viewProj) {
    const bool turns = TurnsFaces(viewProj);
    for (auto b = begin; b != end; ++b) {
        const DrawItem& d = *b->item;
        const GpuMesh& g = meshes_[d.mesh];
        CullFaces(d, turns);
        glBindVertexArray(g.vao);
        BindInstances(b->firstInstance);
        glDrawElementsInstanced(GL_TRIANGLES, g.indexCount, GL_UNSIGNED_INT, nullptr, b->count);
        ++drawCalls_;
        triangles_ += static_cast<long long>(g.indexCount / 3) * b->count;
    }
}

}  // namespace engine
