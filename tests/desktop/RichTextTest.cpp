/*
 * Feeds marked-up strings to RichText::Parse and checks the runs it returns. A table fixes text,
 * weight and colour run by run; a second test joins the runs and holds them to
 * Label::StripRichText, so the two must agree even on broken markup. The last covers line ends,
 * size scale and parsing switched off. One spans vector serves several calls, so Parse must drop
 * what the previous call left in it.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "engine/platform/sdl/RichText.h"
#include "engine/ui/Label.h"

namespace engine {
namespace {

// A line break is carried by endsLine and not by the run's text, so it is put back here to match
// the stripped string.
std::string Joined(const std::vector<TextSpan>& spans) {
    std::string out;
    for (const auto& s : spans) {
        out += s.text;
        if (s.endsLine) out += '\n';
    }
    return out;
}

struct SpanExpect {
    std::string text;
    bool bold;
    bool hasColor;
    Color color;
};

struct Case {
    const char* input;
    std::vector<SpanExpect> spans;
};

TEST(RichText, SplitsStyledRuns) {
    const Color red = Color::red();
    const Color gold = *Color::FromHex("#FFD700");
    // Closing a colour returns to the one around it: in the nested case c is gold again after the
    // red b. Stray closing tags vanish, unknown tags stay as text, and an unknown colour name
    // loses its tag but leaves the run uncoloured.
    const std::vector<Case> cases = {
        {"plain", {{"plain", false, false, {}}}},
        {"a <b>bold</b> c", {{"a ", false, false, {}}, {"bold", true, false, {}}, {" c", false, false, {}}}},
        {"<color=#FFD700>1,250</color> coins", {{"1,250", false, true, gold}, {" coins", false, false, {}}}},
        {"<b><color=red>x</color>y</b>", {{"x", true, true, red}, {"y", true, false, {}}}},
        {"<color=#FFD700>a<color=red>b</color>c</color>", {{"a", false, true, gold}, {"b", false, true, red}, {"c", false, true, gold}}},
        {"</b>stray<b>", {{"stray", false, false, {}}}},
        {"<color=\"#FF0000\">q</color>", {{"q", false, true, red}}},
        {"<u>not a tag</u>", {{"<u>not a tag</u>", false, false, {}}}},
        {"<b><noparse><b></noparse></b>", {{"<b>", true, false, {}}}},
        {"<color=nonsense>kept</color>", {{"kept", false, false, {}}}},
    };
    std::vector<TextSpan> spans;
    for (const Case& c : cases) {
        RichText::Parse(c.input, true, 36.f, spans);
        // A count mismatch ends the test here, because the loop below indexes both lists with the
        // same i.
        ASSERT_EQ(spans.size(), c.spans.size()) << c.input;
        for (size_t i = 0; i < spans.size(); ++i) {
            EXPECT_EQ(spans[i].text, c.spans[i].text) << c.input;
            EXPECT_EQ(spans[i].bold, c.spans[i].bold) << c.input << " run " << i;
            EXPECT_EQ(spans[i].hasColor, c.spans[i].hasColor) << c.input << " run " << i;
            if (c.spans[i].hasColor) {
                EXPECT_EQ(spans[i].color, c.spans[i].color) << c.input << " run " << i;
            }
        }
    }
}

TEST(RichText, RunsShowExactlyWhatTheLabelShows) {
    const char* inputs[] = {
        "ชนะ <b>3</b> รอบ",  "<size=20>small</size> big", "a<b", "a<b>b", "<color=#00FF00>open", "x</color>y",
        "<noparse>unclosed", "line one\n<b>line</b> two\n", "<<b>>", "<b>ไทย</b><color=#123456>English</color>",
    };
    std::vector<TextSpan> spans;
    for (const char* in : inputs) {
        RichText::Parse(in, true, 36.f, spans);
        EXPECT_EQ(Joined(spans), Label::StripRichText(in)) << in;
    }
}

TEST(RichText, LinesSizesAndPlainLabels) {
    std::vector<TextSpan> spans;
    RichText::Parse("top\n<b>bottom</b>", true, 36.f, spans);
    ASSERT_EQ(spans.size(), 2u);
    EXPECT_TRUE(spans[0].endsLine);
    EXPECT_EQ(spans[1].text, "bottom");
    EXPECT_TRUE(spans[1].bold);

    // The scale is relative to the base size passed in: 18 / 36 = 0.5.
    RichText::Parse("<size=18>half</size>", true, 36.f, spans);
    ASSERT_EQ(spans.size(), 1u);
    EXPECT_FLOAT_EQ(spans[0].sizeScale, 0.5f);

    RichText::Parse("<b>shown as written</b>", false, 36.f, spans);
    ASSERT_EQ(spans.size(), 1u);
    EXPECT_EQ(spans[0].text, "<b>shown as written</b>");
    EXPECT_FALSE(spans[0].bold);
}

}  // namespace
}  // namespace engine
