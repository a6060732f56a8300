/*
 * Runs the pages on which the script is put together, from the choice of action to the confirmed
 * text. Each script page's BuildTokens reads its controls, appends the matching words and returns
 * the way onward: 0 for the next page in order, or the template id of a page to jump to. The
 * confirm page then joins the tokens of the pages travelled, frames them and stores the encoded
 * script on the sheet, where the saving and sending pages pick it up. Controls are looked up by id
 * at each use, and a missing one is tolerated with a default.
 */
#include "storeforward/scripts/WizCommandPagesWnd.h"

#include <wx/button.h>
#include <wx/datectrl.h>
#include <wx/listbox.h>
#include <wx/radiobox.h>
#include <wx/spinbutt.h>
#include <wx/textctrl.h>
#include <wx/timectrl.h>

#include "common/TextHelpers.h"
#include "controls/LabelledValueSpinCtrl.h"
#include "language/ids.h"
#include "platform/Prompt.h"
#include "platform/WxResources.h"

namespace {

using scripts::CScriptTokenCollection;
using scripts::TimerModeChoice;

// A missing radio box counts as choice 0, the same as its first entry; on the timer-mode pages
// that is SwitchOff.
int Choice(const CItemWizardPage& page, int id) {
    const auto* box = page.Control<wxRadioBox>(id);
    return box ? box->GetSelection() : 0;
}

void EnableControl(const CItemWizardPage& page, int id, bool on) {
    if (wxWindow* w = page.Content()->FindWindow(id))
        w->Enable(on);
}

}  // namespace

CWizSelectActionPage::CWizSelectActionPage(CItemScriptWizardSheet* sheet)
    : CItemWizardPage(sheet, ids::IDD_WIZ_SELECT_ACTION, ids::IDS_SCRIPT_WIZARD_PAGE,
                      ids::IDS_WIZ_SELECT_ACTION_TITLE, ids::IDS_WIZ_SELECT_ACTION_SUBTITLE) {}

// Choice 0 names the assign page by its template id; any other choice takes the plain step to the
// next page in order.
int CWizSelectActionPage::OnWizardNext() {
    return Choice(*this, ids::IDC_WIZ_ACTION_CHOICE) == 0 ? ids::IDD_WIZ_ASSIGN_COMMANDS : 0;
}

wxBEGIN_EVENT_TABLE(CWizScriptAssignCommands, CItemScriptWizardPage)
    EVT_LISTBOX(ids::IDC_WIZ_OFFERED, CWizScriptAssignCommands::OnOfferedSelected)
    EVT_LISTBOX(ids::IDC_WIZ_ASSIGNED, CWizScriptAssignCommands::OnAssignedSelected)
    EVT_BUTTON(ids::IDC_WIZ_ASSIGN, CWizScriptAssignCommands::OnAssign)
    EVT_BUTTON(ids::IDC_WIZ_UNASSIGN, CWizScriptAssignCommands::OnRemove)
wxEND_EVENT_TABLE()

CWizScriptAssignCommands::CWizScriptAssignCommands(CItemScriptWizardSheet* sheet)
    : CItemScriptWizardPage(sheet, ids::IDD_WIZ_ASSIGN_COMMANDS, ids::IDS_SCRIPT_WIZARD_PAGE,
                            ids::IDS_WIZ_SCRIPT_TITLE, ids::IDS_WIZ_ASSIGN_SUBTITLE) {}

void CWizScriptAssignCommands::OnInitPage() {
    m_offered = scripts::OfferedCommands();
    // Nothing is assigned at the start, so every command is on the offered side. Both buttons stay
    // off until a row is selected.
    m_assigned.clear();
    ShowLists();
    EnableControl(*this, ids::IDC_WIZ_ASSIGN, false);
    EnableControl(*this, ids::IDC_WIZ_UNASSIGN, false);
}

void CWizScriptAssignCommands::ShowLists() {
    // The rows are appended in vector order, so a row number in a list box is also the index into
    // its vector. The handlers below depend on this, which is why both lists are refilled after
    // every move.
    const auto fill = [](wxListBox* list, const std::vector<scripts::CommandTokenInfo>& commands) {
        if (!list)
            return;
        list->Clear();
        for (const scripts::CommandTokenInfo& c : commands)
            list->Append(wxString::FromUTF8(c.name));
    };
    fill(Control<wxListBox>(ids::IDC_WIZ_OFFERED), m_offered);
    fill(Control<wxListBox>(ids::IDC_WIZ_ASSIGNED), m_assigned);
}

