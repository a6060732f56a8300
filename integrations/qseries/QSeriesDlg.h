#pragma once
// The window of a Q-series tracking unit: a frame (it has a menu) holding
// the unit's settings, its progress window and its event list. The frame
// is thin: its session does the work, and the frame shows the session's
// form in its controls. Made once by the main window and kept hidden until
// a read has finished.
#include <memory>
#include <string>
#include <vector>

#include <wx/frame.h>

#include "integrations/IntegrationServices.h"
#include "integrations/IntegrationsDlg.h"
#include "integrations/qseries/QSeriesSession.h"

class CProgressDlg;
class CQSeriesEventsDlg;
class wxCheckBox;
class wxChoice;
class wxCloseEvent;
class wxDatePickerCtrl;
class wxPanel;
class wxSlider;
class wxSpinButton;
class wxSpinEvent;
class wxTextCtrl;
class wxTimePickerCtrl;

class CQSeriesDlg : public wxFrame, public CIntegrationsDlg, private qseries::QSeriesSessionHost {
public:
    // Closing is the integration's: stop, then hide.
    using CIntegrationsDlg::Close;

    CQSeriesDlg(qseries::Model model, int templateId, int menuId, int titleId,
                integrations::IntegrationServices& services, wxWindow* parent);
    ~CQSeriesDlg() override;

    // Integrations menu (32830 for the Q1, 32840 for the Q2).
    void ReadDevice();
    // The write button.
    bool WriteDevice();
    // Every line the main window does not take itself while the unit is
    // connected; nonzero when the line was taken and more is to come.
    int ParseReply(const std::string& line);
    void StopActivity() override;
    bool Show(bool show = true) override;
    // The window goes: its session stops without a word, as the services
    // it reports to go with it.
    bool Destroy() override;

    // The main window holds off its ping while this is true.
    bool IsEventDownloadRunning() const { return m_session.IsEventDownloadRunning(); }
    const qseries::QSeriesSession& Session() const { return m_session; }
    CProgressDlg* ProgressWindow() const { return m_progress; }
    // Made when the first event download has ended.
    CQSeriesEventsDlg* EventList() const { return m_eventList; }

protected:
    wxWindow* IntegrationWindow() override { return this; }

private:
    struct TimerRowControls {
        wxDatePickerCtrl* date = nullptr;
        wxTimePickerCtrl* time = nullptr;
        wxSpinButton* spin = nullptr;
        wxTextCtrl* label = nullptr;
        wxChoice* period = nullptr;
        wxCheckBox* a = nullptr;
        wxCheckBox* out1 = nullptr;
        wxCheckBox* out2 = nullptr;
        wxCheckBox* c = nullptr;
    };

    // QSeriesSessionHost
    void SendToDevice(const std::string& line) override;
    void LogStringId(int id) override;
    void AppendToCommsLog(const std::string& utf8) override;
    void SetReplyEchoSuppressed(bool on) override;
    void ResumePolling() override;
    bool IsMainWindowBusy() override;
    void ShowProgress(int textStringId, int total) override;
    void SetProgressText(int stringId) override;
    void SetProgressPos(int pos) override;
    void HideProgress() override;
    bool IsProgressCancelled() override;
    void ClearProgressCancelled() override;
    void ShowWindow() override;
    void PullForm(qseries::QSeriesForm& form) override;
    void PushForm(const qseries::QSeriesForm& form) override;
    void FocusControl(int controlId) override;
    void OnEventsDownloaded(const std::vector<qseries::QSeriesEvent>& events) override;

    void OnInitDialog();
    void FindControls();
    void UpdateEnabling(bool fromControls);
    void ShowDurationLabel(int row, int step);
    void ShowMicMode(int mode);
    wxCheckBox* Check(int id) const;
    wxTextCtrl* Edit(int id) const;

    void OnWrite(wxCommandEvent& event);
    void OnResetToDefaults(wxCommandEvent& event);
    void OnOK(wxCommandEvent& event);
    void OnCancel(wxCommandEvent& event);
    void OnCloseBox(wxCloseEvent& event);
    void OnPermanentClicked(wxCommandEvent& event);
    void OnNumberUseClicked(wxCommandEvent& event);
    void OnDurationSpin(wxSpinEvent& event);
    void OnShockSlider(wxCommandEvent& event);
    void OnVoltageSlider(wxCommandEvent& event);
    void OnShockText(wxCommandEvent& event);
    void OnVoltageText(wxCommandEvent& event);
    void OnDownloadEvents(wxCommandEvent& event);
    void OnClearEvents(wxCommandEvent& event);
    void OnMicInternal(wxCommandEvent& event);
    void OnMicExternal(wxCommandEvent& event);
    void OnMicBoth(wxCommandEvent& event);
    void OnPowerOff(wxCommandEvent& event);

    qseries::Model m_model;
    integrations::IntegrationServices& m_services;
    qseries::QSeriesSession m_session;
    wxPanel* m_panel = nullptr;
    CProgressDlg* m_progress = nullptr;
    CQSeriesEventsDlg* m_eventList = nullptr;
    TimerRowControls m_rows[5];
    int m_rowCount = 4;
    wxSlider* m_shockSlider = nullptr;
    wxSlider* m_voltageSlider = nullptr;

    wxDECLARE_EVENT_TABLE();
};
