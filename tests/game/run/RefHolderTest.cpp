/*
 * Exercises RefHolder: which character model it shows, the base statistics it writes to PlayerInfo
 * and PlayerMovement, the bonuses of worn items, and the operations that scripts can call. Nearly
 * every test goes through Build, which loads the game scene and fetches the three components, then
 * calls RefHolder and reads the outcome from info and movement. The saved character comes in
 * through engine::Prefs, so a test has to write it before the scene is created. Destroyed objects
 * vanish only after a Step, so the tests watch them through engine::Ref handles and look again a
 * frame later.
 */
#include <gtest/gtest.h>

#include "game/outfit/BagSwitcher.h"

#include <cmath>

#include "engine/anim/Animator.h"
#include "engine/core/Application.h"
#include "engine/core/Prefs.h"
#include "engine/render/SkinnedMeshRenderer.h"
#include "game/outfit/BagSwitcher.h"
#include "game/run/CharacterTables.h"
#include "game/run/FollowCamera.h"
#include "game/run/GameManager.h"
#include "game/run/PlayerInfo.h"
#include "game/run/PlayerMovement.h"
#include "game/run/RefHolder.h"
#include "tests/game/run/RunCoreFixture.h"

namespace game::testing {
namespace {

using engine::Operations;

class RefHolderTest : public RunCoreTest {
protected:
    // Kept apart from SetUp so that a test can write preferences first, or build a smaller scene
    // of its own. It returns void because the ASSERT macros leave a function with a plain return.
    void Build() {
        BuildGame();
        context = RefHolder::Instance();
        ASSERT_NE(context, nullptr);
        ASSERT_TRUE(context->thePlayer);
        info = context->thePlayer->GetComponent<PlayerInfo>();
        movement = context->thePlayer->GetComponent<PlayerMovement>();
        ASSERT_NE(info, nullptr);
        ASSERT_NE(movement, nullptr);
    }
    // Borrowed from the scene and filled in by Build alone. After a scene reload they would point
    // at destroyed components, so the reload test asks for the instances again.
    RefHolder* context = nullptr;
    PlayerInfo* info = nullptr;
    PlayerMovement* movement = nullptr;
};

TEST_F(RefHolderTest, CreationSetsFrameRateClearsImmortalAndShowsTheSavedCharacter) {
    // The frame rate and the flag start at values that differ from the expected ones, so the
    // checks pass only if creating the holder really writes both.
    engine::Application::SetTargetFrameRate(-1);
    RefHolder::isImmortal = true;
    // Written before Build, because the holder picks the model while the scene is being created.
    engine::Prefs::SetString("CurrentCharacter", "Okkado");
    Build();
    EXPECT_EQ(engine::Application::targetFrameRate(), 120);
    EXPECT_FALSE(RefHolder::isImmortal);
    EXPECT_EQ(context->RespawnAmount, 5);
    EXPECT_EQ(context->bulletColor, engine::Color::red());
    ASSERT_TRUE(context->playerModel);
    // An instance carries its template's name with "(Clone)" added, so the name tells which
    // template was used.
    EXPECT_EQ(context->playerModel->name(), "Okkado(Clone)");
    EXPECT_EQ(info->currentCharacter, "Okkado");
    EXPECT_EQ(context->characterDict.size(), 6u);
}

TEST_F(RefHolderTest, WithoutASavedCharacterTheHeroIsShown) {
    // SetUp deleted all preferences, so no CurrentCharacter is stored and the holder has to fall
    // back to its default.
    Build();
    ASSERT_TRUE(context->playerModel);
    EXPECT_EQ(context->playerModel->name(), "Tovik(Clone)");
    EXPECT_EQ(info->currentCharacter, "Tovik");
}

TEST_F(RefHolderTest, ChangeModelShowsEachCharacterScaledPlacedAndWired) {
    // scale is the same on all three axes of the model; menuY is the height given to the whole
    // player, not to the model, whose local offset is the same for each character.
    struct Case {
        const char* id;
        float scale;
        float menuY;
    };
    const Case cases[] = {{"Tovik", 1.25f, 1.2f},  {"Dovrin", 1.25f, 0.77f}, {"Gulvane", 0.9f, 1.2f},
                          {"Feblo", 1.1f, 0.681f}, {"Okkado", 1.4f, 0.77f},  {"Zinnet", 1.25f, 1.03f}};
    Build();
    auto* follow = context->mainCam->GetComponent<FollowCamera>();
    ASSERT_NE(follow, nullptr);
    for (const auto& c : cases) {
        SCOPED_TRACE(c.id);
        // A raw pointer could not tell that the object is gone, while the Ref reads as empty. The
        // first round goes from Tovik to Tovik and still expects a new instance: asking for the
        // character already shown rebuilds it.
        engine::Ref<engine::GameObject> old = context->playerModel;
        context->ChangeModel(c.id);
        engine::GameObject* model = context->playerModel.get();
        ASSERT_NE(model, nullptr);
        EXPECT_NE(model, old.get());
        EXPECT_EQ(model->name(), std::string(c.id) + "(Clone)");
        EXPECT_EQ(model->transform().parent(), context->characterParent.get());
        EXPECT_EQ(model->transform().localPosition(), engine::Vec3(0.f, -0.2f, 0.f));
        EXPECT_EQ(model->transform().localScale(), engine::Vec3(c.scale));
        EXPECT_EQ(context->thePlayer->transform().position(), engine::Vec3(0.f, c.menuY, 0.f));
        // Movement, its animator and the camera's mesh must all move over to the new model at
        // once, since the old one goes at the end of the frame and would take stale references
        // with it.
        EXPECT_EQ(movement->modelObject.get(), model);
        ASSERT_TRUE(movement->animator);
        EXPECT_EQ(&movement->animator->gameObject(), model);
        ASSERT_TRUE(follow->playerMesh);
        EXPECT_TRUE(follow->playerMesh->transform().IsChildOf(model->transform()));
        Step();
        EXPECT_FALSE(old) << "the previous instance is destroyed";
    }
}

TEST_F(RefHolderTest, AnUnknownCharacterKeepsTheCurrentModel) {
    Build();
    // An arbitrary position that matches no character's menu placement, so a player moved before
    // the name was checked would show up in the last line.
    context->thePlayer->transform().SetPosition(engine::Vec3(1.f, 2.f, 3.f));
    engine::Ref<engine::GameObject> before = context->playerModel;
    engine::LogCapture log;
    context->ChangeModel("Nobody");
    // A destroy queued by the failed call would take effect in this frame; the model still being
    // there afterwards shows that none was queued.
    Step();
    EXPECT_TRUE(log.Contains(engine::LogLevel::Warning, "Character not found: Nobody"));
    EXPECT_TRUE(before);
    EXPECT_EQ(context->playerModel.get(), before.get());
    EXPECT_EQ(context->thePlayer->transform().position(), engine::Vec3(1.f, 2.f, 3.f));
}

TEST_F(RefHolderTest, ADuplicateNameInTheListKeepsTheFirstTemplate) {
    // The two templates differ only by name, which the "(Clone)" name of the shown model later
    // reveals.
    auto first = engine::MakePrefab("First", [](engine::GameObject&) {});
    auto second = engine::MakePrefab("Second", [](engine::GameObject&) {});
    engine::LogCapture log;
    // A scene with a holder and no player, which the holder has to cope with. The list is assigned
    // after AddComponent returns, so the expected results require that it is read later than
    // construction.
    world.BuildScene("dup", [&](engine::World& w) {
        auto* holder = w.CreateGameObject("Managers")->AddComponent<RefHolder>();
        holder->characterList = {{"Tovik", first}, {"Tovik", second}};
    });
    ASSERT_NE(RefHolder::Instance(), nullptr);
    EXPECT_TRUE(log.Contains(engine::LogLevel::Warning, "Duplicate character name: Tovik"));
    EXPECT_EQ(RefHolder::Instance()->GetCharacter("Tovik"), first);
    // Looking up a name that is not in the list gives null.
    EXPECT_EQ(RefHolder::Instance()->GetCharacter("Zinnet"), nullptr);
    ASSERT_TRUE(RefHolder::Instance()->playerModel);
    EXPECT_EQ(RefHolder::Instance()->playerModel->name(), "First(Clone)");
}

TEST_F(RefHolderTest, BaseStatisticsComeFromTheCharacterTable) {
    struct Case {
        const char* id;
        int lives;
        float speed, jump;
        int bullets, damage;
        float critical, dodge;
        int shield;
    };
    // Columns follow the fields of Case: lives, speed, jump, bullets, damage, critical, dodge,
    // shield. runX2Duration has no column because it is 3 for all six.
    const Case cases[] = {
        {"Tovik", 6, 18.f, 4.5f, 110, 2, 15.f, 15.f, 6},  {"Dovrin", 7, 25.f, 4.5f, 120, 3, 25.f, 15.f, 6},
        {"Gulvane", 6, 23.f, 4.5f, 110, 2, 10.f, 20.f, 6}, {"Feblo", 6, 25.f, 5.5f, 110, 2, 20.f, 15.f, 6},
        {"Okkado", 10, 20.f, 3.5f, 80, 2, 10.f, 10.f, 7},  {"Zinnet", 5, 20.f, 6.5f, 120, 1, 0.f, 30.f, 5},
    };
    Build();
    for (const auto& c : cases) {
        SCOPED_TRACE(c.id);
        // The id is set directly, without ChangeModel: the statistics follow
        // info->currentCharacter and not the model on screen. Life starts at 1 to show that the
        // call also refills it to the new maximum.
        info->currentCharacter = c.id;
        info->life = 1;
        context->handleCharactersSkills();
        EXPECT_EQ(info->maxLife, c.lives);
        EXPECT_EQ(info->life, c.lives);
        // Speed and jump are each held in two fields, and the base call must write both, or the
        // second would keep the previous character's value.
        EXPECT_FLOAT_EQ(movement->forwardSpeed, c.speed);
        EXPECT_FLOAT_EQ(movement->RealForwardSpeed, c.speed);
        EXPECT_FLOAT_EQ(movement->jumpHeight, c.jump);
        EXPECT_FLOAT_EQ(movement->OGJumpHeight, c.jump);
        EXPECT_EQ(info->bullets, c.bullets);
        EXPECT_EQ(info->maxBullets, c.bullets);
        EXPECT_EQ(info->damage, c.damage);
        EXPECT_FLOAT_EQ(info->critical, c.critical);
        EXPECT_FLOAT_EQ(info->dodge, c.dodge);
        EXPECT_EQ(info->runX2Duration, 3);
        EXPECT_EQ(info->shieldDuration, c.shield);
    }
}

// The whole call is skipped for an id outside the table, so the odd values set here must survive,
// and runX2Duration stays at 2 where a known id would make it 3.
TEST_F(RefHolderTest, AnUnknownIdLeavesEveryStatisticAsItWas) {
    Build();
    info->currentCharacter = "Nobody";
    info->life = 3;
    info->maxLife = 4;
    movement->forwardSpeed = 9.f;
    context->handleCharactersSkills();
    EXPECT_EQ(info->life, 3);
    EXPECT_EQ(info->maxLife, 4);
    EXPECT_FLOAT_EQ(movement->forwardSpeed, 9.f);
    EXPECT_EQ(info->runX2Duration, 2);
}

TEST_F(RefHolderTest, WornItemsAddUpAndTheSpeedFloorAppliesPerItem) {
    struct Case {
        const char* id;
        std::vector<RefHolder::ClothStat> worn;
        float speed;
        int life;
    };
    // Each item adds its speed first and the result is then raised to at least 20. Tovik with
    // plain: 18 + 0 becomes 20. With boots: 18 + 3 = 21, whereas a floor applied before adding
    // would give 23.
    RefHolder::ClothStat plain;
    RefHolder::ClothStat boots;
    boots.speed = 3;
    RefHolder::ClothStat heavy;
    // With heavy, Dovrin's 25 - 10 = 15 becomes 20, and boots then make it 23. Summing both items
    // first would give 18 and end at 20, so the order of worn items matters. The two hearts raise
    // life and maxLife alike, 7 to 9.
    heavy.speed = -10;
    heavy.heart = 2;
    const Case cases[] = {
        {"Tovik", {}, 18.f, 6},              // nothing worn: no floor
        {"Tovik", {plain}, 20.f, 6},         // any item: floor 20
        {"Tovik", {boots}, 21.f, 6},
        {"Dovrin", {boots}, 28.f, 7},
        {"Dovrin", {heavy}, 20.f, 9},        // 25 - 10 is floored
        {"Dovrin", {heavy, boots}, 23.f, 9}, // floored after the first item, then +3
    };
    Build();
    for (const auto& c : cases) {
        SCOPED_TRACE(std::string(c.id) + " with " + std::to_string(c.worn.size()) + " items");
        info->currentCharacter = c.id;
        // Has to come before the items: it overwrites the statistics with the base values and so
        // also removes what the previous case added.
        context->handleCharactersSkills();
        for (const auto& item : c.worn) context->ApplyClothStat(item);
        EXPECT_FLOAT_EQ(movement->forwardSpeed, c.speed);
        EXPECT_FLOAT_EQ(movement->RealForwardSpeed, c.speed);
        EXPECT_EQ(info->life, c.life);
        EXPECT_EQ(info->maxLife, c.life);
    }
}

TEST_F(RefHolderTest, TheBaseCallResetsWhatItemsAddedOnlyForKnownCharacters) {
    Build();
    RefHolder::ClothStat item;
    item.jump = 1;
    item.bullet = 10;
    item.critical = 5;
    // Feblo returns to base on the second call, so the item counts once: bullets 110 + 10 = 120,
    // jump 5.5 + 1 = 6.5, critical 20 + 5 = 25. Nobody has no row, so it starts from Feblo's
    // leftovers and keeps adding: bullets go from 120 to 130, then to 140.
    for (const char* id : {"Feblo", "Nobody"}) {
        SCOPED_TRACE(id);
        info->currentCharacter = id;
        context->handleCharactersSkills();
        context->ApplyClothStat(item);
        const int once = info->bullets;
        const float jumpOnce = movement->jumpHeight;
        context->handleCharactersSkills();
        context->ApplyClothStat(item);
        if (std::string(id) == "Feblo") {
            EXPECT_EQ(info->bullets, 120);
            EXPECT_EQ(info->bullets, once);
            EXPECT_FLOAT_EQ(movement->jumpHeight, 6.5f);
            EXPECT_FLOAT_EQ(info->critical, 25.f);
        } else {
            EXPECT_EQ(info->bullets, once + 10) << "outside the table the bonuses add up again";
            EXPECT_FLOAT_EQ(movement->jumpHeight, jumpOnce + 1.f);
        }
    }
}

TEST_F(RefHolderTest, OperationsAndSection) {
    Build();
    std::string error;
    // The operation takes exactly one string. A number and an empty argument list are both
    // refused.
    EXPECT_TRUE(Operations::Call("RefHolder.ChangeModel", Operations::Json::array({"Zinnet"}), &error)) << error;
    EXPECT_EQ(context->playerModel->name(), "Zinnet(Clone)");
    EXPECT_FALSE(Operations::Call("RefHolder.ChangeModel", Operations::Json::array({3}), &error));
    EXPECT_FALSE(Operations::Call("RefHolder.ChangeModel", Operations::Json::array(), &error));
    // Only the id changes, so from here on the model is Zinnet's while the statistics are
    // Okkado's. The snapshot at the end relies on that difference to show that the two are
    // reported separately.
    info->currentCharacter = "Okkado";
    EXPECT_TRUE(Operations::Call("RefHolder.handleCharactersSkills", Operations::Json::array(), &error)) << error;
    EXPECT_EQ(info->maxLife, 10);
    // Play's three steps, each reachable from a script.
    // A worn hat counts by its saved id (101: damage 5, bullets 10), then is taken away again.
    BagSwitcher* bag = BagSwitcher::Instance();
    ASSERT_NE(bag, nullptr);
    // The slot needs an entry but no object: a null value still counts as worn, and the bonus is
    // found through the saved id.
    bag->currentClothes.Set("Hat", nullptr);
    engine::Prefs::SetInt("Equipped_Hat", 101);
    const int damage = info->damage;
    EXPECT_TRUE(Operations::Call("RefHolder.handleClothStat", Operations::Json::array(), &error)) << error;
    EXPECT_EQ(info->damage, damage + 5);
    // Clearing the slot does not take the bonus back, so damage and bullets are restored by hand.
    // That brings the bullets back to 80, the value from which loadBullet must arrive at 77.
    bag->currentClothes.Clear();
    info->damage = damage;
    info->maxBullets -= 10;
    info->bullets -= 10;
    EXPECT_TRUE(Operations::Call("PlayerInfo.loadBullet", Operations::Json::array(), &error)) << error;
    EXPECT_EQ(info->bullets, 77) << "Okkado's 80 with the unloaded TNT level 0";
    EXPECT_EQ(info->maxBullets, 77);
    // Neither operation takes arguments. error is cleared before each call, so that a message left
    // by the previous one cannot satisfy the check.
    for (const char* name : {"RefHolder.handleClothStat", "PlayerInfo.loadBullet"}) {
        SCOPED_TRACE(name);
        error.clear();
        EXPECT_FALSE(Operations::Call(name, Operations::Json::array({1}), &error));
        EXPECT_FALSE(error.empty());
    }
    // Shows that the refused loadBullet call did not run after all and change the count.
    EXPECT_EQ(info->bullets, 77);
    const auto snapshot = Operations::Snapshot();
    EXPECT_EQ(snapshot["refHolder"]["RespawnAmount"], 5);
    EXPECT_EQ(snapshot["refHolder"]["playerModel"], "Zinnet(Clone)");
    EXPECT_EQ(snapshot["playerInfo"]["maxLife"], 10);
    EXPECT_EQ(snapshot["playerInfo"]["currentCharacter"], "Okkado");
}

}  // namespace
}  // namespace game::testing

