#pragma once
// The notice shown while the recorder erases its memory. Modeless, owned by
// the main window, destroyed when the erase ends.
#include <string>

#include <wx/dialog.h>

#include "language/ids.h"

class CEraseDlg : public wxDialog {
public:
    enum : int { IDD = ids::IDD_ERASE, IDC_TEXT = 1103 };

    CEraseDlg(wxWindow* owner, const std::string& text);
    bool CreateShown();
    wxString Text() const;

private:
    wxWindow* m_Owner;
    std::string m_Text;
};
