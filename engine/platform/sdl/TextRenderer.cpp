/*
 * Turns label text into cached blocks of textured quads. Get looks a block up by its key and on a
 * miss has Build parse the spans, wrap them and send each piece to RenderRun or GlyphRun, both of
 * which get their pixels into the atlas through Place. Place reports a full atlas through full_,
 * which unwinds to Get; Get alone resets the atlas and builds once more. Init must succeed before
 * Get, and EndFrame drives the clock by which unused blocks are dropped. Block pointers last until
 * such a drop, a reset or Release.
 */
#include "engine/platform/sdl/TextRenderer.h"

#include <algorithm>
#include <charconv>
#include <cmath>
#include <cstdlib>
#include <filesystem>

#include <SDL.h>
#include <SDL_ttf.h>

#include "engine/platform/sdl/TextWrap.h"

#include "engine/core/Log.h"

namespace engine {

namespace {

// U+0E00..U+0E7F are E0 B8 80 .. E0 B9 BF in UTF-8.
bool HasThai(std::string_view s) {
    // Writing the bound as i + 1 < size keeps the pair test inside the text and copes with an
    // empty view, where size - 1 would wrap around.
    for (size_t i = 0; i + 1 < s.size(); ++i)
        if (static_cast<unsigned char>(s[i]) == 0xE0 &&
            (static_cast<unsigned char>(s[i + 1]) == 0xB8 || static_cast<unsigned char>(s[i + 1]) == 0xB9))
            return true;
    return false;
}

// Decodes one UTF-8 code point at i and moves i past it; bad bytes read as U+FFFD.
uint32_t NextCodePoint(std::string_view s, size_t& i) {
    const auto b = [&](size_t k) { return static_cast<unsigned char>(s[k]); };
    const unsigned char c = b(i);
    // The lead byte's high bits give the number of bytes that follow; a stray continuation byte
    // gives -1.
    int extra = c < 0x80 ? 0 : (c >> 5) == 0x6 ? 1 : (c >> 4) == 0xE ? 2 : (c >> 3) == 0x1E ? 3 : -1;
    // A sequence cut off by the end of the text is rejected before its missing bytes are read.
    // Moving one byte on guarantees that the caller's loop ends.
    if (extra < 0 || i + static_cast<size_t>(extra) >= s.size()) {
        ++i;
        return 0xFFFD;
    }
    // The mask keeps the lead byte's payload: 0x1F, 0x0F or 0x07 for one, two or three extra
    // bytes. E0 B8 81 goes 0, 0x38, then 0x38 << 6 | 1 = U+0E01.
    uint32_t cp = extra == 0 ? c : c & (0x3Fu >> extra);
    for (int k = 1; k <= extra; ++k) {
        if ((b(i + static_cast<size_t>(k)) & 0xC0) != 0x80) {
            ++i;
            return 0xFFFD;
        }
        cp = (cp << 6) | (b(i + static_cast<size_t>(k)) & 0x3Fu);
    }
    i += static_cast<size_t>(extra) + 1;
    return cp;
}

}  // namespace

TextRenderer::~TextRenderer() { Release(); }

std::string TextRenderer::FindFont() {
    std::error_code ec;
    // A set RUNNER_FONT is final: if it names no regular file the result is empty, and kFontPaths
    // is not tried. The error_code overload reports file system errors without throwing.
    if (const char* env = std::getenv("RUNNER_FONT"); env && *env) return std::filesystem::is_regular_file(env, ec) ? env : "";
    for (const char* p : kFontPaths)
        if (std::filesystem::is_regular_file(p, ec)) return p;
    return "";
}

bool TextRenderer::Init(std::string* error) {
    fontPath_ = FindFont();
    if (fontPath_.empty()) {
        const char* env = std::getenv("RUNNER_FONT");
        *error = env && *env ? std::string("font not found: RUNNER_FONT=") + env
                             : "no font found (install fonts-thai-tlwg or set RUNNER_FONT)";
        return false;
    }
    // Opening one size here shows up an unreadable font at start-up instead of at the first label.
    if (!FontFor(24)) {
        *error = "cannot open font " + fontPath_ + ": " + TTF_GetError();
        return false;
    }
    key_.reserve(256);
    spare_.reserve(kSpareBlocks);
    spans_.reserve(16);
    return true;
}

// Needs the GL context current while pages exist, and SDL_ttf still running while fonts are open.
// The destructor calls it again, which is harmless because the lists are empty by then.
void TextRenderer::Release() {
    blocks_.clear();
    glyphs_.clear();
    if (!pages_.empty()) glDeleteTextures(static_cast<GLsizei>(pages_.size()), pages_.data());
    pages_.clear();
    shelfX_ = shelfY_ = shelfHeight_ = 0;
    for (auto& [size, f] : fonts_) TTF_CloseFont(f);
    fonts_.clear();
}

// Blocks and glyphs both store page names and coordinates, so they must be dropped together with
// the pages' contents. Any TextBlock pointer handed out earlier dangles afterwards.
void TextRenderer::ResetAtlas() {
    ++resets_;
    blocks_.clear();
    spare_.clear();
    glyphs_.clear();
    // Keep the first page and start filling it again; the others go.
    if (pages_.size() > 1) {
        glDeleteTextures(static_cast<GLsizei>(pages_.size() - 1), pages_.data() + 1);
        pages_.erase(pages_.begin() + 1, pages_.end());
    }
    shelfX_ = shelfY_ = shelfHeight_ = 0;
    full_ = false;
}

// Packs surfaces left to right on shelves, each as tall as its tallest entry; space is given back
// only by a reset or Release. True does not promise a picture: on a failure other than a full
// atlas run->texture stays 0, and callers test that.
bool TextRenderer::Place(SDL_Surface* surface, TextRun* run) {
    constexpr int kPad = 1;  // a clear pixel between neighbours, so linear filtering does not bleed
    const int w = surface->w + kPad, h = surface->h + kPad;
    if (w > kAtlasSize || h > kAtlasSize) {
        Log::Warning("text: a run is wider than the text atlas; it is not drawn");
        return true;  // not an atlas overflow: starting again would not help
    }
    // With shelfX_ at 1000, a padded width of 30 would reach 1030, past 1024, so it starts a new
    // shelf below.
    if (shelfX_ + w > kAtlasSize) {  // next shelf
        shelfY_ += shelfHeight_;
        shelfX_ = shelfHeight_ = 0;
    }
    if (pages_.empty() || shelfY_ + h > kAtlasSize) {
        // Nothing has been written to the run yet, so the caller can give up and have the text
        // rebuilt after a reset.
        if (pages_.size() >= static_cast<size_t>(kMaxPages)) {
            full_ = true;
            return false;
        }
        GLuint page = 0;
        glGenTextures(1, &page);
        glBindTexture(GL_TEXTURE_2D, page);
        glTexImage2D(GL_TEXTURE_2D, 0, GL_RGBA8, kAtlasSize, kAtlasSize, 0, GL_RGBA, GL_UNSIGNED_BYTE, nullptr);
        ++uploads_;
        glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_LINEAR);
        glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_LINEAR);
        glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, GL_CLAMP_TO_EDGE);
        glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_T, GL_CLAMP_TO_EDGE);
        pages_.push_back(page);
        shelfX_ = shelfY_ = shelfHeight_ = 0;
    }
    // On little-endian machines this format lies in memory as R, G, B, A bytes, the order GL_RGBA
    // with GL_UNSIGNED_BYTE reads.
    SDL_Surface* rgba = SDL_ConvertSurfaceFormat(surface, SDL_PIXELFORMAT_ABGR8888, 0);
    if (!rgba) return true;
    glBindTexture(GL_TEXTURE_2D, pages_.back());
    glPixelStorei(GL_UNPACK_ALIGNMENT, 4);
    // SDL may pad its rows, so GL is told the real row length in pixels (4 bytes each). It is set
    // back to 0 below because the setting is global and would skew later uploads.
    glPixelStorei(GL_UNPACK_ROW_LENGTH, rgba->pitch / 4);
    glTexSubImage2D(GL_TEXTURE_2D, 0, shelfX_, shelfY_, rgba->w, rgba->h, GL_RGBA, GL_UNSIGNED_BYTE, rgba->pixels);
    glPixelStorei(GL_UNPACK_ROW_LENGTH, 0);
    ++uploads_;
    constexpr float kInv = 1.f / static_cast<float>(kAtlasSize);
    run->texture = pages_.back();
    run->width = rgba->w;
    run->height = rgba->h;
    run->u0 = static_cast<float>(shelfX_) * kInv;
    run->v0 = static_cast<float>(shelfY_) * kInv;
    // The coordinates cover the picture without its padding; the padding counts only in the shelf
    // position.
    run->u1 = static_cast<float>(shelfX_ + rgba->w) * kInv;
    run->v1 = static_cast<float>(shelfY_ + rgba->h) * kInv;
    SDL_FreeSurface(rgba);
    shelfX_ += w;
    shelfHeight_ = std::max(shelfHeight_, h);
    return true;
}

