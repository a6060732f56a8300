/*
 * Builds a warning window hidden and ties its buttons to handlers that only ever hide it, so the
 * same window can be shown again. OK also runs the callback given to the constructor and saves the
 * state of the checkbox.
 */
#include "recorder/dialogs/InterruptDLNoticeDlg.h"

#include <wx/artprov.h>
#include <wx/checkbox.h>
#include <wx/statbmp.h>

#include "language/ids.h"
#include "platform/ProfileFile.h"
#include "platform/WxResources.h"

CDlgInterruptDLNotice::CDlgInterruptDLNotice(std::function<void()> onOK) : m_OnOK(std::move(onOK)) {}

bool CDlgInterruptDLNotice::CreateHidden() {
    // A top-level window of its own: it stays when the main window is busy.
    if (!platform::LoadDialogTemplate(this, nullptr, IDD) &&
        !wxDialog::Create(nullptr, wxID_ANY, platform::ResString(ids::IDS_APP_NAME)))
        return false;
    if (auto* icon = dynamic_cast<wxStaticBitmap*>(FindWindow(IDC_ICON)))
        icon->SetBitmap(wxArtProvider::GetBitmap(wxART_WARNING, wxART_MESSAGE_BOX));
    Bind(wxEVT_BUTTON, &CDlgInterruptDLNotice::OnOK, this, wxID_OK);
    Bind(wxEVT_BUTTON, &CDlgInterruptDLNotice::OnCancel, this, wxID_CANCEL);
    Bind(wxEVT_CLOSE_WINDOW, &CDlgInterruptDLNotice::OnClose, this);
    return true;
}

bool CDlgInterruptDLNotice::DontShowAgain() const {
    auto* box = dynamic_cast<wxCheckBox*>(FindWindow(IDC_DONT_SHOW_AGAIN));
    return box && box->GetValue();
}

// The option is written on each OK, 0 with the box ticked and 1 with it clear. Without a box
// DontShowAgain is false, so 1 is written.
void CDlgInterruptDLNotice::OnOK(wxCommandEvent&) {
    if (m_OnOK) m_OnOK();
    platform::WriteProfileInt("Options", "ShowInterruptedDNLMsg", DontShowAgain() ? 0 : 1);
    Hide();
}

void CDlgInterruptDLNotice::OnCancel(wxCommandEvent&) { Hide(); }

void CDlgInterruptDLNotice::OnClose(wxCloseEvent&) { Hide(); }
