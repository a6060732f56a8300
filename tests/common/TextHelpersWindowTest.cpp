/*
 * Checks a menu search by label and the joining of a date with a time, using real wx objects. The
 * included environment header starts wxWidgets before the tests run, which the menus need.
 */
#include "common/TextHelpersWindow.h"

#include <gtest/gtest.h>

#include <wx/menu.h>

#include "tests/common/WxGuiEnvironment.h"

namespace {

TEST(FindMenuItemByTextTest, MatchesTheLabelExactly) {
    wxMenu menu;
    menu.Append(100, "&Open\tCtrl+O");
    menu.AppendSeparator();
    menu.Append(101, "Close");
    menu.Append(102, "close");
    menu.Append(103, wxString::FromUTF8("Zähler"));
    // The menu takes ownership of the submenu and deletes it.
    menu.AppendSubMenu(new wxMenu, "&Recent");

    // The result is a position in the menu, not a command id. The separator takes position 1, so
    // "Close" is at 2. The label has to match in full, with its '&', its shortcut text and its
    // case; a null menu gives -1 like a missing label.
    EXPECT_EQ(FindMenuItemByText(&menu, "&Open\tCtrl+O"), 0);
    EXPECT_EQ(FindMenuItemByText(&menu, "Open"), -1);
    EXPECT_EQ(FindMenuItemByText(&menu, "&Open"), -1);
    EXPECT_EQ(FindMenuItemByText(&menu, "Close"), 2);
    EXPECT_EQ(FindMenuItemByText(&menu, "close"), 3);
    EXPECT_EQ(FindMenuItemByText(&menu, "Zähler"), 4);
    EXPECT_EQ(FindMenuItemByText(&menu, "&Recent"), 5);
    EXPECT_EQ(FindMenuItemByText(&menu, "Missing"), -1);
    EXPECT_EQ(FindMenuItemByText(nullptr, "Close"), -1);
}

TEST(FindMenuItemByTextTest, FirstOfEqualLabelsWins) {
    wxMenu menu;
    menu.Append(200, "A");
    menu.Append(201, "Same");
    menu.Append(202, "Same");
    EXPECT_EQ(FindMenuItemByText(&menu, "Same"), 1);
}

TEST(CombineDateTimeTest, TakesDateFromOneAndTimeFromTheOther) {
    // The two inputs differ in every part, so a part taken from the wrong one shows in the result.
    const wxDateTime date(17, wxDateTime::Jul, 2023, 23, 59, 58);
    const wxDateTime time(1, wxDateTime::Jan, 2000, 8, 30, 15);
    wxDateTime out;
    ASSERT_TRUE(CombineDateTime(out, date, time));
    EXPECT_EQ(out, wxDateTime(17, wxDateTime::Jul, 2023, 8, 30, 15));
    EXPECT_EQ(out.GetHour(wxDateTime::Local), 8);
    EXPECT_EQ(out.GetDay(wxDateTime::Local), 17);
}

TEST(CombineDateTimeTest, InvalidPickerValueIsRefused) {
    const wxDateTime kept(2, wxDateTime::Feb, 2022, 3, 4, 5);
    const wxDateTime good(5, wxDateTime::May, 2024, 10, 0, 0);
    // Starts from a valid value to show that a refusal, whichever argument is invalid, leaves out
    // unchanged.
    wxDateTime out = kept;
    EXPECT_FALSE(CombineDateTime(out, wxInvalidDateTime, good));
    EXPECT_FALSE(CombineDateTime(out, good, wxInvalidDateTime));
    EXPECT_EQ(out, kept);
}

}  // namespace
