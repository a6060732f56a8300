#pragma once
// The lock's password question: OK only with the password whose hash is
// stored.
#include <string>

#include "common/PromptedDialog.h"

#include "language/ids.h"

class wxTextCtrl;

class CSecPasswordDlg : public CPromptedDialog {
public:
    static constexpr int IDD = ids::IDD_SEC_PASSWORD;
    static constexpr int IDC_PROMPT = ids::IDC_SEC_PASSWORD_PROMPT;
    static constexpr int IDC_PASSWORD = ids::IDC_SEC_PASSWORD;

    CSecPasswordDlg(wxWindow* parent, const std::string& passwordHash);

    // IDOK when the password entered matches; IDCANCEL otherwise.
    int DoModal();
    // The OK button: closes when the password matches, else says so and
    // stays (false).
    bool OnOK();
    void OnCancel();
    wxTextCtrl* PasswordEdit() const { return m_edit; }

private:
    void OnInitDialog();
    void OnOkButton(wxCommandEvent& event);
    void OnCancelButton(wxCommandEvent& event);

    std::string m_hash;
    wxTextCtrl* m_edit = nullptr;
    bool m_ready = false;

    wxDECLARE_EVENT_TABLE();
};