void CWizScriptAssignCommands::OnOfferedSelected(wxCommandEvent&) {
    const auto* list = Control<wxListBox>(ids::IDC_WIZ_OFFERED);
    EnableControl(*this, ids::IDC_WIZ_ASSIGN, list && list->GetSelection() != wxNOT_FOUND);
}

void CWizScriptAssignCommands::OnAssignedSelected(wxCommandEvent&) {
    const auto* list = Control<wxListBox>(ids::IDC_WIZ_ASSIGNED);
    EnableControl(*this, ids::IDC_WIZ_UNASSIGN, list && list->GetSelection() != wxNOT_FOUND);
}

void CWizScriptAssignCommands::OnAssign(wxCommandEvent&) {
    const auto* list = Control<wxListBox>(ids::IDC_WIZ_OFFERED);
    const int sel = list ? list->GetSelection() : wxNOT_FOUND;
    // The index is checked against the vector as well as for a selection, since it is used
    // directly to reach and erase an element.
    if (sel == wxNOT_FOUND || static_cast<size_t>(sel) >= m_offered.size())
        return;
    // Taken as a copy, because the erase below destroys the element it came from.
    const scripts::CommandTokenInfo chosen = m_offered[static_cast<size_t>(sel)];
    // With "Download (No Format)" assigned, "Download & Format" is refused here, as both have type
    // 1; the query has type 0 and passes. A refusal leaves both lists and the selection as they
    // were.
    if (!scripts::MayAssign(chosen, m_assigned)) {
        platform::ShowMessage("Could not assign this command - another command of the same type is already assigned!",
                              "Assign Command", platform::MB_OK | platform::MB_ICONEXCLAMATION);
        return;
    }
    m_offered.erase(m_offered.begin() + sel);
    // Added at the end, so the order of assigning is the order of the commands in the script.
    m_assigned.push_back(chosen);
    ShowLists();
    // Refilling cleared the selection, so the button has nothing to act on until the next click in
    // the list.
    EnableControl(*this, ids::IDC_WIZ_ASSIGN, false);
}

void CWizScriptAssignCommands::OnRemove(wxCommandEvent&) {
    const auto* list = Control<wxListBox>(ids::IDC_WIZ_ASSIGNED);
    const int sel = list ? list->GetSelection() : wxNOT_FOUND;
    if (sel == wxNOT_FOUND || static_cast<size_t>(sel) >= m_assigned.size())
        return;
    // Copied back before the erase removes the source. The command goes to the end of the offered
    // list, not to its former place, so the offered order can change; nothing here relies on it.
    m_offered.push_back(m_assigned[static_cast<size_t>(sel)]);
    m_assigned.erase(m_assigned.begin() + sel);
    ShowLists();
    EnableControl(*this, ids::IDC_WIZ_UNASSIGN, false);
}

int CWizScriptAssignCommands::BuildTokens(CScriptTokenCollection& tokens) {
    tokens.Append(scripts::AssignedCommandWords(m_assigned));
    return 0;
}

CWizPowerControlPage::CWizPowerControlPage(CItemScriptWizardSheet* sheet)
    : CItemScriptWizardPage(sheet, ids::IDD_WIZ_POWER_CONTROL, ids::IDS_SCRIPT_WIZARD_PAGE,
                            ids::IDS_WIZ_SCRIPT_TITLE, ids::IDS_WIZ_POWER_SUBTITLE) {}

// Only Program goes on to the recorder's schedule page. SwitchOff adds the mode-off word and Leave
// adds nothing, and both jump over that page to the transmitter's page.
int CWizPowerControlPage::BuildTokens(CScriptTokenCollection& tokens) {
    const auto choice = static_cast<TimerModeChoice>(Choice(*this, ids::IDC_WIZ_POWER_CHOICE));
    tokens.Append(scripts::RecorderTimerModeWords(choice));
    return choice == TimerModeChoice::Program ? 0 : ids::IDD_WIZ_LINK_POWER;
}

