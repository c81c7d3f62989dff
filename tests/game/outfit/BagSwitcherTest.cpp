/*
 * Checks how BagSwitcher dresses a piece of clothing and picks the shot colour. TextureHandler
 * takes an object, an item id and a character: ids 201 to 208 and 301 to 308 give a flat tint,
 * while the other clothing ids tried here load a texture by path. Either way the result must land
 * on the renderer's own material instance, never on the shared template that the pieces start
 * from. SetBulletColor writes to RefHolder instead, so its test reads the colour there. The game
 * scene has to be built and stepped before either instance is fetched.
 */
#include <gtest/gtest.h>

#include <string>

#include "engine/core/Log.h"
#include "engine/render/Material.h"
#include "engine/render/MeshRenderer.h"
#include "engine/render/Resources.h"
#include "engine/render/SkinnedMeshRenderer.h"
#include "game/outfit/BagSwitcher.h"
#include "game/run/RefHolder.h"
#include "tests/game/run/RunCoreFixture.h"

namespace game::testing {

namespace {

// Room for float rounding in products such as 235/255 * 0.6.
constexpr float kEps = 1e-6f;

void ExpectColor(const engine::Color& actual, const engine::Color& expected) {
    EXPECT_NEAR(actual.r, expected.r, kEps);
    EXPECT_NEAR(actual.g, expected.g, kEps);
    EXPECT_NEAR(actual.b, expected.b, kEps);
    EXPECT_NEAR(actual.a, expected.a, kEps);
}

}  // namespace

// The game scene's bag and a piece of clothing whose shared material is the
// template's, with a metallic value of its own.
class BagSwitcherTest : public RunCoreTest {
protected:
    void SetUp() override {
        RunCoreTest::SetUp();
        BuildGame();
        Step();
        bag = BagSwitcher::Instance();
        ASSERT_NE(bag, nullptr);
        cloth = world.CreateGameObject("Shirt");
        // The renderer sits on a child of the shirt, so passing the shirt itself makes
        // TextureHandler search below the object it is given.
        mesh = world.CreateGameObject("Mesh", &cloth->transform())->AddComponent<engine::SkinnedMeshRenderer>();
        shared = engine::Material::Make(engine::Material::kStandardShader, "ClothTemplate");
        // A value that no branch sets, so finding 0.25 later means the metallic was left alone.
        shared->SetFloat("_Metallic", 0.25f);
        mesh->SetSharedMaterial(shared);
    }

