/*
 * Checks that stepping through a list of labelled values stops at its first and last position, and
 * that looking up a value outside the list yields none.
 */
#include "controls/LabelledValueSpinModel.h"

#include <gtest/gtest.h>

namespace {

TEST(LabelledValueSpinModelTest, ArrowsStopAtTheEnds) {
    LabelledValueSpinModel m;
    for (int i = 0; i < 8; ++i)
        m.AddItem(100 + i, L"item " + std::to_wstring(i));
    // With positions 0 to 7, 6 + 5 would be 11 and is held at 7, while 2 - 9 would be -7 and is
    // held at 0.
    const struct {
        int pos;
        int delta;
        int next;
    } cases[] = {{7, 1, 7}, {0, -1, 0}, {3, 1, 4}, {3, -1, 2}, {6, 5, 7}, {2, -9, 0}, {5, 0, 5}};
    for (const auto& c : cases)
        EXPECT_EQ(m.Step(c.pos, c.delta), c.next) << c.pos << " " << c.delta;
    EXPECT_EQ(m.ValueAt(7), 107);
    EXPECT_EQ(m.LabelAt(0), L"item 0");
    EXPECT_FALSE(m.ValueAt(8).has_value());
    EXPECT_FALSE(m.ValueAt(-1).has_value());
}

TEST(LabelledValueSpinModelTest, EmptyListStaysAtZero) {
    LabelledValueSpinModel m;
    EXPECT_EQ(m.Step(0, 1), 0);
    EXPECT_EQ(m.Step(0, -1), 0);
    EXPECT_FALSE(m.ValueAt(0).has_value());
}

}  // namespace