// The three duration spins share one handler, which tells them apart by the id in the event.
wxBEGIN_EVENT_TABLE(CWizSetRecSchedulePage, CItemScriptWizardPage)
    EVT_BUTTON(ids::IDC_WIZ_TIMER_ADD, CWizSetRecSchedulePage::OnAddTimer)
    EVT_BUTTON(ids::IDC_WIZ_TIMER_REMOVE, CWizSetRecSchedulePage::OnRemoveTimer)
    EVT_LISTBOX(ids::IDC_WIZ_TIMER_LIST, CWizSetRecSchedulePage::OnTimerSelected)
    EVT_SPIN(ids::IDC_WIZ_TIMER_HOURS_SPIN, CWizSetRecSchedulePage::OnDurationSpin)
    EVT_SPIN(ids::IDC_WIZ_TIMER_MINUTES_SPIN, CWizSetRecSchedulePage::OnDurationSpin)
    EVT_SPIN(ids::IDC_WIZ_TIMER_SECONDS_SPIN, CWizSetRecSchedulePage::OnDurationSpin)
wxEND_EVENT_TABLE()

CWizSetRecSchedulePage::CWizSetRecSchedulePage(CItemScriptWizardSheet* sheet)
    : CItemScriptWizardPage(sheet, ids::IDD_WIZ_REC_SCHEDULE, ids::IDS_SCRIPT_WIZARD_PAGE,
                            ids::IDS_WIZ_SCRIPT_TITLE, ids::IDS_WIZ_REC_SCHEDULE_SUBTITLE),
      m_timers(std::make_unique<CRecTimerListBox>(Control<wxListBox>(ids::IDC_WIZ_TIMER_LIST))) {}

// Limits the duration spins so that minutes and seconds stop at 59 and hours at the timer list's
// own maximum. Text typed into the edit fields is not limited by this; OnAddTimer passes those
// numbers on to be judged when the timer is added.
void CWizSetRecSchedulePage::OnInitPage() {
    const struct {
        int spin, min, max;
    } spins[] = {{ids::IDC_WIZ_TIMER_HOURS_SPIN, 0, scripts::RecTimerList::kMaxHours},
                 {ids::IDC_WIZ_TIMER_MINUTES_SPIN, 0, 59},
                 {ids::IDC_WIZ_TIMER_SECONDS_SPIN, 0, 59}};
    for (const auto& s : spins)
        if (auto* spin = Control<wxSpinButton>(s.spin))
            spin->SetRange(s.min, s.max);
    EnableControl(*this, ids::IDC_WIZ_TIMER_REMOVE, false);
}

// A wxSpinButton has only arrows and a position, so the position is copied into the edit field
// that belongs to it. The edit field is what OnAddTimer reads; the spin itself is not asked again.
void CWizSetRecSchedulePage::OnDurationSpin(wxSpinEvent& event) {
    const struct {
        int spin, edit;
    } buddies[] = {{ids::IDC_WIZ_TIMER_HOURS_SPIN, ids::IDC_WIZ_TIMER_HOURS},
                   {ids::IDC_WIZ_TIMER_MINUTES_SPIN, ids::IDC_WIZ_TIMER_MINUTES},
                   {ids::IDC_WIZ_TIMER_SECONDS_SPIN, ids::IDC_WIZ_TIMER_SECONDS}};
    for (const auto& b : buddies)
        if (b.spin == event.GetId())
            if (auto* edit = Control<wxTextCtrl>(b.edit))
                edit->ChangeValue(wxString::Format("%d", event.GetPosition()));
}

