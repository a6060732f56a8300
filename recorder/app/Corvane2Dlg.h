#pragma once
// The main window: owns the link, the recording list, the communications
// log, every device dialog and the session state. Its work is split into
// files by role (MainWindow*.cpp).
#include <cstdint>
#include <deque>
#include <memory>
#include <string>
#include <vector>

#include <wx/frame.h>
#include <wx/icon.h>

#include "links/Serial.h"
#include "links/SerialNotify.h"
#include "platform/Clock.h"
#include "recorder/app/DeviceKind.h"
#include "recorder/dialogs/PendingDlg.h"
#include "recorder/transfer/ReceiveMode.h"
#include "recorder/app/SettingsKeyTable.h"

class wxBitmapButton;
class wxButton;
class wxChoice;
class wxListCtrl;
class wxPanel;
class wxStaticText;
class wxTextCtrl;
class wxToggleButton;
class wxWindow;
class CCommsLogDlg;
class SplashScreen;


class CCorvane2Dlg : public wxFrame, public platform::TimerHost, public ISerialNotifySink {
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

    void OnTimerTick(int id) override;

    // Hands text unchanged to the communications log window.
    void AppendToCommsLog(const wxString& text);
    // Logs " " + string id + "\r\n".
    void LogStringId(int id);

    // Link (MainWindowLink.cpp).
    // afterFailure: a write failed.
    void CloseLink(bool afterFailure);
    bool IsLinkOpen() const;
    void LeaveHighSpeed();
    void SetLinkNotifications(unsigned mask);
    void SendResetLine();

    // Control state (MainWindowMenus.cpp).
    void UpdateControls();
    void CloseAllPages();

    // Opens the configuration dialog; first use passes true.
    void RunConfiguration(bool firstUse);

    const recorder::MainWindowSettings& Settings() const { return m_Settings; }
    CCommsLogDlg* CommsLog() const { return m_pCommsLogDlg; }
    static int ShutdownCount();
    static void ResetShutdownCountForTests();

    // Session state shared by the window's parts.
    int m_DeviceKind = DeviceNone;
    uint16_t m_ReceiveMode = 0;
    bool m_RecorderIdentified = false;
    bool m_RecorderLocked = false;
    int m_FreePages = 0;
    bool m_SessionEstablished = false;
    bool m_TestMode = false;
    bool m_ChainComplete = false;
    std::string m_PendingCommand;
    std::string m_CurrentReply;
    std::string m_LineBuffer;
    bool m_ReplyExpected = false;
    bool m_PingArmed = false;
    bool m_ReplyEchoSuppressed = false;
    bool m_HighSpeed = false;
    bool m_DownloadRunning = false;
    bool m_Recording = false;
    int32_t m_LinkTimeouts[7] = {};
    int32_t m_DefaultLinkTimeouts[7] = {};
    std::vector<std::string> m_QuietReplyList;

    // The modeless dialogs; null until created.
    CTimerModeOptionsDlg* m_pTimerModeOptionsDlg = nullptr;
    CDlgPelloryDX10* m_pDX10Dlg = nullptr;
    CDlgW2Plus* m_pW2PlusDlg = nullptr;
    CQ1Dlg* m_pQ1Dlg = nullptr;
    CPX1Dlg* m_pPX1Dlg = nullptr;
    CDlgSnfControl* m_pSnfDlg = nullptr;
    CDlgV5SwSettings* m_pV5PairingDlg = nullptr;
    CDlgV5SwTarnSettings* m_pV5SwitchingDlg = nullptr;
    CDlgV5SwTarnCfg* m_pV5ChooserDlg = nullptr;
    CQ2Dlg* m_pQ2Dlg = nullptr;
    CCommsLogDlg* m_pCommsLogDlg = nullptr;
    CPINEntryDlg* m_pPINEntryDlg = nullptr;
    CEraseDlg* m_pEraseDlg = nullptr;
    CLowLevelFormatDlg* m_pLowLevelFormatDlg = nullptr;
    CSyncDeviceTime* m_pClockDlg = nullptr;
    CSetTimerDlg* m_pTimerProgrammeDlg = nullptr;
    CRtcSyncError* m_pClockWarningDlg = nullptr;
    CTarn2Dlg* m_pT2Dlg = nullptr;
    CDlgInterruptDLNotice* m_pInterruptedNoticeDlg = nullptr;

