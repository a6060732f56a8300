/*
 * Shows the settings form in a frame and links its controls to the session that runs the exchange
 * with the unit. Edits go from the controls through PullForm into the session's form; values come
 * back through PushForm, which also refreshes sliders, duration labels, the microphone mark and
 * the enabled states. The session uses the window as its host for sending, logging, progress and
 * focus, and the window hands sending and logging on to the services. The panel has to be loaded
 * before OnInitDialog, which looks up the controls in it.
 */
#include "integrations/qseries/QSeriesDlg.h"

#include <wx/button.h>
#include <wx/checkbox.h>
#include <wx/choice.h>
#include <wx/datectrl.h>
#include <wx/menu.h>
#include <wx/panel.h>
#include <wx/sizer.h>
#include <wx/slider.h>
#include <wx/spinbutt.h>
#include <wx/textctrl.h>
#include <wx/timectrl.h>

#include <chrono>
#include <cstdlib>

#include "common/ProgressDlg.h"
#include "common/WxDateTime.h"
#include "integrations/qseries/QSeriesEventsDlg.h"
#include "language/ids.h"
#include "platform/Format.h"
#include "platform/StringTable.h"
#include "platform/WxResources.h"

namespace {

using qseries::QSeriesForm;

// These counts must match kDurationSteps and kRepeatPeriods, because spin and list positions serve
// as indexes into those tables.
constexpr int kDurationLabels = 9;
constexpr int kPeriodItems = 4;

// What a row's date picker stands for when it holds no date.
const DateTime kNoDate(2000, 1, 1);

std::string Utf8(const wxString& s) { return std::string(s.utf8_str()); }

// The date of the system clock in UTC, as the reset button gives it.
DateTime TodayUtc() {
    using namespace std::chrono;
    // The division drops the time of day: 90000 seconds since the epoch give day 1.
    const int64_t days = duration_cast<seconds>(system_clock::now().time_since_epoch()).count() / 86400;
    int y = 0, m = 0, d = 0;
    DateTime::CivilFromDays(days, y, m, d);
    return DateTime(y, m, d);
}

}  // namespace

