#pragma once
// The warning before a low-level format. Modal; Cancel is the default.
#include <wx/dialog.h>

#include "language/ids.h"

class CWarningLowFormatDlg : public wxDialog {
public:
    enum : int { IDD = ids::IDD_WARNING_LOW_FORMAT, IDC_TEXT = 1214, IDC_ICON = 1216, IDC_RED_TEXT = 1217 };

    explicit CWarningLowFormatDlg(wxWindow* parent);
    // Through the prompt service: true when the user chose to format.
    bool Run();

private:
    void OnButton(wxCommandEvent& event);
};
