/*
 * Lets the user pick one of four ways to set a clock and combines the two pickers into one date
 * and time. m_choice is the state behind the dialog: OnChoice sets it, ShowChoice draws the radio
 * buttons and pickers from it, and Accept decides by it whether an invalid result matters. Nothing
 * is sent from here; the caller reads Choice and Result after OK, and Result stays invalid until
 * Accept has run.
 */
#include "storeforward/px1/AdjustTimeDlg.h"

#include <wx/datectrl.h>
#include <wx/radiobut.h>
#include <wx/timectrl.h>

#include "common/WxDateTime.h"
#include "language/ids.h"
#include "platform/Prompt.h"
#include "platform/StringTable.h"
#include "platform/WxResources.h"

namespace {
// The position in this table is the value stored in m_choice, so the order must match the Choice
// enum.
constexpr int kChoiceIds[] = {ids::IDC_ADJUST_DATE_ONLY, ids::IDC_ADJUST_TIME_ONLY, ids::IDC_ADJUST_BOTH,
                              ids::IDC_ADJUST_COMPUTER};
}  // namespace

wxBEGIN_EVENT_TABLE(CAdjustTimeDlg, wxDialog)
    EVT_RADIOBUTTON(ids::IDC_ADJUST_DATE_ONLY, CAdjustTimeDlg::OnChoice)
    EVT_RADIOBUTTON(ids::IDC_ADJUST_TIME_ONLY, CAdjustTimeDlg::OnChoice)
    EVT_RADIOBUTTON(ids::IDC_ADJUST_BOTH, CAdjustTimeDlg::OnChoice)
    EVT_RADIOBUTTON(ids::IDC_ADJUST_COMPUTER, CAdjustTimeDlg::OnChoice)
    EVT_BUTTON(wxID_OK, CAdjustTimeDlg::OnOK)
wxEND_EVENT_TABLE()

CAdjustTimeDlg::CAdjustTimeDlg(wxWindow* parent, const DateTime& initial) : m_initial(initial) {
    // Without the template the dialog is bare and the lookups below give null, hence the null
    // checks throughout.
    if (!platform::LoadDialogTemplate(this, parent, ids::IDD_ADJUST_TIME))
        Create(parent, wxID_ANY, platform::ResString(ids::IDS_ADJUST_TITLE));
    SetTitle(platform::ResString(ids::IDS_ADJUST_TITLE));
    m_date = wxDynamicCast(FindWindow(ids::IDC_ADJUST_DATE), wxDatePickerCtrl);
    m_time = wxDynamicCast(FindWindow(ids::IDC_ADJUST_TIME), wxTimePickerCtrl);
    // An invalid initial time leaves the pickers at their own start values.
    if (initial.IsValid()) {
        if (m_date) m_date->SetValue(WxFromDate(initial, initial));
        if (m_time) m_time->SetTime(initial.Hour(), initial.Minute(), initial.Second());
    }
    ShowChoice();
}

void CAdjustTimeDlg::ShowChoice() {
    for (int i = 0; i < 4; ++i)
        if (auto* radio = wxDynamicCast(FindWindow(kChoiceIds[i]), wxRadioButton)) radio->SetValue(i == m_choice);
    // A disabled picker keeps its value, and Accept still reads it. With the computer's clock
    // chosen both are disabled.
    if (m_date) m_date->Enable(m_choice == ChoiceDateOnly || m_choice == ChoiceBoth);
    if (m_time) m_time->Enable(m_choice == ChoiceTimeOnly || m_choice == ChoiceBoth);
}

void CAdjustTimeDlg::OnChoice(wxCommandEvent& event) {
    for (int i = 0; i < 4; ++i)
        if (kChoiceIds[i] == event.GetId()) m_choice = i;
    ShowChoice();
}

// The event is not skipped, so wxDialog's own OK handling does not run and a refused Accept leaves
// the dialog open.
void CAdjustTimeDlg::OnOK(wxCommandEvent&) { Accept(); }

bool CAdjustTimeDlg::Accept() {
    const DateTime date = DateFromWx(m_date ? m_date->GetValue() : wxDateTime(), DateTime::Invalid());
    int h = -1, m = -1, s = -1;
    // A failed read may have left some parts filled, so all three go back to -1.
    if (!m_time || !m_time->GetTime(&h, &m, &s)) h = m = s = -1;
    m_result = date.IsValid() ? DateTime(date.Year(), date.Month(), date.Day(), h, m, s) : DateTime::Invalid();
    // A part that holds no valid value would go into the clock line.
    if (m_choice != ChoiceComputerClock && !m_result.IsValid()) {
        platform::ShowMessage(platform::LoadResString(ids::IDS_ADJUST_INVALID),
                              platform::LoadResString(ids::IDS_ADJUST_TITLE),
                              platform::MB_OK | platform::MB_ICONEXCLAMATION);
        return false;
    }
    if (m_choice == ChoiceComputerClock)
        platform::ShowMessage(platform::LoadResString(ids::IDS_ADJUST_COMPUTER_CLOCK),
                              platform::LoadResString(ids::IDS_ADJUST_TITLE),
                              platform::MB_OK | platform::MB_ICONINFORMATION);
    // EndModal is valid only during ShowModal; the check lets Accept also work on a dialog that is
    // not running modally.
    if (IsModal()) EndModal(wxID_OK);
    return true;
}

void CAdjustTimeDlg::CancelFromOwner() {
    if (IsModal()) EndModal(wxID_CANCEL);
}
