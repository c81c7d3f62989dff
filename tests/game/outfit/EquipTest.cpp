#include <gtest/gtest.h>

#include <cmath>
#include <string>

#include "engine/core/Format.h"
#include "engine/core/Layers.h"
#include "engine/core/Log.h"
#include "engine/core/Prefs.h"
#include "engine/l10n/Localization.h"
#include "engine/ui/Label.h"
#include "game/outfit/WearClothes.h"
#include "game/run/PlayerMovement.h"
#include "tests/game/outfit/OutfitFixture.h"

namespace game::testing {

namespace {

constexpr float kEps = 1e-4f;

void ExpectVec(const engine::Vec3& actual, const engine::Vec3& expected) {
    EXPECT_NEAR(actual.x, expected.x, kEps);
    EXPECT_NEAR(actual.y, expected.y, kEps);
    EXPECT_NEAR(actual.z, expected.z, kEps);
}

// Euler angles compared as turns: -21.596 and 338.404 are the same tilt.
void ExpectAngles(const engine::Vec3& actual, const engine::Vec3& expected) {
    for (int i = 0; i < 3; ++i) {
        float d = std::fmod(actual[i] - expected[i], 360.f);
        if (d > 180.f) d -= 360.f;
        if (d < -180.f) d += 360.f;
        EXPECT_NEAR(d, 0.f, 1e-3f) << "axis " << i;
    }
}

}  // namespace

// Putting on and taking off, slot by slot: where the worn object hangs, what
// is saved, and what taking off resets.
TEST_F(OutfitTest, EquipPutsOnReplacesAndTakesOffBySlot) {
    Own({101, 102}, {201}, {305}, {501}, {602});
    struct Press {
        int id;
        const char* slot;
        const char* parent;  // the bone (or model) it hangs on; "" when the slot is empty afterwards
        int saved;           // "Equipped_<slot>" afterwards, -1 absent
    };
    const Press presses[] = {
        {101, "Hat", "mixamorig:Head", 101},
        {102, "Hat", "mixamorig:Head", 102},   // replaces the worn hat
        {102, "Hat", "", -1},                  // the worn one again: taken off
        {501, "Wing", "mixamorig:Spine2", 501},
        {602, "Gun", "mixamorig:RightHand", 602},
        {201, "Shirt", "Tovik(Clone)", 201},
        {305, "Bottom", "Tovik(Clone)", 305},
        {602, "Gun", "", -1},
    };
    for (const Press& s : presses) {
        SCOPED_TRACE(std::to_string(s.id) + " " + s.slot);
        engine::Ref<engine::GameObject> before(Worn(s.slot));
        Equip(s.id);
        EXPECT_EQ(ParentName(s.slot), s.parent);
        EXPECT_EQ(BagSwitcher::EquippedId(s.slot), s.saved);
        EXPECT_EQ(engine::Prefs::HasKey(std::string("Equipped_") + s.slot), s.saved != -1);
        if (s.saved != -1) {
            EXPECT_NE(Worn(s.slot), before.get()) << "a fresh object each time";
            EXPECT_EQ(Worn(s.slot)->layer(), engine::LayerMask::NameToLayer("Cloth"));
        } else {
            EXPECT_FALSE(bag->currentClothes.Has(s.slot));
        }
        const bool hadOne = before.get() != nullptr;
        Step();
        if (hadOne) {
            EXPECT_FALSE(before) << "the object it replaced or took off is gone";
        }
    }
    // After the gun came off: red shots and the plain shot sound.
    EXPECT_EQ(context->bulletColor, engine::Color::red());
    EXPECT_EQ(SelectedShot(), "normalFx");
    EXPECT_EQ(engine::Localization::GetString("Menu.Labels", "word.eqquip"), bag->buttonText->text());
}

TEST_F(OutfitTest, GunChoosesShotColourAndSoundAndTheLabelFollowsTheWornItem) {
    Own({}, {}, {}, {}, {602});
    Equip(602);
    EXPECT_EQ(context->bulletColor, engine::Color(1.f, 0.9215686f, 0.0156863f, 1.f));
    EXPECT_EQ(SelectedShot(), "fireFx");
    EXPECT_EQ(bag->buttonText->text(), engine::Localization::GetString("Menu.Labels", "word.uneqquip"));
    engine::GameObject* gun = Worn("Gun");
    ASSERT_NE(gun, nullptr);
    ExpectVec(gun->transform().localPosition(), {0.f, 0.2f, 0.f});
    ExpectAngles(gun->transform().localEulerAngles(), {0.f, 0.f, 90.f});
    EXPECT_NEAR(gun->transform().localScale().x, 0.4f, kEps);
}

// A skinned shirt or pair of trousers is bound to the model's own bones, by
// name, and tinted for its id on its own material.
TEST_F(OutfitTest, ShirtIsReboundToTheModelsSkeletonAndTinted) {
    Own({}, {201}, {}, {}, {});
    Equip(201);
    engine::GameObject* shirt = Worn("Shirt");
    ASSERT_NE(shirt, nullptr);
    auto* skin = shirt->GetComponent<engine::SkinnedMeshRenderer>();
    ASSERT_NE(skin, nullptr);
    ASSERT_FALSE(skin->bones.empty());
    for (const auto& bone : skin->bones) {
        ASSERT_TRUE(bone);
        EXPECT_TRUE(bone->IsChildOf(context->playerModel->transform())) << bone->gameObject().name();
    }
    EXPECT_TRUE(skin->rootBone->IsChildOf(context->playerModel->transform()));
    const engine::Color tint = skin->sharedMaterial()->color();
    EXPECT_NEAR(tint.r, 0.6f, kEps);
    EXPECT_NEAR(tint.a, 0.6f, kEps);
    engine::Ref<engine::GameObject> kept(shirt);
    Step();
    EXPECT_TRUE(kept) << "the mesh outlives the discarded template root";
}

TEST_F(OutfitTest, SavedOutfitLoadNeverTakesOffAndPlaysNoSound) {
    Own({101}, {}, {}, {}, {});
    Equip(101);
    Step();
    const int clothBefore = SoundPlays("Cloth");
    bag->currentItemId = 101;
    bag->EqquipCloth(true);
    EXPECT_EQ(BagSwitcher::EquippedId("Hat"), 101);
    EXPECT_NE(Worn("Hat"), nullptr) << "rebuilt, not taken off";
    Step();
    EXPECT_EQ(SoundPlays("Cloth"), clothBefore);
}

// The saved slots are loaded shirt, trousers, hat, shoes, wings, gun; a saved
// item the bag no longer holds is forgotten silently.
TEST_F(OutfitTest, LoadOrderAndItemsNoLongerOwned) {
    Own({103}, {202}, {302}, {}, {603});
    for (const auto& [slot, id] : {std::pair{"Gun", 603}, {"Wing", 504}, {"Hat", 103}, {"Bottom", 302}, {"Shirt", 202}})
        engine::Prefs::SetInt(std::string("Equipped_") + slot, id);
    context->bulletColor = engine::Color::green();
    bag->LoadEquippedClothes();
    EXPECT_EQ(bag->currentItemId, 603) << "the last slot loaded";
    std::vector<std::string> order;
    bag->currentClothes.ForEach([&](const std::string& slot, engine::GameObject*) { order.push_back(slot); });
    EXPECT_EQ(order, (std::vector<std::string>{"Shirt", "Bottom", "Hat", "Gun"}));
    EXPECT_FALSE(engine::Prefs::HasKey("Equipped_Wing")) << "wings 504 are no longer in the bag";
    Step();
    EXPECT_EQ(SoundPlays("Cloth"), 0);

    // A sold gun: only the colour resets, the shot sound stays.
    ASSERT_EQ(SelectedShot(), "lasorFx");
    profile->gun.clear();
    bag->LoadEquippedClothes();
    EXPECT_FALSE(bag->currentClothes.Has("Gun"));
    EXPECT_FALSE(engine::Prefs::HasKey("Equipped_Gun"));
    EXPECT_EQ(context->bulletColor, engine::Color::red());
    EXPECT_EQ(SelectedShot(), "lasorFx");
}

// The attach offsets by character, with the defaults of a character that has no row.
TEST_F(OutfitTest, OffsetTablesPlaceEachPieceForEachRunner) {
    Own({101}, {}, {}, {501}, {601});
    struct Case {
        const char* character;
        const char* slot;
        int id;
        engine::Vec3 position;
        engine::Vec3 rotation;
        float scale;
    };
    const Case cases[] = {
        {"Tovik", "Hat", 101, {0.f, 0.35f, 0.f}, {0.f, 0.f, 0.f}, 0.33f},
        {"Dovrin", "Hat", 101, {0.f, 0.658f, -0.116f}, {-21.596f, 0.f, 0.f}, 0.6f},
        {"Feblo", "Hat", 101, {0.f, 0.9f, 0.f}, {0.f, 0.f, 0.f}, 0.75f},
        {"Gulvane", "Wing", 501, {0.f, 0.3f, -0.3f}, {0.f, 0.f, 0.f}, 1.f},
        {"Zinnet", "Wing", 501, {0.f, 0.3f, -0.25f}, {0.f, 0.f, 0.f}, 0.8f},
        {"Okkado", "Gun", 601, {0.f, 0.18f, 0.f}, {0.f, 0.f, 90.f}, 0.5f},
        {"Zinnet", "Gun", 601, {0.f, 0.2f, 0.f}, {0.f, 0.f, 90.f}, 0.4f},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.character) + " " + c.slot);
        Show(c.character);
        bag->currentClothes.Clear();
        engine::Prefs::DeleteKey(std::string("Equipped_") + c.slot);
        Equip(c.id);
        engine::GameObject* worn = Worn(c.slot);
        ASSERT_NE(worn, nullptr);
        ExpectVec(worn->transform().localPosition(), c.position);
        ExpectAngles(worn->transform().localEulerAngles(), c.rotation);
        EXPECT_NEAR(worn->transform().localScale().x, c.scale, kEps);
    }
    // A character without a hat row: the hero's default hat scale.
    const BagSwitcher::TransformData none = BagSwitcher::OffsetFor(bag->hatOffsets, "Nobody", BagSwitcher::kHatDefault);
    EXPECT_NEAR(none.scale.x, 0.2f, kEps);
    ExpectVec(none.position, {0.f, 0.4f, 0.f});
}