// The table serves both models; an entry whose control is not in the loaded panel never fires.
// Check boxes not listed, such as those of the timer rows, need no handler because PullForm reads
// them with the rest of the form.
wxBEGIN_EVENT_TABLE(CQSeriesDlg, wxFrame)
    EVT_BUTTON(ids::IDC_Q_WRITE, CQSeriesDlg::OnWrite)
    EVT_BUTTON(ids::IDC_Q_RESET, CQSeriesDlg::OnResetToDefaults)
    EVT_BUTTON(wxID_OK, CQSeriesDlg::OnOK)
    EVT_BUTTON(wxID_CANCEL, CQSeriesDlg::OnCancel)
    EVT_CLOSE(CQSeriesDlg::OnCloseBox)
    EVT_CHECKBOX(ids::IDC_Q_PERM_A, CQSeriesDlg::OnPermanentClicked)
    EVT_CHECKBOX(ids::IDC_Q_PERM_OUT1, CQSeriesDlg::OnPermanentClicked)
    EVT_CHECKBOX(ids::IDC_Q_PERM_OUT2, CQSeriesDlg::OnPermanentClicked)
    EVT_CHECKBOX(ids::IDC_Q_PERM_C, CQSeriesDlg::OnPermanentClicked)
    EVT_CHECKBOX(ids::IDC_Q_MOV_PLAIN_USE, CQSeriesDlg::OnNumberUseClicked)
    EVT_CHECKBOX(ids::IDC_Q_MOV_CALL_USE, CQSeriesDlg::OnNumberUseClicked)
    EVT_CHECKBOX(ids::IDC_Q_TRG_PLAIN_USE, CQSeriesDlg::OnNumberUseClicked)
    EVT_CHECKBOX(ids::IDC_Q_TRG_CALL_USE, CQSeriesDlg::OnNumberUseClicked)
    EVT_SPIN(ids::IDC_Q_TIMER_SPIN[0], CQSeriesDlg::OnDurationSpin)
    EVT_SPIN(ids::IDC_Q_TIMER_SPIN[1], CQSeriesDlg::OnDurationSpin)
    EVT_SPIN(ids::IDC_Q_TIMER_SPIN[2], CQSeriesDlg::OnDurationSpin)
    EVT_SPIN(ids::IDC_Q_TIMER_SPIN[3], CQSeriesDlg::OnDurationSpin)
    EVT_SPIN(ids::IDC_Q_TIMER_SPIN[4], CQSeriesDlg::OnDurationSpin)
    EVT_SLIDER(ids::IDC_Q_SHOCK_SLIDER, CQSeriesDlg::OnShockSlider)
    EVT_SLIDER(ids::IDC_Q_VOLTAGE_SLIDER, CQSeriesDlg::OnVoltageSlider)
    EVT_TEXT(ids::IDC_Q_SHOCK, CQSeriesDlg::OnShockText)
    EVT_TEXT(ids::IDC_Q_VOLTAGE, CQSeriesDlg::OnVoltageText)
    EVT_MENU(ids::ID_Q_EVENTS_DOWNLOAD, CQSeriesDlg::OnDownloadEvents)
    EVT_MENU(ids::ID_Q_EVENTS_CLEAR, CQSeriesDlg::OnClearEvents)
    EVT_MENU(ids::ID_Q_MIC_INT, CQSeriesDlg::OnMicInternal)
    EVT_MENU(ids::ID_Q_MIC_EXT, CQSeriesDlg::OnMicExternal)
    EVT_MENU(ids::ID_Q_MIC_BOTH, CQSeriesDlg::OnMicBoth)
    EVT_MENU(ids::ID_Q_POWER_OFF, CQSeriesDlg::OnPowerOff)
wxEND_EVENT_TABLE()

CQSeriesDlg::CQSeriesDlg(qseries::Model model, int templateId, int menuId, int titleId,
                         integrations::IntegrationServices& services, wxWindow* parent)
    : wxFrame(parent, wxID_ANY, platform::ResString(static_cast<uint32_t>(titleId)), wxDefaultPosition,
              wxDefaultSize, wxDEFAULT_FRAME_STYLE | (parent ? wxFRAME_FLOAT_ON_PARENT : 0)),
      m_model(model),
      m_services(services),
      m_session(model, *this),
      m_rowCount(model == qseries::Model::Q2 ? 5 : 4) {
    // The panel is constructed empty so that the template loader can create it inside this window.
    // If that fails, a blank panel takes its place, so m_panel is not null and lookups in it just
    // find nothing.
    m_panel = new wxPanel;
    if (!platform::LoadPanelTemplate(m_panel, this, templateId)) {
        delete m_panel;
        m_panel = new wxPanel(this);
    }
    auto* sizer = new wxBoxSizer(wxVERTICAL);
    sizer->Add(m_panel, 1, wxEXPAND);
    SetSizer(sizer);
    if (wxMenuBar* menu = platform::LoadMenuBar(menuId)) SetMenuBar(menu);
    // A child of this window, so that it goes when the window goes.
    m_progress = new CProgressDlg(this);
    m_progress->Create();
    // Needs the panel and the menu bar in place: it looks up the controls and sets the microphone
    // mark in the menu.
    OnInitDialog();
    Fit();
}

CQSeriesDlg::~CQSeriesDlg() = default;

