/*
 * Shows one unit's settings in a frame and turns clicks and menu choices into calls on its
 * session, which holds the settings and does the sending. The traffic runs both ways: the session
 * calls back through the host methods to fetch the controls into its settings (PullSettings), to
 * show them again (PushSettings), and to drive the progress window. The constructor builds the
 * panel, finds the controls, fills their ranges and lists, and only then pushes the first
 * settings. Hiding goes through Show, which also closes running dialogs and ends the session's
 * work; Destroy detaches the session before the frame goes.
 */
#include "storeforward/px1/PX1Dlg.h"

#include <wx/button.h>
#include <wx/checkbox.h>
#include <wx/choice.h>
#include <wx/datectrl.h>
#include <wx/menu.h>
#include <wx/panel.h>
#include <wx/sizer.h>
#include <wx/spinbutt.h>
#include <wx/textctrl.h>
#include <wx/timectrl.h>

#include "common/ProgressDlg.h"
#include "common/UserRights.h"
#include "common/WxDateTime.h"
#include "controls/LinkSliderCtrl.h"
#include "controls/SmartEditCtrl.h"
#include "language/ids.h"
#include "platform/Format.h"
#include "platform/LocalTime.h"
#include "platform/Prompt.h"
#include "platform/StringTable.h"
#include "platform/WxResources.h"
#include "storeforward/px1/AdjustTimeDlg.h"
#include "storeforward/px1/PX1AdvancedDlg.h"
#include "storeforward/px1/PX1Dialect.h"

namespace {

using px1::PX1Settings;

// The motion edit takes whole numbers from 1 to 255 and the voltage edit 0.0 to 25.5; both use the
// same page step count.
constexpr int kMotionMin = 1, kMotionMax = 255, kPageSteps = 10;
constexpr double kVoltsMax = 25.5;

// What a row's date picker stands for when it holds no date.
const DateTime kNoDate(2000, 1, 1);

std::string Utf8(const wxString& s) { return std::string(s.utf8_str()); }

// The date of the system clock in UTC, as the defaults button gives it.
DateTime TodayUtc() {
    // Only the date is kept, so the time part is midnight. It can differ from the local date: at
    // 20:00 on 3 May, five hours behind UTC, this gives 4 May.
    const DateTime now = DateTime::FromSeconds(platform::UtcSecondsNow());
    return DateTime(now.Year(), now.Month(), now.Day());
}

DateTime LocalNow() {
    // std::tm counts years from 1900 and months from 0, hence the two additions: tm_year 124 with
    // tm_mon 0 is January 2024.
    const std::tm t = platform::LocalTimeNow();
    return DateTime(t.tm_year + 1900, t.tm_mon + 1, t.tm_mday, t.tm_hour, t.tm_min, t.tm_sec);
}

}  // namespace

