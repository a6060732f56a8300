/*
 * Runs the clash check on timer rows written in local time, under a fixed time zone and a fixed
 * present moment, so the results do not depend on the machine or the day. Row fills a settings
 * row, Local turns wall time into the UTC seconds the check takes, and the check returns a
 * verdict, a row with a bad period and the clashing pairs. The interval classes are also tried
 * directly with small second counts. The reporting test swaps in a scripted prompt and its own
 * strings, and removes both at its end.
 */
#include "storeforward/px1/PX1TimerClash.h"

#include <gtest/gtest.h>

#include "language/ids.h"
#include "platform/LocalTime.h"
#include "platform/Prompt.h"
#include "platform/StringTable.h"
#include "tests/platform/ScopedTimeZone.h"

namespace {

using namespace px1;

// Central European time with its summer time, by rule (no zone database needed).
constexpr const char* kZone = "CET-1CEST,M3.5.0,M10.5.0/3";

class PX1TimerClashTest : public ::testing::Test {
    // Set before the members below are worked out.
    platform_test::ScopedTimeZone m_tz{kZone};

protected:
    PX1TimerClashTest() = default;

    static int64_t Local(int y, int mo, int d, int h, int mi, int s = 0) {
        int64_t seconds = 0;
        EXPECT_TRUE(platform::LocalToUtcSeconds(y, mo, d, h, mi, s, seconds));
        return seconds;
    }
    // row counts from 0, while the check and its messages count from 1. The start is split because
    // the settings hold date and time of day apart; a repeat of 0 makes a one-shot.
    static void Row(PX1Settings& s, int row, DateTime start, int interval, uint32_t repeat = 0) {
        PX1TimerRow& r = s.timers[static_cast<size_t>(row)];
        r.date = DateTime(start.Year(), start.Month(), start.Day());
        r.time = DateTime::TimeOfDay(start.Hour(), start.Minute(), start.Second());
        r.intervalIndex = interval;
        r.repeatSeconds = repeat;
    }

