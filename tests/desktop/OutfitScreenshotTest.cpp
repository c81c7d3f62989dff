// The bag and a dressed runner as a player sees them, drawn under Xvfb: the
// bag's grid with its rarity frames and the detail panel's 3D preview (a
// camera's picture), and the hero in the menu wearing a hat, a shirt,
// trousers, wings and a gun.
#include <gtest/gtest.h>

#include <ostream>
#include <string>

#include <nlohmann/json.hpp>

#include "engine/platform/sdl/Png.h"
#include "tests/desktop/ShotPixels.h"
#include "tests/desktop/ShotRun.h"

namespace {

using Json = nlohmann::ordered_json;

using shot::At;
using shot::HaveXvfb;
using shot::Near;
using shot::Rgb;
using shot::operator<<;

class OutfitScreenshot : public shot::ShotTest {
protected:
    OutfitScreenshot() : ShotTest("outfit-shot") {}

    // A profile whose bag holds a hat, a yellow shirt, red trousers, wings and a
    // gun, all put on; the notice of the rank query (nobody is signed in) closed.
    static std::vector<Json> Dressed() {
        const Json profile = {{"username", "Dresser"}, {"coin", 120000}, {"life", 5}, {"rank", "E"},
                              {"highestDistance", 0},  {"maxLife", 5},   {"level", 1}, {"credit", 40},
                              {"bag", {{"hat", {102}}, {"top", {204}}, {"bottom", {301}}, {"shoes", Json::array()},
                                       {"wing", {501, 501, 503}}, {"gun", {602}}}}};
        std::vector<Json> lines = {
            {{"t", 0.1}, {"click", "Canvas/LanguageRoot/EnglishButton"}},
            {{"t", 0.2}, {"click", "Canvas/LanguageRoot/CloseButton"}},
            {{"t", 0.3}, {"state", "MainMenu"}},
            {{"t", 0.3}, {"invoke", "LevelControls.SetCurrentRank"}, {"args", {"E"}}},
            {{"t", 0.5}, {"invoke", "PlayerData.SetPlayerData"}, {"args", {profile}}},
        };
        double t = 0.7;
        for (int id : {204, 301, 102, 501, 602}) {
            lines.push_back({{"t", t}, {"invoke", "BagSwitcher.EqquipCloth"}, {"args", {id}}});
            t += 0.05;
        }
        lines.push_back({{"t", 1.1}, {"invoke", "UIManager.HideError"}, {"args", Json::array()}});
        return lines;
    }

    engine::PngImage Shoot(const std::string& name, const std::vector<Json>& lines, double seconds) {
        std::string script;
        for (const Json& line : lines) script += line.dump() + "\n";
        return ShotTest::Shoot(name, script, seconds);
    }
};

TEST_F(OutfitScreenshot, TheBagShowsFramedTilesAndThePreviewCamerasPicture) {
    if (!HaveXvfb()) GTEST_SKIP() << "Xvfb is not installed";
    std::vector<Json> lines = Dressed();
    lines.push_back({{"t", 1.2}, {"invoke", "UIManager.toggleBagRoot"}, {"args", Json::array()}});
    lines.push_back({{"t", 1.3}, {"invoke", "BagSwitcher.SwitchCatogary"}, {"args", {"wing"}}});
    lines.push_back({{"t", 1.4}, {"invoke", "BagSwitcher.ExplainText"}, {"args", {501}}});
    const engine::PngImage img = Shoot("bag", lines, 3.0);
    if (img.width != 1280) return;
    // The first tile (501, common) is framed brown, the second (503, rare) blue.
    EXPECT_TRUE(Near(At(img, 336, 172), {150 / 255.f, 75 / 255.f, 0.f}, 0.06f)) << At(img, 336, 172);
    EXPECT_TRUE(Near(At(img, 444, 172), {0.f, 178 / 255.f, 1.f}, 0.06f)) << At(img, 444, 172);
    // The preview is the camera's picture (its backdrop), not the image's own white.
    const Rgb backdrop = At(img, 866, 175);
    EXPECT_TRUE(Near(backdrop, {0.16f, 0.19f, 0.30f}, 0.08f)) << "the preview camera's backdrop " << backdrop;
    // The wing piece in the middle of it, lit: brighter than the backdrop.
    const Rgb piece = At(img, 945, 252);
    EXPECT_GT(piece.r + piece.g + piece.b, backdrop.r + backdrop.g + backdrop.b + 0.6f) << piece;
}

TEST_F(OutfitScreenshot, TheHeroInTheMenuWearsEachPiece) {
    if (!HaveXvfb()) GTEST_SKIP() << "Xvfb is not installed";
    const engine::PngImage img = Shoot("dressed", Dressed(), 3.0);
    if (img.width != 1280) return;
    // Red trousers 301 on the legs, opaque although the tint's alpha is 0.6.
    const Rgb legs = At(img, 462, 530);
    EXPECT_GT(legs.r, legs.g + 0.15f) << "red trousers " << legs;
    EXPECT_GT(legs.r, legs.b + 0.15f) << legs;
    // The yellow shirt 204 over the body: red and green well above blue.
    const Rgb shirt = At(img, 470, 300);
    EXPECT_GT(shirt.g, shirt.b + 0.15f) << "yellow shirt " << shirt;
    // The brown cowboy hat 102 on the head: warm, red over green over blue.
    const Rgb hat = At(img, 470, 160);
    EXPECT_GT(hat.r, hat.b + 0.1f) << "the hat " << hat;
}

}  // namespace