// The rows are bound one by one by index, so another timer row needs its own upload, record and
// spin entries here. The notify boxes of timers, motion and triggers are not bound: a click on one
// changes just the box, and the session learns of it at the next PullSettings.
wxBEGIN_EVENT_TABLE(CPX1Dlg, wxFrame)
    EVT_BUTTON(ids::IDC_PX1_WRITE, CPX1Dlg::OnWrite)
    EVT_BUTTON(ids::IDC_PX1_DEFAULTS, CPX1Dlg::OnResetToDefaults)
    EVT_BUTTON(ids::IDC_PX1_FORMAT, CPX1Dlg::OnFormat)
    EVT_BUTTON(wxID_OK, CPX1Dlg::OnOK)
    EVT_BUTTON(wxID_CANCEL, CPX1Dlg::OnCancel)
    EVT_CLOSE(CPX1Dlg::OnCloseBox)
    EVT_CHECKBOX(ids::IDC_PX1_GEN_UPLOAD, CPX1Dlg::OnModeBoxClicked)
    EVT_CHECKBOX(ids::IDC_PX1_GEN_RECORD, CPX1Dlg::OnModeBoxClicked)
    EVT_CHECKBOX(ids::IDC_PX1_GEN_NOTIFY, CPX1Dlg::OnModeBoxClicked)
    EVT_CHECKBOX(ids::IDC_PX1_TIMER_UPLOAD[0], CPX1Dlg::OnModeBoxClicked)
    EVT_CHECKBOX(ids::IDC_PX1_TIMER_UPLOAD[1], CPX1Dlg::OnModeBoxClicked)
    EVT_CHECKBOX(ids::IDC_PX1_TIMER_UPLOAD[2], CPX1Dlg::OnModeBoxClicked)
    EVT_CHECKBOX(ids::IDC_PX1_TIMER_UPLOAD[3], CPX1Dlg::OnModeBoxClicked)
    EVT_CHECKBOX(ids::IDC_PX1_TIMER_UPLOAD[4], CPX1Dlg::OnModeBoxClicked)
    EVT_CHECKBOX(ids::IDC_PX1_TIMER_RECORD[0], CPX1Dlg::OnModeBoxClicked)
    EVT_CHECKBOX(ids::IDC_PX1_TIMER_RECORD[1], CPX1Dlg::OnModeBoxClicked)
    EVT_CHECKBOX(ids::IDC_PX1_TIMER_RECORD[2], CPX1Dlg::OnModeBoxClicked)
    EVT_CHECKBOX(ids::IDC_PX1_TIMER_RECORD[3], CPX1Dlg::OnModeBoxClicked)
    EVT_CHECKBOX(ids::IDC_PX1_TIMER_RECORD[4], CPX1Dlg::OnModeBoxClicked)
    EVT_CHECKBOX(ids::IDC_PX1_MOV_UPLOAD, CPX1Dlg::OnModeBoxClicked)
    EVT_CHECKBOX(ids::IDC_PX1_MOV_RECORD, CPX1Dlg::OnModeBoxClicked)
    EVT_CHECKBOX(ids::IDC_PX1_TGR_UPLOAD[0], CPX1Dlg::OnModeBoxClicked)
    EVT_CHECKBOX(ids::IDC_PX1_TGR_UPLOAD[1], CPX1Dlg::OnModeBoxClicked)
    EVT_CHECKBOX(ids::IDC_PX1_TGR_RECORD[0], CPX1Dlg::OnModeBoxClicked)
    EVT_CHECKBOX(ids::IDC_PX1_TGR_RECORD[1], CPX1Dlg::OnModeBoxClicked)
    EVT_SPIN(ids::IDC_PX1_TIMER_SPIN[0], CPX1Dlg::OnDurationSpin)
    EVT_SPIN(ids::IDC_PX1_TIMER_SPIN[1], CPX1Dlg::OnDurationSpin)
    EVT_SPIN(ids::IDC_PX1_TIMER_SPIN[2], CPX1Dlg::OnDurationSpin)
    EVT_SPIN(ids::IDC_PX1_TIMER_SPIN[3], CPX1Dlg::OnDurationSpin)
    EVT_SPIN(ids::IDC_PX1_TIMER_SPIN[4], CPX1Dlg::OnDurationSpin)
    EVT_MENU(ids::ID_PX1_LOAD, CPX1Dlg::OnLoadSettingsFile)
    EVT_MENU(ids::ID_PX1_SAVE, CPX1Dlg::OnSaveSettingsFile)
    EVT_MENU(ids::ID_PX1_ADVANCED, CPX1Dlg::OnAdvancedSettings)
    EVT_MENU(ids::ID_PX1_CLOCK, CPX1Dlg::OnSyncTime)
wxEND_EVENT_TABLE()