    // Wednesday 15 May 2024, noon.
    const int64_t now = Local(2024, 5, 15, 12, 0);
};

TEST_F(PX1TimerClashTest, RowsClashOnlyWhenTheyRecordAtTheSameTime) {
    constexpr int k15m = 1, k1h = 4, k2h = 5;
    const struct {
        const char* name;
        std::function<void(PX1Settings&)> rows;
        bool ok;
        // The row, counted from 1, whose repeat is shorter than its recording, or 0 for none.
        int badPeriodId;
        size_t pairs;
    } cases[] = {
        {"intervals that only touch",
         [](PX1Settings& s) {
             // The end is exclusive: 08:00 plus one hour stops at 09:00, exactly where the next
             // row starts.
             Row(s, 0, {2024, 5, 16, 8, 0, 0}, k1h);
             Row(s, 1, {2024, 5, 16, 9, 0, 0}, k15m);
         },
         true, 0, 0},
        {"one second of overlap",
         [](PX1Settings& s) {
             Row(s, 0, {2024, 5, 16, 8, 0, 0}, k1h);
             Row(s, 1, {2024, 5, 16, 8, 59, 59}, k15m);
         },
         false, 0, 1},
        {"repeating more often than recording",
         [](PX1Settings& s) {
             // Row 2 would record for 7200 seconds every 3600. Both rows start at 08:00, yet no
             // pair is reported alongside the bad period.
             Row(s, 0, {2024, 5, 16, 8, 0, 0}, k1h);
             Row(s, 2, {2024, 5, 16, 8, 0, 0}, k2h, 3600);
         },
         false, 3, 0},
        {"a row without a duration takes no part",
         [](PX1Settings& s) {
             Row(s, 0, {2024, 5, 16, 8, 0, 0}, k1h);
             Row(s, 1, {2024, 5, 16, 8, 0, 0}, 0);
         },
         true, 0, 0},
        {"a daily row from last week meets tomorrow's one-shot",
         [](PX1Settings& s) {
             // Eight periods of 86400 seconds after 8 May bring the row to 16 May, 10:00 to 11:00,
             // which covers 10:30.
             Row(s, 0, {2024, 5, 8, 10, 0, 0}, k1h, 86400);
             Row(s, 1, {2024, 5, 16, 10, 30, 0}, k15m);
         },
         false, 0, 1},
        {"a one-shot wholly in the past",
         [](PX1Settings& s) {
             // Row 0 ended at 11:00, an hour before now, and row 1 starts exactly at now; the
             // finished row must not count as meeting it.
             Row(s, 0, {2024, 5, 15, 10, 0, 0}, k1h);
             Row(s, 1, {2024, 5, 15, 12, 0, 0}, k1h);
         },
         true, 0, 0},
        {"three rows at once, each pair once",
         [](PX1Settings& s) {
             // The hours end at 09:00, 09:10 and 09:20, so rows 0 and 3, 0 and 4, and 3 and 4
             // overlap: three pairs.
             Row(s, 0, {2024, 5, 16, 8, 0, 0}, k1h);
             Row(s, 3, {2024, 5, 16, 8, 10, 0}, k1h);
             Row(s, 4, {2024, 5, 16, 8, 20, 0}, k1h);
         },
         false, 0, 3},
    };
    for (const auto& c : cases) {
        PX1Settings s;
        c.rows(s);
        const ClashCheckResult r = CheckTimerClashes(s, now);
        EXPECT_EQ(r.ok, c.ok) << c.name;
        EXPECT_EQ(r.badPeriodId, c.badPeriodId) << c.name;
        EXPECT_EQ(r.pairs.size(), c.pairs) << c.name;
        // A pair counts as repeated in either order, so (a, b) and (b, a) are the same clash.
        for (size_t i = 0; i < r.pairs.size(); ++i)
            for (size_t j = i + 1; j < r.pairs.size(); ++j)
                EXPECT_FALSE(r.pairs[i] == r.pairs[j] || (r.pairs[i].a == r.pairs[j].b && r.pairs[i].b == r.pairs[j].a));
    }
}

TEST_F(PX1TimerClashTest, TheChangeToSummerTimeIsTakenIntoAccount) {
    // 31 March 2024: 02:00 CET becomes 03:00 CEST. An hour from 01:30 runs
    // to 03:30 summer time, over a row at 03:15.
    PX1Settings s;
    // In UTC the hour runs from 00:30 to 01:30 and the second row starts at 01:15. Adding the hour
    // to the wall time would give 02:30 and miss the clash.
    Row(s, 0, {2024, 3, 31, 1, 30, 0}, 4);
    Row(s, 1, {2024, 3, 31, 3, 15, 0}, 1);
    const ClashCheckResult r = CheckTimerClashes(s, Local(2024, 3, 30, 12, 0));
    ASSERT_EQ(r.pairs.size(), 1u);

    // The repeat is a period of seconds: a daily row from before the change
    // falls an hour later in summer time (10:00 CET is 11:00 CEST).
    PX1Settings daily;
    Row(daily, 0, {2024, 3, 25, 10, 0, 0}, 2, 86400);
    // 10:00 summer time is 08:00 UTC, while the daily row starts at 09:00 UTC, so the short
    // recording is over before it. Moved to 11:00, it starts together with the daily row.
    Row(daily, 1, {2024, 4, 2, 10, 0, 0}, 1);
    EXPECT_TRUE(CheckTimerClashes(daily, Local(2024, 3, 30, 12, 0)).ok);
    Row(daily, 1, {2024, 4, 2, 11, 0, 0}, 1);
    EXPECT_FALSE(CheckTimerClashes(daily, Local(2024, 3, 30, 12, 0)).ok);
}

TEST_F(PX1TimerClashTest, IntervalClasses) {
    // Start 1000 and length 100 cover 1000 up to, not including, 1100. Asked in the middle, at
    // 1050, the one-shot reports what is left: 50 seconds from 1050.
    COneShotTimer once(1, 1000, 100);
    int64_t s = 0, r = 0;
    once.GetNextOccurrence(900, s, r);
    EXPECT_EQ(s, 1000);
    EXPECT_EQ(r, 100);
    once.GetNextOccurrence(1050, s, r);
    EXPECT_EQ(s, 1050);
    EXPECT_EQ(r, 50);
    once.GetNextOccurrence(1100, s, r);
    EXPECT_EQ(r, 0);
    EXPECT_TRUE(once.Overlaps(1099, 5));
    EXPECT_FALSE(once.Overlaps(1100, 5));
    EXPECT_FALSE(once.Overlaps(995, 5));

    // Start 0, period 3600 and length 600 give runs at 0 to 600, 3600 to 4200 and 7200 to 7800.
    // Unlike the one-shot, a query during a run skips to the next start.
    CPeriodicTimer hourly(2, 0, 3600, 600);
    hourly.GetNextOccurrence(1, s, r);
    EXPECT_EQ(s, 3600) << "a running occurrence is not reported";
    hourly.GetNextOccurrence(-5000, s, r);
    EXPECT_EQ(s, 0);
    // 7000 plus 300 reaches 7300, past the start at 7200; 3000 plus 600 below only touches 3600.
    EXPECT_TRUE(hourly.Overlaps(7000, 300));
    EXPECT_TRUE(hourly.Overlaps(7799, 1));
    EXPECT_FALSE(hourly.Overlaps(7800, 10));
    EXPECT_FALSE(hourly.Overlaps(3000, 600));
    EXPECT_TRUE(hourly.IsPeriodValid());
    EXPECT_FALSE(CPeriodicTimer(3, 0, 599, 600).IsPeriodValid());
    EXPECT_FALSE(COneShotTimer(4, 0, 0).IsValid());
    EXPECT_TRUE(IsNewClashPair({{1, 2}}, 1, 3));
    EXPECT_FALSE(IsNewClashPair({{1, 2}}, 2, 1));
}

TEST_F(PX1TimerClashTest, AFailedCheckIsReportedInOneMessage) {
    platform::SetResString(ids::IDS_PX1_CLASH_HEADER, "Clash (now %s):\n");
    platform::SetResString(ids::IDS_PX1_CLASH_PAIR, "%d with %d\n");
    platform::SetResString(ids::IDS_PX1_CLASH_FOOTER, "Fix them.");
    platform::SetResString(ids::IDS_PX1_CLASH_TITLE, "Timer Schedule");
    platform::SetResString(ids::IDS_PX1_PERIOD_TOO_SHORT, "Timer %d repeats too often.");
    platform::ScriptedPrompt prompt;
    // The global prompt now points at a local object, so it has to be reset before this test
    // returns.
    platform::SetPrompt(&prompt);

    PX1Settings s;
    Row(s, 0, {2024, 5, 16, 8, 0, 0}, 4);
    Row(s, 1, {2024, 5, 16, 8, 30, 0}, 4);
    EXPECT_FALSE(CheckTimerClashesAndReport(s, now));
    // Two hours of recording against a repeat of 3600 seconds: this time the message is about the
    // period, not the clash.
    Row(s, 1, {2024, 5, 16, 8, 0, 0}, 5, 3600);
    EXPECT_FALSE(CheckTimerClashesAndReport(s, now));
    Row(s, 1, {2024, 5, 16, 9, 0, 0}, 4);
    EXPECT_TRUE(CheckTimerClashesAndReport(s, now));
    // Three checks but two messages: the last one passes, as 09:00 only touches the first row's
    // end, and shows nothing.
    ASSERT_EQ(prompt.History().size(), 2u);
    EXPECT_EQ(prompt.History()[0].text, "Clash (now 20240515 12:00):\n1 with 2\nFix them.");
    EXPECT_EQ(prompt.History()[0].caption, "Timer Schedule");
    EXPECT_EQ(prompt.History()[0].style, platform::MB_OK | platform::MB_ICONINFORMATION);
    EXPECT_EQ(prompt.History()[1].text, "Timer 2 repeats too often.");
    platform::SetPrompt(nullptr);
    platform::ClearStringTable();
}

}  // namespace
