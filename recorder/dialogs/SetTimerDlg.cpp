/*
 * Holds the recorder's timer programme as rows of date, time and duration controls, made on demand
 * in a table indexed by row number. CreateHidden has to succeed before rows can be added.
 * EnableRows then starts a timer whose ticks call Refresh, which advances the copy of the
 * recorder's clock, adds up the recording time still needed and sets the buttons. OK and Clear All
 * turn rows into slot numbers for the callbacks given at construction, and both refuse while
 * clearing lines are pending. Closing hides the window, so the rows survive until ClearRows.
 */
#include "recorder/dialogs/SetTimerDlg.h"

#include <wx/button.h>
#include <wx/datectrl.h>
#include <wx/dateevt.h>
#include <wx/panel.h>
#include <wx/sizer.h>
#include <wx/spinctrl.h>
#include <wx/stattext.h>
#include <wx/timectrl.h>
#include <wx/utils.h>

#include "common/WxDateTime.h"
#include "language/ids.h"
#include "platform/Format.h"
#include "platform/Prompt.h"
#include "platform/StringTable.h"
#include "platform/WxResources.h"

using recorder::TimerSlot;

namespace {

constexpr uint32_t kTickMs = 100;

wxString Utf8(const std::string& s) { return wxString::FromUTF8(s); }

// Also the first day the date pickers accept in AddRow; both date conversions are given it as
// their second argument.
const DateTime kFirstPickerDay(recorder::kFirstTimerYear, 1, 1);

// Takes only year, month and day from the date picker and the time of day from the other control,
// so 5 March with 14:30:00 becomes one moment, 5 March 14:30:00.
DateTime StartOf(const wxDatePickerCtrl* date, const wxTimePickerCtrl* time) {
    const DateTime day = DateFromWx(date->GetValue(), kFirstPickerDay);
    int h = 0, m = 0, s = 0;
    time->GetTime(&h, &m, &s);
    return DateTime(day.Year(), day.Month(), day.Day(), h, m, s);
}

}  // namespace

CSetTimerDlg::CSetTimerDlg(Actions actions) : m_Actions(std::move(actions)) {}

// The clock calls back through this object, so no timer may outlive it.
CSetTimerDlg::~CSetTimerDlg() { platform::GetClock().KillAllTimers(this); }

bool CSetTimerDlg::CreateHidden(wxWindow* owner) {
    if (!platform::LoadDialogTemplate(this, owner, ids::IDD_SETTIMER)) return false;
    // A control that is absent or of another class comes back from the cast as null, and the check
    // below then fails the creation before an event is bound.
    m_RowPanel = dynamic_cast<wxPanel*>(FindWindow(ids::IDC_TMR_ROWS_LABEL));
    m_RemainingText = dynamic_cast<wxStaticText*>(FindWindow(ids::IDC_TMR_REMAINING));
    m_AvailableText = dynamic_cast<wxStaticText*>(FindWindow(ids::IDC_TMR_AVAILABLE));
    m_DeviceClockText = dynamic_cast<wxStaticText*>(FindWindow(ids::IDC_TMR_CLOCK));
    m_OkButton = dynamic_cast<wxButton*>(FindWindow(wxID_OK));
    m_ClearButton = dynamic_cast<wxButton*>(FindWindow(ids::IDC_TMR_CLEAR_ALL));
    if (!m_RowPanel || !m_RemainingText || !m_AvailableText || !m_DeviceClockText || !m_OkButton || !m_ClearButton)
        return false;
    // Six columns, one for each control of a row: label, date, time, hours, minutes, seconds. The
    // panel owns the sizer once it is set.
    m_RowSizer = new wxFlexGridSizer(6, 4, 6);
    m_RowPanel->SetSizer(m_RowSizer);
    Bind(wxEVT_SHOW, &CSetTimerDlg::OnShowWindow, this);
    Bind(wxEVT_BUTTON, &CSetTimerDlg::OnOkButton, this, wxID_OK);
    Bind(wxEVT_BUTTON, &CSetTimerDlg::OnCancelButton, this, wxID_CANCEL);
    Bind(wxEVT_BUTTON, &CSetTimerDlg::OnClearAllButton, this, ids::IDC_TMR_CLEAR_ALL);
    Bind(wxEVT_CLOSE_WINDOW, &CSetTimerDlg::OnClose, this);
    // Starts in the unconnected state: zero times, buttons off, no timer running.
    EnableRows(false);
    return true;
}

// Null both for a number outside 1 to kRows and for a row not made yet.
const CSetTimerDlg::RowControls* CSetTimerDlg::Row(int row) const {
    return row >= 1 && row <= kRows ? m_Rows[static_cast<size_t>(row)].get() : nullptr;
}

