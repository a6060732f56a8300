/*
 * Carries values between the controls of a wx dialog and a V5Session, for both settings dialogs,
 * which differ only in the Layout they pass in. The constructor loads the template and registers
 * the window as the session's view. Buttons and visibility changes then go to the session, which
 * works on its V5Values through the view methods here. The session is not owned: once
 * DetachSession has cleared the pointer, the window may outlive it, and each method that needs the
 * session checks for it first.
 */
#include "integrations/v5/V5SettingsDlg.h"

#include <wx/radiobut.h>
#include <wx/textctrl.h>
#include <wx/valtext.h>

#include "common/ProgressDlg.h"
#include "language/ids.h"
#include "platform/StringTable.h"
#include "platform/WxResources.h"

wxBEGIN_EVENT_TABLE(CV5SettingsDlg, wxDialog)
    EVT_BUTTON(ids::IDC_V5_FOB_APPLY, CV5SettingsDlg::OnApply)
    EVT_BUTTON(ids::IDC_V5_SWITCHING_APPLY, CV5SettingsDlg::OnApply)
    EVT_BUTTON(wxID_CANCEL, CV5SettingsDlg::OnCancel)
    EVT_CLOSE(CV5SettingsDlg::OnClose)
wxEND_EVENT_TABLE()

namespace {

// The position in radios is the mode number itself: 0 TX, 1 V5, 2 both. The icon ids must run on
// without a gap from the first.
constexpr CV5SettingsDlg::Layout kSwitching = {
    ids::IDD_V5_SWITCHING,
    {ids::IDC_V5_SWITCHING_TX, ids::IDC_V5_SWITCHING_V5, ids::IDC_V5_SWITCHING_BOTH},
    {ids::IDC_V5_SWITCHING_ICON_TX, ids::IDC_V5_SWITCHING_ICON_TX + 1, ids::IDC_V5_SWITCHING_ICON_TX + 2},
    ids::IDC_V5_SWITCHING_APPLY,
    false,
};
constexpr CV5SettingsDlg::Layout kFob = {
    ids::IDD_V5_FOB,
    {ids::IDC_V5_FOB_ANY, ids::IDC_V5_FOB_DISABLED, ids::IDC_V5_FOB_PAIRED},
    {ids::IDC_V5_FOB_ICON_ANY, ids::IDC_V5_FOB_ICON_ANY + 1, ids::IDC_V5_FOB_ICON_ANY + 2},
    ids::IDC_V5_FOB_APPLY,
    true,
};

}  // namespace

CV5SettingsDlg::CV5SettingsDlg(wxWindow* parent, integrations::V5Session& session, const Layout& layout)
    : m_session(&session), m_layout(layout) {
    // After a failed load the session never learns of this window, and m_created stays false so
    // that DetachSession leaves the session alone.
    if (!platform::LoadDialogTemplate(this, parent, layout.templateId)) return;
    m_created = true;
    // The filter keeps out signs and letters but sets no limit: 2147483648 can still be typed and
    // is left to the session's check on Apply.
    if (auto* code = wxDynamicCast(FindWindow(ids::IDC_V5_NEW_PAIR), wxTextCtrl))
        code->SetValidator(wxTextValidator(wxFILTER_DIGITS));
    m_progress = new CProgressDlg(this);
    m_progress->Create();
    m_session->SetView(this);
    RefreshControls();
}

CV5SettingsDlg::~CV5SettingsDlg() { DetachSession(); }

// Runs at most once with effect, since the destructor calls it again after the owner has. The run
// is stopped while the view is still set, so the session can still reach the progress window.
void CV5SettingsDlg::DetachSession() {
    if (!m_session) return;
    if (m_created) {
        m_session->StopActivity();
        m_session->SetView(nullptr);
    }
    m_session = nullptr;
}

void CV5SettingsDlg::ReadDevice() {
    if (m_session) m_session->ReadDevice();
}

bool CV5SettingsDlg::Show(bool show) {
    // wxDialog::Show returns false when the window already was in the wanted state, so the session
    // hears of real changes only.
    const bool changed = wxDialog::Show(show);
    if (changed && m_created && m_session) m_session->OnShowWindow(show);
    return changed;
}

