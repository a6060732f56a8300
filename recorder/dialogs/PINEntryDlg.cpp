/*
 * Takes a PIN in a modeless dialog that is created once and then shown and hidden as needed.
 * ShowForChallenge brings it up, and OK, Enter, Cancel, Escape and closing all lead to OnOK or
 * OnCancel. OnOK hands a complete PIN to the callback; both methods empty the edit before hiding
 * the window.
 */
#include "recorder/dialogs/PINEntryDlg.h"

#include <wx/textctrl.h>

#include "language/ids.h"
#include "platform/StringTable.h"
#include "platform/WxResources.h"
#include "recorder/dialect/PinResponse.h"

CPINEntryDlg::CPINEntryDlg(bool extendedFirmware, std::function<void(std::string)> onPin)
    : CPinBaseDlg(extendedFirmware), m_OnPin(std::move(onPin)) {}

bool CPINEntryDlg::CreateHidden(wxWindow* owner) {
    if (!LoadTemplate(owner, ids::IDD_PINENTRY) &&
        !wxDialog::Create(owner, ids::IDD_PINENTRY, platform::ResString(ids::IDS_APP_NAME)))
        return false;
    BindPinEdit(ids::IDC_PIN_ENTRY);
    Bind(wxEVT_SHOW, &CPINEntryDlg::OnShowWindow, this);
    Bind(wxEVT_CHAR_HOOK, &CPINEntryDlg::OnCharHook, this);
    Bind(wxEVT_BUTTON, &CPINEntryDlg::OnOkButton, this, wxID_OK);
    Bind(wxEVT_BUTTON, &CPINEntryDlg::OnCancelButton, this, wxID_CANCEL);
    Bind(wxEVT_CLOSE_WINDOW, &CPINEntryDlg::OnClose, this);
    return true;
}

void CPINEntryDlg::ShowForChallenge() {
    // A second call while the dialog is up leaves the digits typed so far alone.
    if (IsShown()) return;
    CentreOnParent();
    Show(true);
    if (wxTextCtrl* edit = PinEdit(ids::IDC_PIN_ENTRY)) edit->SetFocus();
}

// The event comes for hiding as well as for showing, so the edit is emptied both times.
void CPINEntryDlg::OnShowWindow(wxShowEvent& event) {
    // A PIN typed for an earlier challenge never stays in the edit.
    if (wxTextCtrl* edit = PinEdit(ids::IDC_PIN_ENTRY)) edit->ChangeValue(wxString());
    event.Skip();
}

bool CPINEntryDlg::OnOK() {
    std::string pin = PinText(ids::IDC_PIN_ENTRY);
    if (!recorder::IsCompletePin(pin, ExtendedFirmware())) {
        // The local copy is wiped before the message, so it does not stay in memory while the box
        // is open.
        recorder::WipeSecret(pin);
        RefusePin(ExtendedFirmware() ? ids::IDS_PIN_ENTRY_WITH_ZERO : ids::IDS_PIN_ENTRY_NO_ZERO, ids::IDC_PIN_ENTRY);
        return false;
    }
    if (wxTextCtrl* edit = PinEdit(ids::IDC_PIN_ENTRY)) edit->ChangeValue(wxString());
    // Hidden before the callback runs: if that leads to another ShowForChallenge, IsShown is
    // already false and the dialog can come up again.
    Hide();
    if (m_OnPin) m_OnPin(std::move(pin));
    return true;
}

void CPINEntryDlg::OnCancel() {
    if (wxTextCtrl* edit = PinEdit(ids::IDC_PIN_ENTRY)) edit->ChangeValue(wxString());
    Hide();
}

void CPINEntryDlg::OnCharHook(wxKeyEvent& event) {
    const int key = event.GetKeyCode();
    if (key == WXK_RETURN || key == WXK_NUMPAD_ENTER) {
        // Enter in the empty edit does nothing.
        if (!PinText(ids::IDC_PIN_ENTRY).empty()) OnOK();
        return;
    }
    if (key == WXK_ESCAPE) {
        OnCancel();
        return;
    }
    event.Skip();
}

void CPINEntryDlg::OnOkButton(wxCommandEvent&) { OnOK(); }
void CPINEntryDlg::OnCancelButton(wxCommandEvent&) { OnCancel(); }
void CPINEntryDlg::OnClose(wxCloseEvent&) { OnCancel(); }
