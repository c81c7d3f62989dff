// What a player sees of a run: the game scene stepped in-process and its 3D
// view drawn by the desktop renderer in a real GL context (1280x720, software
// GL under a virtual display), compared with the scene's own colours as the
// renderer's colour pipeline (Shading) shows them.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <filesystem>
#include <initializer_list>
#include <optional>
#include <string>
#include <vector>

#include <unistd.h>

#include "engine/core/Application.h"
#include "engine/core/GameObject.h"
#include "engine/core/Log.h"
#include "engine/core/Operations.h"
#include "engine/core/Prefs.h"
#include "game/bosses/BossManager.h"
#include "game/pickups/ItemManager.h"
#include "engine/core/Random.h"
#include "engine/core/World.h"
#include "engine/platform/sdl/DesktopPlatform.h"
#include "engine/platform/sdl/Png.h"
#include "engine/platform/sdl/Shading.h"
#include "engine/render/Camera.h"
#include "engine/render/Light.h"
#include "engine/render/Material.h"
#include "engine/render/RenderSystem.h"
#include "engine/render/Renderer.h"
#include "engine/render/Shader.h"
#include "engine/render/SkinnedMeshRenderer.h"
#include "game/scenes/Scenes.h"
#include "game/track/LightingManager.h"
#include "game/ui/ShadowToggle.h"
#include "tests/desktop/UnderXvfb.h"

namespace {

namespace fs = std::filesystem;
using engine::Color;
using engine::Vec3;

constexpr double kDt = 1.0 / 32.0;
// A pixel shows a surface's colour when every channel is within this of the
// predicted one (about 15 of 255): room for multisampled edges and the
// rasteriser's rounding, far less than the road, verge and sky differ.
constexpr float kTolerance = 0.06f;

Color PixelAt(const engine::PngImage& img, int x, int yUp) {
    const uint8_t* p = img.At(x, img.height - 1 - yUp);
    return Color(p[0] / 255.f, p[1] / 255.f, p[2] / 255.f);
}

bool Close(const Color& a, const Color& b, float tol = kTolerance) {
    return std::abs(a.r - b.r) <= tol && std::abs(a.g - b.g) <= tol && std::abs(a.b - b.b) <= tol;
}

Color Albedo(const engine::Material* m) {
    if (!m) return Color::white();
    return m->HasProperty("_BaseColor") ? m->GetColor("_BaseColor") : m->GetColor(engine::Material::kColor);
}

bool HasTaggedAncestor(const engine::Renderer& r, const char* tag) {
    for (const engine::Transform* t = &r.transform(); t; t = t->parent())
        if (t->gameObject().CompareTag(tag)) return true;
    return false;
}

class GameView : public ::testing::Test {
protected:
    void SetUp() override {
        if (!desktop_testing::HaveDisplayOrRerunThisTest()) {
            rerun_ = true;
            return;
        }
        dir_ = fs::temp_directory_path() / ("game-view-" + std::to_string(::getpid()));
        fs::remove_all(dir_);
        fs::create_directories(dir_);
        engine::Log::SetStderr(false);
        engine::Application::SetDataPath(dir_);
        engine::Prefs::DeleteAll();
        // A device that has closed the boss and shield tutorials: nobody is
        // there to press on, and an open tutorial stops time.
        engine::Prefs::SetInt("isbosstutorial", 0);
        engine::Prefs::SetInt("ismissiletutorial", 0);
        engine::Random::InitState(1);
        engine::DesktopConfig config;
        config.audio = false;
        std::string error;
        ASSERT_TRUE(platform_.Open(config, &error)) << error;
        game::RegisterScenes();
        world_.emplace();
        world_->LoadSceneNow(1);
        std::string err;
        Step(0.1);
        // No boss fight in these views: a fight pauses or clears the obstacles.
        if (game::BossManager* bosses = game::BossManager::Instance()) bosses->isBossOn = false;
        // Nor pickups by chance: a wing flight lands with a blast that hides
        // the obstacles ahead until the runner has passed them.
        if (game::ItemManager* items = game::ItemManager::Instance())
            for (float& chance : items->spawnChances) chance = 0.f;
        ASSERT_TRUE(engine::Operations::Call("LevelControls.SetCurrentRank", nlohmann::ordered_json::array({"E"}), &err))
            << err;
        Step(0.1);
        ASSERT_TRUE(engine::Operations::Call("GameManager.SetGameState", nlohmann::ordered_json::array({"Playing"}), &err))
            << err;
    }
    void TearDown() override {
        if (rerun_) return;
        world_.reset();
        engine::Operations::Clear();
        platform_.Close();
        fs::remove_all(dir_);
    }

