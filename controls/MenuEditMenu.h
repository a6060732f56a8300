#pragma once
// The context menu of the program's edits: fixed English items, each
// greyed by the state of the edit and the clipboard.
#include <string>
#include <vector>

enum MenuEditCommand : int {
    MenuEditOpenLog = 1,
    MenuEditUndo = 3,
    MenuEditCut = 5,
    MenuEditCopy = 6,
    MenuEditPaste = 7,
    MenuEditDelete = 8,
    MenuEditSelectAll = 10,
};

struct MenuEditState {
    bool canUndo = false;
    bool hasSelection = false;
    bool clipboardHasText = false;
    bool textEmpty = true;
};

struct MenuEditItem {
    int id = 0;  // 0: a separator
    std::string text;
    bool enabled = false;
};

// With openLog the menu starts with "Open Log" (always enabled); without it
// it is the plain edit menu.
std::vector<MenuEditItem> BuildMenuEditItems(const MenuEditState& state, bool openLog);
