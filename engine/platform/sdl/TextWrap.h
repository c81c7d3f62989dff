#pragma once
// Line breaking for labels: a styled run of text is cut into pieces that fit
// the label's width. Breaks go after spaces where possible; a word wider than
// the line (and Thai, which is written without spaces between words) is cut
// between letters, never before a combining mark (Thai vowel and tone marks
// above and below), so a cluster stays whole. Pure text logic: the width of a
// piece comes from the caller's measure (the font), so it is tested headless.
#include <functional>
#include <string>
#include <string_view>
#include <vector>

namespace engine {

struct WrapPiece {
    std::string_view text;  // a part of the text given to Break: valid while that text is
    bool newLineBefore = false;  // the piece starts a new line
};

class TextWrap {
public:
    using Measure = std::function<int(std::string_view)>;

    TextWrap() = delete;

    // Appends the pieces of `text` to `out`, the first placed at `startX` on the
    // current line. maxWidth <= 0: no wrapping (one piece). Spaces at a break
    // are kept at the end of the line they close.
    static void Break(std::string_view text, int startX, int maxWidth, const Measure& measure,
                      std::vector<WrapPiece>& out);

    // True for code points that attach to the letter before them.
    static bool IsCombining(char32_t c);
};

}  // namespace engine
