// The desktop window under a virtual X server with the software GL driver:
// the runner renders nine seconds of a run and writes its last frame; the
// picture must show the sky of the scene's lighting at the top, the lit track
// below, and the runner's colour where the runner is.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <optional>
#include <sstream>
#include <string>

#include <sys/wait.h>
#include <unistd.h>

#include <glm/gtc/matrix_transform.hpp>

#include "engine/core/Application.h"
#include "engine/core/GameObject.h"
#include "engine/core/Operations.h"
#include "engine/core/Random.h"
#include "engine/core/World.h"
#include "engine/platform/sdl/Png.h"
#include "engine/platform/sdl/SceneRenderer.h"
#include "engine/platform/sdl/Shading.h"
#include "engine/platform/sdl/SkyGradient.h"
#include "engine/render/Camera.h"
#include "engine/render/Material.h"
#include "engine/render/RenderSystem.h"
#include "engine/render/Renderer.h"
#include "engine/render/Shader.h"
#include "engine/render/SkinnedMeshRenderer.h"
#include "game/scenes/Scenes.h"
#include "tests/desktop/ShotPixels.h"
#include "tests/desktop/ShotRun.h"
#include "tests/desktop/UnderXvfb.h"

namespace {

namespace fs = std::filesystem;
using engine::Color;
using engine::Vec3;

constexpr int kWidth = 1280;
constexpr int kHeight = 720;
// Long enough for the camera's 7 s ease into the run pose; a coarse step keeps it quick.
constexpr double kSeconds = 9.0;
constexpr double kDt = 1.0 / 32.0;
constexpr double kLevelAt = 0.1;
constexpr double kPlayAt = 0.2;

using shot::HaveXvfb;

Color PixelAt(const engine::PngImage& img, int x, int yUp) {
    const uint8_t* p = img.At(x, img.height - 1 - yUp);
    return Color(p[0] / 255.f, p[1] / 255.f, p[2] / 255.f);
}

// Hue-like comparison that ignores how brightly a surface is lit.
float ChromaDistance(const Color& a, const Color& b) {
    auto norm = [](const Color& c) {
        float s = c.r + c.g + c.b;
        return s > 1e-4f ? Vec3(c.r, c.g, c.b) / s : Vec3(1.f / 3.f);
    };
    return glm::length(norm(a) - norm(b));
}

float ColorDistance(const Color& a, const Color& b) { return glm::length(Vec3(a.r - b.r, a.g - b.g, a.b - b.b)); }

Color SurfaceColor(const engine::Material* m) {
    if (!m) return Color::white();
    return m->HasProperty("_BaseColor") ? m->GetColor("_BaseColor") : m->GetColor(engine::Material::kColor);
}

// The scene as the screenshot run has it after the same frames.
class SceneMirror {
public:
    explicit SceneMirror(const fs::path& dataDir) {
        engine::Application::SetDataPath(dataDir);
        engine::Random::InitState(1);
        game::RegisterScenes();
        world.emplace();
        world->LoadSceneNow(1);
        const long long frames = std::llround(std::ceil(kSeconds / kDt - 1e-9));
        bool level = false, playing = false;
        for (long long k = 0; k < frames; ++k) {
            if (!level && static_cast<double>(k) * kDt >= kLevelAt - 1e-9) {
                std::string err;
                engine::Operations::Call("LevelControls.SetCurrentRank", nlohmann::ordered_json::array({"E"}), &err);
                level = true;
            }
            // The same script as the screenshot run: the run starts at kPlayAt.
            if (!playing && static_cast<double>(k) * kDt >= kPlayAt - 1e-9) {
                std::string err;
                engine::Operations::Call("GameManager.SetGameState", nlohmann::ordered_json::array({"Playing"}), &err);
                playing = true;
            }
            world->Step(kDt);
        }
        camera = engine::SceneRenderer::PickCamera(*world);
        aspect = static_cast<float>(kWidth) / kHeight;
        if (camera) viewProj = camera->projectionMatrix(aspect) * camera->worldToCameraMatrix();
    }
    ~SceneMirror() {
        world.reset();
        engine::Operations::Clear();
    }

