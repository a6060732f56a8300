/*
 * Lets the user edit the user-rights lock and hands the outcome on without storing it. The
 * constructor keeps the given settings as a baseline and finds the controls; DoModal asks for the
 * current password when the lock is active, then fills the controls and runs the dialog. A new
 * password is hashed at once but stays pending until OnOK combines it with the group's check and
 * the ticked boxes. The result reaches the sink before the dialog ends, and RunUserRightsDialog
 * returns a copy of it.
 */
#include "common/SecurityDlg.h"

#include <wx/button.h>
#include <wx/checkbox.h>

#include "common/PasswordHash.h"
#include "common/SecNewPasswordDlg.h"
#include "common/SecPasswordDlg.h"
#include "controls/CheckableGroupBoxCtrl.h"
#include "controls/WxControlsXmlHandler.h"
#include "platform/Prompt.h"
#include "platform/StringTable.h"
#include "platform/WxResources.h"

wxBEGIN_EVENT_TABLE(CSecurityDlg, CPromptedDialog)
    EVT_BUTTON(wxID_OK, CSecurityDlg::OnOkButton)
    EVT_BUTTON(wxID_CANCEL, CSecurityDlg::OnCancelButton)
    EVT_BUTTON(CSecurityDlg::IDC_SET_PASSWORD, CSecurityDlg::OnSetPasswordButton)
wxEND_EVENT_TABLE()

CSecurityDlg::CSecurityDlg(wxWindow* parent, const SecuritySettings& settings, ChangeSink onChanged)
    : m_stored(settings), m_newHash(settings.passwordHash), m_result(settings), m_onChanged(std::move(onChanged)) {
    // Drops bits outside kAllUserRights, so the baseline used to fill the boxes and build the
    // result holds known rights alone.
    m_stored.restrictions &= kAllUserRights;
    // Registration comes before the template is loaded, so that the handlers are there when its
    // custom controls are created.
    RegisterControlsXmlHandlers();
    if (!platform::LoadDialogTemplate(this, parent, IDD))
        return;
    m_group = wxDynamicCast(FindWindow(IDC_LOCK_GROUP), CCheckableGroupBox);
    bool all = m_group != nullptr;
    for (size_t i = 0; i < kUserRightsBoxes.size(); ++i) {
        m_boxes[i] = wxDynamicCast(FindWindow(kUserRightsBoxes[i].checkBoxId), wxCheckBox);
        // A single missing box leaves m_ready false. Once it is true, the other methods use the
        // group and every box without testing them for null.
        all = all && m_boxes[i];
    }
    m_ready = all;
}

// Gives null when no table entry carries that bit, or when the box was not found in the template.
wxCheckBox* CSecurityDlg::RightsBox(UserRightsBit bit) const {
    for (size_t i = 0; i < kUserRightsBoxes.size(); ++i)
        if (kUserRightsBoxes[i].bit == bit)
            return m_boxes[i];
    return nullptr;
}

int CSecurityDlg::DoModal() {
    if (!m_ready)
        return platform::IDCANCEL;
    // Only the password holder sees the settings.
    if (m_stored.active) {
        // The question belongs to the parent window, as this dialog is not on screen yet.
        CSecPasswordDlg question(GetParent(), m_stored.passwordHash);
        if (question.DoModal() != platform::IDOK)
            return platform::IDCANCEL;
    }
    OnInitDialog();
    return RunModal();
}

void CSecurityDlg::OnInitDialog() {
    for (size_t i = 0; i < kUserRightsBoxes.size(); ++i)
        m_boxes[i]->SetValue((m_stored.restrictions & kUserRightsBoxes[i].bit) != 0);
    wxCheckBox* profiles = RightsBox(RightsProfiles);
    if (!m_stored.ProfilesBoxUsable()) {
        // Shown as stored, and kept so: the group's check leaves it alone.
        m_group->ExcludeControl(profiles);
        profiles->Disable();
    }
    // The group finds its controls by where they lie.
    Layout();
    // Set last, once the exclusion and the layout are in place for the group to act on.
    m_group->SetCheck(m_stored.active ? 1 : 0);
}

bool CSecurityDlg::OnOK() {
    if (!m_ready)
        return false;
    const bool active = m_group->GetCheck() == 1;
    if (const uint32_t message = CheckLockSettings(active, m_newHash)) {
        platform::ShowMessage(platform::LoadResString(message), platform::LoadResString(ids::IDS_APP_NAME),
                              platform::MB_OK | platform::MB_ICONEXCLAMATION);
        return false;
    }
    std::array<bool, 11> ticked{};
    for (size_t i = 0; i < m_boxes.size(); ++i)
        ticked[i] = m_boxes[i]->GetValue();
    // Starting from the baseline carries over any settings field that is not assigned below.
    m_result = m_stored;
    m_result.active = active;
    m_result.restrictions = RestrictionsFromBoxes(ticked, m_stored.restrictions, m_stored.ProfilesBoxUsable());
    // Without a new password this is still the stored hash, so confirming other changes keeps the
    // old password.
    m_result.passwordHash = m_newHash;
    if (m_onChanged)
        m_onChanged(m_result);
    EndWith(platform::IDOK);
    return true;
}

void CSecurityDlg::OnCancel() {
    EndWith(platform::IDCANCEL);
}

void CSecurityDlg::OnSetPassword() {
    CSecNewPasswordDlg entry(this);
    if (entry.DoModal() != platform::IDOK)
        return;
    SecretText password = entry.TakePassword();
    const std::optional<std::string> hash = HashPassword(password);
    // Wiped right after hashing and not at the end of the method, as the failure message below can
    // stay open for long.
    password.Wipe();
    if (!hash) {
        std::string text = platform::LoadResString(IDS_HASH_FAILED);
        if (text.empty())
            text = "The password could not be set.";
        platform::ShowMessage(text, platform::LoadResString(ids::IDS_APP_NAME), platform::MB_OK | platform::MB_ICONERROR);
        return;
    }
    // Takes effect only through OnOK; cancelling the dialog discards it.
    m_newHash = *hash;
}

void CSecurityDlg::OnOkButton(wxCommandEvent&) { OnOK(); }

void CSecurityDlg::OnCancelButton(wxCommandEvent&) { OnCancel(); }

void CSecurityDlg::OnSetPasswordButton(wxCommandEvent&) { OnSetPassword(); }

std::optional<SecuritySettings> RunUserRightsDialog(wxWindow* parent, const SecuritySettings& current) {
    CSecurityDlg dlg(parent, current);
    if (dlg.DoModal() != platform::IDOK)
        return std::nullopt;
    return dlg.Result();
}
