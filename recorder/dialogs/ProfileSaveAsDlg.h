#pragma once
// Asks for the name of a new profile. ":" and "," cannot be typed (they
// would not read back); OK needs a name.
#include <optional>
#include <string>

#include <wx/dialog.h>

class CProfileSaveAs : public wxDialog {
public:
    explicit CProfileSaveAs(wxWindow* parent);

    // The name, or none when cancelled.
    std::optional<std::string> Ask(const std::string& initial);
    bool OnOK();
    void OnCancel();
    // The edit's text event (callable by tests).
    void OnNameChanged();

    std::string m_Name;

private:
    void OnText(wxCommandEvent& event);
    void OnOkButton(wxCommandEvent& event);
    void OnCancelButton(wxCommandEvent& event);

    int m_Result = 0;
    bool m_Ready = false;
};