// Keeps pointers to the row controls and sliders so that they are looked up once. A control that
// is missing or of another class gives null, which is why later code tests them. On a Q1 the fifth
// row is not filled.
void CQSeriesDlg::FindControls() {
    for (int r = 0; r < m_rowCount; ++r) {
        TimerRowControls& row = m_rows[r];
        row.date = wxDynamicCast(m_panel->FindWindow(ids::IDC_Q_TIMER_DATE[r]), wxDatePickerCtrl);
        row.time = wxDynamicCast(m_panel->FindWindow(ids::IDC_Q_TIMER_TIME[r]), wxTimePickerCtrl);
        row.spin = wxDynamicCast(m_panel->FindWindow(ids::IDC_Q_TIMER_SPIN[r]), wxSpinButton);
        row.label = Edit(ids::IDC_Q_TIMER_LABEL[r]);
        row.period = wxDynamicCast(m_panel->FindWindow(ids::IDC_Q_TIMER_PERIOD[r]), wxChoice);
        row.a = Check(ids::IDC_Q_TIMER_A[r]);
        row.out1 = Check(ids::IDC_Q_TIMER_OUT1[r]);
        row.out2 = Check(ids::IDC_Q_TIMER_OUT2[r]);
        row.c = Check(ids::IDC_Q_TIMER_C[r]);
    }
    m_shockSlider = wxDynamicCast(m_panel->FindWindow(ids::IDC_Q_SHOCK_SLIDER), wxSlider);
    m_voltageSlider = wxDynamicCast(m_panel->FindWindow(ids::IDC_Q_VOLTAGE_SLIDER), wxSlider);
}

void CQSeriesDlg::OnInitDialog() {
    FindControls();
    for (int r = 0; r < m_rowCount; ++r) {
        TimerRowControls& row = m_rows[r];
        if (row.spin) {
            row.spin->SetRange(0, kDurationLabels - 1);
            row.spin->SetValue(0);
        }
        if (row.period) {
            row.period->Clear();
            // The texts are taken by consecutive string ids, so their order must follow
            // kRepeatPeriods.
            for (int i = 0; i < kPeriodItems; ++i)
                row.period->Append(platform::ResString(static_cast<uint32_t>(ids::IDS_PERIOD_NONE + i)));
            row.period->SetSelection(0);
        }
        if (row.time) row.time->SetTime(0, 0, 0);
    }
    // The ranges equal what the edits accept: levels 1 to 255, and tenths of a volt, so that 250
    // stands for 25.0 V.
    if (m_shockSlider) m_shockSlider->SetRange(1, 255);
    if (m_voltageSlider) m_voltageSlider->SetRange(0, 250);
    // The ranges have to be set before the values, or a slider might not take them. The call after
    // this one reads the controls back, so the session's form starts out equal to what the window
    // shows.
    PushForm(m_session.Form());
    UpdateEnabling(true);
}

wxCheckBox* CQSeriesDlg::Check(int id) const { return wxDynamicCast(m_panel->FindWindow(id), wxCheckBox); }
wxTextCtrl* CQSeriesDlg::Edit(int id) const { return wxDynamicCast(m_panel->FindWindow(id), wxTextCtrl); }

void CQSeriesDlg::ReadDevice() { m_session.ReadDevice(); }
bool CQSeriesDlg::WriteDevice() { return m_session.WriteDevice(); }
int CQSeriesDlg::ParseReply(const std::string& line) { return m_session.ParseReply(line); }
void CQSeriesDlg::StopActivity() { m_session.StopActivity(); }

// Tells the session about real changes of visibility only, so showing a visible window again does
// not report OnShown twice. In wxWidgets Hide calls Show(false), so the OK and Cancel buttons and
// the close box come through here too.
bool CQSeriesDlg::Show(bool show) {
    const bool wasShown = IsShown();
    const bool changed = wxFrame::Show(show);
    if (show && !wasShown) m_session.OnShown();
    else if (!show && wasShown) m_session.OnHidden();
    return changed;
}

bool CQSeriesDlg::Destroy() {
    // Comes first because wxWidgets only queues a top-level window for deletion, and the object
    // lives on for a while after this call.
    m_session.Detach();
    return wxFrame::Destroy();
}

// ---- the session's host ----