// Collects a start and a duration from the controls and offers them to the timer list, which has
// the last word. If the list refuses, or a duration field is not a number, the user gets one
// message for all cases and the list stays as it is.
void CWizSetRecSchedulePage::OnAddTimer(wxCommandEvent&) {
    const auto* datePicker = Control<wxDatePickerCtrl>(ids::IDC_WIZ_TIMER_DATE);
    const auto* timePicker = Control<wxTimePickerCtrl>(ids::IDC_WIZ_TIMER_TIME);
    // Both start out invalid, so a missing picker or an unset date reaches AddTimer as an invalid
    // value rather than as some default day or hour.
    DateTime date = DateTime::Invalid();
    DateTime time = DateTime::Invalid();
    if (datePicker && datePicker->GetValue().IsValid()) {
        const wxDateTime d = datePicker->GetValue();
        // wxDateTime counts months from 0 while this constructor takes them from 1: March is 2
        // there and 3 here.
        date = DateTime(d.GetYear(), static_cast<int>(d.GetMonth()) + 1, d.GetDay());
    }
    int h = 0, m = 0, s = 0;
    if (timePicker && timePicker->GetTime(&h, &m, &s))
        time = DateTime::TimeOfDay(h, m, s);
    int parts[3] = {-1, -1, -1};
    const int edits[3] = {ids::IDC_WIZ_TIMER_HOURS, ids::IDC_WIZ_TIMER_MINUTES, ids::IDC_WIZ_TIMER_SECONDS};
    bool numbers = true;
    for (int k = 0; k < 3; ++k) {
        const auto* edit = Control<wxTextCtrl>(edits[k]);
        // The first field that fails ends the parsing: the later ones keep -1, and AddTimer is not
        // called, because the test below looks at this flag first.
        numbers = numbers && edit && ParseInt(parts[k], edit->GetValue().utf8_string());
    }
    if (!numbers || !m_timers->AddTimer(date, time, parts[0], parts[1], parts[2])) {
        platform::ShowMessage("Error: could not add that date and time.\r\n\r\nPlease check your values and try again.",
                              "Add Timer", platform::MB_OK | platform::MB_ICONEXCLAMATION);
        return;
    }
    UpdateButtons();
}

void CWizSetRecSchedulePage::OnRemoveTimer(wxCommandEvent&) {
    m_timers->RemoveTimer(m_timers->GetSelection());
    // Removing a timer can make room in a full list and can take away the selection, so both
    // buttons are worked out again.
    UpdateButtons();
}

void CWizSetRecSchedulePage::OnTimerSelected(wxCommandEvent&) { UpdateButtons(); }

// Add depends on the list having room and Remove on a selected row. Both are derived from the
// list's present state, so this can be called after any change without knowing what changed.
void CWizSetRecSchedulePage::UpdateButtons() {
    EnableControl(*this, ids::IDC_WIZ_TIMER_ADD, !m_timers->IsFull());
    EnableControl(*this, ids::IDC_WIZ_TIMER_REMOVE, m_timers->GetSelection() != wxNOT_FOUND);
}

// An empty list adds no words, so going on without a timer leaves the recorder's timer mode
// untouched.
int CWizSetRecSchedulePage::BuildTokens(CScriptTokenCollection& tokens) {
    tokens.Append(scripts::RecorderScheduleWords(m_timers->Timers().Items()));
    return 0;
}

CWizLinkPowerCtlPage::CWizLinkPowerCtlPage(CItemScriptWizardSheet* sheet)
    : CItemScriptWizardPage(sheet, ids::IDD_WIZ_LINK_POWER, ids::IDS_SCRIPT_WIZARD_PAGE, ids::IDS_WIZ_SCRIPT_TITLE,
                            ids::IDS_WIZ_LINK_POWER_SUBTITLE) {}

// Works like the recorder's power page: only Program leads to the link schedule page, and the
// other choices jump straight to the confirm page.
int CWizLinkPowerCtlPage::BuildTokens(CScriptTokenCollection& tokens) {
    const auto choice = static_cast<TimerModeChoice>(Choice(*this, ids::IDC_WIZ_LINK_POWER_CHOICE));
    tokens.Append(scripts::TransmitterTimerModeWords(choice));
    return choice == TimerModeChoice::Program ? 0 : ids::IDD_WIZ_CONFIRM_ACTIONS;
}

CWizLinkSchedulePage::CWizLinkSchedulePage(CItemScriptWizardSheet* sheet)
    : CItemScriptWizardPage(sheet, ids::IDD_WIZ_LINK_SCHEDULE, ids::IDS_SCRIPT_WIZARD_PAGE,
                            ids::IDS_WIZ_SCRIPT_TITLE, ids::IDS_WIZ_LINK_SCHEDULE_SUBTITLE) {}

void CWizLinkSchedulePage::OnInitPage() {
    for (size_t n = 0; n < scripts::kLinkTimerRows; ++n) {
        auto* spin = Control<CLabelledValueSpin>(ids::IDC_WIZ_LINK_SPIN[n]);
        if (!spin)
            continue;
        spin->SetLabelBuddy(Content()->FindWindow(ids::IDC_WIZ_LINK_LABEL[n]));
        // The value and its label are paired by position: step 3 is 2700 seconds with the string
        // three ids after IDS_DURATION_NONE. The strings therefore need consecutive ids in the
        // same order as kLinkDurations.
        for (size_t k = 0; k < scripts::kLinkDurations.size(); ++k)
            spin->AddItem(static_cast<int>(scripts::kLinkDurations[k]),
                          platform::ResString(static_cast<uint32_t>(ids::IDS_DURATION_NONE + static_cast<int>(k))));
        // Starts each row at step 0, a duration of 0 seconds.
        spin->SetIndex(0);
    }
}

