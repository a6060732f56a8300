/*
 * Checks the text layer of the V5 switch's RFSWITCH commands without a device or session: radio
 * indexes and pair codes become command lines, and reply lines become a keyword, an optional value
 * and an acknowledged flag. Numbers the switch reports are mapped back to radio indexes by a
 * separate pair of functions, because the two numberings differ. The functions are called directly
 * with literal input, so the tests share no state and can run in any order.
 */
#include "integrations/v5/V5Dialect.h"

#include <gtest/gtest.h>

namespace {

using namespace integrations::v5;

TEST(V5DialectTest, ModesBothWays) {
    EXPECT_EQ(SwitchingLine(0), "$V2,RFSWITCH,SWITCHING,TX\r\n");
    EXPECT_EQ(SwitchingLine(1), "$V2,RFSWITCH,SWITCHING,V5\r\n");
    EXPECT_EQ(SwitchingLine(2), "$V2,RFSWITCH,SWITCHING,BOTH\r\n");
    EXPECT_EQ(FobLine(0), "$V2,RFSWITCH,FOB,ANY\r\n");
    EXPECT_EQ(FobLine(1), "$V2,RFSWITCH,FOB,DISABLED\r\n");
    EXPECT_EQ(FobLine(2), "$V2,RFSWITCH,FOB,PAIRED\r\n");
    // The switch's 2 is radio 0 and its 3 is radio 2. An unlisted number such as 7 selects radio 2
    // for switching but radio 0 for the fob; no number at all gives 0 for both.
    const struct {
        std::optional<int> value;
        int switching, fob;
    } cases[] = {{1, 1, 1}, {2, 0, 0}, {3, 2, 2}, {7, 2, 0}, {0, 2, 0}, {-1, 2, 0}, {std::nullopt, 0, 0}};
    for (const auto& c : cases) {
        EXPECT_EQ(SwitchingRadio(c.value), c.switching) << c.value.value_or(-99);
        EXPECT_EQ(FobRadio(c.value), c.fob) << c.value.value_or(-99);
    }
}

TEST(V5DialectTest, PairCodesAreNonNegativeThirtyTwoBitNumbers) {
    EXPECT_EQ(ParsePairCode("4711").value_or(-1), 4711);
    EXPECT_EQ(ParsePairCode("0").value_or(-1), 0);
    EXPECT_EQ(ParsePairCode("2147483647").value_or(-1), 2147483647);
    // 2147483648 is one past the signed 32-bit maximum, and 4294967296 would turn into 0 if cut to
    // 32 bits. The last entry would smuggle a second command into the line.
    for (const char* bad : {"-1", "2147483648", "4294967296", "", "12a", "1,2", "1\r\n$V2,RFSWITCH,FOB,ANY"})
        EXPECT_FALSE(ParsePairCode(bad)) << bad;
    EXPECT_EQ(PairLine(4711), "$V2,RFSWITCH,PAIR,4711\r\n");
}

// Text before the $V2 is skipped. A missing value still makes a valid reply, but a missing keyword
// makes none.
TEST(V5DialectTest, Replies) {
    auto r = ParseReply("xx$V2,ACK,RFSWITCH,FOB,3");
    ASSERT_TRUE(r);
    EXPECT_TRUE(r->acknowledged);
    EXPECT_EQ(r->keyword, "FOB");
    EXPECT_EQ(r->value.value_or(""), "3");
    r = ParseReply("$V2,ACK,RFSWITCH,PAIR");
    ASSERT_TRUE(r);
    EXPECT_FALSE(r->value);
    r = ParseReply("$V2,NAK,RFSWITCH,SWITCHING");
    ASSERT_TRUE(r);
    EXPECT_FALSE(r->acknowledged);
    EXPECT_FALSE(ParseReply("$V2,ACK,RFSWITCH"));
}

// Only the value after PAIR is replaced, in commands and replies alike; the line ending and the
// values of other keywords stay.
TEST(V5DialectTest, PairCodeIsMaskedInTheLog) {
    EXPECT_EQ(MaskSecrets("$V2,RFSWITCH,PAIR,4711\r\n"), "$V2,RFSWITCH,PAIR,****\r\n");
    EXPECT_EQ(MaskSecrets("$V2,ACK,RFSWITCH,PAIR,4711"), "$V2,ACK,RFSWITCH,PAIR,****");
    EXPECT_EQ(MaskSecrets("$V2,RFSWITCH,PAIR\r\n"), "$V2,RFSWITCH,PAIR\r\n");
    EXPECT_EQ(MaskSecrets("$V2,ACK,RFSWITCH,FOB,3"), "$V2,ACK,RFSWITCH,FOB,3");
}

}  // namespace