CPX1Dlg::CPX1Dlg(integrations::IntegrationServices& services, wxWindow* parent,
                 std::function<void()> scheduleReconnect)
    : wxFrame(parent, wxID_ANY, platform::ResString(ids::IDS_PX1_TITLE), wxDefaultPosition, wxDefaultSize,
              wxDEFAULT_FRAME_STYLE | (parent ? wxFRAME_FLOAT_ON_PARENT : 0)),
      m_services(services),
      m_scheduleReconnect(std::move(scheduleReconnect)),
      m_session(*this) {
    // The panel is default-constructed, without a native window, because the template loader
    // creates that window. The session already holds this frame as its host, but the control
    // pointers stay null until OnInitDialog has run.
    m_panel = new wxPanel;
    if (!platform::LoadPanelTemplate(m_panel, this, ids::IDD_PX1)) {
        // Without the template an empty panel takes its place, so m_panel can be searched either
        // way. The lookups then find nothing, which is why the code below tests each control
        // pointer before using it.
        delete m_panel;
        m_panel = new wxPanel(this);
    }
    auto* sizer = new wxBoxSizer(wxVERTICAL);
    sizer->Add(m_panel, 1, wxEXPAND);
    SetSizer(sizer);
    // The menu may be missing as well; code that enables menu items therefore asks for the bar
    // first.
    if (wxMenuBar* menu = platform::LoadMenuBar(ids::IDR_PX1MENU)) SetMenuBar(menu);
    // A child of this window, so that it goes when the window goes.
    m_progress = new CProgressDlg(this);
    m_progress->Create();
    // Needs the panel from above, since it looks the controls up there. Fit comes after it so that
    // the frame is sized with the lists and texts filled in.
    OnInitDialog();
    Fit();
}

CPX1Dlg::~CPX1Dlg() = default;

// Looks up the three boxes of one group. A missing id, or an id that belongs to another kind of
// control, gives a null pointer rather than a wrong cast.
CPX1Dlg::GroupControls CPX1Dlg::Group(int uploadId, int recordId, int notifyId) const {
    const auto box = [this](int id) { return wxDynamicCast(m_panel->FindWindow(id), wxCheckBox); };
    return {box(uploadId), box(recordId), box(notifyId)};
}

void CPX1Dlg::FindControls() {
    // The pointers are borrowed: the panel owns the controls and deletes them with itself, so
    // nothing here frees them.
    m_general = Group(ids::IDC_PX1_GEN_UPLOAD, ids::IDC_PX1_GEN_RECORD, ids::IDC_PX1_GEN_NOTIFY);
    for (int r = 0; r < px1::kPX1TimerRows; ++r) {
        TimerRowControls& row = m_rows[r];
        row.group = Group(ids::IDC_PX1_TIMER_UPLOAD[r], ids::IDC_PX1_TIMER_RECORD[r], ids::IDC_PX1_TIMER_NOTIFY[r]);
        row.date = wxDynamicCast(m_panel->FindWindow(ids::IDC_PX1_TIMER_DATE[r]), wxDatePickerCtrl);
        row.time = wxDynamicCast(m_panel->FindWindow(ids::IDC_PX1_TIMER_TIME[r]), wxTimePickerCtrl);
        row.label = wxDynamicCast(m_panel->FindWindow(ids::IDC_PX1_TIMER_LABEL[r]), wxTextCtrl);
        row.spin = wxDynamicCast(m_panel->FindWindow(ids::IDC_PX1_TIMER_SPIN[r]), wxSpinButton);
        row.repeat = wxDynamicCast(m_panel->FindWindow(ids::IDC_PX1_TIMER_REPEAT[r]), wxChoice);
    }
    m_motion = Group(ids::IDC_PX1_MOV_UPLOAD, ids::IDC_PX1_MOV_RECORD, ids::IDC_PX1_MOV_NOTIFY);
    for (int t = 0; t < 2; ++t)
        m_triggers[t] = Group(ids::IDC_PX1_TGR_UPLOAD[t], ids::IDC_PX1_TGR_RECORD[t], ids::IDC_PX1_TGR_NOTIFY[t]);
    m_motionEdit = wxDynamicCast(m_panel->FindWindow(ids::IDC_PX1_MOTION), CSmartEdit);
    m_voltageEdit = wxDynamicCast(m_panel->FindWindow(ids::IDC_PX1_VOLTAGE), CSmartEdit);
}