    // World-space ray through a pixel (bottom-left origin).
    void Ray(float px, float py, Vec3* origin, Vec3* dir) const {
        engine::Mat4 inv = glm::inverse(viewProj);
        float nx = px / kWidth * 2.f - 1.f, ny = py / kHeight * 2.f - 1.f;
        engine::Vec4 a = inv * engine::Vec4(nx, ny, -1.f, 1.f), b = inv * engine::Vec4(nx, ny, 1.f, 1.f);
        *origin = Vec3(a) / a.w;
        *dir = glm::normalize(Vec3(b) / b.w - *origin);
    }

    // The nearest renderer whose world box the ray meets, or null.
    const engine::Renderer* Pick(float px, float py) {
        Vec3 o, d;
        Ray(px, py, &o, &d);
        const engine::Renderer* best = nullptr;
        float bestT = 1e30f;
        for (engine::Renderer* r : world->GetSystem<engine::RenderSystem>().renderers()) {
            if (!r->isActiveAndEnabled() || !r->mesh()) continue;
            engine::Bounds b = r->bounds();
            float t0 = 0.f, t1 = 1e30f;
            bool hit = true;
            for (int i = 0; i < 3 && hit; ++i) {
                if (std::abs(d[i]) < 1e-8f) {
                    hit = o[i] >= b.min()[i] && o[i] <= b.max()[i];
                    continue;
                }
                float ta = (b.min()[i] - o[i]) / d[i], tb = (b.max()[i] - o[i]) / d[i];
                t0 = std::max(t0, std::min(ta, tb));
                t1 = std::min(t1, std::max(ta, tb));
                hit = t0 <= t1;
            }
            if (hit && t0 < bestT) {
                bestT = t0;
                best = r;
            }
        }
        return best;
    }

    std::optional<engine::World> world;
    engine::Camera* camera = nullptr;
    float aspect = 1.f;
    engine::Mat4 viewProj{1.f};
};

class DesktopScreenshot : public shot::ShotTest {
protected:
    DesktopScreenshot() : ShotTest("desktop-shot") {}
    void SetUp() override {
        ShotTest::SetUp();
        fs::create_directories(dir_ / "data");
        fs::create_directories(dir_ / "mirror");
        // A device that has picked its language: no language picker over the run.
        std::ofstream(dir_ / "data" / "prefs.json") << R"({"SelectedLanguage": {"type": "string", "value": "en"}})" << "\n";
    }

