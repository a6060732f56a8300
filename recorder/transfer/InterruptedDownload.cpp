/*
 * Decides what to do about an interrupted download and where a resumed one picks up.
 * DecideInterruptedDownload only returns an action and a log line; the caller changes the mark.
 * For a resume, PlanResume copies the counts found on disk into a fresh plan, and StartModeFor
 * then turns that plan into the mode from which NextStep continues.
 */
#include "recorder/transfer/InterruptedDownload.h"

#include "platform/Format.h"
#include "recorder/transfer/ReceiveMode.h"

namespace recorder {

InterruptedDecision DecideInterruptedDownload(const InterruptedMark& mark, const std::string& currentId,
                                              int32_t unattended, int32_t showNotice) {
    InterruptedDecision d;
    if (!mark.set) {
        if (unattended != 0)
            d.logLine = " Unattended download: No unexpectedly terminated downloads to resume.\r\n";
        return d;
    }
    const bool same = mark.recorderId == currentId;
    if (unattended == 1) {
        if (same) {
            d.action = InterruptedAction::Resume;
            d.logLine = platform::StrPrintf(
                " Unattended download: Unexpected end-of-download detected on recorder %s. "
                "Attempting to resume now...\r\n",
                mark.recorderId.c_str());
        } else {
            d.action = InterruptedAction::ClearMark;
            d.logLine = platform::StrPrintf(
                " Unattended download: Unexpected end-of-download detected on recorder %s, but recorder "
                "changed to %s. The download will not be resumed.\r\n",
                mark.recorderId.c_str(), currentId.c_str());
        }
        return d;
    }
    // Reached for any unattended value other than 1. If showNotice is not 1 either, the action
    // stays None and the mark is kept, even for another recorder.
    if (showNotice == 1) d.action = same ? InterruptedAction::ShowNotice : InterruptedAction::ClearMark;
    return d;
}

ResumeAnswer NormaliseResumeAnswer(int answer) {
    if (answer == ResumeAfresh) return ResumeAfresh;
    if (answer == ResumeSkip) return ResumeSkip;
    return ResumeContinue;
}

DownloadPlan PlanResume(const DownloadPlan& fresh, const recordings::SegmentScan& scan) {
    DownloadPlan plan = fresh;
    plan.pagesOnDisk = plan.pagesDone = scan.audioPages;
    plan.segment = scan.segments == 0 ? 1 : scan.segments;
    plan.pagesInSegment = static_cast<uint32_t>(scan.lastSegmentPages);
    // A segment that already holds audio keeps the length found by the scan, even if the cut size
    // setting has changed since.
    if (scan.lastSegmentPages > 0 && scan.expectedPages > 0)
        plan.pagesPerSegment = static_cast<uint32_t>(scan.expectedPages);
    return plan;
}

uint16_t StartModeFor(const DownloadPlan& plan) {
    using namespace ReceiveMode;
    // No audio page in the last segment: it is started again from its header.
    if (plan.pagesDone == 0 || plan.pagesInSegment == 0) return LineMode;
    // A full segment counts as a finished range, so the next step either finishes the recording or
    // opens the following segment. With 480 of 1980 pages the mode is ResumedRange instead.
    if (plan.pagesPerSegment != 0 && plan.pagesInSegment >= plan.pagesPerSegment)
        return SegmentRange | StepDone | LineMode;
    return ResumedRange | LineMode;
}

}  // namespace recorder
