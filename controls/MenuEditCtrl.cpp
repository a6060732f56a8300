/*
 * A context menu for text edits is built from the edit's state, shown, and its choice carried out.
 * ReadMenuEditState and PopupMenuEditMenu take any wxTextCtrl, so other edits can use the menu
 * with their own commands. In CMenuEdit the path runs from OnContextMenu through MenuItems and the
 * popup to OnMenuCommand. A popup function set beforehand replaces the real menu for all edits, as
 * it is shared.
 */
#include "controls/MenuEditCtrl.h"

#include <wx/clipbrd.h>
#include <wx/menu.h>

wxDEFINE_EVENT(EVT_OPEN_LOG, wxCommandEvent);

wxIMPLEMENT_DYNAMIC_CLASS(CMenuEdit, wxTextCtrl);

// Handling the event keeps the toolkit's own menu away: its items would
// work on the text past the program's rules.
wxBEGIN_EVENT_TABLE(CMenuEdit, wxTextCtrl)
    EVT_CONTEXT_MENU(CMenuEdit::OnContextMenu)
wxEND_EVENT_TABLE()

MenuEditState ReadMenuEditState(wxTextCtrl& edit, bool askClipboard) {
    MenuEditState s;
    s.canUndo = edit.CanUndo();
    long from = 0;
    long to = 0;
    edit.GetSelection(&from, &to);
    s.hasSelection = from != to;
    s.textEmpty = edit.IsEmpty();
    // When the clipboard cannot be opened, clipboardHasText keeps its initial value. It is opened
    // only for the question and closed at once so that other programs can use it.
    if (askClipboard && wxTheClipboard->Open()) {
        s.clipboardHasText = wxTheClipboard->IsSupported(wxDF_UNICODETEXT) || wxTheClipboard->IsSupported(wxDF_TEXT);
        wxTheClipboard->Close();
    }
    return s;
}

namespace {

MenuEditPopup& TestPopup() {
    // A local static is created at the first call, so setting the popup does not depend on the
    // order in which globals are initialised.
    static MenuEditPopup popup;
    return popup;
}

}  // namespace

void SetMenuEditPopup(MenuEditPopup popup) { TestPopup() = std::move(popup); }

int PopupMenuEditMenu(wxTextCtrl& edit, const std::vector<MenuEditItem>& items, const wxPoint& pos) {
    // The set function sees the same items and its result is taken as the chosen command; no menu
    // is built.
    if (TestPopup())
        return TestPopup()(edit, items);
    wxMenu menu;
    for (const MenuEditItem& item : items) {
        // Id 0 marks a separator, so it cannot serve as a command and is free to mean no choice in
        // the result.
        if (item.id == 0) {
            menu.AppendSeparator();
            continue;
        }
        menu.Append(item.id, wxString::FromUTF8(item.text));
        menu.Enable(item.id, item.enabled);
    }
    // The event carries screen coordinates, but the popup wants them relative to the edit. The
    // default position, which a menu opened by keyboard may bring, is passed unchanged and places
    // the menu at the mouse pointer.
    const wxPoint at = pos == wxDefaultPosition ? wxDefaultPosition : edit.ScreenToClient(pos);
    const int chosen = edit.GetPopupMenuSelectionFromUser(menu, at);
    return chosen == wxID_NONE ? 0 : chosen;
}

CMenuEdit::CMenuEdit(wxWindow* parent, wxWindowID id, const wxString& value, const wxPoint& pos, const wxSize& size,
                     long style)
    : wxTextCtrl(parent, id, value, pos, size, style) {}

std::vector<MenuEditItem> CMenuEdit::MenuItems(bool askClipboard) {
    return BuildMenuEditItems(ReadMenuEditState(*this, askClipboard), true);
}

void CMenuEdit::OnContextMenu(wxContextMenuEvent& event) { OnMenuCommand(PopupMenuEditMenu(*this, MenuItems(), event.GetPosition())); }

void CMenuEdit::OnMenuCommand(int command) {
    switch (command) {
        case MenuEditOpenLog:
            if (wxWindow* parent = GetParent()) {
                auto* open = new wxCommandEvent(EVT_OPEN_LOG, GetId());
                open->SetEventObject(this);
                // QueueEvent takes ownership of the event, so it must be on the heap and is not
                // deleted here. The parent handles it later, from the event loop, after this
                // command has returned.
                parent->GetEventHandler()->QueueEvent(open);
            }
            break;
        case MenuEditUndo: Undo(); break;
        case MenuEditCut: Cut(); break;
        case MenuEditCopy: Copy(); break;
        case MenuEditPaste: Paste(); break;
        case MenuEditDelete: {
            long from = 0;
            long to = 0;
            GetSelection(&from, &to);
            // A read-only edit (the log) keeps its text, as cut and paste do.
            if (from != to && IsEditable())
                Remove(from, to);
            break;
        }
        case MenuEditSelectAll:
            SelectAll();
            // Selecting everything can move the insertion point out of view, so the edit scrolls
            // to it.
            ShowPosition(GetInsertionPoint());
            break;
        default: break;
    }
}
