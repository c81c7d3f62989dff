// Draws a screen-space canvas (panel, button, English, Thai and rich-text
// labels) in a real GL context and checks the pixels read back. Runs under a
// virtual display: without one the test starts itself again on a virtual screen.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <filesystem>
#include <string>

#include <SDL_ttf.h>
#include <unistd.h>

#include "engine/core/GameObject.h"
#include "engine/core/World.h"
#include "engine/platform/sdl/DesktopPlatform.h"
#include "engine/platform/sdl/Png.h"
#include "engine/platform/sdl/TextRenderer.h"
#include "engine/render/Camera.h"
#include "engine/ui/Button.h"
#include "engine/ui/Canvas.h"
#include "engine/ui/Image.h"
#include "engine/ui/Label.h"
#include "engine/ui/Outline.h"
#include "engine/ui/RectTransform.h"
#include "tests/desktop/UnderXvfb.h"

namespace engine {
namespace {

namespace fs = std::filesystem;

const Vec3 kPanel{0.20f, 0.35f, 0.60f};
const Vec3 kButton{0.85f, 0.55f, 0.10f};
constexpr float kColorTol = 0.05f;
constexpr int kFontPx = 36;
const char* const kThai = "เริ่มเกม";

// Pixel at (x, y) with y up from the bottom row, as the UI rects are.
Vec3 Pixel(const PngImage& img, int x, int yUp) {
    const uint8_t* p = img.At(x, img.height - 1 - yUp);
    return Vec3(p[0] / 255.f, p[1] / 255.f, p[2] / 255.f);
}

bool Near(const Vec3& a, const Vec3& b, float tol) {
    return std::abs(a.r - b.r) < tol && std::abs(a.g - b.g) < tol && std::abs(a.b - b.b) < tol;
}

bool IsInk(const Vec3& c) { return !Near(c, kPanel, 0.25f); }
bool IsRed(const Vec3& c) { return c.r > 0.6f && c.g < 0.3f && c.b < 0.3f; }
bool IsWhite(const Vec3& c) { return c.r > 0.6f && c.g > 0.6f && c.b > 0.6f; }
bool IsGold(const Vec3& c) { return c.r > 0.7f && c.g > 0.55f && c.b < 0.4f; }
bool IsDark(const Vec3& c) { return c.r < 0.12f && c.g < 0.12f && c.b < 0.12f; }

// Pixel rows/columns of a UI rect, clipped to the image.
struct Box {
    int x0, y0, x1, y1;  // half-open, y up
};

Box BoxOf(const UIRect& r, const PngImage& img) {
    return {std::max(0, static_cast<int>(std::ceil(r.x))), std::max(0, static_cast<int>(std::ceil(r.y))),
            std::min(img.width, static_cast<int>(std::floor(r.x + r.width))),
            std::min(img.height, static_cast<int>(std::floor(r.y + r.height)))};
}

// Share of the box's pixels for which pred holds.
template <class Pred>
float Share(const PngImage& img, const Box& b, Pred pred) {
    long n = 0, hit = 0;
    for (int y = b.y0; y < b.y1; ++y)
        for (int x = b.x0; x < b.x1; ++x, ++n) hit += pred(Pixel(img, x, y)) ? 1 : 0;
    return n ? static_cast<float>(hit) / static_cast<float>(n) : 0.f;
}

struct Ink {
    int pixels = 0, columns = 0;
    int left = -1, right = -1;   // outermost ink columns
    int top = -1;                // highest ink row
    int topRowColumns = 0;       // ink pixels in that row
};

template <class Pred>
Ink InkIn(const PngImage& img, const Box& b, Pred pred) {
    Ink ink;
    for (int x = b.x0; x < b.x1; ++x) {
        bool any = false;
        for (int y = b.y0; y < b.y1; ++y)
            if (pred(Pixel(img, x, y))) {
                ++ink.pixels;
                any = true;
                ink.top = std::max(ink.top, y);
            }
        if (any) {
            ++ink.columns;
            if (ink.left < 0) ink.left = x;
            ink.right = x;
        }
    }
    if (ink.top >= 0)
        for (int x = b.x0; x < b.x1; ++x) ink.topRowColumns += pred(Pixel(img, x, ink.top)) ? 1 : 0;
    return ink;
}

RectTransform* AddRect(GameObject* go, Vec2 anchor, Vec2 pivot, Vec2 pos, Vec2 size) {
    auto* rt = go->AddComponent<RectTransform>();
    rt->anchorMin = rt->anchorMax = anchor;
    rt->pivot = pivot;
    rt->anchoredPosition = pos;
    rt->sizeDelta = size;
    return rt;
}

// Runs this test binary again on a virtual screen; skips or fails with what the child printed.
void RunUnderXvfb() {
    if (!desktop_testing::HaveXvfb()) GTEST_SKIP() << "Xvfb is not installed";
    std::string output;
    ASSERT_EQ(desktop_testing::RerunOnVirtualScreen("UiDraw.*", &output), 0) << "on a virtual screen:\n" << output;
    if (output.find("[  SKIPPED ]") != std::string::npos) GTEST_SKIP() << "on a virtual screen:\n" << output;
}

TEST(UiDraw, PanelsButtonsAndTextIncludingThaiAreDrawn) {
    if (TextRenderer::FindFont().empty()) GTEST_SKIP() << "no font found (fonts-thai-tlwg or RUNNER_FONT)";
    if (!std::getenv("DISPLAY")) {
        RunUnderXvfb();
        return;
    }
    DesktopPlatform platform;
    DesktopConfig config;
    config.audio = false;
    std::string error;
    ASSERT_TRUE(platform.Open(config, &error)) << error;
    {
        TTF_Font* font = TTF_OpenFont(TextRenderer::FindFont().c_str(), kFontPx);
        ASSERT_NE(font, nullptr) << TTF_GetError();
        const bool thaiGlyphs = TTF_GlyphIsProvided32(font, 0x0E40) && TTF_GlyphIsProvided32(font, 0x0E01);
        TTF_CloseFont(font);
        if (!thaiGlyphs) {
            platform.Close();
            GTEST_SKIP() << TextRenderer::FindFont() << " has no Thai letters";
        }
    }
    {
        World world;
        world.MakeCurrent();
        GameObject *panel = nullptr, *button = nullptr, *english = nullptr, *thai = nullptr, *rich = nullptr,
                   *plainBold = nullptr, *counter = nullptr, *outlined = nullptr;
        world.BuildScene("ui-draw", [&](World&) {
            GameObject* cam = CreateGameObject("Camera");
            auto* camera = cam->AddComponent<Camera>();
            camera->clearFlags = CameraClearFlags::SolidColor;
            camera->backgroundColor = Color::black();

            GameObject* canvas = CreateGameObject("Canvas");
            canvas->AddComponent<Canvas>();
            canvas->AddComponent<RectTransform>();

            // Margins differ top and bottom so a flipped panel shows.
            panel = CreateGameObject("Panel", &canvas->transform());
            auto* prt = panel->AddComponent<RectTransform>();
            prt->Stretch();
            prt->SetOffsetMin(Vec2(40.f, 20.f));
            prt->SetOffsetMax(Vec2(-40.f, -60.f));
            panel->AddComponent<Image>()->color = Vec4(kPanel, 1.f);

            // Low and right of centre, away from where the Xvfb pointer rests.
            button = CreateGameObject("Button", &panel->transform());
            AddRect(button, {0.f, 0.f}, {0.f, 0.f}, {700.f, 60.f}, {240.f, 80.f});
            auto* img = button->AddComponent<Image>();
            img->color = Vec4(kButton, 1.f);
            button->AddComponent<Button>()->targetGraphic = img;

            auto label = [&](const char* name, int row, const std::string& text) {
                GameObject* go = CreateGameObject(name, &panel->transform());
                AddRect(go, {0.f, 1.f}, {0.f, 1.f}, {60.f, -40.f - 90.f * static_cast<float>(row)}, {500.f, 70.f});
                auto* l = go->AddComponent<Label>();
                l->fontSize = static_cast<float>(kFontPx);
                l->color = Vec4(1.f);
                l->alignment = TextAnchor::MiddleLeft;
                l->SetText(text);
                return go;
            };
            english = label("English", 0, "Start Game");
            thai = label("Thai", 1, kThai);
            rich = label("Rich", 2, "<b>Bold</b> <color=#FF0000>Red</color>");
            plainBold = label("PlainBold", 3, "Bold");
            counter = label("Counter", 4, "Score 0");
            outlined = label("Outlined", 5, "Coin 8");
            outlined->GetComponent<Label>()->color = Vec4(1.f, 0.82f, 0.2f, 1.f);
            auto* outline = outlined->AddComponent<Outline>();
            outline->effectColor = Vec4(0.f, 0.f, 0.f, 1.f);
            outline->effectDistance = Vec2(2.f, -2.f);
        });

        const fs::path file = fs::temp_directory_path() / ("ui-draw-test-" + std::to_string(::getpid()) + ".png");
        platform.PumpEvents(world);
        world.Step(1.0 / 60.0);
        platform.CaptureNextFrame(file);
        platform.Present(world);
        PngImage img;
        ASSERT_TRUE(Png::Read(file, &img, &error)) << error;
        fs::remove(file);
        ASSERT_EQ(img.width, platform.width());
        ASSERT_EQ(img.height, platform.height());

        // Panel: its colour where nothing else is, the clear colour in its margins.
        const UIRect pr = RectTransform::ScreenRectOf(*panel);
        const UIRect br = RectTransform::ScreenRectOf(*button);
        const Box empty{static_cast<int>(br.x), static_cast<int>(br.y + br.height) + 20,
                        static_cast<int>(pr.x + pr.width) - 20, static_cast<int>(pr.y + pr.height) - 20};
        ASSERT_GT(empty.x1 - empty.x0, 100);
        ASSERT_GT(empty.y1 - empty.y0, 100);
        EXPECT_GT(Share(img, empty, [](const Vec3& c) { return Near(c, kPanel, kColorTol); }), 0.99f)
            << "panel colour away from the other elements; centre pixel "
            << Pixel(img, (empty.x0 + empty.x1) / 2, (empty.y0 + empty.y1) / 2).r;
        const int mx = img.width / 2;
        EXPECT_TRUE(Near(Pixel(img, mx, 10), Vec3(0.f), 0.02f)) << "bottom margin (20 px) is the clear colour";
        EXPECT_TRUE(Near(Pixel(img, mx, 30), kPanel, kColorTol)) << "panel starts 20 px above the bottom";
        EXPECT_TRUE(Near(Pixel(img, mx, img.height - 45), Vec3(0.f), 0.02f)) << "top margin (60 px) is the clear colour";

        // Button: its colour in its rect, and not at its place mirrored top to bottom.
        const Box bb = BoxOf(br, img);
        // Above its raised lip (at most 8 px along the bottom edge, darker).
        EXPECT_GT(Share(img, {bb.x0 + 2, bb.y0 + 10, bb.x1 - 2, bb.y1 - 2},
                        [](const Vec3& c) { return Near(c, kButton, kColorTol); }),
                  0.99f)
            << "button colour in its rect";
        EXPECT_GT(Share(img, {bb.x0 + 2, bb.y0, bb.x1 - 2, bb.y0 + 1},
                        [](const Vec3& c) { return Near(c, kButton * 0.55f, kColorTol); }),
                  0.9f)
            << "a pressable button has a darker lip along its bottom edge";
        const Box mirrored{bb.x0, img.height - bb.y1, bb.x1, img.height - bb.y0};
        EXPECT_LT(Share(img, mirrored, [](const Vec3& c) { return Near(c, kButton, 0.1f); }), 0.01f)
            << "the button is drawn flipped upside down";

        // Labels: ink inside each rect, none just below it.
        struct Case {
            const char* name;
            GameObject* go;
        };
        for (const Case& c : {Case{"English", english}, Case{"Thai", thai}, Case{"Rich", rich}}) {
            SCOPED_TRACE(c.name);
            const Box lb = BoxOf(RectTransform::ScreenRectOf(*c.go), img);
            const Ink ink = InkIn(img, lb, IsInk);
            EXPECT_GT(ink.pixels, 150) << "no text drawn in the label's rect";
            EXPECT_GT(ink.columns, 40);
            EXPECT_LE(ink.left, lb.x0 + 10) << "left-aligned text starts at the rect's left edge";
            EXPECT_EQ(InkIn(img, {lb.x0, lb.y0 - 18, lb.x1, lb.y0 - 2}, IsInk).pixels, 0)
                << "ink below the label's rect";
        }

        // An outline: dark on every side of the gold letters (not only a shadow
        // down and to the right), and behind them: the letters keep their colour.
        {
            const Box ob = BoxOf(RectTransform::ScreenRectOf(*outlined), img);
            const Ink gold = InkIn(img, ob, IsGold);
            ASSERT_GT(gold.pixels, 100) << "the outlined letters in their own colour";
            struct Side {
                const char* name;
                Box box;
            };
            for (const Side& side : {Side{"left", {gold.left - 3, ob.y0, gold.left, ob.y1}},
                                     Side{"right", {gold.right + 1, ob.y0, gold.right + 4, ob.y1}},
                                     Side{"above", {gold.left, gold.top + 1, gold.right + 1, gold.top + 4}}})
                EXPECT_GT(InkIn(img, side.box, IsDark).pixels, 5) << "no outline " << side.name << " of the letters";
        }

        // Thai: as wide as real letters, and not a row of boxes: boxes have a flat top across
        // the word, the top of "เริ่มเกม" is the tone mark over one letter.
        const TextBlock* latin = platform.ui().text().Get("abcdefgh", kFontPx, false);
        ASSERT_NE(latin, nullptr);
        const Ink thaiInk = InkIn(img, BoxOf(RectTransform::ScreenRectOf(*thai), img), IsInk);
        EXPECT_GE(thaiInk.columns, static_cast<int>(0.4f * static_cast<float>(latin->width)))
            << "Thai ink columns vs the width of 8 Latin letters (" << latin->width << " px)";
        EXPECT_LT(thaiInk.topRowColumns * 4, thaiInk.right - thaiInk.left)
            << "the top row of the Thai text spans the word: boxes instead of letters?";

        // Rich text: the label's white for the bold run, red after it, and bold is heavier.
        const Box rb = BoxOf(RectTransform::ScreenRectOf(*rich), img);
        const Ink white = InkIn(img, rb, IsWhite);
        const Ink red = InkIn(img, rb, IsRed);
        EXPECT_GT(white.pixels, 100) << "the bold run";
        EXPECT_GT(red.pixels, 60) << "the red run";
        EXPECT_LT(white.right, red.left) << "the red run follows the bold one";
        const Ink plain = InkIn(img, BoxOf(RectTransform::ScreenRectOf(*plainBold), img), IsWhite);
        EXPECT_GT(plain.pixels, 60);
        EXPECT_GT(white.pixels, plain.pixels * 11 / 10) << "<b> draws heavier than plain text";

        // A counter that changes every frame: its glyphs come from the atlas, so once
        // the digits have been seen no frame uploads pixels or makes a texture.
        auto* score = counter->GetComponent<Label>();
        const TextRenderer& text = platform.ui().text();
        long long uploadsAfterWarmUp = 0;
        size_t pages = 0;
        for (int frame = 0; frame < 120; ++frame) {
            score->SetText("Score " + std::to_string(1000 + frame * 7));
            world.Step(1.0 / 60.0);
            if (frame == 119) platform.CaptureNextFrame(file);
            platform.Present(world);
            if (frame == 20) {  // every digit has been drawn by now
                uploadsAfterWarmUp = text.textureUploads();
                pages = text.atlasPages();
            }
        }
        EXPECT_EQ(text.textureUploads(), uploadsAfterWarmUp) << "a changing counter uploaded text pixels";
        EXPECT_EQ(text.atlasPages(), pages);
        ASSERT_TRUE(Png::Read(file, &img, &error)) << error;
        fs::remove(file);
        const Box cb = BoxOf(RectTransform::ScreenRectOf(*counter), img);
        const Ink digits = InkIn(img, cb, IsWhite);
        EXPECT_GT(digits.pixels, 150) << "the counter drawn from the atlas";
        int shapedWidth = 0, shapedHeight = 0;
        TTF_Font* font = TTF_OpenFont(TextRenderer::FindFont().c_str(), kFontPx);
        ASSERT_NE(font, nullptr);
        TTF_SizeUTF8(font, "Score 1833", &shapedWidth, &shapedHeight);
        TTF_CloseFont(font);
        EXPECT_NEAR(digits.right - digits.left, shapedWidth, 0.12f * static_cast<float>(shapedWidth))
            << "the glyphs stand side by side as wide as the text shaped whole";
    }
    platform.Close();
}

}  // namespace
}  // namespace engine