    // Each role of the window keeps its declarations in its own block below
    // (public services first, then the role's own state).

    // --- Commands, queues and polling (MainWindowCommands.cpp) ---
    // The one way out to the device. line ends in "\r\n"; one with a CR,
    // LF or NUL inside is refused. A failed write is a lost link: the
    // session is reset, the link closed and opened again 4 s later.
    bool SendCommand(const std::string& line, bool armReplyTimer);
    bool SendByte(char c);
    bool Ping(bool armReplyTimer);
    void ListRecordings();
    // Sends line after the send delay; refuses a repeat of the pending line
    // and anything while a download runs.
    bool QueueCommand(const std::string& line);
    void SendPendingCommand();
    void QueueTimerLine(const std::string& line);
    void ClearTimerQueue();
    void SendNextTimerLine();
    void QueueTransmitterLine(const std::string& line);
    void ClearTransmitterQueue();
    void SendNextTransmitterLine();
    void StartPingTimer();
    void ResumePolling();
    void SetLinkTimeouts();
    void SetReplyEchoSuppressed(bool on);
    bool IsEchoedReply(const std::string& line) const;
    void LogText(const std::string& utf8);
    // Sets the list-failure flag that the speed step-down reads.
    void LogListFailure(const std::string& text);
    void PrepareLinkForCommand();
    // The lost-link path after a failed write.
    void OnLinkWriteFailed(bool rawByte);
    void SetStatusText(const wxString& text);

    std::deque<std::string> m_TimerQueue;
    std::deque<std::string> m_TransmitterQueue;
    bool m_ListFailed = false;

    // --- Receive path and reply dispatch (MainWindowDispatch.cpp) ---
    // The link's reader notifications, on the user-interface thread.
    void OnSerialNotify(unsigned msg, int channel, long bytes) override;
    long OnLinkData(int channel, long count);
    // TRUE when a handler recognised the line or a device dialog took it.
    bool DispatchReply(const std::string& line);
    void RunReplyHandler(int handler, int arg);
    bool RouteUnmatchedReply(const std::string& line);
    // Where the device dialogs take their lines and bytes (empty until the
    // dialogs are built).
    int PassReplyToDeviceDialog(int kind, const std::string& text);
    void PassRawToDeviceDialog(int kind, const char* data, size_t length);
    void PassRfSwitchReply(bool switching, const std::string& line);
    int ParseT2Reply(int kind);
    bool SnfExpectsBinaryData() const;
    bool SnfIsBusy() const;
    bool PX1QueueEmpty() const;
    void SnfReadDevice();

    // Set while the rest of an over-long received line is dropped.
    bool m_LineOverflow = false;
    bool m_SnfUnexpectedData = false;

    // --- Timers and link supervision, link opening (MainWindowLink.cpp) ---
    void OpenLink();
    void OnReplyTimeout();
    void SetLinkBaud(unsigned baud);
    // 1 when a "$V2,COM" line was queued.
    int RequestLinkSpeed(int portCode);
    void OnComReply();
    void OnHighSpeedReply();
    // After a listing with errors: a lower speed, or the type request at the
    // lowest one.
    void StepDownLinkSpeed();
    bool IsVirtualLinkPort() const;

    CSerial m_Serial;
    bool m_SpeedChangePending = false;
    bool m_LinkSettingsChanged = false;

    // --- Recorder identification (MainWindowIdentify.cpp) ---
    void OnPong();
    void BeginSession();
    void RequestType();
    void OnVersionReply();
    void OnTypeReply();
    void OnFlashReply();
    void OnFreeReply();
    void OnTimeReply();
    void RequestFlash();
    void RequestFree();
    void RequestTime();

