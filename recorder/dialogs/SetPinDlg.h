#pragma once
// Asks for a first PIN (the recorder still has the default one): the new
// PIN twice. Modal, for one use.
#include <string>

#include "recorder/dialogs/PinBaseDlg.h"

class CSetPin : public CPinBaseDlg {
public:
    CSetPin(wxWindow* parent, bool extendedFirmware);
    ~CSetPin() override;

    // IDOK only with a valid PIN (in m_NewPIN), else IDCANCEL.
    int DoModal();
    // Checks both edits; false (with a message, the dialog stays) when
    // they are not the same complete PIN.
    bool OnOK();
    void OnCancel();

    std::string m_NewPIN;

private:
    void OnCharHook(wxKeyEvent& event);
    void OnOkButton(wxCommandEvent& event);
    void OnCancelButton(wxCommandEvent& event);
};
