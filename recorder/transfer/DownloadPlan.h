#pragma once
// The recording being downloaded, the requests that make up its download
// and the arithmetic of blocks, segments and time-outs.
#include <cstdint>
#include <string>

namespace recorder {

inline constexpr uint32_t kDownloadPageSize = 528;
// Room of one receive buffer.
inline constexpr uint32_t kMaxBlockPages = 256;
inline constexpr int32_t kMaxIm2CutSize = 2047;

struct DownloadPlan {
    uint32_t number = 0;
    int64_t totalPages = 0;
    int64_t pagesOnDisk = 0;
    int64_t pagesDone = 0;
    uint32_t pagesInSegment = 0;
    uint32_t segment = 1;
    uint32_t pagesPerSegment = 0;  // 0: one segment for the whole recording
    uint32_t pagesInBlock = 0;
    uint32_t pagesPerBlock = 8;
    int64_t firstPageAddress = 0;

    // Index one past the last page a segment of n more pages reaches.
    int64_t End(int64_t n) const;
    // Pages of the next block of a range; a block never crosses a segment end.
    uint32_t NextRangeBlock() const;
};

// Audio pages per segment for IM2CutSize MiB (clamped to 0..2047): a
// multiple of 33 so that header, index pages and audio pages stay within
// the size.
uint32_t PagesPerSegment(int32_t im2CutSizeMiB);
int32_t ClampIm2CutSize(int32_t mib);

// Ten times the transfer time of the pages at ten bits per byte, plus 2.5 s.
// A speed not above 0 counts as 9600 baud.
uint32_t BlockTimeoutMs(uint32_t pages, int32_t baud);

struct PageRequest {
    uint32_t number = 0;
    int64_t first = 0;  // recorder addresses, both inclusive
    int64_t last = 0;
    int32_t pagesPerBlock = 1;

    friend bool operator==(const PageRequest&, const PageRequest&) = default;
};

// "$V2,DNL,<number>,<first>,<last>,<pages per block>\r\n".
std::string FormatPageRequest(const PageRequest& request);

enum class StepAction {
    None,        // the mode names no step
    Request,     // send the request
    NewSegment,  // open the next segment's files, then StartSegment
    Finish,      // the recording is complete
};

struct StepResult {
    StepAction action = StepAction::None;
    PageRequest request;
    bool rangeStart = false;  // the request is a segment's audio range
};

// One step of the download sequence on mode and plan. cutPages is the
// pages per segment the settings give now (for the next segment).
StepResult NextStep(uint16_t& mode, DownloadPlan& plan, uint32_t cutPages);
// The first request of a segment: its last audio page.
StepResult StartSegment(uint16_t& mode, DownloadPlan& plan);

}  // namespace recorder