void CQSeriesDlg::SendToDevice(const std::string& line) { m_services.SendCommand(line, false); }
void CQSeriesDlg::LogStringId(int id) { m_services.LogStringId(id); }
void CQSeriesDlg::AppendToCommsLog(const std::string& utf8) { m_services.AppendToCommsLog(utf8); }
void CQSeriesDlg::SetReplyEchoSuppressed(bool on) { m_services.SetReplyEchoSuppressed(on); }
void CQSeriesDlg::ResumePolling() { m_services.ResumePolling(); }
bool CQSeriesDlg::IsMainWindowBusy() { return m_services.IsBusy(); }

// Text, total and position are set before the window appears, so that those of an earlier run are
// not seen. The cancel flag is not reset here; that is the job of ClearProgressCancelled.
void CQSeriesDlg::ShowProgress(int textStringId, int total) {
    m_progress->SetText(platform::LoadResString(static_cast<uint32_t>(textStringId)));
    m_progress->SetTotal(total);
    m_progress->SetPos(0);
    m_progress->Show();
}

void CQSeriesDlg::SetProgressText(int stringId) {
    m_progress->SetText(platform::LoadResString(static_cast<uint32_t>(stringId)));
}

void CQSeriesDlg::SetProgressPos(int pos) { m_progress->SetPos(pos); }
void CQSeriesDlg::HideProgress() { m_progress->Hide(); }
bool CQSeriesDlg::IsProgressCancelled() { return m_progress->m_Cancelled; }
void CQSeriesDlg::ClearProgressCancelled() { m_progress->m_Cancelled = false; }

// Raise is needed as well, because Show does not bring an already visible window to the front.
void CQSeriesDlg::ShowWindow() {
    Show(true);
    Raise();
}

// Copies the controls as they stand; the text is judged later by CheckForm. A missing check box
// reads as off and a missing edit as empty, but a missing date, time, spin or period control
// leaves the form's value. On a Q1 the output 2 values and the reaction name stay untouched. So
// does micMode on both models, since it is shown in the menu and not in the panel.
void CQSeriesDlg::PullForm(QSeriesForm& form) {
    const auto checked = [this](int id) {
        wxCheckBox* box = Check(id);
        return box && box->GetValue();
    };
    const auto text = [this](int id) {
        wxTextCtrl* edit = Edit(id);
        return edit ? Utf8(edit->GetValue()) : std::string();
    };
    const bool q2 = m_model == qseries::Model::Q2;
    form.permA = checked(ids::IDC_Q_PERM_A);
    form.permOut1 = checked(ids::IDC_Q_PERM_OUT1);
    form.permC = checked(ids::IDC_Q_PERM_C);
    if (q2) form.permOut2 = checked(ids::IDC_Q_PERM_OUT2);
    for (int r = 0; r < m_rowCount; ++r) {
        const TimerRowControls& row = m_rows[r];
        qseries::TimerRow& t = form.timers[static_cast<size_t>(r)];
        if (row.date) t.date = DateFromWx(row.date->GetValue(), kNoDate);
        if (row.time) {
            int h = 0, m = 0, s = 0;
            row.time->GetTime(&h, &m, &s);
            t.time = DateTime::TimeOfDay(h, m, s);
        }
        if (row.spin) t.durationStep = row.spin->GetValue();
        // GetSelection gives -1 when nothing is chosen, which becomes item 0.
        if (row.period) t.periodItem = std::max(0, row.period->GetSelection());
        t.a = row.a && row.a->GetValue();
        t.out1 = row.out1 && row.out1->GetValue();
        if (q2) t.out2 = row.out2 && row.out2->GetValue();
        t.c = row.c && row.c->GetValue();
    }
    form.movementPlain = {checked(ids::IDC_Q_MOV_PLAIN_USE), text(ids::IDC_Q_MOV_PLAIN)};
    form.movementCall = {checked(ids::IDC_Q_MOV_CALL_USE), text(ids::IDC_Q_MOV_CALL)};
    form.movementA = checked(ids::IDC_Q_MOV_A);
    form.movementOut1 = checked(ids::IDC_Q_MOV_OUT1);
    if (q2) form.movementOut2 = checked(ids::IDC_Q_MOV_OUT2);
    form.movementC = checked(ids::IDC_Q_MOV_C);
    form.inputPlain = {checked(ids::IDC_Q_TRG_PLAIN_USE), text(ids::IDC_Q_TRG_PLAIN)};
    form.inputCall = {checked(ids::IDC_Q_TRG_CALL_USE), text(ids::IDC_Q_TRG_CALL)};
    form.inputA = checked(ids::IDC_Q_TRG_A);
    form.inputOut1 = checked(ids::IDC_Q_TRG_OUT1);
    if (q2) {
        form.inputOut2 = checked(ids::IDC_Q_TRG_OUT2);
        form.reactionName = text(ids::IDC_Q_TRG_NAME);
    }
    form.inputC = checked(ids::IDC_Q_TRG_C);
    form.shockText = text(ids::IDC_Q_SHOCK);
    form.voltageText = text(ids::IDC_Q_VOLTAGE);
}

