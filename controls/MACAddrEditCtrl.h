#pragma once
// CMACAddrEdit: a masked edit for a MAC address ("##:##:##:##:##:##").
// Typing overwrites, a paste is fitted to the mask, cut and Delete clear the
// digits without copying. Every other way into the text (the toolkit's
// menu, a middle-click paste, a drop) is checked against the mask and
// undone when it does not fit.
#include <wx/textctrl.h>

#include "controls/MacAddressMask.h"

class CMACAddrEdit : public wxTextCtrl {
public:
    CMACAddrEdit() = default;
    CMACAddrEdit(wxWindow* parent, wxWindowID id, const wxString& value = wxString(),
                 const wxPoint& pos = wxDefaultPosition, const wxSize& size = wxDefaultSize, long style = 0);

    static bool IsAllowedChar(wxChar ch) { return MacAddressMask::IsAllowedChar(static_cast<wchar_t>(ch)); }

    // The masked forms of typing, pasting (from the clipboard or the given
    // text) and clearing.
    void OnCharKey(wxChar key);
    void PasteText();
    void PasteText(const wxString& text);
    void ClearSelection();

    // The edit commands keep to the mask too.
    void Cut() override { ClearSelection(); }
    void Paste() override { PasteText(); }

private:
    void OnKeyDown(wxKeyEvent& event);
    void OnChar(wxKeyEvent& event);
    void OnUpdate(wxCommandEvent& event);
    void OnContextMenu(wxContextMenuEvent& event);
    MacAddressMask::State ReadState() const;
    void Apply(const MacAddressMask::State& s);

    wxString m_lastGood;
    bool m_updating = false;

    wxDECLARE_DYNAMIC_CLASS(CMACAddrEdit);
    wxDECLARE_EVENT_TABLE();
};
