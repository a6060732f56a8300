/*
 * Checks the timer list's limit of ten, the joining of date and time into one start, and the text
 * shown for a timer.
 */
#include "recorder/dialogs/RecTimerList.h"

#include <gtest/gtest.h>

namespace {

TEST(RecTimerListTest, TenTimersAtMostEachWithItsText) {
    recorder::RecTimerList list;
    const DateTime day(2024, 5, 17), time = DateTime::TimeOfDay(10, 20, 30);
    for (int i = 0; i < 10; ++i) ASSERT_TRUE(list.AddTimer(day, time, i, 0, 0)) << i;
    EXPECT_TRUE(list.IsFull());
    EXPECT_FALSE(list.AddTimer(day, time, 1, 0, 0));
    EXPECT_EQ(list.Count(), 10);
    EXPECT_EQ(list.GetTimer(3)->index, 3);
    EXPECT_EQ(list.GetTimer(3)->start, DateTime(2024, 5, 17, 10, 20, 30));
    EXPECT_EQ(list.GetTimer(10), nullptr);
    list.RemoveTimer(0);
    EXPECT_FALSE(list.IsFull());
    // The list has room again after the removal, so this refusal is due to the negative index and
    // not to the limit.
    EXPECT_FALSE(list.AddTimer(day, time, -1, 0, 0));

    recorder::RecTimerItem item;
    item.start = DateTime(2024, 5, 17, 10, 20, 30);
    // 90123 seconds in all.
    item.durationSeconds = 25 * 3600 + 2 * 60 + 3;
    // Hours are counted in full: 25 hours are not one hour of a second day.
    EXPECT_EQ(recorder::RecTimerList::ItemText(item), "Fri, 17 May 2024, 10:20:30 for 25 hours, 02 mins, 03 secs");
}

}  // namespace
