/*
 * Splits a label's text into styled runs in one pass from left to right. Parse hands plain text to
 * Builder and the text between angle brackets to ApplyTag, which updates the StyleState; Builder
 * copies that state into a span when it opens one. A style change therefore has to be followed by
 * Break, or later text would join a run with the old style.
 */
#include "engine/platform/sdl/RichText.h"

#include <algorithm>
#include <charconv>

namespace engine {

namespace {

constexpr std::string_view kNoParseOpen = "<noparse>";
constexpr std::string_view kNoParseClose = "</noparse>";

// Bold and italic are counters, so nested tags need as many closings; colours and sizes are stacks
// whose last entry applies.
struct StyleState {
    int bold = 0;
    int italic = 0;
    std::vector<Color> colors;
    std::vector<float> sizes;
};

// Gives the part after the equals sign: "color=red" with the name "color" gives "red". An empty
// value gives an empty view, so "color=" is not taken as a tag and stays visible.
std::string_view ValueOf(std::string_view tag, std::string_view name) {
    if (tag.size() > name.size() + 1 && tag.substr(0, name.size()) == name && tag[name.size()] == '=')
        return tag.substr(name.size() + 1);
    return {};
}

std::string_view Unquote(std::string_view v) {
    if (v.size() >= 2 && (v.front() == '"' || v.front() == '\'') && v.back() == v.front()) return v.substr(1, v.size() - 2);
    return v;
}

class Builder {
public:
    Builder(std::vector<TextSpan>& out, float baseSize) : out_(out), baseSize_(baseSize) {}

    void Append(std::string_view text, const StyleState& s) {
        size_t start = 0;
        while (start <= text.size()) {
            size_t nl = text.find('\n', start);
            std::string_view piece = text.substr(start, nl == std::string_view::npos ? std::string_view::npos : nl - start);
            if (!piece.empty()) Current(s).text.append(piece);
            if (nl == std::string_view::npos) break;
            // The break belongs to the run before it, and a blank line gets an empty run: "a\n\nb"
            // gives "a", "" and "b", the first two with endsLine set.
            Current(s).endsLine = true;
            open_ = false;
            start = nl + 1;
        }
    }
    // Style changes close the open run.
    void Break() { open_ = false; }
    void Finish() {
        out_.erase(std::remove_if(out_.begin(), out_.end(), [](const TextSpan& t) { return t.text.empty() && !t.endsLine; }),
                   out_.end());
    }

private:
    TextSpan& Current(const StyleState& s) {
        if (!open_) {
            out_.emplace_back();
            TextSpan& t = out_.back();
            t.bold = s.bold > 0;
            t.italic = s.italic > 0;
            t.hasColor = !s.colors.empty();
            if (t.hasColor) t.color = s.colors.back();
            // A size of 30 on a base of 20 gives 1.5; with no base size to compare with, the scale
            // stays 1.
            t.sizeScale = s.sizes.empty() || baseSize_ <= 0.f ? 1.f : s.sizes.back() / baseSize_;
            open_ = true;
        }
        return out_.back();
    }

