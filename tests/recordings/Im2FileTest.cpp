/*
 * Checks how CIm2 takes its header, page window and times from whichever page was last set as
 * current. Each test makes pages with the fixtures, sets one with SetCurrentPage and then calls
 * the method under test, so that order matters. The window has a start and an end, both included,
 * and the page count and start time follow from it. CIx2 stands in where a segment's index is
 * needed.
 */
#include "recordings/Im2File.h"

#include <gtest/gtest.h>

#include "recordings/Ix2File.h"
#include "tests/recordings/fixtures/PageFixtures.h"

namespace recordings {
namespace {

using namespace recordings::fixtures;

TEST(Im2FileTest, HeaderFromPageCountedAndNot)
{
    const RecordingFixture rec = MakeRecordingPages(FormatByte::Make(22050, 4, 2), 37, 12, 9);
    CIm2 im2;
    im2.SetCurrentPage(rec.pages[11]);
    // Not counted: the window runs from page 0 to this one, so page 11 gives 12 pages.
    EXPECT_EQ(5, im2.SetHeaderFromPage(false, 0));
    EXPECT_EQ(8, im2.GetFormat().outputWidth);
    EXPECT_EQ(2u, im2.GetChannelCount());
    EXPECT_EQ(12, im2.GetPageCount());
    EXPECT_EQ(0u, im2.GetExpectedSequence());
    EXPECT_EQ(11u, im2.GetWindowEnd());
    EXPECT_EQ("V3-00123", im2.GetDeviceName());
    EXPECT_FALSE(im2.IsCounted());

    im2.SetCurrentPage(rec.pages[4]);
    // Counted: the window starts at this page and its length is the number passed in, not derived
    // from the page.
    EXPECT_EQ(5, im2.SetHeaderFromPage(true, 500));
    EXPECT_TRUE(im2.IsCounted());
    EXPECT_EQ(4u, im2.GetFirstPage());
    EXPECT_EQ(4u, im2.GetExpectedSequence());
    EXPECT_EQ(500, im2.GetPageCount());

    // Only the window end moves; then the window runs from the current page to it.
    im2.SetCurrentPage(rec.pages[9]);
    im2.ReadHeaderFromPage();
    EXPECT_EQ(9u, im2.GetWindowEnd());
    EXPECT_EQ(500, im2.GetPageCount());
    im2.SetCurrentPage(rec.pages[6]);
    im2.SetPageWindow();
    EXPECT_EQ(6u, im2.GetWindowStart());
    // Pages 6 to 9, both ends included.
    EXPECT_EQ(4, im2.GetPageCount());
    EXPECT_EQ(6u, im2.GetExpectedSequence());
    EXPECT_EQ(7u, im2.AdvancePage());
    // A window end before its start holds no pages.
    im2.SetCurrentPage(rec.pages[11]);
    im2.SetPageWindow();
    EXPECT_EQ(0, im2.GetPageCount());

    uint8_t out[kMaxDecodedBytes];
    uint16_t bytes = 0;
    // The status is 0 only if the expected sequence matches the current page, which is page 11.
    im2.SetExpectedSequence(11);
    EXPECT_EQ(0u, im2.DecodePage(out, bytes));
    EXPECT_EQ(1022u, bytes);
}

TEST(Im2FileTest, CarrierHeader)
{
    const RecordingFixture rec = MakeRecordingPages(FormatByte::Make(16000, 16, 2), 225, 2, 1);
    CIm2 im2;
    im2.SetCurrentPage(rec.pages[0]);
    // The page states 16000 Hz, 16 bits and stereo, yet a carrier is taken as 8000 Hz mono with
    // 8-bit output.
    EXPECT_EQ(1, im2.SetHeaderFromPage(false, 0));
    EXPECT_TRUE(im2.IsCarrierStream());
    EXPECT_EQ(8000u, im2.GetFormat().sampleRate);
    EXPECT_EQ(1u, im2.GetChannelCount());
    EXPECT_EQ(8, im2.GetFormat().outputWidth);
}

TEST(Im2FileTest, StartAndPositionTimes)
{
    // 6999 ms add six whole seconds and the rest is dropped. The sum crosses midnight from a leap
    // day.
    EXPECT_EQ(DateTime(2024, 3, 1, 0, 0, 5), AddMilliseconds(DateTime(2024, 2, 29, 23, 59, 59), 6999));
    EXPECT_EQ(DateTime(2023, 12, 31, 23, 59, 59), AddMilliseconds(DateTime(2024, 1, 1), -1000));
    // Month 13 and hour 25 give a default DateTime instead of rolling over.
    EXPECT_EQ(DateTime(), ToDateTime(PackedDateTime::Make(2024, 13, 1, 0, 0, 0)));
    EXPECT_EQ(DateTime(), ToDateTime(PackedDateTime::Make(2024, 1, 1, 25, 0, 0)));
    EXPECT_EQ(DateTime(2063, 12, 31), ToDateTime(PackedDateTime::Make(2063, 12, 31, 0, 0, 0)));

    // 8000 Hz 16-bit mono: 256 samples, 32 ms per page.
    auto recipe = RecipeFor(FormatByte::Make(8000, 16, 1), 4);
    recipe.startTime = PackedDateTime::Make(2024, 5, 17, 23, 59, 50);
    const RecordingFixture rec = MakeRecordingPages(recipe, 2000, 3);
    // Pages 1000 to 1999. The 1000 pages before them take 32 seconds, which moves the start from
    // 23:59:50 to 00:00:22 on the next day.
    const std::vector<uint8_t> seg = MakeIx2Segment(rec.pages, 1000, 1000);
    CIx2 ix2;
    std::copy(seg.begin(), seg.begin() + kIx2IndexAreaSize, ix2.IndexArea().begin());
    ix2.LoadIndex();
    ix2.SetCurrentPage(ix2.FirstAudioPage());
    ix2.SetPageWindow();
    EXPECT_EQ(DateTime(2024, 5, 18, 0, 0, 22), ix2.GetStartTime());  // + 32,000 ms
    ix2.SetCurrentPage(rec.pages[1099]);
    ix2.m_queuedMs = 200;
    // Pages 1000 to 1099 are 100 pages or 3200 ms. Sound still queued has not been heard, so 200
    // ms come off: 3 seconds after the start.
    EXPECT_EQ(100 * 32 - 200, ix2.GetPlayPositionMs());
    EXPECT_EQ(DateTime(2024, 5, 18, 0, 0, 25), ix2.GetPlayPositionTime());
}

TEST(Im2FileTest, UnknownModelIsRefusedSilently)
{
    const RecordingFixture rec = MakeRecordingPages(FormatByte::Make(8000, 4, 1), 200, 1, 1);
    CIm2 im2;
    im2.SetCurrentPage(rec.pages[0]);
    EXPECT_FALSE(im2.CheckModelSupported(true));
    // The refusal also marks the current page as bad.
    EXPECT_TRUE(im2.IsCurrentPageBad());
    im2.SetCurrentPage(MakeRecordingPages(FormatByte::Make(8000, 4, 1), 6, 1, 1).pages[0]);
    EXPECT_TRUE(im2.CheckModelSupported(true));
}

}  // namespace
}  // namespace recordings