void CV5SettingsDlg::StopActivity() {
    if (m_session) m_session->StopActivity();
}

void CV5SettingsDlg::TakeControls() {
    if (!m_created || !m_session) return;
    integrations::V5Values& v = m_session->Values();
    // With no radio set, the earlier choice stays in the session's values.
    for (int i = 0; i < 3; ++i)
        if (auto* rb = wxDynamicCast(FindWindow(m_layout.radios[i]), wxRadioButton); rb && rb->GetValue()) v.chosen = i;
    if (auto* code = wxDynamicCast(FindWindow(ids::IDC_V5_NEW_PAIR), wxTextCtrl))
        v.newPairCode = code->GetValue().utf8_string();
}

void CV5SettingsDlg::RefreshControls() {
    if (!m_created || !m_session) return;
    const integrations::V5Values& v = m_session->Values();
    // A choice outside 0 to 2 selects the first radio; the stored value is not changed.
    if (auto* rb = wxDynamicCast(FindWindow(m_layout.radios[v.chosen >= 0 && v.chosen < 3 ? v.chosen : 0]),
                                 wxRadioButton))
        rb->SetValue(true);
    // A device mode outside 0 to 2 matches no row, so all three icons show as not current.
    for (int i = 0; i < 3; ++i)
        m_icons.Show(this, m_layout.icons[i], i == v.device ? ids::IDI_V5_CURRENT : ids::IDI_V5_OTHER);
    if (!m_layout.pairing) return;
    if (auto* shown = wxDynamicCast(FindWindow(ids::IDC_V5_PAIR_SHOWN), wxTextCtrl))
        shown->ChangeValue(wxString::Format("%d", static_cast<int>(v.pairShown)));
    if (auto* code = wxDynamicCast(FindWindow(ids::IDC_V5_NEW_PAIR), wxTextCtrl)) {
        const wxString text = wxString::FromUTF8(v.newPairCode);
        // Writing equal text again would move the caret while the user types.
        if (code->GetValue() != text) code->ChangeValue(text);
    }
}

void CV5SettingsDlg::ShowDialog() {
    // The controls are filled before the window appears, so old values are not seen first.
    RefreshControls();
    Show(true);
    Raise();
    if (wxWindow* code = m_layout.pairing ? FindWindow(ids::IDC_V5_NEW_PAIR) : nullptr) code->SetFocus();
}

void CV5SettingsDlg::ShowProgress(int textStringId, int total) {
    if (!m_progress) return;
    m_progress->SetText(platform::LoadResString(static_cast<uint32_t>(textStringId)));
    m_progress->SetTotal(total);
    // The same progress window serves every run, so the position of the last one has to go.
    m_progress->SetPos(0);
    m_progress->Show();
}

void CV5SettingsDlg::SetProgressPos(int pos) {
    if (m_progress) m_progress->SetPos(pos);
}

void CV5SettingsDlg::HideProgress() {
    if (m_progress && m_progress->IsShown()) m_progress->Hide();
}

bool CV5SettingsDlg::IsProgressCancelled() { return m_progress && m_progress->m_Cancelled; }

void CV5SettingsDlg::ClearProgressCancelled() {
    if (m_progress) m_progress->m_Cancelled = false;
}

void CV5SettingsDlg::OnApply(wxCommandEvent&) {
    if (m_session) m_session->OnApply();
}

// Both base classes have a Close. The one of wxWindow would raise the close event again, so the
// base is named.
void CV5SettingsDlg::OnCancel(wxCommandEvent&) { CIntegrationsDlg::Close(); }

void CV5SettingsDlg::OnClose(wxCloseEvent& event) {
    if (!event.CanVeto()) {
        Destroy();
        return;
    }
    event.Veto();
    CIntegrationsDlg::Close();
}

CDlgV5SwTarnSettings::CDlgV5SwTarnSettings(wxWindow* parent, integrations::V5Session& session)
    : CV5SettingsDlg(parent, session, kSwitching) {}

CDlgV5SwSettings::CDlgV5SwSettings(wxWindow* parent, integrations::V5Session& session)
    : CV5SettingsDlg(parent, session, kFob) {}