void CPX1Dlg::OnInitDialog() {
    FindControls();
    const std::span<const px1::PX1Interval> repeats = px1::RepeatTable();
    for (TimerRowControls& row : m_rows) {
        // The spin position is used directly as an index into the interval table, so the range
        // ends one below the table's size: 12 entries give positions 0 to 11.
        if (row.spin) row.spin->SetRange(0, static_cast<int>(px1::IntervalTable().size()) - 1);
        if (row.repeat) {
            // The choice is filled in the order of the repeat table, and PullSettings uses the
            // selection as an index into that same table. Sorting or filtering this list would
            // store the wrong seconds.
            row.repeat->Clear();
            for (const px1::PX1Interval& r : repeats) row.repeat->Append(platform::ResString(r.labelId));
        }
    }
    if (m_motionEdit) {
        m_motionEdit->SetSlideLink(m_panel, ids::IDC_PX1_MOTION_SLIDER);
        m_motionEdit->SetIntRange(kMotionMin, kMotionMax, kPageSteps);
    }
    if (m_voltageEdit) {
        m_voltageEdit->SetSlideLink(m_panel, ids::IDC_PX1_VOLTAGE_SLIDER);
        // The printf format keeps one decimal, so 12 reads as 12.0.
        m_voltageEdit->SetRealRange(0.0, kVoltsMax, kPageSteps, "%2.1f");
    }
    // Has to follow the loop above: a spin position needs its range and a selection needs a filled
    // list.
    PushSettings(m_session.Settings());
    // The session reports a mode only from SetMode, which has not been called yet, so the buttons
    // are matched to the starting mode by hand.
    OnModeChanged(GetMode());
}

// ---- the session's host ----

void CPX1Dlg::SendToDevice(const std::string& line) { m_services.SendCommand(line, false); }
void CPX1Dlg::LogStringId(int id) { m_services.LogStringId(id); }
void CPX1Dlg::ResumePolling() { m_services.ResumePolling(); }
bool CPX1Dlg::IsActionAllowed(uint32_t mask) { return m_services.IsActionAllowed(mask); }

void CPX1Dlg::ScheduleReconnect() {
    // Calling an empty std::function throws, so a frame made without a reconnect callback skips
    // the call.
    if (m_scheduleReconnect) m_scheduleReconnect();
}

void CPX1Dlg::ShowProgress(int textStringId, int total) {
    // Text, total and position are set before the window appears, so it does not flash the values
    // of the previous sequence. The position goes back to 0 once the new total is known.
    m_progress->SetText(platform::LoadResString(static_cast<uint32_t>(textStringId)));
    m_progress->SetTotal(total);
    m_progress->SetPos(0);
    m_progress->Show();
}

void CPX1Dlg::SetProgressPos(int pos) { m_progress->SetPos(pos); }
void CPX1Dlg::HideProgress() { m_progress->Hide(); }
// Cancelling is a flag in the progress window that the session asks for, not a call into the
// session; it stays set until ClearProgressCancelled resets it.
bool CPX1Dlg::IsProgressCancelled() { return m_progress->m_Cancelled; }
void CPX1Dlg::ClearProgressCancelled() { m_progress->m_Cancelled = false; }

void CPX1Dlg::ShowWindow() {
    // Goes through this class's own Show, so the rights and the mode are applied again before the
    // window is seen. Raise also brings forward a window that was already visible.
    Show(true);
    Raise();
}

