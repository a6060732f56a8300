/*
 * Asks for a new password twice and holds it as a SecretText once the pair passes
 * CheckNewPassword. The constructor loads the template and obtains two masked edits; without both,
 * DoModal answers cancel and shows nothing. Each run starts with empty edits, and the OK button or
 * Enter in the confirmation leads to OnOK, which keeps the password and ends the dialog. The
 * caller then collects it with TakePassword, which moves it out, so a second call gets an empty
 * one.
 */
#include "common/SecNewPasswordDlg.h"

#include <wx/stattext.h>
#include <wx/textctrl.h>

#include "common/PasswordEditWindow.h"
#include "common/SecuritySettings.h"
#include "platform/Prompt.h"
#include "platform/StringTable.h"
#include "platform/WxResources.h"

wxBEGIN_EVENT_TABLE(CSecNewPasswordDlg, CPromptedDialog)
    EVT_BUTTON(wxID_OK, CSecNewPasswordDlg::OnOkButton)
    EVT_BUTTON(wxID_CANCEL, CSecNewPasswordDlg::OnCancelButton)
    EVT_TEXT(CSecNewPasswordDlg::IDC_NEW_PASSWORD, CSecNewPasswordDlg::OnNewChanged)
    EVT_TEXT_ENTER(wxID_ANY, CSecNewPasswordDlg::OnEnter)
wxEND_EVENT_TABLE()

CSecNewPasswordDlg::CSecNewPasswordDlg(wxWindow* parent) {
    if (!platform::LoadDialogTemplate(this, parent, IDD))
        return;
    m_new = MaskedPasswordEdit(this, IDC_NEW_PASSWORD);
    m_confirm = MaskedPasswordEdit(this, IDC_CONFIRMATION);
    m_ready = m_new && m_confirm;
}

int CSecNewPasswordDlg::DoModal() {
    if (!m_ready)
        return platform::IDCANCEL;
    OnInitDialog();
    return RunModal();
}

void CSecNewPasswordDlg::OnInitDialog() {
    if (auto* prompt = wxDynamicCast(FindWindow(IDC_PROMPT), wxStaticText))
        prompt->SetLabel(platform::ResString(security_strings::kEnterNewPassword));
    m_new->ChangeValue(wxString());
    m_confirm->ChangeValue(wxString());
    // ChangeValue sends no text event, so OnNewChanged has not run for the emptied edit and the
    // confirmation's state is set directly.
    m_confirm->Enable(NewPasswordConfirmEnabled(true));
    m_new->SetFocus();
}

void CSecNewPasswordDlg::OnNewChanged(wxCommandEvent& event) {
    event.Skip();
    if (m_confirm && m_new)
        m_confirm->Enable(NewPasswordConfirmEnabled(m_new->IsEmpty()));
}

void CSecNewPasswordDlg::OnEnter(wxCommandEvent& event) {
    // The event table binds Enter for any id, so the sending edit is told apart by its object;
    // other senders keep the default handling.
    if (event.GetEventObject() == m_new)
        OnEnterInNew();
    else if (event.GetEventObject() == m_confirm)
        OnEnterInConfirmation();
    else
        event.Skip();
}

void CSecNewPasswordDlg::OnEnterInNew() {
    if (!m_new->IsEmpty())
        m_confirm->SetFocus();
}

void CSecNewPasswordDlg::OnEnterInConfirmation() {
    if (!m_confirm->IsEmpty())
        OnOK();
}

bool CSecNewPasswordDlg::OnOK() {
    if (!m_ready)
        return false;
    // Both edits are read without being cleared, so a rejected pair remains there to be corrected.
    SecretText first = TakePasswordText(m_new, false);
    const SecretText confirmation = TakePasswordText(m_confirm, false);
    if (const uint32_t message = CheckNewPassword(first, confirmation)) {
        platform::ShowMessage(platform::LoadResString(message), platform::LoadResString(ids::IDS_APP_NAME),
                              platform::MB_OK | platform::MB_ICONEXCLAMATION);
        return false;
    }
    // From here on the password lives in m_password alone; the edits are emptied before the dialog
    // ends.
    m_password = std::move(first);
    m_new->ChangeValue(wxString());
    m_confirm->ChangeValue(wxString());
    EndWith(platform::IDOK);
    return true;
}

void CSecNewPasswordDlg::OnCancel() {
    if (m_ready) {
        m_new->ChangeValue(wxString());
        m_confirm->ChangeValue(wxString());
    }
    EndWith(platform::IDCANCEL);
}

void CSecNewPasswordDlg::OnOkButton(wxCommandEvent&) { OnOK(); }

void CSecNewPasswordDlg::OnCancelButton(wxCommandEvent&) { OnCancel(); }
