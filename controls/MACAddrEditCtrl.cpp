/*
 * Each edit reads the text and selection into a mask State, lets MacAddressMask change that copy,
 * and writes it back with Apply. Keys, clipboard commands and the context menu all take this path.
 * Text that arrives another way is caught in OnUpdate, which puts back m_lastGood, the last text
 * that fitted the mask. m_updating is set while the class itself changes the text, so that
 * OnUpdate does not judge its own writes.
 */
#include "controls/MACAddrEditCtrl.h"

#include <algorithm>

#include <wx/clipbrd.h>

#include "controls/MenuEditCtrl.h"

wxIMPLEMENT_DYNAMIC_CLASS(CMACAddrEdit, wxTextCtrl);

wxBEGIN_EVENT_TABLE(CMACAddrEdit, wxTextCtrl)
    EVT_KEY_DOWN(CMACAddrEdit::OnKeyDown)
    EVT_CHAR(CMACAddrEdit::OnChar)
    EVT_TEXT(wxID_ANY, CMACAddrEdit::OnUpdate)
    EVT_CONTEXT_MENU(CMACAddrEdit::OnContextMenu)
wxEND_EVENT_TABLE()

CMACAddrEdit::CMACAddrEdit(wxWindow* parent, wxWindowID id, const wxString& value, const wxPoint& pos,
                           const wxSize& size, long style)
    : wxTextCtrl(parent, id, value, pos, size, style) {
    // The base constructor has already shown the value, so one that does not fit is emptied again.
    // A partial address such as "0A:1" fits.
    if (MacAddressMask::IsValidText(value.ToStdWstring()))
        m_lastGood = value;
    else
        ChangeValue(wxString());
}

MacAddressMask::State CMACAddrEdit::ReadState() const {
    MacAddressMask::State s;
    s.text = GetValue().ToStdWstring();
    long from = 0;
    long to = 0;
    GetSelection(&from, &to);
    // The mask counts in unsigned positions with start not after end, so the bounds are ordered
    // and kept from going negative before the cast.
    s.start = static_cast<size_t>(std::max(0L, std::min(from, to)));
    s.end = static_cast<size_t>(std::max(0L, std::max(from, to)));
    return s;
}

void CMACAddrEdit::Apply(const MacAddressMask::State& s) {
    m_updating = true;
    const wxString text(s.text);
    if (text != GetValue())
        ChangeValue(text);
    m_lastGood = text;
    // The selection is set after the text because replacing the text moves the caret.
    SetSelection(static_cast<long>(s.start), static_cast<long>(s.end));
    ShowPosition(static_cast<long>(s.end));
    m_updating = false;
}

void CMACAddrEdit::OnCharKey(wxChar key) {
    MacAddressMask::State s = ReadState();
    MacAddressMask::OnChar(s, static_cast<wchar_t>(key));
    Apply(s);
}

void CMACAddrEdit::PasteText() {
    wxString pasted;
    if (!wxTheClipboard->Open())
        return;
    if (wxTheClipboard->IsSupported(wxDF_UNICODETEXT)) {
        wxTextDataObject data;
        if (wxTheClipboard->GetData(data))
            pasted = data.GetText();
    }
    // The clipboard is closed before the text is used, on the path without text as well, since
    // other programs cannot open it meanwhile.
    wxTheClipboard->Close();
    if (!pasted.empty())
        PasteText(pasted);
}

void CMACAddrEdit::PasteText(const wxString& text) {
    MacAddressMask::State s = ReadState();
    MacAddressMask::PasteText(s, text.ToStdWstring());
    Apply(s);
}

void CMACAddrEdit::ClearSelection() {
    MacAddressMask::State s = ReadState();
    MacAddressMask::ClearSelection(s);
    Apply(s);
}

void CMACAddrEdit::OnKeyDown(wxKeyEvent& event) {
    const int key = event.GetKeyCode();
    // Returning without Skip keeps the key from the native control, with modifiers too, so
    // Shift+Insert does not paste there.
    if (key == WXK_INSERT || key == WXK_NUMPAD_INSERT)
        return;
    if (key == WXK_DELETE || key == WXK_NUMPAD_DELETE) {
        // Without a selection this changes nothing: Delete does not take the character after the
        // caret.
        ClearSelection();
        return;
    }
    if (event.GetModifiers() == wxMOD_CONTROL) {
        switch (key) {
            case 'C': Copy(); return;
            case 'V': PasteText(); return;
            case 'X': ClearSelection(); return;
            default: break;
        }
    }
    event.Skip();
}

void CMACAddrEdit::OnChar(wxKeyEvent& event) {
    // Keys that produce no character, such as the arrows, give WXK_NONE. Backspace gives 8 and
    // goes on to the mask.
    const wxChar key = event.GetUnicodeKey();
    // Moving the caret, the dialog's Tab, Enter and Escape go on as usual.
    if (key == WXK_NONE || key == WXK_TAB || key == WXK_RETURN || key == WXK_ESCAPE ||
        event.GetModifiers() == wxMOD_CONTROL) {
        event.Skip();
        return;
    }
    // The event is not skipped, so the native control does not insert the character a second time.
    OnCharKey(key);
}

void CMACAddrEdit::OnUpdate(wxCommandEvent& event) {
    event.Skip();
    if (m_updating)
        return;
    const wxString text = GetValue();
    if (MacAddressMask::IsValidText(text.ToStdWstring())) {
        m_lastGood = text;
        return;
    }
    m_updating = true;
    // A text such as "00:1G" ends here. ChangeValue sends no text event, and the caret goes to the
    // end because its old place may not exist in the restored text.
    ChangeValue(m_lastGood);
    SetInsertionPointEnd();
    m_updating = false;
}

void CMACAddrEdit::OnContextMenu(wxContextMenuEvent& event) {
    // A dismissed menu gives 0, which matches no command.
    switch (PopupMenuEditMenu(*this, BuildMenuEditItems(ReadMenuEditState(*this), false), event.GetPosition())) {
        case MenuEditUndo: Undo(); break;
        case MenuEditCut: ClearSelection(); break;
        case MenuEditCopy: Copy(); break;
        case MenuEditPaste: PasteText(); break;
        case MenuEditDelete: ClearSelection(); break;
        case MenuEditSelectAll: SelectAll(); break;
        default: break;
    }
}