    int RunRunner(const fs::path& out, const std::string& extra = "") {
        return RunGame("--screenshot " + out.string() + " --seconds 9 --dt 0.03125 --data-dir " +
                           (dir_ / "data").string() + " " + extra,
                       dir_ / "log.txt");
    }
    std::string Log() const {
        std::ifstream f(dir_ / "log.txt");
        return std::string((std::istreambuf_iterator<char>(f)), std::istreambuf_iterator<char>());
    }
};

TEST_F(DesktopScreenshot, ShowsSkyGroundAndRunnerInTheirColours) {
    if (!HaveXvfb()) GTEST_SKIP() << "Xvfb is not installed";
    const fs::path out = dir_ / "out.png";
    {
        std::ofstream script(dir_ / "play.jsonl");
        script << "{\"t\": " << kLevelAt << ", \"invoke\": \"LevelControls.SetCurrentRank\", \"args\": [\"E\"]}\n";
        // The login panel slides away as after a sign-in; the 3D scene does not depend on it.
        script << "{\"t\": " << kLevelAt << ", \"invoke\": \"UIManager.TurnOffLogin\", \"args\": []}\n";
        script << "{\"t\": " << kPlayAt << ", \"state\": \"Playing\"}\n";
    }
    ASSERT_EQ(RunRunner(out, "--script " + (dir_ / "play.jsonl").string()), 0) << Log();
    engine::PngImage img;
    std::string error;
    ASSERT_TRUE(engine::Png::Read(out, &img, &error)) << error;
    ASSERT_EQ(img.width, kWidth);
    ASSERT_EQ(img.height, kHeight);

    // Not blank: clearly different colours across the picture.
    Color lo(1, 1, 1), hi(0, 0, 0);
    for (int y = 0; y < kHeight; y += 16)
        for (int x = 0; x < kWidth; x += 16) {
            Color c = PixelAt(img, x, y);
            lo = Color(std::min(lo.r, c.r), std::min(lo.g, c.g), std::min(lo.b, c.b));
            hi = Color(std::max(hi.r, c.r), std::max(hi.g, c.g), std::max(hi.b, c.b));
        }
    EXPECT_GT(ColorDistance(lo, hi), 0.3f) << "the frame is nearly one colour";

    SceneMirror scene(dir_ / "mirror");
    ASSERT_NE(scene.camera, nullptr) << "the game scene has no camera";
    engine::SkyGradient sky = engine::SkyGradient::From(scene.world->GetSystem<engine::RenderSystem>().settings(), scene.camera);

    // Top rows: the sky's colour for that view direction, unless something stands there.
    for (int x : {64, kWidth / 2, kWidth - 64}) {
        const float py = kHeight - 4.f;
        if (scene.Pick(static_cast<float>(x), py)) continue;
        Vec3 o, d;
        scene.Ray(static_cast<float>(x), py, &o, &d);
        EXPECT_LT(ColorDistance(PixelAt(img, x, static_cast<int>(py)), sky.At(d.y)), 0.06f) << "sky at x " << x;
    }

    // Bottom left of the runner: the track the camera looks down at, in its lit colour
    // (the same check over the whole lower third is GameView's; this one goes through the runner).
    {
        const float px = kWidth / 4.f, py = 24.f;
        const Color seen = PixelAt(img, static_cast<int>(px), static_cast<int>(py));
        const engine::Renderer* r = scene.Pick(px, py);
        ASSERT_NE(r, nullptr) << "nothing of the scene below the camera at the bottom left";
        const std::string& name = r->gameObject().name();
        EXPECT_TRUE(name == "Road" || name == "VergeLeft" || name == "VergeRight") << name;
        const Color want = engine::Shading::Surface(SurfaceColor(r->sharedMaterial().get()), Color::black(),
                                                    Vec3(0.f, 1.f, 0.f),
                                                    engine::Shading::SceneLighting(scene.world->GetSystem<engine::RenderSystem>()));
        EXPECT_LT(ColorDistance(seen, want), 0.08f) << "bottom left should show " << name;
    }

    // The runner: its body colour where its body projects (bend included).
    const engine::Renderer* body = nullptr;
    for (engine::Renderer* r : scene.world->GetSystem<engine::RenderSystem>().renderers()) {
        const engine::Transform* t = &r->transform();
        while (t && !t->gameObject().CompareTag("Player")) t = t->parent();
        if (t && r->isActiveAndEnabled()) body = r;
    }
    ASSERT_NE(body, nullptr) << "no runner model is shown";
    // A figure: its shirt (slot 0) on the chest; a plain body: its box's centre.
    Vec3 center = body->bounds().center;
    if (const auto* skin = dynamic_cast<const engine::SkinnedMeshRenderer*>(body))
        for (const engine::SkinPart& part : skin->parts)
            if (part.materialSlot == 0 && skin->bones[static_cast<size_t>(part.bone)]->gameObject().name() == "mixamorig:Spine1")
                center = Vec3((skin->bones[static_cast<size_t>(part.bone)]->localToWorldMatrix() * part.bind)[3]);
    const float dz = center.z - scene.camera->transform().position().z;
    center.x += engine::Shader::GetGlobalFloat("_SideWay_Strength") * dz * dz;
    center.y += engine::Shader::GetGlobalFloat("_Backward_Strength") * dz * dz;
    Vec3 sp = scene.camera->WorldToScreenPoint(center, engine::Vec2(kWidth, kHeight));
    if (sp.z <= scene.camera->nearClipPlane || sp.x < 3 || sp.x >= kWidth - 3 || sp.y < 3 || sp.y >= kHeight - 3)
        FAIL() << "the run camera does not see the runner (at " << center.x << ", " << center.y << ", " << center.z << ")";
    const Color want = SurfaceColor(body->sharedMaterial().get());
    float bestChroma = 1e9f;
    for (int dy = -3; dy <= 3; ++dy)
        for (int dx = -3; dx <= 3; ++dx)
            bestChroma = std::min(bestChroma, ChromaDistance(PixelAt(img, static_cast<int>(sp.x) + dx,
                                                                     static_cast<int>(sp.y) + dy), want));
    EXPECT_LT(bestChroma, 0.08f) << "the runner's colour is not where the runner is";
}

TEST_F(DesktopScreenshot, ABadScriptOrUnwritableFileFailsWithOneLine) {
    if (!HaveXvfb()) GTEST_SKIP() << "Xvfb is not installed";
    EXPECT_NE(RunRunner(dir_ / "no-such-dir" / "out.png"), 0);
    EXPECT_NE(Log().find("runner: cannot write the screenshot"), std::string::npos) << Log();

    std::ofstream(dir_ / "bad.jsonl") << "{\"t\": 0, \"press\": \"<Keyboard>/nosuchkey\"}\n";
    EXPECT_NE(RunRunner(dir_ / "out.png", "--script " + (dir_ / "bad.jsonl").string()), 0);
    EXPECT_NE(Log().find("runner: script line 1"), std::string::npos) << Log();
}

// Without a display SDL would pick a driver that draws nowhere; the run must
// refuse it rather than play unseen. The video driver is left to SDL's own
// choice; `timeout` turns a run that never ends into a failure.
TEST(DesktopStart, NoDisplayIsAOneLineFailureNotARunThatNeverEnds) {
    const fs::path dir = fs::temp_directory_path() / ("desktop-nodisplay-" + std::to_string(::getpid()));
    fs::create_directories(dir);
    for (const std::string& flags : {std::string("--seconds 1"), "--screenshot " + (dir / "shot.png").string()}) {
        const fs::path log = dir / "log.txt";
        std::string cmd = "env -u DISPLAY -u WAYLAND_DISPLAY -u SDL_VIDEODRIVER timeout 60 " + std::string(RUNNER_BIN) +
                          " " + flags + " --data-dir " + (dir / "data").string() + " >" + log.string() + " 2>&1";
        int rc = std::system(cmd.c_str());
        ASSERT_TRUE(WIFEXITED(rc)) << "the runner died of a signal: " << flags;
        EXPECT_EQ(WEXITSTATUS(rc), 1) << flags << " (124: it ran on without a display)";
        std::ifstream f(log);
        std::string line, ours;
        int runnerLines = 0;
        while (std::getline(f, line))
            if (line.rfind("runner: ", 0) == 0) {
                ++runnerLines;
                ours = line;
            }
        EXPECT_EQ(runnerLines, 1) << flags;
        EXPECT_NE(ours.find("no display"), std::string::npos) << ours;
        EXPECT_FALSE(fs::exists(dir / "shot.png")) << "a screenshot of no window was written";
    }
    fs::remove_all(dir);
}

// A window run with sound: whatever the machine's sound devices, at most one
// line about sound reaches the player's terminal (the sound library's own
// probing errors are not passed on).
TEST_F(DesktopScreenshot, SoundProblemsAreAtMostOneLine) {
    if (!HaveXvfb()) GTEST_SKIP() << "Xvfb is not installed";
    std::string cmd = std::string(desktop_testing::kUnderXvfb) + "timeout 60 " + RUNNER_BIN +
                      " --seconds 1 --data-dir " + (dir_ / "data").string() + " >" + (dir_ / "log.txt").string() + " 2>&1";
    ASSERT_EQ(std::system(cmd.c_str()), 0) << Log();
    std::istringstream lines(Log());
    std::string line;
    int sound = 0;
    while (std::getline(lines, line))
        if (line.find("ALSA") != std::string::npos || line.find("audio") != std::string::npos ||
            line.find("sound") != std::string::npos)
            ++sound;
    EXPECT_LE(sound, 1) << Log();
}

}  // namespace
