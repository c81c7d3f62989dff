#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "engine/platform/sdl/TextWrap.h"

namespace engine {
namespace {

// Every code point is 10 pixels wide; combining marks take no width.
int Measure(std::string_view s) {
    int w = 0;
    for (size_t i = 0; i < s.size();) {
        const auto b = static_cast<unsigned char>(s[i]);
        const size_t n = b < 0x80 ? 1 : (b >> 5) == 0x6 ? 2 : (b >> 4) == 0xE ? 3 : 4;
        char32_t c = n == 1 ? b : b & (0x7F >> n);
        for (size_t k = 1; k < n && i + k < s.size(); ++k) c = (c << 6) | (static_cast<unsigned char>(s[i + k]) & 0x3F);
        if (!TextWrap::IsCombining(c)) w += 10;
        i += n;
    }
    return w;
}

std::vector<std::string> Lines(std::string_view text, int startX, int width) {
    std::vector<WrapPiece> pieces;
    TextWrap::Break(text, startX, width, Measure, pieces);
    std::vector<std::string> lines(1);
    for (const WrapPiece& p : pieces) {
        if (p.newLineBefore) lines.emplace_back();
        lines.back() += p.text;
    }
    return lines;
}

TEST(TextWrapTest, LinesBreakAfterSpacesAndLongWordsBetweenLetters) {
    const struct {
        const char* text;
        int startX, width;
        std::vector<std::string> lines;
    } cases[] = {
        {"Watch an ad to continue", 0, 0, {"Watch an ad to continue"}},          // no wrapping asked
        {"Watch an ad to continue", 0, 1000, {"Watch an ad to continue"}},       // fits
        {"Watch an ad to continue", 0, 120, {"Watch an ad ", "to continue"}},    // spaces stay at the break
        {"Watch an ad", 0, 50, {"Watch ", "an ad"}},                             // a word exactly as wide as the line
        {"Supercalifragilistic", 0, 80, {"Supercal", "ifragili", "stic"}},     // too long for any line
        {"ok then", 60, 100, {"ok ", "then"}},                                   // the line already holds text
        {"longword", 50, 60, {"", "longwo", "rd"}},                              // nothing fits after what is there
    };
    for (const auto& c : cases) EXPECT_EQ(Lines(c.text, c.startX, c.width), c.lines) << c.text << " / " << c.width;
}

TEST(TextWrapTest, ThaiBreaksBetweenLettersButKeepsMarksOnTheirLetter) {
    // "ที่นี่" = ท ี ่ น ี ่ : two letters with two marks each, 20 pixels wide.
    const std::string here = "\xE0\xB8\x97\xE0\xB8\xB5\xE0\xB9\x88\xE0\xB8\x99\xE0\xB8\xB5\xE0\xB9\x88";
    EXPECT_EQ(Lines(here, 0, 10), (std::vector<std::string>{"\xE0\xB8\x97\xE0\xB8\xB5\xE0\xB9\x88",
                                                             "\xE0\xB8\x99\xE0\xB8\xB5\xE0\xB9\x88"}));
    EXPECT_EQ(Lines(here, 0, 20), std::vector<std::string>{here});
    // Even a line narrower than one letter takes a whole cluster, so the text always advances.
    EXPECT_EQ(Lines(here, 0, 5).size(), 2u);
}

}  // namespace
}  // namespace engine