    std::string m_FirmwareText;     // the version reply from its 12th character
    std::string m_MemoryText;       // shown by the memory information box
    uint32_t m_TotalEraseBlocks = 0;
    bool m_ClockCheckDue = false;
    bool m_VoxQueryPending = false;
    bool m_VoxSupported = false;
    bool m_HandlingFirstPong = false;
    // What the type reply says the recorder records with.
    struct RecorderFormat {
        std::string profileName;    // V2U recorders name a profile
        int32_t sampleRate = 0;
        int bits = 0, channels = 0, gain = 0;
    } m_RecorderFormat;

    // --- Recording list and profiles (MainWindowRecordings.cpp) ---
    void OnListAck();
    // Each "$V2,MSG,LST" line, the end line included.
    void OnListEntry();
    void ResetSummary();
    class CRecordingListCtrl* RecordingList() const;
    // The connected recorder's id as shown in control 1145, safe for file names.
    const std::string& GetRecorderId() const { return m_RecorderId; }
    int GetRecorderFamily() const { return m_RecorderFamily; }
    std::string GetFilePrefix() const;
    std::string GetDownloadFolder() const;

    std::string m_RecorderId;
    int m_RecorderFamily = 0;

private:
    void OnListEnd();
    // The list's events stop reaching the window before it is torn down.
    void UnbindRecordingList();
    void SetSummaryRow(const wxString& count, const wxString& ix2, const wxString& wav);
    int64_t DownloadedPagesOfRow(int row) const;
    void OnRecordingSelectionChanged(class wxListEvent& event);
    void OnFilePrefixText(wxCommandEvent& event);
    void OnFilePrefixUpdate();
    void OnFilePrefixChanged();
    // Opens the row's first segment when pages of it are on disk, else shows its name.
    void ShowRowForPlayback(int row);

public:

    // --- Menus, control state, small recorder commands (MainWindowMenus.cpp) ---
    bool IsBusy() const;
    // True unless the user-rights lock is active and refuses a bit of mask.
    bool IsActionAllowed(uint32_t mask) const;
    // Stores a changed lock (the password only as its salted hash) and
    // writes it to the settings; returns 1.
    int OnSecurityChanged(bool active, uint32_t restrictions, const std::string& passwordHash);
    void EnableRecorderMenus(class wxMenuBar* menu, bool enable);
    void UpdateProfileMenu(class wxMenuBar* menu);
    void ShowIntegrationsEntry(int kind);
    bool EnableIntegrationsItem(int command, bool enable);
    void SetV2UMode(bool isV2U, int16_t subType);
    void OnRecordOn();
    void OnRecordOff();
    void OnRecordReply(bool on);
    void OnRecordOffReply();
    void OnBusyReply();
    void OnLedMode(int mode);
    void OnLedReply();
    // A "$V2,NAK,HOLD" and the end of the hold poll's wait both pass false.
    void OnHoldReply(bool acknowledged);
    void OnRfSwitchModeCommand();
    void OnRfSwitchMode();
    void OpenFobSettings();
    void OpenSwitchingSettings();
    void ShowLinkInformation();
    void ToggleCommsLog();
    // Opens the program folder's document name with the desktop's viewer.
    void OpenHelpDocument(const std::string& name);
    void SetBinaryDataExpected(bool on) { m_BinaryDataExpected = on; }
    bool HasUnexpectedData() const { return m_SnfUnexpectedData; }
    void ClearUnexpectedData() { m_SnfUnexpectedData = false; }
    // Only the dual QuickUSB transport takes these; no such transport is
    // built, so they change nothing yet.
    void SetLinkDataReadSize(int bytes);
    void EnableLinkSerialPolling(bool on);

    bool m_RfSwitchModeRequested = false;
    bool m_BinaryDataExpected = false;
    int16_t m_V2USubType = 0;

private:
    void BindMenuCommands();
    void OnMenuCommand(wxCommandEvent& event);

public:

    // --- Downloads (MainWindowDownload*.cpp) ---
    void OnDownloadAck();
    void OnDownloadNak();
    void OnDownloadEnd();
    void OnDownloadCancelled();
    void FinishRecordingDownload();
    // Bytes received in block mode while a download step or the preview runs.
    void OnBlockData(const uint8_t* data, size_t length);
    // A write failed during a download: keep what is needed to resume.
    void MarkDownloadInterrupted();
    void CloseSegmentFiles();
    // Timers 10, 12, 13 and 17; false for any other id.
    bool OnDownloadTimer(int id);
    // Button 1020, menu 32808 and a double-click in the recording list.
    void OnDownload();
    void OnDownloadMenu();
    void OnRecordingListDoubleClick();
    // After the VOX reply that ends the identification chain.
    void CheckInterruptedDownload();
    void ClearInterruptedDownload();
    void OpenDownloadedRecording(const std::string& recorderId, uint32_t number);
    void OpenRecordingOfRow(int row);
    bool IsDownloadInterrupted() const;
    const std::string& InterruptedRecorderId() const;
    // Text 1061 while a download runs.
    std::string RemainingTimeText() const;

    struct DownloadState;  // recorder/MainWindowDownload.cpp
    std::shared_ptr<DownloadState> m_pDownload;
    DownloadState& Download();
    bool m_DownloadEventsBound = false;

    // --- Conversion to WAV (MainWindowConvert.cpp) ---
    // Binds the conversion and enhancement commands; called from OnInitDialog.
    void SetUpConversion();
    // Converts "<segmentBase>.001.ix2", ".002.ix2", ... of a finished
    // download into pieces named from wavName. It lets window events run:
    // call it from an event of its own (CallAfter), not from a receive handler.
    void ConvertDownloadedSegments(const std::string& segmentBase, const std::string& wavName);
    // The segment m_SegmentPath into pieces of m_WavName; false only when cancelled.
    bool ConvertIx2ToWav(uint16_t part);
    // The IM2 file m_SegmentPath; false only when cancelled.
    bool ConvertIm2ToWav();
    bool EnhanceWav(const std::string& inputPath, const std::string& outputPath, int choice);
    void OnConvertRecording(wxCommandEvent& event);
    void OnEnhanceWav(wxCommandEvent& event);

    std::string m_WavName;      // the conversion leaves the first piece's name here
    std::string m_ReportName;
    std::string m_SegmentPath;
    int m_ConversionAnswer = 0;  // 0 ask, 1 stop all, 2 do not ask again
    int m_Converting = 0;
    bool m_Enhancing = false;
    int m_EnhanceChoice = 0;
    int64_t m_PagesConverted = 0;

    // --- Recorder dialogs' replies (MainWindowRecorderDialogs.cpp) ---
    void OnPasswordChallenge();
    void OnPasswordReply(bool accepted);
    void OnTimerModeOn();
    void OnTimerModeOff();
    void OnTimerProgramReply(int step);
    void OnVoxReply();
    void OnVoxRefused();
    void OnCheckReply();
    void OnFormatReply();
    void OnBadBlockReply(int part);
    void OnTestModeReply(bool accepted);

