// The preview transfer: request, block pulls, per-page overview points,
// time-outs and cancel.
#include "recorder/transfer/PreviewTransfer.h"

#include <algorithm>
#include <span>

#include "platform/Format.h"
#include "platform/StringTable.h"
#include "recorder/transfer/DownloadPlan.h"
#include "recorder/app/MainWindowTimers.h"
#include "recorder/transfer/ReceiveMode.h"
#include "recordings/Im2File.h"
#include "recordings/RecordingPage.h"

namespace recorder {

using platform::LoadFormatString;
using platform::LoadResString;
using platform::StrPrintf;

namespace {
constexpr uint32_t kPage = kDownloadPageSize;
constexpr uint16_t kTimeoutRepeatLimit = 10;
constexpr int kOverfullRetryLimit = 3;

constexpr uint32_t kIdsNoConfirmation = 37804;
constexpr uint32_t kIdsPreviewName = 37805;
constexpr uint32_t kIdsNoAnswer = 37808;
constexpr uint32_t kIdsTransferStopped = 37892;
constexpr uint32_t kIdsPreviewOfRecording = 37941;
constexpr uint32_t kIdsPreviewStopped = 37942;
constexpr uint32_t kIdsPreviewBadData = 37943;
constexpr uint32_t kIdsPreviewComplete = 37944;
constexpr uint32_t kIdsPreviewSilent = 39170;
constexpr uint32_t kIdsPreviewEndedEarly = 39171;
constexpr const char* kPreviewSilentText =
    "The recorder stopped sending the preview after %d of %d pages. The preview was cancelled.";
constexpr const char* kPreviewEndedEarlyText =
    "The recorder ended the preview after %d of %d pages. No waveform is shown.";
}  // namespace

PreviewTransfer::PreviewTransfer(PreviewHost& host, uint16_t& receiveMode, bool& previewActive)
    : m_Host(host), m_ReceiveMode(receiveMode), m_PreviewActive(previewActive) {}

recordings::SampleExtremes PreviewTransfer::PageExtremes(const uint8_t* page, int channels) {
    recordings::CIm2 decoder;
    decoder.SetCurrentPage(recordings::PageBytes(page, recordings::kPageSize));
    // The page is its own recording header, so no header comparison can fail.
    decoder.SetHeaderFromPage(false, 0);
    uint8_t pcm[recordings::kMaxDecodedBytes * 2];
    uint16_t bytes = 0;
    decoder.DecodePage(std::span<uint8_t>(pcm, recordings::kMaxDecodedBytes), bytes);
    size_t length = bytes;
    if (decoder.GetFormat().outputWidth == 8) {
        // Widened in place from the back, so that no byte is read after it was overwritten.
        for (size_t i = length; i-- > 0;) {
            const auto v = static_cast<uint16_t>(recordings::WidenSample8(pcm[i]));
            pcm[2 * i] = static_cast<uint8_t>(v & 0xFF);
            pcm[2 * i + 1] = static_cast<uint8_t>(v >> 8);
        }
        length *= 2;
    }
    recordings::SampleExtremes e;
    recordings::FindSampleExtremes(pcm, e, length, channels);
    return e;
}

uint32_t PreviewTransfer::GetPagesPerBlock() const {
    const int64_t left = std::max<int64_t>(0, m_PageCount - m_PagesReceived);
    return static_cast<uint32_t>(std::min<int64_t>(left, m_Acceleration));
}

bool PreviewTransfer::IsTransferActive() const {
    return (m_ReceiveMode & ReceiveMode::Preview) != 0 && m_PreviewActive;
}

uint32_t PreviewTransfer::WatchdogMs() { return m_Host.IsVirtualPort() ? 4000 : 1000; }

bool PreviewTransfer::Send(uint8_t byte) {
    if (m_Host.SendByte(byte)) return true;
    // The failed write has reset the session and closed the link: nothing
    // will answer this preview any more.
    KillTimers();
    m_Engaged = false;
    m_PreviewActive = false;
    if (m_ReceiveMode & ReceiveMode::Preview) m_ReceiveMode = ReceiveMode::LineMode;
    m_Host.UpdateControls();
    return false;
}

bool PreviewTransfer::Request(int row) {
    if (m_Engaged) return false;
    const std::optional<PreviewRow> entry = m_Host.Row(row);
    if (!entry || entry->pages <= 0) return false;
    if (ReceiveMode::HasDownloadState(m_ReceiveMode)) return false;
    m_Acceleration = std::clamp<int32_t>(m_Host.Acceleration(), 1, int32_t{kMaxBlockPages});
    m_Verbose = m_Host.Verbose();
    m_Host.AppendToCommsLog(StrPrintf(" %s: %lu\r\n", LoadResString(kIdsPreviewOfRecording).c_str(),
                                      static_cast<unsigned long>(entry->number)));
    m_PreviewActive = true;
    m_Engaged = true;
    m_Host.UpdateControls();
    m_PagesReceived = 0;
    m_Overview.SetPointCount(0);
    m_PageCount = static_cast<int>(std::min<int64_t>(entry->pages, kMaxPreviewPages));
    m_Row = row;
    m_Channels = entry->channels;
    m_OverfullRetries = 0;
    m_TimeoutRepeats = 0;
    m_ReceiveMode = ReceiveMode::Preview | ReceiveMode::LineMode;
    const std::string line = StrPrintf("$V2,SMP,%lu,%ld,%u\r\n", static_cast<unsigned long>(entry->number),
                                       static_cast<long>(m_PageCount), static_cast<unsigned>(m_Acceleration));
    if (!m_Host.SendLine(line)) {
        m_Engaged = false;
        m_PreviewActive = false;
        if (m_ReceiveMode & ReceiveMode::Preview) m_ReceiveMode = ReceiveMode::LineMode;
        m_Host.UpdateControls();
        return false;
    }
    m_Host.SetTimer(TimerTransferReply, m_Host.TransferReplyMs());
    return true;
}

void PreviewTransfer::OnAck() {
    if (!m_Engaged || m_ReceiveMode != (ReceiveMode::Preview | ReceiveMode::LineMode)) return;
    m_Host.KillTimer(TimerTransferReply);
    m_OverfullRetries = 0;
    m_TimeoutRepeats = 0;
    m_ReceiveMode = ReceiveMode::Preview;
    // A line end the recorder sent after the acknowledgement must not count as block data.
    m_Host.PrepareLinkForCommand();
    RequestNextBlock(GetPagesPerBlock());
}

void PreviewTransfer::OnBlockData(const uint8_t* data, size_t count) {
    if (!m_Engaged || m_ReceiveMode != ReceiveMode::Preview) return;
    m_Blocks.Append(data, count);
    const uint32_t n = GetPagesPerBlock();
    if (n > 0 && m_Blocks.Count() >= n * kPage) OnBlock();
}

void PreviewTransfer::OnBlock() {
    const uint32_t n = GetPagesPerBlock();
    const uint32_t c = m_Blocks.Count();
    if (c >= n * kPage) m_Host.KillTimer(TimerBlock);
    if (!m_PreviewActive) {
        AbortTransfer(LoadResString(kIdsPreviewStopped));
        return;
    }
    if (c == n * kPage) {
        uint32_t i = 0;
        for (; i < n && m_Host.Row(m_Row); ++i) {
            const recordings::SampleExtremes e = PageExtremes(m_Blocks.Current() + size_t{i} * kPage, m_Channels);
            const int point = m_Overview.PointCount();
            m_Overview.Min1(point) = e.min1;
            m_Overview.Max1(point) = e.max1;
            if (m_Channels == 2) {
                m_Overview.Min2(point) = e.min2;
                m_Overview.Max2(point) = e.max2;
            }
            m_Overview.SetPointCount(point + 1);
            ++m_PagesReceived;
        }
        // Pages of a row that has left the list give no point, but they are
        // counted, so that the blocks keep step with what the recorder sends.
        m_PagesReceived += n - i;
        m_OverfullRetries = 0;
        m_TimeoutRepeats = 0;
        if (m_PagesReceived >= m_PageCount) m_ReceiveMode = ReceiveMode::LineMode;
        RequestNextBlock(GetPagesPerBlock());
        return;
    }
    m_Host.AppendToCommsLog("v");
    m_Host.RefreshControls();
    if (m_OverfullRetries > kOverfullRetryLimit) {
        AbortTransfer(LoadResString(kIdsPreviewStopped));
        m_Host.Message(LoadResString(kIdsPreviewBadData));
        m_PreviewActive = false;
        m_Host.UpdateControls();
        return;
    }
    ++m_OverfullRetries;
    RepeatBlock(GetPagesPerBlock());
}

void PreviewTransfer::ArmBlockTimeout(uint32_t pages) {
    if (!m_Host.SetTimer(TimerBlock, BlockTimeoutMs(pages, m_Host.Baud())))
        m_Host.Message(LoadResString(37899));
}

void PreviewTransfer::RequestNextBlock(uint32_t pages) {
    m_Blocks.Flip();
    m_Blocks.ClearCurrent();
    m_WatchdogArmed = false;
    m_Host.KillTimer(TimerWatchdog);
    ArmBlockTimeout(pages);
    Send(PullByte::Next);
}

void PreviewTransfer::RepeatBlock(uint32_t pages) {
    m_Host.AppendToCommsLog(". ");
    m_WatchdogArmed = false;
    m_Host.KillTimer(TimerWatchdog);
    m_Blocks.ClearCurrent();
    m_Host.PrepareLinkForCommand();
    ArmBlockTimeout(pages);
    Send(PullByte::Repeat);
}

void PreviewTransfer::SendCancel() {
    m_Host.SetTimer(TimerCancelRetry, m_Host.CancelRetryMs());
    m_WatchdogArmed = false;
    m_Host.KillTimer(TimerWatchdog);
    if (Send(PullByte::Cancel)) {
        --m_CancelTries;
        m_Host.AppendToCommsLog("-");
    }
}

void PreviewTransfer::AbortTransfer(const std::string& reason) {
    m_Host.KillTimer(TimerBlock);
    m_Host.KillTimer(TimerWatchdog);
    m_Blocks.ClearCurrent();
    m_Host.PrepareLinkForCommand();
    m_ReceiveMode = (m_ReceiveMode & ~ReceiveMode::BlockMode) | ReceiveMode::LineMode;
    m_CancelTries = 3;
    m_Host.UpdateControls();
    m_Host.AppendToCommsLog(StrPrintf(" %s %s\r\n", LoadResString(kIdsTransferStopped).c_str(), reason.c_str()));
    SendCancel();
}

void PreviewTransfer::StartReceiveWatchdog() {
    m_Host.SetTimer(TimerWatchdog, WatchdogMs());
    if (m_Verbose) m_Host.AppendToCommsLog(StrPrintf("x(%u)", m_Blocks.Count()));
    m_WatchdogCount = m_Blocks.Count();
    m_WatchdogArmed = true;
}

void PreviewTransfer::OnReceiveWatchdog() {
    m_Host.KillTimer(TimerWatchdog);
    const uint32_t count = m_Blocks.Count();
    if (count != m_WatchdogCount) {
        m_WatchdogCount = count;
        if (m_Verbose) m_Host.AppendToCommsLog(StrPrintf("x(%u)", count));
        m_Host.SetTimer(TimerWatchdog, WatchdogMs());
        return;
    }
    m_Host.AppendToCommsLog(m_Verbose ? StrPrintf(":(%u)", count) : std::string(":"));
    m_Host.RefreshControls();
    m_TimeoutRepeats = 0;
    m_WatchdogArmed = false;
    if (IsTransferActive())
        RepeatBlock(GetPagesPerBlock());
    else
        AbortTransfer("");
}

void PreviewTransfer::OnBlockTimeout() {
    m_Host.KillTimer(TimerBlock);
    if (!IsTransferActive()) {
        AbortTransfer("");
        return;
    }
    if (m_Blocks.Count() > 0) {
        StartReceiveWatchdog();
        return;
    }
    ++m_TimeoutRepeats;
    m_Host.AppendToCommsLog("|");
    if (m_TimeoutRepeats <= kTimeoutRepeatLimit) {
        RepeatBlock(GetPagesPerBlock());
        return;
    }
    // A preview writes nothing, so there is no download to mark as interrupted.
    m_PreviewActive = false;
    m_Host.RefreshControls();
    AbortTransfer("");
    const std::string text = StrPrintf(LoadFormatString(kIdsPreviewSilent, "%d%d", kPreviewSilentText).c_str(),
                                       static_cast<int>(m_PagesReceived), m_PageCount);
    m_Host.AppendToCommsLog(" " + text + "\r\n");
    m_Host.Message(text);
}

void PreviewTransfer::OnCancelRetry() {
    if (m_CancelTries > 0) {
        SendCancel();
        return;
    }
    m_Host.KillTimer(TimerCancelRetry);
    m_CancelTries = 0;
    m_Host.AppendToCommsLog(StrPrintf(" %s %s\r\n", LoadResString(kIdsTransferStopped).c_str(),
                                      LoadResString(kIdsNoConfirmation).c_str()));
    OnEnd();
}

void PreviewTransfer::OnTransferReplyTimeout() {
    m_Host.KillTimer(TimerTransferReply);
    m_Host.AppendToCommsLog(StrPrintf(" %s %s.\r\n", LoadResString(kIdsNoAnswer).c_str(),
                                      LoadResString(kIdsPreviewName).c_str()));
    AbortTransfer("");
}

bool PreviewTransfer::OnTimer(int id) {
    if (!m_Engaged) return false;
    switch (id) {
        case TimerBlock:
            OnBlockTimeout();
            return true;
        case TimerCancelRetry:
            OnCancelRetry();
            return true;
        case TimerTransferReply:
            OnTransferReplyTimeout();
            return true;
        case TimerWatchdog:
            OnReceiveWatchdog();
            return true;
        default:
            return false;
    }
}

void PreviewTransfer::KillTimers() {
    for (int id : {TimerBlock, TimerCancelRetry, TimerTransferReply, TimerWatchdog}) m_Host.KillTimer(id);
    m_WatchdogArmed = false;
}

void PreviewTransfer::OnEnd() {
    if (!m_Engaged) return;
    KillTimers();
    if (m_PreviewActive) {
        if (m_PagesReceived >= m_PageCount) {
            m_Host.AppendToCommsLog(" " + LoadResString(kIdsPreviewComplete) + "\r\n");
            if (m_Host.Row(m_Row)) m_Host.ShowOverview(m_Overview, m_Channels);
        } else {
            const std::string text = StrPrintf(LoadFormatString(kIdsPreviewEndedEarly, "%d%d", kPreviewEndedEarlyText).c_str(),
                                               static_cast<int>(m_PagesReceived), m_PageCount);
            m_Host.AppendToCommsLog(" " + text + "\r\n");
            m_Host.Message(text);
        }
    }
    Finish();
}

void PreviewTransfer::OnCancelled() {
    if (!m_Engaged) return;
    m_Host.KillTimer(TimerCancelRetry);
    KillTimers();
    Finish();
}

void PreviewTransfer::Finish() {
    m_Host.RefreshControls();
    m_ReceiveMode = ReceiveMode::LineMode;
    m_PreviewActive = false;
    m_Engaged = false;
    m_Host.UpdateControls();
}

}  // namespace recorder
