/*
 * Joins a picked date with a picked time of day, and looks up menu items by their label. The
 * picker overload checks its pointers and leaves the rest to the value overload.
 */
#include "common/TextHelpersWindow.h"

#include <wx/datectrl.h>
#include <wx/menu.h>
#include <wx/timectrl.h>

namespace {

// Labels are compared over at most this many characters.
constexpr size_t kMaxLabelChars = 1024;

}  // namespace

bool CombineDateTime(wxDateTime& out, const wxDateTime& date, const wxDateTime& time) {
    if (!date.IsValid() || !time.IsValid())
        return false;
    const wxDateTime::Tm d = date.GetTm(wxDateTime::Local);
    const wxDateTime::Tm t = time.GetTm(wxDateTime::Local);
    // Only the time of day is used from t: 5 March at 00:00 with 1 January at 13:45:10 gives 5
    // March at 13:45:10. Milliseconds are dropped.
    const wxDateTime combined(d.mday, d.mon, d.year, t.hour, t.min, t.sec);
    if (!combined.IsValid())
        return false;
    out = combined;
    return true;
}

bool CombineDateTime(wxDateTime& out, const wxDatePickerCtrl* datePicker,
                     const wxTimePickerCtrl* timePicker) {
    if (!datePicker || !timePicker)
        return false;
    return CombineDateTime(out, datePicker->GetValue(), timePicker->GetValue());
}

int FindMenuItemByText(const wxMenu* menu, const std::string& text) {
    if (!menu)
        return -1;
    const wxString wanted = wxString::FromUTF8(text);
    // Separators are entries of the item list too, so they count in the position.
    int position = 0;
    for (const wxMenuItem* item : menu->GetMenuItems()) {
        if (item->GetItemLabel().Left(kMaxLabelChars) == wanted)
            return position;
        ++position;
    }
    return -1;
}
