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
    for (size_t i = 0; i + 1 < s.size(); ++i)
        if (static_cast<unsigned char>(s[i]) == 0xE0 &&
            (static_cast<unsigned char>(s[i + 1]) == 0xB8 || static_cast<unsigned char>(s[i + 1]) == 0xB9))
            return true;
    return false;
}

}  // namespace

TextRenderer::~TextRenderer() { Release(); }

std::string TextRenderer::FindFont() {
    std::error_code ec;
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
    if (!FontFor(24)) {
        *error = "cannot open font " + fontPath_ + ": " + TTF_GetError();
        return false;
    }
    key_.reserve(256);
    spans_.reserve(16);
    return true;
}

void TextRenderer::Release() {
    for (auto& [k, b] : blocks_) Free(b);
    blocks_.clear();
    for (auto& [size, f] : fonts_) TTF_CloseFont(f);
    fonts_.clear();
}

void TextRenderer::Free(TextBlock& b) {
    for (auto& r : b.runs)
        if (r.texture) glDeleteTextures(1, &r.texture);
    b.runs.clear();
}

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
    pixelSize = std::clamp(pixelSize, 4, 256);
    wrapWidth = std::max(0, wrapWidth);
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
        TextBlock b;
        if (!Build(text, pixelSize, richText, wrapWidth, &b)) {
            Free(b);
            return nullptr;
        }
        it = blocks_.emplace(key_, std::move(b)).first;
    }
    it->second.lastUsed = frame_;
    return it->second.runs.empty() ? nullptr : &it->second;
}

bool TextRenderer::Build(std::string_view text, int pixelSize, bool richText, int wrapWidth, TextBlock* out) {
    RichText::Parse(text, richText, static_cast<float>(pixelSize), spans_);
    TTF_Font* base = FontFor(pixelSize);
    if (!base) return false;
    out->lineHeight = TTF_FontLineSkip(base);
    int line = 0, x = 0;
    out->lineWidths.assign(1, 0);
    for (const TextSpan& span : spans_) {
        if (!span.text.empty()) {
            int size = std::clamp(static_cast<int>(std::lround(pixelSize * span.sizeScale)), 4, 256);
            TTF_Font* font = FontFor(size);
            if (!font) font = base;
            TTF_SetFontStyle(font, (span.bold ? TTF_STYLE_BOLD : 0) | (span.italic ? TTF_STYLE_ITALIC : 0));
            TTF_SetFontScriptName(font, HasThai(span.text) ? "Thai" : "Latn");
            pieces_.clear();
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
                if (!piece.text.empty()) RenderRun(font, piece.text, span, line, x, out);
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
    SDL_Surface* rgba = SDL_ConvertSurfaceFormat(s, SDL_PIXELFORMAT_ABGR8888, 0);
    SDL_FreeSurface(s);
    if (!rgba) return;
    TextRun run;
    run.width = rgba->w;
    run.height = rgba->h;
    run.x = x;
    run.line = line;
    run.hasColor = span.hasColor;
    run.color = span.color;
    glGenTextures(1, &run.texture);
    glBindTexture(GL_TEXTURE_2D, run.texture);
    glPixelStorei(GL_UNPACK_ALIGNMENT, 4);
    glPixelStorei(GL_UNPACK_ROW_LENGTH, rgba->pitch / 4);
    glTexImage2D(GL_TEXTURE_2D, 0, GL_RGBA8, rgba->w, rgba->h, 0, GL_RGBA, GL_UNSIGNED_BYTE, rgba->pixels);
    glPixelStorei(GL_UNPACK_ROW_LENGTH, 0);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_LINEAR);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_LINEAR);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, GL_CLAMP_TO_EDGE);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_T, GL_CLAMP_TO_EDGE);
    x += rgba->w;
    out->lineHeight = std::max(out->lineHeight, rgba->h);
    out->runs.push_back(run);
    SDL_FreeSurface(rgba);
}

void TextRenderer::EndFrame() {
    ++frame_;
    if (frame_ % 60 != 0) return;
    for (auto it = blocks_.begin(); it != blocks_.end();) {
        if (frame_ - it->second.lastUsed > kEvictFrames) {
            Free(it->second);
            it = blocks_.erase(it);
        } else {
            ++it;
        }
    }
}

}  // namespace engine
