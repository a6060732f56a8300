/*
 * Checks the wizard's page order and summary list as plain objects, with no window. The path tests
 * ask for a target and then report the move themselves, since asking alone does not change the way
 * taken. The summary test ties each line to a page number, so that going back can remove the lines
 * of pages left behind.
 */
#include "storeforward/wizard/WizardPath.h"

#include <gtest/gtest.h>

#include "storeforward/wizard/WizardSummary.h"

namespace {

using wizard::WizardPath;

TEST(WizardPathTest, NextGoesToTheNeighbourOrJumpsAndBackRetracesTheWay) {
    WizardPath path(8);
    path.Start(0);
    EXPECT_FALSE(path.HasBack()) << "the first page has no Back";
    ASSERT_EQ(path.NextTarget(), 1);
    path.MovedForward(1);
    ASSERT_EQ(path.NextTarget(4), 4) << "a jump ahead";
    path.MovedForward(4);
    EXPECT_EQ(path.BackTarget(), 1) << "Back leads where the way came from, not to page 3";
    EXPECT_FALSE(path.Travelled(2));
    EXPECT_FALSE(path.Travelled(3));
    // With no argument the target is the neighbour, so the two moves lead from 4 to 5 and then to
    // 6.
    path.MovedForward(*path.NextTarget());
    path.MovedForward(*path.NextTarget());
    EXPECT_EQ(path.Path(), (std::vector<int>{0, 1, 4, 5, 6}));
    EXPECT_EQ(path.BackTarget(1), 1) << "a Back jump to a page on the way";
    // Page 3 was jumped over, so the request is ignored and the answer is the page before 6 on the
    // way.
    EXPECT_EQ(path.BackTarget(3), 5) << "a page off the way is no Back target";
    path.MovedBack(1);
    EXPECT_EQ(path.Path(), (std::vector<int>{0, 1}));
    EXPECT_FALSE(path.Travelled(4));
    // Page 7 is the last of eight, reached here by a jump from page 1.
    path.MovedForward(7);
    EXPECT_TRUE(path.IsLast(path.Current()));
    EXPECT_FALSE(path.HasNext()) << "Next on the last page finishes";
    EXPECT_FALSE(path.HasBack()) << "the last page shows Finish alone";
    EXPECT_FALSE(path.NextTarget().has_value());
}

TEST(WizardPathTest, AOnePageWizardHasNeitherBackNorNext) {
    WizardPath path(1);
    path.Start(0);
    EXPECT_FALSE(path.HasBack());
    EXPECT_FALSE(path.HasNext());
    // With no pages there is nothing to start on, so Start must leave the path unstarted.
    WizardPath none(0);
    none.Start(0);
    EXPECT_FALSE(none.Started());
}

TEST(WizardSummaryTest, SixLinesAtMostAndGoingBackTakesAPagesLineAway) {
    wizard::WizardSummary summary;
    for (int k = 0; k < 6; ++k)
        EXPECT_TRUE(summary.Add("line " + std::to_string(k), k));
    EXPECT_FALSE(summary.Add("seventh", 6));
    ASSERT_EQ(summary.Lines().size(), 6u);
    EXPECT_EQ(summary.Lines().back(), "line 5");

    // Back to page 2: its own line and those of pages no longer on the way go.
    summary.DropLines(2, [](int page) { return page > 2; });
    EXPECT_EQ(summary.Lines(), (std::vector<std::string>{"line 0", "line 1"}));
    // Two lines are left of six, so there is room again, and page 2 may add a line anew.
    EXPECT_TRUE(summary.Add("again", 2));
}

}  // namespace
