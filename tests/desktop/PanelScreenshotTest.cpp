// The game's panels as a player sees them, drawn under Xvfb: the login
// panel, the main menu, the HUD in a run and the game-over panel, each
// checked for its own colours where the canvas places it; and every Thai
// menu text has its glyphs in the font the game draws with.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <iterator>
#include <ostream>
#include <string>

#include <SDL_ttf.h>
#include <nlohmann/json.hpp>

#include "engine/platform/sdl/Png.h"
#include "engine/platform/sdl/TextRenderer.h"
#include "tests/desktop/ShotPixels.h"
#include "tests/desktop/ShotRun.h"

namespace {

namespace fs = std::filesystem;

using shot::At;
using shot::HaveXvfb;
using shot::Near;
using shot::Rgb;
using shot::operator<<;

class PanelScreenshot : public shot::ShotTest {
protected:
    PanelScreenshot() : ShotTest("panel-shot") {}

    // Software-drawn frames are slow: a coarse frame time keeps each shot
    // short on a busy machine (what is checked does not depend on it).
    static constexpr double kShotDt = 0.05;

    // Runs the game with the script lines and reads the last frame.
    engine::PngImage Shoot(const std::string& name, const std::string& script, double seconds) {
        engine::PngImage img = ShotTest::Shoot(name, script, seconds, " --dt " + std::to_string(kShotDt));
        EXPECT_EQ(img.width, 1280);
        EXPECT_EQ(img.height, 720);
        return img;
    }

