/*
 * Copies values between the T2 session and the window's controls and forwards the user's write
 * request. RefreshControls fills the controls from the session and TakeControls reads them back;
 * the Write button and Enter call WriteTransmitter, which itself calls TakeControls before it
 * checks anything. The copying does nothing when the window was not created or the session has
 * been detached.
 */
#include "integrations/t2/Tarn2Dlg.h"

#include <wx/radiobut.h>
#include <wx/statbox.h>
#include <wx/textctrl.h>
#include <wx/xrc/xmlres.h>

#include "language/ids.h"
#include "platform/Format.h"
#include "platform/Prompt.h"
#include "platform/StringTable.h"
#include "platform/WxResources.h"

wxBEGIN_EVENT_TABLE(CTarn2Dlg, wxDialog)
    EVT_BUTTON(ids::IDC_T2_WRITE, CTarn2Dlg::OnWrite)
    EVT_CHAR_HOOK(CTarn2Dlg::OnCharHook)
    EVT_SHOW(CTarn2Dlg::OnShowWindow)
wxEND_EVENT_TABLE()

namespace {

// The order is fixed: entries 0 and 1 are the power pair, 2 and 3 the scrambler pair. The position
// within a pair equals the number held in T2Values, so scrambler off is entry 3 and value 1.
constexpr int kRadioIds[4] = {ids::IDC_T2_POWER_HIGH, ids::IDC_T2_POWER_LOW, ids::IDC_T2_SCRAMBLER_ON,
                              ids::IDC_T2_SCRAMBLER_OFF};

// The radios of a pair as the index of the chosen one, -1 for neither.
int Chosen(wxRadioButton* first, wxRadioButton* second) {
    if (first && first->GetValue()) return 0;
    if (second && second->GetValue()) return 1;
    return -1;
}

// A radio cannot be cleared on its own: "neither" chooses the pair's hidden third radio.
void Choose(wxRadioButton* first, wxRadioButton* second, wxRadioButton* none, int index) {
    // Every index other than 0 and 1 selects the hidden radio, which Chosen later reads back as
    // -1.
    wxRadioButton* chosen = index == 0 ? first : index == 1 ? second : none;
    if (chosen) chosen->SetValue(true);
}

}  // namespace

CTarn2Dlg::CTarn2Dlg(wxWindow* parent, integrations::T2Session& session) : m_session(&session) {
    if (!platform::LoadDialogTemplate(this, parent, ids::IDD_T2)) {
        platform::ShowMessage(platform::LoadResString(ids::IDS_T2_DIALOG_FAILED),
                              platform::LoadResString(ids::IDS_APP_NAME), platform::MB_ICONERROR);
        // The control pointers stay null and m_created false, so the view methods that test them
        // do nothing.
        return;
    }
    m_created = true;
    // wxDynamicCast gives null when a control is absent or of another class, so each use below
    // tests its pointer.
    m_frequency = wxDynamicCast(FindWindow(ids::IDC_T2_FREQUENCY), wxTextCtrl);
    m_secondValue = wxDynamicCast(FindWindow(ids::IDC_T2_SECOND_VALUE), wxTextCtrl);
    for (int i = 0; i < 4; ++i) m_radios[i] = wxDynamicCast(FindWindow(kRadioIds[i]), wxRadioButton);
    m_powerNone = wxDynamicCast(FindWindow(XRCID("t2_power_none")), wxRadioButton);
    m_scramblerNone = wxDynamicCast(FindWindow(XRCID("t2_scrambler_none")), wxRadioButton);
    m_scramblerGroup = wxDynamicCast(FindWindow(ids::IDC_T2_SCRAMBLER_GROUP), wxStaticBox);
    RefreshControls();
}

void CTarn2Dlg::DetachSession() { m_session = nullptr; }

void CTarn2Dlg::RefreshControls() {
    if (!m_created || !m_session) return;
    const integrations::T2Values& v = m_session->Values();
    // ChangeValue, unlike SetValue, sends no text event, so a refresh does not look like typing.
    if (m_frequency) m_frequency->ChangeValue(wxString::FromUTF8(v.frequencyText));
    if (m_secondValue) m_secondValue->ChangeValue(wxString::FromUTF8(platform::StrPrintf("%g", v.secondValue)));
    Choose(m_radios[0], m_radios[1], m_powerNone, v.powerRadio);
    Choose(m_radios[2], m_radios[3], m_scramblerNone, v.scramblerRadio);
    // Disabling the group disables its radios.
    if (m_scramblerGroup) m_scramblerGroup->Enable(v.scramblerEnabled);
    // The radios are also set one by one, which covers radios that are not children of the box.
    for (int i = 2; i < 4; ++i)
        if (m_radios[i]) m_radios[i]->Enable(v.scramblerEnabled);
}

// The second value and the scrambler's availability are not taken back, because they come from the
// transmitter and not from the user.
void CTarn2Dlg::TakeControls() {
    if (!m_created || !m_session) return;
    integrations::T2Values& v = m_session->Values();
    if (m_frequency) v.frequencyText = m_frequency->GetValue().utf8_string();
    v.powerRadio = Chosen(m_radios[0], m_radios[1]);
    v.scramblerRadio = Chosen(m_radios[2], m_radios[3]);
}

void CTarn2Dlg::ShowDialog() {
    if (!m_created) return;
    // Showing a window that is already visible raises no show event, so the refresh in
    // OnShowWindow cannot be relied on here.
    RefreshControls();
    Show(true);
    Raise();
}

bool CTarn2Dlg::IsDialogVisible() const { return m_created && IsShown(); }

void CTarn2Dlg::FocusFrequency() {
    if (m_frequency) m_frequency->SetFocus();
}

std::string CTarn2Dlg::Title() const { return GetTitle().utf8_string(); }

void CTarn2Dlg::OnWrite(wxCommandEvent&) {
    if (m_session) m_session->WriteTransmitter();
}

// The hook sees keys before the focused control does. Enter is not skipped, so the dialog's own
// handling of it does not act as well; every other key is passed on.
void CTarn2Dlg::OnCharHook(wxKeyEvent& event) {
    if (m_session && (event.GetKeyCode() == WXK_RETURN || event.GetKeyCode() == WXK_NUMPAD_ENTER)) {
        m_session->WriteTransmitter();
        return;
    }
    event.Skip();
}

void CTarn2Dlg::OnShowWindow(wxShowEvent& event) {
    // Skipping lets wxWidgets and other handlers see the event too.
    event.Skip();
    if (event.IsShown()) RefreshControls();
}
