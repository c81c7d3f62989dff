// Draws a small scene of its own in a real GL context: run under a virtual
// display (the test starts itself again on a virtual screen when there is none).
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <optional>
#include <string>
#include <vector>

#include <unistd.h>

#include "engine/core/GameObject.h"
#include "engine/core/World.h"
#include "engine/platform/sdl/DesktopPlatform.h"
#include "engine/platform/sdl/Png.h"
#include "engine/render/Camera.h"
#include "engine/render/Graphics.h"
#include "engine/render/Light.h"
#include "engine/render/Material.h"
#include "engine/render/MeshFilter.h"
#include "engine/render/MeshRenderer.h"
#include "engine/render/PostProcessVolume.h"
#include "engine/render/RenderSettings.h"
#include "engine/render/Shader.h"
#include "tests/desktop/UnderXvfb.h"

namespace engine {
namespace {

namespace fs = std::filesystem;

Color Pixel(const PngImage& img, int x, int yUp) {
    const uint8_t* p = img.At(x, img.height - 1 - yUp);
    return Color(p[0] / 255.f, p[1] / 255.f, p[2] / 255.f);
}

bool Near(const Color& a, const Color& b, float tol) {
    return std::abs(a.r - b.r) < tol && std::abs(a.g - b.g) < tol && std::abs(a.b - b.b) < tol;
}

// A window, and a world with a camera at z = -10 looking along +z over a
// black background and an unrotated sun shining the same way: onto the faces
// the camera sees.
class DesktopRender : public ::testing::Test {
protected:
    void SetUp() override {
        if (!desktop_testing::HaveDisplayOrRerunThisTest()) {
            rerun_ = true;
            return;
        }
        DesktopConfig config;
        config.audio = false;
        std::string error;
        ASSERT_TRUE(platform.Open(config, &error)) << error;
        world_.emplace();
        world_->MakeCurrent();
        GameObject* cam = world_->CreateGameObject("Camera");
        camera = cam->AddComponent<Camera>();
        camera->clearFlags = CameraClearFlags::SolidColor;
        camera->backgroundColor = Color::black();
        cam->transform().SetPosition(Vec3(0.f, 0.f, -10.f));
        world_->CreateGameObject("Sun")->AddComponent<Light>()->color = Color::white();
    }
    void TearDown() override {
        if (rerun_) return;
        Shader::SetGlobalFloat("_Backward_Strength", 0.f);
        world_.reset();
        platform.Close();
    }

    // A grey ground plane, a blue unit box 0.6 above it at the origin, the
    // given ambient light and a post-processing volume with its
    // ambient-occlusion effect off; the camera looks down on them from the front.
    PostProcessVolume* BoxAboveGround(const Color& ambient) {
        World& world = *world_;
        camera->transform().SetPosition(Vec3(0.f, 6.f, -6.f));
        camera->transform().SetRotation(QuatFromEuler(Vec3(40.f, 0.f, 0.f)));
        auto paint = [](const Color& c) {
            auto m = Material::Make();
            m->SetColor(c);
            return m;
        };
        GameObject* ground = world.CreateGameObject("Ground");
        ground->AddComponent<MeshFilter>()->meshName = "Plane";
        ground->AddComponent<MeshRenderer>()->SetSharedMaterial(paint(Color(0.8f, 0.8f, 0.8f)));
        GameObject* box = world.CreateGameObject("Box");
        box->transform().SetPosition(Vec3(0.f, 1.1f, 0.f));
        box->AddComponent<MeshFilter>()->meshName = "Cube";
        box->AddComponent<MeshRenderer>()->SetSharedMaterial(paint(Color(0.2f, 0.3f, 0.8f)));
        RenderSettings::SetAmbientLight(ambient);
        auto* volume = world.CreateGameObject("PostProcess")->AddComponent<PostProcessVolume>();
        volume->profile = std::make_shared<PostProcessProfile>();
        volume->profile->ambientOcclusion = std::make_shared<AmbientOcclusionSettings>();
        volume->ambientOcclusion()->enabled = false;
        return volume;
    }

