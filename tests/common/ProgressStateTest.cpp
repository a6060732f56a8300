/*
 * Checks the percentage arithmetic behind a progress display, without any window.
 */
#include "common/ProgressState.h"

#include <gtest/gtest.h>

#include <limits>

namespace {

TEST(ProgressStateTest, PercentTable) {
    constexpr int kMax = std::numeric_limits<int>::max();
    constexpr int kMin = std::numeric_limits<int>::min();
    // Fractions are cut off, not rounded: 2 of 3 gives 66. The kMax rows would overflow if value *
    // 100 were computed in int.
    const struct {
        int value, total, percent;
    } cases[] = {
        {125, 250, 50}, {250, 250, 100}, {0, 250, 0},     {1, 3, 33},       {2, 3, 66},
        {999, 1000, 99}, {500, 0, 0},    {0, 0, 0},       {300, 250, 100},  {-5, 250, 0},
        {70000, 100, 100}, {kMax, 1, 100}, {kMin, 1, 0},  {kMax, kMax, 100}, {1, kMax, 0},
        {-50, -100, 50}, {50, -100, 0},
    };
    for (const auto& c : cases)
        EXPECT_EQ(ProgressState::PercentOf(c.value, c.total), c.percent) << c.value << "/" << c.total;
}

TEST(ProgressStateTest, KeepsTotalAndLastPercent) {
    ProgressState s;
    // With no total set yet, a position counts as 0 percent.
    EXPECT_EQ(s.SetPos(10), 0);
    s.SetTotal(1000);
    EXPECT_EQ(s.Total(), 1000);
    EXPECT_EQ(s.SetPos(505), 50);
    EXPECT_EQ(s.Percent(), 50);
}

}  // namespace
