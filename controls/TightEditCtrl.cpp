/*
 * Keeps a text control valid by checking after the change: OnUpdate reads the text, lets the model
 * cut or restore it, and writes back only a result that differs. SetMaxLength sends a made-up text
 * event down the same path.
 */
#include "controls/TightEditCtrl.h"

#include <algorithm>

#include <wx/utils.h>

wxIMPLEMENT_DYNAMIC_CLASS(CTightEdit, wxTextCtrl);
wxIMPLEMENT_DYNAMIC_CLASS(CEditIndicator, CTightEdit);

wxBEGIN_EVENT_TABLE(CTightEdit, wxTextCtrl)
    EVT_TEXT(wxID_ANY, CTightEdit::OnUpdate)
wxEND_EVENT_TABLE()

CTightEdit::CTightEdit(wxWindow* parent, wxWindowID id, const wxString& value, const wxPoint& pos,
                       const wxSize& size, long style)
    : wxTextCtrl(parent, id, value, pos, size, style) {}

bool CTightEdit::ValidateText(wxString& text) {
    std::wstring t = text.ToStdWstring();
    const bool ok = m_model.ValidateText(t);
    text = wxString(t);
    return ok;
}

void CTightEdit::SetAllowedChars(const wxString& chars) { m_model.SetAllowedChars(chars.ToStdWstring()); }

void CTightEdit::SetMaxLength(unsigned long length) {
    // Clamped before the cast, so that a huge length does not become negative, which the model
    // would take for no limit.
    m_model.SetMaxLength(static_cast<int>(std::min<unsigned long>(length, 0x7FFFFFFF)));
    wxCommandEvent update(wxEVT_TEXT, GetId());
    update.SetEventObject(this);
    OnUpdate(update);
}

void CTightEdit::OnUpdate(wxCommandEvent& event) {
    // Skipped before the early returns, so that further handlers get the event in every case.
    event.Skip();
    if (m_updating)
        return;
    const wxString before = GetValue();
    long from = 0;
    long to = 0;
    GetSelection(&from, &to);
    wxString text = before;
    if (!ValidateText(text))
        wxBell();
    if (text == before)
        return;
    m_updating = true;
    ChangeValue(text);
    const long length = static_cast<long>(text.length());
    // Replacing the text loses the caret, so the old selection returns within the new length:
    // after a cut from 10 characters to 8, a caret at 10 lands at 8.
    SetSelection(std::min(from, length), std::min(to, length));
    ShowPosition(std::min(to, length));
    m_updating = false;
}

CEditIndicator::CEditIndicator(wxWindow* parent, wxWindowID id, const wxString& value, const wxPoint& pos,
                               const wxSize& size, long style)
    : CTightEdit(parent, id, value, pos, size, style) {}

void CEditIndicator::SetBkColour(ColourRef colour) {
    m_colour = colour;
    const RgbColour c = ToRgb(colour);
    SetBackgroundColour(wxColour(c.red, c.green, c.blue));
    Refresh();
}
