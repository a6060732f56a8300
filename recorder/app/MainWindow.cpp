// Main window: construction, start, settings, session reset, shutdown and
// destruction, and the small window handlers.
#include "recorder/app/Corvane2Dlg.h"

#include <wx/bmpbuttn.h>
#include <wx/button.h>
#include <wx/choice.h>
#include <wx/listctrl.h>
#include <wx/menu.h>
#include <wx/panel.h>
#include <wx/sizer.h>
#include <wx/stattext.h>
#include <wx/textctrl.h>
#include <wx/tglbtn.h>
#include <wx/xrc/xmlres.h>

#include "common/CommsLogDlg.h"
#include "common/SystemHelpers.h"
#include "language/ids.h"
#include "platform/Format.h"
#include "platform/Paths.h"
#include "platform/ProfileFile.h"
#include "platform/Prompt.h"
#include "platform/StringTable.h"
#include "platform/WxResources.h"
#include "controls/ImageButton.h"
#include "controls/RecordingListCtrl.h"
#include "controls/TimeLineView.h"
#include "controls/WavSampleButton.h"
#include "controls/WxControlsXmlHandler.h"
#include "recorder/app/AboutDlg.h"
#include "recorder/app/Corvane2App.h"
#include "recorder/app/MainWindowTimers.h"
#include "recorder/app/SplashWnd.h"
#include "recorder/dialogs/EraseDlg.h"
#include "recorder/dialogs/InterruptDLNoticeDlg.h"
#include "recorder/dialogs/LowLevelFormatDlg.h"
#include "recorder/dialogs/RtcSyncErrorDlg.h"
#include "recorder/dialogs/SyncDeviceTimeDlg.h"

using platform::ResString;

namespace {
// Counts calls to Shutdown for the whole process, not per window. Only the call that finds it at 0
// does the work, so a second window in the same process needs ResetShutdownCountForTests first.
int g_shutdownCount = 0;

// Gives null when the parent is null, no child has the id, or the child is of another class. That
// is why the control pointers are tested before use throughout the window code here.
template <typename T>
T* Control(wxWindow* parent, int id) {
    return dynamic_cast<T*>(parent ? parent->FindWindow(id) : nullptr);
}
}  // namespace

wxBEGIN_EVENT_TABLE(CCorvane2Dlg, wxFrame)
    EVT_CLOSE(CCorvane2Dlg::OnCloseBox)
    EVT_CHAR_HOOK(CCorvane2Dlg::OnCharHook)
    EVT_MENU(ids::ID_CONFIGURATION, CCorvane2Dlg::OnConfiguration)
    EVT_MENU(ids::ID_APP_ABOUT, CCorvane2Dlg::OnAbout)
    EVT_MENU(2, CCorvane2Dlg::OnExitCommand)
wxEND_EVENT_TABLE()

std::unique_ptr<recorder::DownloadHost> MakeWindowDownloadHost(CCorvane2Dlg& window);
std::unique_ptr<recorder::PreviewHost> MakeWindowPreviewHost(CCorvane2Dlg& window);

// Both host factories receive the window while its initialiser list is still running, so they must
// not use members that are constructed later.
CCorvane2Dlg::CCorvane2Dlg()
    : m_Link(*this), m_DownloadHost(MakeWindowDownloadHost(*this)), m_PreviewHost(MakeWindowPreviewHost(*this)) {
    recorder::RecorderSessionHost& host = *this;
    // Made here rather than in Run, because Shutdown uses m_Recorder without a null check.
    m_Recorder = std::make_unique<recorder::RecorderSession>(m_Link, host, *m_DownloadHost, *m_PreviewHost);
    // Shutdown sets this process-wide flag, so a new window has to clear it or its conversions
    // would be taken as ending.
    CCorvane2App::SetEnding(false);
}

// A window deleted without passing through OnCancel or OnCloseBox still gets its cleanup here;
// m_Destroyed keeps OnDestroyWindow from doing it twice.
CCorvane2Dlg::~CCorvane2Dlg() {
    platform::GetClock().KillAllTimers(this);
    if (!m_Destroyed) OnDestroyWindow();
    m_Link.Families().Clear();
}

int CCorvane2Dlg::ShutdownCount() { return g_shutdownCount; }
void CCorvane2Dlg::ResetShutdownCountForTests() { g_shutdownCount = 0; }

