// The block engine: pull bytes, block checks, repeats, time-outs and the
// receive watchdog.
#include "recorder/transfer/DownloadEngine.h"

#include <algorithm>
#include <cinttypes>
#include <cstring>

#include "platform/Format.h"
#include "platform/Prompt.h"
#include "platform/StringTable.h"
#include "recorder/app/MainWindowTimers.h"
#include "recorder/transfer/ReceiveMode.h"
#include "recordings/RecordingPage.h"

namespace recorder {

using platform::LoadResString;
using platform::StrPrintf;

namespace {
constexpr uint32_t kPage = kDownloadPageSize;
constexpr uint16_t kTimeoutRepeatLimit = 10;
constexpr uint16_t kIdenticalLimit = 10;
}  // namespace

void BlockReceiver::Append(const uint8_t* data, size_t count) {
    uint32_t& have = m_count[m_current];
    const size_t room = kCapacity - have;
    const size_t take = std::min(room, count);
    if (take > 0) std::memcpy(m_buffer[m_current].data() + have, data, take);
    have += static_cast<uint32_t>(take);
}

std::vector<int> CheckBlockPages(const uint8_t* block, uint32_t pages) {
    std::vector<int> bad;
    for (uint32_t k = 0; k < pages; ++k) {
        const recordings::PageBytes page(block + size_t{k} * kPage, kPage);
        if (recordings::CheckPageSums(page) != 0) bad.push_back(static_cast<int>(k));
    }
    return bad;
}

std::string FormatBadPageList(const std::vector<int>& list) {
    std::string out = "c(";
    for (size_t i = 0; i < list.size(); ++i) out += StrPrintf(i == 0 ? "%d" : ",%d", list[i] + 1);
    return out + ")";
}

DownloadEngine::DownloadEngine(DownloadHost& host, uint16_t& receiveMode, bool& downloadRunning)
    : m_Host(host), m_ReceiveMode(receiveMode), m_DownloadRunning(downloadRunning) {}

void DownloadEngine::AllocateCompareBuffer(int32_t acceleration) {
    FreeCompareBuffer();
    m_CompareCopy.assign(size_t(std::clamp<int32_t>(acceleration, 1, kMaxBlockPages)) * kPage, 0);
}

void DownloadEngine::FreeCompareBuffer() { std::vector<uint8_t>().swap(m_CompareCopy); }

bool DownloadEngine::IsTransferActive() const {
    if (ReceiveMode::HasDownloadState(m_ReceiveMode)) return m_DownloadRunning;
    return false;
}

uint32_t DownloadEngine::WatchdogMs() { return m_Host.IsVirtualPort() ? 4000 : 1000; }

bool DownloadEngine::ArmBlockTimeout(uint32_t ms) {
    if (m_Host.SetTimer(TimerBlock, ms)) return true;
    m_Host.Message(LoadResString(37899), platform::MB_ICONEXCLAMATION);
    return false;
}

void DownloadEngine::RequestNextBlock(uint32_t pages) {
    m_Blocks.Flip();
    m_Blocks.ClearCurrent();
    m_TimeoutSeen = false;
    m_WatchdogArmed = false;
    m_Host.KillTimer(TimerWatchdog);
    ArmBlockTimeout(BlockTimeoutMs(pages, m_Host.Baud()));
    m_Host.SendByte(PullByte::Next);
}

void DownloadEngine::RepeatBlock(uint32_t pages) {
    m_Host.AppendToCommsLog(". ");
    m_WatchdogArmed = false;
    m_Host.KillTimer(TimerWatchdog);
    m_Blocks.ClearCurrent();
    m_Host.PrepareLinkForCommand();
    ArmBlockTimeout(BlockTimeoutMs(pages, m_Host.Baud()));
    m_Host.SendByte(PullByte::Repeat);
}

void DownloadEngine::SendCancel() {
    m_Host.SetTimer(TimerCancelRetry, m_Host.CancelRetryMs());
    m_WatchdogArmed = false;
    m_Host.KillTimer(TimerWatchdog);
    if (m_Host.SendByte(PullByte::Cancel)) {
        --m_CancelTries;
        m_Host.AppendToCommsLog("-");
    }
}

void DownloadEngine::AbortTransfer(const std::string& reason) {
    m_Host.KillTimer(TimerBlock);
    m_Host.KillTimer(TimerWatchdog);
    m_Blocks.ClearCurrent();
    m_Host.PrepareLinkForCommand();
    m_ReceiveMode = (m_ReceiveMode & ~ReceiveMode::BlockMode) | ReceiveMode::LineMode;
    m_CancelTries = 3;
    m_Host.UpdateControls();
    m_Host.AppendToCommsLog(StrPrintf(" %s %s\r\n", LoadResString(37892).c_str(), reason.c_str()));
    SendCancel();
}

void DownloadEngine::KillDownloadTimers() {
    for (int id : {TimerBlock, TimerCancelRetry, TimerTransferReply, TimerWatchdog}) m_Host.KillTimer(id);
    m_WatchdogArmed = false;
}

bool DownloadEngine::IsRepeatOfPreviousBlock(bool always) const {
    if (!(m_TimeoutSeen || always) || !m_PreviousAccepted || m_Blocks.OtherCount() < kPage) return false;
    const uint32_t otherPages = m_Blocks.OtherCount() / kPage;
    for (uint32_t i = 0; i < otherPages && (i + 1) * kPage <= m_Blocks.Count(); ++i) {
        const size_t at = size_t{i} * kPage + recordings::kTrailerOffset;
        if (std::memcmp(m_Blocks.Current() + at, m_Blocks.Other() + at, 16) == 0) return true;
    }
    return false;
}

int DownloadEngine::AfterBlockWritten() {
    using namespace ReceiveMode;
    const uint16_t s = m_ReceiveMode & ~BlockMode;
    if (s == SegmentLastPage || s == RecordingFirstPage || s == RecordingLastPage) {
        m_ReceiveMode = s | StepDone | LineMode;
        return 0;
    }
    if (s == SegmentRange) {
        m_Plan.pagesInSegment += m_Plan.pagesInBlock;
        if (m_Plan.pagesDone >= m_Plan.totalPages ||
            (m_Plan.pagesPerSegment != 0 && m_Plan.pagesInSegment >= m_Plan.pagesPerSegment)) {
            m_ReceiveMode = s | StepDone | LineMode;
            return 0;
        }
        m_Plan.pagesInBlock = m_Plan.NextRangeBlock();
    }
    if (m_DownloadRunning) return 2;
    m_UnattendedResume = false;
    return 1;
}

void DownloadEngine::StartReceiveWatchdog(bool overrun) {
    m_Host.SetTimer(TimerWatchdog, WatchdogMs());
    if (m_Settings.verbose) m_Host.AppendToCommsLog(StrPrintf("%c(%u)", overrun ? 'X' : 'x', m_Blocks.Count()));
    m_WatchdogCount = m_Blocks.Count();
    m_WatchdogOverrun = overrun;
    m_WatchdogArmed = true;
}

void DownloadEngine::OnReceiveWatchdog() {
    m_Host.KillTimer(TimerWatchdog);
    const uint32_t count = m_Blocks.Count();
    if (count != m_WatchdogCount) {
        m_WatchdogCount = count;
        if (!m_WatchdogOverrun && count > GetPagesPerBlock() * kPage) m_WatchdogOverrun = true;
        if (m_Settings.verbose) m_Host.AppendToCommsLog(StrPrintf("%c(%u)", m_WatchdogOverrun ? 'X' : 'x', count));
        m_Host.SetTimer(TimerWatchdog, WatchdogMs());
        return;
    }
    const char mark = m_WatchdogOverrun ? 'v' : ':';
    m_Host.AppendToCommsLog(m_Settings.verbose ? StrPrintf("%c(%u)", mark, count) : std::string(1, mark));
    bool repeat = true;
    if (m_WatchdogOverrun) {
        ResolveOverrun();
        // The repeat is left to us only while the block mode goes on.
        repeat = (m_ReceiveMode & ReceiveMode::BlockMode) != 0;
    }
    m_Host.RefreshControls();
    m_TimeoutRepeats = 0;
    m_WatchdogArmed = false;
    if (!repeat) return;
    if (m_DownloadRunning)
        RepeatBlock(GetPagesPerBlock());
    else
        AbortTransfer("");
}

void DownloadEngine::ResolveOverrun() {
    const uint32_t n = GetPagesPerBlock();
    if (!CheckBlockPages(m_Blocks.Current(), n).empty()) return;
    if (IsRepeatOfPreviousBlock(true)) {
        if (m_Settings.verbose) m_Host.AppendToCommsLog("S");
    } else {
        if (!WriteBlockPages(true, n, true)) return;
        m_TimeoutRepeats = 0;
        m_PreviousAccepted = true;
        switch (AfterBlockWritten()) {
            case 0:
                // The range is complete: the 'N' fetches its end line, which a
                // purge for 'R' would throw away.
                RequestNextBlock(GetPagesPerBlock());
                return;
            case 1:
                AbortTransfer("");
                return;
            default:
                break;
        }
    }
    // The first copy becomes the previous block; the 'R' that follows brings
    // the block again, and the repeat check then drops it.
    m_Blocks.SetCurrentCount(n * kPage);
    m_Blocks.Flip();
    m_TimeoutSeen = true;
}

void DownloadEngine::OnBlockModeData(const uint8_t* data, size_t count) {
    m_Blocks.Append(data, count);
    const uint32_t n = GetPagesPerBlock();
    if (n > 0 && m_Blocks.Count() >= n * kPage) OnBlockReceived();
}

void DownloadEngine::OnBlockReceived() {
    const uint32_t n = GetPagesPerBlock();
    const uint32_t c = m_Blocks.Count();
    if (c > n * kPage) {
        m_Host.KillTimer(TimerBlock);
        if (!(m_WatchdogArmed && m_WatchdogOverrun)) StartReceiveWatchdog(true);
        return;
    }
    m_Host.KillTimer(TimerBlock);
    bool afterWatchdog = false;
    if (m_WatchdogArmed && !m_WatchdogOverrun) {
        m_Host.KillTimer(TimerWatchdog);
        m_WatchdogArmed = false;
        afterWatchdog = true;
    }
    const std::vector<int> bad = CheckBlockPages(m_Blocks.Current(), n);
    const int b = static_cast<int>(bad.size());

    if (m_CheckResumedBlock && b == 0 && (m_ReceiveMode & ~ReceiveMode::BlockMode) == ReceiveMode::SegmentRange &&
        m_Plan.pagesDone == m_Plan.pagesOnDisk) {
        m_CheckResumedBlock = false;
        const recordings::PageBytes first(m_Blocks.Current(), kPage);
        if (!ContinuesRecording(m_ResumeIdentity, first, m_Plan.pagesDone)) {
            const std::string text = StrPrintf(
                "The recorder's recording %u does not continue the segment files on disk (%s); its download is "
                "stopped and the files are left as they are.",
                m_Plan.number, m_Files.SegmentPath().c_str());
            LogBoth(" " + text + "\r\n");
            if (!m_UnattendedResume) m_Host.MessageLater(text, platform::MB_ICONEXCLAMATION);
            AbortTransfer("");
            return;
        }
    }

    const bool giveUp = b > 0 && (m_IdenticalCount >= kIdenticalLimit || m_BadBlockTries > m_RetryLimit);
    if (b > 0 && !giveUp) {
        if (m_Settings.verbose) m_Host.AppendToCommsLog(FormatBadPageList(bad));
        const size_t bytes = size_t{n} * kPage;
        if (m_CompareCopy.size() < bytes) m_CompareCopy.resize(bytes);
        if (m_BadBlockTries == 0) {
            std::memcpy(m_CompareCopy.data(), m_Blocks.Current(), bytes);
        } else if (std::memcmp(m_CompareCopy.data(), m_Blocks.Current(), bytes) == 0) {
            ++m_IdenticalCount;
        } else {
            std::memcpy(m_CompareCopy.data(), m_Blocks.Current(), bytes);
            m_IdenticalCount = 0;
        }
        ++m_BadBlockTries;
        m_TimeoutRepeats = 0;
        RepeatBlock(n);
        return;
    }
    if (IsRepeatOfPreviousBlock(m_AlwaysCheck)) {
        if (m_Settings.verbose) m_Host.AppendToCommsLog("S ");
        RequestNextBlock(GetPagesPerBlock());
        return;
    }
    if (giveUp) LogAcceptedBadPages(b, bad);
    if (!WriteBlockPages(b == 0, n, afterWatchdog)) return;
    m_TimeoutRepeats = 0;
    m_PreviousAccepted = true;
    if (AfterBlockWritten() == 1)
        AbortTransfer("");
    else
        RequestNextBlock(GetPagesPerBlock());
}

void DownloadEngine::OnBlockTimeout() {
    m_Host.KillTimer(TimerBlock);
    if (!IsTransferActive()) {
        AbortTransfer("");
        return;
    }
    if (m_Blocks.Count() > 0) {
        StartReceiveWatchdog(false);
        return;
    }
    ++m_TimeoutRepeats;
    m_Host.AppendToCommsLog("|");
    m_TimeoutSeen = true;
    const uint16_t limit = ReceiveMode::HasDownloadState(m_ReceiveMode) ? kTimeoutRepeatLimit : 0;
    if (m_TimeoutRepeats <= limit) {
        RepeatBlock(GetPagesPerBlock());
        return;
    }
    m_Interrupted.Set(m_Host.RecorderId());
    m_DownloadRunning = false;
    m_UnattendedResume = false;
    m_Host.RefreshControls();
    AbortTransfer("");
}

void DownloadEngine::OnCancelRetry() {
    if (m_CancelTries > 0) {
        SendCancel();
        return;
    }
    m_Host.KillTimer(TimerCancelRetry);
    m_CancelTries = 0;
    const std::string line = StopAddressLine(true);
    m_Host.AppendToCommsLog(line);
    if (ReceiveMode::HasDownloadState(m_ReceiveMode)) {
        if (m_DownloadRunning) m_Files.Log(line);
        FinishRecordingDownload();
    }
}

std::string DownloadEngine::StopAddressLine(bool withReason) {
    const int64_t address = m_Plan.firstPageAddress + m_Plan.pagesDone;
    if (withReason)
        return StrPrintf(" %s: %" PRId64 " %s\r\n", LoadResString(37900).c_str(), address,
                         LoadResString(37804).c_str());
    return StrPrintf(" %s: %" PRId64 "\r\n", LoadResString(37900).c_str(), address);
}

void DownloadEngine::OnTransferReplyTimeout() {
    m_Host.KillTimer(TimerTransferReply);
    const bool downloading = ReceiveMode::HasDownloadState(m_ReceiveMode);
    m_Host.AppendToCommsLog(StrPrintf(" %s %s.\r\n", LoadResString(37808).c_str(),
                                      LoadResString(downloading ? 37806 : 37807).c_str()));
    if (downloading) AbortTransfer("");
}

bool DownloadEngine::OnTimer(int id) {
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

void DownloadEngine::OnDownloadAck() {
    using namespace ReceiveMode;
    m_Host.KillTimer(TimerTransferReply);
    if (!HasDownloadState(m_ReceiveMode)) return;
    m_BadBlockTries = m_IdenticalCount = m_TimeoutRepeats = 0;
    std::fill(m_CompareCopy.begin(), m_CompareCopy.end(), uint8_t{0});
    m_ReceiveMode = (m_ReceiveMode & ~LineMode) | BlockMode;
    m_PreviousAccepted = false;
    const uint16_t s = m_ReceiveMode & ~BlockMode;
    m_Plan.pagesInBlock = (s == SegmentRange || s == ResumedRange) ? m_Plan.NextRangeBlock() : 1;
    if (m_DownloadRunning) {
        m_Host.PrepareLinkForCommand();
        RequestNextBlock(GetPagesPerBlock());
    } else {
        m_UnattendedResume = false;
        AbortTransfer("");
    }
}

}  // namespace recorder
