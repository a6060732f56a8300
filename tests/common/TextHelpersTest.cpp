/*
 * Checks the text, number, address and date helpers, largely by tables: a loop feeds each row to
 * the helper and streams the input into the failure message, so a broken row can be found. Output
 * variables are often preset to a recognisable value, which shows whether a failed call left them
 * alone or a successful one replaced what was there. The number parsers have to give the same
 * results whatever the global locale is, so two tests swap that process-wide locale and put it
 * back through a guard object.
 */
#include "common/TextHelpers.h"

#include <gtest/gtest.h>

#include <clocale>
#include <cmath>
#include <limits>
#include <locale>
#include <sstream>

namespace {

struct FieldCase {
    const char* line;
    int16_t index;
    const char* expected;
};

// A positive index picks one field, counted from 0. A negative index -n gives the rest of the line
// from field n on, commas included: -2 on "$V2,ACK,LST,3" gives "LST,3". An index past the last
// field gives an empty string. -32768 is in the table because its negation does not fit in
// int16_t.
TEST(GetFieldTest, Table) {
    const FieldCase cases[] = {
        {"$V2,ACK,LST,3", 0, "$V2"},
        {"$V2,ACK,LST,3", 2, "LST"},
        {"$V2,ACK,LST,3", 3, "3"},
        {"$V2,ACK,LST,3", 4, ""},
        {"$V2,ACK,LST,3", -2, "LST,3"},
        {"$V2,ACK,LST,3", -4, ""},
        {"$V2,ACK,LST,3", -32768, ""},
        {"a,b,", 2, ""},
        {"a,b,", -2, ""},
        {"a,,c", 1, ""},
        {"A,B,C", -1, "B,C"},
        {"A,B,C", 0, "A"},
        {",X", 0, ""},
        {",X", 1, "X"},
        {"plain", 0, "plain"},
        {"plain", -0, "plain"},
        {"plain", 1, ""},
    };
    for (const auto& c : cases)
        EXPECT_EQ(GetField(c.line, c.index), c.expected) << c.line << " [" << c.index << "]";
}

TEST(GetFieldTest, EmptyLineGivesEmptyForEveryIndex) {
    // The indexes are listed as int and cast in the call, since GetField takes an int16_t; both
    // ends of that type are covered.
    for (int i : {0, 1, 5, -1, -5, 32767, -32768})
        EXPECT_EQ(GetField("", static_cast<int16_t>(i)), "") << i;
}

struct SplitCase {
    const char* text;
    char delimiter;
    std::vector<std::string> pieces;
};

// Carriage return and line feed are not blanks here: "\r5\n" must come back whole.
TEST(TrimBlanksTest, SpacesAndTabsGoFromBothEndsOnly) {
    const struct { const char* in; const char* out; } cases[] = {
        {"", ""}, {" \t ", ""}, {" 07 ", "07"}, {"\t1 2\t", "1 2"}, {"x", "x"}, {"\r5\n", "\r5\n"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(TrimBlanks(c.in), c.out) << c.in;
}

// A text with n delimiters gives n + 1 pieces, so "a," has an empty second piece and an empty text
// still gives one empty piece.
TEST(SplitStringTest, Table) {
    const SplitCase cases[] = {
        {"", ',', {""}},
        {"a,b", ',', {"a", "b"}},
        {"a,", ',', {"a", ""}},
        {",a", ',', {"", "a"}},
        {"a,,b", ',', {"a", "", "b"}},
        {",", ',', {"", ""}},
        {"1.2.3.4", '.', {"1", "2", "3", "4"}},
        {"1.2.3.4.", '.', {"1", "2", "3", "4", ""}},
        {"no delimiter", ',', {"no delimiter"}},
    };
    for (const auto& c : cases) {
        // Starts with two old entries to show that SplitString replaces the contents of the vector
        // instead of appending to them.
        std::vector<std::string> out{"left", "over"};
        EXPECT_EQ(SplitString(out, c.text, c.delimiter), c.pieces.size()) << c.text;
        EXPECT_EQ(out, c.pieces) << c.text;
    }
}

struct NumberCase {
    const char* text;
    bool ok;
    long long value;
};

// The accepted values all fit in 16 bits, so one table serves the int, 32-bit and 16-bit parsers.
// White space around the number is allowed, but not inside it or after the sign. In the refused
// rows the value 0 is a filler that is not compared.
const NumberCase kCommonNumbers[] = {
    {"12", true, 12},
    {" 12", true, 12},
    {"12 ", true, 12},
    {"\t12\r\n", true, 12},
    {"-7", true, -7},
    {"+7", true, 7},
    {"0", true, 0},
    {"-0", true, 0},
    {"007", true, 7},
    {"12a", false, 0},
    {"0x10", false, 0},
    {"1.5", false, 0},
    {"1.234", false, 0},
    {"1,234", false, 0},
    {"1 2", false, 0},
    {"", false, 0},
    {" ", false, 0},
    {"+", false, 0},
    {"-", false, 0},
    {"+-5", false, 0},
    {"- 5", false, 0},
    {"5-", false, 0},
    {"99999999999999999999999", false, 0},
};

TEST(ParseNumberTest, CommonCasesForEveryWidth) {
    for (const auto& c : kCommonNumbers) {
        int i = -1;
        int32_t l = -1;
        int16_t s = -1;
        EXPECT_EQ(ParseInt(i, c.text), c.ok) << '"' << c.text << '"';
        EXPECT_EQ(ParseLong(l, c.text), c.ok) << '"' << c.text << '"';
        EXPECT_EQ(ParseShort(s, c.text), c.ok) << '"' << c.text << '"';
        // The outputs are compared after a success only; this test does not check what a refused
        // text leaves in them.
        if (c.ok) {
            EXPECT_EQ(i, c.value) << c.text;
            EXPECT_EQ(l, c.value) << c.text;
            EXPECT_EQ(s, c.value) << c.text;
        }
    }
}

// Each width is tried at its last accepted value and at the first one beyond it, such as 32767 and
// 32768 for 16 bits. A number that is too large must be refused, not wrapped or clamped.
TEST(ParseNumberTest, RangeLimits) {
    int16_t s = 0;
    EXPECT_FALSE(ParseShort(s, "32768"));
    EXPECT_FALSE(ParseShort(s, "-32769"));
    EXPECT_TRUE(ParseShort(s, "-32768"));
    EXPECT_EQ(s, -32768);
    EXPECT_TRUE(ParseShort(s, "32767"));
    EXPECT_EQ(s, 32767);

    int64_t big = 0;
    // 4294967296 is 2 to the power 32, which shows that the upper half of the 64-bit result is
    // kept.
    EXPECT_TRUE(ParseInt64(big, "4294967296"));
    EXPECT_EQ(big, int64_t{1} << 32);
    EXPECT_TRUE(ParseInt64(big, "9223372036854775807"));
    EXPECT_FALSE(ParseInt64(big, "9223372036854775808"));
    EXPECT_FALSE(ParseInt64(big, "12,5"));

    int32_t l = 0;
    EXPECT_TRUE(ParseLong(l, "2147483647"));
    EXPECT_EQ(l, 2147483647);
    EXPECT_TRUE(ParseLong(l, "-2147483648"));
    EXPECT_EQ(l, std::numeric_limits<int32_t>::min());
    EXPECT_FALSE(ParseLong(l, "2147483648"));
    EXPECT_FALSE(ParseLong(l, "-2147483649"));

    int i = 0;
    // The low 32 bits of 4294967296 are all zero, so a parser that narrowed without a range check
    // would report success with 0. The next value is one above the largest int64_t, so it does not
    // fit even a 64-bit intermediate.
    EXPECT_FALSE(ParseInt(i, "4294967296"));
    EXPECT_FALSE(ParseInt(i, "9223372036854775808"));
}

// A numeric facet that groups thousands with '.', as several European
// locales do; under it a plain stream reads "1.234" as 1234.
struct DotGrouping : std::numpunct<char> {
    char do_thousands_sep() const override { return '.'; }
    char do_decimal_point() const override { return ','; }
    // The string holds group sizes as character values, so this is the number 3 and not the digit
    // '3'. The last size repeats, which groups all thousands.
    std::string do_grouping() const override { return "\3"; }
};

// Installs a global locale for the lifetime of the object. std::locale::global returns the locale
// it replaces, and the destructor puts that one back, so a test that leaves early through a failed
// ASSERT does not change the locale for later tests.
class GlobalLocaleGuard {
public:
    explicit GlobalLocaleGuard(const std::locale& loc) : m_saved(std::locale::global(loc)) {}
    ~GlobalLocaleGuard() { std::locale::global(m_saved); }

private:
    std::locale m_saved;
};

// Expects the caller to have installed a locale that groups with '.'. The plain "1234" at the end
// shows that the parser still works there and does not simply refuse everything.
void ExpectGroupingRefused() {
    int i = 0;
    int32_t l = 0;
    int16_t s = 0;
    EXPECT_FALSE(ParseInt(i, "1.234"));
    EXPECT_FALSE(ParseLong(l, "1.234"));
    EXPECT_FALSE(ParseShort(s, "1.234"));
    EXPECT_FALSE(ParseInt(i, "1,234"));
    EXPECT_TRUE(ParseInt(i, "1234"));
    EXPECT_EQ(i, 1234);
}

TEST(ParseNumberTest, GroupingOfTheGlobalLocaleIsIgnored) {
    // The new locale takes ownership of the facet through its reference count, so there is no
    // delete. The other facets come from the classic locale.
    GlobalLocaleGuard guard(std::locale(std::locale::classic(), new DotGrouping));
    {
        // A stream takes the global locale at construction, so it has to be created after the
        // guard. If it did not read 1234 here, the facet would have no effect and the refusals
        // checked below would prove nothing.
        std::istringstream plain("1.234");
        int v = 0;
        plain >> v;
        ASSERT_EQ(v, 1234) << "the facet should make a plain stream group";
    }
    ExpectGroupingRefused();
}

TEST(ParseNumberTest, GroupingOfAnInstalledLocaleIsIgnored) {
    // Locale names differ between systems, so the first one that can be constructed is used. The
    // constructor throws std::runtime_error for an unknown name, and the loop then tries the next.
    std::locale named;
    bool found = false;
    for (const char* name : {"de_DE.UTF-8", "de_DE.utf8", "de_DE", "it_IT.UTF-8", "es_ES.UTF-8"}) {
        try {
            named = std::locale(name);
            found = true;
            break;
        } catch (const std::runtime_error&) {
        }
    }
    if (!found)
        GTEST_SKIP() << "no locale with '.' grouping installed";
    GlobalLocaleGuard guard(named);
    ExpectGroupingRefused();
}

struct IPv4Case {
    const char* text;
    bool ok;
    IPv4Bytes bytes;
};

// Four decimal numbers from 0 to 255 with single dots between them are required, and nothing may
// follow the last one.
TEST(ParseIPv4Test, Table) {
    const IPv4Case cases[] = {
        {"192.168.1.20", true, {192, 168, 1, 20}},
        {"0.0.0.0", true, {0, 0, 0, 0}},
        {"255.255.255.255", true, {255, 255, 255, 255}},
        {"256.1.1.1", false, {}},
        {"1.2.3.256", false, {}},
        {"1.2.3.-1", false, {}},
        {"1.2.3", false, {}},
        {"1.2.3.4.", false, {}},
        {"1.2.3.4.5", false, {}},
        {"1..3.4", false, {}},
        {"a.b.c.d", false, {}},
        {"1.2.3.4x", false, {}},
        {"", false, {}},
    };
    const IPv4Bytes untouched{9, 9, 9, 9};
    for (const auto& c : cases) {
        // Each row starts from the same preset bytes, so a refused text that had already stored
        // some of its numbers would be noticed.
        IPv4Bytes out = untouched;
        EXPECT_EQ(ParseIPv4(c.text, out), c.ok) << c.text;
        EXPECT_EQ(out, c.ok ? c.bytes : untouched) << c.text;
    }
}

struct MacCase {
    const char* text;
    bool ok;
    MacBytes bytes;
};

// A byte is exactly two hex digits in either case, and the separator is a colon. Forms such as
// "+5", " 5" and "0x" are listed because general number parsers accept signs, blanks or prefixes
// that must not pass here.
TEST(ParseMACTest, Table) {
    const MacCase cases[] = {
        {"00:1a:2B:3c:4D:5e", true, {0x00, 0x1A, 0x2B, 0x3C, 0x4D, 0x5E}},
        {"FF:ff:00:01:a0:0A", true, {0xFF, 0xFF, 0x00, 0x01, 0xA0, 0x0A}},
        {"00:1A:2B:3C:4D", false, {}},
        {"00:1A:2B:3C:4D:5", false, {}},
        {"00:1A:2B:3C:4D:5E:6F", false, {}},
        {"00:1A:2B:3C:4D:5E:", false, {}},
        {"ZZ:1A:2B:3C:4D:5E", false, {}},
        {"001A2B3C4D5E", false, {}},
        {"00:1A:2B:3C:4D:+5", false, {}},
        {"00:1A:2B:3C:4D: 5", false, {}},
        {"00:1A:2B:3C:4D:5 ", false, {}},
        {"00:1A:2B:3C:4D:005", false, {}},
        {"00:1A:2B:3C:4D:0x", false, {}},
        {"00-1A-2B-3C-4D-5E", false, {}},
        {"", false, {}},
    };
    const MacBytes untouched{1, 2, 3, 4, 5, 6};
    for (const auto& c : cases) {
        MacBytes out = untouched;
        EXPECT_EQ(ParseMAC(c.text, out), c.ok) << c.text;
        EXPECT_EQ(out, c.ok ? c.bytes : untouched) << c.text;
    }
}

// The first five bytes are valid and the sixth is not, so a parser that stored bytes as it went
// would have changed out before failing.
TEST(ParseMACTest, FailureAfterGoodBytesLeavesOutUntouched) {
    MacBytes out{1, 2, 3, 4, 5, 6};
    EXPECT_FALSE(ParseMAC("AA:BB:CC:DD:EE:G0", out));
    EXPECT_EQ(out, (MacBytes{1, 2, 3, 4, 5, 6}));
}

TEST(FormatAddressTest, IPv4AndMac) {
    // The old text shows that the formatters replace the string. IPv4 numbers are written without
    // padding, while each MAC byte gets two upper-case digits, so 0x03 becomes "03".
    std::string text = "old";
    EXPECT_TRUE(FormatIPv4({10, 0, 255, 7}, text));
    EXPECT_EQ(text, "10.0.255.7");
    EXPECT_TRUE(FormatMAC({0x00, 0x1a, 0xb2, 0x03, 0xff, 0x0c}, text));
    EXPECT_EQ(text, "00:1A:B2:03:FF:0C");
}

TEST(FormatAddressTest, RoundTrips) {
    const IPv4Bytes ip{172, 16, 0, 1};
    const MacBytes mac{0xDE, 0xAD, 0xBE, 0xEF, 0x00, 0x42};
    std::string text;
    IPv4Bytes ipBack{};
    MacBytes macBack{};
    FormatIPv4(ip, text);
    // ASSERT stops the test here, since comparing the parsed bytes after a refusal would only add
    // a misleading second failure.
    ASSERT_TRUE(ParseIPv4(text, ipBack));
    EXPECT_EQ(ipBack, ip);
    FormatMAC(mac, text);
    ASSERT_TRUE(ParseMAC(text, macBack));
    EXPECT_EQ(macBack, mac);
}

// A default DateTime is midnight on 30 December 1899 and counts as valid; a time without a date is
// stored on that day. Years run from 100 to 9999. The leap year rule is tried at its exceptions:
// 2000 divides by 400 and has a 29 February, 1900 divides by 100 only and has none.
TEST(DateTimeTest, ZeroDateAndValidity) {
    const DateTime zero;
    EXPECT_TRUE(zero.IsValid());
    EXPECT_EQ(zero, DateTime(1899, 12, 30));
    EXPECT_EQ(DateTime::TimeOfDay(7, 8, 9), DateTime(1899, 12, 30, 7, 8, 9));

    EXPECT_TRUE(DateTime(2024, 2, 29).IsValid());
    EXPECT_TRUE(DateTime(2000, 2, 29).IsValid());
    EXPECT_FALSE(DateTime(1900, 2, 29).IsValid());
    EXPECT_FALSE(DateTime(2023, 2, 29).IsValid());
    EXPECT_FALSE(DateTime(2023, 4, 31).IsValid());
    EXPECT_TRUE(DateTime(9999, 12, 31, 23, 59, 59).IsValid());
    EXPECT_FALSE(DateTime(10000, 1, 1).IsValid());
    EXPECT_FALSE(DateTime(99, 1, 1).IsValid());
    EXPECT_FALSE(DateTime(2023, 1, 1, 24, 0, 0).IsValid());
    // A value built from impossible parts compares equal to the one Invalid() value, so the later
    // tables can test for it with ==.
    EXPECT_EQ(DateTime(2023, 13, 1), DateTime::Invalid());
}

struct DateCase {
    const char* text;
    bool ok;
    DateTime expected;
};

// There are three outcomes. Text that is too short or not made of digits leaves out untouched;
// eight digits that name no real date set it to Invalid(); a good date sets it with the time at
// midnight. A month or day of 00 is read as 1, so "20100000" gives 1 January 2010. Digits after
// the eighth are ignored.
TEST(ParseDateYMDTest, Table) {
    const DateTime untouched(2001, 2, 3, 4, 5, 6);
    const DateTime invalid = DateTime::Invalid();
    const DateCase cases[] = {
        {"20100315", true, DateTime(2010, 3, 15)},
        {"20100300", true, DateTime(2010, 3, 1)},
        {"20100000", true, DateTime(2010, 1, 1)},
        {"20240229", true, DateTime(2024, 2, 29)},
        {"20100315123456", true, DateTime(2010, 3, 15)},
        {"20101301", false, invalid},
        {"20100230", false, invalid},
        {"00991231", false, invalid},
        {"2010", false, untouched},
        {"201003", false, untouched},
        {"", false, untouched},
        {"abcdefgh", false, untouched},
        {"2010-3-15", false, untouched},
    };
    for (const auto& c : cases) {
        DateTime out = untouched;
        EXPECT_EQ(ParseDateYMD(c.text, out), c.ok) << c.text;
        EXPECT_EQ(out, c.expected) << c.text;
    }
}

// Follows the same three outcomes as the date table: "1205" is too short and leaves out alone,
// while "235960" has six digits but no valid second and gives Invalid(). A good time lands on the
// zero date.
TEST(ParseTimeHMSTest, Table) {
    const DateTime untouched(2001, 2, 3, 4, 5, 6);
    const DateTime invalid = DateTime::Invalid();
    const DateCase cases[] = {
        {"120530", true, DateTime(1899, 12, 30, 12, 5, 30)},
        {"000000", true, DateTime(1899, 12, 30, 0, 0, 0)},
        {"235959", true, DateTime(1899, 12, 30, 23, 59, 59)},
        {"235960", false, invalid},
        {"240000", false, invalid},
        {"1205", false, untouched},
        {"", false, untouched},
        {"ab0530", false, untouched},
    };
    for (const auto& c : cases) {
        DateTime out = untouched;
        EXPECT_EQ(ParseTimeHMS(c.text, out), c.ok) << c.text;
        EXPECT_EQ(out, c.expected) << c.text;
    }
}

TEST(FormatDateTimeTest, WireFormsAndRoundTrip) {
    const DateTime t(2010, 3, 1, 9, 5, 7);
    EXPECT_EQ(FormatDateYMD(t), "20100301");
    EXPECT_EQ(FormatTimeHMS(t), "090507");
    // The year is padded to four digits; without the leading zero the text would have seven digits
    // and ParseDateYMD would refuse it.
    EXPECT_EQ(FormatDateYMD(DateTime(899, 1, 2)), "08990102");
    EXPECT_EQ(FormatDateYMD(DateTime::Invalid()), "");
    EXPECT_EQ(FormatTimeHMS(DateTime::Invalid()), "");

    for (const DateTime& d : {DateTime(2010, 3, 1), DateTime(1999, 12, 31), DateTime(2024, 2, 29),
                              DateTime(100, 1, 1), DateTime(9999, 12, 31)}) {
        DateTime back;
        ASSERT_TRUE(ParseDateYMD(FormatDateYMD(d), back)) << FormatDateYMD(d);
        EXPECT_EQ(back, d);
    }
    DateTime back;
    ASSERT_TRUE(ParseTimeHMS(FormatTimeHMS(t), back));
    // The text carries no date, so the result is compared with the time on the zero date and not
    // with t itself.
    EXPECT_EQ(back, DateTime::TimeOfDay(9, 5, 7));
}

TEST(RoundToMultipleTest, Table) {
    const struct {
        double value, step, expected;
    } cases[] = {
        {2.5, 1, 2},      {2.6, 1, 3},    {2.4, 1, 2},       {-2.5, 1, -3},  {-2.4, 1, -2},
        {0, 1, 0},        {7, 5, 5},      {7.5, 5, 5},       {7.6, 5, 10},   {12.5, 5, 10},
        {0.3, 0.25, 0.25}, {1.1, 0.5, 1}, {3, 0, 3},         {3, -1, 3},
    };
    for (const auto& c : cases)
        EXPECT_DOUBLE_EQ(RoundToMultiple(c.value, c.step), c.expected) << c.value << " step " << c.step;
    EXPECT_EQ(RoundToMultiple(4.2, std::nan("")), 4.2);
}

// The product wraps modulo 2 to the power 64: doubling 0x8000000000000000 gives 0, and three times
// UINT64_MAX, which acts as -1, gives UINT64_MAX - 2. A count of zero or less gives 0.
TEST(MultiplyUInt64Test, Table) {
    const struct {
        uint64_t value;
        int count;
        uint64_t expected;
    } cases[] = {
        {528, 256, 135168},
        {0xFFFFFFFFull, 0x7FFFFFFF, 0xFFFFFFFFull * 0x7FFFFFFFull},
        {0x8000000000000000ull, 2, 0},
        {UINT64_MAX, 3, UINT64_MAX - 2},
        {12345, 0, 0},
        {12345, -1, 0},
        {12345, std::numeric_limits<int>::min(), 0},
    };
    for (const auto& c : cases) {
        // A start value that no row expects shows that the zero results were really written.
        uint64_t out = 99;
        MultiplyUInt64(out, c.value, c.count);
        EXPECT_EQ(out, c.expected) << c.value << " x " << c.count;
    }
}

}  // namespace

// Days count from 1 January 1970 and are negative before it. 1 March 2000 is 30 * 365 + 7 leap
// days + 31 + 29 = 11017.
TEST(DateTimeSeconds, DaysAndSecondsRoundTrip) {
    EXPECT_EQ(DateTime::DaysFromCivil(1970, 1, 1), 0);
    EXPECT_EQ(DateTime::DaysFromCivil(2000, 3, 1), 11017);
    EXPECT_EQ(DateTime::DaysFromCivil(1899, 12, 30), -25569);
    const DateTime t(2024, 2, 29, 23, 59, 59);
    EXPECT_EQ(DateTime::FromSeconds(t.ToSeconds()), t);
    // One second more has to carry through minute, hour and day, and from the leap day into March.
    EXPECT_EQ(DateTime::FromSeconds(t.ToSeconds() + 1), DateTime(2024, 3, 1, 0, 0, 0));
    EXPECT_EQ(DateTime::FromSeconds(DateTime().ToSeconds()), DateTime());
}