void CSetTimerDlg::SetRowValues(RowControls& row, const DateTime& start, uint32_t durationSeconds) {
    row.date->SetValue(WxFromDate(start, kFirstPickerDay));
    row.time->SetTime(start.Hour(), start.Minute(), start.Second());
    const recorder::DurationParts parts = recorder::SplitDuration(durationSeconds);
    row.hours->SetValue(static_cast<int>(parts.hours));
    row.minutes->SetValue(static_cast<int>(parts.minutes));
    row.seconds->SetValue(static_cast<int>(parts.seconds));
}

void CSetTimerDlg::AddRow(int row, const DateTime& start, uint32_t durationSeconds) {
    if (row < 1 || row > kRows || !m_RowPanel) return;
    auto& slot = m_Rows[static_cast<size_t>(row)];
    // Adding a row twice reuses its controls, so a repeated report of the same slot makes no
    // second set of windows.
    if (slot) {
        UpdateRow(row, start, durationSeconds);
        return;
    }
    slot = std::make_unique<RowControls>();
    RowControls& r = *slot;
    r.label = new wxStaticText(m_RowPanel, wxID_ANY, wxString::Format("%u", static_cast<unsigned>(row)));
    r.date = new wxDatePickerCtrl(m_RowPanel, wxID_ANY, wxDefaultDateTime, wxDefaultPosition, wxDefaultSize,
                                  wxDP_DROPDOWN | wxDP_SHOWCENTURY);
    r.date->SetRange(wxDateTime(1, wxDateTime::Jan, recorder::kFirstTimerYear),
                     wxDateTime(1, wxDateTime::Jan, recorder::kLastTimerYear));
    r.date->SetToolTip(platform::ResString(ids::IDS_TIMER_DATE_TIP));
    r.time = new wxTimePickerCtrl(m_RowPanel, wxID_ANY);
    r.time->SetToolTip(platform::ResString(ids::IDS_TIMER_TIME_TIP) + " (HH:MM:SS)");
    const auto spin = [&](int max, int tip) {
        auto* s = new wxSpinCtrl(m_RowPanel, wxID_ANY, wxEmptyString, wxDefaultPosition, wxDefaultSize,
                                 wxSP_ARROW_KEYS, 0, max, 0);
        s->SetToolTip(platform::ResString(static_cast<uint32_t>(tip)));
        return s;
    };
    r.hours = spin(static_cast<int>(recorder::kMaxTimerHours), ids::IDS_TIMER_HOURS_TIP);
    r.minutes = spin(59, ids::IDS_TIMER_MINUTES_TIP);
    r.seconds = spin(59, ids::IDS_TIMER_SECONDS_TIP);
    SetRowValues(r, start, durationSeconds);
    // A new row follows the present state; rows added before EnableRows(true) stay grey until that
    // call.
    for (wxWindow* w : {static_cast<wxWindow*>(r.date), static_cast<wxWindow*>(r.time), static_cast<wxWindow*>(r.hours),
                        static_cast<wxWindow*>(r.minutes), static_cast<wxWindow*>(r.seconds)})
        w->Enable(m_RowsEnabled);
    // Rows may come in any order: adding 3 and then 1 leaves this at 3. ClearRows sets it back to
    // 0.
    m_HighestRow = std::max(m_HighestRow, row);
    LayoutRows();
}

void CSetTimerDlg::UpdateRow(int row, const DateTime& start, uint32_t durationSeconds) {
    RowControls* r = row >= 1 && row <= kRows ? m_Rows[static_cast<size_t>(row)].get() : nullptr;
    if (!r) return;
    r->label->SetLabel(wxString::Format("%u", static_cast<unsigned>(row)));
    SetRowValues(*r, start, durationSeconds);
}

void CSetTimerDlg::LayoutRows() {
    if (!m_RowSizer) return;
    // Clear(false) detaches the controls without destroying them. Adding them again in row order
    // puts a late row in its place, so row 1 added after row 3 still stands above it.
    m_RowSizer->Clear(false);
    for (int row = 1; row <= kRows; ++row) {
        const RowControls* r = m_Rows[static_cast<size_t>(row)].get();
        if (!r) continue;
        m_RowSizer->Add(r->label, 0, wxALIGN_CENTER_VERTICAL | wxALIGN_RIGHT);
        for (wxWindow* w : {static_cast<wxWindow*>(r->date), static_cast<wxWindow*>(r->time),
                            static_cast<wxWindow*>(r->hours), static_cast<wxWindow*>(r->minutes),
                            static_cast<wxWindow*>(r->seconds)})
            m_RowSizer->Add(w, 0, wxALIGN_CENTER_VERTICAL);
    }
    m_RowPanel->Layout();
    // Fits the dialog to the present rows and makes that its smallest size.
    if (GetSizer()) GetSizer()->SetSizeHints(this);
    Layout();
}

