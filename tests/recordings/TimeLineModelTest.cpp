/*
 * Checks the model behind a time line: ticks as pixel offsets within a clock-time span, and the
 * left, centre and right texts in elapsed or clock mode. SetElapsedLength takes milliseconds,
 * while SetStartTime and SetEnd switch to clock times, so the order of the setters decides which
 * texts come out.
 */
#include "recordings/TimeLineModel.h"

#include <gtest/gtest.h>

#include <clocale>

namespace recordings {
namespace {

TEST(TimeLineModelTest, TicksOfNinetyMinutesFromTwentyPastTen)
{
    TimeLineModel m;
    m.SetStartTime(DateTime(2024, 5, 17, 10, 20, 0));
    m.SetEnd(DateTime(2024, 5, 17, 11, 50, 0));
    EXPECT_EQ(5400, m.SpanSeconds());
    const TimeLineTicks t = m.Ticks(400);
    // 11:00 lies 2400 s in: 2400 x 400 / 5400 = 177.7, cut to 177. Quarters start at 10:30, 600 s
    // in, at 44 and follow 900 s apart.
    EXPECT_EQ(std::vector<int>({177}), t.hours);
    EXPECT_EQ(std::vector<int>({44, 111, 177, 244, 311, 377}), t.quarters);
    EXPECT_TRUE(t.fives.empty());  // 400 x 60 / 5400 is not above 5
    EXPECT_FALSE(ComputeTimeLineTicks(4000, 5400, 2400).fives.empty());
}

TEST(TimeLineModelTest, AnEmptySpanDrawsNoTicks)
{
    TimeLineModel m;
    EXPECT_EQ(0, m.SpanSeconds());
    const TimeLineTicks t = m.Ticks(400);
    EXPECT_TRUE(t.hours.empty() && t.quarters.empty() && t.fives.empty());
    m.SetStartTime(DateTime(2024, 5, 17, 10, 20, 0));  // the end follows the start
    EXPECT_TRUE(m.Ticks(400).quarters.empty());
    EXPECT_TRUE(ComputeTimeLineTicks(400, -5, 0).hours.empty());
    EXPECT_TRUE(m.LeftText() == m.RightText());
}

TEST(TimeLineModelTest, TextsOfBothModes)
{
    // Weekday and month names depend on the locale.
    std::setlocale(LC_TIME, "C");
    TimeLineModel m;
    EXPECT_EQ("", m.LeftText());
    EXPECT_EQ("", m.CentreText());
    m.SetElapsedLength(3725400);
    EXPECT_EQ("00:00:00", m.LeftText());
    EXPECT_EQ("1:02:05", m.RightText());
    EXPECT_EQ("", m.CentreText());
    EXPECT_TRUE(m.SetPositionSpan(61499));
    EXPECT_EQ("0:01:01", m.CentreText());
    EXPECT_FALSE(m.SetPositionSpan(61499));

    m.SetStartTime(DateTime(2024, 5, 17, 10, 20, 30));
    m.SetEnd(DateTime(2024, 5, 17, 11, 0, 0));
    EXPECT_TRUE(m.IsTimeMode());
    EXPECT_EQ("10:20:30, Fri ", m.LeftText());
    EXPECT_EQ("11:00:00, Fri ", m.RightText());
    EXPECT_EQ("Fri, 17 May 2024, 10:20:30 ", m.CentreText());
    // The position already stands at the start time, so nothing changes.
    EXPECT_FALSE(m.SetPositionTime(DateTime(2024, 5, 17, 10, 20, 30)));
    EXPECT_TRUE(m.SetPositionTime(DateTime(2024, 5, 17, 10, 40, 0)));
    EXPECT_FALSE(m.SetPositionTime(DateTime(2024, 5, 17, 10, 40, 0)));
    EXPECT_EQ(1200, FirstHourOffset(DateTime(2024, 5, 17, 10, 40, 0)));
    // Rounded to the nearest second: 3599.5 s gives 3600, while 61.499 s above gives 61.
    EXPECT_EQ("1:00:00", FormatElapsed(3599500));
}

}  // namespace
}  // namespace recordings