    void Step(double seconds) {
        const long long frames = std::llround(seconds / kDt);
        for (long long k = 0; k < frames; ++k) world_->Step(kDt);
        runTime_ += static_cast<double>(frames) * kDt;
    }
    void StepTo(double seconds) { Step(seconds - runTime_); }

    // The 3D view as drawn now (no UI over it).
    engine::PngImage Draw() {
        platform_.scene().Draw(*world_, platform_.width(), platform_.height());
        engine::PngImage img;
        EXPECT_TRUE(platform_.ReadFrame(&img));
        return img;
    }
    engine::RenderSystem& Rs() { return world_->GetSystem<engine::RenderSystem>(); }
    engine::Camera* Cam() { return engine::SceneRenderer::PickCamera(*world_); }

    // Where the renderer draws a world point (bend included), pixels from the bottom left.
    Vec3 Screen(Vec3 p, const engine::PngImage& img) {
        const float dz = p.z - Cam()->transform().position().z;
        p.x += engine::Shader::GetGlobalFloat("_SideWay_Strength") * dz * dz;
        p.y += engine::Shader::GetGlobalFloat("_Backward_Strength") * dz * dz;
        return Cam()->WorldToScreenPoint(p, engine::Vec2(static_cast<float>(img.width), static_cast<float>(img.height)));
    }

    // The road's and verges' colours of every loaded track piece, lit as an upward face.
    std::vector<Color> GroundColours() {
        const auto light = engine::Shading::SceneLighting(Rs());
        std::vector<Color> out;
        for (engine::Renderer* r : Rs().renderers()) {
            const std::string& n = r->gameObject().name();
            if (!r->isActiveAndEnabled() || (n != "Road" && n != "VergeLeft" && n != "VergeRight")) continue;
            out.push_back(engine::Shading::Surface(Albedo(r->sharedMaterial().get()), Color::black(), Vec3(0.f, 1.f, 0.f),
                                                   light));
        }
        return out;
    }

    // Share of samples of the lower third, the centre fifth left out, showing road or verge.
    float GroundShare(const engine::PngImage& img) {
        const std::vector<Color> ground = GroundColours();
        EXPECT_FALSE(ground.empty()) << "no track piece is loaded";
        int samples = 0, hits = 0;
        for (int y = 4; y < img.height / 3; y += 12)
            for (int x = 4; x < img.width; x += 12) {
                if (x >= img.width * 2 / 5 && x < img.width * 3 / 5) continue;
                ++samples;
                const Color c = PixelAt(img, x, y);
                hits += std::any_of(ground.begin(), ground.end(), [&](const Color& g) { return Close(c, g); }) ? 1 : 0;
            }
        return samples ? static_cast<float>(hits) / static_cast<float>(samples) : 0.f;
    }