// The table owns only the structs of pointers; the windows belong to the panel. They are therefore
// taken out of the sizer, then destroyed one by one, and only then is the struct that names them
// released.
void CSetTimerDlg::ClearRows() {
    if (m_RowSizer) m_RowSizer->Clear(false);
    for (auto& slot : m_Rows) {
        if (!slot) continue;
        for (wxWindow* w : {static_cast<wxWindow*>(slot->label), static_cast<wxWindow*>(slot->date),
                            static_cast<wxWindow*>(slot->time), static_cast<wxWindow*>(slot->hours),
                            static_cast<wxWindow*>(slot->minutes), static_cast<wxWindow*>(slot->seconds)})
            w->Destroy();
        slot.reset();
    }
    m_HighestRow = 0;
    // Without this the old sum would keep OK enabled with no rows left.
    m_RequiredSeconds = 0;
    LayoutRows();
}

void CSetTimerDlg::EnableRows(bool on) {
    m_RowsEnabled = on;
    for (auto& slot : m_Rows) {
        if (!slot) continue;
        for (wxWindow* w : {static_cast<wxWindow*>(slot->date), static_cast<wxWindow*>(slot->time),
                            static_cast<wxWindow*>(slot->hours), static_cast<wxWindow*>(slot->minutes),
                            static_cast<wxWindow*>(slot->seconds)})
            w->Enable(on);
        // Labels are only switched off here. When rows are enabled, Refresh decides each label by
        // whether its slot still has time to record.
        if (!on) slot->label->Enable(false);
    }
    // Before CreateHidden has found the buttons, only the flag is kept and no timer starts.
    if (!m_OkButton) return;
    if (on) {
        SetButtons();
        platform::GetClock().SetTimer(this, kTickTimer, kTickMs);
    } else {
        m_OkButton->Enable(false);
        m_ClearButton->Enable(false);
        m_RemainingText->SetLabel("00:00:00");
        m_AvailableText->SetLabel("00:00:00");
        m_DeviceClockText->SetLabel(platform::ResString(ids::IDS_NOT_CONNECTED));
        platform::GetClock().KillTimer(this, kTickTimer);
    }
}

void CSetTimerDlg::SetAvailableTime(int64_t seconds) {
    m_AvailableSeconds = std::max<int64_t>(seconds, 0);
    if (m_AvailableText) m_AvailableText->SetLabel(Utf8(recorder::FormatSpan(m_AvailableSeconds)));
}

// The reading and the tick count at its arrival belong together: RecorderClockSeconds adds the
// time passed since then to the reading.
void CSetTimerDlg::SetDeviceTime(const DateTime& clock) {
    m_DeviceTime = clock;
    m_DeviceTimeTakenAtMs = platform::GetClock().NowMs();
}

int64_t CSetTimerDlg::RecorderClockSeconds() const {
    // A reading taken at 5,000 ms and asked for at 7,900 ms gives 2,900 ms, so 2 whole seconds are
    // added.
    const uint64_t elapsedMs = platform::GetClock().NowMs() - m_DeviceTimeTakenAtMs;
    return m_DeviceTime.ToSeconds() + static_cast<int64_t>(elapsedMs / 1000);
}

void CSetTimerDlg::OnTimerTick(int id) {
    auto& clock = platform::GetClock();
    // Stopped before the work and started again after it, so ticks cannot pile up during Refresh.
    // A foreign id or disabled rows leave the timer stopped.
    clock.KillTimer(this, id);
    if (id != kTickTimer || !m_RowsEnabled) return;
    Refresh();
    clock.SetTimer(this, kTickTimer, kTickMs);
}

void CSetTimerDlg::Refresh() {
    const int64_t now = RecorderClockSeconds();
    m_DeviceClockText->SetLabel(Utf8(recorder::FormatRecorderClock(DateTime::FromSeconds(now))));
    int64_t required = 0;
    for (auto& slot : m_Rows) {
        if (!slot) continue;
        const auto duration = recorder::DurationFromParts(slot->hours->GetValue(), slot->minutes->GetValue(),
                                                          slot->seconds->GetValue());
        // A duration out of range counts as 0 here and greys the label without a message; ReadRows
        // is what turns it down on OK.
        const int64_t still = duration ? recorder::SecondsStillToRecord(StartOf(slot->date, slot->time), *duration, now)
                                       : 0;
        required += still;
        slot->label->Enable(still > 0);
    }
    m_RequiredSeconds = required;
    // Goes negative when memory is short: 3,600 seconds available and 5,400 needed pass -1,800 to
    // the formatter.
    m_RemainingText->SetLabel(Utf8(recorder::FormatSpan(m_AvailableSeconds - m_RequiredSeconds)));
    SetButtons();
}

