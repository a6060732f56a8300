// The download's side of the block pull: block checks, repeats of bad
// blocks, overruns, and what the end of a pull does to the download.
#include "recorder/transfer/DownloadEngine.h"

#include <algorithm>
#include <cinttypes>
#include <cstring>

#include "language/ids.h"
#include "platform/Format.h"
#include "platform/Prompt.h"
#include "platform/StringTable.h"
#include "recorder/transfer/ReceiveMode.h"
#include "recordings/RecordingPage.h"

namespace recorder {

using platform::LoadResString;
using platform::StrPrintf;

namespace {
constexpr uint32_t kPage = kDownloadPageSize;
// Counts repeats that match the compare copy byte for byte, so the first bad delivery is not among
// them.
constexpr uint16_t kIdenticalLimit = 10;
}  // namespace

// The indexes are 0-based and ascending, and an empty result means every page passed. The block
// must hold pages * kPage readable bytes.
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

DownloadEngine::DownloadEngine(DownloadHost& host, BlockPull& pull, bool& downloadRunning)
    : m_Host(host), m_Pull(pull), m_DownloadRunning(downloadRunning) {}

// The pull is held by reference and is not destroyed with the engine, so it is released while the
// members still exist.
DownloadEngine::~DownloadEngine() { m_Pull.Release(*this); }

// Zero or a negative acceleration still gives one page. A block larger than this copy is no error:
// OnBlockFilled grows the copy when it needs more.
void DownloadEngine::AllocateCompareBuffer(int32_t acceleration) {
    FreeCompareBuffer();
    m_CompareCopy.assign(size_t(std::clamp<int32_t>(acceleration, 1, kMaxBlockPages)) * kPage, 0);
}

// Swapping with an empty temporary gives the memory back; clear() would keep the capacity.
void DownloadEngine::FreeCompareBuffer() { std::vector<uint8_t>().swap(m_CompareCopy); }

bool DownloadEngine::IsTransferActive() const {
    if (ReceiveMode::HasDownloadState(Mode())) return m_DownloadRunning;
    return false;
}

void DownloadEngine::Warn(const std::string& text) { m_Host.Message(text, platform::MB_ICONEXCLAMATION); }

// Compares 16 trailer bytes of pages at the same position in both blocks, and one match is enough.
// Only positions held by both count: after a block of 8 pages, a current one of 3 is compared at
// pages 0 to 2. Without an accepted predecessor nothing counts as a repeat.
bool DownloadEngine::IsRepeatOfPreviousBlock(bool always) const {
    const BlockReceiver& blocks = m_Pull.Blocks();
    if (!(m_Pull.TimeoutSeen() || always) || !m_PreviousAccepted || blocks.OtherCount() < kPage) return false;
    const uint32_t otherPages = blocks.OtherCount() / kPage;
    for (uint32_t i = 0; i < otherPages && (i + 1) * kPage <= blocks.Count(); ++i) {
        const size_t at = size_t{i} * kPage + recordings::kTrailerOffset;
        if (std::memcmp(blocks.Current() + at, blocks.Other() + at, 16) == 0) return true;
    }
    return false;
}

// Returns 0 when the range is complete, 1 when the download was stopped meanwhile, and 2 to go on.
// Completion is tested first, so a stop that falls on the last block still reports 0. pagesDone is
// not advanced here and must already include the block.
int DownloadEngine::AfterBlockWritten() {
    using namespace ReceiveMode;
    const uint16_t s = Mode() & ~BlockMode;
    if (s == SegmentLastPage || s == RecordingFirstPage || s == RecordingLastPage) {
        m_Pull.SetMode(s | StepDone | LineMode);
        return 0;
    }
    if (s == SegmentRange) {
        // Adds the size of the block just written, so this has to come before NextRangeBlock
        // replaces pagesInBlock. With 16 pages per segment and blocks of 8, the second block ends
        // the range; pagesPerSegment 0 sets no segment limit.
        m_Plan.pagesInSegment += m_Plan.pagesInBlock;
        if (m_Plan.pagesDone >= m_Plan.totalPages ||
            (m_Plan.pagesPerSegment != 0 && m_Plan.pagesInSegment >= m_Plan.pagesPerSegment)) {
            m_Pull.SetMode(s | StepDone | LineMode);
            return 0;
        }
        m_Plan.pagesInBlock = m_Plan.NextRangeBlock();
    }
    if (m_DownloadRunning) return 2;
    m_UnattendedResume = false;
    return 1;
}

bool DownloadEngine::SettleOverrun() {
    ResolveOverrun();
    // The repeat is left to the pull only while the block mode goes on.
    return (Mode() & ReceiveMode::BlockMode) != 0;
}

void DownloadEngine::ResolveOverrun() {
    // Taken before AfterBlockWritten, which may change the block size, because KeepAsPrevious
    // below needs the size of the block still held.
    const uint32_t n = GetPagesPerBlock();
    // A bad block is neither written nor kept, and the mode stays as it is, so the repeat can
    // bring it again.
    if (!CheckBlockPages(m_Pull.Blocks().Current(), n).empty()) return;
    if (IsRepeatOfPreviousBlock(true)) {
        if (m_Settings.verbose) m_Host.AppendToCommsLog("S");
    } else {
        if (!WriteBlockPages(true, n, true)) return;
        m_Pull.ResetTimeoutRepeats();
        // Without this the repeat check would refuse to match, and the block brought again by 'R'
        // would be written a second time.
        m_PreviousAccepted = true;
        switch (AfterBlockWritten()) {
            case 0:
                // The range is complete: the 'N' fetches its end line, which a
                // purge for 'R' would throw away.
                m_Pull.RequestNextBlock(GetPagesPerBlock());
                return;
            case 1:
                AbortTransfer();
                return;
            default:
                break;
        }
    }
    // The 'R' that follows brings the block again, and the repeat check then drops it.
    m_Pull.KeepAsPrevious(n);
}

void DownloadEngine::OnBlockFilled() {
    const uint32_t n = GetPagesPerBlock();
    const uint8_t* block = m_Pull.Blocks().Current();
    // More bytes than the block can hold means its end is not settled yet, so nothing is checked
    // or written here.
    if (m_Pull.Blocks().Count() > n * kPage) {
        m_Pull.WaitOutOverrun();
        return;
    }
    const bool afterWatchdog = m_Pull.TakeStalledWatchdog();
    const std::vector<int> bad = CheckBlockPages(block, n);
    const int b = static_cast<int>(bad.size());

    // Runs once, on the first good block that starts exactly where the files on disk end. It comes
    // before the write, so pages of another recording are never appended; a bad block leaves the
    // flag set for its repeat.
    if (m_CheckResumedBlock && b == 0 && (Mode() & ~ReceiveMode::BlockMode) == ReceiveMode::SegmentRange &&
        m_Plan.pagesDone == m_Plan.pagesOnDisk) {
        m_CheckResumedBlock = false;
        if (!ContinuesRecording(m_ResumeIdentity, recordings::PageBytes(block, kPage), m_Plan.pagesDone)) {
            const std::string text = StrPrintf(
                "The recorder's recording %u does not continue the segment files on disk (%s); its download is "
                "stopped and the files are left as they are.",
                m_Plan.number, m_Files.SegmentPath().c_str());
            LogBoth(" " + text + "\r\n");
            // An unattended resume gets the log line only, with no message box.
            if (!m_UnattendedResume) m_Host.MessageLater(text, platform::MB_ICONEXCLAMATION);
            AbortTransfer();
            return;
        }
    }

    // Counting from zero with a retry limit of 10, the first bad delivery and 10 repeats raise
    // m_BadBlockTries to 11, so the twelfth delivery is accepted even if still bad.
    const bool giveUp = b > 0 && (m_IdenticalCount >= kIdenticalLimit || m_BadBlockTries > m_RetryLimit);
    if (b > 0 && !giveUp) {
        if (m_Settings.verbose) m_Host.AppendToCommsLog(FormatBadPageList(bad));
        const size_t bytes = size_t{n} * kPage;
        if (m_CompareCopy.size() < bytes) m_CompareCopy.resize(bytes);
        if (m_BadBlockTries == 0) {
            std::memcpy(m_CompareCopy.data(), block, bytes);
        } else if (std::memcmp(m_CompareCopy.data(), block, bytes) == 0) {
            ++m_IdenticalCount;
        } else {
            // Different damage restarts the count of identical repeats but not m_BadBlockTries,
            // which therefore still bounds a block that arrives broken in a new way each time.
            std::memcpy(m_CompareCopy.data(), block, bytes);
            m_IdenticalCount = 0;
        }
        ++m_BadBlockTries;
        m_Pull.ResetTimeoutRepeats();
        m_Pull.RepeatBlock(n);
        return;
    }
    // A repeated block is dropped without touching the plan, and the next one is requested. This
    // also applies to a block accepted with bad pages.
    if (IsRepeatOfPreviousBlock(m_AlwaysCheck)) {
        if (m_Settings.verbose) m_Host.AppendToCommsLog("S ");
        m_Pull.RequestNextBlock(GetPagesPerBlock());
        return;
    }
    if (giveUp) LogAcceptedBadPages(b, bad);
    if (!WriteBlockPages(b == 0, n, afterWatchdog)) return;
    m_Pull.ResetTimeoutRepeats();
    m_PreviousAccepted = true;
    // Results 0 and 2 both request: after 0 the pull is in line mode and the request brings the
    // end line. The block size is read again because AfterBlockWritten may have changed it.
    if (AfterBlockWritten() == 1)
        AbortTransfer();
    else
        m_Pull.RequestNextBlock(GetPagesPerBlock());
}

void DownloadEngine::OnSilence() {
    m_Interrupted.Set(m_Host.RecorderId());
    m_ReidentifyAfterCancel = true;
    // The flag belongs to the owner and is shared by reference, so it is cleared before
    // RefreshControls and before the abort.
    m_DownloadRunning = false;
    m_UnattendedResume = false;
    m_Host.RefreshControls();
    AbortTransfer();
}

void DownloadEngine::OnCancelUnconfirmed() {
    const std::string line = StopAddressLine(true);
    m_Host.AppendToCommsLog(line);
    if (ReceiveMode::HasDownloadState(Mode())) {
        if (m_DownloadRunning) m_Files.Log(line);
        FinishRecordingDownload();
    }
}

std::string DownloadEngine::StopAddressLine(bool withReason) {
    // The address of the first page not yet downloaded: a recording starting at 1000 with 24 pages
    // done stops at 1024.
    const int64_t address = m_Plan.firstPageAddress + m_Plan.pagesDone;
    if (withReason)
        return StrPrintf(" %s: %" PRId64 " %s\r\n", LoadResString(ids::IDS_DOWNLOAD_STOPPED_AT_PAGE).c_str(), address,
                         LoadResString(ids::IDS_NO_CONFIRMATION).c_str());
    return StrPrintf(" %s: %" PRId64 "\r\n", LoadResString(ids::IDS_DOWNLOAD_STOPPED_AT_PAGE).c_str(), address);
}

void DownloadEngine::OnReplyTimeout() {
    const bool downloading = ReceiveMode::HasDownloadState(Mode());
    m_Host.AppendToCommsLog(StrPrintf(" %s %s.\r\n", LoadResString(ids::IDS_NO_ANSWER_TO_REQUEST).c_str(),
                                      LoadResString(downloading ? ids::IDS_TRANSFER_DOWNLOAD : ids::IDS_TRANSFER_OTHER).c_str()));
    if (downloading) AbortTransfer();
}

void DownloadEngine::OnDownloadAck() {
    using namespace ReceiveMode;
    // An acknowledgement that comes after the request was given up is
    // late: the recorder's answer to the cancel follows it, as a line.
    if (m_Pull.CancelTries() > 0) return;
    m_Pull.KillReplyTimer();
    if (!HasDownloadState(Mode())) return;
    m_BadBlockTries = m_IdenticalCount = 0;
    m_Pull.ResetTimeoutRepeats();
    std::fill(m_CompareCopy.begin(), m_CompareCopy.end(), uint8_t{0});
    m_Pull.SetMode((Mode() & ~LineMode) | BlockMode);
    // The block still held belongs to the previous request, so the first block of this one must
    // not be dropped as its repeat.
    m_PreviousAccepted = false;
    const uint16_t s = Mode() & ~BlockMode;
    // Steps other than the two ranges fetch a single page.
    m_Plan.pagesInBlock = (s == SegmentRange || s == ResumedRange) ? m_Plan.NextRangeBlock() : 1;
    // The download may have been stopped between the request and its acknowledgement; then no page
    // is asked for.
    if (m_DownloadRunning) {
        m_Host.PrepareLinkForCommand();
        m_Pull.RequestNextBlock(GetPagesPerBlock());
    } else {
        m_UnattendedResume = false;
        AbortTransfer();
    }
}

}  // namespace recorder
