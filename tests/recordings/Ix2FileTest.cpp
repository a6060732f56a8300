/*
 * Checks segment files from three sides: the index that CIx2 loads, the scan over numbered
 * segments, and the writer. A segment is 128 bytes, three index pages and then audio pages of 528
 * bytes, and the fixtures build the same layout independently for comparison. Index tests copy
 * just the index area into CIx2 before LoadIndex, so they need no file. Scan and writer tests
 * share a recording of 25 pages and a temporary folder.
 */
#include "recordings/Ix2File.h"

#include <gtest/gtest.h>

#include <vector>

#include "tests/recordings/RecordingTestFiles.h"
#include "tests/recordings/fixtures/PageFixtures.h"

namespace recordings {
namespace {

using namespace recordings::fixtures;
using test::TempFolder;
using test::WriteBytes;

TEST(Ix2FileTest, NamesAndUsableSizes)
{
    EXPECT_EQ("rec.001.ix2", SegmentFileName("rec", 1));
    EXPECT_EQ("a/b.012.ix2", SegmentFileName("a/b", 12));
    // Three index pages and one audio page after the 128 bytes: 2240 bytes is the least that holds
    // audio.
    EXPECT_EQ(1, SegmentAudioPages(128 + 4 * 528));
    EXPECT_EQ(0, SegmentAudioPages(128 + 4 * 528 - 1));
    EXPECT_EQ(1, SegmentAudioPages(128 + 5 * 528 - 1));  // a trailing partial page is not counted
    // Sizes below the index area give 0, not a negative or wrapped count.
    EXPECT_EQ(0, SegmentAudioPages(0));
    EXPECT_EQ(0, SegmentAudioPages(127));
}

TEST(Ix2FileTest, FindIndexRecord)
{
    // An entry of zeros has a right sum of 0 and matches serial 0 and recording 0, so the first
    // one is found at offset 0.
    Payload zeros{};
    EXPECT_EQ(0, FindIndexRecord(zeros, 0, 0));

    // 32 entries of 16 bytes with the sum in byte 14. The result is a byte offset, and 512, one
    // past the table, means not found.
    Payload table{};
    for (std::size_t i = 0; i < 32; ++i)
        table[i * 16 + 14] = 1;  // every sum wrong
    EXPECT_EQ(512, FindIndexRecord(table, 0, 0));
    // Entry 5: recording 0x0102, serial 0x0304, a right sum.
    uint8_t* e = &table[5 * 16];
    // Both numbers are stored low byte first, recording before serial, while the call takes the
    // serial first. The sum is 19 and entry 5 lies at 5 x 16 = 80.
    e[0] = 0x02, e[1] = 0x01, e[2] = 0x04, e[3] = 0x03, e[8] = 9;
    e[14] = static_cast<uint8_t>(0x02 + 0x01 + 0x04 + 0x03 + 9);
    EXPECT_EQ(80, FindIndexRecord(table, 0x0304, 0x0102));
    EXPECT_EQ(512, FindIndexRecord(table, 0x0304, 0x0103));
    EXPECT_EQ(9u, Ix2IndexRecord::Read(std::span<const uint8_t, 16>(e, 16)).sequence);
}

TEST(Ix2FileTest, LoadIndexTakesHeaderAndWindows)
{
    const RecordingFixture rec = MakeRecordingPages(FormatByte::Make(8000, 4, 1), 6, 20, 1);
    // Audio pages 5 to 14 of 20. The recording's window stays 0 to 19 while the segment has its
    // own, and decoding is to start at sequence 5.
    const std::vector<uint8_t> seg = MakeIx2Segment(rec.pages, 5, 10);
    CIx2 ix2;
    std::copy(seg.begin(), seg.begin() + kIx2IndexAreaSize, ix2.IndexArea().begin());
    EXPECT_EQ(page_status::Validated, ix2.LoadIndex());
    EXPECT_TRUE(ix2.IsIndexLoaded());
    for (std::size_t i = 0; i < 3; ++i)
        EXPECT_EQ(page_status::Validated, ix2.GetIndexResult(i)) << i;
    EXPECT_EQ(rec.header.recordingNumber, ix2.GetRecordingNumber());
    EXPECT_EQ(0u, ix2.GetWindowStart());
    EXPECT_EQ(19u, ix2.GetWindowEnd());
    EXPECT_EQ(20, ix2.GetPageCount());
    EXPECT_EQ(5u, ix2.GetSegmentFirstPage());
    EXPECT_EQ(14u, ix2.GetSegmentLastPage());
    EXPECT_EQ(10, ix2.GetSegmentPages());
    EXPECT_EQ(5u, ix2.GetExpectedSequence());
    EXPECT_EQ("V2-00123", ix2.GetDeviceName());

    ix2.ClearIndex();
    for (uint8_t b : ix2.IndexArea())
        ASSERT_EQ(0, b);
}

// Gives the scan and writer tests 25 pages and a folder. The base name has a dot in it, so the
// segment number must be appended, not put in place of an extension.
class ScanTest : public ::testing::Test {
protected:
    void SetUp() override { rec = MakeRecordingPages(FormatByte::Make(8000, 16, 1), 6, 25, 2); }
    std::string Base() const { return dir / "R.7"; }
    void Write(uint32_t n, const std::vector<uint8_t>& bytes) { WriteBytes(SegmentFileName(Base(), n), bytes); }

