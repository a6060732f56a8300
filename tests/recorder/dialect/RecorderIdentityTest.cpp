/*
 * Exercises the helpers that turn a recorder's own texts into facts about it: device kind, family,
 * firmware level, flash size and clock deviation. Most of them answer unusable text with a neutral
 * value such as none or zero, while the number readers report failure.
 */
#include "recorder/dialect/RecorderIdentity.h"

#include <gtest/gtest.h>

namespace {

using namespace recorder;

TEST(RecorderIdentity, KindFromTheTypeText) {
    struct Case { const char* text; int kind; } cases[] = {
        {"", DeviceNone},     {"XYZ", DeviceNone},  {"T2", DeviceT2},     {"V2U", DeviceV2U},
        {"V2+", DeviceV2Plus}, {"V3+", DeviceV3Plus}, {"V3C", DeviceV3C}, {"W2P", DeviceW2P},
        {"Q1", DeviceQ1},     {"SnF", DeviceSnF},   {"V5RF", DeviceV5RF}, {"Q2", DeviceQ2},
        {"V5RFT2", DeviceT2},  // substrings in table order: the first match wins
    };
    for (const auto& c : cases) EXPECT_EQ(DeviceKindFromTypeText(c.text), c.kind) << c.text;
}

TEST(RecorderIdentity, FamilyFromTheId) {
    // A leading space and lower case do not matter, and the text after the family code is ignored.
    EXPECT_EQ(RecorderFamilyFromId(" v3-01234"), FamilyV3);
    EXPECT_EQ(RecorderFamilyFromId("T2-1"), FamilyT2);
    EXPECT_EQ(RecorderFamilyFromId("V4"), FamilyV4);
    EXPECT_EQ(RecorderFamilyFromId("X2-1"), FamilyNone);
    EXPECT_EQ(RecorderFamilyFromId(""), FamilyNone);
    EXPECT_EQ(RecorderFamilyName(FamilyV5), "V5");
    // A number that belongs to no family has an empty name.
    EXPECT_EQ(RecorderFamilyName(3), "");
}

TEST(RecorderIdentity, PagesAsMegabytes) {
    EXPECT_EQ(FormatPagesAsMB(0), "0.0 MB");
    // 2048 pages make 1.0 MB, so a page counts as 512 bytes here.
    EXPECT_EQ(FormatPagesAsMB(2048), "1.0 MB");
    EXPECT_EQ(FormatPagesAsMB(3072), "1.5 MB");
}

TEST(RecorderIdentity, WholeNumbers) {
    unsigned short s = 7;
    EXPECT_TRUE(IsWholeUShort(&s, " 528 "));
    EXPECT_EQ(s, 528);
    s = 7;
    for (const char* bad : {"", "abc", "12x", "65536", "-1", "1.5"}) {
        EXPECT_FALSE(IsWholeUShort(&s, bad)) << bad;
        // A failed read must leave the target as it was, so a caller can keep a preset value.
        EXPECT_EQ(s, 7) << bad;
    }
    uint32_t l = 0;
    EXPECT_TRUE(IsWholeULong(&l, "4294967295"));
    EXPECT_EQ(l, 4294967295u);
    EXPECT_FALSE(IsWholeULong(&l, "4294967296"));
}

TEST(RecorderIdentity, ExtendedFirmware) {
    // For V2 at 0.4.0 the letter decides: e is too early, f is enough, and no letter passes. For
    // V3 the step lies between 0.017 and 0.018, and a bare "V3" does not pass.
    struct Case { const char* firmware; bool extended; } cases[] = {
        {"V2 0.4.0e,20090101", false}, {"V2 0.4.0f,20090101", true}, {"V2 0.4.0", true},
        {"V2 0.4", true},  // a missing third number counts as 1
        {"V2 0.5.0a", true},           {"V2 1.0.0a", true},          {"V3 0.017,20100301", false},
        {"V3 0.018,20100301", true},   {"V3", false},                {"Q1 1.0", true},
        {"", true},
    };
    for (const auto& c : cases) EXPECT_EQ(IsExtendedFirmware(c.firmware), c.extended) << c.firmware;
}

TEST(RecorderIdentity, FlashReply) {
    // Each chip gives its number, then device and maker code in hex of either case. Two equal
    // chips add up, here 512 MB each.
    auto two = ParseFlashReply("$V2,ACK,FLASH,0,dc,ec,1,DC,EC");
    EXPECT_TRUE(two.counted);
    EXPECT_EQ(two.totalMB, 1024u);
    EXPECT_EQ(two.eraseBlocks, 8192u);
    EXPECT_EQ(two.makerCode, 0xECu);
    EXPECT_EQ(two.deviceCode, 0xDCu);

    // The first chip reads 00, so size and maker come from the second.
    auto firstZero = ParseFlashReply("$V2,ACK,FLASH,0,00,00,1,79,98");
    EXPECT_EQ(firstZero.totalMB, 128u);
    EXPECT_EQ(firstZero.makerCode, 0x98u);

    // A device code without its maker code is not a counted chip.
    EXPECT_FALSE(ParseFlashReply("$V2,ACK,FLASH,0,DC").counted);
    EXPECT_FALSE(ParseFlashReply("$V2,ACK,FLASH").counted);
    EXPECT_EQ(ParseFlashReply("$V2,ACK,FLASH,0,ZZ,EC").totalMB, 0u);
}

TEST(RecorderIdentity, ClockCheckAllowsSixtySeconds) {
    // The limit is inclusive and works both ways: 60 seconds off passes, while 61 ahead or 61
    // behind does not.
    EXPECT_FALSE(IsClockOff(1060, 1000));
    EXPECT_TRUE(IsClockOff(1061, 1000));
    EXPECT_TRUE(IsClockOff(939, 1000));
}

}  // namespace
