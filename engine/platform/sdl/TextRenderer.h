#pragma once
// Text for the UI through SDL_ttf: each label's text is split into styled
// runs (RichText) and laid out once into a block cached by (text, pixel size,
// rich-text flag, wrap width). All pixels live in atlas pages (kAtlasSize²
// RGBA textures, white glyphs with coverage in alpha; colours are applied
// when drawing, so a colour change costs nothing):
// - runs without Thai letters are laid out glyph by glyph (advance and
//   kerning) from glyphs cached per (pixel size, style, code point): a label
//   whose digits change every frame (a score, a timer) uploads nothing once
//   its glyphs are in the atlas;
// - runs holding Thai letters need shaping (marks stack and move), so the
//   run is shaped by HarfBuzz with the Thai script and its picture copied
//   into the atlas once per block.
// Bold runs use TTF_STYLE_BOLD, italic TTF_STYLE_ITALIC. Blocks unused for
// kEvictFrames frames are dropped; when the pages are full (kMaxPages) the
// atlas and every block are started again and the text is rebuilt.
//
// Font lookup: $RUNNER_FONT, else the first that exists of kFontPaths.
#include <cstdint>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

#include <epoxy/gl.h>

#include "engine/platform/sdl/RichText.h"
#include "engine/platform/sdl/TextWrap.h"

typedef struct _TTF_Font TTF_Font;
struct SDL_Surface;

namespace engine {

// One quad of a block: a glyph or a shaped run, at its place in an atlas page.
struct TextRun {
    GLuint texture = 0;         // the atlas page
    float u0 = 0.f, v0 = 0.f, u1 = 1.f, v1 = 1.f;  // v = 0 is the top row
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
    static constexpr int kAtlasSize = 1024;
    static constexpr int kMaxPages = 4;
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
    // Pixel uploads to GL textures (page creations and copies into a page) since Init.
    long long textureUploads() const { return uploads_; }
    size_t atlasPages() const { return pages_.size(); }
    // Times the atlas started again (its pages were full): runs taken before
    // a reset point at pictures that are gone.
    long long atlasResets() const { return resets_; }

private:
    TTF_Font* FontFor(int pixelSize);
    bool Build(std::string_view text, int pixelSize, bool richText, int wrapWidth, TextBlock* out);
    struct Glyph {
        TextRun quad;  // x: offset from the pen; line and colour unset
        int advance = 0;
    };
    void RenderRun(TTF_Font* font, const std::string& text, const TextSpan& span, int line, int& x, TextBlock* out);
    void GlyphRun(TTF_Font* font, int size, int style, std::string_view text, const TextSpan& span, int line, int& x,
                  TextBlock* out);
    const Glyph* GlyphFor(TTF_Font* font, int size, int style, uint32_t codePoint);
    // Copies a white surface into a page; false (and full_ set) when no page has room.
    bool Place(SDL_Surface* surface, TextRun* run);
    void ResetAtlas();

    std::vector<GLuint> pages_;
    int shelfX_ = 0, shelfY_ = 0, shelfHeight_ = 0;  // the free place in the last page
    bool full_ = false;
    long long uploads_ = 0;
    long long resets_ = 0;
    std::unordered_map<uint64_t, Glyph> glyphs_;

    std::string fontPath_;
    std::unordered_map<int, TTF_Font*> fonts_;
    std::unordered_map<std::string, TextBlock> blocks_;
    // Entries of dropped blocks, kept for new texts (at most kSpareBlocks).
    using BlockNode = std::unordered_map<std::string, TextBlock>::node_type;
    static constexpr size_t kSpareBlocks = 64;
    std::vector<BlockNode> spare_;
    std::string key_;
    std::vector<TextSpan> spans_;
    std::vector<WrapPiece> pieces_;
    std::string measureText_;
    long long frame_ = 0;
};

}  // namespace engine