// Fonts stay open per pixel size until Release. A failed open is not remembered, so the next
// request tries again.
TTF_Font* TextRenderer::FontFor(int pixelSize) {
    if (auto it = fonts_.find(pixelSize); it != fonts_.end()) return it->second;
    TTF_Font* f = TTF_OpenFont(fontPath_.c_str(), pixelSize);
    if (!f) return nullptr;
    TTF_SetFontDirection(f, TTF_DIRECTION_LTR);
    fonts_.emplace(pixelSize, f);
    return f;
}

const TextBlock* TextRenderer::Get(std::string_view text, int pixelSize, bool richText, int wrapWidth) {
    if (text.empty()) return nullptr;
    // Clamping before the key is made lets equivalent requests share a block: sizes 2 and 4 both
    // become 4, and negative wrap widths become 0.
    pixelSize = std::clamp(pixelSize, 4, 256);
    wrapWidth = std::max(0, wrapWidth);
    // The key for "Hi" at 24 pixels, unwrapped and plain, is "24w0pHi". The letters end the
    // numbers and the text comes last, so digits in a label cannot be mistaken for a size. Reusing
    // key_ spares an allocation on a hit.
    key_.clear();
    char num[16];
    auto r = std::to_chars(num, num + sizeof num, pixelSize);
    key_.append(num, r.ptr);
    key_.push_back('w');
    r = std::to_chars(num, num + sizeof num, wrapWidth);
    key_.append(num, r.ptr);
    key_.push_back(richText ? 'r' : 'p');
    key_.append(text);
    auto it = blocks_.find(key_);
    if (it == blocks_.end()) {
        // A dropped block's entry is used again, its key and lists keeping
        // their capacity: a counter showing new values allocates nothing once
        // its old values are dropped as fast as new ones come.
        if (!spare_.empty()) {
            BlockNode node = std::move(spare_.back());
            spare_.pop_back();
            node.key().assign(key_);
            TextBlock& b = node.mapped();
            b.runs.clear();
            b.lineWidths.clear();
            b.lineHeight = b.width = b.height = 0;
            it = blocks_.insert(std::move(node)).position;
        } else {
            it = blocks_.emplace(key_, TextBlock()).first;
            // Room for a counter's glyphs, so a reused entry seldom grows.
            it->second.runs.reserve(32);
        }
        bool built = Build(text, pixelSize, richText, wrapWidth, &it->second);
        // The reset empties blocks_, which invalidates the iterator, so the entry is made anew. If
        // the text overflows even a fresh atlas it is given up, and full_ is cleared so that the
        // next text is not taken for an overflow.
        if (full_) {  // the pages ran out: start the atlas again with this text
            ResetAtlas();
            it = blocks_.emplace(key_, TextBlock()).first;
            built = Build(text, pixelSize, richText, wrapWidth, &it->second) && !full_;
            full_ = false;
        }
        if (!built) {
            // A failed build leaves no entry, so the same text is tried again at the next call.
            blocks_.erase(it);
            return nullptr;
        }
    }
    it->second.lastUsed = frame_;
    // A text with nothing to draw, such as spaces alone, keeps its cached block but is reported as
    // null.
    return it->second.runs.empty() ? nullptr : &it->second;
}

