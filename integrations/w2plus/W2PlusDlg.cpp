/*
 * Shows the values of a W2PlusSession in a wx dialog and hands the user's input back to it.
 * TakeControls copies the controls into the session's values and RefreshControls writes them out
 * again; the session calls the two as a pair around each reply, so input not yet applied survives.
 * Showing and hiding the window drives the session's timers through Show. The session is not owned
 * and must be detached before it ends.
 */
#include "integrations/w2plus/W2PlusDlg.h"

#include <algorithm>

#include <wx/gauge.h>
#include <wx/radiobut.h>
#include <wx/spinbutt.h>
#include <wx/textctrl.h>
#include <wx/valtext.h>

#include "language/ids.h"
#include "platform/WxResources.h"

wxBEGIN_EVENT_TABLE(CDlgW2Plus, wxDialog)
    EVT_BUTTON(ids::IDC_W2_APPLY, CDlgW2Plus::OnApply)
    EVT_BUTTON(wxID_CANCEL, CDlgW2Plus::OnCancel)
    EVT_CLOSE(CDlgW2Plus::OnClose)
    EVT_SPIN(ids::IDC_W2_CHANNEL_SPIN, CDlgW2Plus::OnChannelSpin)
wxEND_EVENT_TABLE()

namespace {

constexpr int kLna[] = {ids::IDC_W2_LNA_ON, ids::IDC_W2_LNA_OFF};
constexpr int kLed[] = {ids::IDC_W2_LED_ON, ids::IDC_W2_LED_OFF};
constexpr int kTone[] = {ids::IDC_W2_TONE_FIRST, ids::IDC_W2_TONE_SECOND, ids::IDC_W2_TONE_NONE};

// The controls that follow the link; the channel's own follow the level too.
constexpr int kLinkControls[] = {ids::IDC_W2_LNA_GROUP, ids::IDC_W2_LNA_ON,    ids::IDC_W2_LNA_OFF,
                                 ids::IDC_W2_BAR_LABEL, ids::IDC_W2_ICON_LABEL, ids::IDC_W2_SIGNAL_BAR,
                                 ids::IDC_W2_TONE_GROUP, ids::IDC_W2_TONE_FIRST, ids::IDC_W2_TONE_SECOND,
                                 ids::IDC_W2_TONE_NONE,  ids::IDC_W2_LED_GROUP,  ids::IDC_W2_LED_ON,
                                 ids::IDC_W2_LED_OFF};
constexpr int kChannelControls[] = {ids::IDC_W2_CHANNEL, ids::IDC_W2_CHANNEL_LABEL, ids::IDC_W2_CHANNEL_SPIN};

// Returns the position of the set button in its group, which is the number the session stores, or
// -1 when none is set.
template <size_t N>
int ChosenRadio(wxWindow* dlg, const int (&group)[N]) {
    for (size_t i = 0; i < N; ++i)
        if (auto* rb = wxDynamicCast(dlg->FindWindow(group[i]), wxRadioButton); rb && rb->GetValue())
            return static_cast<int>(i);
    return -1;
}

template <size_t N>
void ChooseRadio(wxWindow* dlg, const int (&group)[N], int index) {
    // An index of -1, as ChosenRadio gives for a group with no button set, leaves the group as it
    // stands.
    if (index < 0 || index >= static_cast<int>(N)) return;
    if (auto* rb = wxDynamicCast(dlg->FindWindow(group[index]), wxRadioButton)) rb->SetValue(true);
}

}  // namespace

CDlgW2Plus::CDlgW2Plus(wxWindow* parent, integrations::W2PlusSession& session) : m_session(&session) {
    if (!platform::LoadDialogTemplate(this, parent, ids::IDD_W2PLUS)) return;
    m_created = true;
    if (auto* edit = wxDynamicCast(FindWindow(ids::IDC_W2_CHANNEL), wxTextCtrl))
        edit->SetValidator(wxTextValidator(wxFILTER_DIGITS));
    // The view must be set before Init, which ends with a refresh that puts the starting values
    // into the controls. The version queries Init queues wait until the window is shown.
    m_session->SetView(this);
    m_session->Init();
}