// Every change recomputes the run statistics: base values plus each worn item.
TEST_F(OutfitTest, WornItemsAddTheirStatsAndTheStatusLinesShowThem) {
    Own({104}, {}, {}, {505}, {});
    auto* movement = context->thePlayer->GetComponent<PlayerMovement>();
    PlayerInfo* info = PlayerInfo::Instance();
    Equip(104);  // heart 1, damage 10, critical 8, dodge 10
    const int lifeWithHat = info->maxLife;
    Equip(505);  // heart 5, jump 3, shield 3, damage 50, bullet 100, speed -15, critical 30, dodge 20
    EXPECT_EQ(info->maxLife, lifeWithHat + 5);
    EXPECT_EQ(bag->heartStatus->text(), std::to_string(info->maxLife));
    EXPECT_EQ(bag->speedStatus->text(), engine::Format::Shortest(movement->RealForwardSpeed));
    EXPECT_GE(movement->RealForwardSpeed, RefHolder::kClothSpeedFloor);
    EXPECT_EQ(bag->dodgeStatus->text(), engine::Format::Shortest(info->dodge) + "%");

    // Taken off: back to the hat's share only.
    Equip(505);
    EXPECT_EQ(info->maxLife, lifeWithHat);
}

TEST_F(OutfitTest, MissingTemplateOrBoneLeavesTheSlotAndSaysWhy) {
    Own({}, {}, {}, {}, {});
    profile->hat = {150};  // owned, but no template
    engine::LogCapture log;
    Equip(150);
    EXPECT_TRUE(log.Contains(engine::LogLevel::Warning, "No clothing template for item 150"));
    EXPECT_TRUE(log.Contains(engine::LogLevel::Error, "EqquipCloth 150"));
    EXPECT_FALSE(bag->currentClothes.Has("Hat"));
    EXPECT_FALSE(engine::Prefs::HasKey("Equipped_Hat"));

    // A model without the bone chain: the new object is dropped, the old preference stays.
    profile->hat = {101};
    engine::Prefs::SetInt("Equipped_Hat", 102);
    engine::Transform* head = context->playerModel->transform().Find(BagSwitcher::kHeadPath);
    ASSERT_NE(head, nullptr);
    head->gameObject().SetName("Skull");
    Equip(101);
    EXPECT_TRUE(log.Contains(engine::LogLevel::Warning, "mixamorig:Head"));
    EXPECT_FALSE(bag->currentClothes.Has("Hat"));
    EXPECT_EQ(BagSwitcher::EquippedId("Hat"), 102);
}

}  // namespace game::testing
