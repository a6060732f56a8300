#pragma once
// Pressing a wizard's buttons as a user does: only an enabled, shown button
// can be pressed.
#include <wx/button.h>

#include "storeforward/wizard/ItemWizardWnd.h"

namespace wizard_test {

inline bool Press(wxButton* button) {
    if (!button || !button->IsEnabled() || !button->IsShown())
        return false;
    wxCommandEvent click(wxEVT_BUTTON, button->GetId());
    click.SetEventObject(button);
    button->GetEventHandler()->ProcessEvent(click);
    return true;
}

inline bool Next(CItemWizardSheet& sheet) { return Press(sheet.NextButton()); }
inline bool Back(CItemWizardSheet& sheet) { return Press(sheet.BackButton()); }
inline bool Cancel(CItemWizardSheet& sheet) { return Press(sheet.CancelButton()); }

inline bool ShowsFinish(const CItemWizardSheet& sheet) {
    const wxButton* next = sheet.NextButton();
    return next && next->GetLabel().Lower().Contains("finish");
}

}  // namespace wizard_test