    // A red object of the given mesh at the origin, in front of the camera.
    GameObject* RedShape(const char* mesh) {
        auto red = Material::Make();
        red->SetColor(Color(0.8f, 0.1f, 0.1f));
        GameObject* go = world_->CreateGameObject(mesh);
        go->AddComponent<MeshFilter>()->meshName = mesh;
        go->AddComponent<MeshRenderer>()->SetSharedMaterial(red);
        return go;
    }

    // One stepped frame as presented (scene and UI), read back through a screen capture.
    PngImage Frame(const char* name) {
        const fs::path file = fs::temp_directory_path() / (name + std::to_string(::getpid()) + ".png");
        world_->Step(1.0 / 60.0);
        platform.CaptureNextFrame(file);
        platform.Present(*world_);
        PngImage img;
        std::string error;
        EXPECT_TRUE(Png::Read(file, &img, &error)) << error;
        fs::remove(file);
        return img;
    }

    DesktopPlatform platform;
    std::optional<World> world_;
    Camera* camera = nullptr;
    bool rerun_ = false;
};

TEST_F(DesktopRender, CubesInstancesAndTheBendLandWhereTheyShould) {
    if (rerun_) return;
    World& world = *world_;
    std::string error;
    {

        GameObject* cube = world.CreateGameObject("Cube");
        cube->AddComponent<MeshFilter>()->meshName = "Cube";
        auto* r = cube->AddComponent<MeshRenderer>();
        auto red = Material::Make();
        red->SetColor(Color(0.8f, 0.1f, 0.1f));
        r->SetSharedMaterial(red);

        auto green = Material::Make();
        green->SetColor(Color(0.1f, 0.8f, 0.1f));
        Mat4 m[2] = {glm::translate(Mat4(1.f), Vec3(-3.f, 0.f, 0.f)), glm::translate(Mat4(1.f), Vec3(3.f, 0.f, 0.f))};

        auto frame = [&](const fs::path& file) {
            platform.PumpEvents(world);
            world.Step(1.0 / 60.0);
            Graphics::DrawMeshInstanced("Cube", green, m, 2);
            platform.CaptureNextFrame(file);
            platform.Present(world);
            PngImage img;
            EXPECT_TRUE(Png::Read(file, &img, &error)) << error;
            return img;
        };
        const fs::path file = fs::temp_directory_path() / ("render-test-" + std::to_string(::getpid()) + ".png");
        PngImage img = frame(file);
        ASSERT_EQ(img.width, platform.width());
        const Vec2 size(static_cast<float>(img.width), static_cast<float>(img.height));
        auto at = [&](const Vec3& p) {
            Vec3 s = camera->WorldToScreenPoint(p, size);
            return Pixel(img, static_cast<int>(s.x), static_cast<int>(s.y));
        };
        // The front face looks at the camera and the sun: colour times (ambient + 1).
        EXPECT_GT(at(Vec3(0.f)).r, 0.75f);
        EXPECT_LT(at(Vec3(0.f)).g, 0.4f);
        EXPECT_GT(at(Vec3(-3.f, 0.f, 0.f)).g, 0.75f) << "first instance";
        EXPECT_GT(at(Vec3(3.f, 0.f, 0.f)).g, 0.75f) << "second instance";
        EXPECT_TRUE(Near(at(Vec3(0.f, 2.f, 0.f)), Color::black(), 0.02f)) << "the solid background";

        // Bend: dz = 10 from the camera, so 0.02 * 100 = 2 units up.
        Shader::SetGlobalFloat("_Backward_Strength", 0.02f);
        img = frame(file);
        EXPECT_TRUE(Near(at(Vec3(0.f)), Color::black(), 0.02f)) << "the cube moved away from its place";
        EXPECT_GT(at(Vec3(0.f, 2.f, 0.f)).r, 0.75f) << "the cube is drawn 2 units up";
        fs::remove(file);
    }
}

// One mesh is one draw however many objects and surfaces show it; what the
// camera cannot see is not drawn; transparent layers blend far to near.
TEST_F(DesktopRender, BatchesCullsAndSortsTransparentDraws) {
    if (rerun_) return;
    World& world = *world_;
    {
        auto paint = [](const Color& c) {
            auto m = Material::Make();
            m->SetColor(c);
            return m;
        };
        auto box = [&](const Vec3& at, const MaterialPtr& m, const char* mesh = "Cube") {
            GameObject* go = world.CreateGameObject("Box");
            go->transform().SetPosition(at);
            go->AddComponent<MeshFilter>()->meshName = mesh;
            go->AddComponent<MeshRenderer>()->SetSharedMaterial(m);
            return go;
        };
        auto draw = [&] {
            world.Step(1.0 / 60.0);
            platform.scene().Draw(world, platform.width(), platform.height());
            return platform.scene().lastDrawCalls();
        };

        auto obstacle = paint(Color(0.6f, 0.3f, 0.2f));
        std::vector<GameObject*> copies{box(Vec3(0.f, -3.f, 0.f), obstacle)};
        const int one = draw();
        for (int i = 1; i < 10; ++i) copies.push_back(box(Vec3(-4.5f + static_cast<float>(i), -3.f, 0.f), obstacle));
        EXPECT_EQ(draw(), one) << "ten copies of one obstacle in view";
        EXPECT_EQ(platform.scene().lastCulled(), 0);
        // Another surface on the same mesh is no further draw (each copy
        // carries its own colour: the instancing test sees them); another mesh is.
        GameObject* other = box(Vec3(0.f, 3.f, 0.f), paint(Color(0.1f, 0.2f, 0.9f)));
        EXPECT_EQ(draw(), one);
        box(Vec3(2.f, 3.f, 0.f), paint(Color(0.6f, 0.3f, 0.2f)), "Cylinder");
        EXPECT_EQ(draw(), one + 1);

        // Behind the camera, beside the view, past the far plane: not drawn.
        const Vec3 outside[] = {{0.f, 0.f, -30.f}, {200.f, 0.f, 0.f}, {0.f, 0.f, 2000.f}};
        for (const Vec3& at : outside) box(at, paint(Color(0.9f, 0.9f, 0.1f)));
        EXPECT_EQ(draw(), one + 1);
        EXPECT_EQ(platform.scene().lastCulled(), 3);
        for (GameObject* go : copies) go->SetActive(false);
        other->SetActive(false);

        // Two half-transparent quads facing the camera, the nearer one listed first.
        auto red = paint(Color(1.f, 0.f, 0.f, 0.5f));
        auto blue = paint(Color(0.f, 0.f, 1.f, 0.5f));
        box(Vec3(0.f, 0.f, -2.f), red, "Quad")->transform().SetLocalScale(Vec3(4.f));
        box(Vec3(0.f, 0.f, -1.f), blue, "Quad")->transform().SetLocalScale(Vec3(4.f));
        const PngImage img = Frame("render-sort-");
        ASSERT_GT(img.width, 0);
        const Color c = Pixel(img, img.width / 2, img.height / 2);
        EXPECT_GT(c.r, c.b + 0.1f) << "the nearer red layer must be blended last: " << c.r << " " << c.g << " " << c.b;
    }
}

// Closed shapes are drawn without the faces turned away from the camera:
// whichever way one is turned, and mirrored, the camera sees its lit outer
// face, not the unlit inside of its far side nor the background.
TEST_F(DesktopRender, ClosedShapesShowTheirOuterFaceFromEverySide) {
    if (rerun_) return;
    GameObject* go = RedShape("Cube");
    auto* filter = go->GetComponent<MeshFilter>();
    const struct {
        const char* what;
        Vec3 euler, scale;
    } turns[] = {{"as made", Vec3(0.f), Vec3(1.f)},
                 {"top towards the camera", Vec3(-90.f, 0.f, 0.f), Vec3(1.f)},
                 {"bottom towards the camera", Vec3(90.f, 0.f, 0.f), Vec3(1.f)},
                 {"turned half round", Vec3(0.f, 180.f, 0.f), Vec3(1.f)},
                 {"mirrored", Vec3(0.f), Vec3(-1.f, 1.f, 1.f)},
                 {"mirrored, bottom towards the camera", Vec3(90.f, 0.f, 0.f), Vec3(1.f, -1.f, 1.f)}};
    for (const char* shape : {"Cube", "Sphere", "Capsule", "Cylinder"}) {
        filter->meshName = shape;
        for (const auto& t : turns) {
            go->transform().SetRotation(QuatFromEuler(t.euler));
            go->transform().SetLocalScale(t.scale * 1.5f);
            const PngImage img = Frame("render-faces-");
            ASSERT_GT(img.width, 0);
            const Color c = Pixel(img, img.width / 2, img.height / 2);
            // Lit head-on by the sun behind the camera: colour times (ambient + 1).
            EXPECT_GT(c.r, 0.75f) << shape << ", " << t.what << ": " << c.r << " " << c.g << " " << c.b;
        }
    }
}

// The view is multisampled four times, and what the window shows (read back
// as a screenshot) has the blend: pixels a slanted edge crosses lie between the
// face's colour and the background's.
TEST_F(DesktopRender, SlantedEdgesAreSmoothedInWhatTheWindowShows) {
    if (rerun_) return;
    EXPECT_EQ(platform.samples(), 4);
    GameObject* go = RedShape("Cube");
    go->transform().SetRotation(QuatFromEuler(Vec3(0.f, 0.f, 30.f)));
    go->transform().SetLocalScale(Vec3(3.f));
    const PngImage img = Frame("render-edges-");
    ASSERT_GT(img.width, 0);
    int face = 0, between = 0;
    for (int y = 0; y < img.height; ++y)
        for (int x = 0; x < img.width; ++x) {
            const float r = Pixel(img, x, y).r;
            if (r > 0.75f) ++face;
            else if (r > 0.15f && r < 0.6f) ++between;
        }
    ASSERT_GT(face, 10000) << "the cube is not in view";
    // The square's outline is about 4 x 290 pixels long at 1280 x 720; one
    // sample per pixel leaves every pixel face or background.
    EXPECT_GT(between, 400) << face << " face pixels";
}

// A sphere small on screen is drawn with fewer triangles than a large one,
// and still drawn in its colour.
TEST_F(DesktopRender, ASphereFarAwayIsDrawnWithFewerTriangles) {
    if (rerun_) return;
    GameObject* go = RedShape("Sphere");
    auto trianglesAt = [&](float z, float scale) {
        go->transform().SetPosition(Vec3(0.f, 0.f, z));
        go->transform().SetLocalScale(Vec3(scale));
        const PngImage img = Frame("render-detail-");
        EXPECT_GT(img.width, 0);
        if (img.width > 0) {
            const Color c = Pixel(img, img.width / 2, img.height / 2);
            EXPECT_GT(c.r, 0.5f) << "the sphere at z " << z << ": " << c.r << " " << c.g << " " << c.b;
        }
        return platform.scene().lastTriangles();
    };
    const long long nearby = trianglesAt(0.f, 3.f), far = trianglesAt(90.f, 1.f);
    EXPECT_GT(far, 0);
    EXPECT_LE(far * 3, nearby) << "a sphere 100 units away has as many faces as one filling the view";
    EXPECT_EQ(trianglesAt(0.f, 3.f), nearby) << "back near, back in full";
}

// The sky is drawn behind what is drawn, and alone when nothing is; a
// standard material in opaque mode ("_Mode" 0) is drawn whole whatever its
// colour's alpha (the clothes' tints): nothing behind it shows through.
TEST_F(DesktopRender, TheSkyFillsAnEmptyViewAndAnOpaqueModeTintHidesWhatIsBehindIt) {
    if (rerun_) return;
    World& world = *world_;
    // A camera clearing to a solid colour has a sky of that colour.
    camera->backgroundColor = Color(0.2f, 0.4f, 0.6f);
    {
        const PngImage empty = Frame("render-sky-");
        ASSERT_GT(empty.width, 0);
        const Color sky = Pixel(empty, empty.width / 2, empty.height / 2);
        EXPECT_TRUE(Near(sky, Color(0.2f, 0.4f, 0.6f), 0.03f)) << "an empty view: " << sky.r << " " << sky.g << " " << sky.b;
    }
    auto quad = [&](const Vec3& at, float scale, const Color& c, bool opaqueMode) {
        auto m = Material::Make();
        m->SetColor(c);
        if (opaqueMode) m->SetFloat("_Mode", 0.f);
        GameObject* go = world.CreateGameObject("Quad");
        go->transform().SetPosition(at);
        go->transform().SetLocalScale(Vec3(scale));
        go->AddComponent<MeshFilter>()->meshName = "Quad";
        go->AddComponent<MeshRenderer>()->SetSharedMaterial(m);
    };
    quad(Vec3(0.f, 0.f, 1.f), 8.f, Color(0.f, 0.f, 1.f), false);
    quad(Vec3(0.f, 0.f, -1.f), 3.f, Color(1.f, 0.f, 0.f, 0.4f), true);
    const PngImage img = Frame("render-tint-");
    ASSERT_GT(img.width, 0);
    const Color tint = Pixel(img, img.width / 2, img.height / 2);
    const Color behind = Pixel(img, img.width / 2, img.height / 2 + img.height / 4);
    EXPECT_GT(behind.b, 0.5f) << "the blue quad around the tinted one";
    EXPECT_GT(tint.r, 0.5f);
    EXPECT_LT(tint.b, 0.05f) << "the blue behind shows through an opaque tint: " << tint.r << " " << tint.g << " " << tint.b;
}

// The warp plane, a full-view pattern at full opacity, covers the edges of the
// view in its two colours and leaves the middle clear: the road ahead stays
// in sight through a boss fight.
TEST_F(DesktopRender, TheWarpPatternCoversTheEdgesAndLeavesTheMiddleClear) {
    if (rerun_) return;
    World& world = *world_;
    camera->backgroundColor = Color(0.f, 0.f, 1.f);
    auto warp = Material::Make("WarpPattern", "WarpPlane");
    warp->SetColor("_Color1", Color(1.f, 0.f, 0.f));
    warp->SetColor("_Color2", Color(0.8627452f, 0.1921569f, 0.1960784f));
    warp->SetFloat("_RotateSpeed", 10.f);
    warp->SetFloat("_Alpha", 1.f);
    GameObject* plane = world.CreateGameObject("WarpPlane", &camera->transform());
    plane->transform().SetLocalPosition(Vec3(0.f, 0.f, 1.f));
    plane->AddComponent<MeshFilter>()->meshName = "Quad";
    plane->AddComponent<MeshRenderer>()->SetSharedMaterial(warp);
    const PngImage img = Frame("render-warp-");
    ASSERT_GT(img.width, 0);
    const Color middle = Pixel(img, img.width / 2, img.height / 2);
    EXPECT_TRUE(Near(middle, Color(0.f, 0.f, 1.f), 0.03f))
        << "the middle is covered: " << middle.r << " " << middle.g << " " << middle.b;
    for (const auto& [x, y] : {std::pair{4, 4}, std::pair{img.width - 5, img.height - 5}}) {
        const Color corner = Pixel(img, x, y);
        EXPECT_GT(corner.r, 0.75f) << x << "," << y;
        EXPECT_LT(corner.b, 0.3f) << "the corner is not the pattern's: " << corner.r << " " << corner.g << " " << corner.b;
    }
    // Faded out, nothing of it shows.
    warp->SetFloat("_Alpha", 0.f);
    const PngImage faded = Frame("render-warp-faded-");
    ASSERT_GT(faded.width, 0);
    EXPECT_TRUE(Near(Pixel(faded, 4, 4), Color(0.f, 0.f, 1.f), 0.03f));
}

// The ambient-occlusion setting darkens the ground where something hovers
// just above it, and nowhere else. The sun shines level here, so the ground
// has ambient light only.
TEST_F(DesktopRender, AmbientOcclusionDarkensTheGroundUnderAndBesideABox) {
    if (rerun_) return;
    World& world = *world_;
    PostProcessVolume* volume = BoxAboveGround(Color(0.8f, 0.8f, 0.8f));
    auto brightness = [&](bool on, const Vec3& at) {
        volume->ambientOcclusion()->enabled = on;
        world.Step(1.0 / 60.0);
        platform.scene().Draw(world, platform.width(), platform.height());
        PngImage img;
        EXPECT_TRUE(platform.ReadFrame(&img));
        const Vec3 sp = camera->WorldToScreenPoint(at, Vec2(static_cast<float>(img.width), static_cast<float>(img.height)));
        const Color c = Pixel(img, static_cast<int>(sp.x), static_cast<int>(sp.y));
        return (c.r + c.g + c.b) / 3.f;
    };
    // Just outside the box's footprint, on the camera's side of it.
    const Vec3 beside(0.f, 0.f, -0.55f), open(3.f, 0.f, 2.f);
    const float off = brightness(false, beside), on = brightness(true, beside);
    EXPECT_LE(on, 0.85f * off) << "beside the box: off " << off << ", on " << on;
    EXPECT_TRUE(platform.scene().lastContactShade());
    EXPECT_NEAR(brightness(true, open), brightness(false, open), 0.01f) << "open ground is not darkened";
}

// Each shadowing light's map darkens the ground where a box above it blocks
// that light, alone or together with the other light's and the contact shade.
TEST_F(DesktopRender, EachLightsShadowDarkensTheGroundBehindABox) {
    if (rerun_) return;
    World& world = *world_;
    PostProcessVolume* volume = BoxAboveGround(Color(0.3f, 0.3f, 0.3f));
    // Both lights shine down and towards the camera: the box's shadow falls on
    // the ground in front of it, which the camera sees.
    Light* sun = world.FindObjectOfType<Light>();
    ASSERT_NE(sun, nullptr);
    Light* lights[2] = {sun, world.CreateGameObject("Moon")->AddComponent<Light>()};
    for (Light* l : lights) l->transform().SetRotation(QuatFromEuler(Vec3(135.f, 0.f, 0.f)));
    const Vec3 behind(0.f, 0.f, -1.5f);

    struct Case {
        const char* name;
        bool sun, moon, contact;
    };
    for (const Case& c : {Case{"sun", true, false, false}, Case{"moon", false, true, false},
                          Case{"both, contact shade on", true, true, true}}) {
        SCOPED_TRACE(c.name);
        const bool casts[2] = {c.sun, c.moon};
        // A light that casts no shadow here is dim, so the other's shadow shows.
        for (int i = 0; i < 2; ++i) lights[i]->intensity = casts[i] ? 1.f : 0.3f;
        volume->ambientOcclusion()->enabled = c.contact;
        float brightness[2] = {};
        for (int on = 0; on < 2; ++on) {
            for (int i = 0; i < 2; ++i)
                lights[i]->shadows = on && casts[i] ? LightShadows::Hard : LightShadows::None;
            world.Step(1.0 / 60.0);
            platform.scene().Draw(world, platform.width(), platform.height());
            PngImage img;
            ASSERT_TRUE(platform.ReadFrame(&img));
            const Vec3 sp =
                camera->WorldToScreenPoint(behind, Vec2(static_cast<float>(img.width), static_cast<float>(img.height)));
            const Color px = Pixel(img, static_cast<int>(sp.x), static_cast<int>(sp.y));
            brightness[on] = (px.r + px.g + px.b) / 3.f;
            for (int i = 0; on && i < 2; ++i)
                EXPECT_EQ(platform.scene().lastShadowStrength(i) > 0.f, casts[i]) << "light " << i;
        }
        EXPECT_EQ(platform.scene().lastContactShade(), c.contact);
        EXPECT_LE(brightness[1], 0.8f * brightness[0]) << "without shadows " << brightness[0] << ", with " << brightness[1];
    }
    // A light under the horizon (shining upwards) lights no ground and casts
    // no shadow: its map is not drawn.
    volume->ambientOcclusion()->enabled = false;
    for (Light* l : lights) {
        l->intensity = 1.f;
        l->shadows = LightShadows::Hard;
    }
    lights[1]->transform().SetRotation(QuatFromEuler(Vec3(-45.f, 0.f, 0.f)));
    world.Step(1.0 / 60.0);
    platform.scene().Draw(world, platform.width(), platform.height());
    EXPECT_GT(platform.scene().lastShadowStrength(0), 0.f);
    EXPECT_EQ(platform.scene().lastShadowStrength(1), 0.f);
}

}  // namespace
}  // namespace engine