// The order matters: the frame must exist before it can parent the panel, the controls before
// OnInitDialog fills them, and the window is shown only when it is complete. The splash pointer is
// stored first because OnInitDialog hides the splash. On false no controls have been made.
bool CCorvane2Dlg::Run(SplashScreen* splash) {
    m_pSplash = splash;
    if (!wxFrame::Create(nullptr, wxID_ANY, ResString(ids::IDS_APP_NAME), wxDefaultPosition, wxDefaultSize,
                         wxDEFAULT_FRAME_STYLE))
        return false;
    CreateControls();
    OnInitDialog();
    Show(true);
    return true;
}

void CCorvane2Dlg::CreateControls() {
    // Registered before the template is loaded, so that the loader knows the custom control
    // classes it meets there.
    RegisterControlsXmlHandlers();
    // Default construction creates no native window yet; LoadPanelTemplate completes this same
    // object. If loading fails, the uncreated panel is deleted and an empty one takes its place,
    // so the window still opens and the control lookups below give null.
    m_pPanel = new wxPanel;
    if (!platform::LoadPanelTemplate(m_pPanel, this, ids::IDD_MAINWINDOW)) {
        delete m_pPanel;
        m_pPanel = new wxPanel(this);
    }
    // The waveform and time-line views take their places in the template.
    m_Waveform = new CWAVSampleButton(m_pPanel, ids::IDC_WAVEFORM, wxDefaultPosition, wxSize(640, 90));
    m_TimeLine = new CTimeLine(m_pPanel, ids::IDC_TIMELINE, wxDefaultPosition, wxSize(640, 24));
    // AttachUnknownControl finds the placeholder by its name in the resource, here a number
    // written as text. A placeholder renamed in the template needs the same change here, or the
    // view stays outside the layout.
    wxXmlResource::Get()->AttachUnknownControl("1073", m_Waveform, m_pPanel);
    wxXmlResource::Get()->AttachUnknownControl("1152", m_TimeLine, m_pPanel);

    m_RecordingList = Control<wxListCtrl>(m_pPanel, ids::IDC_RECORDING_LIST);
    m_SummaryList = Control<wxListCtrl>(m_pPanel, ids::IDC_SELECTION_SUMMARY);
    m_ProfileList = Control<wxChoice>(m_pPanel, ids::IDC_PROFILE_LIST);
    m_DownloadButton = Control<wxToggleButton>(m_pPanel, ids::IDC_DOWNLOAD);
    m_EraseButton = Control<wxButton>(m_pPanel, ids::IDC_ERASE);
    m_PlayButton = Control<CImageButton>(m_pPanel, ids::IDC_PLAY);
    m_PauseButton = Control<CImageButton>(m_pPanel, ids::IDC_PAUSE);
    m_StopButton = Control<CImageButton>(m_pPanel, ids::IDC_STOP);
    m_RecordOffButton = Control<CImageButton>(m_pPanel, ids::IDC_RECORD_OFF);
    m_RecordOnButton = Control<CImageButton>(m_pPanel, ids::IDC_RECORD_ON);
    m_FilePrefixEdit = Control<wxTextCtrl>(m_pPanel, ids::IDC_FILE_PREFIX);
    m_PlaybackFile = Control<wxTextCtrl>(m_pPanel, ids::IDC_PLAYBACK_FILE);
    m_StatusText = Control<wxStaticText>(m_pPanel, ids::IDC_STATUS);
    m_ProgressText = Control<wxStaticText>(m_pPanel, ids::IDC_DOWNLOAD_PROGRESS);
    m_RemainingText = Control<wxStaticText>(m_pPanel, ids::IDC_REMAINING_TIME);
    m_ProfileText = Control<wxStaticText>(m_pPanel, ids::IDC_PROFILE_TEXT);
    m_RecorderIdText = Control<wxStaticText>(m_pPanel, ids::IDC_RECORDER_ID);

    if (wxMenuBar* menu = platform::LoadMenuBar(ids::IDR_MAINMENU)) SetMenuBar(menu);

    auto* sizer = new wxBoxSizer(wxVERTICAL);
    sizer->Add(m_pPanel, 1, wxEXPAND);
    // Fits the frame to the panel and makes that its minimum size. OnInitDialog later moves the
    // window but leaves this size alone.
    SetSizerAndFit(sizer);
}

