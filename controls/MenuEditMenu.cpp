/*
 * Turns one fixed table of rows into the context menu's items, each enabled or greyed from the
 * state passed in; nothing is kept between calls.
 */
#include "controls/MenuEditMenu.h"

namespace {

struct Row {
    int id;
    const char* text;
    bool MenuEditState::*needs;  // null: always enabled
    bool needsText;              // enabled only when the edit holds text
};

const Row kRows[] = {
    {MenuEditOpenLog, "Open Log", nullptr, false},
    {0, "", nullptr, false},
    {MenuEditUndo, "Undo", &MenuEditState::canUndo, false},
    {0, "", nullptr, false},
    {MenuEditCut, "Cut", &MenuEditState::hasSelection, false},
    {MenuEditCopy, "Copy", &MenuEditState::hasSelection, false},
    {MenuEditPaste, "Paste", &MenuEditState::clipboardHasText, false},
    {MenuEditDelete, "Delete", &MenuEditState::hasSelection, false},
    {0, "", nullptr, false},
    {MenuEditSelectAll, "Select All", nullptr, true},
};

}  // namespace

std::vector<MenuEditItem> BuildMenuEditItems(const MenuEditState& state, bool openLog) {
    std::vector<MenuEditItem> items;
    for (const Row& row : kRows) {
        // Without openLog the list is still empty at the first two rows, so "Open Log" and the
        // separator under it are both dropped. Later separators stay, because "Undo" is in the
        // list by then.
        if (!openLog && items.empty() && (row.id == MenuEditOpenLog || row.id == 0))
            continue;
        bool enabled = row.id != 0;
        if (row.needs)
            enabled = state.*row.needs;
        if (row.needsText)
            enabled = !state.textEmpty;
        items.push_back({row.id, row.text, enabled});
    }
    return items;
}
