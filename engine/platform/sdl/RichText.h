#pragma once
// Splits a label's text into styled runs for drawing. The tag rules are the
// label's own (Label::StripRichText): <b> </b> <i> </i> <color=...> </color>
// <size=...> </size> style the text and are not shown, <noparse>...</noparse>
// shows its content as written, any other "<...>" is shown as written. Tags
// nest; a stray closing tag is dropped. The runs' texts joined give exactly
// PlainText(). A '\n' always ends a run (the drawer lays out lines).
#include <string>
#include <string_view>
#include <vector>

#include "engine/render/Color.h"

namespace engine {

struct TextSpan {
    std::string text;
    bool bold = false;
    bool italic = false;
    bool hasColor = false;  // false: the label's own colour
    Color color;
    float sizeScale = 1.f;  // <size=N> relative to the label size
    bool endsLine = false;  // a line break follows this run
};

class RichText {
public:
    // out is cleared first; its capacity is kept. Without rich text the whole
    // text is one unstyled run per line.
    static void Parse(std::string_view text, bool richText, float baseSize, std::vector<TextSpan>& out);
    // "#RRGGBB", "#RRGGBBAA", "#RGB" or a colour name (red, green, blue, white,
    // black, yellow, cyan, magenta, grey/gray, orange, purple, lime); quotes allowed.
    static bool ParseColor(std::string_view value, Color* out);
};

}  // namespace engine
