/*
 * Checks the T2's text formats without a device or session: the setting lines, the firmware text,
 * megahertz input and the fields of replies. Most tests run a table of inputs through one function
 * and print the input on failure. Unreadable input is expected to give an empty optional, not a
 * special number.
 */
#include "integrations/t2/T2Dialect.h"

#include <gtest/gtest.h>

#include <clocale>
#include <locale>

namespace {

using namespace integrations::t2;

TEST(T2DialectTest, SettingLines) {
    EXPECT_EQ(TxLine(true), "$T2,TX,ON,HI\r\n");
    EXPECT_EQ(TxLine(false), "$T2,TX,ON,LO\r\n");
    EXPECT_EQ(FrqLine(150000000), "$T2,FRQ,150000000\r\n");
    EXPECT_EQ(ScrLine(true), "$T2,SCR,ON\r\n");
    EXPECT_EQ(ScrLine(false), "$T2,SCR,OFF\r\n");
}

// Above 1.01 the build does not matter; at exactly 1.01 it must be 44 or more. A missing or
// unreadable build therefore fails at 1.01, yet the version still counts as readable.
TEST(T2DialectTest, FirmwareVersionDecidesTheRangeQuery) {
    const struct {
        const char* text;
        bool readable;
        bool range;
    } cases[] = {
        {"T2 1.01 B43", true, false},
        {"T2 1.01 B44", true, true},
        {"T2 1.01B50", true, true},
        {"T2 1.02", true, true},
        {"T2 1.1 B1", true, true},
        {"T2 1.011", true, true},   // above 1.01 by less than a hundredth
        {"T2 1.010 B43", true, false},
        {"T2 1.00 B99", true, false},
        {"T2 1 B44", true, false},
        {"  T2   2.5", true, true},
        {"T2 -1.5 B44", true, false},
        {"T2 1.01 Bxx", true, false},  // unreadable build
        {"T2", false, false},
        {"T2 abc B44", false, false},
        {"", false, false},
    };
    for (const auto& c : cases) {
        const auto fw = ParseFirmware(c.text);
        EXPECT_EQ(fw.has_value(), c.readable) << c.text;
        if (fw) {
            EXPECT_EQ(FirmwareHasRange(*fw), c.range) << c.text;
        }
    }
}

// With a German decimal comma, a locale-bound reader would stop at the dot and see 1, giving 100
// hundredths and not 102.
TEST(T2DialectTest, FirmwareIsReadInTheClassicLocaleWhateverTheGlobalOne) {
    std::locale saved;
    try {
        saved = std::locale::global(std::locale("de_DE.UTF-8"));
    } catch (const std::exception&) {
        GTEST_SKIP() << "no German locale here";
    }
    std::setlocale(LC_NUMERIC, "de_DE.UTF-8");
    const auto fw = ParseFirmware("T2 1.02");
    std::setlocale(LC_NUMERIC, "C");
    // Both locales are restored before the assertion, which would leave the test early on failure.
    std::locale::global(saved);
    ASSERT_TRUE(fw);
    EXPECT_EQ(fw->hundredths, 102);
}

TEST(T2DialectTest, MegahertzTextToHz) {
    const struct {
        const char* text;
        int64_t hz;  // -1: not a number
    } cases[] = {
        {"150", 150000000},      {"174.0001", 174000100}, {" 160.125 ", 160125000}, {"160,125", 160125000},
        {"151.1125", 151112500}, {"150.0000005", 150000001}, {"150.0000004", 150000000}, {".5", 500000},
        {"", -1},                {"abc", -1},             {"150.1.2", -1},          {"-150", -1},
        {"1e8", -1},             {"1234567", -1},         {"150 MHz", -1},
    };
    for (const auto& c : cases) {
        const auto hz = ParseMegahertz(c.text);
        if (c.hz < 0)
            EXPECT_FALSE(hz) << c.text;
        else
            EXPECT_EQ(hz.value_or(-1), c.hz) << c.text;
    }
    EXPECT_EQ(FormatMegahertz(160125000), "160.1250");
    EXPECT_EQ(FormatMegahertz(174000100), "174.0001");
}

// Fields count from 0 with "$T2" as the first, so index 3 is the lower limit.
TEST(T2DialectTest, ReplyFields) {
    EXPECT_TRUE(IsRefusal("$T2,NAK,SCR"));
    EXPECT_TRUE(IsRefusal("$T2,NAK,TX"));
    EXPECT_FALSE(IsRefusal("$T2,ACK,TX,ON,HI"));
    EXPECT_EQ(HzField("$T2,ACK,RANGE,152000000,172000000", 3).value_or(-1), 152000000);
    EXPECT_FALSE(HzField("$T2,ACK,RANGE,152000000,", 4));
    EXPECT_FALSE(HzField("$T2,ACK,RANGE,abc,1", 3));
}

}  // namespace
