#pragma once
// Draws a World's 3D scene with OpenGL 3.3 from its RenderSystem, after the
// frame's Step has returned (the front end owns the GL context; the World
// holds no GL state):
//   camera   the enabled camera of highest depth (else Camera::main()), full window;
//   sky      a two-colour gradient (SkyGradient) behind everything;
//   objects  every enabled renderer on an active object in the camera's
//            culling mask, as its mesh (placeholder models: a box of their
//            bounds) in its slot-0 material colour ("_BaseColor" when the
//            material has it, else "_Color") plus "_EmissionColor";
//            then this frame's Graphics::DrawMeshInstanced calls, one
//            glDrawElementsInstanced each;
//   light    Lambert from the sun (RenderSettings' sun, else the first
//            enabled directional light) plus the ambient colour;
//   fog      linear, exponential or exponential squared by view distance;
//   bend     each vertex moves by side * dz^2 in x and back * dz^2 in y,
//            dz = world z - camera z, side/back the globals
//            "_SideWay_Strength"/"_Backward_Strength" (the track's formula).
// Colours are used as given (no sRGB conversion). Opaque draws first, then
// materials with alpha below 1 or render queue 3000+ blended without depth
// writes. Draw lists and the instance buffer keep their capacity: a steady
// frame allocates nothing.
#include <string>
#include <vector>

#include <epoxy/gl.h>

#include "engine/core/Transform.h"
#include "engine/platform/sdl/GlProgram.h"
#include "engine/render/Color.h"

namespace engine {

class Camera;
class Mesh;
class World;

class SceneRenderer {
public:
    static constexpr const char* kSideGlobal = "_SideWay_Strength";
    static constexpr const char* kBackGlobal = "_Backward_Strength";

    SceneRenderer() = default;
    ~SceneRenderer();
    SceneRenderer(const SceneRenderer&) = delete;
    SceneRenderer& operator=(const SceneRenderer&) = delete;

    bool Init(std::string* error);
    void Release();
    // Draws into the current framebuffer of size width x height pixels.
    void Draw(World& world, int width, int height);

    // The camera Draw uses.
    static Camera* PickCamera(World& world);
    int lastDrawCalls() const { return drawCalls_; }

private:
    struct GpuMesh {
        GLuint vao = 0, vbo = 0, ibo = 0;
        GLsizei indexCount = 0;
    };
    struct DrawItem {
        int mesh = 0;  // index into meshes_
        Mat4 meshLocal{1.f};
        Color color;
        Color emission;
        int firstInstance = 0;
        int instanceCount = 1;
        bool transparent = false;
    };

    int MeshIndex(const Mesh* mesh, Mat4* meshLocal) const;
    void AddDraw(const Mesh* mesh, const class Material* material, int firstInstance, int count);
    void DrawSky(const Mat4& viewProj, const Color& top, const Color& bottom);

    GlProgram lit_;
    GlProgram sky_;
    GLuint skyVao_ = 0;
    GLuint instanceVbo_ = 0;
    size_t instanceCapacity_ = 0;
    GpuMesh meshes_[6];
    std::vector<Mat4> instances_;
    std::vector<DrawItem> items_;
    int drawCalls_ = 0;
    bool ready_ = false;

    struct LitUniforms {
        GLint viewProj, meshLocal, camPos, bend, color, emission, sunDir, sunColor, ambient, fogMode, fogParams, fogColor, exposure;
    } u_{};
    GLint skyInvViewProj_ = -1, skyTop_ = -1, skyBottom_ = -1, skyLow_ = -1, skyHigh_ = -1;
};

}  // namespace engine
