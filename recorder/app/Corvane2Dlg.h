#pragma once
// The main window: a frame over the link session. It holds the controls,
// menus and event binding, owns the communications log, the recorder's own
// dialogs and the playback objects, and is the host of the link session,
// the recorder session and the recorder's transfers. Its work is split into
// files by role (MainWindow*.cpp).
#include <cstdint>
#include <functional>
#include <memory>
#include <string>

#include <wx/frame.h>
#include <wx/icon.h>

#include "platform/Clock.h"
#include "recorder/app/LinkSession.h"
#include "recorder/app/PlaybackWindow.h"
#include "recorder/dialect/RecorderDeviceFamily.h"
#include "recorder/dialect/RecorderSession.h"
#include "recorder/dialogs/PINEntryDlg.h"
#include "recorder/dialogs/PendingDlg.h"
#include "recorder/dialogs/ProfileChoice.h"
#include "recorder/dialogs/ProfileStore.h"
#include "recorder/dialogs/SetTimerDlg.h"
#include "recorder/dialogs/TimerModeOptionsDlg.h"

class CImageButton;
class wxButton;
class wxChoice;
class wxCommandEvent;
class wxListCtrl;
class wxListEvent;
class wxMenuBar;
class wxPanel;
class wxStaticText;
class wxTextCtrl;
class wxToggleButton;
class wxWindow;
class CCommsLogDlg;
class CDlgInterruptDLNotice;
class CEraseDlg;
class CLowLevelFormatDlg;
class CRtcSyncError;
class CSyncDeviceTime;
class CRecordingListCtrl;
class SplashScreen;

