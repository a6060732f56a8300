/*
 * Checks the conversion between local calendar time and UTC seconds in both directions under a
 * fixed zone. The fixture sets the zone before each test body, so results do not depend on the
 * machine's own setting.
 */
#include "platform/LocalTime.h"

#include <gtest/gtest.h>

#include "tests/platform/ScopedTimeZone.h"

namespace {

// POSIX zone rules need no zone database: central Europe with its summer time.
constexpr const char* kCentralEurope = "CET-1CEST,M3.5.0,M10.5.0/3";

class LocalTimeTest : public ::testing::Test {
protected:

    static int64_t Utc(int y, int mo, int d, int h, int mi, int s) {
        int64_t seconds = 0;
        // Success is returned apart from the seconds, because -1 is also a valid time.
        EXPECT_TRUE(platform::LocalToUtcSeconds(y, mo, d, h, mi, s, seconds));
        return seconds;
    }

private:
    platform_test::ScopedTimeZone m_tz{kCentralEurope};
};

TEST_F(LocalTimeTest, LocalTimesFollowTheZoneRulesOnBothSidesOfTheChange) {
    // 2024-03-31: clocks go from 02:00 CET to 03:00 CEST.
    EXPECT_EQ(Utc(2024, 1, 15, 12, 0, 0), 1705316400);   // 11:00 UTC
    EXPECT_EQ(Utc(2024, 7, 15, 12, 0, 0), 1721037600);   // 10:00 UTC
    // 01:00 CET is 00:00 UTC and 03:00 CEST is 01:00 UTC, so two hours on the clock are one hour
    // of time.
    EXPECT_EQ(Utc(2024, 3, 31, 3, 0, 0) - Utc(2024, 3, 31, 1, 0, 0), 3600);
    EXPECT_EQ(Utc(2024, 3, 31, 12, 0, 0) - Utc(2024, 3, 30, 12, 0, 0), 23 * 3600);
}

TEST_F(LocalTimeTest, SecondsComeBackAsTheLocalDateAndTime) {
    for (const int64_t seconds : {int64_t{1705316400}, int64_t{1721037600}, int64_t{0}, int64_t{-1}}) {
        std::tm local{};
        ASSERT_TRUE(platform::UtcSecondsToLocal(seconds, local));
        EXPECT_EQ(Utc(local.tm_year + 1900, local.tm_mon + 1, local.tm_mday, local.tm_hour, local.tm_min,
                      local.tm_sec),
                  seconds);
    }
    std::tm local{};
    ASSERT_TRUE(platform::UtcSecondsToLocal(1721037600, local));
    EXPECT_EQ(local.tm_hour, 12);
    EXPECT_EQ(local.tm_isdst, 1);
}

TEST_F(LocalTimeTest, OneSecondBeforeTheEpochIsNotAFailure) {
    // This inner zone overrides the fixture's and is destroyed before it.
    platform_test::ScopedTimeZone utc("UTC0");
    EXPECT_EQ(Utc(1969, 12, 31, 23, 59, 59), -1);
}

}  // namespace