    // True when some renderer under an object tagged `tag`, in front of the camera and
    // short of the fog's end, shows its own colour (any face, fog applied) near where it projects.
    bool ShowsColourOf(const engine::PngImage& img, const char* tag, std::string* seen) {
        const auto light = engine::Shading::SceneLighting(Rs());
        const engine::RenderSettingsState& s = Rs().settings();
        const Vec3 camPos = Cam()->transform().position();
        const Vec3 normals[] = {{1, 0, 0}, {-1, 0, 0}, {0, 1, 0}, {0, -1, 0}, {0, 0, 1}, {0, 0, -1}};
        struct Target {
            Vec3 centre;
            Color albedo;
            const engine::Renderer* renderer;
        };
        std::vector<Target> targets;
        for (engine::Renderer* r : Rs().renderers()) {
            if (!r->isActiveAndEnabled() || !r->mesh() || !HasTaggedAncestor(*r, tag)) continue;
            const auto* skin = dynamic_cast<const engine::SkinnedMeshRenderer*>(r);
            if (!skin || skin->parts.empty()) {
                targets.push_back({r->bounds().center, Albedo(r->sharedMaterial().get()), r});
                continue;
            }
            // A figure: each part where its bone holds it, in its own slot's colour.
            for (const engine::SkinPart& part : skin->parts) {
                const engine::Transform* bone = skin->bones[static_cast<size_t>(part.bone)].get();
                const engine::Mat4 m = bone->localToWorldMatrix() * part.bind;
                targets.push_back({Vec3(m[3]), Albedo(skin->sharedMaterials()[static_cast<size_t>(part.materialSlot)].get()), r});
            }
        }
        for (const Target& target : targets) {
            const Vec3 sp = Screen(target.centre, img);
            const float distance = glm::length(target.centre - camPos);
            if (sp.z <= Cam()->nearClipPlane || distance > s.fogEndDistance) continue;
            if (sp.x < 5 || sp.y < 5 || sp.x >= img.width - 5 || sp.y >= img.height - 5) continue;
            const float f = s.fog ? (s.fogEndDistance - distance) / (s.fogEndDistance - s.fogStartDistance) : 1.f;
            std::vector<Color> want;
            for (const Vec3& n : normals)
                want.push_back(engine::Shading::Fog(engine::Shading::Surface(target.albedo, Color::black(), n, light),
                                                    s.fogColor, f));
            want.push_back(engine::Shading::Fog(
                engine::Shading::Surface(target.albedo, Color::black(), glm::normalize(camPos - target.centre), light),
                s.fogColor, f));
            for (int dy = -4; dy <= 4; ++dy)
                for (int dx = -4; dx <= 4; ++dx) {
                    const Color c = PixelAt(img, static_cast<int>(sp.x) + dx, static_cast<int>(sp.y) + dy);
                    for (const Color& w : want)
                        if (Close(c, w, 2.f * kTolerance)) {
                            *seen = target.renderer->gameObject().name();
                            return true;
                        }
                }
        }
        return false;
    }

    // The first row from the bottom whose view ray at the left edge points level or up.
    int HorizonRow(const engine::PngImage& img) {
        const float aspect = static_cast<float>(img.width) / static_cast<float>(img.height);
        const engine::Mat4 inv = glm::inverse(Cam()->projectionMatrix(aspect) * Cam()->worldToCameraMatrix());
        for (int y = 0; y < img.height; ++y) {
            const float nx = 2.f / img.width - 1.f, ny = (y + 0.5f) / img.height * 2.f - 1.f;
            engine::Vec4 a = inv * engine::Vec4(nx, ny, -1.f, 1.f), b = inv * engine::Vec4(nx, ny, 1.f, 1.f);
            if ((Vec3(b) / b.w - Vec3(a) / a.w).y >= 0.f) return y;
        }
        return -1;
    }

    float SkyBrightness(const engine::PngImage& img) {
        double sum = 0.0;
        int n = 0;
        for (int y = img.height - img.height / 10; y < img.height; y += 4)
            for (int x = 0; x < img.width; x += 8) {
                const Color c = PixelAt(img, x, y);
                sum += (c.r + c.g + c.b) / 3.f;
                ++n;
            }
        return static_cast<float>(sum / n);
    }