// Copies the controls into the given settings. A missing check box counts as unchecked, while
// another missing control leaves its field as it was. The advanced values have no controls here
// and are not touched.
void CPX1Dlg::PullSettings(PX1Settings& s) {
    const auto pull = [](const GroupControls& c, px1::PX1Group& g) {
        g.upload = c.upload && c.upload->GetValue();
        g.record = c.record && c.record->GetValue();
        g.notify = c.notify && c.notify->GetValue();
    };
    pull(m_general, s.general);
    const std::span<const px1::PX1Interval> repeats = px1::RepeatTable();
    for (int r = 0; r < px1::kPX1TimerRows; ++r) {
        const TimerRowControls& row = m_rows[r];
        px1::PX1TimerRow& t = s.timers[static_cast<size_t>(r)];
        pull(row.group, t.group);
        if (row.date) t.date = DateFromWx(row.date->GetValue(), kNoDate);
        if (row.time) {
            int h = 0, m = 0, sec = 0;
            row.time->GetTime(&h, &m, &sec);
            t.time = DateTime::TimeOfDay(h, m, sec);
        }
        if (row.spin) t.intervalIndex = row.spin->GetValue();
        if (row.repeat) {
            const int sel = row.repeat->GetSelection();
            // With nothing selected the choice returns -1, which is stored as 0 seconds. Selection
            // 2 stores the seconds of the table's third entry.
            t.repeatSeconds = sel >= 0 && sel < static_cast<int>(repeats.size()) ? repeats[sel].seconds : 0;
        }
    }
    pull(m_motion, s.motion);
    // Both values travel as text, not as numbers; whether they can go to the unit is decided when
    // the session builds its lines.
    if (m_motionEdit) s.motionValue = Utf8(m_motionEdit->GetValue());
    if (m_voltageEdit) s.voltageValue = Utf8(m_voltageEdit->GetValue());
    for (size_t t = 0; t < 2; ++t) pull(m_triggers[t], s.triggers[t]);
}

// The reverse of PullSettings. It expects the session's own settings: the closing UpdateControls
// call reads the session and not the argument, so another object would leave the notify boxes
// showing different data from the rest.
void CPX1Dlg::PushSettings(const PX1Settings& s) {
    const auto push = [](const GroupControls& c, const px1::PX1Group& g) {
        if (c.upload) c.upload->SetValue(g.upload);
        if (c.record) c.record->SetValue(g.record);
        if (c.notify) c.notify->SetValue(g.notify);
    };
    push(m_general, s.general);
    for (int r = 0; r < px1::kPX1TimerRows; ++r) {
        const TimerRowControls& row = m_rows[r];
        const px1::PX1TimerRow& t = s.timers[static_cast<size_t>(r)];
        push(row.group, t.group);
        if (row.date) row.date->SetValue(WxFromDate(t.date, kNoDate));
        if (row.time) row.time->SetTime(t.time.Hour(), t.time.Minute(), t.time.Second());
        // The label is set along with the spin button, without relying on OnDurationSpin to do it.
        if (row.spin) row.spin->SetValue(t.intervalIndex);
        ShowDurationLabel(r, t.intervalIndex);
        // The choice can only show table entries. Once such an entry is selected, the next
        // PullSettings stores that entry's seconds, which replaces a repeat time the table does
        // not contain.
        if (row.repeat) row.repeat->SetSelection(px1::FindNearestRepeat(t.repeatSeconds));
    }
    push(m_motion, s.motion);
    for (size_t t = 0; t < 2; ++t) push(m_triggers[t], s.triggers[t]);
    // Through the edits' rules, which move their sliders.
    if (m_motionEdit) m_motionEdit->SetValue(wxString::FromUTF8(s.motionValue));
    if (m_voltageEdit) m_voltageEdit->SetValue(wxString::FromUTF8(s.voltageValue));
    // False, because the controls have just been filled from the settings and need no reading
    // back.
    UpdateControls(false);
}

