// Main window: the preview of a recording still in the recorder. The
// transfer does the work; this file gives it the window's link, timers, log,
// recording list and waveform control.
#include <wx/tglbtn.h>

#include "language/ids.h"
#include "links/SerialBase.h"
#include "platform/Clock.h"
#include "platform/Prompt.h"
#include "platform/StringTable.h"
#include "recorder/app/Corvane2App.h"
#include "recorder/app/Corvane2Dlg.h"
#include "recorder/app/LinkTimeouts.h"
#include "recorder/transfer/PreviewTransfer.h"
#include "recorder/transfer/ReceiveMode.h"
#include "controls/RecordingListCtrl.h"
#include "recorder/app/SettingsKeyTable.h"
#include "controls/WavSampleButton.h"

// The preview's host: the window's link, timers, log, recording list and
// waveform control.
class WindowPreviewHost : public recorder::PreviewHost {
public:
    // Links the preview transfer to the main window and starts previews for it. The transfer
    // reaches the serial link, timers, log, list and waveform only through this host, which
    // forwards each call to the window or its session. PreviewFocusedRow ends a preview still
    // running and checks the focused row; RequestPreview then starts the new one, provided no
    // download or other preview is engaged.
    explicit WindowPreviewHost(CCorvane2Dlg& w) : w(w) {}

    bool SendByte(uint8_t b) override { return w.m_Link.SendByte(static_cast<char>(b)); }
    bool SendLine(const std::string& line) override { return w.m_Link.SendCommand(line, false); }
    void PrepareLinkForCommand() override { w.m_Link.PrepareLinkForCommand(); }
    bool SetTimer(int id, uint32_t ms) override {
        // The timer belongs to the recorder session, not to the window, so KillTimer below has to
        // name the same owner to end it.
        platform::GetClock().SetTimer(w.m_Recorder.get(), id, ms);
        return true;
    }
    void KillTimer(int id) override { platform::GetClock().KillTimer(w.m_Recorder.get(), id); }
    void AppendToCommsLog(const std::string& text) override { w.AppendToCommsLog(text); }
    void UpdateControls() override {
        w.UpdateControls();
        // The play buttons depend on whether a preview is running, so they are set again along
        // with the other controls.
        w.UpdatePlayButtons();
    }
    void RefreshControls() override {
        // Brings the toggle button into line with the session's flag, for instance when a download
        // ends without a click.
        if (auto* b = dynamic_cast<wxToggleButton*>(w.FindWindow(ids::IDC_DOWNLOAD)))
            b->SetValue(w.m_Recorder->IsDownloadRunning());
    }
    std::optional<recorder::PreviewRow> Row(int row) override {
        CRecordingListCtrl* list = w.RecordingList();
        // No list, a negative row and a row without a recording all end in an empty result, so the
        // transfer has one case to test.
        const RecordingEntry* e = (list && row >= 0) ? list->GetRecording(row) : nullptr;
        if (!e) return std::nullopt;
        return recorder::PreviewRow{e->number, e->pages, e->channels};
    }
    void ShowOverview(const recordings::WaveOverview& overview, int channels) override {
        auto* waveform = dynamic_cast<CWAVSampleButton*>(w.m_Waveform);
        if (!waveform) return;
        // The new overview has to be in place before the statistics are updated, or they would
        // describe the old one.
        waveform->Overview() = overview;
        waveform->UpdateStatistics(channels);
        waveform->SetChannels(channels);
    }
    void Message(const std::string& text) override {
        platform::ShowMessage(text, platform::LoadResString(ids::IDS_APP_NAME),
                              platform::MB_OK | platform::MB_ICONEXCLAMATION);
    }
    int32_t Baud() override { return w.m_Link.CurrentBaud(); }
    bool IsVirtualPort() override { return w.m_Link.IsVirtualLinkPort(); }
    uint32_t CancelRetryMs() override {
        return static_cast<uint32_t>(w.m_Link.Timeout(recorder::TimeoutCancelRetry));
    }
    uint32_t TransferReplyMs() override {
        return static_cast<uint32_t>(w.m_Link.Timeout(recorder::TimeoutTransferReply));
    }
    int32_t Acceleration() override { return recorder::ClampAcceleration(w.Settings().acceleration); }
    bool Verbose() override { return w.Settings().verbose; }

private:
    CCorvane2Dlg& w;
};

// The host keeps a reference to the window, so the window must outlive it.
std::unique_ptr<recorder::PreviewHost> MakeWindowPreviewHost(CCorvane2Dlg& window) {
    return std::make_unique<WindowPreviewHost>(window);
}

void CCorvane2Dlg::PreviewFocusedRow() {
    // Clearing the flag also stops a preview that is still running.
    m_Recorder->SetPreviewRunning(false);
    // Gives a pending message its turn after the flag is cleared. The list and the focused row are
    // read only afterwards, because handling that message may change them.
    CCorvane2App::PumpPendingMessage();
    CRecordingListCtrl* list = RecordingList();
    const int row = list ? list->GetFocusedRow() : -1;
    const RecordingEntry* e = row >= 0 ? list->GetRecording(row) : nullptr;
    if (!e) return;
    // The user is told why this row has no preview, whereas a click with no row focused is passed
    // over in silence.
    if (e->formatMissing) {
        platform::ShowMessage(platform::LoadResString(ids::IDS_CANNOT_PREVIEW), platform::LoadResString(ids::IDS_APP_NAME),
                              platform::MB_OK | platform::MB_ICONEXCLAMATION);
        return;
    }
    RequestPreview(row);
}

void CCorvane2Dlg::RequestPreview(int row) {
    recorder::RecorderSession& rec = *m_Recorder;
    // The button's state is copied to the session first, so the test below counts a pressed
    // download button as a running download.
    if (auto* b = dynamic_cast<wxToggleButton*>(FindWindow(ids::IDC_DOWNLOAD))) rec.SetDownloadRunning(b->GetValue());
    // The preview would take over the receive path of a running download.
    if (rec.IsDownloadRunning() || ReceiveMode::HasDownloadState(rec.ReceiveMode()) || IsPreviewEngaged()) return;
    // Playback is closed only once the preview is not ruled out by a running transfer; a request
    // turned away above leaves the open file alone.
    if (m_PlaybackOpen) ClosePlayback();
    if (!rec.Preview().Request(row)) return;
    if (auto* waveform = dynamic_cast<CWAVSampleButton*>(m_Waveform)) {
        // Empties the old overview so that it is not taken for the new recording; ShowOverview
        // fills it again as the preview delivers data. A refused request returns earlier and
        // leaves the overview as it was.
        waveform->Overview().SetPointCount(0);
        waveform->Refresh();
    }
}

