#pragma once
// A new lock password, typed twice alike.
#include "common/PromptedDialog.h"

#include "common/PasswordHash.h"
#include "language/ids.h"

class wxKeyEvent;
class wxTextCtrl;

class CSecNewPasswordDlg : public CPromptedDialog {
public:
    static constexpr int IDD = ids::IDD_SEC_NEW_PASSWORD;
    static constexpr int IDC_PROMPT = ids::IDC_SEC_NEW_PASSWORD_PROMPT;
    static constexpr int IDC_NEW_PASSWORD = ids::IDC_SEC_NEW_PASSWORD;
    static constexpr int IDC_CONFIRMATION = ids::IDC_SEC_CONFIRM_PASSWORD;

    explicit CSecNewPasswordDlg(wxWindow* parent);

    // IDOK with a password for TakePassword.
    int DoModal();
    bool OnOK();
    void OnCancel();
    // The accepted password, for the caller to hash (and then wipe).
    SecretText TakePassword() { return std::move(m_password); }

    wxTextCtrl* NewEdit() const { return m_new; }
    wxTextCtrl* ConfirmationEdit() const { return m_confirm; }

    // Enter in either edit, as the keyboard gives it.
    void OnEnterInNew();
    void OnEnterInConfirmation();

private:
    void OnInitDialog();
    void OnNewChanged(wxCommandEvent& event);
    void OnEnter(wxCommandEvent& event);
    void OnOkButton(wxCommandEvent& event);
    void OnCancelButton(wxCommandEvent& event);

    wxTextCtrl* m_new = nullptr;
    wxTextCtrl* m_confirm = nullptr;
    SecretText m_password;
    bool m_ready = false;

    wxDECLARE_EVENT_TABLE();
};
