#pragma once
// Shown while the recorder is in timer mode: OK takes it out of timer mode,
// Cancel ends the program and leaves the recorder recording by its timers.
// Made hidden at start; shown on every timer-mode announcement.
#include <functional>

#include <wx/dialog.h>

class CTimerModeOptionsDlg : public wxDialog {
public:
    CTimerModeOptionsDlg(std::function<void()> onLeaveTimerMode, std::function<void()> onExit);
    bool CreateHidden(wxWindow* owner);

    // Shows the dialog centred on its owner unless it is shown.
    void ShowForTimerMode();
    void OnOK();
    void OnCancel();

private:
    void OnOkButton(wxCommandEvent& event);
    void OnCancelButton(wxCommandEvent& event);
    void OnClose(wxCloseEvent& event);

    std::function<void()> m_OnLeaveTimerMode;
    std::function<void()> m_OnExit;
};