class CCorvane2Dlg : public wxFrame,
                     public platform::TimerHost,
                     private recorder::LinkSessionHost,
                     private recorder::RecorderSessionHost,
                     private recorder::RecorderWindow,
                     private recorder::PlaybackWindow {
public:
    CCorvane2Dlg();
    ~CCorvane2Dlg() override;

    // Creates the window from template 104 and runs OnInitDialog; the frame
    // is shown once initialisation is done.
    bool Run(SplashScreen* splash);
    bool OnInitDialog();

    // Back to the unconnected state.
    void ResetSession();
    // Runs once per process, whichever of Cancel and the close box comes first.
    void Shutdown(bool fromCloseBox);
    void OnCancel();

    // The playback timer.
    void OnTimerTick(int id) override;

    // The sessions behind the window.
    recorder::LinkSession& Link() { return m_Link; }
    const recorder::LinkSession& Link() const { return m_Link; }
    recorder::RecorderSession& Recorder() override { return *m_Recorder; }
    const recorder::RecorderSession& Recorder() const { return *m_Recorder; }
    const recorder::MainWindowSettings& Settings() const { return m_Link.Settings(); }

    // Hands text unchanged to the communications log window.
    void AppendToCommsLog(const wxString& text);
    void AppendToCommsLog(const std::string& utf8) override;
    // Logs " " + string id + "\r\n".
    void LogStringId(int id);
    CCommsLogDlg* CommsLog() const { return m_pCommsLogDlg; }
    CRecordingListCtrl* RecordingList() const;
    static int ShutdownCount();
    static void ResetShutdownCountForTests();

    bool IsLinkOpen() const { return m_Link.IsLinkOpen(); }
    // Control state (MainWindowMenus.cpp).
    void UpdateControls() override;
    void CloseAllPages();
    // Recording, downloading or a transfer running.
    bool IsBusy() override;
    // True unless the user-rights lock is active and refuses a bit of mask.
    bool IsActionAllowed(uint32_t mask) const { return m_Link.IsActionAllowed(mask); }
    // Stores a changed lock (the password only as its salted hash) and
    // writes it to the settings; returns 1.
    int OnSecurityChanged(bool active, uint32_t restrictions, const std::string& passwordHash);
    void ShowIntegrationsEntry(int kind) override;

    // Opens the configuration dialog; first use passes true.
    void RunConfiguration(bool firstUse);

    // --- Downloads (MainWindowDownload.cpp) ---
    // Button 1020, menu 32808 and a double-click in the recording list.
    void OnDownload();
    void OnDownloadMenu();
    void OnRecordingListDoubleClick();
    void OpenDownloadedRecording(const std::string& recorderId, uint32_t number);
    void OpenRecordingOfRow(int row);
    // Text 1061 while a download runs.
    std::string RemainingTimeText() const;
    std::string GetFilePrefix() const;

    // --- Conversion to WAV (MainWindowConvert.cpp) ---
    // Converts "<segmentBase>.001.ix2", ".002.ix2", ... of a finished
    // download into pieces named from wavName. It lets window events run:
    // call it from an event of its own (CallAfter), not from a receive handler.
    void ConvertDownloadedSegments(const std::string& segmentBase, const std::string& wavName);
    bool EnhanceWav(const std::string& inputPath, const std::string& outputPath, int choice);
    bool IsConverting() const { return m_Converting != 0 || m_Enhancing; }
    // The conversion leaves the first piece's name here.
    const std::string& WavName() const { return m_WavName; }

    // --- Playback and preview (MainWindowPlayback.cpp, MainWindowPreview.cpp) ---
    struct PlaybackState;  // recorder/app/MainWindowPlayback.h
    bool OpenForPlayback(const std::string& path) override;
    void ClosePlayback() override;
    void OnFileOpen();
    void OnPlay();
    void OnPause();
    void OnStop();
    void OnWaveformClick();
    PlaybackState* Playback() const { return m_pPlayback; }
    bool IsPlaybackOpen() const { return m_PlaybackOpen; }
    bool IsPlaying() const { return m_Playing; }
    // True while a recording (not a WAV file) is open.
    bool PlaysRecording() const { return m_OwnPlayer; }
    uint32_t PlaybackLengthMs() const { return m_PlaybackLengthMs; }
    const std::string& PlaybackFileText() const { return m_PlaybackFileText; }
    // Preview of a recording in the recorder.
    void RequestPreview(int row);
    // The waveform clicked with nothing open: the focused row's preview.
    void PreviewFocusedRow();
    bool IsPreviewEngaged() const { return m_Recorder->Preview().IsEngaged(); }
    // The interrupted-download notice; null until first shown.
    CDlgInterruptDLNotice* InterruptedNotice() const { return m_pInterruptedNoticeDlg; }

    // --- Recorder clock, VOX, erase and format, test mode (MainWindowMaintenance.cpp) ---
    // Null until first shown; the erase and format windows only while they run.
    CSyncDeviceTime* ClockDialog() const { return m_pClockDlg; }
    CRtcSyncError* ClockWarning() const { return m_pClockWarningDlg; }
    CEraseDlg* EraseNotice() const { return m_pEraseDlg; }
    CLowLevelFormatDlg* FormatProgressWindow() const { return m_pLowLevelFormatDlg; }
    // --- Profiles, PIN and timer programme (MainWindowProfiles.cpp, MainWindowPinTimer.cpp) ---
    // Button 1144 and menu 32803.
    void OnApplyProfile();
    void OnEditProfiles();
    // The profile list (control 1055) as the window shows it.
    const recorder::ProfileChoice& ProfileList() const { return m_ProfileChoice; }
    const recorder::ProfileStore& Profiles() const { return m_Profiles; }
    // The recording time the free memory holds with the selected profile.
    int64_t EstimatedRecordingSeconds() const { return m_EstimatedRecordingSeconds; }
    CPINEntryDlg* PinEntryDialog() const { return m_pPINEntryDlg; }
    CSetTimerDlg* TimerProgrammeDialog() const { return m_pTimerProgrammeDlg; }
    CTimerModeOptionsDlg* TimerModeOptionsDialog() const { return m_pTimerModeOptionsDlg; }

private:
    // Link session host (MainWindowSession.cpp).
    void SetStatusText(const std::string& utf8) override;
    bool IsDownloadRunning() override;
    void OnSessionReset() override;
    void OnUnitIdentified() override;
    void EndProgram(const std::string& why) override;
    void OnLinkLost(bool rawByte) override;
    // Recorder session host (MainWindowRecordings.cpp, MainWindowMenus.cpp).
    void ClearRecordingList() override;
    int AddRecordingRow(const RecordingEntry& entry) override;
    void SetRowDownloadProgress(int row, int64_t pages) override;
    void SetRowSelected(int row, bool selected) override;
    int RecordingRowCount() override;
    void OnListingComplete() override;
    void FocusRecordingList() override;
    void ShowRecorderId(const std::string& id) override;
    std::string FilePrefix() override { return GetFilePrefix(); }
    void SetV2UMenus(bool isV2U) override;
    void ShowVoxState(bool on) override;
    void ShowLedMode(int mode) override;
    void SetExtendedFirmware(bool on) override;
    void LoadDeviceProfiles() override;
    // Recorder clock, VOX, erase and format, test mode (MainWindowMaintenance.cpp).
    void ShowClockWarning(const DateTime& recorderClock, bool clockSetAllowed) override;
    void ShowClockDialog(const DateTime& recorderClock) override;
    bool IsClockDialogShown() override;
    bool RunVoxDialog(int& level, int& durationSeconds) override;
    void ShowEraseNotice(const std::string& text) override;
    void CloseEraseNotice() override;
    void ShowFormatProgress(const std::string& recorderId) override;
    void UpdateFormatProgress(const recorder::FormatProgressView& view) override;
    void CloseFormatProgress() override;
    void Beep() override;
    void ShowTestModeNotice() override;
    bool ConfirmLowLevelFormat() override;
    bool IsConversionRunning() override { return IsConverting(); }
    void BindMaintenanceCommands();
    void OnMaintenanceCommand(wxCommandEvent& event);
    // The session ended: the clock windows hide, the erase and format windows go.
    void ResetMaintenanceWindows();
    // Recorder session host: profiles, PIN, timer programme.
    void SelectProfileForSettings(int32_t rate, int bits, int channels, int gain) override;
    void SelectProfileByName(const std::string& name) override;
    void ShowProfileCapacity() override;
    void ShowPinEntry() override;
    void ShowMessageLater(const std::string& text, unsigned style) override;
    void AskForNewPin(bool defaultPinStands) override;
    bool BeginTimerProgramme() override;
    void ShowTimerSlot(const recorder::TimerSlot& slot, bool acknowledged) override;
    void ShowTimerProgramme(const DateTime& recorderClock) override;
    void ShowTimerModeOptions() override;
    // Their windows and commands.
    void CreateRecorderDialogs();
    void CreatePinEntryDialog();
    void OnRecorderDialogCommand(wxCommandEvent& event);
    void OnProfileListChoice(wxCommandEvent& event);
    void ShowProfileList();
    // The session was reset: the profile list and the schedule dialog follow.
    void OnRecorderDialogsReset();
    // The configuration may have named another profile file.
    void ReloadProfilesAfterConfiguration();
    // Runs fn once the current handler has returned, while the window lives.
    void PostToWindow(std::function<void()> fn);

    void CreateControls();
    void SetUpImageButtons();
    void SetUpToolTips();
    void SetUpSummaryList();
    void CreateModelessDialogs();
    void DeleteDialogs();
    void AskForProfileFile();
    void ReadSettings();
    void SetRemainingTimeText();
    void RefillSummaryRow();
    void SetSummaryRow(const wxString& count, const wxString& ix2, const wxString& wav);
    void HideSplash();
    void CreateCommsLog();
    void DestroyCommsLog();
    void WriteFirstLogLine();
    void SetUpRecordingList();
    // The list's events stop reaching the window before it is torn down.
    void UnbindRecordingList();
    void OnRecordingSelectionChanged(wxListEvent& event);
    void OnFilePrefixText(wxCommandEvent& event);
    void OnFilePrefixUpdate();
    void OnFilePrefixChanged();
    // Opens the row's first segment when pages of it are on disk, else shows its name.
    void ShowRowForPlayback(int row);
    wxString DefaultFolder() const;
    // Menus (MainWindowMenus.cpp).
    void BindMenuCommands();
    void BindFamilyCommands();
    void OnMenuCommand(wxCommandEvent& event);
    // File > User rights: the lock dialog over the stored lock.
    void OnUserRights();
    void OnFamilyCommand(wxCommandEvent& event);
    void ShowLinkInformation();
    void ToggleCommsLog();
    // Opens the program folder's document name with the desktop's viewer.
    void OpenHelpDocument(const std::string& name);
    bool EnableIntegrationsItem(int command, bool enable);
    // Downloads.
    void AllocateCompareBuffer();
    void FreeCompareBuffer();
    // Conversion.
    void SetUpConversion();
    bool ConvertIx2ToWav(uint16_t part);
    bool ConvertIm2ToWav();
    void OnConvertRecording(wxCommandEvent& event);
    void OnEnhanceWav(wxCommandEvent& event);
    // Playback.
    void SetUpPlayback();
    void ClearOverview();
    void OnPlaybackTimer();
    void BuildWavOverview();
    void BuildIm2Overview();
    void BuildIx2Overview();
    void UpdatePlayButtons();
    void ClosePlaybackUnlessLocal();
    void CloseMciPlayer();

    void OnCloseBox(wxCloseEvent& event);
    void OnDestroyWindow();
    void OnCharHook(wxKeyEvent& event);
    void OnConfiguration(wxCommandEvent& event);
    void OnAbout(wxCommandEvent& event);
    void OnExitCommand(wxCommandEvent& event);

    recorder::LinkSession m_Link;
    std::unique_ptr<recorder::DownloadHost> m_DownloadHost;
    std::unique_ptr<recorder::PreviewHost> m_PreviewHost;
    std::unique_ptr<recorder::RecorderSession> m_Recorder;
    // Work posted to run later checks that the window still lives.
    std::shared_ptr<int> m_Lifetime = std::make_shared<int>(0);

    SplashScreen* m_pSplash = nullptr;
    wxPanel* m_pPanel = nullptr;
    wxIcon m_Icon;
    bool m_Destroyed = false;
    bool m_DownloadEventsBound = false;

    // The recorder's own dialogs; null until created.
    CCommsLogDlg* m_pCommsLogDlg = nullptr;
    CTimerModeOptionsDlg* m_pTimerModeOptionsDlg = nullptr;
    CPINEntryDlg* m_pPINEntryDlg = nullptr;
    CEraseDlg* m_pEraseDlg = nullptr;
    CLowLevelFormatDlg* m_pLowLevelFormatDlg = nullptr;
    CSyncDeviceTime* m_pClockDlg = nullptr;
    CSetTimerDlg* m_pTimerProgrammeDlg = nullptr;
    CRtcSyncError* m_pClockWarningDlg = nullptr;
    CDlgInterruptDLNotice* m_pInterruptedNoticeDlg = nullptr;
    // The VOX state the menu shows: -1 none yet, 0 off, 1 on.
    int m_VoxChecked = -1;

    // Profiles and PIN.
    recorder::ProfileStore m_Profiles;
    recorder::ProfileChoice m_ProfileChoice{m_Profiles};
    int64_t m_EstimatedRecordingSeconds = 0;
    // The firmware takes 0 in PINs (TRUE from start-up).
    bool m_ExtendedFirmware = true;

    // Conversion.
    std::string m_WavName;
    std::string m_ReportName;
    std::string m_SegmentPath;
    int m_ConversionAnswer = 0;  // 0 ask, 1 stop all, 2 do not ask again
    int m_Converting = 0;
    bool m_Enhancing = false;
    int m_EnhanceChoice = 0;
    int64_t m_PagesConverted = 0;

    // Playback.
    PlaybackState* m_pPlayback = nullptr;
    std::string m_PlaybackPath;
    std::string m_PlaybackFileText;
    bool m_PlaybackOpen = false;
    bool m_OwnPlayer = false;
    bool m_Playing = false;
    bool m_PlaybackLocal = false;
    uint32_t m_PlaybackLengthMs = 0;

    // Controls of template 104.
    wxListCtrl* m_RecordingList = nullptr;     // 1132
    wxListCtrl* m_SummaryList = nullptr;       // 1151
    wxWindow* m_Waveform = nullptr;            // 1073
    wxWindow* m_TimeLine = nullptr;            // 1152
    wxChoice* m_ProfileList = nullptr;         // 1055
    wxToggleButton* m_DownloadButton = nullptr;  // 1020
    wxButton* m_EraseButton = nullptr;         // 1002
    CImageButton* m_PlayButton = nullptr;       // 1003
    CImageButton* m_PauseButton = nullptr;      // 1018
    CImageButton* m_StopButton = nullptr;       // 1005
    CImageButton* m_RecordOffButton = nullptr;  // 1009
    CImageButton* m_RecordOnButton = nullptr;   // 1004
    wxTextCtrl* m_FilePrefixEdit = nullptr;    // 1015
    wxTextCtrl* m_PlaybackFile = nullptr;      // 1146
    wxStaticText* m_StatusText = nullptr;      // 1037
    wxStaticText* m_ProgressText = nullptr;    // 1049
    wxStaticText* m_RemainingText = nullptr;   // 1061
    wxStaticText* m_ProfileText = nullptr;     // 1147
    wxStaticText* m_RecorderIdText = nullptr;  // 1145

    // The download and preview hosts reach the window's controls.
    friend class WindowDownloadHost;
    friend class WindowPreviewHost;

    wxDECLARE_EVENT_TABLE();
};