// Fills the edits with ChangeValue because SetValue would send text events and run OnShockText and
// OnVoltageText in the middle of the update. The sliders are therefore moved by hand further down.
void CQSeriesDlg::PushForm(const QSeriesForm& form) {
    const auto check = [this](int id, bool on) {
        if (wxCheckBox* box = Check(id)) box->SetValue(on);
    };
    const auto text = [this](int id, const std::string& value) {
        if (wxTextCtrl* edit = Edit(id)) edit->ChangeValue(wxString::FromUTF8(value));
    };
    const bool q2 = m_model == qseries::Model::Q2;
    check(ids::IDC_Q_PERM_A, form.permA);
    check(ids::IDC_Q_PERM_OUT1, form.permOut1);
    check(ids::IDC_Q_PERM_C, form.permC);
    if (q2) check(ids::IDC_Q_PERM_OUT2, form.permOut2);
    for (int r = 0; r < m_rowCount; ++r) {
        const TimerRowControls& row = m_rows[r];
        const qseries::TimerRow& t = form.timers[static_cast<size_t>(r)];
        if (row.date) row.date->SetValue(WxFromDate(t.date, kNoDate));
        if (row.time) row.time->SetTime(t.time.Hour(), t.time.Minute(), t.time.Second());
        if (row.spin) row.spin->SetValue(t.durationStep);
        // The label is set here because OnDurationSpin follows the user's clicks, not positions
        // set from code.
        ShowDurationLabel(r, t.durationStep);
        if (row.period) row.period->SetSelection(t.periodItem >= 0 && t.periodItem < kPeriodItems ? t.periodItem : 0);
        if (row.a) row.a->SetValue(t.a);
        if (row.out1) row.out1->SetValue(t.out1);
        if (row.out2 && q2) row.out2->SetValue(t.out2);
        if (row.c) row.c->SetValue(t.c);
    }
    check(ids::IDC_Q_MOV_PLAIN_USE, form.movementPlain.inUse);
    text(ids::IDC_Q_MOV_PLAIN, form.movementPlain.text);
    check(ids::IDC_Q_MOV_CALL_USE, form.movementCall.inUse);
    text(ids::IDC_Q_MOV_CALL, form.movementCall.text);
    check(ids::IDC_Q_MOV_A, form.movementA);
    check(ids::IDC_Q_MOV_OUT1, form.movementOut1);
    if (q2) check(ids::IDC_Q_MOV_OUT2, form.movementOut2);
    check(ids::IDC_Q_MOV_C, form.movementC);
    check(ids::IDC_Q_TRG_PLAIN_USE, form.inputPlain.inUse);
    text(ids::IDC_Q_TRG_PLAIN, form.inputPlain.text);
    check(ids::IDC_Q_TRG_CALL_USE, form.inputCall.inUse);
    text(ids::IDC_Q_TRG_CALL, form.inputCall.text);
    check(ids::IDC_Q_TRG_A, form.inputA);
    check(ids::IDC_Q_TRG_OUT1, form.inputOut1);
    if (q2) {
        check(ids::IDC_Q_TRG_OUT2, form.inputOut2);
        text(ids::IDC_Q_TRG_NAME, form.reactionName);
    }
    check(ids::IDC_Q_TRG_C, form.inputC);
    text(ids::IDC_Q_SHOCK, form.shockText);
    text(ids::IDC_Q_VOLTAGE, form.voltageText);
    // Text that does not parse leaves its slider where it was. The voltage slider counts tenths,
    // so "13.5" becomes "135" and position 135; an empty text passes VoltageField but has no
    // position, hence the extra test.
    if (const std::optional<int> level = qseries::ParseShockLevel(form.shockText); level && m_shockSlider)
        m_shockSlider->SetValue(*level);
    if (const std::optional<std::string> tenths = qseries::VoltageField(form.voltageText);
        tenths && !tenths->empty() && m_voltageSlider)
        m_voltageSlider->SetValue(std::atoi(tenths->c_str()));
    ShowMicMode(form.micMode);
    // Has to be false: with true the controls would be read back over the session's form. The
    // states are computed from the session's form and not from the argument, so the two need to
    // agree.
    UpdateEnabling(false);
}

