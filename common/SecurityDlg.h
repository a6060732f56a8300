#pragma once
// The user-rights lock dialog: the lock's on/off check (the caption of the
// group box) over the eleven restrictions, and a new password. While the
// lock is on, the password is asked before anything is shown.
#include <array>
#include <functional>
#include <optional>

#include "common/PromptedDialog.h"

#include "common/SecuritySettings.h"

class CCheckableGroupBox;
class wxCheckBox;

class CSecurityDlg : public CPromptedDialog {
public:
    static constexpr int IDD = ids::IDD_SECURITY;
    static constexpr int IDC_LOCK_GROUP = ids::IDC_SEC_LOCK_GROUP;
    static constexpr int IDC_SET_PASSWORD = ids::IDC_SEC_SET_PASSWORD;
    static constexpr uint32_t IDS_HASH_FAILED = ids::IDS_SEC_HASH_FAILED;

    // onChanged receives the settings on OK, before the dialog closes.
    using ChangeSink = std::function<void(const SecuritySettings&)>;
    CSecurityDlg(wxWindow* parent, const SecuritySettings& settings, ChangeSink onChanged = {});

    // IDOK when the settings were taken (see Result).
    int DoModal();
    bool OnOK();
    void OnCancel();
    // Button 1217: a new password, hashed at once.
    void OnSetPassword();

    const SecuritySettings& Result() const { return m_result; }
    CCheckableGroupBox* LockGroup() const { return m_group; }
    wxCheckBox* RightsBox(UserRightsBit bit) const;
    bool HasNewPassword() const { return m_newHash != m_stored.passwordHash; }

private:
    void OnInitDialog();
    void OnOkButton(wxCommandEvent& event);
    void OnCancelButton(wxCommandEvent& event);
    void OnSetPasswordButton(wxCommandEvent& event);

    SecuritySettings m_stored;
    std::string m_newHash;
    SecuritySettings m_result;
    ChangeSink m_onChanged;
    CCheckableGroupBox* m_group = nullptr;
    std::array<wxCheckBox*, 11> m_boxes{};
    bool m_ready = false;

    wxDECLARE_EVENT_TABLE();
};

// File > User rights: asks the password when the lock is on, runs the lock
// dialog, and gives the settings to store when the user confirmed them;
// nothing when the user cancelled or did not know the password.
std::optional<SecuritySettings> RunUserRightsDialog(wxWindow* parent, const SecuritySettings& current);
