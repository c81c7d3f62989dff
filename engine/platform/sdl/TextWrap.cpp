#include "engine/platform/sdl/TextWrap.h"

namespace engine {

namespace {

// Length of the UTF-8 sequence starting at s[i] (1 for a stray byte).
size_t SequenceLength(std::string_view s, size_t i) {
    const auto b = static_cast<unsigned char>(s[i]);
    size_t n = b < 0x80 ? 1 : (b >> 5) == 0x6 ? 2 : (b >> 4) == 0xE ? 3 : (b >> 3) == 0x1E ? 4 : 1;
    return i + n <= s.size() ? n : 1;
}

char32_t DecodeAt(std::string_view s, size_t i, size_t n) {
    const auto b = static_cast<unsigned char>(s[i]);
    if (n == 1) return b;
    char32_t c = b & (0x7F >> n);
    for (size_t k = 1; k < n; ++k) c = (c << 6) | (static_cast<unsigned char>(s[i + k]) & 0x3F);
    return c;
}

}  // namespace

bool TextWrap::IsCombining(char32_t c) {
    return c == 0x0E31 || (c >= 0x0E34 && c <= 0x0E3A) || (c >= 0x0E47 && c <= 0x0E4E) ||
           (c >= 0x0300 && c <= 0x036F);
}

void TextWrap::Break(std::string_view text, int startX, int maxWidth, const Measure& measure,
                     std::vector<WrapPiece>& out) {
    if (maxWidth <= 0 || text.empty()) {
        out.push_back({text, false});
        return;
    }
    // Break opportunities: after a run of spaces (word), and before any code
    // point that does not combine with the one before (letter).
    // Kept between calls: laying out a label's text allocates nothing once they have grown.
    thread_local std::vector<size_t> wordEnds, letterEnds;
    wordEnds.clear();
    letterEnds.clear();
    for (size_t i = 0; i < text.size();) {
        const size_t n = SequenceLength(text, i);
        const size_t next = i + n;
        const bool space = text[i] == ' ';
        const bool nextSpace = next < text.size() && text[next] == ' ';
        if (space && !nextSpace) wordEnds.push_back(next);
        if (next < text.size()) {
            const size_t m = SequenceLength(text, next);
            if (!IsCombining(DecodeAt(text, next, m))) letterEnds.push_back(next);
        }
        i = next;
    }
    wordEnds.push_back(text.size());
    letterEnds.push_back(text.size());

    auto fits = [&](size_t from, size_t to, int x) {
        std::string_view piece = text.substr(from, to - from);
        while (!piece.empty() && piece.back() == ' ') piece.remove_suffix(1);
        return x + measure(piece) <= maxWidth;
    };
    size_t pos = 0;
    int x = startX;
    bool newLine = false;
    while (pos < text.size()) {
        size_t end = pos;
        for (size_t e : wordEnds) {
            if (e <= pos) continue;
            if (!fits(pos, e, x)) break;
            end = e;
        }
        if (end == pos && x > 0) {
            // Nothing fits after what the line already holds: a new line.
            newLine = true;
            x = 0;
            continue;
        }
        if (end == pos) {
            // A word wider than the line: as many letters as fit, at least one cluster.
            for (size_t e : letterEnds) {
                if (e <= pos) continue;
                if (end != pos && !fits(pos, e, 0)) break;
                end = e;
            }
        }
        const std::string_view piece = text.substr(pos, end - pos);
        x += measure(piece);
        out.push_back({piece, newLine});
        newLine = false;
        pos = end;
        if (pos < text.size()) {
            // More of this text follows on a new line.
            newLine = true;
            x = 0;
        }
    }
}

}  // namespace engine