    // --- Playback and preview (MainWindowPlayback.cpp) ---
    struct PlaybackState;  // recorder/MainWindowPlayback.h
    void SetUpPlayback();
    bool OpenForPlayback(const std::string& path);
    void ClosePlayback();
    void ClearOverview();
    void OnFileOpen();
    void OnPlay();
    void OnPause();
    void OnStop();
    void OnWaveformClick();
    void OnPlaybackTimer();
    void BuildWavOverview();
    void BuildIm2Overview();
    void BuildIx2Overview();
    PlaybackState* Playback() const { return m_pPlayback; }
    std::string m_PlaybackPath;
    std::string m_PlaybackFileText;
    bool m_PlaybackOpen = false;
    bool m_OwnPlayer = false;
    bool m_Playing = false;
    bool m_TransferRunning = false;
    bool m_PlaybackLocal = false;
    uint32_t m_PlaybackLengthMs = 0;
    PlaybackState* m_pPlayback = nullptr;
    // Preview of a recording in the recorder (MainWindowPreview.cpp); the
    // preview-active flag is m_TransferRunning.
    void RequestPreview(int row);
    // The waveform clicked with nothing open: the focused row's preview.
    void PreviewFocusedRow();
    void OnPreviewAck();
    void OnPreviewEnd();
    void OnPreviewCancelled();
    // Received bytes while ReceiveMode has Preview and no LineMode.
    void OnPreviewBlock(const uint8_t* data, size_t length);
    // Timers 10, 12, 13 and 17 while a preview is engaged; false otherwise.
    bool OnPreviewTimer(int id);
    bool IsPreviewEngaged() const;
    struct PreviewState;  // recorder/MainWindowPreview.cpp
    std::shared_ptr<PreviewState> m_pPreview;
    PreviewState& Preview();

    // --- Configuration (MainWindowConfig.cpp) ---

private:
    void CreateControls();
    void SetUpImageButtons();
    void SetUpToolTips();
    void SetUpSummaryList();
    void FillQuietReplyList();
    void CreateModelessDialogs();
    void DeleteDialogs();
    void AskForProfileFile();
    void ReadSettings();
    void SetRemainingTimeText();
    void RefillSummaryRow();
    void HideSplash();
    void CreateCommsLog();
    void DestroyCommsLog();
    void WriteFirstLogLine();
    void SetUpRecordingList();
    void LoadDeviceProfiles();
    void AllocateCompareBuffer();
    void FreeCompareBuffer();
    void UpdatePlayButtons();
    void ClosePlaybackUnlessLocal();
    void CloseMciPlayer();
    wxString DefaultFolder() const;

    void OnCloseBox(wxCloseEvent& event);
    void OnDestroyWindow();
    void OnCharHook(wxKeyEvent& event);
    void OnConfiguration(wxCommandEvent& event);
    void OnWorkOfflinePX1(wxCommandEvent& event);
    void OnAbout(wxCommandEvent& event);
    void OnExitCommand(wxCommandEvent& event);

    SplashScreen* m_pSplash = nullptr;
    wxPanel* m_pPanel = nullptr;
    recorder::MainWindowSettings m_Settings;
    wxIcon m_Icon;
    bool m_Destroyed = false;

    // Controls of template 104.
    wxListCtrl* m_RecordingList = nullptr;     // 1132
    wxListCtrl* m_SummaryList = nullptr;       // 1151
    wxWindow* m_Waveform = nullptr;            // 1073
    wxWindow* m_TimeLine = nullptr;            // 1152
    wxChoice* m_ProfileList = nullptr;         // 1055
    wxToggleButton* m_DownloadButton = nullptr;  // 1020
    wxButton* m_EraseButton = nullptr;         // 1002
    wxBitmapButton* m_PlayButton = nullptr;    // 1003
    wxBitmapButton* m_PauseButton = nullptr;   // 1018
    wxBitmapButton* m_StopButton = nullptr;    // 1005
    wxBitmapButton* m_RecordOffButton = nullptr;  // 1009
    wxBitmapButton* m_RecordOnButton = nullptr;   // 1004
    wxTextCtrl* m_FilePrefixEdit = nullptr;    // 1015
    wxTextCtrl* m_PlaybackFile = nullptr;      // 1146
    wxStaticText* m_StatusText = nullptr;      // 1037
    wxStaticText* m_ProgressText = nullptr;    // 1049
    wxStaticText* m_RemainingText = nullptr;   // 1061
    wxStaticText* m_ProfileText = nullptr;     // 1147
    wxStaticText* m_RecorderIdText = nullptr;  // 1145

    wxDECLARE_EVENT_TABLE();
};