    BagSwitcher* bag = nullptr;
    engine::GameObject* cloth = nullptr;
    engine::SkinnedMeshRenderer* mesh = nullptr;
    engine::MaterialPtr shared;
};

TEST_F(BagSwitcherTest, FirstEightShirtsAndTrousersTakeSixtyPercentOfTheirColourOnTheirOwnMaterial) {
    struct Case {
        int shirt;
        const char* label;
        engine::Color base;
        float metallic;  // expected afterwards
    };
    // Only black and white change the metallic, to 0.7; the other six keep the template's 0.25.
    const Case cases[] = {
        {201, "RED", {1.f, 0.f, 0.f, 1.f}, 0.25f},
        {202, "BLUE", {0.f, 0.f, 1.f, 1.f}, 0.25f},
        {203, "GREEN", {0.f, 1.f, 0.f, 1.f}, 0.25f},
        {204, "YELLOW", {1.f, 235.f / 255.f, 4.f / 255.f, 1.f}, 0.25f},
        {205, "PURPLE", {0.5f, 0.f, 1.f, 1.f}, 0.25f},
        {206, "ORANGE", {1.f, 0.5f, 0.f, 1.f}, 0.25f},
        {207, "BLACK", {0.f, 0.f, 0.f, 1.f}, 0.7f},
        {208, "WHITE", {1.f, 1.f, 1.f, 1.f}, 0.7f},
    };
    for (const Case& c : cases) {
        // Trousers are numbered 100 above the shirt of the same colour, so 201 pairs with 301.
        for (int id : {c.shirt, c.shirt + 100}) {
            SCOPED_TRACE(id);
            // A new piece for each id, so a material instance left by an earlier id can't satisfy
            // the check.
            engine::SkinnedMeshRenderer* piece =
                world.CreateGameObject("Piece")->AddComponent<engine::SkinnedMeshRenderer>();
            piece->SetSharedMaterial(shared);
            engine::LogCapture log;
            bag->TextureHandler(&piece->gameObject(), id, "Tovik");
            // Asked before material() is called, so the answer reflects TextureHandler alone.
            ASSERT_TRUE(piece->hasMaterialInstance());
            engine::MaterialPtr m = piece->material();
            // The factor scales alpha as well, so 1 becomes 0.6; purple's red goes from 0.5 to
            // 0.3.
            const engine::Color tint = c.base * 0.6f;
            ExpectColor(m->color(), tint);
            ExpectColor(m->GetColor("_EmissionColor"), tint);
            EXPECT_NEAR(m->color().a, 0.6f, kEps);
            EXPECT_TRUE(m->IsKeywordEnabled("_EMISSION"));
            EXPECT_EQ(m->globalIlluminationFlags, engine::MaterialGlobalIlluminationFlags::RealtimeEmissive);
            EXPECT_FLOAT_EQ(m->GetFloat("_Glossiness"), 0.5f);
            EXPECT_FLOAT_EQ(m->GetFloat("_Metallic"), c.metallic);
            EXPECT_TRUE(log.Contains(engine::LogLevel::Info, c.label));
        }
    }
    // Sixteen pieces have been tinted from this material by now, and any write to it would show
    // here.
    ExpectColor(shared->color(), engine::Color::white());
    EXPECT_FALSE(shared->IsKeywordEnabled("_EMISSION")) << "the template material is untouched";
}

TEST_F(BagSwitcherTest, OtherIdsTakeTheCharactersTextureByPath) {
    struct Case {
        int id;
        const char* character;
        const char* path;
        bool infoLine;
    };
    // 210 appears for two characters to show that the name picks the folder. The extra log line is
    // absent for 209 and 309 but present for 210 and 315, while the path is logged for every row.
    const Case cases[] = {
        {210, "Tovik", "Textures/Tovik/210", true},
        {210, "Dovrin", "Textures/Dovrin/210", true},
        {209, "Zinnet", "Textures/Zinnet/209", false},
        {309, "Feblo", "Textures/Feblo/309", false},
        {315, "Okkado", "Textures/Okkado/315", true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.path);
        EXPECT_EQ(BagSwitcher::TexturePath(c.character, c.id), c.path);
        auto* piece = world.CreateGameObject("Piece")->AddComponent<engine::SkinnedMeshRenderer>();
        piece->SetSharedMaterial(shared);
        engine::LogCapture log;
        bag->TextureHandler(&piece->gameObject(), c.id, c.character);
        engine::MaterialPtr m = piece->material();
        // Stops the test before the name is read through a null texture.
        ASSERT_NE(m->mainTexture(), nullptr);
        EXPECT_EQ(m->mainTexture()->name, c.path);
        EXPECT_EQ(m->GetTexture("_EmissionMap"), m->mainTexture());
        // White leaves the texture's own colours unchanged; only the emission is dimmed, to
        // 169/255 or about 0.66 per channel.
        ExpectColor(m->color(), engine::Color::white());
        ExpectColor(m->GetColor("_EmissionColor"), engine::Color::FromBytes(169, 169, 169));
        EXPECT_TRUE(m->IsKeywordEnabled("_EMISSION"));
        EXPECT_FLOAT_EQ(m->GetFloat("_Glossiness"), 0.4f);
        EXPECT_EQ(log.Contains(engine::LogLevel::Info, "Applying the texture"), c.infoLine);
        EXPECT_TRUE(log.Contains(engine::LogLevel::Info, c.path));
    }
}

TEST_F(BagSwitcherTest, MissingTextureWarnsWithThePathAndLeavesTheMaterial) {
    engine::LogCapture log;
    // 216 lies past the tinted ids, so it goes by path, and no texture is found there.
    bag->TextureHandler(cloth, 216, "Tovik");
    EXPECT_TRUE(log.Contains(engine::LogLevel::Warning, "Textures/Tovik/216"));
    // The texture has to be looked up before the renderer's material is touched, or a failed
    // lookup would still leave an instance behind.
    EXPECT_FALSE(mesh->hasMaterialInstance());
    EXPECT_EQ(mesh->sharedMaterial(), shared);
    EXPECT_EQ(shared->mainTexture(), nullptr);
}

TEST_F(BagSwitcherTest, SkinnedMeshIsPreferredToAPlainMeshAndNoRendererIsAWarning) {
    // The plain renderer is on the shirt itself and the skinned one on its child, so the kind of
    // renderer wins over nearness.
    auto* plain = cloth->AddComponent<engine::MeshRenderer>();
    bag->TextureHandler(cloth, 201, "Tovik");
    EXPECT_TRUE(mesh->hasMaterialInstance());
    EXPECT_FALSE(plain->hasMaterialInstance());

    auto* hatOnly = world.CreateGameObject("Hat")->AddComponent<engine::MeshRenderer>();
    bag->TextureHandler(&hatOnly->gameObject(), 202, "Tovik");
    EXPECT_TRUE(hatOnly->hasMaterialInstance()) << "a plain mesh when there is no skinned one";

    // Capturing starts here so that the count covers just the two calls below: an object without a
    // renderer and a null object, one warning each.
    engine::LogCapture log;
    bag->TextureHandler(world.CreateGameObject("Empty"), 203, "Tovik");
    bag->TextureHandler(nullptr, 204, "Tovik");
    EXPECT_EQ(log.Count(engine::LogLevel::Warning), 2);
    EXPECT_TRUE(log.Contains(engine::LogLevel::Warning, "203"));
}

TEST_F(BagSwitcherTest, WornGunGivesTheShotColourAndNoGunGivesRed) {
    struct Case {
        int id;
        engine::Color colour;
    };
    // 601 to 604 are the guns. The red rows try an id below zero, zero, the first id past the
    // range and a clothing id.
    const Case cases[] = {
        {601, {0.f, 1.f, 0.f, 1.f}},
        {602, engine::Color::FromBytes(255, 235, 4)},
        {603, engine::Color::FromBytes(135, 206, 235)},
        {604, engine::Color::FromBytes(255, 192, 203)},
        {-1, engine::Color::red()},
        {0, engine::Color::red()},
        {605, engine::Color::red()},
        {201, engine::Color::red()},
    };
    RefHolder* context = RefHolder::Instance();
    ASSERT_NE(context, nullptr);
    ExpectColor(context->bulletColor, engine::Color::red());
    for (const Case& c : cases) {
        SCOPED_TRACE(c.id);
        // Blue is no row's answer, so a red result must have been written by the call and not left
        // over from the row before.
        context->bulletColor = engine::Color::blue();
        bag->SetBulletColor(c.id);
        EXPECT_NEAR(context->bulletColor.r, c.colour.r, 1e-6f);
        EXPECT_NEAR(context->bulletColor.g, c.colour.g, 1e-6f);
        EXPECT_NEAR(context->bulletColor.b, c.colour.b, 1e-6f);
        // Compared exactly: the shot colour stays fully opaque, with no scaling like the clothing
        // tint's.
        EXPECT_EQ(context->bulletColor.a, 1.f);
    }
}

}  // namespace game::testing
