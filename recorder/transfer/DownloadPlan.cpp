/*
 * Turns the progress of a download into the next page request for the recorder. The receive mode
 * holds the current step: NextStep reads it, writes the following step back and returns an action
 * for the caller to carry out. A segment opens with three single-page requests (its own last page,
 * the recording's first, the recording's last), followed by its audio range. After NewSegment the
 * caller has to call StartSegment itself, because NextStep leaves the mode at SegmentRange.
 */
#include "recorder/transfer/DownloadPlan.h"

#include <algorithm>
#include <cinttypes>

#include "platform/Format.h"
#include "recorder/transfer/ReceiveMode.h"

namespace recorder {

// With pagesPerSegment 0 the argument is ignored and the end is that of the recording.
int64_t DownloadPlan::End(int64_t n) const {
    if (pagesPerSegment == 0) return totalPages;
    return std::min(totalPages, pagesDone + n);
}

// With 990 of 1000 pages done and blocks of 8, this gives 8 and then 2. A segment with 1 page of
// room gives 1, and an exhausted range gives 0 instead of a wrapped unsigned value.
uint32_t DownloadPlan::NextRangeBlock() const {
    int64_t pages = std::min<int64_t>(totalPages - pagesDone, pagesPerBlock);
    if (pagesPerSegment != 0)
        pages = std::min<int64_t>(pages, int64_t{pagesPerSegment} - int64_t{pagesInSegment});
    return static_cast<uint32_t>(std::clamp<int64_t>(pages, 0, kMaxBlockPages));
}

int32_t ClampIm2CutSize(int32_t mib) { return std::clamp(mib, 0, kMaxIm2CutSize); }

uint32_t PagesPerSegment(int32_t im2CutSizeMiB) {
    const int64_t mib = ClampIm2CutSize(im2CutSizeMiB);
    if (mib == 0) return 0;
    // For 1 MiB: 1046864 / 17424 is 60 whole groups, so 1980 pages. The division has to come
    // before the multiplication to keep a multiple of 33.
    return static_cast<uint32_t>((mib * 1048576 - 1712) / 17424 * 33);
}

uint32_t BlockTimeoutMs(uint32_t pages, int32_t baud) {
    const uint32_t speed = baud > 0 ? static_cast<uint32_t>(baud) : 9600u;
    const uint64_t product = uint64_t{std::min(pages, kMaxBlockPages)} * 5280000u;
    // 8 pages at 9600 baud: 42240000 / 9600 = 4400, plus 250, times 10 = 46500 ms.
    return static_cast<uint32_t>((product / speed + 250) * 10);
}

std::string FormatPageRequest(const PageRequest& r) {
    return platform::StrPrintf("$V2,DNL,%u,%" PRId64 ",%" PRId64 ",%d\r\n", r.number, r.first, r.last,
                               r.pagesPerBlock);
}

namespace {
StepResult Single(const DownloadPlan& plan, int64_t index) {
    StepResult r;
    r.action = StepAction::Request;
    r.request = {plan.number, plan.firstPageAddress + index, plan.firstPageAddress + index, 1};
    return r;
}
StepResult Range(const DownloadPlan& plan, int64_t end) {
    StepResult r;
    r.action = StepAction::Request;
    r.rangeStart = true;
    r.request = {plan.number, plan.firstPageAddress + plan.pagesDone, plan.firstPageAddress + end - 1,
                 static_cast<int32_t>(plan.pagesPerBlock)};
    return r;
}
}  // namespace

StepResult StartSegment(uint16_t& mode, DownloadPlan& plan) {
    mode = ReceiveMode::SegmentLastPage | ReceiveMode::LineMode;
    return Single(plan, plan.End(plan.pagesPerSegment) - 1);
}

StepResult NextStep(uint16_t& mode, DownloadPlan& plan, uint32_t cutPages) {
    using namespace ReceiveMode;
    const uint16_t s = mode & ~(LineMode | StepDone);
    switch (s) {
        case 0:
            return StartSegment(mode, plan);
        case SegmentLastPage:
            mode = RecordingFirstPage | LineMode;
            return Single(plan, 0);
        case RecordingFirstPage:
            mode = RecordingLastPage | LineMode;
            return Single(plan, plan.totalPages - 1);
        case RecordingLastPage:
            mode = SegmentRange | LineMode;
            plan.pagesInSegment = 0;
            return Range(plan, plan.End(plan.pagesPerSegment));
        case SegmentRange: {
            if (plan.pagesDone >= plan.totalPages) {
                mode = LineMode;
                return {StepAction::Finish, {}, false};
            }
            // The new cut size is taken over only here, between segments, so a changed setting
            // never alters the length of the segment being received.
            ++plan.segment;
            plan.pagesInSegment = 0;
            plan.pagesPerSegment = cutPages;
            return {StepAction::NewSegment, {}, false};
        }
        case ResumedRange:
            mode = SegmentRange | LineMode;
            // Asks only for the rest of the segment: 480 of 1980 pages on disk leave 1500. With
            // pagesPerSegment 0 the difference is meaningless, but End ignores it.
            return Range(plan, plan.End(int64_t{plan.pagesPerSegment} - plan.pagesInSegment));
        default:
            return {};
    }
}

}  // namespace recorder