// The record-off button shares the Stop button's bitmaps, so a change to IDB_STOP shows on both.
// Buttons absent from the template are null in the table and are passed over.
void CCorvane2Dlg::SetUpImageButtons() {
    // Normal and disabled bitmaps; none of them has a pressed one.
    struct { CImageButton* button; int normal, disabled; } table[] = {
        {m_PlayButton, ids::IDB_PLAY, ids::IDB_PLAY_DISABLED},
        {m_PauseButton, ids::IDB_PAUSE, ids::IDB_PAUSE_DISABLED},
        {m_StopButton, ids::IDB_STOP, ids::IDB_STOP_DISABLED},
        {m_RecordOffButton, ids::IDB_STOP, ids::IDB_STOP_DISABLED},
        {m_RecordOnButton, ids::IDB_RECORD, ids::IDB_RECORD_DISABLED},
    };
    for (auto& row : table)
        if (row.button) row.button->SetBitmapIds(row.normal, 0, row.disabled);
}

void CCorvane2Dlg::SetUpToolTips() {
    static const struct { int control; int text; } tips[] = {
        {ids::IDC_PROFILE_TEXT, ids::IDS_TIP_PROFILE_TEXT}, {ids::IDC_DOWNLOAD, ids::IDS_TIP_DOWNLOAD},
        {ids::IDC_PLAY, ids::IDS_TIP_PLAY}, {ids::IDC_PAUSE, ids::IDS_TIP_PAUSE}, {ids::IDC_STOP, ids::IDS_TIP_STOP},
        {ids::IDC_FILE_PREFIX, ids::IDS_TIP_FILE_PREFIX}, {ids::IDC_OPEN_FILE, ids::IDS_TIP_OPEN_FILE},
        {ids::IDC_RECORDING_LIST, ids::IDS_TIP_RECORDING_LIST}, {ids::IDC_PROFILE_LIST, ids::IDS_TIP_PROFILE_LIST},
        {ids::IDC_APPLY_PROFILE, ids::IDS_TIP_APPLY_PROFILE}, {ids::IDC_RECORD_ON, ids::IDS_TIP_RECORD_ON},
        {ids::IDC_RECORD_OFF, ids::IDS_TIP_RECORD_OFF}, {ids::IDC_PLAYBACK_FILE, 0},
        {ids::IDC_ERASE, ids::IDS_TIP_ERASE},
    };
    // Controls are looked up by id because some of them, such as IDC_APPLY_PROFILE, have no
    // pointer kept by CreateControls. A text id of 0 sets an empty tip instead of loading a
    // string.
    for (const auto& tip : tips) {
        if (wxWindow* w = m_pPanel ? m_pPanel->FindWindow(tip.control) : nullptr)
            w->SetToolTip(tip.text ? ResString(tip.text) : wxString());
    }
}

void CCorvane2Dlg::SetUpSummaryList() {
    if (!m_SummaryList) return;
    // ClearAll removes the columns as well as the rows, so a repeated call does not double them.
    // The row is filled last because its cells need the columns.
    m_SummaryList->ClearAll();
    m_SummaryList->InsertColumn(0, ResString(ids::IDS_SUMMARY_SELECTED), wxLIST_FORMAT_CENTRE, 300);
    m_SummaryList->InsertColumn(1, ResString(ids::IDS_SUMMARY_SIZE), wxLIST_FORMAT_CENTRE, 100);
    m_SummaryList->InsertColumn(2, ResString(ids::IDS_SUMMARY_WAV_SIZE), wxLIST_FORMAT_CENTRE, 100);
    RefillSummaryRow();
}

void CCorvane2Dlg::RefillSummaryRow() {
    if (!m_SummaryList) return;
    m_SummaryList->DeleteAllItems();
    // InsertItem creates the row and fills column 0; SetItem can only change cells of a row that
    // already exists. The same text for zero recordings serves both the start and a session reset.
    m_SummaryList->InsertItem(0, "0 " + ResString(ids::IDS_SUMMARY_RECORDINGS));
    m_SummaryList->SetItem(0, 1, wxString());
    m_SummaryList->SetItem(0, 2, wxString());
}

void CCorvane2Dlg::CreateModelessDialogs() {
    CreateRecorderDialogs();
    // The device families make their windows, in the order they registered.
    recorder::FamilyContext context{m_Link, this, this, this};
    m_Link.Families().Make(recorder::Families(), context);
    BindFamilyCommands();
    // AppendToCommsLog drops text while this window does not exist, so whatever the dialogs and
    // families log while being made above does not appear.
    CreateCommsLog();
}