    engine::DesktopPlatform platform_;
    std::optional<engine::World> world_;
    fs::path dir_;
    double runTime_ = 0.0;
    bool rerun_ = false;
};

TEST_F(GameView, RoadVergesObstaclesAndRunnerAreSeenThroughTheRun) {
    if (rerun_) return;
    for (double at : {8.0, 20.0, 60.0}) {
        StepTo(at);
        const engine::PngImage img = Draw();
        ASSERT_EQ(img.width, 1280);
        ASSERT_EQ(img.height, 720);
        EXPECT_GE(GroundShare(img), 0.5f) << "at " << at << " s the lower third beside the runner is not the track";
        std::string seen;
        if (at >= 20.0) {
            EXPECT_TRUE(ShowsColourOf(img, "Obstacle", &seen)) << "no obstacle's colour in view at " << at << " s";
        }
        EXPECT_TRUE(ShowsColourOf(img, "Player", &seen)) << "the runner's colours are not where it stands at " << at << " s";
        if (::testing::Test::HasFailure()) {
            std::string error;
            engine::Png::Write(fs::temp_directory_path() / ("game-view-" + std::to_string(static_cast<int>(at)) + "s.png"),
                               img, &error);
        }
    }
}

TEST_F(GameView, TheSkyIsDarkAtNightAndMeetsTheFogAtTheHorizon) {
    if (rerun_) return;
    StepTo(10.0);
    auto* lighting = game::Kelmori::LightingManager::Instance();
    ASSERT_NE(lighting, nullptr);
    lighting->IsDayCycleOn = false;
    float brightness[2] = {};
    for (int i = 0; i < 2; ++i) {
        lighting->TimeOfDay = i == 0 ? 12.f : 23.f;
        Step(kDt);
        const engine::PngImage img = Draw();
        brightness[i] = SkyBrightness(img);
        // At the screen's edge, where the view looks level past the verges, the sky has the fog's colour.
        const int row = HorizonRow(img);
        ASSERT_GT(row, 0);
        const Color edge = PixelAt(img, 2, row);
        EXPECT_TRUE(Close(edge, Rs().settings().fogColor, 0.03f))
            << "hour " << lighting->TimeOfDay << ": horizon " << edge.r << " " << edge.g << " " << edge.b << ", fog "
            << Rs().settings().fogColor.r << " " << Rs().settings().fogColor.g << " " << Rs().settings().fogColor.b;
    }
    EXPECT_LE(brightness[1], 0.5f * brightness[0]) << "noon " << brightness[0] << ", night " << brightness[1];
}

// The sun's shadow setting, switched as the video settings switch it
// ("ShadowOn"): the ground where the runner's chest throws its shadow, beside
// its feet, is at least 20% darker with the shadows on.
TEST_F(GameView, TheSunsShadowDarkensTheGroundBesideTheRunnersFeet) {
    if (rerun_) return;
    StepTo(10.0);
    auto* lighting = game::Kelmori::LightingManager::Instance();
    ASSERT_NE(lighting, nullptr);
    lighting->IsDayCycleOn = false;
    lighting->TimeOfDay = 10.f;
    Step(kDt);
    ASSERT_NE(engine::Shading::SceneLighting(Rs()).sunLight, nullptr);
    auto* setting = engine::FindObjectOfType<game::ShadowToggle>(true);
    ASSERT_NE(setting, nullptr);
    const engine::Transform* chest = nullptr;
    for (engine::Renderer* r : Rs().renderers())
        if (auto* skin = dynamic_cast<engine::SkinnedMeshRenderer*>(r); skin && r->isActiveAndEnabled() && HasTaggedAncestor(*r, "Player"))
            for (const auto& bone : skin->bones)
                if (bone && bone->gameObject().name() == "mixamorig:Spine1") chest = bone.get();
    ASSERT_NE(chest, nullptr) << "no runner figure";
    const Vec3 dir = engine::Shading::SceneLighting(Rs()).sunDir;
    ASSERT_LT(dir.y, -0.2f) << "the sun is not up at 10 h";
    // Along the light from the chest down to the ground (the road's top is y = 0).
    const Vec3 c = chest->position();
    const Vec3 ground = c + dir * (c.y / -dir.y);
    float mean[2] = {};
    for (int on = 0; on < 2; ++on) {
        setting->SetShadow(on == 1);
        ASSERT_EQ(engine::Prefs::GetInt("ShadowOn", -1), on);
        const engine::PngImage img = Draw();
        const Vec3 sp = Screen(ground, img);
        ASSERT_TRUE(sp.x > 3 && sp.y > 3 && sp.x < img.width - 3 && sp.y < img.height - 3) << "the shadow's place is off screen";
        for (int dy = -2; dy <= 2; ++dy)
            for (int dx = -2; dx <= 2; ++dx) {
                const Color p = PixelAt(img, static_cast<int>(sp.x) + dx, static_cast<int>(sp.y) + dy);
                mean[on] += (p.r + p.g + p.b) / 75.f;
            }
    }
    EXPECT_GT(platform_.scene().lastShadowStrength(0), 0.f);
    EXPECT_LE(mean[1], 0.8f * mean[0]) << "shadows off " << mean[0] << ", on " << mean[1];
}

}  // namespace
