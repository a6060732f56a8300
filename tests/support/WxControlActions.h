#pragma once
// Window tests act on a window's controls as a technician would: the
// control changes and the event its click sends reaches the handlers.
#include <wx/checkbox.h>
#include <wx/datectrl.h>
#include <wx/spinbutt.h>
#include <wx/window.h>

namespace testsupport {

inline void ClickCheckBox(wxWindow* top, int id, bool on) {
    wxCheckBox* box = wxDynamicCast(top->FindWindow(id), wxCheckBox);
    box->SetValue(on);
    wxCommandEvent click(wxEVT_CHECKBOX, id);
    click.SetEventObject(box);
    click.SetInt(on ? 1 : 0);
    box->GetEventHandler()->ProcessEvent(click);
}

inline void PressButton(wxWindow* top, int id) {
    wxWindow* button = top->FindWindow(id);
    wxCommandEvent click(wxEVT_BUTTON, id);
    click.SetEventObject(button);
    button->GetEventHandler()->ProcessEvent(click);
}

// A command of the window's own menu.
inline void ChooseMenu(wxWindow* top, int id) {
    wxCommandEvent command(wxEVT_MENU, id);
    top->GetEventHandler()->ProcessEvent(command);
}

inline void SpinTo(wxWindow* top, int id, int position) {
    wxSpinButton* spin = wxDynamicCast(top->FindWindow(id), wxSpinButton);
    spin->SetValue(position);
    wxSpinEvent event(wxEVT_SPIN, id);
    event.SetEventObject(spin);
    event.SetPosition(position);
    spin->GetEventHandler()->ProcessEvent(event);
}

inline void SetPickerDate(wxWindow* top, int id, int year, int month, int day) {
    wxDynamicCast(top->FindWindow(id), wxDatePickerCtrl)
        ->SetValue(wxDateTime(static_cast<wxDateTime::wxDateTime_t>(day), static_cast<wxDateTime::Month>(month - 1),
                              year));
}

}  // namespace testsupport
