/*
 * Offers two buttons that each run a callback handed in at construction, so this window knows
 * nothing of the sessions or dialogs behind them.
 */
#include "integrations/v5/V5SwTarnCfgDlg.h"

#include "language/ids.h"
#include "platform/WxResources.h"

wxBEGIN_EVENT_TABLE(CDlgV5SwTarnCfg, wxDialog)
    EVT_BUTTON(ids::IDC_V5_OPEN_FOB, CDlgV5SwTarnCfg::OnFobSettings)
    EVT_BUTTON(ids::IDC_V5_OPEN_SWITCHING, CDlgV5SwTarnCfg::OnSwitchingSettings)
    EVT_BUTTON(wxID_CANCEL, CDlgV5SwTarnCfg::OnCancel)
    EVT_CLOSE(CDlgV5SwTarnCfg::OnClose)
wxEND_EVENT_TABLE()

CDlgV5SwTarnCfg::CDlgV5SwTarnCfg(wxWindow* parent, std::function<void()> openFob, std::function<void()> openSwitching)
    : m_openFob(std::move(openFob)), m_openSwitching(std::move(openSwitching)) {
    m_created = platform::LoadDialogTemplate(this, parent, ids::IDD_V5_CHOOSER);
}

// An empty callback makes the button do nothing.
void CDlgV5SwTarnCfg::OnFobSettings(wxCommandEvent&) {
    if (m_openFob) m_openFob();
}

void CDlgV5SwTarnCfg::OnSwitchingSettings(wxCommandEvent&) {
    if (m_openSwitching) m_openSwitching();
}

void CDlgV5SwTarnCfg::OnCancel(wxCommandEvent&) { Hide(); }

void CDlgV5SwTarnCfg::OnClose(wxCloseEvent& event) {
    if (!event.CanVeto()) {
        Destroy();
        return;
    }
    // Refusing the close keeps the window alive, so the same one can be shown again.
    event.Veto();
    Hide();
}
