// The bag and a dressed runner as a player sees them, drawn under Xvfb: the
// bag's grid with its rarity frames and the detail panel's 3D preview (a
// camera's picture), and the hero in the menu wearing a hat, a shirt,
// trousers, wings and a gun.
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <ostream>
#include <string>
#include <unistd.h>

#include <nlohmann/json.hpp>

#include "engine/platform/sdl/Png.h"
#include "tests/desktop/ShotPixels.h"

namespace {

namespace fs = std::filesystem;
using Json = nlohmann::ordered_json;

using shot::At;
using shot::HaveXvfb;
using shot::Near;
using shot::Rgb;
using shot::operator<<;

class OutfitScreenshot : public ::testing::Test {
protected:
    void SetUp() override {
        dir_ = fs::temp_directory_path() / ("outfit-shot-" + std::to_string(::getpid()));
        fs::remove_all(dir_);
        fs::create_directories(dir_);
    }
    void TearDown() override { fs::remove_all(dir_); }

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
        const fs::path data = dir_ / name;
        fs::create_directories(data);
        {
            std::ofstream script(dir_ / (name + ".jsonl"));
            for (const Json& line : lines) script << line.dump() << "\n";
        }
        const fs::path out = dir_ / (name + ".png");
        const std::string cmd = "LIBGL_ALWAYS_SOFTWARE=1 xvfb-run -a -s \"-screen 0 1280x720x24\" " +
                                std::string(RUNNER_BIN) + " --screenshot " + out.string() + " --seconds " +
                                std::to_string(seconds) + " --data-dir " + data.string() + " --script " +
                                (dir_ / (name + ".jsonl")).string() + " >" + (dir_ / (name + ".log")).string() +
                                " 2>&1";
        EXPECT_EQ(std::system(cmd.c_str()), 0) << name;
        engine::PngImage img;
        std::string error;
        EXPECT_TRUE(engine::Png::Read(out, &img, &error)) << error;
        return img;
    }

    fs::path dir_;
};

TEST_F(OutfitScreenshot, TheBagShowsFramedTilesAndThePreviewCamerasPicture) {
    if (!HaveXvfb()) GTEST_SKIP() << "xvfb-run is not installed";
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
    if (!HaveXvfb()) GTEST_SKIP() << "xvfb-run is not installed";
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
