/*
 * Pins down, character by character, the text that the formatting functions give for numbers,
 * dates, composite strings and echoed input. Most tests walk a table of inputs and expected
 * strings, so one failing row does not hide the rows after it. The number tests set the rounding
 * and grouping rules first, and the composite tests then reach the same rules through
 * "{index,width:format}" items. Two pieces of process-wide state are changed on the way, the TZ
 * variable and the log's stderr switch, and both are put back so that later tests don't inherit
 * them.
 */
#include "engine/core/Format.h"

#include <gtest/gtest.h>

#include <chrono>
#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <ctime>
#include <limits>
#include <optional>
#include <string>

#include "engine/core/Log.h"

namespace engine {
namespace {

using std::chrono::system_clock;

constexpr double kInf = std::numeric_limits<double>::infinity();
constexpr double kNaN = std::numeric_limits<double>::quiet_NaN();

// Goes through sys_days, which counts from the UTC epoch, so the result does not depend on TZ. The
// cast cuts ns to the clock's own tick; tests that expect seven fraction digits need a tick of 100
// ns or finer.
system_clock::time_point Utc(int y, unsigned mo, unsigned d, int h, int mi, int s, long long ns = 0) {
    using namespace std::chrono;
    return system_clock::time_point(sys_days{year{y} / month{mo} / day{d}} + hours{h} + minutes{mi} +
                                    seconds{s} + duration_cast<system_clock::duration>(nanoseconds{ns}));
}

// Sets TZ for one test and restores it.
class ScopedTz {
public:
    explicit ScopedTz(const char* tz) {
        // The value is copied into a string because setenv may invalidate the pointer that getenv
        // returned.
        if (const char* old = std::getenv("TZ")) old_ = old;
        setenv("TZ", tz, 1);
        // Makes the C library read TZ again; changing the environment alone need not affect its
        // local time conversion.
        tzset();
    }
    ~ScopedTz() {
        // A variable that was set but empty is restored as empty, and one that was absent is
        // removed, since the two can mean different zones.
        if (old_) setenv("TZ", old_->c_str(), 1);
        else unsetenv("TZ");
        tzset();
    }

private:
    // Holds no value when TZ was not set at construction.
    std::optional<std::string> old_;
};

// One row for the double tests of both FormatN and FormatF; expected is the whole output,
// separators and padding zeros included.
struct DoubleCase {
    double value;
    int decimals;
    const char* expected;
};

// The widest values need 20 characters; a copy keeps its own digits.
TEST(FormatTest, IntTextHoldsEveryIntegerAndCopiesWithItsDigits) {
    EXPECT_EQ(IntText(0).view(), "0");
    EXPECT_EQ(IntText(-42).view(), "-42");
    // The minimum has no positive counterpart in long long, so plain negation before writing the
    // digits would overflow.
    EXPECT_EQ(IntText(std::numeric_limits<long long>::min()).view(), "-9223372036854775808");
    EXPECT_EQ(IntText(std::numeric_limits<long long>::max()).view(), "9223372036854775807");
    // The source of the assignment is destroyed before the copy is read. A copy that kept a view
    // into the other object's buffer would dangle here, and one that kept its old length would
    // show one digit instead of six.
    IntText copy = IntText(7);
    {
        const IntText other(123456);
        copy = other;
    }
    EXPECT_EQ(copy.view(), "123456");
}

// Rounding comes before grouping and before the sign is chosen: 999.5 becomes 1000 and only then
// gains its comma, while -0.4 rounds to zero and loses its minus.
TEST(FormatTest, FormatNDoubleGroupsAndRoundsHalfAwayFromZero) {
    const DoubleCase cases[] = {
        {1234567, 0, "1,234,567"},
        {1000000, 0, "1,000,000"},
        {999, 0, "999"},
        {0, 0, "0"},
        {-0.0, 0, "0"},
        {-0.4, 0, "0"},  // no "-0"
        {0.4, 0, "0"},
        {0.5, 0, "1"},
        {1.5, 0, "2"},
        {2.5, 0, "3"},  // away from zero, not to even
        {-2.5, 0, "-3"},
        {999.5, 0, "1,000"},
        {-1234.6, 0, "-1,235"},
        {1e21, 0, "1,000,000,000,000,000,000,000"},
        {1234.5678, 2, "1,234.57"},
        {0.125, 2, "0.13"},  // an exact tie
        {-0.001, 2, "0.00"},
        {1234.5, 2, "1,234.50"},
        {-1234567.891, 1, "-1,234,567.9"},
        {12.0, 3, "12.000"},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(Format::FormatN(c.value, c.decimals), c.expected) << c.value << " N" << c.decimals;
    }
    EXPECT_EQ(Format::FormatN0(1234567.0), "1,234,567");
}

TEST(FormatTest, FormatFDoubleUsesTheExactBinaryValue) {
    const DoubleCase cases[] = {
        {3.14159, 2, "3.14"},
        {2.675, 2, "2.67"},  // stored as 2.67499999...
        {1.005, 2, "1.00"},  // stored as 1.00499999...
        {9.995, 2, "9.99"},
        {812.5, 2, "812.50"},
        {0.5, 0, "1"},
        {1234567.0, 0, "1234567"},
        {1e-10, 3, "0.000"},
        {123.456, 5, "123.45600"},
        {-3.999, 2, "-4.00"},
        {0.05, 1, "0.1"},  // 0.05000000000000000277
        {99.995, 2, "100.00"},  // 99.99500000000000454747
        {1e300, 0, "1000000000000000052504760255204420248704468581108159154915854115511802457988908195786371375080447864043704443832883878176942523235360430575644792184786706982848387200926575803737830233794788090059368953234970799945081119038967640880074652742780142494579258788820056842838115669472196386865459400540160"},
        {5e-324, 2, "0.00"},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(Format::FormatF(c.value, c.decimals), c.expected) << c.value << " F" << c.decimals;
    }
}

// A float must not be shortened to its decimal form before rounding: 0.1f to nine places shows
// 0.100000001, where the shortest text "0.1" would have led to 0.100000000.
TEST(FormatTest, FormatFloatUsesTheFloatsOwnValue) {
    // Both columns come from the same value and decimals; n differs from f only by its thousands
    // separators.
    struct Case {
        float value;
        int decimals;
        const char* f;
        const char* n;
    };
    const Case cases[] = {
        {2.675f, 2, "2.67", "2.67"},  // 2.6749999523...
        {0.125f, 2, "0.13", "0.13"},
        {3.14159f, 2, "3.14", "3.14"},
        {0.1f, 9, "0.100000001", "0.100000001"},
        {16777217.f, 0, "16777216", "16,777,216"},  // the float holds 16777216
        {-0.4f, 0, "0", "0"},
        {1234.5f, 0, "1235", "1,235"},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(Format::FormatF(c.value, c.decimals), c.f) << c.value;
        EXPECT_EQ(Format::FormatN(c.value, c.decimals), c.n) << c.value;
    }
    EXPECT_EQ(Format::FormatN0(1000000.f), "1,000,000");
}

// The words replace the digits entirely, so the two decimals asked for with NaN add nothing.
TEST(FormatTest, NonFiniteValues) {
    EXPECT_EQ(Format::FormatN0(kInf), "Infinity");
    EXPECT_EQ(Format::FormatN0(-kInf), "-Infinity");
    EXPECT_EQ(Format::FormatF(kNaN, 2), "NaN");
    EXPECT_EQ(Format::Shortest(kInf), "Infinity");
    EXPECT_EQ(Format::Shortest(-std::numeric_limits<float>::infinity()), "-Infinity");
    EXPECT_EQ(Format::Shortest(std::numeric_limits<float>::quiet_NaN()), "NaN");
}

// Expects the fewest digits that still identify the float, so 1/3 needs eight. Exponent form
// starts below 0.0001 and, at the large end, when the number has more places than both seven and
// its own digit count: 1e7 has one digit in eight places and becomes 1E+07, while 16777216 has
// eight digits and stays plain. Negative zero keeps its sign here, unlike in FormatN.
TEST(FormatTest, ShortestFloat) {
    struct Case {
        float value;
        const char* expected;
    };
    const Case cases[] = {
        {1e20f, "1E+20"},
        {1e-5f, "1E-05"},
        {0.0001f, "0.0001"},
        {123.5f, "123.5"},
        {100.f, "100"},
        {18.f, "18"},
        {4.5f, "4.5"},
        {-4.5f, "-4.5"},
        {0.1f, "0.1"},
        {0.f, "0"},
        {-0.f, "-0"},
        {1234567.f, "1234567"},
        {1e7f, "1E+07"},             // past the float precision of 7
        {16777216.f, "16777216"},    // 8 digits: kept in full
        {12345678.f, "12345678"},
        {3.4028235e38f, "3.4028235E+38"},
        {1.17549435e-38f, "1.1754944E-38"},
        {0.3f, "0.3"},
        {1.f / 3.f, "0.33333334"},
    };
    for (const auto& c : cases) EXPECT_EQ(Format::Shortest(c.value), c.expected) << c.expected;
}

// The same idea with double limits: 1e14 fills 15 places and stays plain, 1e15 needs 16 and
// switches to an exponent. Sums keep their binary error, so 0.1 + 0.2 shows all 17 digits.
TEST(FormatTest, ShortestDouble) {
    struct Case {
        double value;
        const char* expected;
    };
    const Case cases[] = {
        {0.1, "0.1"},
        {0.1 + 0.2, "0.30000000000000004"},
        {31 * 0.3 + 20, "29.299999999999997"},
        {10.5, "10.5"},
        {20.0, "20"},
        {5.25, "5.25"},
        {1e14, "100000000000000"},
        {1e15, "1E+15"},
        {123456789012345680.0, "1.2345678901234568E+17"},
        {1e-5, "1E-05"},
        {0.00012, "0.00012"},
        {5e-324, "5E-324"},
        {1.7976931348623157e308, "1.7976931348623157E+308"},
        {-60.0, "-60"},
    };
    for (const auto& c : cases) EXPECT_EQ(Format::Shortest(c.value), c.expected) << c.expected;
}

// Rounding to 15 digits removes the binary error that Shortest shows, and trailing zeros are
// dropped, giving 29.3. An exponent appears once the power of ten reaches the digit count: 123456
// is 1.23456 times ten to the 5th, and 5 is not below 3.
TEST(FormatTest, FormatGRoundsToSignificantDigits) {
    EXPECT_EQ(Format::FormatG(31 * 0.3 + 20, 15), "29.3");
    EXPECT_EQ(Format::FormatG(0.1 + 0.2, 15), "0.3");
    EXPECT_EQ(Format::FormatG(1e15, 15), "1E+15");
    EXPECT_EQ(Format::FormatG(123456.0, 3), "1.23E+05");
    EXPECT_EQ(Format::FormatG(0.5, 15), "0.5");
    EXPECT_EQ(Format::FormatG(2.5, 1), "3");
    EXPECT_EQ(Format::FormatG(0.0, 15), "0");
}

// A valid sequence of up to three bytes counts as one unit and a four-byte one as two. Bytes that
// don't form a character count one each, so "a" plus two leftover bytes is 3.
TEST(FormatTest, Utf16Length) {
    struct Case {
        const char* text;
        int expected;
    };
    const Case cases[] = {
        {"", 0},
        {"abc", 3},
        {"\xE0\xB9\x84\xE0\xB8\x97\xE0\xB8\xA2", 3},  // ไทย
        {"\xF0\x9F\x98\x80", 2},                      // 😀, a surrogate pair
        {"\xC3\xA9", 1},                              // é
        {"\xFF", 1},
        {"a\xE0\x80", 3},  // truncated sequence: each byte counts
    };
    for (const auto& c : cases) EXPECT_EQ(Format::Utf16Length(c.text), c.expected) << c.text;
}

TEST(FormatTest, CompositeItems) {
    const std::string name = "name";
    const std::string_view view = "view";
    // The result is stored rather than the arguments, because each row passes its own number and
    // types of arguments. All the calls therefore run while the table is built, before the first
    // comparison.
    struct Case {
        std::string actual;
        const char* expected;
    };
    // A negative width pads on the right, a positive one on the left, and a width smaller than the
    // text never cuts it. D3 counts digits without the sign, so -7 becomes -007. In "{{{0}}}" the
    // outer pairs are literal braces around one item.
    const Case cases[] = {
        {Format::Composite("plain"), "plain"},
        {Format::Composite("{0}", 5), "5"},
        {Format::Composite("{0:N0} M.", 1234567.0), "1,234,567 M."},
        {Format::Composite("{0,-4}|", "ab"), "ab  |"},
        {Format::Composite("{0,6:F2}", 3.14159), "  3.14"},
        {Format::Composite("{0 , -3 :D2}|", 7), "07 |"},
        {Format::Composite("{{{0}}}", 7), "{7}"},
        {Format::Composite("{{0}}"), "{0}"},
        {Format::Composite("{0} {1}", true, false), "True False"},
        {Format::Composite("{0,-4} {1,-4} {2} {3,8}", 1, 12, name, 1234), "1    12   name     1234"},
        {Format::Composite("{1}{0}{1}", view, 'x'), "xviewx"},
        {Format::Composite("{0,2}", "long text"), "long text"},
        {Format::Composite("{0:N0}", 1000000), "1,000,000"},
        {Format::Composite("{0:N0}", -1000000LL), "-1,000,000"},
        {Format::Composite("{0:N}", 1234.5), "1,234.50"},
        {Format::Composite("{0:D3}", 7), "007"},
        {Format::Composite("{0:D3}", -7), "-007"},
        {Format::Composite("{0:X}", 255), "FF"},
        {Format::Composite("{0:x4}", 255u), "00ff"},
        {Format::Composite("{0:F2}", 5), "5.00"},
        {Format::Composite("{0}", 4.5f), "4.5"},
        {Format::Composite("{0}", 18.0f), "18"},
        {Format::Composite("{0}", 0.1), "0.1"},
        {Format::Composite("{0}", 0.1f), "0.1"},
        {Format::Composite("{0:F2}", 812.5f), "812.50"},
        {Format::Composite("{0:G15}", 31 * 0.3 + 20), "29.3"},
        {Format::Composite("{0}", std::numeric_limits<std::int64_t>::min()), "-9223372036854775808"},
        {Format::Composite("{0}", std::numeric_limits<std::uint64_t>::max()), "18446744073709551615"},
        {Format::Composite("Textures/{0}/{1}", "Tovik", 210), "Textures/Tovik/210"},
        {Format::Composite("{0:N0}", "text ignores its format"), "text ignores its format"},
    };
    for (const auto& c : cases) EXPECT_EQ(c.actual, c.expected);
}

// Padding is the width less the UTF-16 length: 6 - 3 leaves three spaces for the Thai text.
// Counting its 9 bytes would leave none.
TEST(FormatTest, CompositeAlignmentCountsUtf16Units) {
    // ไทย: 9 bytes, 3 units; 😀: 4 bytes, 2 units.
    EXPECT_EQ(Format::Composite("{0,-6}|", "\xE0\xB9\x84\xE0\xB8\x97\xE0\xB8\xA2"),
              "\xE0\xB9\x84\xE0\xB8\x97\xE0\xB8\xA2   |");
    EXPECT_EQ(Format::Composite("{0,4}|", "\xF0\x9F\x98\x80"), "  \xF0\x9F\x98\x80|");
    EXPECT_EQ(Format::Composite("{0,-3}|", "\xF0\x9F\x98\x80"), "\xF0\x9F\x98\x80 |");
}

// There are two kinds of failure. An item that can't be parsed, or whose index has no argument,
// stays as written; an item that parses but has an unusable format falls back to the value's
// default text. Either way the rest of the string is still formatted.
TEST(FormatTest, BadCompositeKeepsTheItemAndLogsOneError) {
    struct Case {
        const char* fmt;
        const char* expected;
    };
    const Case cases[] = {
        {"a {0", "a {0"},            // unclosed
        {"a {1} b", "a {1} b"},      // index out of range
        {"x } y {0}", "x } y 5"},    // stray close brace
        {"{} z", "{} z"},            // no index
        {"{0,abc} z", "{0,abc} z"},  // bad alignment
        {"{0,9999999}", "{0,9999999}"},
        {"{0:N{0}}", "{0:N{0}}"},
        {"{-1}", "{-1}"},
        {"{0:Q} ok", "5 ok"},  // unknown format specifier: default text
        {"{0:N0000}", "5"},
    };
    for (const auto& c : cases) {
        // Created anew for each row, so the count covers that row's call alone.
        LogCapture log;
        // Keeps the expected errors off the test output. The EXPECT checks don't leave the
        // function on failure, so the switch back below is still reached.
        Log::SetStderr(false);
        EXPECT_EQ(Format::Composite(c.fmt, 5), c.expected) << c.fmt;
        EXPECT_EQ(log.Count(LogLevel::Error), 1) << c.fmt;
        Log::SetStderr(true);
    }
    // The counterpart to the table: a valid string must log no error.
    LogCapture quiet;
    EXPECT_EQ(Format::Composite("{0} {0}", 5), "5 5");
    EXPECT_EQ(quiet.Count(LogLevel::Error), 0);
}

TEST(FormatTest, FormatDateTimeUtc) {
    const auto tp = Utc(2026, 12, 20, 6, 12, 34, 567890123);
    // The fraction is cut, not rounded, and the T and Z are not format letters, so they are copied
    // through.
    EXPECT_EQ(Format::FormatDateTime(tp, "yyyy-MM-ddTHH:mm:ss.fffffffZ", true), "2026-12-20T06:12:34.5678901Z");
    EXPECT_EQ(Format::FormatDateTime(tp, "yyyyMMdd_HHmmss", true), "20261220_061234");
    // Single letters give no leading zero. Cutting shows again in ff, which is 56 although
    // rounding would give 57.
    EXPECT_EQ(Format::FormatDateTime(tp, "yy M d H m s f ff fff", true), "26 12 20 6 12 34 5 56 567");
    EXPECT_EQ(Format::FormatDateTime(tp, "ddd dd MMM MMMM yyyy hh tt", true), "Sun 20 Dec December 2026 06 AM");
    // Quoted text and a character after a backslash are literal, while K writes the zone, which is
    // Z for UTC.
    EXPECT_EQ(Format::FormatDateTime(tp, "'yyyy' \\d K", true), "yyyy d Z");
    const auto early = Utc(2024, 1, 5, 3, 4, 5);
    EXPECT_EQ(Format::FormatDateTime(early, "yyyy-MM-dd HH:mm:ss.fffffff", true), "2024-01-05 03:04:05.0000000");
    // Before 1970 the fraction still counts forward from the second.
    const auto before = Utc(1970, 1, 1, 0, 0, 0) - std::chrono::milliseconds(100);
    // The time is -0.1 s from the epoch, so it must be floored to second -1, leaving 0.9.
    // Truncating towards zero would give second 0 and a negative fraction.
    EXPECT_EQ(Format::FormatDateTime(before, "yyyy-MM-dd HH:mm:ss.fffffff", true), "1969-12-31 23:59:59.9000000");
    // The run record's end time: UTC plus 7 hours, still written with Z.
    EXPECT_EQ(Format::FormatDateTime(Utc(2024, 3, 1, 12, 0, 0) + std::chrono::hours(7), "yyyy-MM-ddTHH:mm:ss.fffffffZ",
                                     true),
              "2024-03-01T19:00:00.0000000Z");
}

TEST(FormatTest, FormatDateTimeLocal) {
    // In a POSIX TZ string the offset is what is added to local time to reach UTC, hence the minus
    // for a zone ahead of it.
    ScopedTz tz("ICT-7");  // UTC+7 without tz data
    // Seven hours later is the last second of January in local time, so hour, day and month all
    // depend on the offset being right.
    const auto tp = Utc(2024, 1, 31, 16, 59, 59);
    EXPECT_EQ(Format::FormatDateTime(tp, "yyyyMMdd_HHmmss", false), "20240131_235959");
    // A bare time point in Composite is written in local time; the FormatDate wrapper with true
    // selects UTC.
    EXPECT_EQ(Format::Composite("{0}_{1:yyyyMMdd_HHmmss}.png", "Screenshot", tp), "Screenshot_20240131_235959.png");
    EXPECT_EQ(Format::Composite("{0:o}", tp), "2024-01-31T23:59:59.0000000+07:00");
    EXPECT_EQ(Format::FormatDateTime(tp, "zz zzz", false), "+07 +07:00");
}

TEST(FormatTest, CompositeDates) {
    // The nanoseconds are a whole multiple of 100, so seven fraction digits hold the value without
    // loss.
    const auto tp = Utc(2026, 12, 20, 6, 12, 34, 567890100);
    EXPECT_EQ(Format::Composite("{0:o}", FormatDate{tp, true}), "2026-12-20T06:12:34.5678901Z");
    EXPECT_EQ(Format::Composite("{0}", FormatDate{tp, true}), "12/20/2026 06:12:34");
    EXPECT_EQ(Format::Composite("{0:s}", FormatDate{tp, true}), "2026-12-20T06:12:34");
}

TEST(FormatTest, EchoCutsAndEscapesOutsideInput) {
    struct Case {
        // A std::string with an explicit length in some rows, because a plain C string would end
        // at the embedded zero byte.
        std::string in;
        // The byte limit on the escaped text; the closing "..." comes on top of it.
        size_t max;
        std::string out;
    };
    const std::string thai = "\xE0\xB9\x84\xE0\xB8\x97\xE0\xB8\xA2";  // three 3-byte characters
    // A piece is added only if it fits whole. With limit 7, "ab" and one Thai character take 5
    // bytes and the next would make 8, so the cut falls at 5. With limit 10, two four-byte escapes
    // make 8 and a third would make 12. Text that fits exactly gets no dots.
    const Case cases[] = {
        {"Nobody.DoesThis", 200, "Nobody.DoesThis"},
        {"a\"b\\c", 200, "a\\\"b\\\\c"},
        {std::string("x\ny\rz\t\x01\x7F", 8), 200, "x\\ny\\rz\\t\\x01\\x7F"},
        {std::string("\0", 1), 200, "\\x00"},
        {thai, 200, thai},
        // Not UTF-8: a stray continuation, a cut sequence, an overlong form, a surrogate, past U+10FFFF.
        {"\x80", 200, "\\x80"},
        {"\xE0\xB9", 200, "\\xE0\\xB9"},
        {"\xC0\xAF", 200, "\\xC0\\xAF"},
        {"\xED\xA0\x80", 200, "\\xED\\xA0\\x80"},
        {"\xF4\x90\x80\x80", 200, "\\xF4\\x90\\x80\\x80"},
        // Cut at the byte limit, never inside a character.
        {std::string(500, 'y'), 200, std::string(200, 'y') + "..."},
        {"ab" + thai, 7, "ab" + thai.substr(0, 3) + "..."},
        {"abc", 3, "abc"},
        // Escapes count towards the limit and are never split.
        {std::string(100, '\x7F'), 10, "\\x7F\\x7F..."},
    };
    for (const Case& c : cases) EXPECT_EQ(Format::Echo(c.in, c.max), c.out) << c.in;
    EXPECT_EQ(Format::Quoted("a\nb"), "\"a\\nb\"");
    // A whole message keeps its own quotes.
    EXPECT_EQ(Format::OneLine("key \"a\\b\"\n\xff"), "key \"a\\b\"\\n\\xFF");
    // With no limit passed, OneLine cuts at 600 bytes before adding the dots.
    EXPECT_EQ(Format::OneLine(std::string(1000, 'm')), std::string(600, 'm') + "...");
}

}  // namespace
}  // namespace engine
