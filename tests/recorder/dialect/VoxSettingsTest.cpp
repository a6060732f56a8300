/*
 * Covers the conversions between the recorder's VOX values and what a dialog shows: seconds to one
 * of eight steps and back to minutes, a level to its clamped value and icon, and a reply line to a
 * VoxReply. Values outside a range move to its nearer end, while numbers in a reply are passed on
 * unclamped.
 */
#include "recorder/dialect/VoxSettings.h"

#include <gtest/gtest.h>

#include "language/ids.h"
#include "platform/StringTable.h"

namespace {

using namespace recorder;

// The limits lie halfway between neighbouring steps, and a tie goes up. Between 120 and 300
// seconds the middle is 210, so 209 gives step 2 and 210 gives step 3. A value between steps is
// not preserved: 7000 comes back as 7200.
TEST(VoxSettings, DurationMapsToTheNearestStepAndBack) {
    // seconds from the recorder -> step -> seconds the dialog sends unchanged
    struct Case { int64_t seconds; int step; int sent; } cases[] = {
        {0, 1, 60},      {60, 1, 60},       {89, 1, 60},       {90, 2, 120},       {209, 2, 120},
        {210, 3, 300},   {300, 3, 300},     {449, 3, 300},     {450, 4, 600},      {1199, 4, 600},
        {1200, 5, 1800}, {2699, 5, 1800},   {2700, 6, 3600},   {5399, 6, 3600},    {5400, 7, 7200},
        {7000, 7, 7200}, {10799, 7, 7200},  {10800, 8, 14400}, {4000000000, 8, 14400},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(VoxStepForSeconds(c.seconds), c.step) << c.seconds;
        EXPECT_EQ(VoxStepMinutes(c.step) * 60, c.sent) << c.seconds;
    }
    EXPECT_EQ(VoxStepMinutes(0), 1);
    EXPECT_EQ(VoxStepMinutes(9), 240);
}

TEST(VoxSettings, StepTextsLevelsAndIcons) {
    // The unit words come from the string table, so they must be set before VoxStepText is called.
    platform::SetResString(ids::IDS_HOUR, "hour");
    platform::SetResString(ids::IDS_HOURS, "hours");
    platform::SetResString(ids::IDS_MINUTE, "minute");
    platform::SetResString(ids::IDS_MINUTES, "minutes");
    const char* texts[] = {"1 minute", "2 minutes", "5 minutes", "10 minutes", "30 minutes", "1 hour", "2 hours",
                           "4 hours"};
    for (int step = 1; step <= 8; ++step) EXPECT_EQ(VoxStepText(step), texts[step - 1]) << step;

    EXPECT_EQ(ClampVoxLevel(5), 10);
    EXPECT_EQ(ClampVoxLevel(95), 90);
    EXPECT_EQ(ClampVoxLevel(50), 50);
    // The largest unsigned 32-bit value must stay large: taken as -1 it would clamp to 10.
    EXPECT_EQ(ClampVoxLevel(4294967295LL), 90);
    EXPECT_EQ(VoxLevelIcon(10), 191);
    EXPECT_EQ(VoxLevelIcon(35), 191);
    EXPECT_EQ(VoxLevelIcon(36), 192);
    EXPECT_EQ(VoxLevelIcon(50), 192);
    EXPECT_EQ(VoxLevelIcon(65), 192);
    EXPECT_EQ(VoxLevelIcon(66), 193);
}

TEST(VoxSettings, RepliesWithAndWithoutValues) {
    // Values count only when both fields are there, so "ON,300" yields neither, while "ON,," has
    // two empty fields and reads as zeros. The state must be the whole word in either case, hence
    // ONCE is not on.
    struct Case { const char* line; bool on, hasValues; uint32_t seconds, level; } cases[] = {
        {"$V2,ACK,VOX,ON,300,50", true, true, 300, 50},
        {"$V2,ACK,VOX,on,300,50", true, true, 300, 50},
        {"$V2,ACK,VOX,OFF,7000,5", false, true, 7000, 5},
        {"noise$V2,ACK,VOX,ON,1,2", true, true, 1, 2},
        {"$V2,ACK,VOX,ON", true, false, 0, 0},
        {"$V2,ACK,VOX,ON,300", true, false, 0, 0},
        {"$V2,ACK,VOX", false, false, 0, 0},
        {"$V2,ACK,VOX,ONCE,1,1", false, true, 1, 1},
        {"$V2,ACK,VOX,ON,abc,-3", true, true, 0, 0},
        {"$V2,ACK,VOX,ON,,", true, true, 0, 0},
    };
    for (const auto& c : cases) {
        const VoxReply r = ParseVoxReply(c.line);
        EXPECT_EQ(r.on, c.on) << c.line;
        EXPECT_EQ(r.hasValues, c.hasValues) << c.line;
        EXPECT_EQ(r.durationSeconds, c.seconds) << c.line;
        EXPECT_EQ(r.level, c.level) << c.line;
    }
    EXPECT_EQ(VoxOnLine(7200, 90), "$V2,VOX,ON,7200,90\r\n");
}

}  // namespace
