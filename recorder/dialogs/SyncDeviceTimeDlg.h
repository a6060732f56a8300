#pragma once
// The recorder clock dialog: a running copy of the recorder's clock, and
// setting it to the computer's clock or to a date and time the user picks.
// Modeless and owned by the main window, which it disables while shown;
// closing only hides it.
#include <cstdint>
#include <functional>

#include <wx/dialog.h>

#include "common/DateTime.h"
#include "language/ids.h"
#include "platform/Clock.h"

class wxCheckBox;
class wxDatePickerCtrl;
class wxStaticText;
class wxTimePickerCtrl;

class CSyncDeviceTime : public wxDialog, public platform::TimerHost {
public:
    enum : int {
        IDD = ids::IDD_SYNC_DEVICE_TIME,
        IDC_DATE_TEXT = 1121,
        IDC_SET_CLOCK = 1123,
        IDC_DATE = 1124,
        IDC_TIME = 1125,
        IDC_TIME_TEXT = 1127,
        IDC_USE_PC_TIME = 1155,
    };
    enum : int { TimerRefresh = 1 };
    static constexpr uint32_t kRefreshMs = 200;

    // setClock sends a moment to the recorder.
    CSyncDeviceTime(wxWindow* owner, std::function<void(const DateTime&)> setClock);
    ~CSyncDeviceTime() override;
    bool CreateHidden();

    // A reading of the recorder's clock, taken now.
    void SetRecorderTime(const DateTime& recorderTime);
    // Off while no recorder is connected: no running copy, no pickers.
    void EnableClock(bool enable);

    void OnTimerTick(int id) override;

    wxString DateText() const;
    wxString TimeText() const;

private:
    void OnSetClock(wxCommandEvent& event);
    void OnCancel(wxCommandEvent& event);
    void OnClose(wxCloseEvent& event);
    void OnShowWindow(wxShowEvent& event);
    void ReadControls();
    void RefreshClock();
    // The date picker's date with the time picker's time.
    DateTime PickedMoment() const;

    std::function<void(const DateTime&)> m_SetClock;
    DateTime m_RecorderTime = DateTime::Invalid();
    uint64_t m_RecorderTimeTakenAtMs = 0;
    bool m_UsePCTime = true;
    bool m_ClockEnabled = true;
    wxWindow* m_Owner;
    wxStaticText* m_DateText = nullptr;
    wxStaticText* m_TimeText = nullptr;
    wxDatePickerCtrl* m_DatePicker = nullptr;
    wxTimePickerCtrl* m_TimePicker = nullptr;
    wxCheckBox* m_UsePCTimeBox = nullptr;
};
