/*
 * Checks the list of context menu items built from the state of an edit control: their order,
 * their texts and which of them are enabled. The tests set a few state flags at a time and look
 * items up by id. The second argument of the builder decides whether the Open Log item is
 * included.
 */
#include "controls/MenuEditMenu.h"

#include <gtest/gtest.h>

namespace {

// Returns the state of the first item with this id. A missing item is reported as a failure of its
// own, since the false returned could otherwise pass for a greyed item.
bool Enabled(const std::vector<MenuEditItem>& items, int id) {
    for (const auto& i : items)
        if (i.id == id)
            return i.enabled;
    ADD_FAILURE() << "no item " << id;
    return false;
}

TEST(MenuEditMenuTest, EmptyEditGreysWhatNeedsText) {
    const auto items = BuildMenuEditItems(MenuEditState{}, true);
    ASSERT_EQ(items.size(), 10u);
    // The entries with id 0 and an empty text divide the groups.
    const int ids[] = {1, 0, 3, 0, 5, 6, 7, 8, 0, 10};
    const char* texts[] = {"Open Log", "", "Undo", "", "Cut", "Copy", "Paste", "Delete", "", "Select All"};
    for (size_t i = 0; i < items.size(); ++i) {
        EXPECT_EQ(items[i].id, ids[i]);
        EXPECT_EQ(items[i].text, texts[i]);
    }
    EXPECT_TRUE(Enabled(items, MenuEditOpenLog));
    for (int id : {MenuEditUndo, MenuEditCut, MenuEditCopy, MenuEditPaste, MenuEditDelete, MenuEditSelectAll})
        EXPECT_FALSE(Enabled(items, id)) << id;
}

TEST(MenuEditMenuTest, EachItemFollowsItsCondition) {
    MenuEditState s;
    s.canUndo = true;
    auto items = BuildMenuEditItems(s, true);
    EXPECT_TRUE(Enabled(items, MenuEditUndo));
    EXPECT_FALSE(Enabled(items, MenuEditCut));

    s = {};
    s.hasSelection = true;
    // Select All depends on text being present, so this flag is changed along with the selection.
    s.textEmpty = false;
    items = BuildMenuEditItems(s, true);
    for (int id : {MenuEditCut, MenuEditCopy, MenuEditDelete, MenuEditSelectAll})
        EXPECT_TRUE(Enabled(items, id)) << id;
    EXPECT_FALSE(Enabled(items, MenuEditPaste));

    s = {};
    s.clipboardHasText = true;
    EXPECT_TRUE(Enabled(BuildMenuEditItems(s, true), MenuEditPaste));
}

TEST(MenuEditMenuTest, PlainEditMenuHasNoOpenLog) {
    const auto items = BuildMenuEditItems(MenuEditState{}, false);
    // Stops the test on an empty list, because calling front() on one is undefined.
    ASSERT_FALSE(items.empty());
    EXPECT_EQ(items.front().id, MenuEditUndo);
    for (const auto& i : items)
        EXPECT_NE(i.id, MenuEditOpenLog);
}

}  // namespace