void CCorvane2Dlg::CreateCommsLog() { m_pCommsLogDlg = new CCommsLogDlg(this); }

// Destroy may delete the window only later, from the event loop. Clearing the pointer at once
// makes further log calls do nothing instead of reaching a dying window.
void CCorvane2Dlg::DestroyCommsLog() {
    if (m_pCommsLogDlg) m_pCommsLogDlg->Destroy();
    m_pCommsLogDlg = nullptr;
}

void CCorvane2Dlg::WriteFirstLogLine() {
    if (!m_pCommsLogDlg) return;
    m_pCommsLogDlg->WriteLogLine(platform::LoadResString(ids::IDS_APP_NAME) + " " + GetAppVersionText() + " - " +
                                 platform::LoadResString(ids::IDS_STARTED) + "\r\n");
}

// Can run up to three times in one start: before the profile file prompt, before the first
// configuration, and at the end of OnInitDialog. The early calls keep the splash from covering a
// modal dialog.
void CCorvane2Dlg::HideSplash() {
    if (m_pSplash) m_pSplash->Hide(this);
}

wxString CCorvane2Dlg::DefaultFolder() const {
    // The program folder is read-only here, so downloads and WAV files go
    // to the user's documents folder.
    return wxString::FromUTF8(platform::DocumentsFolder());
}

void CCorvane2Dlg::AskForProfileFile() {
    // The default NOINIT marks a setting that has never been written. A cancelled choice, or a
    // file without profiles, stores an empty path below in place of that mark.
    std::string profileIni = platform::GetProfileString("Options", "ProfileIni", "NOINIT");
    if (profileIni == "NOINIT") {
        HideSplash();
        platform::FileChoice choice;
        choice.title = platform::LoadResString(ids::IDS_CHOOSE_PROFILE_FILE);
        choice.filter = platform::StrPrintf("%s (*.ini)|*.ini||", platform::LoadResString(ids::IDS_PROFILES).c_str());
        choice.initialFolder = platform::JoinPath(platform::ProgramFolder(), platform::LoadResString(ids::IDS_PROFILES));
        choice.mustExist = true;
        profileIni.clear();
        if (auto path = platform::GetPrompt().ChooseOpenFile(choice)) {
            platform::ProfileFile chosen(*path);
            chosen.Load();
            // Only the presence of the NumProfiles key is tested, not its value, so a profile file
            // that declares 0 profiles is accepted.
            if (chosen.HasKey("Profiles", "NumProfiles")) {
                profileIni = *path;
            } else {
                platform::ShowMessage(platform::LoadResString(ids::IDS_NO_PROFILES_IN_FILE), platform::LoadResString(ids::IDS_APP_NAME),
                                      platform::MB_ICONEXCLAMATION);
            }
        }
        platform::WriteProfileString("Options", "ProfileIni", profileIni);
    }
}

void CCorvane2Dlg::ReadSettings() {
    // The settings live in the link object; the window reads and changes that one copy through
    // m_Link.Settings() instead of keeping its own.
    m_Link.Settings() = recorder::ReadMainWindowSettings(platform::Profile());
}

void CCorvane2Dlg::SetRemainingTimeText() {
    if (m_RemainingText)
        m_RemainingText->SetLabel(wxString::FromUTF8(platform::StrPrintf(
            platform::LoadFormatString(ids::IDS_REMAINING_TIME, "%s", "%s").c_str(), platform::LoadResString(ids::IDS_UNKNOWN).c_str())));
}

