/*
 * Drives the render features through a real World and checks what they leave behind. Components
 * act during world.Step, or the test calls the static entry points of Graphics, Shader, Camera and
 * RenderSettings directly; the outcome is then read from the RenderSystem or from those same
 * static calls. Nothing is drawn to a screen: draws are inspected as recorded entries. The
 * Resources tests need no world, but they work on a registry that outlasts a single test and so
 * has to be emptied by key.
 */
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "engine/core/Log.h"
#include "engine/core/World.h"
#include "engine/render/Camera.h"
#include "engine/render/Graphics.h"
#include "engine/render/Mesh.h"
#include "engine/render/ParticleSystem.h"
#include "engine/render/PostProcessVolume.h"
#include "engine/render/RenderSettings.h"
#include "engine/render/RenderSystem.h"
#include "engine/render/Resources.h"
#include "engine/render/Shader.h"
#include "engine/render/Texture.h"

using namespace engine;

namespace {

constexpr double kFrame = 1.0 / 120;

// Draws `count` coins in its Update while count > 0.
struct CoinDrawer : Component {
    MaterialPtr material = Material::Make();
    std::vector<Mat4> matrices;
    int count = 0;
    void Update() override {
        if (count > 0) Graphics::DrawMeshInstanced("Cylinder", material, matrices.data(), count);
    }
};

class RenderSystemTest : public ::testing::Test {
protected:
    void SetUp() override {
        world.BuildScene("t", [&](World& w) { drawer = w.CreateGameObject("Coins")->AddComponent<CoinDrawer>(); });
        // The three matrices are scaled by 1, 2 and 3, so a wrong offset or order in the copied
        // data cannot go unnoticed.
        for (int i = 0; i < 3; ++i) drawer->matrices.push_back(Mat4(1.f) * float(i + 1));
    }
    World world;
    CoinDrawer* drawer = nullptr;
};

TEST_F(RenderSystemTest, InstancedDrawsLastOneFrameInReusedBuffers) {
    drawer->count = 3;
    world.Step(kFrame);
    auto& system = world.GetSystem<RenderSystem>();
    ASSERT_EQ(system.instancedDraws().size(), 1u);
    const InstancedDraw& d = system.instancedDraws()[0];
    EXPECT_EQ(d.mesh, Mesh::Find("Cylinder"));
    EXPECT_EQ(d.material, drawer->material);
    ASSERT_EQ(d.count, 3);
    // A draw does not hold its matrices; firstMatrix is the index of its first one in the system's
    // common buffer, so instance i is found at firstMatrix + i.
    EXPECT_EQ(system.instanceMatrices()[static_cast<size_t>(d.firstMatrix + 2)], drawer->matrices[2]);

    // The address is kept to prove that the next frame refills the same storage: the same pointer
    // with still 3 matrices means neither growth nor a new allocation.
    const Mat4* buffer = system.instanceMatrices().data();
    world.Step(kFrame);
    EXPECT_EQ(system.instancedDraws().size(), 1u) << "one draw per frame, not accumulated";
    EXPECT_EQ(system.instanceMatrices().size(), 3u);
    EXPECT_EQ(system.instanceMatrices().data(), buffer);

    drawer->count = 0;
    world.Step(kFrame);
    EXPECT_TRUE(system.instancedDraws().empty());
    EXPECT_TRUE(system.instanceMatrices().empty());
}

TEST_F(RenderSystemTest, BadInstancedDrawIsAWarningAndNoDraw) {
    LogCapture log;
    // Each call has exactly one bad argument, in turn the mesh name, the material and the
    // matrices, so three warnings mean that each check works by itself.
    Graphics::DrawMeshInstanced("NoSuchMesh", drawer->material, drawer->matrices.data(), 3);
    Graphics::DrawMeshInstanced("Cube", nullptr, drawer->matrices.data(), 3);
    Graphics::DrawMeshInstanced("Cube", drawer->material, nullptr, 3);
    EXPECT_EQ(log.Count(LogLevel::Warning), 3);
    EXPECT_TRUE(world.GetSystem<RenderSystem>().instancedDraws().empty());
}

TEST_F(RenderSystemTest, ShaderGlobalsBelongToTheWorld) {
    Shader::SetGlobalFloat("_SideWay_Strength", 0.0015f);
    Shader::SetGlobalFloat("_SideWay_Strength", -0.002f);
    EXPECT_FLOAT_EQ(Shader::GetGlobalFloat("_SideWay_Strength"), -0.002f);
    // A global that was never set reads as 0, and reading it adds no entry: the count below stays
    // at 1, for the one name that was written twice.
    EXPECT_FLOAT_EQ(Shader::GetGlobalFloat("_Backward_Strength"), 0.f);
    EXPECT_EQ(world.GetSystem<RenderSystem>().globals().floats.size(), 1u);
}

TEST_F(RenderSystemTest, MainCameraIsTheTaggedOneElseTheDeepest) {
    auto* low = world.CreateGameObject("Low")->AddComponent<Camera>();
    auto* high = world.CreateGameObject("High")->AddComponent<Camera>();
    high->depth = 5.f;
    EXPECT_EQ(Camera::main(), high);
    // The tag outranks depth, so the camera with the lower depth takes over.
    low->gameObject().SetTag("MainCamera");
    EXPECT_EQ(Camera::main(), low);
    // A disabled camera is passed over even when it has the tag, and the choice falls back to
    // depth.
    low->SetEnabled(false);
    EXPECT_EQ(Camera::main(), high);
}

// The renderer's ambient-occlusion switch is the scene volume's profile: what
// the settings toggle writes there is what is drawn, and a volume that goes
// (disabled, deactivated, destroyed) takes the effect with it.
TEST_F(RenderSystemTest, AmbientOcclusionFollowsTheEnabledVolumesProfile) {
    auto volumeWith = [&](const char* name, bool hasEffect) {
        auto* v = world.CreateGameObject(name)->AddComponent<PostProcessVolume>();
        v->profile = std::make_shared<PostProcessProfile>();
        if (hasEffect) v->profile->ambientOcclusion = std::make_shared<AmbientOcclusionSettings>();
        return v;
    };
    EXPECT_FALSE(RenderSettings::ambientOcclusion()) << "no volume";
    PostProcessVolume* volume = volumeWith("Post", true);
    // Having the effect in the profile is not enough, because new settings start switched off.
    EXPECT_FALSE(RenderSettings::ambientOcclusion());
    volume->ambientOcclusion()->enabled = true;
    EXPECT_TRUE(RenderSettings::ambientOcclusion());

    volume->SetEnabled(false);
    EXPECT_FALSE(RenderSettings::ambientOcclusion()) << "disabled volume";
    volume->SetEnabled(true);
    EXPECT_TRUE(RenderSettings::ambientOcclusion());
    volume->gameObject().SetActive(false);
    EXPECT_FALSE(RenderSettings::ambientOcclusion()) << "inactive object";
    volume->gameObject().SetActive(true);
    EXPECT_TRUE(RenderSettings::ambientOcclusion());

    PostProcessVolume* bare = volumeWith("Bare", false);
    EXPECT_FALSE(RenderSettings::ambientOcclusion()) << "the latest volume holds no effect";
    world.Destroy(&bare->gameObject());
    world.Step(kFrame);
    // The first volume is still enabled here and its effect is still on, yet the switch stays off.
    // Removing the latest volume does not bring back an earlier one, whereas re-enabling a volume,
    // as above, does apply its profile.
    EXPECT_FALSE(RenderSettings::ambientOcclusion()) << "a destroyed volume hands nothing back";
    world.Destroy(&volume->gameObject());
    world.Step(kFrame);
    EXPECT_FALSE(RenderSettings::ambientOcclusion());
}

TEST_F(RenderSystemTest, WorldToScreenPoint) {
    auto* cam = world.CreateGameObject("Cam")->AddComponent<Camera>();
    cam->fieldOfView = 90.f;
    cam->transform().SetPosition(Vec3(0.f, 1.f, 0.f));
    const Vec2 screen(800.f, 400.f);
    // The camera looks along +Z from height 1, so this point is on its axis and lands in the
    // middle of the 800 by 400 screen. The returned z is the distance ahead, 10, and not a
    // normalised depth.
    Vec3 ahead = cam->WorldToScreenPoint(Vec3(0.f, 1.f, 10.f), screen);
    EXPECT_NEAR(ahead.x, 400.f, 1e-3f);
    EXPECT_NEAR(ahead.y, 200.f, 1e-3f);
    EXPECT_NEAR(ahead.z, 10.f, 1e-4f);
    // 90 degrees vertical: a point as high above the axis as it is far is at the top edge.
    Vec3 top = cam->WorldToScreenPoint(Vec3(0.f, 11.f, 10.f), screen);
    EXPECT_NEAR(top.y, 400.f, 1e-2f);
    // +X is to the right of the screen.
    EXPECT_GT(cam->WorldToScreenPoint(Vec3(1.f, 1.f, 10.f), screen).x, 400.f);
}

TEST_F(RenderSystemTest, ParticleSystemPlaysForDurationPlusUpperLifetime) {
    auto* fx = world.CreateGameObject("Fx")->AddComponent<ParticleSystem>();
    fx->loop = false;
    fx->duration = 0.5f;
    fx->startLifetimeMode = ParticleSystemCurveMode::TwoConstants;
    fx->startLifetimeMin = 0.1f;
    fx->startLifetimeMax = 0.25f;
    fx->Play();
    // The end is due at 0.5 + 0.25 = 0.75 s, or 90 frames. Checking at 88 and 92 leaves two frames
    // either way for rounding, and 88 is well past the 72 frames that the lower lifetime of 0.1
    // would give.
    for (int i = 0; i < 88; ++i) world.Step(kFrame);  // 0.733 s
    EXPECT_TRUE(fx->isPlaying());
    for (int i = 0; i < 4; ++i) world.Step(kFrame);
    EXPECT_FALSE(fx->isPlaying());
}

class ResourcesTest : public ::testing::Test {
protected:
    void TearDown() override {
        // Each test registers only some of these keys, so Unregister is also called for keys that
        // are not there.
        for (const char* key : {"Textures/Tovik/210", "Materials/Coin", "x"}) Resources::Unregister(key);
    }
};

TEST_F(ResourcesTest, LoadFindsRegisteredAssetsOfTheirOwnType) {
    auto tex = MakeTexture("Textures/Tovik/210", 256, 256);
    ASSERT_TRUE(Resources::Register("Textures/Tovik/210", tex));
    EXPECT_EQ(Resources::Load<Texture>("Textures/Tovik/210"), tex);
    EXPECT_EQ(Resources::Load<Texture>("Textures/Tovik/211"), nullptr);
    // The key exists but holds a texture; asking for another type gives null, not a wrongly typed
    // pointer.
    EXPECT_EQ(Resources::Load<Material>("Textures/Tovik/210"), nullptr);

    int built = 0;
    Resources::RegisterFactory<Material>("Materials/Coin", [&] {
        ++built;
        return Material::Make();
    });
    EXPECT_NE(Resources::Load<Material>("Materials/Coin"), nullptr);
    EXPECT_EQ(built, 1);
}

TEST_F(ResourcesTest, PathsOutsideTheRegistryAreRefused) {
    // With x registered, a path such as ./x would find a texture if it were tidied up first. The
    // null results below therefore show that such paths are refused, not normalised.
    Resources::Register("x", MakeTexture("x"));
    for (const char* bad : {"../x", "a/../x", "/etc/passwd", "C:/x", "a\\x", "./x", "a//x", ""}) {
        // A new capture for each path, so that a warning from an earlier path cannot satisfy the
        // check for this one.
        LogCapture log;
        EXPECT_EQ(Resources::Load<Texture>(bad), nullptr) << bad;
        EXPECT_TRUE(log.Contains(LogLevel::Warning, "refused path")) << bad;
        EXPECT_FALSE(Resources::Register(bad, MakeTexture("y"))) << bad;
    }
}

}  // namespace
