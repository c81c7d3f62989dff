#pragma once
// Draws a World's 3D scene with OpenGL 3.3 from its RenderSystem, after the
// frame's Step has returned (the front end owns the GL context; the World
// holds no GL state):
//   camera   the enabled camera of highest depth without a target texture
//            (else Camera::main()), full window;
//   targets  first, every active camera with a render target that the UI
//            shows draws the same way, without shadows, into that texture's
//            own framebuffer (TargetTexture gives the UI its colour texture;
//            rows bottom first, as GL keeps them);
//   sky      the lighting's two-colour gradient (SkyGradient) behind everything:
//            the view is cleared to its horizon colour, and the band above
//            where it starts to turn is drawn after the opaque batches with the
//            depth test, so the pixels they cover cost no sky shading;
//   objects  every enabled renderer on an active object in the camera's
//            culling mask, as its mesh (placeholder models: a box of their
//            bounds) in its slot-0 material colour ("_BaseColor" when the
//            material has it, else "_Color") plus "_EmissionColor", and
//            every matrix of this frame's Graphics::DrawMeshInstanced calls;
//   culling  boxes outside the bent view frustum, or wholly past a linear
//            fog's end, are not drawn (ViewCull);
//   faces    closed meshes (box, sphere, capsule, cylinder) without the faces
//            turned away from the camera; planes and quads two-sided;
//   detail   a sphere or capsule small on screen (outline radius up to 30
//            pixels) with half the faces around;
//   batches  everything of one mesh (and facing, opaque or not) is one
//            glDrawElementsInstanced, whatever renderer, call or surface it
//            came from; each instance carries its model and normal matrix and
//            its surface (colour, emission); transparent items batch only
//            with their neighbours in far-to-near order;
//   light    Lambert from the sun and the moon plus the ambient colour in
//            linear light, exposure, tone curve and sRGB encoding (Shading);
//            per vertex while no shadow or contact shade is drawn (a flat
//            face's colour is its corners'), else per fragment;
//   shadows  per light with shadows on, a depth map of the opaque batches
//            over the ground ahead of the camera, 3x3 filtered;
//   fog      linear, exponential or exponential squared by view distance,
//            towards the fog colour as given (the sky's horizon colour);
//   bend     each vertex moves by side * dz^2 in x and back * dz^2 in y,
//            dz = world z - camera z, side/back the globals
//            "_SideWay_Strength"/"_Backward_Strength" (the track's formula).
// Opaque batches first, unblended at full alpha, then the sky, then materials
// with alpha below 1 (unless their "_Mode" is 0 opaque or 1 cutout) or render
// queue 3000+, sorted far to near by their origin's distance and blended
// without depth writes. Draw lists and the instance buffer keep their capacity: a
// steady frame allocates nothing.
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include <epoxy/gl.h>

#include "engine/core/Transform.h"
#include "engine/platform/sdl/GlProgram.h"
#include "engine/render/Color.h"

namespace engine {

class Camera;
class Mesh;
struct Texture;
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
    // `shownTargets`: the render targets the UI showed last frame; only their
    // cameras draw (none given: every active target camera).
    void Draw(World& world, int width, int height, const std::vector<const Texture*>* shownTargets = nullptr);

    // The camera Draw uses for the window.
    static Camera* PickCamera(World& world);
    // The colour texture a render target was last drawn into; 0 before its first draw.
    GLuint TargetTexture(const Texture& texture) const;
    // Of the last Draw: GL draw calls (the sky included), and objects left out by culling.
    int lastDrawCalls() const { return drawCalls_; }
    // Of the last Draw: triangles of the view's lit draws (neither the shadow maps nor the sky).
    long long lastTriangles() const { return triangles_; }
    int lastCulled() const { return culled_; }
    // Off: one draw per object (for measuring what batching saves).
    void SetBatching(bool on) { batching_ = on; }
    // Shadow strength of the sun (0) and the moon (1) in the last Draw; 0: no shadow drawn.
    float lastShadowStrength(int light) const { return shadowStrength_[light & 1]; }
    // Whether the last Draw darkened contact areas (the ambient-occlusion setting).
    bool lastContactShade() const { return contact_; }

