// The download batch: its start from the download button, the choice of
// the next selected recording with the resume question, the start of one
// recording, and what goes into its segment files and log.
#include <cinttypes>
#include <cstring>

#include "language/ids.h"
#include "platform/Format.h"
#include "platform/ProfileFile.h"
#include "platform/Prompt.h"
#include "platform/StringTable.h"
#include "recorder/transfer/DownloadEngine.h"
#include "recorder/transfer/ReceiveMode.h"
#include "recordings/ModelTable.h"

namespace recorder {

using platform::LoadFormatString;
using platform::LoadResString;
using platform::StrPrintf;

namespace {
// Serves as the display unit and also as the reserve demanded on top of the computed disk need.
constexpr uint64_t kMiB = 1048576;
}

// Handles both directions of the button. If m_DownloadRunning is set once the controls are read,
// the batch is checked and started; if not, the closing note is logged and the unattended flag
// dropped, with no cancel sent from here. Each refusal before the start also clears the running
// flag and refreshes the controls, so that the button does not stay pressed.
void DownloadEngine::OnDownload() {
    m_Host.ReadControls();
    // Without an id the recorder's recordings would share nameless files.
    if (m_DownloadRunning && m_Host.RecorderId().empty()) {
        m_Host.AppendToCommsLog(" " + LoadResString(ids::IDS_DOWNLOAD_NO_RECORDER_ID) + "\r\n");
        // An unattended resume leaves only the log line, as a box could wait for ever for someone
        // to close it.
        if (!m_UnattendedResume)
            m_Host.Message(LoadResString(ids::IDS_DOWNLOAD_NO_RECORDER_ID), platform::MB_ICONEXCLAMATION);
        m_DownloadRunning = false;
        m_UnattendedResume = false;
        m_Host.RefreshControls();
        return;
    }
    if (m_DownloadRunning && !m_Host.IsDownloadAllowed()) {
        m_DownloadRunning = false;
        m_Host.RefreshControls();
        return;
    }
    if (!m_DownloadRunning) {
        m_Host.AppendToCommsLog(LoadResString(ids::IDS_CLOSING_STOPS_DOWNLOAD) + "\r\n");
        m_UnattendedResume = false;
        m_Host.RefreshControls();
        return;
    }
    m_Host.KillReplyAndPingTimers();
    m_Settings = m_Host.Settings();
    // This becomes the number of pages per block. Zero would mean that no block is being pulled,
    // and more than kMaxBlockPages would not fit into a receive buffer.
    m_Settings.acceleration = std::clamp<int32_t>(m_Settings.acceleration, 1, kMaxBlockPages);
    m_Settings.im2CutSize = ClampIm2CutSize(m_Settings.im2CutSize);
    if (m_Host.MakeSurePathExists(m_Settings.downloadFolder) != 0 ||
        m_Host.MakeSurePathExists(m_Settings.decryptFolder) != 0) {
        EndDownloadSession();
        return;
    }
    m_BatchPagesToDownload = m_Host.SelectedPagesToDownload();
    m_RowToOpen = -1;
    m_BatchPagesDownloaded = 0;
    m_Rate = 0;
    m_PagesSinceRate = 0;
    m_Host.ClosePlayback();
    // Rows are kept plus one, so that 0 can mean none: selected row 3 is stored as 4, and a search
    // result of -1 as 0. Starting the search from -1 includes the first row.
    m_NextSelectedRow = m_Host.NextSelectedRow(-1) + 1;

    // Negative totals count as zero; cast directly to unsigned they would become enormous needs.
    const uint64_t segmentBytes = uint64_t(std::max<int64_t>(0, m_BatchPagesToDownload)) * kDownloadPageSize;
    const uint64_t waveBytes = uint64_t(std::max<int64_t>(0, m_Host.SelectedWaveSize()));
    const uint64_t freeDownload = m_Host.FreeBytes(m_Settings.downloadFolder);
    const uint64_t freeWave = m_Host.FreeBytes(m_Settings.decryptFolder);
    // Reports the shortage and ends the session, so callers return straight after it. The need
    // shown includes the reserve. Both sizes are formatted beforehand because the loaded format
    // accepts only strings.
    auto warn = [&](const std::string& folder, uint64_t need, uint64_t free) {
        const std::string format = LoadFormatString(ids::IDS_DISK_SPACE_SHORT, "%s%s%s", "%s: %s MB / %s MB");
        const std::string text =
            StrPrintf(format.c_str(), folder.c_str(),
                      StrPrintf("%.1f", double(need + kMiB) / double(kMiB)).c_str(),
                      StrPrintf("%.1f", double(free) / double(kMiB)).c_str());
        m_Host.Message(text, platform::MB_ICONEXCLAMATION);
        EndDownloadSession();
    };
    // Equal free space is taken to mean that both folders share a disk, so their needs are added.
    // With 300 MB of segments and 200 MB of decrypted audio, 501 MB must be free. Otherwise each
    // folder is checked by itself, and the audio counts only when automatic decryption is on.
    if (freeDownload == freeWave) {
        const uint64_t need = segmentBytes + (m_Settings.autoDecrypt ? waveBytes : 0);
        if (freeDownload < need + kMiB) return warn(m_Settings.downloadFolder, need, freeDownload);
    } else {
        if (freeDownload < segmentBytes + kMiB) return warn(m_Settings.downloadFolder, segmentBytes, freeDownload);
        if (m_Settings.autoDecrypt && freeWave < waveBytes + kMiB)
            return warn(m_Settings.decryptFolder, waveBytes, freeWave);
    }
    const std::string fileSystem = m_Host.FileSystemName(m_Settings.downloadFolder);
    // The pages of the whole batch are compared, not those of a single file. With the reserve
    // included, a batch of 2047 MB or more is refused.
    if ((fileSystem == "FAT32" || fileSystem == "FAT") && segmentBytes + kMiB > 2147483647ull) {
        m_Host.Message(LoadResString(ids::IDS_FAT_FOLDER), platform::MB_ICONEXCLAMATION);
        EndDownloadSession();
        return;
    }
    if (m_DownloadRunning && m_NextSelectedRow != 0) {
        m_Host.CloseAllPages();
        if (m_Host.IsHighSpeedLink()) m_Host.SetHighSpeedMode(m_Host.HighSpeedAgreed());
        m_BadBlockQuery = false;
        DownloadNextSelected();
    } else {
        EndDownloadSession();
    }
}

// Takes the row chosen earlier, decides how its recording starts and passes it to
// StartRecordingDownload. Rows that are skipped lead on to the next one, and the session ends when
// none is left.
void DownloadEngine::DownloadNextSelected() {
    const int row = m_NextSelectedRow - 1;
    // The following row is looked up before this one is handled, so that skipRow can deselect the
    // current row without losing the place in the list.
    m_NextSelectedRow = row < 0 ? 0 : m_Host.NextSelectedRow(row) + 1;
    const auto entry = row < 0 ? std::nullopt : m_Host.Row(row);
    if (!entry) {
        EndDownloadSession();
        return;
    }
    m_Host.FocusRow(row);
    // Removes from the batch total what this row would still have brought: with 400 of 1000 pages
    // already downloaded, 600 are subtracted. It then calls the enclosing method again, so the
    // caller must return at once.
    auto skipRow = [&] {
        m_Host.DeselectRow(row);
        m_BatchPagesToDownload -= entry->pages - entry->pagesDownloaded;
        if (m_NextSelectedRow != 0)
            DownloadNextSelected();
        else
            EndDownloadSession();
    };
    // A recording without pages has nothing to request.
    if (entry->pages <= 0) {
        m_Host.AppendToCommsLog(StrPrintf(" %s: %u (0)\r\n", LoadResString(ids::IDS_DOWNLOADING_RECORDING).c_str(), entry->number));
        skipRow();
        return;
    }
    const std::string recorderId = m_Host.RecorderId();
    m_Names = BuildRecordingFileNames(m_Settings.downloadFolder, m_Settings.decryptFolder, m_Settings.prefix,
                                      recorderId, entry->number);
    const std::string firstSegment = recordings::SegmentFileName(m_Names.base, 1);
    m_Host.ShowFileName(firstSegment);

    DownloadPlan fresh;
    fresh.number = entry->number;
    fresh.totalPages = entry->pages;
    fresh.firstPageAddress = entry->firstPageAddress;
    fresh.pagesPerSegment = PagesPerSegment(m_Settings.im2CutSize);
    fresh.pagesPerBlock = static_cast<uint32_t>(m_Settings.acceleration);
    // A mark left by an earlier interruption ends here, because the choice for this recording is
    // now being made anew.
    m_Interrupted.Clear();
    m_Plan = fresh;

    recordings::SegmentScan scan;
    // No segments were found on disk, so every page must come again. The total left out the pages
    // the row counts as downloaded, and they are added back: 600 open pages plus 400 counted ones
    // give 1000.
    if (!recordings::CIx2::ScanSegments(m_Names.base, scan)) {
        m_BatchPagesToDownload += entry->pagesDownloaded;
        m_Host.UpdateControls();
        StartRecordingDownload(row);
        return;
    }

    // An unattended resume continues without a question.
    int answer = ResumeContinue;
    if (!m_UnattendedResume) {
        const std::string format = LoadFormatString(ids::IDS_ALREADY_ON_DISK, "%f%f%s%s", "%.2f MB / %.2f MB: %s %s");
        const std::string segmentsText =
            scan.segments > 1 ? StrPrintf(LoadFormatString(ids::IDS_SEGMENT_COUNT, "%u", "(%u)").c_str(), scan.segments) : "";
        const std::string fileName = scan.segments > 1 ? m_Names.base + ".XXX.ix2" : firstSegment;
        const std::string question =
            StrPrintf(format.c_str(), double(scan.audioPages) * kDownloadPageSize / double(kMiB),
                      double(entry->ix2Size) / double(kMiB), fileName.c_str(), segmentsText.c_str());
        answer = NormaliseResumeAnswer(m_Host.AskResume(question));
    }
    // Only a continuation needs the check, since it would append to the existing files; the other
    // answers either leave or delete them.
    if (answer == ResumeContinue &&
        CheckChainForResume(m_Names.base, scan, entry->number, entry->pages, &m_ResumeIdentity) != ChainCheck::Ok) {
        const std::string line = StrPrintf(
            " The segment files of recording %u on disk (%s) belong to another recording.\r\n", entry->number,
            firstSegment.c_str());
        m_Host.AppendToCommsLog(line);
        // With nobody to ask, files that belong to another recording are left untouched and the
        // row is skipped.
        if (m_UnattendedResume) {
            answer = ResumeSkip;
        } else {
            const int reply = m_Host.Message(
                line.substr(1, line.size() - 3) + "\n\nDownload the recording afresh and replace them?",
                platform::MB_YESNO | platform::MB_ICONEXCLAMATION);
            answer = reply == platform::IDYES ? ResumeAfresh : ResumeSkip;
        }
    }
    switch (answer) {
        case ResumeSkip:
            skipRow();
            return;
        case ResumeAfresh: {
            m_BatchPagesToDownload += entry->pagesDownloaded;
            m_Host.SetDownloadProgress(row, 0);
            m_Host.SetBadPageCount(row, 0);
            std::string failed;
            // A leftover segment could end up beside the new ones, so a file that cannot be
            // deleted ends the session.
            if (!DeleteRecordingFiles(m_Names.base, m_Names.log, &failed)) {
                m_Host.Message(StrPrintf("%s %s.", LoadResString(ids::IDS_FILE_NOT_DELETED).c_str(), failed.c_str()),
                               platform::MB_ICONEXCLAMATION);
                EndDownloadSession();
                return;
            }
            m_Host.UpdateControls();
            StartRecordingDownload(row);
            return;
        }
        default:
            // The files decide, not the row's count. If the row says 400 pages and the disk holds
            // 380, another 20 must be fetched and the total grows by 20.
            if (scan.audioPages != entry->pagesDownloaded)
                m_BatchPagesToDownload += entry->pagesDownloaded - scan.audioPages;
            m_Plan = PlanResume(fresh, scan);
            m_Host.UpdateControls();
            StartRecordingDownload(row);
            return;
    }
}

// Opens the files for m_Plan and sends the recording on its way, so the plan and the file names
// must be set beforehand. A plan with pages on disk goes on from its resume point; one without
// starts a new log and enters the normal sequence of steps.
void DownloadEngine::StartRecordingDownload(int row) {
    const int32_t port = m_Host.PortCode();
    m_RetryLimit = (port == 1000 || port == 2000) ? 100 : 10;
    m_ProgressCounter = 0;
    m_Host.ReadControls();
    const auto entry = m_Host.Row(row);
    if (!entry) return;
    m_Host.AppendToCommsLog(StrPrintf(" %s: %u\r\n", LoadResString(ids::IDS_DOWNLOADING_RECORDING).c_str(), entry->number));
    if (!OpenSegmentFiles()) {
        EndDownloadSession();
        return;
    }
    // Set only once the files are open, so a failed opening never marks this row as the one being
    // downloaded.
    m_RowBeingDownloaded = row;
    LogBoth(LoadResString(ids::IDS_REPORT_RULE) + "\r\n");
    // Retry counts and the comparison copy are cleared so that a bad block of the previous
    // recording has no influence on this one.
    m_BadBlockTries = m_IdenticalCount = 0;
    m_Pull.ResetRepeats();
    std::fill(m_CompareCopy.begin(), m_CompareCopy.end(), uint8_t{0});
    m_Plan.pagesPerBlock = static_cast<uint32_t>(m_Settings.acceleration);
    if (m_Plan.pagesOnDisk != 0) {
        // The mode follows from where the plan resumes, whereas a fresh recording begins in line
        // mode. No log head is written on this path.
        m_Pull.SetMode(StartModeFor(m_Plan));
        // Pages after a partial one would all be shifted.
        m_Files.TruncateToWholePages();
        // Tells the later steps that the first block continues old data; a fresh recording clears
        // it.
        m_CheckResumedBlock = true;
        ReportResumePoint();
        return;
    }
    m_CheckResumedBlock = false;
    m_Files.WriteDownloadLogHead(*entry, m_Host.RecorderId());
    m_Files.WriteSegmentNameLine(m_Files.SegmentPath());
    m_Pull.SetMode(ReceiveMode::LineMode);
    NextDownloadStep();
}

// Opens the segment named by the plan together with the log. A failure is logged and its box
// deferred, but ending the session is left to the caller.
bool DownloadEngine::OpenSegmentFiles() {
    std::string path, reason;
    if (m_Files.Open(recordings::SegmentFileName(m_Names.base, m_Plan.segment), m_Names.log, &path, &reason))
        return true;
    const std::string text = StrPrintf(
        LoadFormatString(ids::IDS_DOWNLOAD_FILE_NOT_OPENED, "%s%s", "%s could not be opened: %s.").c_str(),
        path.c_str(), reason.c_str());
    m_Host.AppendToCommsLog(" " + LoadResString(ids::IDS_SEGMENT_OPEN_FAILED) + " " + text + "\r\n");
    m_Host.MessageLater(text, platform::MB_ICONEXCLAMATION);
    return false;
}

void DownloadEngine::CloseSegmentFiles() { m_Files.Close(); }

void DownloadEngine::OnLinkLost() {
    // The pull stops first, so that none of its timers can send on the lost link. The file is cut
    // to whole pages while it is still open, which gives a later resume a clean page boundary.
    // m_Interrupted is not touched, because CheckInterruptedDownload bases its decision on it.
    m_Pull.Stop();
    m_Files.TruncateToWholePages();
    m_Files.Close();
    m_RowBeingDownloaded = -1;
    m_NextSelectedRow = 0;
    m_UnattendedResume = false;
    // The reconnection's identification resumes an interrupted download;
    // until then no download runs.
    m_ReidentifyAfterCancel = false;
    m_DownloadRunning = false;
    m_Host.RefreshControls();
}

// Writes the current receive buffer to the segment file and advances the counters. After false the
// transfer has already been aborted and the files closed, so the caller must not ask for another
// block.
bool DownloadEngine::WriteBlockPages(bool allGood, uint32_t pages, bool afterWatchdog) {
    using namespace ReceiveMode;
    const uint16_t s = Mode() & ~BlockMode;
    const uint8_t* block = m_Pull.Blocks().Current();
    std::string reason;
    bool written = true;
    if (s == SegmentLastPage) {
        // One byte of this page tells the recorder model. An unsupported model only brings a
        // deferred message; the page is written all the same.
        const recordings::ModelSupport support = recordings::CheckModelSupported(block[recordings::kTrailerOffset + 13]);
        if (!support.supported && support.messageId != 0)
            m_Host.MessageLater(LoadResString(support.messageId), platform::MB_ICONEXCLAMATION);
        // The new segment has to be started before its first page is appended below.
        written = m_Files.StartSegment(&reason);
    }
    if (!written || !m_Files.AppendPages(block, size_t{pages} * kDownloadPageSize, &reason)) {
        StopAfterWriteFailure(reason);
        return false;
    }
    // Only pages of the range count as progress, and only after they were written, so pagesDone
    // never runs ahead of the file.
    if (s == SegmentRange) {
        m_Plan.pagesDone += pages;
        m_BatchPagesDownloaded += pages;
        if (allGood) {
            // For good blocks the row is refreshed on every sixteenth one, when the counter stands
            // at 15, 31 and so on. A block with bad pages is shown at once.
            if ((m_ProgressCounter & 0x0F) == 0x0F) m_Host.SetDownloadProgress(m_RowBeingDownloaded, m_Plan.pagesDone);
            ++m_ProgressCounter;
        } else {
            m_Host.SetDownloadProgress(m_RowBeingDownloaded, m_Plan.pagesDone);
        }
        UpdateDownloadProgress(pages);
    }
    // Retries and the watchdog leave marks in the log, and the space sets them apart from what
    // follows.
    if (m_BadBlockTries > 0 || afterWatchdog) {
        m_Host.AppendToCommsLog(" ");
        m_BadBlockTries = 0;
    }
    m_IdenticalCount = 0;
    return true;
}

void DownloadEngine::StopAfterWriteFailure(const std::string& reason) {
    // A full disk must not leave an interrupted mark: an unattended resume
    // would only fail again.
    m_Files.TruncateToWholePages();
    // The path goes into the text before the files are closed.
    const std::string text = StrPrintf("The recording could not be written to %s (%s). The download is stopped.",
                                       m_Files.SegmentPath().c_str(), reason.c_str());
    LogBoth(" " + text + "\r\n");
    m_Files.Close();
    m_DownloadRunning = false;
    m_UnattendedResume = false;
    // Ends the batch, since the next recording would go to the same folder.
    m_NextSelectedRow = 0;
    m_Host.RefreshControls();
    AbortTransfer();
    m_Host.MessageLater(text, platform::MB_ICONEXCLAMATION);
}

// Must run before WriteBlockPages takes the block, because that call advances pagesDone and clears
// m_IdenticalCount, and both are read here.
void DownloadEngine::LogAcceptedBadPages(int count, const std::vector<int>& list) {
    std::string text;
    if (m_IdenticalCount >= 10) {
        text = LoadResString(ids::IDS_BAD_PAGE_IDENTICAL);
        m_BadBlockQuery = true;
    } else {
        text = LoadResString(ids::IDS_BAD_PAGE_ACCEPTED);
    }
    // Outside the range no page number can be given, so nothing is logged or counted, though the
    // query flag above may already be set.
    if ((Mode() & ~ReceiveMode::BlockMode) != ReceiveMode::SegmentRange) return;
    const std::string id = m_Host.RecorderId();
    for (int index : list) {
        const std::string line =
            StrPrintf("%s: %s: %s %s: %05u %s: %" PRId64 "\r\n", text.c_str(), LoadResString(ids::IDS_DOWNLOAD_RECORDER).c_str(),
                      id.c_str(), LoadResString(ids::IDS_RECORDING_WORD).c_str(), m_Plan.number, LoadResString(ids::IDS_PAGE_WORD).c_str(),
                      m_Plan.firstPageAddress + m_Plan.pagesDone + index);
        m_Host.AppendToCommsLog("\r\n" + line);
        m_Files.Log(line);
    }
    if (const auto entry = m_Host.Row(m_RowBeingDownloaded))
        m_Host.SetBadPageCount(m_RowBeingDownloaded, entry->badPages + count);
}

// Asks DecideInterruptedDownload what to do with the stored mark and carries it out. Showing the
// notice keeps the mark; resuming or clearing removes it.
void DownloadEngine::CheckInterruptedDownload() {
    const int32_t unattended = platform::GetProfileInt("Options", "Unattended", 0);
    const int32_t showNotice = platform::GetProfileInt("Options", "ShowInterruptedDNLMsg", 1);
    const InterruptedDecision d = DecideInterruptedDownload(m_Interrupted, m_Host.RecorderId(), unattended, showNotice);
    if (!d.logLine.empty()) m_Host.AppendToCommsLog(d.logLine);
    switch (d.action) {
        case InterruptedAction::Resume:
            m_Interrupted.Clear();
            m_Host.ReadControls();
            // OnDownload reads the controls again, so the flag must first be set and pushed into
            // the button; otherwise the call would see a download that is switched off. The
            // unattended flag also has to be set before it, as it suppresses the questions.
            m_DownloadRunning = true;
            m_Host.RefreshControls();
            m_UnattendedResume = true;
            OnDownload();
            break;
        case InterruptedAction::ShowNotice:
            m_Host.ShowInterruptedNotice();
            break;
        case InterruptedAction::ClearMark:
            m_Interrupted.Clear();
            break;
        case InterruptedAction::None:
            break;
    }
}

void DownloadEngine::ResetSession() {
    m_AlwaysCheck = false;
    m_ReidentifyAfterCancel = false;
}

}  // namespace recorder