    TempFolder dir;
    RecordingFixture rec;
};

TEST_F(ScanTest, WalksCompleteSegments)
{
    // 25 pages split into 10, 10 and 5.
    const auto chain = MakeIx2Chain(rec.pages, 10);
    ASSERT_EQ(3u, chain.size());
    for (uint32_t i = 0; i < 3; ++i)
        Write(i + 1, chain[i]);
    SegmentScan scan;
    ASSERT_TRUE(CIx2::ScanSegments(Base(), scan));
    EXPECT_EQ(3u, scan.segments);
    EXPECT_EQ(25, scan.audioPages);
    // What the last segment should hold. It equals the pages found there when the segment is
    // complete.
    EXPECT_EQ(5, scan.expectedPages);
    EXPECT_EQ(5, scan.lastSegmentPages);
}

TEST_F(ScanTest, StopsAtIncompleteOrMissingSegments)
{
    const auto chain = MakeIx2Chain(rec.pages, 10);
    SegmentScan scan;
    EXPECT_FALSE(CIx2::ScanSegments(Base(), scan));
    EXPECT_EQ(0u, scan.segments);

    // Missing middle segment: the third one is never reached.
    Write(1, chain[0]);
    Write(3, chain[2]);
    ASSERT_TRUE(CIx2::ScanSegments(Base(), scan));
    EXPECT_EQ(1u, scan.segments);
    EXPECT_EQ(10, scan.audioPages);

    // Second segment still downloading: its pages count, the third is not looked at.
    std::vector<uint8_t> partial(chain[1].begin(), chain[1].end() - 4 * 528 - 100);
    // Ten pages less four pages and 100 bytes leave five whole ones. The scan counts 10 + 5 and
    // reports 5 of 10 expected for the segment it stopped at.
    Write(2, partial);
    ASSERT_TRUE(CIx2::ScanSegments(Base(), scan));
    EXPECT_EQ(2u, scan.segments);
    EXPECT_EQ(15, scan.audioPages);
    EXPECT_EQ(10, scan.expectedPages);
    EXPECT_EQ(5, scan.lastSegmentPages);

    // Second segment shorter than its index pages and one audio page.
    Write(2, std::vector<uint8_t>(chain[1].begin(), chain[1].begin() + 128 + 4 * 528 - 1));
    ASSERT_TRUE(CIx2::ScanSegments(Base(), scan));
    // The file still counts as a segment although it adds no pages.
    EXPECT_EQ(2u, scan.segments);
    EXPECT_EQ(10, scan.audioPages);
    EXPECT_EQ(0, scan.lastSegmentPages);
}

TEST_F(ScanTest, WriterLaysOutASegment)
{
    const std::string path = SegmentFileName(Base(), 1);
    Ix2SegmentWriter writer;
    ASSERT_EQ(RecordingResult::Ok, writer.Create(path));
    // The index pages go in before the audio: the segment's last page, then page 0, then the
    // recording's last page.
    ASSERT_EQ(RecordingResult::Ok, writer.WriteIndexPages(rec.pages[9], rec.pages[0], rec.pages[24]));
    for (std::size_t i = 0; i < 10; ++i)
        ASSERT_EQ(RecordingResult::Ok, writer.WritePage(rec.pages[i]));
    ASSERT_EQ(RecordingResult::Ok, writer.Close());
    EXPECT_EQ(MakeIx2Segment(rec.pages, 0, 10), test::ReadBytes(path));
    EXPECT_EQ(RecordingResult::NotOpen, writer.WritePage(rec.pages[0]));
    EXPECT_EQ(RecordingResult::OpenFailed, writer.Create(dir / "no/such/folder.ix2"));
}

TEST_F(ScanTest, WriterGoesOnWithAnExistingSegmentAfterItsKeptBytes)
{
    const std::string path = SegmentFileName(Base(), 1);
    Ix2SegmentWriter writer;
    ASSERT_EQ(RecordingResult::Ok, writer.Create(path));
    ASSERT_EQ(RecordingResult::Ok, writer.WriteIndexPages(rec.pages[9], rec.pages[0], rec.pages[24]));
    for (std::size_t i = 0; i < 7; ++i)
        ASSERT_EQ(RecordingResult::Ok, writer.WritePage(rec.pages[i]));
    ASSERT_EQ(RecordingResult::Ok, writer.Close());

    // Keep four audio pages, drop the rest, go on from there.
    ASSERT_EQ(RecordingResult::Ok, writer.Reopen(path, kIx2AudioOffset + 4 * kPageSize));
    // Audio pages 0 to 3 were kept, so writing resumes with page 4. Old pages 4 to 6 are replaced,
    // and the result equals a segment written in one go.
    for (std::size_t i = 4; i < 10; ++i)
        ASSERT_EQ(RecordingResult::Ok, writer.WritePage(rec.pages[i]));
    ASSERT_EQ(RecordingResult::Ok, writer.Close());
    EXPECT_EQ(MakeIx2Segment(rec.pages, 0, 10), test::ReadBytes(path));

    // The file holds 10 audio pages and cannot keep 11. It is refused before any change, and the
    // writer stays closed.
    EXPECT_EQ(RecordingResult::TooShort, writer.Reopen(path, kIx2AudioOffset + 11 * kPageSize));
    EXPECT_FALSE(writer.IsOpen());
    EXPECT_EQ(MakeIx2Segment(rec.pages, 0, 10), test::ReadBytes(path));
    // Reopen does not create a file that is missing.
    EXPECT_EQ(RecordingResult::OpenFailed, writer.Reopen(dir / "missing.ix2", 0));
}

}  // namespace
}  // namespace recordings
