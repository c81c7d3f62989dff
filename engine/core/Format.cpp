/*
 * Turns numbers, dates and text into strings, either through one-value calls or through a
 * composite format such as "{0,8:F2}". CompositeList parses each item and hands its spec to
 * FormatArg::AppendTo, which picks the integer, real or date path by the argument's kind. Real
 * numbers first become a Decimal, a digit string with a decimal scale, which is then rounded if
 * need be and laid out; dates are split into calendar fields and walked through a pattern. No
 * state is kept between calls. An unsupported spec still yields text, and the false it returns
 * becomes a logged error in CompositeList.
 */
#include "engine/core/Format.h"

#include <algorithm>
#include <charconv>
#include <cmath>
#include <cstring>
#include <ctime>

#include "engine/core/Log.h"

namespace engine {
namespace {

// A finite non-negative number as decimal digits: value = 0.d1d2d3... * 10^scale,
// no leading or trailing zeros; zero has no digits.
struct Decimal {
    static constexpr int kCapacity = 800;  // a double has at most 767 significant digits
    char digits[kCapacity] = {};
    int count = 0;
    // Places the point: digits "12345" with scale 4 are 1234.5, and digit "5" with scale -1 is
    // 0.05. Zero keeps scale 0 so that the layout code writes one "0" before the point.
    int scale = 0;
};

// Reads to_chars scientific output ("1.2345e+03", "5e-01") into `d`.
void ParseScientific(const char* first, const char* last, Decimal& d) {
    d.count = 0;
    const char* p = first;
    int exponent = 0;
    for (; p < last && *p != 'e'; ++p) {
        if (*p >= '0' && *p <= '9' && d.count < Decimal::kCapacity) d.digits[d.count++] = *p;
    }
    if (p < last) std::from_chars(p + 1 + (p[1] == '+' ? 1 : 0), last, exponent);
    // to_chars puts one digit before the point while Decimal puts none, hence the extra one:
    // "1.2345e+03" gives digits 12345 and scale 4.
    d.scale = exponent + 1;
    while (d.count > 0 && d.digits[d.count - 1] == '0') --d.count;
    if (d.count == 0) d.scale = 0;
}

// The exact decimal expansion of |v| (v finite).
void ExactDecimal(double v, Decimal& d) {
    v = std::fabs(v);
    if (v == 0.0) {
        d.count = 0;
        d.scale = 0;
        return;
    }
    int e = 0;
    std::frexp(v, &e);  // v = f * 2^e, f in [0.5, 1); mantissa ulp is 2^(e-53)
    const int fractionBits = 53 - e;
    const int integerDigits = e > 0 ? e * 31 / 100 + 2 : 0;
    // Asking for too many digits does no harm, since ParseScientific strips the trailing zeros;
    // too few would make to_chars round here and RoundAt a second time, which can turn a value
    // just under a half into a half.
    int precision = (fractionBits > 0 ? fractionBits : 0) + integerDigits;
    if (precision > 766) precision = 766;
    char buf[Decimal::kCapacity + 16];
    auto res = std::to_chars(buf, buf + sizeof buf, v, std::chars_format::scientific, precision);
    ParseScientific(buf, res.ptr, d);
}

// Keeps the first `keep` digits, rounding away from zero when the dropped part
// is at least one half (its first digit is 5 or more: the digits are exact).
void RoundAt(Decimal& d, int keep) {
    if (keep >= d.count) return;
    if (keep < 0) {
        d.count = 0;
        d.scale = 0;
        return;
    }
    // With keep 0 this looks at the first digit itself: 0.006 to two decimals has scale -2, its 6
    // rounds up, and the carry below leaves digit 1 with scale -1, which is 0.01.
    const bool up = d.digits[keep] >= '5';
    d.count = keep;
    if (up) {
        int i = keep - 1;
        while (i >= 0 && d.digits[i] == '9') --i;
        // All kept digits were 9 or none were kept, so the carry makes a new leading 1 and moves
        // the point: 9.996 to two decimals becomes digit 1 with scale 2, or 10.00.
        if (i < 0) {
            d.digits[0] = '1';
            d.count = 1;
            d.scale += 1;
        } else {
            d.digits[i] += 1;
            d.count = i + 1;
        }
    }
    while (d.count > 0 && d.digits[d.count - 1] == '0') --d.count;
    if (d.count == 0) d.scale = 0;
}

bool AppendNonFinite(std::string& out, double v) {
    if (std::isnan(v)) {
        out += Format::kNaN;
        return true;
    }
    if (std::isinf(v)) {
        out += v > 0 ? Format::kPositiveInfinity : Format::kNegativeInfinity;
        return true;
    }
    return false;
}

// Appends the integer digits `digits` with "," every three from the right.
void AppendGrouped(std::string& out, std::string_view digits, bool grouped) {
    const size_t n = digits.size();
    for (size_t i = 0; i < n; ++i) {
        // A comma goes before a digit when the digits left, itself included, are a multiple of
        // three: in 1234567 that is at i = 1 and i = 4, giving 1,234,567.
        if (grouped && i > 0 && (n - i) % 3 == 0) out += ',';
        out += digits[i];
    }
}

// Fixed-point text of `d` with `decimals` fractional digits (d already rounded).
void AppendFixed(std::string& out, const Decimal& d, bool negative, int decimals, bool grouped) {
    // The sign depends on what survived rounding, so -0.001 with two decimals prints as 0.00 and
    // not -0.00.
    if (negative && d.count > 0) out += '-';
    char intDigits[Decimal::kCapacity + 8];
    int intCount = 0;
    if (d.scale > 0) {
        for (int i = 0; i < d.scale && intCount < static_cast<int>(sizeof intDigits); ++i)
            intDigits[intCount++] = i < d.count ? d.digits[i] : '0';
    } else {
        intDigits[intCount++] = '0';
    }
    AppendGrouped(out, std::string_view(intDigits, intCount), grouped);
    if (decimals > 0) {
        out += '.';
        for (int k = 0; k < decimals; ++k) {
            // A negative index is a zero between the point and the first digit: 0.05 has scale -1,
            // so k = 0 writes 0 and k = 1 writes the 5.
            const int index = d.scale + k;
            out += (index >= 0 && index < d.count) ? d.digits[index] : '0';
        }
    }
}

void AppendFixedNumber(std::string& out, double v, int decimals, bool grouped) {
    if (AppendNonFinite(out, v)) return;
    if (decimals < 0) decimals = 0;
    Decimal d;
    ExactDecimal(v, d);
    // A positive scale is the number of digits before the point, so this keeps them plus the
    // decimals. Rounding works on the exact binary value: 2.675 is stored slightly below that and
    // gives 2.67, while 0.125 is an exact half and gives 0.13.
    RoundAt(d, d.scale + decimals);
    AppendFixed(out, d, std::signbit(v), decimals, grouped);
}

// General format: E notation when the point would sit past `maxDigits`
// digits or more than three zeros after it.
void AppendGeneral(std::string& out, const Decimal& d, bool negative, int maxDigits) {
    if (negative) out += '-';
    int digPos = d.scale;
    bool scientific = false;
    // Examples with maxDigits 7: 1234567 has scale 7 and stays plain, 10000000 has scale 8 and
    // becomes 1E+07; 0.0001 has scale -3 and stays plain, 0.00001 has scale -4 and becomes 1E-05.
    if (d.count > 0 && (digPos > maxDigits || digPos < -3)) {
        digPos = 1;
        scientific = true;
    }
    int i = 0;
    if (digPos > 0) {
        for (; digPos > 0; --digPos) out += i < d.count ? d.digits[i++] : '0';
    } else {
        out += '0';
    }
    if (i < d.count || (digPos < 0 && d.count > 0)) {
        out += '.';
        for (; digPos < 0; ++digPos) out += '0';
        for (; i < d.count; ++i) out += d.digits[i];
    }
    if (scientific) {
        int exponent = d.scale - 1;
        out += 'E';
        out += exponent < 0 ? '-' : '+';
        if (exponent < 0) exponent = -exponent;
        if (exponent < 10) out += '0';
        char buf[8];
        auto res = std::to_chars(buf, buf + sizeof buf, exponent);
        out.append(buf, res.ptr);
    }
}

// Writes the fewest digits that read back as the same T. The template matters: to_chars on a float
// gives 0.1 for 0.1f, while the same value widened to double would need 0.10000000149011612.
template <class T>
void AppendShortest(std::string& out, T v, int precision) {
    if (AppendNonFinite(out, static_cast<double>(v))) return;
    Decimal d;
    char buf[64];
    auto res = std::to_chars(buf, buf + sizeof buf, v < 0 ? -v : v, std::chars_format::scientific);
    ParseScientific(buf, res.ptr, d);
    // The digit limit grows with the digits needed, so a value that needs them all is not pushed
    // into E notation: 16777216f takes 8 digits, the limit becomes 8 rather than 7, and it prints
    // in full.
    AppendGeneral(out, d, std::signbit(v), d.count > precision ? d.count : precision);
}

void AppendG(std::string& out, double v, int precision) {
    if (AppendNonFinite(out, v)) return;
    if (precision <= 0) {
        AppendShortest(out, v, 15);
        return;
    }
    Decimal d;
    ExactDecimal(v, d);
    RoundAt(d, precision);
    AppendGeneral(out, d, std::signbit(v), precision);
}

// Standard numeric spec: a letter and up to two digits ("N0", "F2", "G15", "X").
bool ParseNumericSpec(std::string_view spec, char& letter, int& precision) {
    if (spec.empty()) return false;
    letter = spec[0];
    // -1 stands for no precision given, which callers must tell from an explicit 0: "N" prints two
    // decimals and "N0" prints none.
    precision = -1;
    if (spec.size() == 1) return true;
    if (spec.size() > 3) return false;
    int p = 0;
    for (size_t i = 1; i < spec.size(); ++i) {
        if (spec[i] < '0' || spec[i] > '9') return false;
        p = p * 10 + (spec[i] - '0');
    }
    precision = p;
    return true;
}

// Takes sign and magnitude apart so that one path serves signed and unsigned values. Since an
// integer has no fraction, N and F just append zeros: 1234 with N2 gives 1,234.00.
void AppendUnsignedDigits(std::string& out, std::uint64_t v, bool negative, char letter, int precision) {
    char buf[32];
    auto res = std::to_chars(buf, buf + sizeof buf, v);
    std::string_view digits(buf, res.ptr - buf);
    const bool isZero = v == 0;
    switch (letter) {
        case 'N':
        case 'n':
        case 'F':
        case 'f': {
            const int decimals = precision < 0 ? 2 : precision;
            if (negative && !isZero) out += '-';
            AppendGrouped(out, digits, letter == 'N' || letter == 'n');
            if (decimals > 0) {
                out += '.';
                out.append(static_cast<size_t>(decimals), '0');
            }
            return;
        }
        case 'D':
        case 'd':
            if (negative && !isZero) out += '-';
            if (precision > static_cast<int>(digits.size()))
                out.append(static_cast<size_t>(precision) - digits.size(), '0');
            out += digits;
            return;
        default:
            if (negative && !isZero) out += '-';
            out += digits;
    }
}

// Writes the number in every case; false tells the caller that the spec was not understood and
// plain digits were used instead.
bool AppendInteger(std::string& out, bool isSigned, std::int64_t s, std::uint64_t u, std::string_view spec) {
    const bool negative = isSigned && s < 0;
    // Subtracting from zero in unsigned arithmetic gives the magnitude without negating s, which
    // would overflow for the smallest 64-bit value; that one yields 9223372036854775808.
    const std::uint64_t magnitude =
        isSigned ? (negative ? static_cast<std::uint64_t>(0) - static_cast<std::uint64_t>(s)
                             : static_cast<std::uint64_t>(s))
                 : u;
    char letter = 'G';
    int precision = -1;
    if (spec.empty()) {
        AppendUnsignedDigits(out, magnitude, negative, 'G', -1);
        return true;
    }
    if (!ParseNumericSpec(spec, letter, precision)) {
        AppendUnsignedDigits(out, magnitude, negative, 'G', -1);
        return false;
    }
    switch (letter) {
        case 'N': case 'n': case 'F': case 'f': case 'D': case 'd': case 'G': case 'g':
            AppendUnsignedDigits(out, magnitude, negative, letter, precision);
            return true;
        case 'X':
        case 'x': {
            // Two's complement of the 64-bit value for negatives.
            const std::uint64_t bits = isSigned ? static_cast<std::uint64_t>(s) : u;
            char buf[32];
            auto res = std::to_chars(buf, buf + sizeof buf, bits, 16);
            const size_t len = static_cast<size_t>(res.ptr - buf);
            if (precision > static_cast<int>(len)) out.append(static_cast<size_t>(precision) - len, '0');
            for (size_t i = 0; i < len; ++i)
                out += letter == 'X' && buf[i] >= 'a' ? static_cast<char>(buf[i] - 'a' + 'A') : buf[i];
            return true;
        }
        default:
            AppendUnsignedDigits(out, magnitude, negative, 'G', -1);
            return false;
    }
}

// Float and double share this code but differ in the digit limit of the shortest form. For N, F
// and G with a precision a float is widened to double, which is exact, so the digits rounded are
// those of the float itself.
template <class T>
bool AppendReal(std::string& out, T v, std::string_view spec) {
    constexpr int kShortPrecision = std::is_same_v<T, float> ? 7 : 15;
    char letter = 'G';
    int precision = -1;
    if (spec.empty()) {
        AppendShortest(out, v, kShortPrecision);
        return true;
    }
    if (!ParseNumericSpec(spec, letter, precision)) {
        AppendShortest(out, v, kShortPrecision);
        return false;
    }
    switch (letter) {
        case 'N': case 'n':
            AppendFixedNumber(out, static_cast<double>(v), precision < 0 ? 2 : precision, true);
            return true;
        case 'F': case 'f':
            AppendFixedNumber(out, static_cast<double>(v), precision < 0 ? 2 : precision, false);
            return true;
        case 'G': case 'g':
            if (precision <= 0) AppendShortest(out, v, kShortPrecision);
            else AppendG(out, static_cast<double>(v), precision);
            return true;
        default:
            AppendShortest(out, v, kShortPrecision);
            return false;
    }
}

struct DateParts {
    std::tm tm{};
    int ticks = 0;  // 100 ns units within the second, 0..9999999
    long offsetSeconds = 0;
    bool utc = false;
};

DateParts SplitDate(std::chrono::system_clock::time_point tp, bool utc) {
    using namespace std::chrono;
    const auto ns = duration_cast<nanoseconds>(tp.time_since_epoch()).count();
    long long secs = ns / 1000000000;
    long long rest = ns % 1000000000;
    // Division truncates toward zero, so a time before 1970 can leave a negative remainder;
    // borrowing a second keeps ticks in 0..9999999. One nanosecond before the epoch becomes second
    // -1 with ticks 9999999.
    if (rest < 0) {
        rest += 1000000000;
        secs -= 1;
    }
    DateParts parts;
    parts.utc = utc;
    parts.ticks = static_cast<int>(rest / 100);
    const std::time_t t = static_cast<std::time_t>(secs);
    if (utc) {
        gmtime_r(&t, &parts.tm);
    } else {
        localtime_r(&t, &parts.tm);
        parts.offsetSeconds = parts.tm.tm_gmtoff;
    }
    return parts;
}

void AppendPadded(std::string& out, long long v, int width) {
    char buf[24];
    const bool negative = v < 0;
    auto res = std::to_chars(buf, buf + sizeof buf, negative ? -v : v);
    const int len = static_cast<int>(res.ptr - buf);
    if (negative) out += '-';
    for (int i = len; i < width; ++i) out += '0';
    out.append(buf, res.ptr);
}

constexpr const char* kMonths[] = {"January", "February", "March",     "April",   "May",      "June",
                                   "July",    "August",   "September", "October", "November", "December"};
constexpr const char* kDays[] = {"Sunday", "Monday", "Tuesday", "Wednesday", "Thursday", "Friday", "Saturday"};

// count is the length of the z run: for an offset of 19800 seconds, 1 gives +5, 2 gives +05 and 3
// or more gives +05:30.
void AppendOffset(std::string& out, const DateParts& p, int count) {
    long off = p.offsetSeconds;
    out += off < 0 ? '-' : '+';
    if (off < 0) off = -off;
    AppendPadded(out, off / 3600, count >= 2 ? 2 : 1);
    if (count >= 3) {
        out += ':';
        AppendPadded(out, (off % 3600) / 60, 2);
    }
}

// Walks the pattern in runs of one repeated character, whose length picks the form, as with M, MM,
// MMM and MMMM. Quotes, backslash and percent set i themselves and continue, so the step over the
// run at the bottom does not apply to them.
void AppendDatePattern(std::string& out, const DateParts& p, std::string_view pattern) {
    const size_t n = pattern.size();
    size_t i = 0;
    while (i < n) {
        const char c = pattern[i];
        size_t run = 1;
        while (i + run < n && pattern[i + run] == c) ++run;
        const int count = static_cast<int>(run);
        const std::tm& tm = p.tm;
        switch (c) {
            case 'y': {
                const long long year = tm.tm_year + 1900LL;
                if (count <= 2) AppendPadded(out, year % 100, count);
                else AppendPadded(out, year, count);
                break;
            }
            case 'M':
                if (count <= 2) AppendPadded(out, tm.tm_mon + 1, count);
                else if (count == 3) out.append(kMonths[tm.tm_mon], 3);
                else out += kMonths[tm.tm_mon];
                break;
            case 'd':
                if (count <= 2) AppendPadded(out, tm.tm_mday, count);
                else if (count == 3) out.append(kDays[tm.tm_wday], 3);
                else out += kDays[tm.tm_wday];
                break;
            case 'H': AppendPadded(out, tm.tm_hour, count >= 2 ? 2 : 1); break;
            // Maps 0..23 to a 12-hour clock without a zero hour: 0 gives 12, 12 gives 12 and 13
            // gives 1.
            case 'h': AppendPadded(out, (tm.tm_hour + 11) % 12 + 1, count >= 2 ? 2 : 1); break;
            case 'm': AppendPadded(out, tm.tm_min, count >= 2 ? 2 : 1); break;
            case 's': AppendPadded(out, tm.tm_sec, count >= 2 ? 2 : 1); break;
            case 'f':
            case 'F': {
                char digits[8];
                int t = p.ticks;
                // Filled from the right so that all seven places exist, leading zeros included;
                // taking the first len of them cuts the fraction off without rounding, so ticks
                // 1239999 with fff gives 123.
                for (int k = 6; k >= 0; --k) {
                    digits[k] = static_cast<char>('0' + t % 10);
                    t /= 10;
                }
                int len = count > 7 ? 7 : count;
                if (c == 'F') {
                    while (len > 0 && digits[len - 1] == '0') --len;
                }
                out.append(digits, static_cast<size_t>(len));
                break;
            }
            case 't':
                out += tm.tm_hour < 12 ? 'A' : 'P';
                if (count >= 2) out += 'M';
                break;
            case 'K':
                for (int k = 0; k < count; ++k) {
                    if (p.utc) out += 'Z';
                    else AppendOffset(out, p, 3);
                }
                break;
            case 'z': AppendOffset(out, p, count); break;
            case '\'':
            case '"': {
                // Copies up to the matching quote, with a backslash protecting the next character;
                // without a closing quote the rest of the pattern is literal text.
                size_t j = i + 1;
                while (j < n && pattern[j] != c) {
                    if (pattern[j] == '\\' && j + 1 < n) ++j;
                    out += pattern[j++];
                }
                i = j < n ? j + 1 : n;
                continue;
            }
            case '\\':
                if (i + 1 < n) out += pattern[i + 1];
                i += 2;
                continue;
            case '%':
                // The percent sign itself prints nothing. It lets a lone letter reach this
                // function through AppendDate, where "d" is a whole standard format but "%d" is
                // the day of the month.
                i += 1;
                continue;
            default:
                out.append(run, c);
                break;
        }
        i += run;
    }
}

bool AppendDate(std::string& out, const FormatDate& date, std::string_view spec) {
    const DateParts parts = SplitDate(date.time, date.utc);
    // One character selects a standard format, and an unknown one falls back to the default layout
    // and returns false; longer specs are custom patterns and are accepted as they come.
    if (spec.size() == 1) {
        switch (spec[0]) {
            case 'o':
            case 'O': AppendDatePattern(out, parts, "yyyy'-'MM'-'dd'T'HH':'mm':'ss'.'fffffffK"); return true;
            case 's': AppendDatePattern(out, parts, "yyyy'-'MM'-'dd'T'HH':'mm':'ss"); return true;
            case 'd': AppendDatePattern(out, parts, "MM/dd/yyyy"); return true;
            case 't': AppendDatePattern(out, parts, "HH:mm"); return true;
            case 'T': AppendDatePattern(out, parts, "HH:mm:ss"); return true;
            case 'g': AppendDatePattern(out, parts, "MM/dd/yyyy HH:mm"); return true;
            case 'G': AppendDatePattern(out, parts, "MM/dd/yyyy HH:mm:ss"); return true;
            default: AppendDatePattern(out, parts, "MM/dd/yyyy HH:mm:ss"); return false;
        }
    }
    AppendDatePattern(out, parts, spec.empty() ? std::string_view("MM/dd/yyyy HH:mm:ss") : spec);
    return true;
}

}  // namespace

// Text and Bool ignore the spec and report success. The other kinds return false for a spec they
// do not support, after appending a default rendering.
bool FormatArg::AppendTo(std::string& out, std::string_view spec) const {
    switch (kind_) {
        case Kind::Text: out += text_; return true;
        case Kind::Bool: out += bool_ ? "True" : "False"; return true;
        case Kind::Signed: return AppendInteger(out, true, signed_, 0, spec);
        case Kind::Unsigned: return AppendInteger(out, false, 0, unsigned_, spec);
        case Kind::Float: return AppendReal(out, float_, spec);
        case Kind::Double: return AppendReal(out, double_, spec);
        case Kind::Date: return AppendDate(out, date_, spec);
    }
    return false;
}

std::string Format::FormatN(double v, int decimals) {
    std::string out;
    AppendFixedNumber(out, v, decimals, true);
    return out;
}
std::string Format::FormatN(float v, int decimals) { return FormatN(static_cast<double>(v), decimals); }
std::string Format::FormatF(double v, int decimals) {
    std::string out;
    AppendFixedNumber(out, v, decimals, false);
    return out;
}
std::string Format::FormatF(float v, int decimals) { return FormatF(static_cast<double>(v), decimals); }

std::string Format::FormatG(double v, int precision) {
    std::string out;
    AppendG(out, v, precision);
    return out;
}

std::string Format::Shortest(float v) {
    std::string out;
    AppendShortest(out, v, 7);
    return out;
}
std::string Format::Shortest(double v) {
    std::string out;
    AppendShortest(out, v, 15);
    return out;
}

// Counts the UTF-16 units the text would take: a four-byte sequence is a surrogate pair and counts
// 2, shorter ones count 1. A byte that starts no complete sequence counts 1 and the scan moves on
// by one byte, so bad input still ends. CompositeList measures its padding with this.
int Format::Utf16Length(std::string_view s) {
    int units = 0;
    size_t i = 0;
    const size_t n = s.size();
    while (i < n) {
        const auto b = static_cast<unsigned char>(s[i]);
        int len = 1;
        if (b >= 0xC2 && b <= 0xDF) len = 2;
        else if (b >= 0xE0 && b <= 0xEF) len = 3;
        else if (b >= 0xF0 && b <= 0xF4) len = 4;
        bool valid = i + len <= n;
        for (int k = 1; valid && k < len; ++k)
            valid = (static_cast<unsigned char>(s[i + k]) & 0xC0) == 0x80;
        if (!valid) len = 1;
        units += (valid && len == 4) ? 2 : 1;
        i += static_cast<size_t>(len);
    }
    return units;
}

namespace {

// Length of the well-formed UTF-8 sequence at s[i] (no overlongs, no
// surrogates, nothing past U+10FFFF), or 0.
size_t Utf8SequenceAt(std::string_view s, size_t i) {
    const auto b = static_cast<unsigned char>(s[i]);
    size_t len = 0;
    // The range narrows for four lead bytes: after E0 and F0 lower values would be overlong forms,
    // after ED higher ones would be surrogates, and after F4 higher ones would pass U+10FFFF.
    unsigned char lo = 0x80, hi = 0xBF;  // range of the second byte
    if (b < 0x80) return 1;
    if (b >= 0xC2 && b <= 0xDF) len = 2;
    else if (b >= 0xE0 && b <= 0xEF) {
        len = 3;
        if (b == 0xE0) lo = 0xA0;
        if (b == 0xED) hi = 0x9F;
    } else if (b >= 0xF0 && b <= 0xF4) {
        len = 4;
        if (b == 0xF0) lo = 0x90;
        if (b == 0xF4) hi = 0x8F;
    } else {
        return 0;
    }
    if (i + len > s.size()) return 0;
    const auto second = static_cast<unsigned char>(s[i + 1]);
    if (second < lo || second > hi) return 0;
    for (size_t k = 2; k < len; ++k)
        if ((static_cast<unsigned char>(s[i + k]) & 0xC0) != 0x80) return 0;
    return len;
}

void AppendHexByte(std::string& out, unsigned char b) {
    static constexpr char kHex[] = "0123456789ABCDEF";
    out += "\\x";
    out += kHex[b >> 4];
    out += kHex[b & 0xF];
}

}  // namespace

std::string Format::Echo(std::string_view text, size_t maxBytes) { return Escape(text, maxBytes, true); }

std::string Format::OneLine(std::string_view text, size_t maxBytes) { return Escape(text, maxBytes, false); }

std::string Format::Escape(std::string_view text, size_t maxBytes, bool quotes) {
    std::string out;
    out.reserve(std::min(text.size(), maxBytes) + 8);
    // One character in its output form. It is added whole or not at all, so the limit never splits
    // an escape or a UTF-8 sequence: with maxBytes 3, "ab" and a newline stop after ab, because \n
    // takes two bytes.
    std::string piece;
    size_t i = 0;
    while (i < text.size()) {
        const size_t len = Utf8SequenceAt(text, i);
        const auto b = static_cast<unsigned char>(text[i]);
        piece.clear();
        if (len == 0) {
            AppendHexByte(piece, b);
        } else if (len > 1) {
            piece.assign(text.substr(i, len));
        } else {
            switch (b) {
                case '\n': piece = "\\n"; break;
                case '\r': piece = "\\r"; break;
                case '\t': piece = "\\t"; break;
                case '"': piece = quotes ? "\\\"" : "\""; break;
                case '\\': piece = quotes ? "\\\\" : "\\"; break;
                default:
                    if (b < 0x20 || b == 0x7F) AppendHexByte(piece, b);
                    else piece = static_cast<char>(b);
            }
        }
        // The limit holds for the text as written out, escapes included.
        if (out.size() + piece.size() > maxBytes) break;
        out += piece;
        i += std::max<size_t>(len, 1);
    }
    // The dots come on top of maxBytes, so the result may be three bytes longer than the limit.
    if (i < text.size()) out += "...";
    return out;
}

std::string Format::Quoted(std::string_view text, size_t maxBytes) { return '"' + Echo(text, maxBytes) + '"'; }

// The pattern goes straight to AppendDatePattern, so one letter is a custom field here: "d" is the
// day, not the standard date that AppendDate would choose.
std::string Format::FormatDateTime(std::chrono::system_clock::time_point tp, std::string_view pattern, bool utc) {
    std::string out;
    AppendDatePattern(out, SplitDate(tp, utc), pattern);
    return out;
}

std::string Format::CompositeList(std::string_view fmt, std::span<const FormatArg> args) {
    constexpr int kMaxAlignment = 100000;
    std::string out;
    out.reserve(fmt.size() + 16 * args.size());
    // Holds the first problem met. Formatting goes on to the end regardless, and one message is
    // logged after the loop.
    const char* error = nullptr;
    const size_t n = fmt.size();
    size_t i = 0;
    while (i < n) {
        const char c = fmt[i];
        if (c == '}') {
            if (i + 1 < n && fmt[i + 1] == '}') {
                out += '}';
                i += 2;
            } else {
                if (!error) error = "stray '}'";
                out += '}';
                i += 1;
            }
            continue;
        }
        if (c != '{') {
            size_t j = i;
            while (j < n && fmt[j] != '{' && fmt[j] != '}') ++j;
            out.append(fmt.data() + i, j - i);
            i = j;
            continue;
        }
        if (i + 1 < n && fmt[i + 1] == '{') {
            out += '{';
            i += 2;
            continue;
        }
        // A format item: {index[,alignment][:format]}
        const size_t start = i;
        const char* itemError = nullptr;
        size_t j = i + 1;
        long index = -1;
        long alignment = 0;
        std::string_view spec;
        auto skipSpaces = [&] {
            while (j < n && fmt[j] == ' ') ++j;
        };
        if (j < n && fmt[j] >= '0' && fmt[j] <= '9') {
            index = 0;
            while (j < n && fmt[j] >= '0' && fmt[j] <= '9') {
                // Growth stops after seven digits, so that a long run cannot overflow index, while
                // the remaining digits are still consumed.
                if (index < 1000000) index = index * 10 + (fmt[j] - '0');
                ++j;
            }
        } else {
            itemError = "missing index";
        }
        if (!itemError) {
            skipSpaces();
            if (j < n && fmt[j] == ',') {
                ++j;
                skipSpaces();
                bool negative = false;
                if (j < n && fmt[j] == '-') {
                    negative = true;
                    ++j;
                }
                if (j < n && fmt[j] >= '0' && fmt[j] <= '9') {
                    while (j < n && fmt[j] >= '0' && fmt[j] <= '9') {
                        // Growth stops past the limit for the same reason, and the value stays
                        // above it so that the check below still sees it as too large.
                        if (alignment <= kMaxAlignment) alignment = alignment * 10 + (fmt[j] - '0');
                        ++j;
                    }
                    if (alignment > kMaxAlignment) itemError = "alignment too large";
                    if (negative) alignment = -alignment;
                    skipSpaces();
                } else {
                    itemError = "bad alignment";
                }
            }
        }
        if (!itemError && j < n && fmt[j] == ':') {
            const size_t specStart = ++j;
            while (j < n && fmt[j] != '}' && fmt[j] != '{') ++j;
            if (j < n && fmt[j] == '{') itemError = "'{' inside a format spec";
            spec = fmt.substr(specStart, j - specStart);
        }
        if (!itemError && (j >= n || fmt[j] != '}')) itemError = j >= n ? "unclosed '{'" : "bad format item";
        if (!itemError && index >= static_cast<long>(args.size())) itemError = "index out of range";
        if (itemError) {
            // Copy the bad item as written, up to and including its '}' if any.
            size_t end = fmt.find('}', start + 1);
            end = end == std::string_view::npos ? n : end + 1;
            out.append(fmt.data() + start, end - start);
            if (!error) error = itemError;
            i = end;
            continue;
        }
        const size_t argStart = out.size();
        // AppendTo must stand first in the condition, so that the value is written even when an
        // error is already held.
        if (!args[static_cast<size_t>(index)].AppendTo(out, spec) && !error) error = "unsupported format spec";
        const int width = Utf16Length(std::string_view(out).substr(argStart));
        // The sign of alignment gives the side: 42 with 5 gets three spaces in front, with -5
        // three behind. A value wider than the field makes pad negative and is left whole.
        const long pad = (alignment < 0 ? -alignment : alignment) - width;
        if (pad > 0) {
            if (alignment > 0) out.insert(argStart, static_cast<size_t>(pad), ' ');
            else out.append(static_cast<size_t>(pad), ' ');
        }
        i = j + 1;
    }
    if (error) {
        std::string message = "Format.Composite: ";
        message += error;
        message += " in \"";
        message += fmt;
        message += '"';
        Log::Error(message);
    }
    return out;
}

}  // namespace engine
