// Main window: recorder downloads. The engine does the work; this file
// gives it the window's link, timers, logs, controls and recording list.
#include <wx/listctrl.h>
#include <wx/menu.h>
#include <wx/stattext.h>
#include <wx/textctrl.h>
#include <wx/tglbtn.h>

#include "common/FolderNameRules.h"
#include "common/SystemHelpers.h"
#include "common/UserRights.h"
#include "language/ids.h"
#include "links/SerialBase.h"
#include "platform/Clock.h"
#include "platform/Format.h"
#include "platform/Prompt.h"
#include "platform/StringTable.h"
#include "platform/UiQueue.h"
#include "platform/WxResources.h"
#include "recorder/app/Corvane2Dlg.h"
#include "recorder/dialogs/DnlOptionsDlg.h"
#include "recorder/dialogs/InterruptDLNoticeDlg.h"
#include "recorder/transfer/DownloadEngine.h"
#include "recorder/transfer/DownloadFiles.h"
#include "recorder/app/LinkTimeouts.h"
#include "recorder/app/MainWindowTimers.h"
#include "controls/RecordingListCtrl.h"

// The download engine's host: the window's link, timers, logs, controls
// and recording list.
class WindowDownloadHost : public recorder::DownloadHost {
public:
    // Keeps a reference, so the window has to outlive the host.
    explicit WindowDownloadHost(CCorvane2Dlg& w) : m_w(w) {}

