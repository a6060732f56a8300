#pragma once
// The question asked when a recording already has segments on disk:
// download afresh (1), resume (2) or skip (3). Closing it any other way
// answers 2.
#include <string>

#include <wx/dialog.h>

class CDnlOptions : public wxDialog {
public:
    enum : int { IDD = 161, IDC_AFRESH = 1111, IDC_RESUME = 1112, IDC_SKIP = 1113, IDC_QUESTION = 1114 };

    explicit CDnlOptions(wxWindow* parent);
    // Without the language library the dialog has no buttons: it answers 2.
    // Runs the dialog modally with the question text; 1, 2 or 3.
    int Ask(const std::string& question);

    std::string m_Question;

private:
    void OnButton(wxCommandEvent& event);
    void OnClose(wxCloseEvent& event);
};
