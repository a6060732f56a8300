#pragma once
// The mark an interrupted download leaves, what the check after the
// recorder's identification does with it, and where a resumed download
// starts from the segments on disk.
#include <cstdint>
#include <string>

#include "recorder/transfer/DownloadPlan.h"
#include "recordings/Ix2File.h"

namespace recorder {

struct InterruptedMark {
    bool set = false;
    // The full id: a shortened one would never match again.
    std::string recorderId;

    void Set(const std::string& id) {
        set = true;
        recorderId = id;
    }
    void Clear() {
        set = false;
        recorderId.clear();
    }
};

enum class InterruptedAction {
    None,
    Resume,       // log, clear the mark and start the download on the selected rows
    ShowNotice,
    ClearMark,    // another recorder: the mark is dropped (logLine may say so)
};

struct InterruptedDecision {
    InterruptedAction action = InterruptedAction::None;
    std::string logLine;  // for the communications log; may be empty
};

// unattended is Options\Unattended, showNotice Options\ShowInterruptedDNLMsg.
InterruptedDecision DecideInterruptedDownload(const InterruptedMark& mark, const std::string& currentId,
                                              int32_t unattended, int32_t showNotice);

// The answers of the resume question.
enum ResumeAnswer : int { ResumeAfresh = 1, ResumeContinue = 2, ResumeSkip = 3 };
// Anything but afresh and skip continues what is on disk.
ResumeAnswer NormaliseResumeAnswer(int answer);

// Continues the fresh plan from the chain on disk. A last segment without
// audio pages keeps the fresh pages per segment and is written again.
DownloadPlan PlanResume(const DownloadPlan& fresh, const recordings::SegmentScan& scan);
// The receive mode a recording starts in.
uint16_t StartModeFor(const DownloadPlan& plan);

}  // namespace recorder
