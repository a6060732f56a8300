/*
 * Shows a warning that is created once, hidden, and then shown and hidden as needed. Each showing
 * starts a timer, and a button, the window's close box or the timer ends it. The ending calls the
 * owner's actions, either to open the clock dialog or to ask for the time again, while Dismiss
 * hides the window without calling any. SetClockSetAllowed selects which set of buttons is visible
 * and what Enter does.
 */
#include "recorder/dialogs/RtcSyncErrorDlg.h"

#include <wx/button.h>
#include <wx/checkbox.h>
#include <wx/sizer.h>

#include "platform/ProfileFile.h"
#include "platform/StringTable.h"
#include "platform/WxResources.h"

namespace {
constexpr int kDefaultPosition = 50;
}  // namespace

CRtcSyncError::CRtcSyncError(wxWindow* owner, Actions actions) : m_Actions(std::move(actions)), m_Owner(owner) {}

// The clock holds this object as a timer host, so its timers must go before the object does.
CRtcSyncError::~CRtcSyncError() { platform::GetClock().KillAllTimers(this); }

bool CRtcSyncError::CreateHidden() {
    // Without the template a plain, empty dialog takes its place. It has none of the buttons,
    // which is why the lookups by id test for null, but the timer can still close it.
    if (!platform::LoadDialogTemplate(this, m_Owner, IDD) &&
        !wxDialog::Create(m_Owner, wxID_ANY, platform::ResString(ids::IDS_APP_NAME)))
        return false;
    // Where the main window was last left; the size stays the template's.
    Move(platform::GetProfileInt("MainWindow", "Left", kDefaultPosition),
         platform::GetProfileInt("MainWindow", "Top", kDefaultPosition));
    ShowButtons();
    Bind(wxEVT_BUTTON, &CRtcSyncError::OnOK, this, wxID_OK);
    Bind(wxEVT_BUTTON, &CRtcSyncError::OnCancel, this, wxID_CANCEL);
    Bind(wxEVT_BUTTON, &CRtcSyncError::OnCloseButton, this, IDC_CLOSE);
    Bind(wxEVT_CLOSE_WINDOW, &CRtcSyncError::OnClose, this);
    Bind(wxEVT_SHOW, &CRtcSyncError::OnShowWindow, this);
    Bind(wxEVT_CHAR_HOOK, &CRtcSyncError::OnCharHook, this);
    return true;
}

void CRtcSyncError::SetClockSetAllowed(bool allowed) {
    m_ClockSetAllowed = allowed;
    ShowButtons();
}

void CRtcSyncError::SetRecorderTime(const DateTime& recorderTime) { m_RecorderTime = recorderTime; }

void CRtcSyncError::ShowButtons() {
    for (int id : {static_cast<int>(wxID_OK), static_cast<int>(wxID_CANCEL), static_cast<int>(IDC_QUESTION)})
        if (wxWindow* w = FindWindow(id)) w->Show(m_ClockSetAllowed);
    // The close button is shown exactly when OK, Cancel and the question are hidden, and the
    // default button moves to the visible set.
    if (wxWindow* w = FindWindow(IDC_CLOSE)) w->Show(!m_ClockSetAllowed);
    if (wxWindow* button = FindWindow(m_ClockSetAllowed ? static_cast<int>(wxID_OK) : static_cast<int>(IDC_CLOSE)))
        if (auto* b = dynamic_cast<wxButton*>(button)) b->SetDefault();
    if (GetSizer()) Layout();
}

void CRtcSyncError::OnShowWindow(wxShowEvent& event) {
    // Hiding raises this event too, so the timer is started just on showing.
    if (event.IsShown()) platform::GetClock().SetTimer(this, TimerAutoClose, kAutoCloseMs);
    event.Skip();
}

void CRtcSyncError::OnTimerTick(int id) {
    // Stopped at its first tick, so that one showing leads to one request for the time. The check
    // box isn't read on this path, and the stored option stays unchanged.
    platform::GetClock().KillTimer(this, id);
    if (id != TimerAutoClose) return;
    // Nobody answered: the warning goes and the chain goes on.
    Hide();
    // Each action is tested before the call, since calling an empty std::function throws.
    if (m_Actions.requestTime) m_Actions.requestTime();
}

void CRtcSyncError::ReadControls() {
    if (auto* box = dynamic_cast<wxCheckBox*>(FindWindow(IDC_DONT_SHOW_AGAIN))) m_DontShowAgain = box->GetValue();
}

void CRtcSyncError::OnOK(wxCommandEvent&) {
    if (!m_ClockSetAllowed) {
        CloseAndReadClock();
        return;
    }
    platform::GetClock().KillTimer(this, TimerAutoClose);
    ReadControls();
    // The clock dialog's own reading continues the chain.
    if (m_Actions.openClockDialog) m_Actions.openClockDialog();
    // The option is written in both cases, so a cleared box stores 0 and not just a ticked one 1.
    if (m_Actions.setIgnoreRtc) m_Actions.setIgnoreRtc(m_DontShowAgain ? 1 : 0);
    Hide();
}

void CRtcSyncError::OnCancel(wxCommandEvent&) { CloseAndReadClock(); }

void CRtcSyncError::OnCloseButton(wxCommandEvent&) { CloseAndReadClock(); }

// The event is neither skipped nor answered with Destroy, so the window survives and can be shown
// again.
void CRtcSyncError::OnClose(wxCloseEvent&) { CloseAndReadClock(); }

void CRtcSyncError::CloseAndReadClock() {
    // Stopped before anything else; a tick after the closing would request the time a second time.
    platform::GetClock().KillTimer(this, TimerAutoClose);
    ReadControls();
    if (m_Actions.setIgnoreRtc) m_Actions.setIgnoreRtc(m_DontShowAgain ? 1 : 0);
    Hide();
    // Also without the right to set the clock: else the chain would stop here.
    if (m_Actions.requestTime) m_Actions.requestTime();
}

void CRtcSyncError::OnCharHook(wxKeyEvent& event) {
    const int key = event.GetKeyCode();
    // OK is hidden in this state, so Enter is taken here as closing; otherwise it goes on to the
    // default button.
    if (!m_ClockSetAllowed && (key == WXK_RETURN || key == WXK_NUMPAD_ENTER)) {
        CloseAndReadClock();
        return;
    }
    event.Skip();
}

void CRtcSyncError::Dismiss() {
    platform::GetClock().KillTimer(this, TimerAutoClose);
    Hide();
}
