/*
 * Checks who owns the material a renderer draws with. A renderer holds material slots: the
 * sharedMaterial calls read and write them as they are, while material() puts a private copy into
 * slot 0 on first use and returns that same copy until the slot is set again. The fixture builds
 * one coin with a yellow shared material, and its tests then edit, replace, clear or destroy
 * around that pair. Further tests cover the list of enabled renderers, named material properties,
 * and slot lists of different lengths.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <memory>
#include <vector>

#include "engine/core/World.h"
#include "engine/render/Material.h"
#include "engine/render/Mesh.h"
#include "engine/render/MeshFilter.h"
#include "engine/render/MeshRenderer.h"
#include "engine/render/RenderSystem.h"
#include "engine/render/SkinnedMeshRenderer.h"

using namespace engine;

namespace {

class MaterialInstanceTest : public ::testing::Test {
protected:
    void SetUp() override {
        world.BuildScene("t", [&](World& w) {
            coin = w.CreateGameObject("Coin");
            coin->AddComponent<MeshFilter>()->meshName = "Cylinder";
            renderer = coin->AddComponent<MeshRenderer>();
        });
        shared = Material::Make(Material::kStandardShader, "Gold");
        shared->SetColor(Color::yellow());
        renderer->SetSharedMaterial(shared);
    }

    World world;
    GameObject* coin = nullptr;
    MeshRenderer* renderer = nullptr;
    MaterialPtr shared;
};

TEST_F(MaterialInstanceTest, OwnInstanceIsMadeOnceAndLeavesTheSharedMaterialAlone) {
    MaterialPtr own = renderer->material();
    ASSERT_NE(own, nullptr);
    // The copy takes the place of the original in the renderer, so sharedMaterial() returns the
    // copy from here on. The original stays reachable only through the fixture's own pointer.
    EXPECT_NE(own, shared);
    EXPECT_EQ(renderer->material(), own);
    EXPECT_EQ(renderer->sharedMaterial(), own);
    EXPECT_EQ(own->color(), Color::yellow());
    EXPECT_EQ(own->name(), "Gold (Instance)");

    // One change each to a colour, a keyword and a flag: state of any of these kinds that was
    // still shared with the original would show up in the checks below.
    own->SetColor(Color::red());
    own->EnableKeyword("_EMISSION");
    own->globalIlluminationFlags = MaterialGlobalIlluminationFlags::RealtimeEmissive;
    EXPECT_EQ(shared->color(), Color::yellow());
    EXPECT_FALSE(shared->IsKeywordEnabled("_EMISSION"));
    EXPECT_EQ(shared->globalIlluminationFlags, MaterialGlobalIlluminationFlags::EmissiveIsBlack);
}

TEST_F(MaterialInstanceTest, NewSharedMaterialGetsANewInstance) {
    MaterialPtr first = renderer->material();
    auto other = Material::Make(Material::kStandardShader, "Silver");
    renderer->SetSharedMaterial(other);
    // The pointer in first keeps the old copy alive, so the new copy cannot land at the same
    // address and the inequality below means something.
    MaterialPtr second = renderer->material();
    EXPECT_NE(second, first);
    EXPECT_NE(second, other);
    EXPECT_EQ(second->name(), "Silver (Instance)");
}

TEST_F(MaterialInstanceTest, InstanceIsMadeEvenWhenTheSharedMaterialWasCleared) {
    renderer->SetSharedMaterial(nullptr);
    MaterialPtr own = renderer->material();
    ASSERT_NE(own, nullptr);
    EXPECT_EQ(own->shaderName(), Material::kStandardShader);
    EXPECT_EQ(own->color(), Color::white());
    EXPECT_EQ(renderer->material(), own);
}

TEST_F(MaterialInstanceTest, InstanceIsFreedWithTheRenderer) {
    // A weak pointer adds no owner. The temporary returned by material() is gone at the end of
    // this statement, so the check that follows shows that the renderer itself keeps the copy
    // alive.
    std::weak_ptr<Material> own = renderer->material();
    ASSERT_FALSE(own.expired());
    world.Destroy(coin);
    // The test runs one frame after Destroy before it looks for the release; coin and renderer
    // must not be used from here on.
    world.Step(1.0 / 120);
    EXPECT_TRUE(own.expired());
    EXPECT_EQ(shared->color(), Color::yellow());
}

TEST_F(MaterialInstanceTest, EnabledRenderersAreListedForDrawing) {
    auto& system = world.GetSystem<RenderSystem>();
    ASSERT_EQ(system.renderers().size(), 1u);
    EXPECT_EQ(system.renderers()[0]->mesh()->name(), "Cylinder");
    renderer->SetEnabled(false);
    EXPECT_TRUE(system.renderers().empty());
    // Enabled again first, so that the empty list below can only come from the inactive object.
    // The list is right at once in both cases, with no Step in between.
    renderer->SetEnabled(true);
    coin->SetActive(false);
    EXPECT_TRUE(system.renderers().empty());
}

TEST(MaterialTest, StandardPropertiesAndNamedOnes) {
    Material m;
    EXPECT_TRUE(m.HasProperty("_EmissionColor"));
    EXPECT_TRUE(m.HasProperty("_MainTex"));
    EXPECT_FLOAT_EQ(m.GetFloat("_Glossiness"), 0.5f);
    EXPECT_FALSE(m.HasProperty("_AddColor"));
    // Reading a property that was never set gives the clear colour, and it is the later SetColor
    // that makes HasProperty true.
    EXPECT_EQ(m.GetColor("_AddColor"), Color::clear());
    m.SetColor("_AddColor", Color::white());
    EXPECT_TRUE(m.HasProperty("_AddColor"));
    m.EnableKeyword("_EMISSION");
    // Keywords form a set and are not counted: enabling twice leaves one entry, and a single
    // disable removes it.
    m.EnableKeyword("_EMISSION");
    EXPECT_EQ(m.shaderKeywords().size(), 1u);
    m.DisableKeyword("_EMISSION");
    EXPECT_FALSE(m.IsKeywordEnabled("_EMISSION"));
}

}  // namespace

// Slot storage: a renderer never given a material reads its own default one
// (not shared with another renderer); lists of zero, one and several slots
// read back as set, and slot 0 of a list is what material() copies.
TEST(RendererSlots, DefaultsAreOwnAndListsReadBackAsSet) {
    World world;
    MeshRenderer* a = nullptr;
    MeshRenderer* b = nullptr;
    world.BuildScene("t", [&](World& w) {
        a = w.CreateGameObject("A")->AddComponent<MeshRenderer>();
        b = w.CreateGameObject("B")->AddComponent<MeshRenderer>();
    });
    ASSERT_NE(a->sharedMaterial(), nullptr);
    EXPECT_EQ(a->sharedMaterial()->name(), "Default-Material");
    EXPECT_EQ(a->sharedMaterial(), a->sharedMaterial()) << "made once";
    EXPECT_NE(a->sharedMaterial(), b->sharedMaterial()) << "each renderer has its own default";
    ASSERT_EQ(b->sharedMaterials().size(), 1u);
    EXPECT_EQ(b->sharedMaterials()[0], b->sharedMaterial());

    const auto red = Material::Make(Material::kStandardShader, "Red");
    const auto blue = Material::Make(Material::kStandardShader, "Blue");
    for (const std::vector<MaterialPtr>& list : {std::vector<MaterialPtr>{}, std::vector<MaterialPtr>{red},
                                                 std::vector<MaterialPtr>{red, blue, red}}) {
        SCOPED_TRACE(list.size());
        // Each pass also replaces the copy that material() left in slot 0 during the pass before.
        a->SetSharedMaterials(list);
        const auto got = a->sharedMaterials();
        // An empty list reads back with size 0, unlike a renderer that was never given a material,
        // which reports one default slot.
        ASSERT_EQ(got.size(), list.size());
        for (size_t i = 0; i < list.size(); ++i) EXPECT_EQ(got[i], list[i]);
        EXPECT_EQ(a->sharedMaterial(), list.empty() ? nullptr : list.front());
        const MaterialPtr own = a->material();
        ASSERT_NE(own, nullptr);
        // With nothing in slot 0 to copy, material() yields a default material, whose name has no
        // instance suffix. With {red, blue, red} it copies red, and blue stays untouched in slot
        // 1.
        EXPECT_EQ(own->name(), list.empty() ? "Default-Material" : "Red (Instance)");
        EXPECT_EQ(a->sharedMaterials().size(), std::max<size_t>(1, list.size())) << "material() fills slot 0";
        EXPECT_EQ(a->sharedMaterials()[0], own);
        if (list.size() > 1) {
            EXPECT_EQ(a->sharedMaterials()[1], blue);
        }
    }
}