void CQSeriesDlg::FocusControl(int controlId) {
    if (wxWindow* w = m_panel->FindWindow(controlId)) w->SetFocus();
}

// The list window is created at the first download and reused after that; as a child of this
// window it is destroyed with it.
void CQSeriesDlg::OnEventsDownloaded(const std::vector<qseries::QSeriesEvent>& events) {
    if (!m_eventList) m_eventList = new CQSeriesEventsDlg(this);
    m_eventList->SetEvents(events);
    m_eventList->Show();
    m_eventList->Raise();
}

// ---- controls ----

void CQSeriesDlg::UpdateEnabling(bool fromControls) {
    // Takes over the whole form and not just the box that was clicked, so text typed elsewhere
    // reaches the session's form at the same time.
    if (fromControls) PullForm(m_session.Form());
    for (const qseries::EnableState& s : qseries::ComputeEnabling(m_model, m_session.Form()))
        if (wxWindow* w = m_panel->FindWindow(s.controlId)) w->Enable(s.enabled);
}

void CQSeriesDlg::ShowDurationLabel(int row, int step) {
    // A position outside the table leaves the label as it is.
    if (step < 0 || step >= kDurationLabels || !m_rows[row].label) return;
    // The step is added to the first string id, so the texts need consecutive ids in the order of
    // kDurationSteps: step 4 is the text for 3600 seconds.
    m_rows[row].label->ChangeValue(platform::ResString(static_cast<uint32_t>(ids::IDS_DURATION_NONE + step)));
}

// Sets each mark by comparison, so a valid mode leaves one item marked. FindItem is asked first
// because wxMenuBar::Check expects an existing item.
void CQSeriesDlg::ShowMicMode(int mode) {
    wxMenuBar* bar = GetMenuBar();
    if (!bar) return;
    const struct { int id; int mode; } items[] = {
        {ids::ID_Q_MIC_EXT, qseries::MicExternal}, {ids::ID_Q_MIC_INT, qseries::MicInternal},
        {ids::ID_Q_MIC_BOTH, qseries::MicBoth}};
    for (const auto& item : items)
        if (bar->FindItem(item.id)) bar->Check(item.id, item.mode == mode);
}

void CQSeriesDlg::OnWrite(wxCommandEvent&) { WriteDevice(); }

void CQSeriesDlg::OnResetToDefaults(wxCommandEvent&) { m_session.ResetToDefaults(TodayUtc()); }

// OK and Cancel do the same: neither writes to the unit, and Cancel does not bring back earlier
// values.
void CQSeriesDlg::OnOK(wxCommandEvent&) { Hide(); }