    bool SendByte(uint8_t b) override { return m_w.m_Link.SendByte(static_cast<char>(b)); }
    bool SendLine(const std::string& line) override { return m_w.m_Link.SendCommand(line, false); }
    void PrepareLinkForCommand() override { m_w.m_Link.PrepareLinkForCommand(); }
    void SetHighSpeedMode(bool on) override {
        // Links of another class fail the cast, and the request then has no effect.
        if (auto* link = dynamic_cast<CSerialHighSpeedBase*>(m_w.m_Link.Link().GetLink())) link->SetHighSpeedMode(on);
    }
    void SendBadBlockQuery() override { m_w.m_Recorder->SendBadBlockQueryAfterDownload(); }
    void StartPingTimer() override { m_w.m_Link.StartPingTimer(); }
    void KillReplyAndPingTimers() override { m_w.m_Link.KillReplyAndPingTimers(); }
    bool SetTimer(int id, uint32_t ms) override {
        // The recorder object is the timer's owner, so its ticks go there and not to the window.
        // KillTimer must name the same owner to find it.
        platform::GetClock().SetTimer(m_w.m_Recorder.get(), id, ms);
        return true;
    }
    void KillTimer(int id) override { platform::GetClock().KillTimer(m_w.m_Recorder.get(), id); }
    void AppendToCommsLog(const std::string& text) override { m_w.AppendToCommsLog(text); }
    // Copies the button state into the running flag; RefreshControls goes the other way. Without a
    // button both leave things as they are.
    void ReadControls() override {
        if (auto* b = Button()) m_w.m_Recorder->SetDownloadRunning(b->GetValue());
    }
    void RefreshControls() override {
        if (auto* b = Button()) b->SetValue(m_w.m_Recorder->IsDownloadRunning());
    }
    void UpdateControls() override { m_w.UpdateControls(); }
    void SetTitleProgress(const std::string& progress) override {
        // An empty text ends the progress display: the title saved at its start is put back and
        // forgotten, so the next download saves a fresh one.
        if (progress.empty()) {
            if (!m_baseTitle.empty()) m_w.SetTitle(wxString::FromUTF8(m_baseTitle));
            m_baseTitle.clear();
            return;
        }
        // The title is saved on the first step alone, and each progress text is added to that
        // saved title. With "Main", the texts " 5%" and " 6%" give "Main 5%" and then "Main 6%",
        // not both in a row.
        if (m_baseTitle.empty()) m_baseTitle = m_w.GetTitle().utf8_string();
        m_w.SetTitle(wxString::FromUTF8(m_baseTitle + progress));
    }
    void SetRemainingText(const std::string& text) override {
        // The cast gives null if the control is missing or of another class, and the text is then
        // skipped.
        if (auto* t = dynamic_cast<wxStaticText*>(m_w.FindWindow(ids::IDC_REMAINING_TIME)))
            t->SetLabel(wxString::FromUTF8(text));
    }
    void ShowFileName(const std::string& name) override {
        if (auto* t = dynamic_cast<wxTextCtrl*>(m_w.FindWindow(ids::IDC_PLAYBACK_FILE)))
            t->ChangeValue(wxString::FromUTF8(name));
    }
    std::optional<recorder::DownloadRow> Row(int row) override {
        CRecordingListCtrl* list = m_w.RecordingList();
        // A negative row is refused before the list is asked, and a missing list or entry gives an
        // empty result.
        const RecordingEntry* e = (list && row >= 0) ? list->GetRecording(row) : nullptr;
        if (!e) return std::nullopt;
        recorder::DownloadRow r;
        r.number = e->number;
        r.pages = e->pages;
        r.pagesDownloaded = e->pagesDownloaded;
        r.badPages = e->badPages;
        // The value the recorder gave in its listing is what the engine uses as the address of the
        // first page.
        r.firstPageAddress = e->listingValue;
        r.sampleRate = e->sampleRate;
        r.bits = e->bits;
        r.channels = e->channels;
        r.start = e->start;
        r.durationSeconds = static_cast<double>(e->durationSeconds);
        r.ix2Size = e->ix2Size;
        r.waveSize = e->wavSize;
        return r;
    }
    // Searches below the given row, so -1 starts at the top and each result can be passed in again
    // to walk the selection. -1 comes back at the end or without a list.
    int NextSelectedRow(int after) override {
        CRecordingListCtrl* list = m_w.RecordingList();
        return list ? static_cast<int>(list->GetNextItem(after, wxLIST_NEXT_ALL, wxLIST_STATE_SELECTED)) : -1;
    }
    void DeselectRow(int row) override {
        // The mask limits the change to the selected bit, so the focus of the row is kept.
        if (CRecordingListCtrl* list = m_w.RecordingList()) list->SetItemState(row, 0, wxLIST_STATE_SELECTED);
    }
    void FocusRow(int row) override {
        if (CRecordingListCtrl* list = m_w.RecordingList()) {
            list->EnsureVisible(row);
            list->FocusRow(row);
        }
    }
    void SetDownloadProgress(int row, int64_t pages) override {
        if (CRecordingListCtrl* list = m_w.RecordingList()) list->SetDownloadProgress(row, pages);
    }
    void SetBadPageCount(int row, int64_t count) override {
        if (CRecordingListCtrl* list = m_w.RecordingList()) list->SetBadPageCount(row, count);
    }
    int64_t SelectedPagesToDownload() override {
        CRecordingListCtrl* list = m_w.RecordingList();
        return list ? list->GetSelectedPagesToDownload() : 0;
    }
    int64_t SelectedWaveSize() override {
        CRecordingListCtrl* list = m_w.RecordingList();
        return list ? list->GetSelectedWaveSize() : 0;
    }
    std::string RecorderId() override { return m_w.m_Recorder->RecorderId(); }
    int32_t PortCode() override { return m_w.Settings().port; }
    // Comes from the link itself, since the rate in use can differ from the one in the settings.
    int32_t Baud() override { return m_w.m_Link.CurrentBaud(); }
    bool IsVirtualPort() override { return m_w.m_Link.IsVirtualLinkPort(); }
    // Asks the link object, while HighSpeedAgreed reads the flag kept by the main link.
    bool IsHighSpeedLink() override { return m_w.m_Link.Link().IsHighSpeed() != 0; }
    bool HighSpeedAgreed() override { return m_w.m_Link.HighSpeed(); }
    uint32_t CancelRetryMs() override { return static_cast<uint32_t>(m_w.m_Link.Timeout(recorder::TimeoutCancelRetry)); }
    uint32_t TransferReplyMs() override {
        return static_cast<uint32_t>(m_w.m_Link.Timeout(recorder::TimeoutTransferReply));
    }
    // Builds a fresh copy on each call, so a configuration change shows at the next call. Numbers
    // are clamped and folders trimmed here, so the engine need not deal with raw stored values.
    recorder::DownloadSettings Settings() override {
        const recorder::MainWindowSettings& s = m_w.Settings();
        recorder::DownloadSettings d;
        d.acceleration = recorder::ClampAcceleration(s.acceleration);
        d.im2CutSize = recorder::ClampIm2CutSize(s.im2CutSize);
        d.autoDecrypt = s.autoDecrypt;
        d.verbose = s.verbose;
        d.downloadFolder = recorder::TrimFolder(s.downloadFolder);
        d.decryptFolder = recorder::TrimFolder(s.decryptFolder);
        d.prefix = m_w.GetFilePrefix();
        return d;
    }
    bool IsDownloadAllowed() override { return m_w.IsActionAllowed(RightsDownload); }
    void ClosePlayback() override { m_w.ClosePlayback(); }
    void CloseAllPages() override { m_w.CloseAllPages(); }
    void OpenRecordingOfRow(int row) override { m_w.OpenRecordingOfRow(row); }
    void ConvertRecordingLater(const std::string& base, const std::string& waveBase,
                               std::function<void()> then) override {
        // The conversion lets window events run; it must not run inside the
        // receive handler that finished the download.
        std::weak_ptr<int> alive = m_w.m_Lifetime;
        CCorvane2Dlg* w = &m_w;
        // The strings are captured by value because the caller's references may be gone when the
        // queued call runs. The window pointer is captured instead of the host.
        platform::PostToUi([alive, w, base, waveBase, then] {
            // The window may have been destroyed while the call was queued; the expired lifetime
            // token is the sign not to touch the pointer.
            if (alive.expired()) return;
            w->ConvertDownloadedSegments(base, waveBase);
            // Tested a second time because the conversion pumps events, and the window can be
            // closed during it.
            if (!alive.expired() && then) then();
        });
    }
    int MakeSurePathExists(const std::string& folder) override { return ::MakeSurePathExists(folder); }
    uint64_t FreeBytes(const std::string& folder) override { return GetFreeDiskSpace(folder); }
    std::string FileSystemName(const std::string& folder) override { return GetFileSystemName(folder); }
    int AskResume(const std::string& question) override {
        CDnlOptions dlg(&m_w);
        return dlg.Ask(question);
    }
    int Message(const std::string& text, unsigned style) override {
        return platform::ShowMessage(text, platform::LoadResString(ids::IDS_APP_NAME), style);
    }
    void MessageLater(const std::string& text, unsigned style) override {
        std::weak_ptr<int> alive = m_w.m_Lifetime;
        // Shown later from the event queue, so a modal box does not hold up the code that reports
        // the message. The text is copied for that reason.
        platform::PostToUi([alive, text, style] {
            if (!alive.expired()) platform::ShowMessage(text, platform::LoadResString(ids::IDS_APP_NAME), style);
        });
    }
    void ShowInterruptedNotice() override {
        // The notice is created on first use and kept in the window, so later interruptions show
        // the same one again.
        if (!m_w.m_pInterruptedNoticeDlg) {
            CCorvane2Dlg* w = &m_w;
            auto* dlg = new CDlgInterruptDLNotice([w] { w->m_Recorder->Download().ClearInterruptedDownload(); });
            // If creation fails, the object is deleted and the window's pointer stays null, so the
            // next call tries again.
            if (!dlg->CreateHidden()) {
                delete dlg;
                return;
            }
            m_w.m_pInterruptedNoticeDlg = dlg;
        }
        m_w.m_pInterruptedNoticeDlg->Show();
    }
    void ReidentifyLater() override {
        std::weak_ptr<int> alive = m_w.m_Lifetime;
        CCorvane2Dlg* w = &m_w;
        platform::PostToUi([alive, w] {
            // Both the window and the link are tested when the call runs, as either may have gone
            // since it was queued.
            if (alive.expired() || !w->m_Link.IsLinkOpen()) return;
            // The old session is cleared before the ping, so that the answer is handled as that of
            // a newly found device.
            w->m_Link.ResetSession();
            w->m_Link.Ping(true);
        });
    }
    double NowMs() override { return static_cast<double>(platform::NowMs()); }

private:
    // Looked up on every call and null if the control does not exist, which the callers test.
    wxToggleButton* Button() { return dynamic_cast<wxToggleButton*>(m_w.FindWindow(ids::IDC_DOWNLOAD)); }

