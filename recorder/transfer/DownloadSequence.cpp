// The download sequence: page requests, the recorder's end, refusal and
// cancel replies, the end of a recording, progress and the return to idle.
#include <cinttypes>

#include "language/ids.h"
#include "platform/Format.h"
#include "platform/StringTable.h"
#include "recorder/transfer/DownloadEngine.h"
#include "recorder/transfer/ReceiveMode.h"

namespace recorder {

using platform::LoadResString;
using platform::StrPrintf;

void DownloadEngine::LogBoth(const std::string& text) {
    m_Host.AppendToCommsLog(text);
    m_Files.Log(text);
}

void DownloadEngine::RequestPages(const PageRequest& request) {
    m_Pull.Begin(*this, m_Host);
    m_Pull.ArmReplyTimer();
    m_Host.SendLine(FormatPageRequest(request));
}

// The mode is stored before the step runs, so the request goes out with the state its reply will
// be judged by. The cut size is worked out from the settings on each step, though NextStep uses it
// only when a segment ends.
void DownloadEngine::NextDownloadStep() {
    uint16_t mode = Mode();
    const StepResult step = NextStep(mode, m_Plan, PagesPerSegment(m_Settings.im2CutSize));
    m_Pull.SetMode(mode);
    RunStep(step);
}

void DownloadEngine::RunStep(const StepResult& step) {
    switch (step.action) {
        case StepAction::Request:
            // Only the audio range is announced; the single-page requests before it go out without
            // this line.
            if (step.rangeStart && m_Settings.verbose)
                m_Host.AppendToCommsLog(StrPrintf("Downloading segment %u, from %" PRId64 " to %" PRId64 "\r\n",
                                                  m_Plan.segment, step.request.first, step.request.last));
            RequestPages(step.request);
            break;
        case StepAction::Finish:
            FinishRecordingDownload();
            break;
        case StepAction::NewSegment: {
            // NextStep has already advanced m_Plan.segment and reset pagesInSegment when this
            // runs. If the new files cannot be opened, the whole session ends here, and no further
            // selected row is tried.
            m_Files.Close();
            if (!OpenSegmentFiles()) {
                EndDownloadSession();
                break;
            }
            m_Files.WriteSegmentNameLine(m_Files.SegmentPath());
            uint16_t mode = Mode();
            // NextStep must not be used here: the mode still says SegmentRange, so it would
            // advance the plan by another segment. StartSegment always returns a Request, so the
            // nested RunStep goes one level deep.
            const StepResult first = StartSegment(mode, m_Plan);
            m_Pull.SetMode(mode);
            RunStep(first);
            break;
        }
        case StepAction::None:
            break;
    }
}

// The end of a single-page request and the end of an audio range both arrive here; StepDone tells
// a finished step from a broken one. The block timers are stopped even when no row is being
// downloaded.
void DownloadEngine::OnDownloadEnd() {
    m_Pull.StopBlockTimers();
    if (m_RowBeingDownloaded < 0) return;
    if (!ReceiveMode::HasDownloadState(Mode())) {
        FinishRecordingDownload();
        return;
    }
    // Only a step whose pages all arrived moves the sequence on; an end after
    // an abort leaves the recording incomplete.
    if (m_DownloadRunning && (Mode() & ReceiveMode::StepDone)) {
        NextDownloadStep();
        return;
    }
    LogBoth(" " + LoadResString(ids::IDS_TRANSFER_ENDED_EARLY) + ".\r\n");
    FinishRecordingDownload();
}

// A refusal ends only this recording. m_DownloadRunning is left as it is, so a running batch goes
// on with the next selected row.
void DownloadEngine::OnDownloadNak() {
    m_Pull.KillReplyTimer();
    if (m_RowBeingDownloaded < 0) return;
    m_Host.AppendToCommsLog(LoadResString(ids::IDS_DOWNLOAD_REFUSED) + "\r\n");
    m_Files.Log(LoadResString(ids::IDS_DOWNLOAD_REFUSED) + "\r\n");
    FinishRecordingDownload();
}

// The pull is told of the confirmation before the row is checked, so it hears of it even when no
// download is in progress.
void DownloadEngine::OnDownloadCancelled() {
    m_Pull.CancelConfirmed();
    if (m_RowBeingDownloaded < 0) return;
    const std::string line = StopAddressLine(false);
    m_Host.AppendToCommsLog(line);
    if (m_DownloadRunning) m_Files.Log(line);
    FinishRecordingDownload();
}

void DownloadEngine::OnDownloadTimeout() {
    m_Pull.Stop();
    if (m_RowBeingDownloaded < 0) return;
    LogBoth(" " + LoadResString(ids::IDS_DOWNLOAD_RECORDER_TIMED_OUT) + "\r\n");
    FinishRecordingDownload();
}

// The common end of a recording, whether it was completed, refused, cancelled, timed out or broken
// off. Success is not passed in but judged from the page count.
void DownloadEngine::FinishRecordingDownload() {
    m_Pull.Stop();
    const int row = m_RowBeingDownloaded;
    // Cleared early, so that a late end, refusal, cancel or time-out reply finds no row and
    // returns at once. The local copy serves the rest of the method.
    m_RowBeingDownloaded = -1;
    bool complete = false;
    if (const auto entry = m_Host.Row(row)) {
        m_Host.SetDownloadProgress(row, m_Plan.pagesDone);
        // The count must match the listed pages exactly, and a row listed with 0 pages is never
        // complete.
        if (entry->pages > 0 && m_Plan.pagesDone == entry->pages) {
            complete = true;
            m_Files.Log(LoadResString(ids::IDS_DOWNLOAD_COMPLETE) + ".\r\n\r\n" + LoadResString(ids::IDS_REPORT_RULE) + "\r\n" + LoadResString(ids::IDS_REPORT_END) +
                        "\n");
            m_Host.AppendToCommsLog(StrPrintf("\r\n %s: (%s) %s\r\n", LoadResString(ids::IDS_RECORDING_FILE).c_str(),
                                              m_Files.SegmentPath().c_str(), LoadResString(ids::IDS_DOWNLOAD_COMPLETE).c_str()));
        }
    }
    // Must follow the closing log lines above, since a line that cannot be written to the log is
    // dropped.
    m_Files.Close();
    m_Pull.SetMode(ReceiveMode::LineMode);
    if (complete && m_DownloadRunning && m_Settings.autoDecrypt) {
        // The conversion comes first; the next recording waits for its end.
        m_Host.ConvertRecordingLater(m_Names.base, m_Names.waveBase, [this, row] { ContinueBatch(row, true); });
        return;
    }
    ContinueBatch(row, complete);
}

// Moves on to the next selected row or winds the session up. Opening a recording, the bad block
// query and the new identification wait until no row is left, because the early return skips them.
// With m_DownloadRunning already false, no next row is started.
void DownloadEngine::ContinueBatch(int row, bool complete) {
    if (m_DownloadRunning) {
        // Each complete recording overwrites the one before, so only the last one of a batch is
        // opened.
        if (complete) m_RowToOpen = row;
        if (row >= 0) m_Host.DeselectRow(row);
        m_Host.RefreshControls();
        if (m_NextSelectedRow != 0) {
            DownloadNextSelected();
            return;
        }
        m_UnattendedResume = false;
        m_DownloadRunning = false;
    } else {
        m_UnattendedResume = false;
    }
    EndDownloadSession();
    if (m_RowToOpen >= 0) {
        const int open = m_RowToOpen;
        // Reset before the call, so that a call back into this method would not open the row a
        // second time.
        m_RowToOpen = -1;
        m_Host.OpenRecordingOfRow(open);
    }
    if (m_BadBlockQuery) {
        m_BadBlockQuery = false;
        m_Host.SendBadBlockQuery();
    }
    // The request is used up even when no mark is set; in that case nothing is identified again.
    if (m_ReidentifyAfterCancel) {
        m_ReidentifyAfterCancel = false;
        if (m_Interrupted.set) {
            m_Host.AppendToCommsLog(" " + LoadResString(ids::IDS_DOWNLOAD_REIDENTIFY) + "\r\n");
            m_Host.ReidentifyLater();
        }
    }
}

void DownloadEngine::ReportResumePoint() {
    const auto entry = m_Host.Row(m_RowBeingDownloaded);
    const int64_t pages = entry ? entry->pages : m_Plan.totalPages;
    LogBoth(StrPrintf("%s: %" PRId64 " %s %" PRId64 "\r\n", LoadResString(ids::IDS_RESUMING_WITH_PAGES).c_str(), m_Plan.pagesOnDisk,
                      LoadResString(ids::IDS_PAGES_OF).c_str(), pages));
    // Only the block and line bits change. The step bits must survive, as NextDownloadStep reads
    // from them where the resume begins.
    if (!m_Pull.IsLineMode()) m_Pull.SetMode((Mode() & ~ReceiveMode::BlockMode) | ReceiveMode::LineMode);
    // When everything is on disk already, no request is sent, and the recording is closed like one
    // just received.
    if (m_Plan.pagesDone >= pages)
        FinishRecordingDownload();
    else
        NextDownloadStep();
}

// The argument feeds only the interval between rate updates; the batch total is read here, not
// advanced, so the caller has to keep it current.
void DownloadEngine::UpdateDownloadProgress(uint32_t pages) {
    m_PagesSinceRate += pages;
    const int32_t acceleration = m_Settings.acceleration;
    // Until more pages than the acceleration have arrived, the clock is restarted on each call.
    // The same number of pages is subtracted from the rate below, so pages and time cover the same
    // stretch.
    if (m_BatchPagesDownloaded <= acceleration) {
        m_StartMs = m_Host.NowMs();
        m_Host.RefreshControls();
        return;
    }
    if (m_PagesSinceRate > 300) {
        // A clock that has not moved (or an unpaced link) gives no rate yet.
        const double elapsed = m_Host.NowMs() - m_StartMs;
        if (elapsed >= 1) {
            const double r = double(m_BatchPagesDownloaded - acceleration) / elapsed;
            // The rate is in pages per millisecond, and the first value is taken as it is. After
            // that, an old rate of 0.02 and a new one of 0.03 give 0.012 + 0.012 = 0.024.
            m_Rate = m_Rate == 0 ? r : 0.4 * r + 0.6 * m_Rate;
            m_PagesSinceRate = 0;
        }
    }
    const float share = m_BatchPagesToDownload > 0
                            ? 100.0f * float(m_BatchPagesDownloaded) / float(m_BatchPagesToDownload)
                            : 100.0f;
    m_ProgressText = StrPrintf("    (%.1f%% @ %.1f MB/min)", double(share), m_Rate * 60000.0 * 528.0 / 1048576.0);
    if (m_Rate > 0) {
        // 3000 pages left at 0.02 pages per millisecond are 150 s, shown as "  2:30". The 0.5
        // rounds to the nearest second, and a negative rest is shown as 0.
        const double seconds = double(m_BatchPagesToDownload - m_BatchPagesDownloaded) / m_Rate / 1000.0 + 0.5;
        const int64_t whole = seconds > 0 ? int64_t(seconds) : 0;
        m_RemainingText = StrPrintf("%3" PRId64 ":%02d", whole / 60, int(whole % 60));
    } else {
        m_RemainingText = LoadResString(ids::IDS_DOWNLOAD_ESTIMATING);
    }
    m_Host.SetTitleProgress(m_ProgressText);
    m_Host.SetRemainingText(m_RemainingText);
    m_Host.RefreshControls();
}

// Also reached directly when a new segment's files cannot be opened, so it resets the row and the
// flags itself. It closes no files; the callers have done that.
void DownloadEngine::EndDownloadSession() {
    m_RowBeingDownloaded = -1;
    m_DownloadRunning = false;
    m_UnattendedResume = false;
    m_Pull.SetMode(ReceiveMode::LineMode);
    if (m_Host.IsHighSpeedLink()) m_Host.SetHighSpeedMode(false);
    m_RemainingText.clear();
    m_ProgressText.clear();
    m_Host.SetRemainingText("");
    m_Host.RefreshControls();
    m_Host.SetTitleProgress("");
    m_Host.UpdateControls();
    m_Host.StartPingTimer();
}

}  // namespace recorder