void CQSeriesDlg::OnCancel(wxCommandEvent&) { Hide(); }

void CQSeriesDlg::OnCloseBox(wxCloseEvent& event) {
    // The main window owns this window for the whole run: the close box hides it.
    if (event.CanVeto()) {
        event.Veto();
        Hide();
        return;
    }
    // Reached when the close cannot be refused, as with Close(true); the override then detaches
    // the session before the window goes.
    Destroy();
}

void CQSeriesDlg::OnPermanentClicked(wxCommandEvent&) { UpdateEnabling(true); }
void CQSeriesDlg::OnNumberUseClicked(wxCommandEvent&) { UpdateEnabling(true); }

void CQSeriesDlg::OnDurationSpin(wxSpinEvent& event) {
    // Finds the row by the spin's id. Only the label changes now; the form gets the new step at
    // the next PullForm.
    for (int r = 0; r < m_rowCount; ++r)
        if (ids::IDC_Q_TIMER_SPIN[r] == event.GetId()) ShowDurationLabel(r, event.GetPosition());
}

void CQSeriesDlg::OnShockSlider(wxCommandEvent&) {
    if (wxTextCtrl* edit = Edit(ids::IDC_Q_SHOCK); edit && m_shockSlider)
        edit->ChangeValue(wxString::Format("%d", m_shockSlider->GetValue()));
}

// Slider positions are tenths, so 135 shows as 13.5 and 5 as 0.5. ChangeValue sends no text event,
// so OnVoltageText does not answer by setting the slider again.
void CQSeriesDlg::OnVoltageSlider(wxCommandEvent&) {
    if (wxTextCtrl* edit = Edit(ids::IDC_Q_VOLTAGE); edit && m_voltageSlider)
        edit->ChangeValue(wxString::FromUTF8(platform::StrPrintf("%2.1f", m_voltageSlider->GetValue() / 10.0)));
}

// Follows typing: a level that is empty or out of range leaves the slider alone until the text is
// valid again.
void CQSeriesDlg::OnShockText(wxCommandEvent&) {
    wxTextCtrl* edit = Edit(ids::IDC_Q_SHOCK);
    if (!edit || !m_shockSlider) return;
    if (const std::optional<int> level = qseries::ParseShockLevel(Utf8(edit->GetValue())))
        m_shockSlider->SetValue(*level);
}

// The edit takes finer values than the slider: "12,34" moves it to 123 while the text stays as
// typed.
void CQSeriesDlg::OnVoltageText(wxCommandEvent&) {
    wxTextCtrl* edit = Edit(ids::IDC_Q_VOLTAGE);
    if (!edit || !m_voltageSlider) return;
    if (const std::optional<std::string> tenths = qseries::VoltageField(Utf8(edit->GetValue()));
        tenths && !tenths->empty())
        m_voltageSlider->SetValue(std::atoi(tenths->c_str()));
}

void CQSeriesDlg::OnDownloadEvents(wxCommandEvent&) { m_session.DownloadEvents(); }
void CQSeriesDlg::OnClearEvents(wxCommandEvent&) { m_session.ClearEventLog(); }
// wxWidgets changes the mark of a checkable item on the click itself, before this handler runs.
// Showing the form's mode again undoes that, here and in the two handlers below.
void CQSeriesDlg::OnMicInternal(wxCommandEvent&) {
    m_session.SetMicMode(qseries::MicInternal);
    ShowMicMode(m_session.Form().micMode);  // the unit's answer moves the mark, not the click
}
void CQSeriesDlg::OnMicExternal(wxCommandEvent&) {
    m_session.SetMicMode(qseries::MicExternal);
    ShowMicMode(m_session.Form().micMode);
}
void CQSeriesDlg::OnMicBoth(wxCommandEvent&) {
    m_session.SetMicMode(qseries::MicBoth);
    ShowMicMode(m_session.Form().micMode);
}
void CQSeriesDlg::OnPowerOff(wxCommandEvent&) { m_session.PowerOff(); }
