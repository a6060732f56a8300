/*
 * Offers two ways out of timer mode, each tied to a callback given at construction. The dialog is
 * created hidden, shown on request and hidden again by either answer, so one object serves
 * repeated showings.
 */
#include "recorder/dialogs/TimerModeOptionsDlg.h"

#include <wx/sizer.h>
#include <wx/stattext.h>

#include "language/ids.h"
#include "platform/WxResources.h"

CTimerModeOptionsDlg::CTimerModeOptionsDlg(std::function<void()> onLeaveTimerMode, std::function<void()> onExit)
    : m_OnLeaveTimerMode(std::move(onLeaveTimerMode)), m_OnExit(std::move(onExit)) {}

bool CTimerModeOptionsDlg::CreateHidden(wxWindow* owner) {
    if (!platform::LoadDialogTemplate(this, owner, ids::IDD_TIMERMODEOPTIONS) &&
        !wxDialog::Create(owner, ids::IDD_TIMERMODEOPTIONS, platform::ResString(ids::IDS_APP_NAME)))
        return false;
    if (auto* text = dynamic_cast<wxStaticText*>(FindWindow(ids::IDC_TMR_OPTIONS_TEXT))) {
        text->SetLabel(platform::ResString(ids::IDS_TIMER_MODE_TEXT));
        // Wrapped before the dialog is sized, so that its height allows for the extra lines.
        text->Wrap(360);
        if (GetSizer()) GetSizer()->SetSizeHints(this);
    }
    Bind(wxEVT_BUTTON, &CTimerModeOptionsDlg::OnOkButton, this, wxID_OK);
    Bind(wxEVT_BUTTON, &CTimerModeOptionsDlg::OnCancelButton, this, wxID_CANCEL);
    Bind(wxEVT_CLOSE_WINDOW, &CTimerModeOptionsDlg::OnClose, this);
    return true;
}

void CTimerModeOptionsDlg::ShowForTimerMode() {
    // A repeated announcement leaves an open dialog where the user has moved it.
    if (IsShown()) return;
    CentreOnParent();
    Show(true);
}

void CTimerModeOptionsDlg::OnOK() {
    // Hidden first, so the dialog is gone before the callback runs.
    Hide();
    if (m_OnLeaveTimerMode) m_OnLeaveTimerMode();
}

void CTimerModeOptionsDlg::OnCancel() {
    Hide();
    if (m_OnExit) m_OnExit();
}

void CTimerModeOptionsDlg::OnOkButton(wxCommandEvent&) { OnOK(); }
void CTimerModeOptionsDlg::OnCancelButton(wxCommandEvent&) { OnCancel(); }
// The close box counts as Cancel and so runs m_OnExit too.
void CTimerModeOptionsDlg::OnClose(wxCloseEvent&) { OnCancel(); }
