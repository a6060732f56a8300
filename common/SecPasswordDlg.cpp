/*
 * Asks for the lock's password and answers OK when it verifies against the hash given at
 * construction. DoModal empties and focuses the masked edit before the modal loop starts. OnOK
 * then takes the typed text, and either ends the dialog or reports the mismatch and waits for
 * another try. If the template or its edit is not available, DoModal answers cancel, so a caller
 * sees the password as not given.
 */
#include "common/SecPasswordDlg.h"

#include <wx/stattext.h>
#include <wx/textctrl.h>

#include "common/PasswordEditWindow.h"
#include "common/SecuritySettings.h"
#include "platform/Prompt.h"
#include "platform/StringTable.h"
#include "platform/WxResources.h"

wxBEGIN_EVENT_TABLE(CSecPasswordDlg, CPromptedDialog)
    EVT_BUTTON(wxID_OK, CSecPasswordDlg::OnOkButton)
    EVT_BUTTON(wxID_CANCEL, CSecPasswordDlg::OnCancelButton)
wxEND_EVENT_TABLE()

CSecPasswordDlg::CSecPasswordDlg(wxWindow* parent, const std::string& passwordHash) : m_hash(passwordHash) {
    if (!platform::LoadDialogTemplate(this, parent, IDD))
        return;
    m_edit = MaskedPasswordEdit(this, IDC_PASSWORD);
    m_ready = m_edit != nullptr;
}

int CSecPasswordDlg::DoModal() {
    if (!m_ready)
        return platform::IDCANCEL;
    OnInitDialog();
    return RunModal();
}

void CSecPasswordDlg::OnInitDialog() {
    if (auto* prompt = wxDynamicCast(FindWindow(IDC_PROMPT), wxStaticText))
        prompt->SetLabel(platform::ResString(security_strings::kEnterPassword));
    m_edit->ChangeValue(wxString());
    m_edit->SetFocus();
}

bool CSecPasswordDlg::OnOK() {
    if (!m_ready)
        return false;
    // Taking the text also empties the edit, so a wrong entry does not linger behind the message
    // and the next try starts afresh.
    const SecretText typed = TakePasswordText(m_edit, true);
    if (!VerifyPassword(m_hash, typed)) {
        platform::ShowMessage(platform::LoadResString(security_strings::kWrongPassword),
                              platform::LoadResString(ids::IDS_APP_NAME), platform::MB_OK | platform::MB_ICONERROR);
        m_edit->SetFocus();
        return false;
    }
    EndWith(platform::IDOK);
    return true;
}

void CSecPasswordDlg::OnCancel() {
    if (m_edit)
        m_edit->ChangeValue(wxString());
    EndWith(platform::IDCANCEL);
}

void CSecPasswordDlg::OnOkButton(wxCommandEvent&) { OnOK(); }

void CSecPasswordDlg::OnCancelButton(wxCommandEvent&) { OnCancel(); }
