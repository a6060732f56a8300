/*
 * Follows the recorder's clock through its three uses: parsed from a date and a time field,
 * written back as a command line, and carried forward on screen by the elapsed milliseconds. A
 * moment that is invalid or out of range comes out as an empty result, an empty text or an invalid
 * DateTime, depending on the function.
 */
#include "recorder/dialect/RecorderClock.h"

#include <gtest/gtest.h>

namespace {

using namespace recorder;

TEST(RecorderClock, ReadsOnlyRealMomentsInTheirExactForm) {
    const auto clock = ParseRecorderClock("20240229", "235959");
    ASSERT_TRUE(clock);
    EXPECT_EQ(*clock, DateTime(2024, 2, 29, 23, 59, 59));
    // Field lengths are exact and each character must be a digit: "2024O517" has the letter O, and
    // a sign or a space is refused even where the length fits.
    for (const auto& [date, time] : std::initializer_list<std::pair<const char*, const char*>>{
             {"20230229", "120000"},  // no 29 February
             {"20241341", "120000"},  // month 13
             {"20240100", "120000"},  // day 0
             {"20240517", "240000"},  // hour 24
             {"20240517", "126000"},  // minute 60
             {"20240517", "120060"},  // second 60
             {"2024051", "120000"},   {"202405171", "120000"}, {"20240517", "12000"},
             {"2024O517", "120000"},  {"20240517", "+12000"},  {" 2024051", "120000"},
             {"", ""},                {"00000000", "000000"},
         })
        EXPECT_FALSE(ParseRecorderClock(date, time)) << date << " " << time;
}

TEST(RecorderClock, SetLineHoldsExactlyThePickedMoment) {
    EXPECT_EQ(ClockSetLine(DateTime(2031, 7, 4, 5, 6, 7)), "$V2,TIME,20310704,050607\r\n");
    EXPECT_EQ(ClockSetLine(DateTime(2000, 1, 1, 0, 0, 0)), "$V2,TIME,20000101,000000\r\n");
    // Both limits are inclusive. One second past this one, or one second before the year 2000,
    // gives no line to send.
    EXPECT_EQ(ClockSetLine(DateTime(9000, 1, 1, 0, 0, 0)), "$V2,TIME,90000101,000000\r\n");
    EXPECT_EQ(ClockSetLine(DateTime(9000, 1, 1, 0, 0, 1)), "");
    EXPECT_EQ(ClockSetLine(DateTime(1999, 12, 31, 23, 59, 59)), "");
    EXPECT_EQ(ClockSetLine(DateTime::Invalid()), "");
}

TEST(RecorderClock, RunningCopyFollowsTheElapsedTime) {
    const DateTime read(2024, 12, 31, 23, 59, 58);
    EXPECT_EQ(RunningClock(read, 0), read);
    // Part seconds are dropped, so the display moves on at 1000 ms and not before.
    EXPECT_EQ(RunningClock(read, 999), read);
    EXPECT_EQ(RunningClock(read, 1000), DateTime(2024, 12, 31, 23, 59, 59));
    // 58 + 5 seconds is 63, which carries through minute, hour, day, month and year.
    EXPECT_EQ(RunningClock(read, 5000), DateTime(2025, 1, 1, 0, 0, 3));
    EXPECT_EQ(ClockDateText(DateTime(2024, 5, 17, 10, 0, 5)), "Fri, 17 May 2024");
    EXPECT_EQ(ClockTimeText(DateTime(2024, 5, 17, 10, 0, 5)), "10:00:05");
    EXPECT_FALSE(RunningClock(DateTime::Invalid(), 5000).IsValid());
    EXPECT_EQ(ClockDateText(DateTime::Invalid()), "");
    EXPECT_TRUE(ComputerClockNow().IsValid());
}

}  // namespace
