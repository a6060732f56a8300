#pragma once
// The about box: the program's name and version.
#include <wx/dialog.h>

class CAboutDlg : public wxDialog {
public:
    explicit CAboutDlg(wxWindow* parent);
    wxString VersionText() const;

private:
    void OnMouseMove(wxMouseEvent& event);
    wxDECLARE_EVENT_TABLE();
};