// Writing and setting the clock need a connected unit; formatting needs the erase right as well.
// Loading, saving and the defaults button are left alone, as they work offline too. Show calls
// this again because the rights can change without a mode change.
void CPX1Dlg::OnModeChanged(int mode) {
    const bool connected = mode == px1::PX1Connected;
    if (wxWindow* w = m_panel->FindWindow(ids::IDC_PX1_WRITE)) w->Enable(connected);
    if (wxWindow* w = m_panel->FindWindow(ids::IDC_PX1_FORMAT))
        w->Enable(connected && m_services.IsActionAllowed(RightsErase));
    // FindItem comes first because wxMenuBar's Enable asserts on an id that the menu does not
    // hold.
    if (wxMenuBar* bar = GetMenuBar(); bar && bar->FindItem(ids::ID_PX1_CLOCK)) bar->Enable(ids::ID_PX1_CLOCK, connected);
}

// ---- controls ----

void CPX1Dlg::UpdateControls(bool fromControls) {
    // The session applies its rules first and the settings are shown afterwards, since the rules
    // may change a notify value. Fetching the boxes' values before this call would show the old
    // state.
    const px1::PX1ControlStates states = m_session.UpdateControls(fromControls);
    const PX1Settings& s = m_session.Settings();
    const auto apply = [](const GroupControls& c, const px1::PX1Group& g, const px1::PX1GroupEnabled& e) {
        // A checked upload box has checked its notify box.
        if (c.notify) c.notify->SetValue(g.notify);
        // Enabling does not alter the check mark, so a disabled box that is checked is still read
        // as checked by PullSettings.
        if (c.upload) c.upload->Enable(e.upload);
        if (c.record) c.record->Enable(e.record);
        if (c.notify) c.notify->Enable(e.notify);
    };
    apply(m_general, s.general, states.general);
    for (int r = 0; r < px1::kPX1TimerRows; ++r)
        apply(m_rows[r].group, s.timers[static_cast<size_t>(r)].group, states.timers[static_cast<size_t>(r)]);
    apply(m_motion, s.motion, states.motion);
    for (size_t t = 0; t < 2; ++t) apply(m_triggers[t], s.triggers[t], states.triggers[t]);
}

void CPX1Dlg::ShowDurationLabel(int row, int index) {
    const std::span<const px1::PX1Interval> table = px1::IntervalTable();
    // A position outside the table leaves the label as it is.
    if (index < 0 || index >= static_cast<int>(table.size()) || !m_rows[row].label) return;
    // ChangeValue sets the text without sending a text event, unlike SetValue.
    m_rows[row].label->ChangeValue(platform::ResString(static_cast<uint32_t>(table[index].labelId)));
}

// The advanced settings depend on the right alone, not on the mode, so they can be opened offline.
void CPX1Dlg::ShowRightsAndMode() {
    if (wxMenuBar* bar = GetMenuBar(); bar && bar->FindItem(ids::ID_PX1_ADVANCED))
        bar->Enable(ids::ID_PX1_ADVANCED, m_services.IsActionAllowed(RightsNetworkSettings));
    OnModeChanged(GetMode());
}

// OK, Cancel, the close box and Hide all arrive here, as wxWindow's Hide calls Show(false).
// Dialogs are cancelled before the frame disappears, and the session is told afterwards.
bool CPX1Dlg::Show(bool show) {
    // Must be read before the base call changes it. It keeps a second Hide on a hidden window from
    // resuming the polling and arming the reconnect again.
    const bool wasShown = IsShown();
    if (show) ShowRightsAndMode();
    else if (wasShown) CancelAdvancedDialog();
    const bool changed = wxFrame::Show(show);
    if (!show && wasShown) m_session.OnHidden();
    return changed;
}

void CPX1Dlg::StopActivity() { m_session.StopActivity(); }

bool CPX1Dlg::Destroy() {
    // wx frees a frame later, from its event loop, so a queue left running could still send or
    // time out in between. Detaching first rules that out.
    m_session.Detach();
    return wxFrame::Destroy();
}

