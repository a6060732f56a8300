/*
 * Connects a text control and an optional slider to a SmartEditModel, which does the parsing,
 * range checks and formatting. Typed keys are filtered in OnChar; each text change, pasted text
 * included, reaches OnUpdate, which corrects the text and moves the slider. In the other direction
 * SetFromSlider writes the slider's value into the edit. m_updating marks the control's own
 * rewrites, so that OnUpdate does not handle them as input.
 */
#include "controls/SmartEditCtrl.h"

#include <wx/utils.h>

#include "controls/LinkSliderCtrl.h"

wxIMPLEMENT_DYNAMIC_CLASS(CSmartEdit, wxTextCtrl);

wxBEGIN_EVENT_TABLE(CSmartEdit, wxTextCtrl)
    EVT_CHAR(CSmartEdit::OnChar)
    EVT_TEXT(wxID_ANY, CSmartEdit::OnUpdate)
wxEND_EVENT_TABLE()

CSmartEdit::CSmartEdit(wxWindow* parent, wxWindowID id, const wxString& value, const wxPoint& pos,
                       const wxSize& size, long style)
    : wxTextCtrl(parent, id, value, pos, size, style) {}

void CSmartEdit::SetSlideLink(wxWindow* dialog, int sliderId) {
    // A missing dialog, an unknown id or a control of another class all end in a null link.
    SetSlideLink(dialog ? wxDynamicCast(dialog->FindWindow(sliderId), CLinkSlider) : nullptr);
}

void CSmartEdit::SetSlideLink(CLinkSlider* slider) {
    m_slider = slider;
    if (m_slider)
        m_slider->SetBuddy(this);
}

bool CSmartEdit::SetIntRange(int min, int max, int pageSteps) {
    m_model.SetIntRange(min, max, pageSteps);
    SetupSlider();
    return true;
}

bool CSmartEdit::SetRealRange(double min, double max, int pageSteps, const std::string& format) {
    m_model.SetRealRange(min, max, pageSteps, format);
    SetupSlider();
    return true;
}

// Both range setters call this. SetSlideLink does not, so a slider linked after the range was set
// needs this call to receive it.
bool CSmartEdit::SetupSlider() {
    if (!m_slider)
        return false;
    m_slider->SetBuddy(this);
    const SmartEditModel::SliderSetup s = m_model.GetSliderSetup();
    m_slider->SetRange(s.min, s.max);
    m_slider->SetPageSize(s.pageSize);
    return true;
}

bool CSmartEdit::SetIntValue(int value) { return ShowText(m_model.IntValueText(value)); }

bool CSmartEdit::SetRealValue(double value) { return ShowText(m_model.RealValueText(value)); }

bool CSmartEdit::SetFromSlider(int pos) {
    // The model returns nothing for the position it already knows, and the text then stays
    // untouched.
    const auto text = m_model.FromSlider(pos);
    if (!text)
        return false;
    m_updating = true;
    ChangeValue(wxString(*text));
    m_updating = false;
    return true;
}

bool CSmartEdit::ShowText(const std::optional<std::wstring>& text) {
    if (!text)
        return false;
    // Goes through OnUpdate, which moves the slider.
    SetValue(wxString(*text));
    return true;
}

void CSmartEdit::OnBadInput() { wxBell(); }

void CSmartEdit::OnChar(wxKeyEvent& event) {
    const wxChar key = event.GetUnicodeKey();
    // Keys without a character (arrows, Home) and Delete only move or cut.
    if (key == WXK_NONE || key == WXK_DELETE || m_model.AcceptsChar(static_cast<wchar_t>(key))) {
        event.Skip();
        return;
    }
    OnBadInput();
}

void CSmartEdit::OnUpdate(wxCommandEvent& event) {
    event.Skip();
    if (m_updating)
        return;
    const std::wstring text = GetValue().ToStdWstring();
    // Without a slider only refused characters are removed; neither the range nor the shape of the
    // number is checked.
    if (!m_slider) {
        std::wstring kept = text;
        if (m_model.StripRefused(kept)) {
            OnBadInput();
            m_updating = true;
            ChangeValue(wxString(kept));
            SetInsertionPointEnd();
            m_updating = false;
        }
        return;
    }
    const SmartEditModel::TextUpdate u = m_model.FromText(text);
    if (u.badInput)
        OnBadInput();
    m_slider->SetPos(u.sliderPos);
    // Text that already matches is left alone, which keeps the caret where the user has it.
    if (u.rewrite && *u.rewrite != text) {
        m_updating = true;
        ChangeValue(wxString(*u.rewrite));
        SetInsertionPointEnd();
        m_updating = false;
    }
}
