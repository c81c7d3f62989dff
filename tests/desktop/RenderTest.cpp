// Draws a small scene of its own in a real GL context: run under a virtual
// display (the test starts itself again under xvfb-run when there is none).
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <string>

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

TEST(DesktopRender, CubesInstancesAndTheBendLandWhereTheyShould) {
    if (!desktop_testing::HaveDisplayOrRerun("DesktopRender.*")) return;
    DesktopPlatform platform;
    DesktopConfig config;
    config.audio = false;
    std::string error;
    ASSERT_TRUE(platform.Open(config, &error)) << error;
    {
        World world;
        world.MakeCurrent();
        GameObject* cam = world.CreateGameObject("Camera");
        auto* camera = cam->AddComponent<Camera>();
        camera->clearFlags = CameraClearFlags::SolidColor;
        camera->backgroundColor = Color::black();
        cam->transform().SetPosition(Vec3(0.f, 0.f, -10.f));
        GameObject* sun = world.CreateGameObject("Sun");
        sun->AddComponent<Light>()->color = Color::white();
        // Unrotated it shines along +z, the camera's view: onto the faces the camera sees.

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
    platform.Close();
}

}  // namespace
}  // namespace engine