void CSetTimerDlg::SetButtons() {
    // Clearing lines still on their way would follow the rows OK writes.
    const bool pending = m_Actions.linesPending && m_Actions.linesPending();
    // OK needs recording time still to come, while Clear All needs just one row, even if nothing
    // is left to record in it.
    m_OkButton->Enable(m_RowsEnabled && !pending && m_RequiredSeconds > 0);
    m_ClearButton->Enable(m_RowsEnabled && !pending && m_HighestRow > 0);
}

// Stops at the first duration out of range. Rows read before it are then still in the list, so the
// result counts only when this returns true.
bool CSetTimerDlg::ReadRows(std::vector<TimerSlot>& out) const {
    out.clear();
    for (int row = 1; row <= kRows; ++row) {
        const RowControls* r = m_Rows[static_cast<size_t>(row)].get();
        if (!r) continue;
        const auto duration =
            recorder::DurationFromParts(r->hours->GetValue(), r->minutes->GetValue(), r->seconds->GetValue());
        if (!duration) return false;
        // Rows count from 1 and slots from 0, so row 1 is written as slot 0.
        out.push_back(TimerSlot{static_cast<unsigned>(row - 1), StartOf(r->date, r->time), *duration});
    }
    return true;
}

bool CSetTimerDlg::OnOK() {
    if (!m_RowsEnabled || (m_Actions.linesPending && m_Actions.linesPending())) return false;
    // Edits made since the last tick must be in the sum before it is compared with the memory.
    Refresh();
    const std::string title = platform::LoadResString(ids::IDS_APP_NAME);
    // An exact fit passes without a question. No is the default button, so Enter alone does not
    // write a schedule that is too long.
    if (m_AvailableSeconds < m_RequiredSeconds) {
        const std::string text = platform::LoadResString(ids::IDS_TIMER_SHORT_OF_MEMORY) + "\r\n\r\n" +
                                 platform::LoadResString(ids::IDS_TIMER_WRITE_ANYWAY);
        if (platform::ShowMessage(text, title, platform::MB_YESNO | platform::MB_ICONEXCLAMATION |
                                                   platform::MB_DEFBUTTON2) != platform::IDYES)
            return false;
    }
    std::vector<TimerSlot> rows;
    if (!ReadRows(rows)) {
        platform::ShowMessage(platform::LoadResString(ids::IDS_TIMER_BAD_DURATION), title,
                              platform::MB_ICONEXCLAMATION);
        return false;
    }
    {
        // The inner block ends the busy cursor before the dialog hides.
        wxBusyCursor wait;
        if (m_Actions.write) m_Actions.write(rows);
    }
    Hide();
    return true;
}

// The rows stay on screen; this only hands their slots to the callback. SetButtons then asks again
// for pending lines, so the buttons can go grey at once.
void CSetTimerDlg::OnClearAll() {
    if (!m_RowsEnabled || (m_Actions.linesPending && m_Actions.linesPending())) return;
    std::vector<unsigned> slots;
    for (int row = 1; row <= kRows; ++row)
        if (m_Rows[static_cast<size_t>(row)]) slots.push_back(static_cast<unsigned>(row - 1));
    if (slots.empty()) return;
    if (m_Actions.clearAll) m_Actions.clearAll(slots);
    SetButtons();
}

void CSetTimerDlg::OnCancel() { Hide(); }

// OK, Cancel and the close box end in Hide, which raises this event, so the owner is enabled again
// in one place.
void CSetTimerDlg::OnShowWindow(wxShowEvent& event) {
    // The main window waits while the schedule is edited.
    if (wxWindow* owner = GetParent()) owner->Enable(!event.IsShown());
    event.Skip();
}

void CSetTimerDlg::OnOkButton(wxCommandEvent&) { OnOK(); }
void CSetTimerDlg::OnCancelButton(wxCommandEvent&) { OnCancel(); }
void CSetTimerDlg::OnClearAllButton(wxCommandEvent&) { OnClearAll(); }
// The event is not passed on, so the window is hidden and not destroyed.
void CSetTimerDlg::OnClose(wxCloseEvent&) { OnCancel(); }
