#pragma once
// Culture-invariant text formatting with the rules the game's texts were
// written for: "N0" prices and distances, "F2" distances, the shortest float
// text of the status labels, composite strings such as "{0,-4} {1,-4} {2} {3,8}"
// and the date patterns of the screenshot name and the run record.
//
// Numbers are formatted from their exact binary value; a digit is rounded away
// from zero when the rest is at least one half (0.125 -> "0.13", 2.5 -> "3",
// but 2.675, stored as 2.67499999..., -> "2.67"). A float is formatted from
// the float's own value, never from a wider intermediate.
#include <charconv>
#include <chrono>
#include <cstddef>
#include <cstdint>
#include <span>
#include <string>
#include <string_view>
#include <type_traits>

namespace engine {

// An integer's decimal text in a buffer of its own, without allocating: for
// log lines and labels joined from pieces.
class IntText {
public:
    explicit IntText(long long value) {
        length_ = static_cast<unsigned char>(std::to_chars(digits_, digits_ + sizeof digits_, value).ptr - digits_);
    }
    std::string_view view() const { return {digits_, length_}; }

private:
    char digits_[24];
    unsigned char length_ = 0;
};

// A point in time for a composite argument, with the clock it is shown in.
struct FormatDate {
    std::chrono::system_clock::time_point time;
    bool utc = false;
};

// One composite argument. Holds a view of string arguments: it lives only for
// the Composite call it was made for.
class FormatArg {
public:
    enum class Kind { Text, Signed, Unsigned, Float, Double, Bool, Date };

    FormatArg(const std::string& v) : kind_(Kind::Text), text_(v) {}
    FormatArg(std::string_view v) : kind_(Kind::Text), text_(v) {}
    FormatArg(const char* v) : kind_(Kind::Text), text_(v ? v : "") {}
    FormatArg(char v) : kind_(Kind::Text), char_(v) { text_ = std::string_view(&char_, 1); }
    FormatArg(bool v) : kind_(Kind::Bool), bool_(v) {}
    FormatArg(float v) : kind_(Kind::Float), float_(v) {}
    FormatArg(double v) : kind_(Kind::Double), double_(v) {}
    FormatArg(std::chrono::system_clock::time_point v) : kind_(Kind::Date), date_{v, false} {}
    FormatArg(FormatDate v) : kind_(Kind::Date), date_(v) {}
    template <class I>
        requires(std::is_integral_v<I> && std::is_signed_v<I> && !std::is_same_v<I, char> &&
                 !std::is_same_v<I, bool>)
    FormatArg(I v) : kind_(Kind::Signed), signed_(static_cast<std::int64_t>(v)) {}
    template <class I>
        requires(std::is_integral_v<I> && std::is_unsigned_v<I> && !std::is_same_v<I, bool> &&
                 !std::is_same_v<I, char>)
    FormatArg(I v) : kind_(Kind::Unsigned), unsigned_(static_cast<std::uint64_t>(v)) {}

    Kind kind() const { return kind_; }
    // Appends the argument formatted by the format specifier `spec` (the part after ':', may be
    // empty). Returns false for a format the kind does not support; the default
    // text is appended then.
    bool AppendTo(std::string& out, std::string_view spec) const;

private:
    Kind kind_;
    std::string_view text_;
    char char_ = 0;
    bool bool_ = false;
    float float_ = 0.f;
    double double_ = 0.0;
    std::int64_t signed_ = 0;
    std::uint64_t unsigned_ = 0;
    FormatDate date_{};
};

class Format {
public:
    Format() = delete;

    // "N<decimals>": thousands separators ",", point ".", "-" sign. A value
    // that rounds to zero has no sign (-0.4 -> "0").
    static std::string FormatN0(double v) { return FormatN(v, 0); }
    static std::string FormatN0(float v) { return FormatN(v, 0); }
    static std::string FormatN(double v, int decimals);
    static std::string FormatN(float v, int decimals);
    // "F<decimals>": like N without separators.
    static std::string FormatF(double v, int decimals);
    static std::string FormatF(float v, int decimals);
    // "G<precision>": `precision` significant digits, trailing zeros dropped,
    // E notation when the exponent is >= precision or < -5 ("G15": 15 digits).
    static std::string FormatG(double v, int precision);

    // The default number text: the shortest text that reads back as the same
    // value; E notation ("1E+20", "1E-05") when the exponent is < -5 or at
    // least the type's precision (15 for double, 7 for float) and past the
    // digits. -0 keeps its sign ("-0").
    static std::string Shortest(float v);
    static std::string Shortest(double v);

    // Composite formatting: "{index[,alignment][:format]}", "{{" and "}}".
    // Alignment counts UTF-16 code units; positive pads on the left. Formats:
    // N, F, D, G, X for numbers; date patterns for dates; ignored for text and
    // bool ("True"/"False"). A bad item (unclosed or stray brace, index out of
    // range, bad alignment) is copied as it is written, an unknown format specifier
    // gives the argument's default text; either logs one error. Never throws.
    template <class... A>
    static std::string Composite(std::string_view fmt, const A&... args) {
        if constexpr (sizeof...(A) == 0) {
            return CompositeList(fmt, {});
        } else {
            const FormatArg list[] = {FormatArg(args)...};
            return CompositeList(fmt, std::span<const FormatArg>(list, sizeof...(A)));
        }
    }
    static std::string CompositeList(std::string_view fmt, std::span<const FormatArg> args);

    // UTF-16 code units of UTF-8 text: 2 for a code point above U+FFFF, 1 for
    // every other code point and for each byte of a malformed sequence.
    static int Utf16Length(std::string_view utf8);

    // Outside input made safe to echo in a one-line message: control
    // characters as \n, \r, \t or \xNN, bytes that are not valid UTF-8 as
    // \xNN, backslash and double quote escaped; at most `maxBytes` bytes of
    // that (escapes counted, cut before a whole character or escape, then
    // "..."). `Quoted` adds the surrounding double quotes.
    static constexpr size_t kEchoBytes = 200;
    static std::string Echo(std::string_view text, size_t maxBytes = kEchoBytes);
    static std::string Quoted(std::string_view text, size_t maxBytes = kEchoBytes);
    // A whole message made one printable line: as Echo, but quotes and
    // backslashes stay as they are (the message's own quoting).
    static constexpr size_t kLineBytes = 600;
    static std::string OneLine(std::string_view text, size_t maxBytes = kLineBytes);

    // Custom date and time pattern: yyyy yy y, MM M (MMM MMMM English
    // names), dd d (ddd dddd), HH H, hh h, mm m, ss s, f..fffffff (truncated
    // fractions), tt t, '...' or "..." quoted text, \c; anything else is
    // literal ("T", "Z", "-", "_", ":"). Local time through localtime_r unless
    // `utc`.
    static std::string FormatDateTime(std::chrono::system_clock::time_point tp, std::string_view pattern,
                                      bool utc);

    // The invariant symbols.
    static constexpr std::string_view kPositiveInfinity = "Infinity";
    static constexpr std::string_view kNegativeInfinity = "-Infinity";
    static constexpr std::string_view kNaN = "NaN";

private:
    static std::string Escape(std::string_view text, size_t maxBytes, bool quotes);
};

}  // namespace engine
