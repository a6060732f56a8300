/*
 * Drives a progress window whose controls come from a dialog template or, when that cannot be
 * loaded, are built in code. Create finds the controls by id and fills them from the stored text
 * and percentage, so SetText and SetPos also work before it has run. Positions pass through
 * ProgressState, and the bar receives the resulting percentage. Cancelling just raises a flag:
 * ending the operation and hiding the window are left to the owner.
 */
#include "common/ProgressDlg.h"

#include <wx/button.h>
#include <wx/gauge.h>
#include <wx/sizer.h>
#include <wx/stattext.h>
#include <wx/stockitem.h>

#include "platform/WxResources.h"

wxBEGIN_EVENT_TABLE(CProgressDlg, wxDialog)
    EVT_BUTTON(CProgressDlg::IDC_PROGRESS_CANCEL, CProgressDlg::OnCancel)
    EVT_SHOW(CProgressDlg::OnShowWindow)
wxEND_EVENT_TABLE()

namespace {

constexpr int kPercentRange = 100;

}  // namespace

CProgressDlg::CProgressDlg(wxWindow* parent) : m_parent(parent) {}

bool CProgressDlg::Create(wxWindow* parent) {
    if (!parent)
        parent = m_parent;
    if (!platform::LoadDialogTemplate(this, parent, IDD)) {
        if (!wxDialog::Create(parent, wxID_ANY, wxEmptyString, wxDefaultPosition, wxDefaultSize,
                              wxCAPTION | wxSYSTEM_MENU))
            return false;
        BuildControls();
    }
    // A control absent from the template leaves its pointer null, which is why later uses test it
    // first.
    m_textCtrl = wxDynamicCast(FindWindow(IDC_PROGRESS_TEXT), wxStaticText);
    m_bar = wxDynamicCast(FindWindow(IDC_PROGRESS_BAR), wxGauge);
    m_cancel = wxDynamicCast(FindWindow(IDC_PROGRESS_CANCEL), wxButton);
    if (m_bar) {
        // The range stays 100 whatever the total is, because the bar is fed percentages: position
        // 50 of 200 sets it to 25.
        m_bar->SetRange(kPercentRange);
        m_bar->SetValue(m_state.Percent());
    }
    // Closing the window asks to cancel instead of hiding it under a
    // running operation.
    SetEscapeId(IDC_PROGRESS_CANCEL);
    ShowText();
    return true;
}

void CProgressDlg::BuildControls() {
    auto* sizer = new wxBoxSizer(wxVERTICAL);
    // The width is fixed and the middle elided, so a long text does not resize the label.
    auto* text = new wxStaticText(this, IDC_PROGRESS_TEXT, wxEmptyString, wxDefaultPosition,
                                  wxSize(320, -1), wxST_NO_AUTORESIZE | wxST_ELLIPSIZE_MIDDLE);
    sizer->Add(text, 0, wxEXPAND | wxLEFT | wxRIGHT | wxTOP, 10);
    sizer->Add(new wxGauge(this, IDC_PROGRESS_BAR, kPercentRange), 0, wxEXPAND | wxALL, 10);
    sizer->Add(new wxButton(this, IDC_PROGRESS_CANCEL, wxGetStockLabel(wxID_CANCEL)), 0,
               wxALIGN_CENTER_HORIZONTAL | wxLEFT | wxRIGHT | wxBOTTOM, 10);
    SetSizerAndFit(sizer);
}

void CProgressDlg::ShowText() {
    if (m_textCtrl)
        m_textCtrl->SetLabelText(wxString::FromUTF8(m_text));
}

void CProgressDlg::SetText(const std::string& text) {
    m_text = text;
    ShowText();
}

void CProgressDlg::SetTotal(int total) {
    // The percentage is not recomputed here; a new total takes effect at the next SetPos.
    m_state.SetTotal(total);
    if (m_bar)
        m_bar->SetRange(kPercentRange);
}

void CProgressDlg::SetPos(int value) {
    m_state.SetPos(value);
    if (m_bar)
        m_bar->SetValue(m_state.Percent());
    ShowText();
}

void CProgressDlg::OnCancel(wxCommandEvent&) {
    if (m_cancel)
        m_cancel->Disable();
    m_Cancelled = true;
}

void CProgressDlg::OnShowWindow(wxShowEvent& event) {
    event.Skip();
    // Undoes the disabling done by OnCancel, so a reused window can be cancelled again.
    // m_Cancelled is not touched here.
    if (event.IsShown() && m_cancel)
        m_cancel->Enable();
}