// The numbered steps depend on their order. The log window from step 5 must exist before anything
// is logged, the settings must be read before the first-use test, and the reconnect is scheduled
// only after the lists, buffers and players are ready. Failures inside are logged or shown, and
// the result is true in every case.
bool CCorvane2Dlg::OnInitDialog() {
    // 1-2: image buttons, recording list, summary list.
    SetUpImageButtons();
    SetUpRecordingList();
    SetUpSummaryList();
    // 3: position only; the window keeps the size of its template.
    Move(platform::GetProfileInt("MainWindow", "Left", 0), platform::GetProfileInt("MainWindow", "Top", 0));
    // 4: tool tips, icons, title.
    SetUpToolTips();
    m_Icon = platform::LoadIcon(ids::IDI_APPICON);
    if (m_Icon.IsOk()) SetIcon(m_Icon);
    SetTitle(ResString(ids::IDS_APP_NAME));
    // 5-8.
    CreateModelessDialogs();
    WriteFirstLogLine();
    CreatePinEntryDialog();
    // 9-10.
    AskForProfileFile();
    ReadSettings();
    if (!platform::Profile().LastError().empty())
        AppendToCommsLog(wxString::FromUTF8("Settings file could not be read (" + platform::Profile().LastError() +
                                            "); starting with defaults.\r\n"));
    // 11: first use.
    recorder::MainWindowSettings& settings = m_Link.Settings();
    // One missing value is enough to count as first use, and port 0 means none has been chosen.
    // Both folders are then preset to the documents folder before the configuration dialog opens.
    if (settings.downloadFolder.empty() || settings.decryptFolder.empty() || settings.port == 0) {
        settings.downloadFolder = settings.decryptFolder = DefaultFolder().utf8_string();
        HideSplash();
        RunConfiguration(true);
    }
    // 12.
    if (m_StatusText) m_StatusText->SetLabel(ResString(ids::IDS_NOT_CONNECTED));
    m_Link.SetSessionEstablished(false);
    SetRemainingTimeText();
    // 13.
    LoadDeviceProfiles();
    AllocateCompareBuffer();
    UpdateControls();
    SetUpPlayback();
    SetUpConversion();
    UpdatePlayButtons();
    if (m_FilePrefixEdit) m_FilePrefixEdit->ChangeValue(wxString::FromUTF8(settings.filePrefix));
    // 14.
    HideSplash();
    // Left to the end so that link events find the controls, compare buffer and playback already
    // set up.
    m_Link.CloseLink(false);
    m_Link.ScheduleReconnect();
    return true;
}

void CCorvane2Dlg::ResetSession() { m_Link.ResetSession(); }

// Returns the window to its state without a recorder. The three dialogs are only hidden, so they
// stay available for the next session, while the interrupted-download notice is destroyed.
// Pointers may be null here because a dialog or control need not exist.
void CCorvane2Dlg::OnSessionReset() {
    for (wxWindow* w : std::initializer_list<wxWindow*>{m_pTimerModeOptionsDlg, m_pPINEntryDlg, m_pTimerProgrammeDlg})
        if (w && w->IsShown()) w->Hide();
    ResetMaintenanceWindows();
    DestroyPendingDialog(m_pInterruptedNoticeDlg);

    SetRemainingTimeText();
    if (m_RecordingList) m_RecordingList->DeleteAllItems();
    if (m_RecorderIdText) m_RecorderIdText->SetLabel(wxString());
    OnRecorderDialogsReset();
    RefillSummaryRow();
    ClosePlaybackUnlessLocal();
    SetTitle(ResString(ids::IDS_APP_NAME));
    // Runs after the lists and texts are emptied, so the control states are worked out from the
    // reset window.
    UpdateControls();
}

// Quiets the device and the timers while the link is still open; freeing objects is left to
// OnDestroyWindow, which must come afterwards. Calls after the first only raise the counter.
void CCorvane2Dlg::Shutdown(bool /*fromCloseBox*/) {
    if (g_shutdownCount++ > 0) return;
    // A conversion or enhancement running in the event pump stops at once.
    CCorvane2App::SetEnding(true);
    if (m_Recorder->IsDownloadRunning()) {
        AppendToCommsLog(ResString(ids::IDS_CLOSING_STOPS_DOWNLOAD) + "\r\n");
        m_Recorder->SetDownloadRunning(false);
        // SetValue sends no toggle event, so the button pops up without running the download
        // handler again.
        if (m_DownloadButton) m_DownloadButton->SetValue(false);
    }
    // The segment files keep the whole pages received.
    m_Recorder->Download().OnLinkLost();
    if (IsLinkOpen()) {
        // High speed is left before notifications are switched off and well before the reset line,
        // which goes out last.
        if (m_Link.HighSpeed()) m_Link.LeaveHighSpeed();
        m_Link.SetLinkNotifications(0);
    }
    auto& clock = platform::GetClock();
    // KillTimer needs the owner as well as the id, so the ids are grouped by owner: the link, the
    // recorder session and the window. Stopping them before the reset line keeps a late ping or
    // retry from following it.
    for (int id : {TimerPing, TimerReply, TimerReconnect}) clock.KillTimer(&m_Link, id);
    for (int id : {TimerBlock, TimerTransferReply, TimerWatchdog, TimerCancelRetry}) clock.KillTimer(m_Recorder.get(), id);
    clock.KillTimer(this, TimerPlayback);
    // This has to be sent while the port is open; OnDestroyWindow closes the link.
    if (IsLinkOpen()) m_Link.SendResetLine();
    AppendToCommsLog(wxString::FromUTF8(platform::StrPrintf("%s %s.\r\n\r\n\r\n",
                                                            platform::LoadResString(ids::IDS_APP_NAME).c_str(),
                                                            platform::LoadResString(ids::IDS_CLOSED).c_str())));
}