    static constexpr const char* kPickEnglish =
        "{\"t\": 0.1, \"click\": \"Canvas/LanguageRoot/EnglishButton\"}\n"
        "{\"t\": 0.2, \"click\": \"Canvas/LanguageRoot/CloseButton\"}\n";
    static constexpr const char* kPickThai =
        "{\"t\": 0.1, \"click\": \"Canvas/LanguageRoot/ThaiButton\"}\n"
        "{\"t\": 0.2, \"click\": \"Canvas/LanguageRoot/CloseButton\"}\n";
    static constexpr const char* kToMenu =
        "{\"t\": 0.3, \"state\": \"MainMenu\"}\n"
        "{\"t\": 0.3, \"invoke\": \"LevelControls.SetCurrentRank\", \"args\": [\"E\"]}\n";
};

TEST_F(PanelScreenshot, LoginMenuHudAndGameOverShowTheirColours) {
    if (!HaveXvfb()) GTEST_SKIP() << "Xvfb is not installed";
    const Rgb login{0.10f, 0.16f, 0.32f}, bar{0.08f, 0.10f, 0.18f};
    const Rgb play{0.98f, 0.62f, 0.10f}, fire{0.78f, 0.22f, 0.22f}, over{0.28f, 0.07f, 0.09f};
    const Rgb google{0.92f, 0.93f, 0.95f};
    {
        SCOPED_TRACE("login");
        engine::PngImage img = Shoot("login", kPickEnglish, 1.0);
        if (img.width != 1280) return;
        EXPECT_TRUE(Near(At(img, 20, 700), login)) << "the login panel fills the screen";
        // The pointer of the X server rests at the screen's centre: the button may show its hover tint.
        EXPECT_TRUE(Near(At(img, 420, 370), google, 0.06f)) << "the Google button, centred " << At(img, 420, 370);
    }
    {
        SCOPED_TRACE("menu");
        engine::PngImage img = Shoot("menu", std::string(kPickEnglish) + kToMenu, 3.5);
        if (img.width != 1280) return;
        EXPECT_FALSE(Near(At(img, 20, 700), login)) << "the login panel slid away";
        EXPECT_TRUE(Near(At(img, 640, 5), bar, 0.06f)) << "the profile bar along the top " << At(img, 640, 5);
        EXPECT_TRUE(Near(At(img, 500, 620), play)) << "the Play button at the bottom centre " << At(img, 500, 620);
    }
    {
        SCOPED_TRACE("hud");
        engine::PngImage img =
            Shoot("hud", std::string(kPickEnglish) + kToMenu +
                             "{\"t\": 1.5, \"click\": \"Canvas/MainMenu/Content/StartButton\"}\n", 3.0);
        if (img.width != 1280) return;
        EXPECT_TRUE(Near(At(img, 1160, 560), fire)) << "the fire button, bottom right";
        EXPECT_FALSE(Near(At(img, 500, 620), play)) << "the menu is gone in the run";
    }
    {
        SCOPED_TRACE("game over");
        engine::PngImage img =
            Shoot("over", std::string(kPickEnglish) + kToMenu +
                              "{\"t\": 1.5, \"click\": \"Canvas/MainMenu/Content/StartButton\"}\n"
                              "{\"t\": 2.0, \"state\": \"GameOver\"}\n", 3.0);
        if (img.width != 1280) return;
        EXPECT_TRUE(Near(At(img, 260, 90), over)) << "the game-over panel";
        EXPECT_TRUE(Near(At(img, 300, 340), Rgb{0.20f, 0.62f, 0.32f})) << "the advert continue, usable";
    }
}

// In Thai; the desktop has no adverts, so the advert continue answers with the
// error box over the game-over panel, and the continue stays unused.
TEST_F(PanelScreenshot, TheAdvertContinueOnTheDesktopShowsTheErrorBoxInThai) {
    if (!HaveXvfb()) GTEST_SKIP() << "Xvfb is not installed";
    const Rgb over{0.28f, 0.07f, 0.09f};
    engine::PngImage img =
        Shoot("over-th", std::string(kPickThai) + kToMenu +
                             "{\"t\": 1.5, \"click\": \"Canvas/MainMenu/Content/StartButton\"}\n"
                             "{\"t\": 2.0, \"state\": \"GameOver\"}\n"
                             "{\"t\": 2.5, \"click\": \"Canvas/GameOverPanel/RespawnButton\"}\n", 3.0);
    if (img.width != 1280) return;
    EXPECT_TRUE(Near(At(img, 260, 90), over)) << "the game-over panel";
    EXPECT_FALSE(Near(At(img, 300, 340), Rgb{0.20f, 0.62f, 0.32f}, 0.1f))
        << "the error box covers the continue " << At(img, 300, 340);
    EXPECT_TRUE(Near(At(img, 560, 460), At(img, 350, 560)))
        << "the box's close button, coloured as the panel's buttons " << At(img, 560, 460);
    std::ifstream log(dir_ / "over-th.log");
    const std::string text((std::istreambuf_iterator<char>(log)), std::istreambuf_iterator<char>());
    EXPECT_NE(text.find("Ad not ready yet. Please wait a moment."), std::string::npos);
}

// The leaderboard list over the menu: striped rows in their two browns, the
// row texts drawn on them, a Thai name among them.
TEST_F(PanelScreenshot, TheLeaderboardListsItsRowsStripedWithAThaiName) {
    if (!HaveXvfb()) GTEST_SKIP() << "Xvfb is not installed";
    const std::string board =
        R"({"players": [{"username": "ก่อนน้ำตกลงตรงคลองนา", "level": 30, "highestDistance": 125000},)"
        R"( {"username": "Bee", "level": 4, "highestDistance": 4000},)"
        R"( {"username": "สมศรี", "level": 9, "highestDistance": 4000},)"
        R"( {"username": "<b>Nok</b>", "level": 3, "highestDistance": 120}]})";
    engine::PngImage img = Shoot("board", std::string(kPickEnglish) + kToMenu +
                                              "{\"t\": 3.0, \"invoke\": \"OnlineManager.UseLeaderboardDocument\", "
                                              "\"args\": [" + board + "]}\n"
                                              "{\"t\": 3.2, \"click\": \"Canvas/MainMenu/Content/LeaderboardButton\"}\n",
                                 3.6);
    if (img.width != 1280) return;
    const Rgb even{133.f / 255.f, 85.f / 255.f, 32.f / 255.f}, odd{101.f / 255.f, 53.f / 255.f, 0.f};
    // Rows 58 canvas units high, 8 apart, from 180 below the window's top (2/3 scale on this screen).
    const int rowY[] = {212, 256, 300, 344};
    for (int i = 0; i < 4; ++i) {
        SCOPED_TRACE(i);
        EXPECT_TRUE(Near(At(img, 1000, rowY[i]), i % 2 == 0 ? even : odd)) << At(img, 1000, rowY[i]);
        int bright = 0;  // the row's text, white on the brown
        for (int x = 185; x < 700; ++x) {
            const Rgb c = At(img, x, rowY[i]);
            bright += c.r > 0.8f && c.g > 0.8f && c.b > 0.8f;
        }
        EXPECT_GT(bright, 10) << "the row's text is drawn";
    }
    EXPECT_FALSE(Near(At(img, 1000, 388), odd, 0.1f)) << "four rows, no fifth";
}

TEST(ThaiGlyphs, EveryThaiMenuTextIsInTheFont) {
    ASSERT_EQ(TTF_Init(), 0);
    const std::string path = engine::TextRenderer::FindFont();
    ASSERT_FALSE(path.empty()) << "no font found";
    TTF_Font* font = TTF_OpenFont(path.c_str(), 24);
    ASSERT_NE(font, nullptr) << path;
    std::ifstream in(fs::path(RUNNER_SOURCE_DIR) / "assets/strings/Menu.Labels.th.json");
    const nlohmann::json table = nlohmann::json::parse(in);
    int checked = 0;
    for (const auto& [key, value] : table.items()) {
        const std::string text = value.get<std::string>();
        for (size_t i = 0; i < text.size();) {
            const auto b = static_cast<unsigned char>(text[i]);
            const size_t n = b < 0x80 ? 1 : (b >> 5) == 0x6 ? 2 : (b >> 4) == 0xE ? 3 : 4;
            uint32_t c = n == 1 ? b : b & (0x7F >> n);
            for (size_t k = 1; k < n; ++k) c = (c << 6) | (static_cast<unsigned char>(text[i + k]) & 0x3F);
            i += n;
            if (c == ' ' || c == '\n') continue;
            EXPECT_TRUE(TTF_GlyphIsProvided32(font, c)) << key << ": U+" << std::hex << c << " would show a box";
            ++checked;
        }
    }
    EXPECT_GT(checked, 100);
    TTF_CloseFont(font);
    TTF_Quit();
}

}  // namespace