CDlgW2Plus::~CDlgW2Plus() { DetachSession(); }

// Safe to repeat: the first call clears the pointer, so the later one from the destructor does
// nothing.
void CDlgW2Plus::DetachSession() {
    if (!m_session) return;
    if (m_created) {
        m_session->StopActivity();
        m_session->SetView(nullptr);
    }
    m_session = nullptr;
}

bool CDlgW2Plus::Show(bool show) {
    // The session is told only when the visibility really changed; otherwise a second Show would
    // queue the state queries again.
    const bool changed = wxDialog::Show(show);
    if (changed && m_created && m_session) m_session->OnShowWindow(show);
    return changed;
}

void CDlgW2Plus::StopActivity() {
    if (m_session) m_session->StopActivity();
}

void CDlgW2Plus::TakeControls() {
    if (!m_created || !m_session) return;
    integrations::W2PlusValues& v = m_session->Values();
    // The text is taken as typed, even if empty or out of range; the check comes with Apply.
    if (auto* edit = wxDynamicCast(FindWindow(ids::IDC_W2_CHANNEL), wxTextCtrl))
        v.channelText = edit->GetValue().utf8_string();
    v.lnaRadio = ChosenRadio(this, kLna);
    v.ledRadio = ChosenRadio(this, kLed);
    v.toneRadio = ChosenRadio(this, kTone);
}

void CDlgW2Plus::RefreshControls() {
    if (!m_created || !m_session) return;
    const integrations::W2PlusValues& v = m_session->Values();
    if (auto* edit = wxDynamicCast(FindWindow(ids::IDC_W2_CHANNEL), wxTextCtrl)) {
        const wxString text = wxString::FromUTF8(v.channelText);
        // Equal text is not written again, as that would move the caret under the user with every
        // refresh.
        if (edit->GetValue() != text) edit->ChangeValue(text);
    }
    if (auto* spin = wxDynamicCast(FindWindow(ids::IDC_W2_CHANNEL_SPIN), wxSpinButton)) spin->SetValue(v.channel);
    if (auto* bar = wxDynamicCast(FindWindow(ids::IDC_W2_SIGNAL_BAR), wxGauge))
        bar->SetValue(std::clamp(v.signalBar, 0, bar->GetRange()));
    ChooseRadio(this, kLna, v.lnaRadio);
    ChooseRadio(this, kLed, v.ledRadio);
    ChooseRadio(this, kTone, v.toneRadio);
    m_icons.Show(this, ids::IDC_W2_SIGNAL_ICON, v.signalIcon);
    // The two groups are switched apart because a link alone is not enough for the channel
    // controls: they also need a level of -1.
    for (int id : kLinkControls)
        if (wxWindow* w = FindWindow(id)) w->Enable(v.othersEnabled);
    for (int id : kChannelControls)
        if (wxWindow* w = FindWindow(id)) w->Enable(v.channelEnabled);
}

void CDlgW2Plus::OnApply(wxCommandEvent&) {
    if (m_session) m_session->OnApply();
}

// Hide ends in Show(false) above, so the session's timers stop as well.
void CDlgW2Plus::OnCancel(wxCommandEvent&) { Hide(); }

void CDlgW2Plus::OnClose(wxCloseEvent& event) {
    if (!event.CanVeto()) {
        Destroy();
        return;
    }
    // The close is refused and the window only hidden, which keeps its session attached for the
    // next showing.
    event.Veto();
    Hide();
}

void CDlgW2Plus::OnChannelSpin(wxSpinEvent& event) {
    // Changes the text only; the session's channel and the receiver stay as they are until Apply.
    if (auto* edit = wxDynamicCast(FindWindow(ids::IDC_W2_CHANNEL), wxTextCtrl))
        edit->ChangeValue(wxString::Format("%d", event.GetPosition()));
}
