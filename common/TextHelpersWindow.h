#pragma once
// The text helpers that read windows: the date and time pickers and menus.
// User-interface thread only.
#include <string>

#include <wx/datetime.h>

class wxDatePickerCtrl;
class wxMenu;
class wxTimePickerCtrl;

// The local time made of the date part of `date` and the time of day of
// `time`, daylight saving left to the system. False, with out untouched,
// when either value is invalid or the six numbers name no local time.
bool CombineDateTime(wxDateTime& out, const wxDateTime& date, const wxDateTime& time);
bool CombineDateTime(wxDateTime& out, const wxDatePickerCtrl* datePicker,
                     const wxTimePickerCtrl* timePicker);

// Position of the first item whose label (as the menu holds it, mnemonic
// marks and accelerator text included) equals text exactly; -1 when none.
int FindMenuItemByText(const wxMenu* menu, const std::string& text);