bool TextRenderer::Build(std::string_view text, int pixelSize, bool richText, int wrapWidth, TextBlock* out) {
    RichText::Parse(text, richText, static_cast<float>(pixelSize), spans_);
    TTF_Font* base = FontFor(pixelSize);
    if (!base) return false;
    out->lineHeight = TTF_FontLineSkip(base);
    int line = 0, x = 0;
    // There is one width per line from the start, so lineWidths[line] is valid throughout:
    // wherever line goes up, a 0 is pushed too.
    out->lineWidths.assign(1, 0);
    for (const TextSpan& span : spans_) {
        if (!span.text.empty()) {
            // A scale of 1.5 at 24 pixels gives 36. The clamp keeps extreme rich-text sizes within
            // the range Get allows.
            int size = std::clamp(static_cast<int>(std::lround(pixelSize * span.sizeScale)), 4, 256);
            TTF_Font* font = FontFor(size);
            if (!font) font = base;
            const int style = (span.bold ? TTF_STYLE_BOLD : 0) | (span.italic ? TTF_STYLE_ITALIC : 0);
            // Style and script belong to the shared font object, so they must be set before
            // anything is measured or drawn; bold text measured as normal would wrap at the wrong
            // width.
            TTF_SetFontStyle(font, style);
            TTF_SetFontScriptName(font, HasThai(span.text) ? "Thai" : "Latn");
            pieces_.clear();
            // Takes the pen position x as well, because a span can begin partway along a line that
            // earlier spans started.
            TextWrap::Break(span.text, x, wrapWidth,
                            [font, this](std::string_view piece) {
                                measureText_.assign(piece);
                                int w = 0, h = 0;
                                if (TTF_SizeUTF8(font, measureText_.c_str(), &w, &h) != 0) return 0;
                                return w;
                            },
                            pieces_);
            for (const WrapPiece& piece : pieces_) {
                if (piece.newLineBefore) {
                    ++line;
                    x = 0;
                    out->lineWidths.push_back(0);
                }
                if (piece.text.empty()) {
                } else if (HasThai(piece.text)) {
                    measureText_.assign(piece.text);  // the font wants a terminated string
                    RenderRun(font, measureText_, span, line, x, out);
                } else {
                    GlyphRun(font, size, style, piece.text, span, line, x, out);
                }
                // Stops at once when the pages are full; Get discards this half-built block.
                if (full_) return false;
                out->lineWidths[static_cast<size_t>(line)] = x;
            }
            TTF_SetFontStyle(font, TTF_STYLE_NORMAL);
        }
        out->lineWidths[static_cast<size_t>(line)] = x;
        if (span.endsLine) {
            ++line;
            x = 0;
            out->lineWidths.push_back(0);
        }
    }
    // The block is as wide as its widest line, and all lines share the tallest height met: three
    // lines of 30 make 90. lineWidths is never empty here.
    out->width = *std::max_element(out->lineWidths.begin(), out->lineWidths.end());
    out->height = out->lineHeight * static_cast<int>(out->lineWidths.size());
    return true;
}

