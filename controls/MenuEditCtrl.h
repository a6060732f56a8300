#pragma once
// CMenuEdit: an edit with the program's own context menu ("Open Log" and
// the edit commands, fixed English), which takes the place of the
// toolkit's. The helpers give the same menu to other edits.
#include <functional>
#include <vector>

#include <wx/event.h>
#include <wx/textctrl.h>

#include "controls/MenuEditMenu.h"

// Posted to the edit's parent by "Open Log".
wxDECLARE_EVENT(EVT_OPEN_LOG, wxCommandEvent);

// The edit's state for greying the menu; the clipboard is asked only when
// askClipboard is set.
MenuEditState ReadMenuEditState(wxTextCtrl& edit, bool askClipboard = true);
// Shows the menu at pos (screen coordinates, or wxDefaultPosition for the
// mouse position) and returns the chosen command, 0 when none.
int PopupMenuEditMenu(wxTextCtrl& edit, const std::vector<MenuEditItem>& items, const wxPoint& pos);
// Tests answer the menu in place of the user; an empty one restores the
// real menu.
using MenuEditPopup = std::function<int(wxTextCtrl& edit, const std::vector<MenuEditItem>& items)>;
void SetMenuEditPopup(MenuEditPopup popup);

class CMenuEdit : public wxTextCtrl {
public:
    CMenuEdit() = default;
    CMenuEdit(wxWindow* parent, wxWindowID id, const wxString& value = wxString(),
              const wxPoint& pos = wxDefaultPosition, const wxSize& size = wxDefaultSize, long style = 0);

    std::vector<MenuEditItem> MenuItems(bool askClipboard = true);
    // Carries out a menu command.
    void OnMenuCommand(int command);

private:
    void OnContextMenu(wxContextMenuEvent& event);

    wxDECLARE_DYNAMIC_CLASS(CMenuEdit);
    wxDECLARE_EVENT_TABLE();
};
