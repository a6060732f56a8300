#pragma once
// The small modal dialog in which the technician chooses what the PX1
// unit's clock is set to: a date only, a time only, both, or the
// computer's own clock.
#include <wx/dialog.h>

#include "common/DateTime.h"

class wxDatePickerCtrl;
class wxTimePickerCtrl;

class CAdjustTimeDlg : public wxDialog {
public:
    enum Choice : int { ChoiceDateOnly = 0, ChoiceTimeOnly = 1, ChoiceBoth = 2, ChoiceComputerClock = 3 };

    // Both pickers start at initial (the computer's local time).
    CAdjustTimeDlg(wxWindow* parent, const DateTime& initial);

    int Choice() const { return m_choice; }
    // The pickers' date with the pickers' time, as OK left them.
    const DateTime& Result() const { return m_result; }
    // What OK does: the result from the pickers (refused with a message
    // when a part holds no valid value), the note for the computer's clock,
    // the dialog ends. False when refused.
    bool Accept();
    // The owner is hidden: the dialog ends as if cancelled.
    void CancelFromOwner();

private:
    void ShowChoice();
    void OnChoice(wxCommandEvent& event);
    void OnOK(wxCommandEvent& event);

    DateTime m_initial;
    DateTime m_result = DateTime::Invalid();
    int m_choice = ChoiceBoth;
    wxDatePickerCtrl* m_date = nullptr;
    wxTimePickerCtrl* m_time = nullptr;

    wxDECLARE_EVENT_TABLE();
};