void TextRenderer::RenderRun(TTF_Font* font, const std::string& text, const TextSpan& span, int line, int& x,
                             TextBlock* out) {
    SDL_Surface* s = TTF_RenderUTF8_Blended(font, text.c_str(), SDL_Color{255, 255, 255, 255});
    if (!s) {
        Log::Warning(std::string("text: cannot render a run: ") + TTF_GetError());
        return;
    }
    TextRun run;
    // Drawn in white so that one picture serves any colour. When Place succeeds without a texture
    // the pen still moves by the run's width, so later text keeps its position.
    const bool placed = Place(s, &run);
    const int w = s->w, h = s->h;
    SDL_FreeSurface(s);
    if (!placed) return;
    run.x = x;
    run.line = line;
    run.hasColor = span.hasColor;
    run.color = span.color;
    x += w;
    out->lineHeight = std::max(out->lineHeight, h);
    if (run.texture) out->runs.push_back(run);
}

const TextRenderer::Glyph* TextRenderer::GlyphFor(TTF_Font* font, int size, int style, uint32_t codePoint) {
    // Packs three values into one key: code point in the low 32 bits, style from bit 32, size from
    // bit 40. Style is at most 3 and size at most 256, so they cannot overlap.
    const uint64_t key = (static_cast<uint64_t>(size) << 40) | (static_cast<uint64_t>(style) << 32) | codePoint;
    if (auto it = glyphs_.find(key); it != glyphs_.end()) return &it->second;
    Glyph g;
    int minx = 0, maxx = 0, miny = 0, maxy = 0;
    if (TTF_GlyphMetrics32(font, codePoint, &minx, &maxx, &miny, &maxy, &g.advance) != 0) g.advance = 0;
    // A one-letter surface starts at the pen, or at the glyph's left edge when it reaches back past it.
    g.quad.x = std::min(0, minx);
    if (SDL_Surface* s = TTF_RenderGlyph32_Blended(font, codePoint, SDL_Color{255, 255, 255, 255})) {
        const bool placed = Place(s, &g.quad);
        SDL_FreeSurface(s);
        // The glyph is not cached, so the rebuild after the reset renders it again.
        if (!placed) return nullptr;
    }  // else a blank (a space): an advance and no quad
    // Pointers to map elements survive rehashing, so the result stays valid while more glyphs are
    // added; a reset ends that.
    return &glyphs_.emplace(key, g).first->second;
}

