#pragma once
// Text for the UI through SDL_ttf (HarfBuzz shaping): each label's text is
// split into styled runs (RichText), every run shaped and rasterised once in
// white into a GL texture, and the whole block cached by (text, pixel size,
// rich-text flag). Colours are applied when drawing (white glyphs times the
// run's colour), so a colour change costs no new texture. Runs holding Thai
// letters are shaped with the Thai script, others as Latin, left to right.
// Bold runs use TTF_STYLE_BOLD, italic TTF_STYLE_ITALIC. Blocks unused for
// kEvictFrames frames are freed.
//
// Font lookup: $RUNNER_FONT, else the first that exists of kFontPaths.
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

#include <epoxy/gl.h>

#include "engine/platform/sdl/RichText.h"
#include "engine/platform/sdl/TextWrap.h"

typedef struct _TTF_Font TTF_Font;

namespace engine {

struct TextRun {
    GLuint texture = 0;
    int width = 0, height = 0;  // pixels
    int x = 0;                  // from the line's left edge
    int line = 0;
    bool hasColor = false;
    Color color;
};

struct TextBlock {
    std::vector<TextRun> runs;
    std::vector<int> lineWidths;
    int lineHeight = 0;  // pixels between baselines
    int width = 0, height = 0;
    long long lastUsed = 0;
};

class TextRenderer {
public:
    static constexpr long long kEvictFrames = 300;
    static constexpr const char* kFontPaths[] = {
        "/usr/share/fonts/truetype/tlwg/Garuda.ttf",
        "/usr/share/fonts/opentype/tlwg/Garuda.otf",
        "/usr/share/fonts/truetype/tlwg/Loma.ttf",
        "/usr/share/fonts/opentype/tlwg/Loma.otf",
        "/usr/share/fonts/truetype/tlwg/Norasi.ttf",
        "/usr/share/fonts/truetype/noto/NotoSansThai-Regular.ttf",
        "/usr/share/fonts/truetype/dejavu/DejaVuSans.ttf",
    };

    TextRenderer() = default;
    ~TextRenderer();
    TextRenderer(const TextRenderer&) = delete;
    TextRenderer& operator=(const TextRenderer&) = delete;

    // The font file that would be used, or empty.
    static std::string FindFont();
    // Needs TTF_Init done and a current GL context.
    bool Init(std::string* error);
    void Release();

    // The cached block for a text; null for empty text or a text that cannot be rendered.
    // wrapWidth > 0: lines are broken to fit that many pixels (TextWrap).
    const TextBlock* Get(std::string_view text, int pixelSize, bool richText, int wrapWidth = 0);
    // Frees blocks unused for kEvictFrames; call once per frame.
    void EndFrame();
    size_t cachedBlocks() const { return blocks_.size(); }

private:
    TTF_Font* FontFor(int pixelSize);
    bool Build(std::string_view text, int pixelSize, bool richText, int wrapWidth, TextBlock* out);
    void RenderRun(TTF_Font* font, const std::string& text, const TextSpan& span, int line, int& x, TextBlock* out);
    static void Free(TextBlock& b);

    std::string fontPath_;
    std::unordered_map<int, TTF_Font*> fonts_;
    std::unordered_map<std::string, TextBlock> blocks_;
    std::string key_;
    std::vector<TextSpan> spans_;
    std::vector<WrapPiece> pieces_;
    std::string measureText_;
    long long frame_ = 0;
};

}  // namespace engine