// Destroy deletes a frame later, from the event loop, so OnDestroyWindow releases the link, timers
// and dialogs right away. If it has already run, m_Destroyed stops a second Destroy.
void CCorvane2Dlg::OnCancel() {
    Shutdown(false);
    if (!m_Destroyed) {
        OnDestroyWindow();
        Destroy();
    }
}

// Handling the close event replaces the default action, so the window would stay open if this did
// not call Destroy itself.
void CCorvane2Dlg::OnCloseBox(wxCloseEvent&) {
    Shutdown(true);
    if (!m_Destroyed) {
        OnDestroyWindow();
        Destroy();
    }
}

void CCorvane2Dlg::OnExitCommand(wxCommandEvent&) { OnCancel(); }

void CCorvane2Dlg::OnDestroyWindow() {
    if (m_Destroyed) return;
    // Set before any cleanup, so that a nested call caused by closing dialogs or the link returns
    // at once.
    m_Destroyed = true;
    m_Lifetime.reset();
    // Timers of both owners stop first, because their handlers could otherwise run against the
    // buffers, player and dialogs freed below.
    platform::GetClock().KillAllTimers(this);
    platform::GetClock().KillAllTimers(m_Recorder.get());
    // The rows go with the list after this object is gone.
    UnbindRecordingList();
    m_Link.CloseLink(false);
    m_Link.Shutdown();
    recorder::MainWindowSettings& settings = m_Link.Settings();
    platform::WriteProfileInt("MainWindow", "IntegDeviceUsedLast", settings.integDeviceUsedLast);
    // The typed prefix passes through SafeFilePrefix before it is stored. Without the edit control
    // the prefix from the settings is written back unchanged.
    if (m_FilePrefixEdit) settings.filePrefix = recorder::SafeFilePrefix(m_FilePrefixEdit->GetValue().utf8_string());
    platform::WriteProfileString("MainWindow", "FilePrefix", settings.filePrefix);
    FreeCompareBuffer();
    CloseMciPlayer();
    DeleteDialogs();
    // A minimised window does not report its normal place, so its position is not saved.
    // OnInitDialog reads back only Left and Top; the size comes from the template.
    if (!IsIconized() && GetHandle()) {
        const wxRect r = GetRect();
        auto& p = platform::Profile();
        p.SetInt("MainWindow", "Left", r.x);
        p.SetInt("MainWindow", "Top", r.y);
        p.SetInt("MainWindow", "Width", r.width);
        p.SetInt("MainWindow", "Height", r.height);
        p.Save();
    }
}

// The log window goes before the later dialogs and the families, so text they log while closing is
// dropped by the null test in AppendToCommsLog.
void CCorvane2Dlg::DeleteDialogs() {
    DestroyPendingDialog(m_pTimerModeOptionsDlg);
    DestroyPendingDialog(m_pEraseDlg);
    DestroyPendingDialog(m_pLowLevelFormatDlg);
    DestroyCommsLog();
    DestroyPendingDialog(m_pClockDlg);
    DestroyPendingDialog(m_pTimerProgrammeDlg);
    DestroyPendingDialog(m_pPINEntryDlg);
    DestroyPendingDialog(m_pClockWarningDlg);
    // The families' windows go with them.
    m_Link.Families().Clear();
    DestroyPendingDialog(m_pInterruptedNoticeDlg);
}

void CCorvane2Dlg::OnCharHook(wxKeyEvent& event) {
    // Neither Enter nor Escape closes the main window.
    switch (event.GetKeyCode()) {
        case WXK_RETURN:
        case WXK_NUMPAD_ENTER:
        case WXK_ESCAPE:
            return;
        default:
            // Returning without Skip consumes a key, so other keys have to be skipped or nothing
            // could be typed into the controls.
            event.Skip();
    }
}

void CCorvane2Dlg::OnConfiguration(wxCommandEvent&) { RunConfiguration(false); }

void CCorvane2Dlg::OnAbout(wxCommandEvent&) {
    CAboutDlg dlg(this);
    dlg.ShowModal();
}
