/*
 * Checks how a visited player's runner is placed and dressed, in the game scene built by the
 * outfit fixture, where the hero stays present. A test calls ChangeModel to put up the visited
 * model, then either reads its transform or passes item ids and the runner's name to EquipCloth.
 * Worn pieces are found by name prefix in the model's hierarchy, because dressing a visitor adds
 * nothing to the bag's record of worn clothes. Hat offsets do come from the bag's table, so a
 * change there reaches the visited runner.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

#include "engine/core/Log.h"
#include "engine/core/Prefs.h"
#include "engine/render/SkinnedMeshRenderer.h"
#include "game/outfit/VisiteHandle.h"
#include "tests/game/outfit/OutfitFixture.h"

namespace game::testing {

namespace {

constexpr float kEps = 1e-4f;

// The pieces on the visited model's bones (hats, wings, guns) and the clothes bound to it.
std::vector<engine::GameObject*> ChildrenNamed(engine::GameObject* root, const std::string& prefix) {
    std::vector<engine::GameObject*> found;
    // A null root gives an empty list, so a missing model fails the caller's size check instead of
    // crashing the search.
    if (!root) return found;
    // Inactive objects are searched too. Starting rfind at 0 allows a match only at the beginning
    // of the name, so "Hat" finds every hat while "Hat102" narrows it to one item.
    for (auto* t : root->GetComponentsInChildren<engine::Transform>(true))
        if (t->gameObject().name().rfind(prefix, 0) == 0) found.push_back(&t->gameObject());
    return found;
}

}  // namespace

class VisitTest : public OutfitTest {
protected:
    void SetUp() override {
        OutfitTest::SetUp();
        visit = VisiteHandle::Instance();
        ASSERT_NE(visit, nullptr);
    }
    VisiteHandle* visit = nullptr;
};

// Where and how the visited runner stands: the spawn point plus its offset,
// turned 220 degrees, scaled by its factor.
TEST_F(VisitTest, PlacementByCharacter) {
    struct Case {
        const char* id;
        float dy;
        float scale;
    };
    const Case cases[] = {{"Okkado", -0.5f, 1.4f}, {"Dovrin", -1.f, 1.25f}, {"Feblo", -1.f, 1.1f},
                          {"Gulvane", 0.f, 0.9f},  {"Tovik", 0.f, 1.25f},   {"Zinnet", 0.f, 1.25f}};
    const engine::Vec3 spawn = visit->spawnPosition->position();
    for (const Case& c : cases) {
        SCOPED_TRACE(c.id);
        visit->ChangeModel(c.id);
        engine::GameObject* model = visit->playerModel.get();
        ASSERT_NE(model, nullptr);
        EXPECT_EQ(model->name(), std::string(c.id) + "(Clone)");
        EXPECT_NEAR(model->transform().position().y, spawn.y + c.dy, kEps);
        EXPECT_NEAR(model->transform().localScale().x, c.scale, kEps);
        const engine::Vec3 fwd = model->transform().forward();
        // atan2 answers within -180..180, so a turn of 220 degrees reads back as -140, which is
        // 220 - 360.
        EXPECT_NEAR(std::atan2(fwd.x, fwd.z) * 180.f / 3.14159265f, 220.f - 360.f, 1e-2f);
        EXPECT_EQ(model->transform().parent(), &visit->transform());
    }
    engine::LogCapture log;
    visit->ChangeModel("Nobody");
    EXPECT_TRUE(log.Contains(engine::LogLevel::Warning, "Character not found: Nobody"));
    // The loop above left Zinnet standing; an unknown id must clear that model too, not keep the
    // previous visitor on show.
    EXPECT_FALSE(visit->playerModel);
}

// A visited player's worn ids dress the model with that runner's offsets;
// nothing of it touches the hero's outfit, shots or saved slots.
TEST_F(VisitTest, DressingUsesTheVisitedRunnersRowsAndLeavesTheHeroAlone) {
    // Green is neither the red of an unarmed hero nor the colour gun 602 gives, so any write to
    // the shot colour would show below.
    context->bulletColor = engine::Color::green();
    visit->ChangeModel("Zinnet");
    visit->EquipCloth({101, 103, 501, 602, 204, 450, 999}, "Zinnet");
    engine::GameObject* model = visit->playerModel.get();
    const auto hats = ChildrenNamed(model, "Hat");
    ASSERT_EQ(hats.size(), 2u) << "two hats in a row are both worn";
    for (auto* hat : hats) {
        EXPECT_EQ(hat->transform().parent()->gameObject().name(), "mixamorig:Head");
        EXPECT_NEAR(hat->transform().localScale().x, 0.4f, kEps) << "Zinnet's own hat row";
    }
    const auto wings = ChildrenNamed(model, "Wing501");
    ASSERT_EQ(wings.size(), 1u);
    EXPECT_NEAR(wings[0]->transform().localScale().x, 0.8f, kEps) << "no wing row: the default";
    EXPECT_EQ(ChildrenNamed(model, "Gun602").size(), 1u);
    const auto shirts = ChildrenNamed(model, "ShirtZinnetMesh");
    ASSERT_EQ(shirts.size(), 1u);
    auto* skin = shirts[0]->GetComponent<engine::SkinnedMeshRenderer>();
    EXPECT_NEAR(skin->sharedMaterial()->color().g, 0.92156863f * 0.6f, kEps) << "yellow shirt 204";
    EXPECT_TRUE(skin->bones.front()->IsChildOf(model->transform()));
    EXPECT_EQ(context->bulletColor, engine::Color::green());
    EXPECT_EQ(bag->currentClothes.size(), 0u);
    EXPECT_FALSE(engine::Prefs::HasKey("Equipped_Hat"));

    // A runner without a hat row gets the visit's larger default.
    bag->hatOffsets.erase("Dovrin");
    visit->ChangeModel("Dovrin");
    visit->EquipCloth({102}, "Dovrin");
    const auto hat = ChildrenNamed(visit->playerModel.get(), "Hat102");
    ASSERT_EQ(hat.size(), 1u);
    // Three scales are possible here: 0.6 from Dovrin's erased row, 0.2 from the hero's default
    // and 0.3 from the visit's own, so 0.3 proves which fallback was used.
    EXPECT_NEAR(hat[0]->transform().localScale().x, 0.3f, kEps);
}

}  // namespace game::testing