namespace game::testing {
namespace {

// The run core's single instances: a copy destroys only its own object; the
// instances of a reloaded scene register themselves with their operations.
TEST_F(RefHolderTest, ASecondCopyDestroysItselfAndAReloadRegistersTheNewInstances) {
    // One row per single-instance component. The lambdas capture nothing and so convert to plain
    // function pointers.
    struct Case {
        const char* name;
        bool (*registered)();
        const char* section;
        void (*addCopy)(engine::GameObject&);
    };
    const Case cases[] = {
        {"RefHolder", [] { return RefHolder::Instance() != nullptr; }, "refHolder",
         [](engine::GameObject& go) { go.AddComponent<RefHolder>(); }},
        {"PlayerInfo", [] { return PlayerInfo::Instance() != nullptr; }, "playerInfo",
         [](engine::GameObject& go) { go.AddComponent<PlayerInfo>(); }},
    };
    Build();
    Step();
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // Creating a real holder clears this flag, so finding it still true afterwards shows that
        // the copy stopped before that step.
        RefHolder::isImmortal = true;
        engine::Ref<RefHolder> holder(RefHolder::Instance());
        engine::Ref<PlayerInfo> stats(PlayerInfo::Instance());
        engine::Ref<engine::GameObject> copy(world.CreateGameObject(std::string("Copy") + c.name));
        c.addCopy(*copy);
        Step();
        EXPECT_FALSE(copy) << "the copy destroys its own object";
        EXPECT_EQ(RefHolder::Instance(), holder.get());
        EXPECT_EQ(PlayerInfo::Instance(), stats.get());
        EXPECT_TRUE(RefHolder::isImmortal) << "a copy stops before clearing the flag";
        EXPECT_TRUE(Operations::HasSection(c.section)) << "the copy must not take the first's section";
        ASSERT_TRUE(holder->playerModel);
        EXPECT_EQ(holder->playerModel->name(), "Tovik(Clone)");
    }

