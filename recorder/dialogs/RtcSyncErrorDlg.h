#pragma once
// The warning that the recorder's clock is more than a minute off. It
// closes by itself after 30 s, leads to the clock dialog when the user may
// set the clock, and can be told not to appear again. Whichever way it
// closes, the identification chain goes on with a new clock reading.
// Modeless, owned by the main window; closing only hides it.
#include <cstdint>
#include <functional>

#include <wx/dialog.h>

#include "common/DateTime.h"
#include "language/ids.h"
#include "platform/Clock.h"

class CRtcSyncError : public wxDialog, public platform::TimerHost {
public:
    enum : int { IDD = ids::IDD_RTC_SYNC_ERROR, IDC_DONT_SHOW_AGAIN = 1194, IDC_CLOSE = 1225, IDC_QUESTION = 1226 };
    enum : int { TimerAutoClose = 0 };
    static constexpr uint32_t kAutoCloseMs = 30000;

    struct Actions {
        // Reads the recorder's clock again (the chain goes on from there).
        std::function<void()> requestTime;
        // Opens the clock dialog (menu 32777), after this window's handler.
        std::function<void()> openClockDialog;
        // Options/IgnoreRTC.
        std::function<void(int)> setIgnoreRtc;
    };

    CRtcSyncError(wxWindow* owner, Actions actions);
    ~CRtcSyncError() override;
    bool CreateHidden();

    void SetClockSetAllowed(bool allowed);
    void SetRecorderTime(const DateTime& recorderTime);
    const DateTime& RecorderTime() const { return m_RecorderTime; }
    bool ClockSetAllowed() const { return m_ClockSetAllowed; }
    // Stops the timer and hides the warning; nothing follows (a session reset).
    void Dismiss();

    void OnTimerTick(int id) override;

private:
    void ShowButtons();
    void ReadControls();
    void OnOK(wxCommandEvent& event);
    void OnCancel(wxCommandEvent& event);
    void OnCloseButton(wxCommandEvent& event);
    void OnClose(wxCloseEvent& event);
    void OnShowWindow(wxShowEvent& event);
    void OnCharHook(wxKeyEvent& event);
    // Hidden without the clock dialog: the clock is read again.
    void CloseAndReadClock();

    Actions m_Actions;
    wxWindow* m_Owner;
    bool m_DontShowAgain = false;
    bool m_ClockSetAllowed = true;
    DateTime m_RecorderTime = DateTime::Invalid();
};
