#pragma once
// The notice that the recorder is in its factory test mode. Its text may
// hold links; a click opens http, https and mailto links. Modal, made for
// one use.
#include <string>

#include <wx/dialog.h>

#include "language/ids.h"

class wxTextUrlEvent;

class CDlgTestModeOn : public wxDialog {
public:
    enum : int { IDD = ids::IDD_TEST_MODE_ON, IDC_TEXT = 1503, IDC_ICON = 1340 };

    explicit CDlgTestModeOn(wxWindow* parent);
    // Through the prompt service.
    int Run();
    // A link of the text clicked: opened when it is one the program opens.
    bool OpenLink(const std::string& url);

private:
    void OnLink(wxTextUrlEvent& event);
    void OnOK(wxCommandEvent& event);
};