    engine::Ref<RefHolder> outgoingHolder(RefHolder::Instance());
    engine::Ref<PlayerInfo> outgoingInfo(PlayerInfo::Instance());
    // Saved before the reload, so that the new holder shows Zinnet and cannot be mistaken for the
    // outgoing one, which shows Tovik.
    engine::Prefs::SetString("CurrentCharacter", "Zinnet");
    // Only requests the reload; the scene is replaced in the Step that follows.
    GameManager::Instance()->BackToMainMenu();
    Step();
    EXPECT_FALSE(outgoingHolder);
    EXPECT_FALSE(outgoingInfo);
    // Old and new instances use the same section names. If an outgoing instance removed its
    // section after its successor had registered, these checks would fail.
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_TRUE(c.registered());
        EXPECT_TRUE(Operations::HasSection(c.section));
    }
    EXPECT_TRUE(Operations::Has("RefHolder.ChangeModel"));
    // The loop left the flag at true, so false here can only come from the new holder's creation.
    EXPECT_FALSE(RefHolder::isImmortal);
    ASSERT_TRUE(RefHolder::Instance()->playerModel);
    EXPECT_EQ(RefHolder::Instance()->playerModel->name(), "Zinnet(Clone)");
    EXPECT_EQ(PlayerInfo::Instance()->currentCharacter, "Zinnet");
}

}  // namespace
}  // namespace game::testing
