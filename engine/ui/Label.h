#pragma once
// A text label. With richText on, the tags <b> </b> <i> </i> <color=...>
// </color> <size=...> </size> style the text and are not shown; any other
// "<...>" is shown as written. <noparse>...</noparse> shows its content as
// written (EscapeRichText uses it for text from players).
#include <string>
#include <string_view>

#include "engine/ui/Graphic.h"
#include "engine/ui/TextAnchor.h"

namespace engine {

class Label : public Graphic {
public:
    float fontSize = 36.f;  // canvas units
    bool richText = true;
    TextAnchor alignment = TextAnchor::UpperLeft;

    const std::string& text() const { return text_; }
    // Emits a "ui" text trace record when the text changes.
    void SetText(std::string t);
    // The same, copied into the label's own buffer: no allocation once the
    // buffer has grown to the text's length (texts rewritten every few frames).
    void AssignText(std::string_view t);
    // Room for a text of this many bytes in the label's buffer (storage only).
    void ReserveText(size_t bytes) { text_.reserve(bytes); }
    // The text as shown, without the style tags (rich text only).
    const std::string& PlainText() const;

    static std::string StripRichText(std::string_view text);
    // Text that shows as written inside a rich-text label.
    static std::string EscapeRichText(std::string_view text);

private:
    std::string text_;
    mutable std::string plain_;
    mutable bool plainValid_ = false;
};

}  // namespace engine
