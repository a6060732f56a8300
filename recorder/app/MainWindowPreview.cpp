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
#include "controls/RecordingListCtrl.h"
#include "recorder/app/SettingsKeyTable.h"
#include "controls/WavSampleButton.h"

namespace {
constexpr uint32_t kIdsCannotPreview = 38011;
}  // namespace

struct CCorvane2Dlg::PreviewState : recorder::PreviewHost {
    explicit PreviewState(CCorvane2Dlg& w) : w(w), transfer(*this, w.m_ReceiveMode, w.m_TransferRunning) {}

    bool SendByte(uint8_t b) override { return w.SendByte(static_cast<char>(b)); }
    bool SendLine(const std::string& line) override { return w.SendCommand(line, false); }
    void PrepareLinkForCommand() override { w.PrepareLinkForCommand(); }
    bool SetTimer(int id, uint32_t ms) override {
        platform::GetClock().SetTimer(&w, id, ms);
        return true;
    }
    void KillTimer(int id) override { platform::GetClock().KillTimer(&w, id); }
    void AppendToCommsLog(const std::string& text) override { w.AppendToCommsLog(wxString::FromUTF8(text)); }
    void UpdateControls() override {
        w.UpdateControls();
        w.UpdatePlayButtons();
    }
    void RefreshControls() override {
        if (auto* b = dynamic_cast<wxToggleButton*>(w.FindWindow(ids::IDC_DOWNLOAD))) b->SetValue(w.m_DownloadRunning);
    }
    std::optional<recorder::PreviewRow> Row(int row) override {
        CRecordingListCtrl* list = w.RecordingList();
        const RecordingEntry* e = (list && row >= 0) ? list->GetRecording(row) : nullptr;
        if (!e) return std::nullopt;
        return recorder::PreviewRow{e->number, e->pages, e->channels};
    }
    void ShowOverview(const recordings::WaveOverview& overview, int channels) override {
        auto* waveform = dynamic_cast<CWAVSampleButton*>(w.m_Waveform);
        if (!waveform) return;
        waveform->Overview() = overview;
        waveform->UpdateStatistics(channels);
        waveform->SetChannels(channels);
    }
    void Message(const std::string& text) override {
        platform::ShowMessage(text, platform::LoadResString(ids::IDS_APP_NAME),
                              platform::MB_OK | platform::MB_ICONEXCLAMATION);
    }
    int32_t Baud() override {
        int baud = 0;
        if (w.m_Serial.GetBaud(&baud) == 0 && baud > 0) return baud;
        return w.Settings().baud;
    }
    bool IsVirtualPort() override { return w.IsVirtualLinkPort(); }
    uint32_t CancelRetryMs() override { return static_cast<uint32_t>(w.m_LinkTimeouts[recorder::TimeoutCancelRetry]); }
    uint32_t TransferReplyMs() override {
        return static_cast<uint32_t>(w.m_LinkTimeouts[recorder::TimeoutTransferReply]);
    }
    int32_t Acceleration() override { return recorder::ClampAcceleration(w.Settings().acceleration); }
    bool Verbose() override { return w.Settings().verbose; }

    CCorvane2Dlg& w;
    recorder::PreviewTransfer transfer;
};

CCorvane2Dlg::PreviewState& CCorvane2Dlg::Preview() {
    if (!m_pPreview) m_pPreview = std::make_shared<PreviewState>(*this);
    return *m_pPreview;
}

bool CCorvane2Dlg::IsPreviewEngaged() const { return m_pPreview && m_pPreview->transfer.IsEngaged(); }

void CCorvane2Dlg::PreviewFocusedRow() {
    // Clearing the flag also stops a preview that is still running.
    m_TransferRunning = false;
    CCorvane2App::PumpPendingMessage();
    CRecordingListCtrl* list = RecordingList();
    const int row = list ? list->GetFocusedRow() : -1;
    const RecordingEntry* e = row >= 0 ? list->GetRecording(row) : nullptr;
    if (!e) return;
    if (e->formatMissing) {
        platform::ShowMessage(platform::LoadResString(kIdsCannotPreview), platform::LoadResString(ids::IDS_APP_NAME),
                              platform::MB_OK | platform::MB_ICONEXCLAMATION);
        return;
    }
    RequestPreview(row);
}

void CCorvane2Dlg::RequestPreview(int row) {
    if (auto* b = dynamic_cast<wxToggleButton*>(FindWindow(ids::IDC_DOWNLOAD))) m_DownloadRunning = b->GetValue();
    // The preview would take over the receive path of a running download.
    if (m_DownloadRunning || ReceiveMode::HasDownloadState(m_ReceiveMode) || IsPreviewEngaged()) return;
    if (m_PlaybackOpen) ClosePlayback();
    if (!Preview().transfer.Request(row)) return;
    if (auto* waveform = dynamic_cast<CWAVSampleButton*>(m_Waveform)) {
        waveform->Overview().SetPointCount(0);
        waveform->Refresh();
    }
}

void CCorvane2Dlg::OnPreviewAck() {
    if (m_pPreview) m_pPreview->transfer.OnAck();
}

void CCorvane2Dlg::OnPreviewEnd() {
    if (m_pPreview) m_pPreview->transfer.OnEnd();
}

void CCorvane2Dlg::OnPreviewCancelled() {
    if (m_pPreview) m_pPreview->transfer.OnCancelled();
}

void CCorvane2Dlg::OnPreviewBlock(const uint8_t* data, size_t length) {
    if (m_pPreview) m_pPreview->transfer.OnBlockData(data, length);
}

bool CCorvane2Dlg::OnPreviewTimer(int id) { return m_pPreview && m_pPreview->transfer.OnTimer(id); }
