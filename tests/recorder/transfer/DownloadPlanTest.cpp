/*
 * Pins the arithmetic and the order of requests behind a download: how many pages fit under a cut
 * size, how long to wait for a block, how a request is written, and which pages are asked for in
 * turn. The sequence tests share a helper that plays the engine: it hands the same mode and plan
 * to each step and books the received range into the plan, so that the next step starts from the
 * new position.
 */
#include "recorder/transfer/DownloadPlan.h"

#include <gtest/gtest.h>

#include "recorder/transfer/ReceiveMode.h"

namespace recorder {
namespace {

// Sizes of 0 or less give 0, and sizes above 2047 count as 2047. For 1 MiB, 1712 + 1980 * 528 =
// 1047152 bytes, which is under 1048576.
TEST(DownloadPlanTest, PagesPerSegmentFromTheCutSize) {
    const struct { int32_t mib; uint32_t pages; } cases[] = {
        {0, 0}, {1, 1980}, {640, 1270995}, {2047, 4065204}, {-5, 0}, {5000, 4065204},
    };
    for (const auto& c : cases) EXPECT_EQ(PagesPerSegment(c.mib), c.pages) << c.mib;
    // Header, index pages and audio pages stay below the cut size.
    EXPECT_EQ(1712 + uint64_t{PagesPerSegment(640)} * 528, 671087072u);
    EXPECT_LT(1712 + uint64_t{PagesPerSegment(640)} * 528, 640ull * 1048576);
}

// The rows fit ten times the line time, at ten bits a byte, plus 2500 ms. For 8 pages at 115200
// that is 42240 bits or 366 whole ms, so 3660 + 2500 = 6160.
TEST(DownloadPlanTest, BlockTimeout) {
    const struct { uint32_t pages; int32_t baud; uint32_t ms; } cases[] = {
        {224, 115200, 105160}, {8, 115200, 6160}, {1, 115200, 2950}, {256, 2000000, 9250},
        {8, 0, 46500},  // a speed of 0 counts as 9600
    };
    for (const auto& c : cases) EXPECT_EQ(BlockTimeoutMs(c.pages, c.baud), c.ms) << c.pages << "@" << c.baud;
}

TEST(DownloadPlanTest, RequestLine) {
    // Page addresses need more than 32 bits here, since 5000000000 is above 4294967295.
    EXPECT_EQ(FormatPageRequest({12, 5000000000LL, 5000000099LL, 224}), "$V2,DNL,12,5000000000,5000000099,224\r\n");
}

// The plan is taken by value, so one plan can seed several sequences. The guard ends the loop even
// if the steps never stop asking.
std::vector<PageRequest> Sequence(DownloadPlan plan, uint32_t cutPages) {
    // Runs the steps as the engine would, each range taken whole.
    std::vector<PageRequest> out;
    uint16_t mode = ReceiveMode::LineMode;
    for (int guard = 0; guard < 100; ++guard) {
        StepResult r = NextStep(mode, plan, cutPages);
        if (r.action == StepAction::NewSegment) r = StartSegment(mode, plan);
        if (r.action != StepAction::Request) break;
        out.push_back(r.request);
        // Requests for index pages leave the progress alone; only a range of audio pages moves it.
        // Both ends count, so 100 to 132 is 33 pages.
        if (r.rangeStart) {
            const int64_t n = r.request.last - r.request.first + 1;
            plan.pagesDone += n;
            plan.pagesInSegment += static_cast<uint32_t>(n);
        }
    }
    return out;
}

// Before its audio range, each segment asks for its own last page, then the recording's first and
// last. With 50 pages from address 100 and 33 to a segment, the first segment ends at 132 and the
// second holds 133 to 149, where its last page is also the recording's last.
TEST(DownloadPlanTest, RequestSequences) {
    DownloadPlan one;
    one.number = 3;
    one.totalPages = 1;
    one.firstPageAddress = 100;
    one.pagesPerBlock = 32;
    EXPECT_EQ(Sequence(one, 0),
              (std::vector<PageRequest>{{3, 100, 100, 1}, {3, 100, 100, 1}, {3, 100, 100, 1}, {3, 100, 100, 32}}));

    DownloadPlan whole = one;
    whole.totalPages = 50;
    EXPECT_EQ(Sequence(whole, 0),
              (std::vector<PageRequest>{{3, 149, 149, 1}, {3, 100, 100, 1}, {3, 149, 149, 1}, {3, 100, 149, 32}}));

    DownloadPlan split = whole;
    split.pagesPerSegment = 33;
    EXPECT_EQ(Sequence(split, 33), (std::vector<PageRequest>{{3, 132, 132, 1},
                                                               {3, 100, 100, 1},
                                                               {3, 149, 149, 1},
                                                               {3, 100, 132, 32},
                                                               {3, 149, 149, 1},
                                                               {3, 100, 100, 1},
                                                               {3, 149, 149, 1},
                                                               {3, 133, 149, 32}}));
}

// 33 - 7 = 26 pages are still due in the segment, so the range runs from 40 to 65. No index page
// is asked for again, and the mode goes on as an ordinary SegmentRange.
TEST(DownloadPlanTest, ResumedRangeFinishesTheSegment) {
    DownloadPlan plan;
    plan.totalPages = 100;
    plan.pagesDone = 40;
    plan.pagesInSegment = 7;
    plan.pagesPerSegment = 33;
    plan.segment = 2;
    plan.pagesPerBlock = 8;
    uint16_t mode = ReceiveMode::ResumedRange | ReceiveMode::LineMode;
    const StepResult r = NextStep(mode, plan, 33);
    EXPECT_EQ(r.request, (PageRequest{0, 40, 65, 8}));
    EXPECT_EQ(mode, ReceiveMode::SegmentRange | ReceiveMode::LineMode);
    plan.pagesInSegment = 30;
    EXPECT_EQ(plan.NextRangeBlock(), 3u);
}

}  // namespace
}  // namespace recorder
