#pragma once
// The modeless dialog a locked recorder's challenge shows: the user types
// the PIN; OK hands it on (the session sends the response to the
// challenge, never the PIN) and hides the dialog. Made hidden at start,
// shown once per challenge, emptied every time it shows.
#include <functional>
#include <string>

#include "recorder/dialogs/PinBaseDlg.h"

class CPINEntryDlg : public CPinBaseDlg {
public:
    // onPin gets the PIN typed.
    CPINEntryDlg(bool extendedFirmware, std::function<void(std::string)> onPin);
    // Creates the window hidden; false when it cannot be.
    bool CreateHidden(wxWindow* owner);

    // Shows the dialog centred on its owner with the focus in the edit,
    // unless it is already shown.
    void ShowForChallenge();
    // OK or Enter with a PIN typed: false (the dialog stays) for a PIN
    // that is not complete.
    bool OnOK();
    void OnCancel();

private:
    void OnShowWindow(wxShowEvent& event);
    void OnCharHook(wxKeyEvent& event);
    void OnOkButton(wxCommandEvent& event);
    void OnCancelButton(wxCommandEvent& event);
    void OnClose(wxCloseEvent& event);

    std::function<void(std::string)> m_OnPin;
};