    std::vector<TextSpan>& out_;
    float baseSize_;
    bool open_ = false;
};

// Applies a style tag (the text between '<' and '>'); false when it is not one.
bool ApplyTag(std::string_view tag, StyleState& s) {
    if (tag == "b") return ++s.bold, true;
    // Clamped at zero, so a stray closing tag cannot cancel a later opening one.
    if (tag == "/b") return s.bold = std::max(0, s.bold - 1), true;
    if (tag == "i") return ++s.italic, true;
    if (tag == "/i") return s.italic = std::max(0, s.italic - 1), true;
    if (tag == "/color") {
        if (!s.colors.empty()) s.colors.pop_back();
        return true;
    }
    if (tag == "/size") {
        if (!s.sizes.empty()) s.sizes.pop_back();
        return true;
    }
    if (std::string_view v = ValueOf(tag, "color"); !v.empty()) {
        Color c;
        // An unreadable colour still counts as a tag (hidden) and keeps the current colour.
        if (!RichText::ParseColor(v, &c)) c = s.colors.empty() ? Color(-1.f, -1.f, -1.f, -1.f) : s.colors.back();
        // Pushed even when unreadable, so that the closing tag removes this entry and not the
        // enclosing colour.
        s.colors.push_back(c);
        return true;
    }
    if (std::string_view v = ValueOf(tag, "size"); !v.empty()) {
        v = Unquote(v);
        float size = 0.f;
        // Reads the leading number and ignores what follows, so 24px counts as 24.
        auto r = std::from_chars(v.data(), v.data() + v.size(), size);
        // Written as a negation so that NaN is rejected along with zero and negative sizes.
        if (r.ec != std::errc() || !(size > 0.f)) size = s.sizes.empty() ? 0.f : s.sizes.back();
        s.sizes.push_back(size);
        return true;
    }
    return false;
}

}  // namespace

bool RichText::ParseColor(std::string_view value, Color* out) {
    value = Unquote(value);
    struct Named {
        std::string_view name;
        Color color;
    };
    static constexpr Named kNames[] = {
        {"red", Color::red()},         {"green", {0.f, 0.5f, 0.f, 1.f}}, {"blue", Color::blue()},
        {"white", Color::white()},     {"black", Color::black()},        {"yellow", {1.f, 1.f, 0.f, 1.f}},
        {"cyan", Color::cyan()},       {"magenta", Color::magenta()},    {"grey", Color::gray()},
        {"gray", Color::gray()},       {"orange", {1.f, 0.65f, 0.f, 1.f}}, {"purple", {0.5f, 0.f, 0.5f, 1.f}},
        {"lime", {0.f, 1.f, 0.f, 1.f}},
    };
    for (const auto& n : kNames)
        if (n.name == value) return *out = n.color, true;
    if (value.size() == 4 && value[0] == '#') {
        // Each digit is doubled: #f80 becomes ff8800.
        char hex[7] = {value[1], value[1], value[2], value[2], value[3], value[3], 0};
        if (auto c = Color::FromHex(hex)) return *out = *c, true;
        return false;
    }
    if (value.empty() || value[0] != '#') return false;
    if (auto c = Color::FromHex(value)) return *out = *c, true;
    return false;
}

void RichText::Parse(std::string_view text, bool richText, float baseSize, std::vector<TextSpan>& out) {
    out.clear();
    Builder b(out, baseSize);
    StyleState s;
    if (!richText) {
        b.Append(text, s);
        b.Finish();
        return;
    }
    size_t i = 0;
    while (i < text.size()) {
        size_t lt = text.find('<', i);
        if (lt == std::string_view::npos) {
            b.Append(text.substr(i), s);
            break;
        }
        b.Append(text.substr(i, lt - i), s);
        // Tested before the other tags, because ApplyTag does not know it. The content joins the
        // open run in the current style, so no Break is needed.
        if (text.substr(lt, kNoParseOpen.size()) == kNoParseOpen) {
            size_t start = lt + kNoParseOpen.size();
            size_t end = text.find(kNoParseClose, start);
            if (end == std::string_view::npos) {
                b.Append(text.substr(start), s);
                break;
            }
            b.Append(text.substr(start, end - start), s);
            i = end + kNoParseClose.size();
            continue;
        }
        size_t gt = text.find('>', lt + 1);
        if (gt != std::string_view::npos && ApplyTag(text.substr(lt + 1, gt - lt - 1), s)) {
            b.Break();
            i = gt + 1;
            continue;
        }
        // Not a tag: just the bracket is shown and the scan goes on right after it, so a real tag
        // further on is still found. In 1 < 2 followed by a bold tag, the first candidate runs up
        // to the bold tag's closing bracket and fails; the bold tag is then read by itself.
        b.Append(text.substr(lt, 1), s);
        i = lt + 1;
    }
    // A colour that could not be read means "the label's colour".
    for (auto& span : out)
        if (span.hasColor && span.color.a < 0.f) span.hasColor = false;
    b.Finish();
}

}  // namespace engine
