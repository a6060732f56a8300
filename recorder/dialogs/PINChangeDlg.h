#pragma once
// Changes a PIN that is set: the old PIN, then the new one twice, or the
// box that gives the recorder the default PIN again (no PIN). Modal, for
// one use. The PIN edits stay masked whatever the box says.
#include <string>

#include "recorder/dialogs/PinBaseDlg.h"

class wxCheckBox;

class CPINChangeDlg : public CPinBaseDlg {
public:
    CPINChangeDlg(wxWindow* parent, bool extendedFirmware, std::string defaultPin);
    ~CPINChangeDlg() override;

    // IDOK only with valid input (in m_OldPIN and m_NewPIN), else IDCANCEL.
    int DoModal();
    // An empty old PIN counts as the default one.
    bool OnOK();
    void OnCancel();
    // Box 1126 ticked or cleared.
    void OnNoPin();

    std::string m_NewPIN;
    std::string m_OldPIN;
    bool m_NoPIN = false;

private:
    wxCheckBox* NoPinBox() const;
    void OnCharHook(wxKeyEvent& event);
    void OnOkButton(wxCommandEvent& event);
    void OnCancelButton(wxCommandEvent& event);
    void OnNoPinBox(wxCommandEvent& event);

    std::string m_DefaultPin;
};