    CCorvane2Dlg& m_w;
    // Holds the window title without progress text; empty while no progress is shown.
    std::string m_baseTitle;
};

// Hands out the host through its interface, so the class itself stays private to this code. The
// caller owns the result.
std::unique_ptr<recorder::DownloadHost> MakeWindowDownloadHost(CCorvane2Dlg& window) {
    return std::make_unique<WindowDownloadHost>(window);
}

// Allocates the buffer for the clamped acceleration and, on the first call, connects the download
// controls. RunConfiguration calls it again after each OK, having freed the old buffer first.
void CCorvane2Dlg::AllocateCompareBuffer() {
    m_Recorder->Download().AllocateCompareBuffer(recorder::ClampAcceleration(Settings().acceleration));
    // Without this flag a second call would bind the handlers again, and one click would then
    // start OnDownload twice.
    if (m_DownloadEventsBound) return;
    m_DownloadEventsBound = true;
    Bind(wxEVT_TOGGLEBUTTON, [this](wxCommandEvent&) { OnDownload(); }, ids::IDC_DOWNLOAD);
    Bind(wxEVT_MENU, [this](wxCommandEvent&) { OnDownloadMenu(); }, ids::ID_DOWNLOAD);
    Bind(wxEVT_LIST_ITEM_ACTIVATED, [this](wxListEvent&) { OnRecordingListDoubleClick(); },
         ids::IDC_RECORDING_LIST);
}

