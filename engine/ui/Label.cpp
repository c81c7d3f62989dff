/*
 * Keeps the text as written and derives the tag-free form on demand: a changed text marks the
 * cached copy stale, and the next PlainText() in rich-text mode rebuilds it. Stripping and
 * escaping share the noparse markers, so escaped text comes back from stripping exactly as it was.
 */
#include "engine/ui/Label.h"

#include "engine/ui/UITrace.h"

namespace engine {

namespace {

constexpr std::string_view kNoParseOpen = "<noparse>";
constexpr std::string_view kNoParseClose = "</noparse>";

bool IsStyleTag(std::string_view tag) {
    // tag is the text between '<' and '>'
    if (tag == "b" || tag == "/b" || tag == "i" || tag == "/i" || tag == "/color" || tag == "/size") return true;
    auto withValue = [&](std::string_view name) {
        // Needs at least one character after the '=', so "size=" is not a tag and stays visible.
        return tag.size() > name.size() + 1 && tag.substr(0, name.size()) == name && tag[name.size()] == '=';
    };
    return withValue("color") || withValue("size");
}

}  // namespace

void Label::SetText(std::string t) {
    if (t == text_) return;
    text_ = std::move(t);
    plainValid_ = false;
    if (UITrace::Enabled()) UITrace::TextChanged(gameObject(), text_);
}

void Label::AssignText(std::string_view t) {
    if (t == text_) return;
    text_.assign(t);
    plainValid_ = false;
    if (UITrace::Enabled()) UITrace::TextChanged(gameObject(), text_);
}

const std::string& Label::PlainText() const {
    // The cache depends on text_ alone, so switching richText needs no invalidation.
    if (!richText) return text_;
    if (!plainValid_) {
        plain_ = StripRichText(text_);
        plainValid_ = true;
    }
    return plain_;
}

std::string Label::StripRichText(std::string_view text) {
    std::string out;
    out.reserve(text.size());
    size_t i = 0;
    while (i < text.size()) {
        if (text[i] != '<') {
            out.push_back(text[i++]);
            continue;
        }
        if (text.substr(i, kNoParseOpen.size()) == kNoParseOpen) {
            size_t start = i + kNoParseOpen.size();
            size_t end = text.find(kNoParseClose, start);
            // Without a closing marker, everything after the opening one is shown as written,
            // style tags included.
            if (end == std::string_view::npos) {
                out.append(text.substr(start));
                break;
            }
            out.append(text.substr(start, end - start));
            i = end + kNoParseClose.size();
            continue;
        }
        // The text up to the nearest '>' must be a known tag. Otherwise only the '<' is copied and
        // scanning goes on behind it, so "<x<b>" still loses its "<b>" and gives "<x".
        size_t close = text.find('>', i + 1);
        if (close != std::string_view::npos && IsStyleTag(text.substr(i + 1, close - i - 1))) {
            i = close + 1;
            continue;
        }
        out.push_back(text[i++]);
    }
    return out;
}

std::string Label::EscapeRichText(std::string_view text) {
    std::string out;
    out.reserve(text.size());
    for (char c : text) {
        // A tag can only begin with '<', so wrapping that character is enough: "<b>" becomes
        // "<noparse><</noparse>b>".
        if (c == '<') {
            out.append(kNoParseOpen);
            out.push_back('<');
            out.append(kNoParseClose);
        } else {
            out.push_back(c);
        }
    }
    return out;
}

}  // namespace engine