    // Milliseconds of each pass of the last Draw while pass timing is on. Each
    // pass then ends with glFinish, so its figure is the time the driver took to
    // finish that pass's work: a profile, slower than a frame without it.
    struct PassTimes {
        double targets = 0;      // the cameras drawing into the UI's pictures
        double clear = 0;        // the view's depth clear
        double prepare = 0;      // gathering, culling, sorting, the instance upload (CPU)
        double shadow = 0;       // the sun's and the moon's depth maps
        double contact = 0;      // the top-down depth map of the contact shade
        double opaque = 0;
        double sky = 0;
        double transparent = 0;
        double overlay = 0;      // the warp pattern, when drawn after the resolve
    };
    void SetPassTiming(bool on) { timing_ = on; }

    // On: the window's view leaves the warp pattern, a full-view overlay, for
    // DrawScreenOverlay, which the front end calls on the window's own pixels
    // after the multisample resolve. Blended once per pixel instead of once
    // per sample it gives the same picture (the resolve averages, the blend
    // is affine), for a quarter of the work.
    void SetDeferredOverlay(bool on) { deferOverlay_ = on; }
    // The overlay the last Draw left, into the framebuffer bound now.
    void DrawScreenOverlay(int width, int height);
    const PassTimes& lastPassTimes() const { return times_; }

private:
    struct GpuMesh {
        GLuint vao = 0, vbo = 0, ibo = 0;
        GLsizei indexCount = 0;
    };
    // One object (or one matrix of an instanced call) to draw.
    struct DrawItem {
        int mesh = 0;  // index into meshes_
        Color color;
        Color emission;
        bool transparent = false;
        bool mirrored = false;  // placed with a negative determinant: its faces wind the other way
        float distance = 0.f;  // of the origin from the camera
        Mat4 model{1.f};       // mesh placement included

        bool SameBatch(const DrawItem& o) const;
        // Draw order: opaque by batch key, then transparent far to near.
        bool Before(const DrawItem& o) const;
    };
    struct Instance {
        Mat4 model;
        Vec3 normal[3];  // columns of the normal matrix
        Vec4 color;      // linear rgb, alpha (1 for an opaque item)
        Vec3 emission;   // linear
    };
    // 4 model columns, 3 normal columns, the colour and the emission.
    static constexpr int kInstanceAttributes = 9;
    struct Batch {
        const DrawItem* item;
        int firstInstance;
        int count;
    };

    // Texels per side of the sun's and the moon's shadow maps, and of the
    // top-down map of the contact shade (whose taps are texels apart).
    static constexpr int kShadowSize = 1024;
    static constexpr int kContactMapSize = 2048;
    static constexpr int MapSize(int map) { return map == kAboveMap ? kContactMapSize : kShadowSize; }
    static constexpr float kShadowRadius = 55.f;  // half the side of the lit square, world units
    static constexpr float kContactStrength = 0.85f;  // share of ambient light taken at full contact

    // A camera's render target: its framebuffer, colour texture and depth buffer.
    struct Target {
        std::weak_ptr<const Texture> texture;  // held by its camera; gone with the scene
        int width = 0, height = 0;
        GLuint fbo = 0, color = 0, depth = 0;
        bool complete = false;
        bool drawn = false;
    };
    Target* TargetFor(const std::shared_ptr<Texture>& texture);
    void FreeTarget(Target& t);
    void DrawTargets(World& world, const std::vector<const Texture*>* shownTargets);
    // One camera's view into the framebuffer bound now (target_).
    void DrawView(World& world, Camera* cam, int width, int height);

