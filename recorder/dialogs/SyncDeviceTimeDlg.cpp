/*
 * Shows a recorder clock reading that is kept running between readings, and sends a chosen moment
 * back through the callback given at construction. SetRecorderTime stores a reading with its tick
 * count; while the dialog is shown, a repeating timer calls RefreshClock, which derives the
 * present time from the two. The same refresh reads the check box, which has no handler of its
 * own, and either fills the pickers from the computer's clock or leaves them to the user.
 */
#include "recorder/dialogs/SyncDeviceTimeDlg.h"

#include <wx/button.h>
#include <wx/checkbox.h>
#include <wx/datectrl.h>
#include <wx/dateevt.h>
#include <wx/stattext.h>
#include <wx/timectrl.h>

#include "platform/StringTable.h"
#include "platform/WxResources.h"
#include "recorder/dialect/RecorderClock.h"

namespace {

// wxWidgets counts months from 0, so March goes in as 2; PickedMoment adds the 1 back.
wxDateTime ToWx(const DateTime& t) {
    return wxDateTime(static_cast<wxDateTime::wxDateTime_t>(t.Day()), static_cast<wxDateTime::Month>(t.Month() - 1),
                      t.Year(), static_cast<wxDateTime::wxDateTime_t>(t.Hour()),
                      static_cast<wxDateTime::wxDateTime_t>(t.Minute()),
                      static_cast<wxDateTime::wxDateTime_t>(t.Second()));
}

}  // namespace

CSyncDeviceTime::CSyncDeviceTime(wxWindow* owner, std::function<void(const DateTime&)> setClock)
    : m_SetClock(std::move(setClock)), m_Owner(owner) {}

// Destroyed while shown, the dialog has to enable its owner itself, or the main window would stay
// disabled.
CSyncDeviceTime::~CSyncDeviceTime() {
    platform::GetClock().KillAllTimers(this);
    if (m_Owner && IsShown()) m_Owner->Enable(true);
}

bool CSyncDeviceTime::CreateHidden() {
    // If the template fails, a bare dialog is made. It lacks the controls, which is why the
    // pointers found below are tested before each use.
    if (!platform::LoadDialogTemplate(this, m_Owner, IDD) &&
        !wxDialog::Create(m_Owner, wxID_ANY, platform::ResString(ids::IDS_APP_NAME)))
        return false;
    m_DateText = dynamic_cast<wxStaticText*>(FindWindow(IDC_DATE_TEXT));
    m_TimeText = dynamic_cast<wxStaticText*>(FindWindow(IDC_TIME_TEXT));
    m_DatePicker = dynamic_cast<wxDatePickerCtrl*>(FindWindow(IDC_DATE));
    m_TimePicker = dynamic_cast<wxTimePickerCtrl*>(FindWindow(IDC_TIME));
    m_UsePCTimeBox = dynamic_cast<wxCheckBox*>(FindWindow(IDC_USE_PC_TIME));
    if (m_DatePicker)
        m_DatePicker->SetRange(wxDateTime(1, wxDateTime::Jan, recorder::kClockFirstYear),
                               wxDateTime(1, wxDateTime::Jan, recorder::kClockLastYear));
    Bind(wxEVT_BUTTON, &CSyncDeviceTime::OnSetClock, this, IDC_SET_CLOCK);
    Bind(wxEVT_BUTTON, &CSyncDeviceTime::OnCancel, this, wxID_CANCEL);
    Bind(wxEVT_CLOSE_WINDOW, &CSyncDeviceTime::OnClose, this);
    Bind(wxEVT_SHOW, &CSyncDeviceTime::OnShowWindow, this);
    return true;
}

void CSyncDeviceTime::SetRecorderTime(const DateTime& recorderTime) {
    m_RecorderTime = recorderTime;
    // Elapsed time is measured on the monotonic clock: the computer's clock may be set meanwhile.
    m_RecorderTimeTakenAtMs = platform::NowMs();
    // While hidden nothing is drawn; OnShowWindow refreshes from the stored reading.
    if (IsShown()) RefreshClock();
}