void CCorvane2Dlg::FreeCompareBuffer() { m_Recorder->Download().FreeCompareBuffer(); }

void CCorvane2Dlg::OnDownload() { m_Recorder->Download().OnDownload(); }

// Imitates a press of the download button. SetValue sends no toggle event, so the flag and the
// button are set by hand and OnDownload is called directly.
void CCorvane2Dlg::OnDownloadMenu() {
    if (!IsActionAllowed(RightsDownload)) return;
    m_Recorder->SetDownloadRunning(true);
    if (auto* b = dynamic_cast<wxToggleButton*>(FindWindow(ids::IDC_DOWNLOAD))) b->SetValue(true);
    OnDownload();
}

void CCorvane2Dlg::OnRecordingListDoubleClick() {
    if (IsActionAllowed(RightsDownload)) OnDownloadMenu();
}

std::string CCorvane2Dlg::RemainingTimeText() const { return m_Recorder->Download().RemainingText(); }

// Opens the first segment of a downloaded recording. The name built from the current prefix is
// tried first; if that file is missing, a file of the same recorder and number under any prefix
// will do. If none is found, playback stays closed.
void CCorvane2Dlg::OpenDownloadedRecording(const std::string& recorderId, uint32_t number) {
    ClosePlayback();
    const std::string folder = recorder::TrimFolder(Settings().downloadFolder);
    // The folder is given twice because the download base is all that is used here; the decrypt
    // folder plays no part.
    const recorder::RecordingFileNames names =
        recorder::BuildRecordingFileNames(folder, folder, GetFilePrefix(), recorderId, number);
    std::string path = recordings::SegmentFileName(names.base, 1);
    if (!platform::FileExists(path)) {
        const auto base = recorder::FindAnyPrefixBase(folder, recorderId, number);
        path = base ? recordings::SegmentFileName(*base, 1) : std::string();
    }
    if (!path.empty()) OpenForPlayback(path);
    // Runs in either case, since ClosePlayback above may have changed what the buttons should
    // offer.
    UpdatePlayButtons();
}

void CCorvane2Dlg::OpenRecordingOfRow(int row) {
    CRecordingListCtrl* list = RecordingList();
    const RecordingEntry* e = (list && row >= 0) ? list->GetRecording(row) : nullptr;
    // A row without a recording still closes playback, so that the previous recording does not
    // stay open under a different selection.
    if (!e) {
        ClosePlayback();
        UpdatePlayButtons();
        return;
    }
    // The list entry supplies the recording's own number, which the file name is built from; the
    // row is just its place in the list.
    OpenDownloadedRecording(m_Recorder->RecorderId(), e->number);
}