// The row is used directly as an array index, so it must be below kLinkTimerRows.
void CWizLinkSchedulePage::SetDurationStep(size_t row, int step) {
    if (auto* spin = Control<CLabelledValueSpin>(ids::IDC_WIZ_LINK_SPIN[row]))
        spin->SetIndex(step);
}

int CWizLinkSchedulePage::BuildTokens(CScriptTokenCollection& tokens) {
    // Zeroed first, so a row whose controls are missing keeps midnight and a duration of 0. A row
    // set to 06:30:00 with its spin at 1800 becomes {6, 30, 0, 1800}.
    std::array<scripts::LinkTimerRow, scripts::kLinkTimerRows> rows{};
    for (size_t n = 0; n < rows.size(); ++n) {
        if (const auto* picker = Control<wxTimePickerCtrl>(ids::IDC_WIZ_LINK_TIME[n]))
            picker->GetTime(&rows[n].hour, &rows[n].minute, &rows[n].second);
        int seconds = 0;
        if (const auto* spin = Control<CLabelledValueSpin>(ids::IDC_WIZ_LINK_SPIN[n]); spin && spin->GetValue(seconds))
            rows[n].seconds = static_cast<uint32_t>(seconds);
    }
    tokens.Append(scripts::LinkScheduleWords(rows));
    return 0;
}

CWizConfirmActionsPage::CWizConfirmActionsPage(CItemScriptWizardSheet* sheet)
    : CItemScriptWizardPage(sheet, ids::IDD_WIZ_CONFIRM_ACTIONS, ids::IDS_SCRIPT_WIZARD_PAGE,
                            ids::IDS_WIZ_SCRIPT_TITLE, ids::IDS_WIZ_CONFIRM_SUBTITLE) {}

// Replaces the given tokens with one framed script made from the pages before this one, in page
// order. The words come from the collections the pages hold, not from their controls.
void CWizConfirmActionsPage::Assemble(CScriptTokenCollection& tokens) const {
    // Only the script pages on the way taken count: a page a jump passed
    // over, or one the way has gone back past, adds nothing.
    CScriptTokenCollection body;
    const CItemWizardSheet* sheet = GetSheet();
    const int self = sheet->GetPageIndex(this);
    // Stopping before this page keeps its own framed script out of the body; otherwise a frame
    // would end up inside a frame.
    for (int i = 0; i < self; ++i) {
        // The cast gives null for pages that carry no tokens, such as the welcome and action
        // pages, and they are passed over.
        const auto* page = dynamic_cast<const CItemScriptWizardPage*>(sheet->GetPage(i));
        if (page && sheet->Travelled(page))
            body.Append(page->GetTokens());
    }
    // The same collection can be assembled more than once, on showing the page and again on
    // leaving it. Without the clear, each run would add another framed script.
    tokens.Clear();
    tokens.AddFramed(body);
}

void CWizConfirmActionsPage::OnSetActive() {
    CItemScriptWizardPage::OnSetActive();
    // Done on every activation, since the user may have gone back and changed a choice. The
    // summary below is written from these tokens and so must come after.
    Assemble(GetTokens());
    if (auto* summary = Control<wxTextCtrl>(ids::IDC_WIZ_SCRIPT_SUMMARY)) {
        summary->ChangeValue(wxString::FromUTF8(scripts::ScriptSummaryText(GetTokens())));
        // Puts a long summary back to its first line.
        summary->SetInsertionPoint(0);
        summary->ShowPosition(0);
    }
}

// Assembles once more and stores the encoded text on the sheet. The save page writes that text to
// the file and the send page decodes it, so both work on the script confirmed here.
int CWizConfirmActionsPage::BuildTokens(CScriptTokenCollection& tokens) {
    Assemble(tokens);
    auto* sheet = static_cast<CItemScriptWizardSheet*>(GetSheet());
    sheet->SetScript(tokens.Encode());
    sheet->AddSummaryLine("Created Script");
    return 0;
}