void CSyncDeviceTime::EnableClock(bool enable) {
    m_ClockEnabled = enable;
    auto& clock = platform::GetClock();
    if (!enable) {
        clock.KillTimer(this, TimerRefresh);
        if (m_DateText) m_DateText->SetLabel(wxString());
        if (m_TimeText) m_TimeText->SetLabel(wxString());
    } else if (IsShown()) {
        // Started only while shown, since OnShowWindow starts the timer for a hidden dialog when
        // it appears.
        clock.SetTimer(this, TimerRefresh, kRefreshMs);
    }
    if (m_DatePicker) m_DatePicker->Enable(enable && !m_UsePCTime);
    if (m_TimePicker) m_TimePicker->Enable(enable && !m_UsePCTime);
}

void CSyncDeviceTime::OnShowWindow(wxShowEvent& event) {
    if (event.IsShown()) {
        CentreOnParent();
        // Each showing begins with the computer's time chosen, whatever was picked last time.
        m_UsePCTime = true;
        if (m_UsePCTimeBox) m_UsePCTimeBox->SetValue(true);
        m_ClockEnabled = true;
        platform::GetClock().SetTimer(this, TimerRefresh, kRefreshMs);
        if (m_Owner) m_Owner->Enable(false);
        RefreshClock();
    } else {
        platform::GetClock().KillTimer(this, TimerRefresh);
        if (m_Owner) m_Owner->Enable(true);
    }
    event.Skip();
}

void CSyncDeviceTime::OnTimerTick(int id) {
    // A timer id this dialog does not know is stopped, so it does not keep firing.
    if (id != TimerRefresh) {
        platform::GetClock().KillTimer(this, id);
        return;
    }
    RefreshClock();
}

void CSyncDeviceTime::ReadControls() {
    if (m_UsePCTimeBox) m_UsePCTime = m_UsePCTimeBox->GetValue();
}

void CSyncDeviceTime::RefreshClock() {
    if (!m_ClockEnabled) return;
    // A click on the check box takes effect here, at the next tick, about 200 ms later at most.
    ReadControls();
    if (m_DatePicker) m_DatePicker->Enable(!m_UsePCTime);
    if (m_TimePicker) m_TimePicker->Enable(!m_UsePCTime);
    if (m_UsePCTime) {
        const DateTime now = recorder::ComputerClockNow();
        // An invalid computer time leaves the pickers at their last values.
        if (now.IsValid()) {
            const wxDateTime shown = ToWx(now);
            if (m_DatePicker) m_DatePicker->SetValue(shown);
            if (m_TimePicker) m_TimePicker->SetValue(shown);
        }
    }
    // Milliseconds since the reading: taken at 10,000 and refreshed at 12,500, it is 2,500.
    const int64_t elapsed = static_cast<int64_t>(platform::NowMs() - m_RecorderTimeTakenAtMs);
    const DateTime running = recorder::RunningClock(m_RecorderTime, elapsed);
    if (m_DateText) m_DateText->SetLabel(wxString::FromUTF8(recorder::ClockDateText(running)));
    if (m_TimeText) m_TimeText->SetLabel(wxString::FromUTF8(recorder::ClockTimeText(running)));
}

// Gives DateTime::Invalid() when a picker is missing or yields no valid date or time.
DateTime CSyncDeviceTime::PickedMoment() const {
    if (!m_DatePicker || !m_TimePicker) return DateTime::Invalid();
    const wxDateTime day = m_DatePicker->GetValue();
    int hour = 0, minute = 0, second = 0;
    if (!day.IsValid() || !m_TimePicker->GetTime(&hour, &minute, &second)) return DateTime::Invalid();
    return DateTime(day.GetYear(), static_cast<int>(day.GetMonth()) + 1, day.GetDay(), hour, minute, second);
}

void CSyncDeviceTime::OnSetClock(wxCommandEvent&) {
    // The box may have been clicked since the last tick, so it is read again before the source is
    // chosen.
    ReadControls();
    // The computer's clock is read at the click; the pickers may show a time up to one refresh
    // old.
    const DateTime when = m_UsePCTime ? recorder::ComputerClockNow() : PickedMoment();
    // The dialog stays open: the acknowledgement's clock reaches it.
    if (m_SetClock) m_SetClock(when);
}

void CSyncDeviceTime::OnCancel(wxCommandEvent&) { Hide(); }

void CSyncDeviceTime::OnClose(wxCloseEvent&) { Hide(); }

wxString CSyncDeviceTime::DateText() const { return m_DateText ? m_DateText->GetLabel() : wxString(); }

wxString CSyncDeviceTime::TimeText() const { return m_TimeText ? m_TimeText->GetLabel() : wxString(); }