void TextRenderer::GlyphRun(TTF_Font* font, int size, int style, std::string_view text, const TextSpan& span, int line,
                            int& x, TextBlock* out) {
    uint32_t previous = 0;
    for (size_t i = 0; i < text.size();) {
        const uint32_t cp = NextCodePoint(text, i);
        const Glyph* g = GlyphFor(font, size, style, cp);
        if (!g) return;  // the atlas is full; the block is built again after a reset
        // Kerning applies between neighbours within one run; previous is 0 at the start, so the
        // first glyph gets none. With x = 10, kerning -1 and advance 12, the glyph's pen is at 9
        // and the next one starts at 21.
        if (previous) x += TTF_GetFontKerningSizeGlyphs32(font, previous, cp);
        previous = cp;
        if (g->quad.texture) {
            // Works on a copy, since the cached quad is shared by all uses of the glyph and holds
            // just an offset from the pen.
            TextRun run = g->quad;
            run.x += x;
            run.line = line;
            run.hasColor = span.hasColor;
            run.color = span.color;
            out->lineHeight = std::max(out->lineHeight, run.height);
            out->runs.push_back(run);
        }
        x += g->advance;
    }
}

void TextRenderer::EndFrame() {
    ++frame_;
    // Sweeping every 60th frame keeps the cost low; a block therefore goes 301 to 360 frames after
    // its last use.
    if (frame_ % 60 != 0) return;
    for (auto it = blocks_.begin(); it != blocks_.end();) {
        if (frame_ - it->second.lastUsed > kEvictFrames) {
            // The successor is taken first because extracting or erasing invalidates the current
            // iterator. Dropping a block frees no atlas space.
            auto next = std::next(it);
            if (spare_.size() < kSpareBlocks) spare_.push_back(blocks_.extract(it));
            else blocks_.erase(it);
            it = next;
        } else {
            ++it;
        }
    }
}

}  // namespace engine