// Both pointers are set only while their dialog runs, so this does nothing at other times. The
// dialogs live on the stack of their menu handlers and are cancelled, not deleted.
void CPX1Dlg::CancelAdvancedDialog() {
    if (m_advanced) m_advanced->CancelFromOwner();
    if (m_adjustTime) m_adjustTime->CancelFromOwner();
}

void CPX1Dlg::OnWrite(wxCommandEvent&) { m_session.WriteSettings(); }
// Changes the settings and the controls only; the unit keeps its values until the user writes
// them.
void CPX1Dlg::OnResetToDefaults(wxCommandEvent&) { m_session.ResetToDefaults(TodayUtc()); }
void CPX1Dlg::OnFormat(wxCommandEvent&) { m_session.FormatUnit(); }
// OK does the same as Cancel: neither writes to the unit, and neither undoes edits, which remain
// in the controls.
void CPX1Dlg::OnOK(wxCommandEvent&) { Hide(); }
void CPX1Dlg::OnCancel(wxCommandEvent&) { Hide(); }

void CPX1Dlg::OnCloseBox(wxCloseEvent& event) {
    // The main window owns this window for the whole run: the close box hides it.
    if (event.CanVeto()) {
        // The veto tells wx that the window stays. When the close cannot be vetoed, the frame is
        // destroyed instead.
        event.Veto();
        Hide();
        return;
    }
    Destroy();
}

// wx sends the event after the box has changed, so the pull behind this call sees the new state.
void CPX1Dlg::OnModeBoxClicked(wxCommandEvent&) { UpdateControls(true); }

// Finds the row by the button's id and updates its label alone; the position itself is read later
// from the spin button by PullSettings.
void CPX1Dlg::OnDurationSpin(wxSpinEvent& event) {
    for (int r = 0; r < px1::kPX1TimerRows; ++r)
        if (ids::IDC_PX1_TIMER_SPIN[r] == event.GetId()) ShowDurationLabel(r, event.GetPosition());
}

void CPX1Dlg::OnLoadSettingsFile(wxCommandEvent&) { m_session.LoadSettingsFile(); }
void CPX1Dlg::OnSaveSettingsFile(wxCommandEvent&) { m_session.SaveSettingsFile(); }

void CPX1Dlg::OnAdvancedSettings(wxCommandEvent&) {
    // The lock may have changed since the menu was last enabled.
    if (!m_services.IsActionAllowed(RightsNetworkSettings) || m_advanced) return;
    CPX1AdvancedDlg dlg(this, m_session);
    // The pointer refers to a local object, so it is cleared as soon as the modal loop returns.
    // While set, it lets Show cancel the dialog and keeps a second one from opening.
    m_advanced = &dlg;
    platform::GetPrompt().RunDialog(platform::LoadResString(ids::IDS_PX1ADV_TITLE), [&] { return dlg.ShowModal(); });
    m_advanced = nullptr;
    // Whatever closed it: what was committed comes back.
    m_session.SetAdvancedValues(dlg.Values());
}

void CPX1Dlg::OnSyncTime(wxCommandEvent&) {
    if (GetMode() != px1::PX1Connected || m_adjustTime) return;
    CAdjustTimeDlg dlg(this, LocalNow());
    m_adjustTime = &dlg;
    // The modal loop keeps handling events, so the mode can change before it returns; SyncTime
    // therefore tests the connection again before it sends.
    const int answer =
        platform::GetPrompt().RunDialog(platform::LoadResString(ids::IDS_ADJUST_TITLE), [&] { return dlg.ShowModal(); });
    m_adjustTime = nullptr;
    // Any answer but OK sends nothing to the unit.
    if (answer != wxID_OK) return;
    const int choice = dlg.Choice();
    // The computer's clock as it reads now that the dialog has closed.
    m_session.SyncTime(choice, choice == CAdjustTimeDlg::ChoiceComputerClock ? LocalNow() : dlg.Result());
}