    int MeshIndex(const Mesh* mesh, Mat4* meshLocal) const;
    static constexpr int kMeshes = 8;
    // Closed meshes (those before kFirstOpenMesh in meshes_) show only the faces
    // turned towards the camera: the ones turned away lie behind them, and
    // drawing them cost as many fragments again. Their faces wind clockwise
    // seen from outside (PrimitiveMesh); on screen that stays clockwise
    // through a view and projection whose determinant is negative (the
    // light's views) and turns round through one whose determinant is positive
    // (the cameras', whose view turns the world's handedness), and a mirrored
    // placement turns it once more.
    static constexpr int kFirstOpenMesh = 6;
    static void CullFaces(const DrawItem& d, bool viewTurnsFaces);
    void BindInstances(int firstInstance) const;
    // Depth of the opaque batches seen from light `index` along `dir`, into its map
    // (kAboveMap: straight down, for the contact shade).
    void ShadowPass(int index, const Vec3& dir, const Vec3& camPos, const Vec3& camForward, const Vec2& bend);
    void AddItem(const Mesh* mesh, const class Material* material, const Mat4& toWorld, const Vec3& camPos);
    void DrawSky(const Mat4& viewProj, const Color& top, const Color& bottom);
    // The full-view warp pattern over everything drawn, when a renderer of
    // this frame carries it.
    void DrawWarp(float aspect);
    // DrawWarp now, or left for DrawScreenOverlay.
    void WarpOrDefer(float aspect);

    struct LitUniforms {
        GLint viewProj, camPos, bend, sunDir, sunColor, ambient, fogParams, fogColor, exposure, moonDir,
            moonColor, lightViewProj[2], shadowStrength[2], aboveViewProj, contact;
    };
    struct LitProgram {
        GlProgram program;
        LitUniforms u{};
    };
    // Draws batches [begin, end) with the lit program in use.
    void DrawBatches(std::vector<Batch>::const_iterator begin, std::vector<Batch>::const_iterator end,
                     const Mat4& viewProj);
    // Indexed by feature bits: 1 the sun's shadow, 2 the moon's, 4 the contact
    // shade, and the fog mode times 8; each built when first drawn with.
    static constexpr int kLitVariants = 32;
    LitProgram lit_[kLitVariants];
    bool BuildLit(int variant, std::string* error);
    uint32_t litFailed_ = 0;  // a bit per variant whose build failed
    GlProgram sky_;
    GlProgram warp_;
    // This frame's warp pattern: a material with "_Color1" and "_Color2".
    struct Warp {
        bool shown = false;
        Color color1, color2;
        float alpha = 0.f, rotateSpeed = 0.f;
    } warpPattern_;
    bool deferOverlay_ = false, overlayPending_ = false;
    GLint warpColor1_ = -1, warpColor2_ = -1, warpAlpha_ = -1, warpTurn_ = -1, warpAspect_ = -1;
    GlProgram depth_;
    GLuint shadowFbo_ = 0;
    GLuint target_ = 0;   // a camera's render target being drawn (0: the window's view)
    GLuint viewFbo_ = 0;  // the framebuffer the window's view draws into (0: the window itself)
    std::vector<Target> targets_;
    // Depth maps: 0 the sun's, 1 the moon's, 2 the view from straight above (contact shade).
    static constexpr int kAboveMap = 2;
    GLuint shadowTex_[3] = {0, 0, 0};
    Mat4 lightViewProj_[3]{Mat4(1.f), Mat4(1.f), Mat4(1.f)};
    float shadowStrength_[2] = {0.f, 0.f};
    bool contact_ = false;
    GLint depthViewProj_ = -1, depthCamPos_ = -1, depthBend_ = -1;
    GLuint skyVao_ = 0;
    GLuint instanceVbo_ = 0;
    size_t instanceCapacity_ = 0;
    GpuMesh meshes_[kMeshes];
    float pixelsPerUnit_ = 1.f;
    long long triangles_ = 0;
    std::vector<Instance> instances_;
    std::vector<DrawItem> items_;
    std::vector<Batch> batches_;
    int drawCalls_ = 0;
    int culled_ = 0;
    bool batching_ = true;
    bool ready_ = false;
    bool timing_ = false;
    PassTimes times_;

    GLint skyInvViewProj_ = -1, skyTop_ = -1, skyBottom_ = -1, skyLow_ = -1, skyHigh_ = -1, skyFloor_ = -1;
};

}  // namespace engine
