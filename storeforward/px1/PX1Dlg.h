#pragma once
// The window of the PX1 store-and-forward unit: a frame (it has a menu)
// holding the unit's general mode, five recording timers, motion and
// voltage, two input triggers, its progress window, and through its menu
// the settings files, the advanced settings and the unit's clock. It works
// connected to a unit or offline. The frame is thin: its session does the
// work, the frame shows the session's settings in its controls. Made once
// by the main window and kept hidden until a read has finished.
#include <functional>
#include <string>

#include <wx/frame.h>

#include "integrations/IntegrationServices.h"
#include "integrations/IntegrationsDlg.h"
#include "storeforward/px1/PX1Session.h"

class CAdjustTimeDlg;
class CProgressDlg;
class CPX1AdvancedDlg;
class CSmartEdit;
class wxCheckBox;
class wxChoice;
class wxCloseEvent;
class wxDatePickerCtrl;
class wxPanel;
class wxSpinButton;
class wxSpinEvent;
class wxTextCtrl;
class wxTimePickerCtrl;

class CPX1Dlg : public wxFrame, public CIntegrationsDlg, private px1::PX1SessionHost {
public:
    // Closing is the integration's: stop, then hide.
    using CIntegrationsDlg::Close;

    // scheduleReconnect arms the main window's reconnect timer (offline
    // work keeps the link closed until this window leaves it).
    CPX1Dlg(integrations::IntegrationServices& services, wxWindow* parent, std::function<void()> scheduleReconnect);
    ~CPX1Dlg() override;

    // 1 connected (the main window identified a unit), 0 offline.
    void SetMode(int mode) { m_session.SetMode(mode); }
    int GetMode() const { return m_session.GetMode(); }
    // Mode 1 reads the unit, then shows the window; mode 0 shows it.
    void ReadDevice() { m_session.ReadDevice(); }
    // Every line the main window receives while the unit is connected,
    // leading blanks removed; nonzero when it was one of the unit's.
    int ParseReply(const std::string& line) { return m_session.ParseReply(line); }
    void StopActivity() override;
    bool Show(bool show = true) override;
    // The window goes: its session stops without a word, as the services
    // it reports to go with it.
    bool Destroy() override;

    // The main window does not ping while lines are queued.
    bool IsQueueBusy() const { return m_session.IsSequenceActive(); }
    const px1::PX1Session& Session() const { return m_session; }
    px1::PX1Session& Session() { return m_session; }
    CProgressDlg* ProgressWindow() const { return m_progress; }
    // The advanced settings or the clock dialog while it runs; else null.
    CPX1AdvancedDlg* AdvancedDialog() const { return m_advanced; }
    CAdjustTimeDlg* AdjustTimeDialog() const { return m_adjustTime; }

protected:
    wxWindow* IntegrationWindow() override { return this; }

private:
    struct GroupControls {
        wxCheckBox* upload = nullptr;
        wxCheckBox* record = nullptr;
        wxCheckBox* notify = nullptr;
    };
    struct TimerRowControls {
        GroupControls group;
        wxDatePickerCtrl* date = nullptr;
        wxTimePickerCtrl* time = nullptr;
        wxTextCtrl* label = nullptr;
        wxSpinButton* spin = nullptr;
        wxChoice* repeat = nullptr;
    };

    // PX1SessionHost
    void SendToDevice(const std::string& line) override;
    void LogStringId(int id) override;
    void ResumePolling() override;
    bool IsActionAllowed(uint32_t mask) override;
    void ScheduleReconnect() override;
    void ShowProgress(int textStringId, int total) override;
    void SetProgressPos(int pos) override;
    void HideProgress() override;
    bool IsProgressCancelled() override;
    void ClearProgressCancelled() override;
    void ShowWindow() override;
    void PullSettings(px1::PX1Settings& settings) override;
    void PushSettings(const px1::PX1Settings& settings) override;
    void OnModeChanged(int mode) override;

    void OnInitDialog();
    void FindControls();
    GroupControls Group(int uploadId, int recordId, int notifyId) const;
    void UpdateControls(bool fromControls);
    void ShowDurationLabel(int row, int index);
    void ShowRightsAndMode();
    void CancelAdvancedDialog();

    void OnWrite(wxCommandEvent& event);
    void OnResetToDefaults(wxCommandEvent& event);
    void OnFormat(wxCommandEvent& event);
    void OnOK(wxCommandEvent& event);
    void OnCancel(wxCommandEvent& event);
    void OnCloseBox(wxCloseEvent& event);
    void OnModeBoxClicked(wxCommandEvent& event);
    void OnDurationSpin(wxSpinEvent& event);
    void OnLoadSettingsFile(wxCommandEvent& event);
    void OnSaveSettingsFile(wxCommandEvent& event);
    void OnAdvancedSettings(wxCommandEvent& event);
    void OnSyncTime(wxCommandEvent& event);

    integrations::IntegrationServices& m_services;
    std::function<void()> m_scheduleReconnect;
    px1::PX1Session m_session;
    wxPanel* m_panel = nullptr;
    CProgressDlg* m_progress = nullptr;
    CPX1AdvancedDlg* m_advanced = nullptr;
    CAdjustTimeDlg* m_adjustTime = nullptr;
    GroupControls m_general;
    TimerRowControls m_rows[px1::kPX1TimerRows];
    GroupControls m_motion;
    GroupControls m_triggers[2];
    // Each moves its slider and follows it.
    CSmartEdit* m_motionEdit = nullptr;
    CSmartEdit* m_voltageEdit = nullptr;

    wxDECLARE_EVENT_TABLE();
};
