/*
 * Writes generated recording files to a temporary folder, opens them with RecordingReader and
 * compares decoded PCM, page statuses and results with what the files were built from. The reader
 * works on a CIx2 passed in by the test, which afterwards describes the recording to be heard. For
 * a carrier, whose payloads hold the pages of another recording, a second decoder handles the
 * outer pages. Page numbers in seeks count from the first page to be heard in the file.
 */
#include "recordings/RecordingReader.h"

#include <gtest/gtest.h>

#include <random>
#include <vector>

#include "tests/recordings/RecordingTestFiles.h"
#include "tests/recordings/fixtures/PageFixtures.h"

namespace recordings {
namespace {

using namespace recordings::fixtures;
using test::TempFolder;
using test::WriteBytes;

struct Decoded {
    std::vector<uint8_t> pcm;
    std::vector<PageStatus> statuses;
    RecordingResult end = RecordingResult::Ok;
};

// Decodes from the reader's current page, so after a seek it returns only the rest. A damaged page
// still gives Ok and shows in its status alone; the loop stops at the first other result, which is
// kept in end.
Decoded DecodeAll(RecordingReader& reader)
{
    Decoded d;
    uint8_t out[kMaxDecodedBytes];
    for (;;) {
        uint16_t bytes = 0;
        PageStatus status = 0;
        d.end = reader.DecodeNextPage(out, bytes, status);
        if (d.end != RecordingResult::Ok)
            return d;
        d.pcm.insert(d.pcm.end(), out, out + bytes);
        d.statuses.push_back(status);
    }
}

// Relies on equal output from every page; first + count must not exceed the number of pages.
std::vector<uint8_t> PcmOfPages(const RecordingFixture& rec, std::size_t first, std::size_t count)
{
    const std::size_t per = rec.pcm.size() / rec.pages.size();
    return std::vector<uint8_t>(rec.pcm.begin() + first * per, rec.pcm.begin() + (first + count) * per);
}

class RecordingReaderTest : public ::testing::Test {
protected:
    TempFolder dir;
};

TEST_F(RecordingReaderTest, SegmentOfAChainDecodesToItsPcm)
{
    const RecordingFixture rec = MakeRecordingPages(FormatByte::Make(8000, 4, 1), 6, 30, 3);
    std::vector<uint8_t> seg = MakeIx2Segment(rec.pages, 10, 12);
    seg.insert(seg.end(), 300, 0xAB);  // a page still being written
    const std::string path = dir / "r.002.ix2";
    WriteBytes(path, seg);

    CIx2 decoder;
    RecordingReader reader(decoder);
    ASSERT_EQ(RecordingResult::Ok, reader.Open(path));
    EXPECT_FALSE(reader.IsCarrier());
    // The window runs from page 10 to the recording's end, 30 - 10 = 20 pages, of which the file
    // holds 12. That makes it incomplete but not bad, and the 300 loose bytes add no page.
    EXPECT_EQ(10u, decoder.GetWindowStart());
    EXPECT_EQ(20, decoder.GetPageCount());  // to the recording's last page
    EXPECT_EQ(12, decoder.GetFilePages());
    EXPECT_FALSE(decoder.IsFileComplete());
    EXPECT_FALSE(decoder.IsFileBad());
    const Decoded d = DecodeAll(reader);
    EXPECT_EQ(RecordingResult::EndOfData, d.end);
    ASSERT_EQ(12u, d.statuses.size());
    for (PageStatus s : d.statuses)
        EXPECT_EQ(0u, s);
    EXPECT_EQ(PcmOfPages(rec, 10, 12), d.pcm);

    // Page 5 of the window, then the one after it; out of range changes nothing.
    ASSERT_EQ(RecordingResult::Ok, reader.SeekToPage(5));
    // The limit is the 12 pages in the file, not the 20 of the window. Refused seeks leave the
    // reader on page 5, so 7 pages follow, pages 15 to 21 of the recording.
    EXPECT_EQ(RecordingResult::SeekOutOfRange, reader.SeekToPage(12));
    EXPECT_EQ(RecordingResult::SeekOutOfRange, reader.SeekToPage(-1));
    const Decoded after = DecodeAll(reader);
    ASSERT_EQ(7u, after.statuses.size());
    // The jump itself must not flag the first page after it.
    EXPECT_EQ(0u, after.statuses[0]);
    EXPECT_EQ(PcmOfPages(rec, 15, 7), after.pcm);

    ASSERT_EQ(RecordingResult::Ok, reader.Rewind());
    EXPECT_EQ(PcmOfPages(rec, 10, 12), DecodeAll(reader).pcm);
}

TEST_F(RecordingReaderTest, Im2FileInAnyCase)
{
    const RecordingFixture rec = MakeRecordingPages(FormatByte::Make(11025, 4, 2), 37, 9, 4);
    std::vector<uint8_t> file = MakeIm2File(rec.pages);
    // 527 bytes are one short of a page, so the file still counts as complete with 9 pages.
    file.insert(file.end(), 527, 0);
    const std::string path = dir / "REC.Im2";
    WriteBytes(path, file);
    CIx2 decoder;
    RecordingReader reader(decoder);
    ASSERT_EQ(RecordingResult::Ok, reader.Open(path));
    EXPECT_EQ(RecordingFileKind::Im2, reader.GetKind());
    EXPECT_TRUE(decoder.IsFileComplete());
    EXPECT_EQ(9, decoder.GetPageCount());
    EXPECT_EQ(8, decoder.GetFormat().outputWidth);
    const Decoded d = DecodeAll(reader);
    EXPECT_EQ(9u, d.statuses.size());
    EXPECT_EQ(rec.pcm, d.pcm);
    for (PageStatus s : d.statuses)
        EXPECT_EQ(0u, s);

    ASSERT_EQ(RecordingResult::Ok, reader.SeekToPage(8));
    EXPECT_EQ(PcmOfPages(rec, 8, 1), DecodeAll(reader).pcm);
    EXPECT_EQ(RecordingResult::SeekOutOfRange, reader.SeekToPage(9));
}

TEST_F(RecordingReaderTest, CarrierSegmentYieldsTheInnerRecording)
{
    const RecordingFixture inner = MakeRecordingPages(FormatByte::Make(16000, 16, 1), 4, 40, 5);
    const std::vector<uint8_t> stream = Concatenate(inner.pages);
    auto carrierRecipe = RecipeFor(FormatByte::Make(8000, 8, 1), 31);
    // These values come back as carrier ID 99 and device name V2-04321, the serial padded to five
    // digits, while GetRecordingNumber gives the inner recording's number.
    carrierRecipe.recordingNumber = 99;
    carrierRecipe.serial = 4321;
    const std::vector<RecordingPage> carrier = MakeCarrierPages(carrierRecipe, stream);
    ASSERT_EQ(42u, carrier.size());  // 40 x 528 bytes in 512-byte payloads
    const std::string path = dir / "c.001.ix2";
    WriteBytes(path, MakeIx2Segment(carrier, 0, carrier.size()));

    CIx2 decoder;
    RecordingReader reader(decoder);
    ASSERT_EQ(RecordingResult::Ok, reader.Open(path));
    EXPECT_TRUE(reader.IsCarrier());
    EXPECT_TRUE(reader.GetCarrierDecoder().IsCarrierStream());
    EXPECT_FALSE(decoder.IsCarrierStream());
    EXPECT_EQ(99, decoder.GetCarrierId());
    EXPECT_EQ("V2-04321", decoder.GetCarrierDeviceName());
    // 42 payloads hold 21504 bytes, and 21504 / 528 rounds down to 40. The 384 bytes after the
    // last inner page are too few for another.
    EXPECT_EQ(42 * 512 / 528, decoder.GetPageCount());
    EXPECT_TRUE(decoder.IsCounted());
    EXPECT_EQ(inner.header.recordingNumber, decoder.GetRecordingNumber());
    const Decoded d = DecodeAll(reader);
    ASSERT_EQ(40u, d.statuses.size());
    EXPECT_EQ(inner.pcm, d.pcm);
    for (PageStatus s : d.statuses)
        EXPECT_EQ(0u, s);

    // Inner page 1 starts at byte 16 of carrier page 1, inner page 32 at byte 0 of carrier page 33.
    for (int64_t n : {1, 32, 39}) {
        // Inner page n starts at byte n * 528 of the payload stream. For n = 39 that is 20592,
        // byte 112 of carrier page 40, and the page runs on into carrier page 41, so a seek must
        // both skip into a payload and join two.
        ASSERT_EQ(RecordingResult::Ok, reader.SeekToPage(n)) << n;
        const Decoded rest = DecodeAll(reader);
        EXPECT_EQ(PcmOfPages(inner, static_cast<std::size_t>(n), 40 - static_cast<std::size_t>(n)), rest.pcm) << n;
        ASSERT_FALSE(rest.statuses.empty());
        EXPECT_EQ(0u, rest.statuses[0]) << n;
    }
}

TEST_F(RecordingReaderTest, CarrierIm2YieldsTheInnerRecording)
{
    // Three inner pages are 1584 bytes, just over three 512-byte payloads, so the last one is
    // needed for only 48 bytes.
    const RecordingFixture inner = MakeRecordingPages(FormatByte::Make(8000, 8, 1), 6, 3, 6);
    const std::vector<RecordingPage> carrier =
        MakeCarrierPages(RecipeFor(FormatByte::Make(8000, 8, 1), 104), Concatenate(inner.pages));
    const std::string path = dir / "c.im2";
    WriteBytes(path, MakeIm2File(carrier));
    CIx2 decoder;
    RecordingReader reader(decoder);
    ASSERT_EQ(RecordingResult::Ok, reader.Open(path));
    EXPECT_TRUE(reader.IsCarrier());
    EXPECT_EQ(inner.pcm, DecodeAll(reader).pcm);
}

TEST_F(RecordingReaderTest, BadFilesGiveAResultAndNoCrash)
{
    const RecordingFixture rec = MakeRecordingPages(FormatByte::Make(8000, 8, 1), 103, 6, 7);
    const std::vector<uint8_t> seg = MakeIx2Segment(rec.pages, 0, 6);
    struct Case {
        const char* name;
        std::vector<uint8_t> bytes;
        const char* file;
        RecordingResult expected;
    };
    // The file name matters too, since its extension selects the format. The third row ends one
    // byte before the first audio page is whole: audio starts at 128 + 3 * 528 = 1712 and the page
    // would end at 2240. The zero file has room for two audio pages and opens.
    const Case cases[] = {
        {"empty segment", {}, "a.001.ix2", RecordingResult::TooShort},
        {"header only", std::vector<uint8_t>(128, 0), "a.001.ix2", RecordingResult::TooShort},
        {"index pages, no audio page",
         std::vector<uint8_t>(seg.begin(), seg.begin() + 128 + 3 * 528 + 527), "a.001.ix2", RecordingResult::TooShort},
        {"empty IM2", {}, "a.im2", RecordingResult::TooShort},
        {"IM2 shorter than a page", std::vector<uint8_t>(527, 1), "a.im2", RecordingResult::TooShort},
        {"zero index pages: 4-bit kind 4", std::vector<uint8_t>(128 + 5 * 528, 0), "z.001.ix2", RecordingResult::Ok},
    };
    for (const Case& c : cases) {
        WriteBytes(dir / c.file, c.bytes);
        // A new decoder and reader for each case keep state from an earlier file out of the
        // result.
        CIx2 decoder;
        RecordingReader reader(decoder);
        // Comparing names makes a failure readable, and the std::string makes it a comparison of
        // text, not of pointers.
        EXPECT_EQ(RecordingResultName(c.expected), std::string(RecordingResultName(reader.Open(dir / c.file))))
            << c.name;
        if (c.expected != RecordingResult::Ok) {
            EXPECT_FALSE(reader.IsOpen()) << c.name;
            EXPECT_EQ(RecordingResult::NotOpen, reader.ReadNextPage()) << c.name;
        }
    }

    CIx2 decoder;
    RecordingReader reader(decoder);
    EXPECT_EQ(RecordingResult::OpenFailed, reader.Open(dir / "missing.001.ix2"));

    // An index page 2 whose format byte names no width.
    std::vector<uint8_t> odd = seg;
    RecordingPage idx2{};
    // Index page 2 lies at 128 + 2 * 528 = 1184 and ends at 1712, where audio begins.
    std::copy(odd.begin() + 1184, odd.begin() + 1712, idx2.begin());
    idx2[524] = 0x10;  // bits code 4
    // Sealed again after the edit, so that the format byte and not a stale seal decides the
    // result.
    SealPage(idx2);
    std::copy(idx2.begin(), idx2.end(), odd.begin() + 1184);
    WriteBytes(dir / "odd.001.ix2", odd);
    EXPECT_EQ(RecordingResult::UnsupportedFormat, reader.Open(dir / "odd.001.ix2"));
}

TEST_F(RecordingReaderTest, RandomBytesDecodeAsBadPages)
{
    // The fixed seed gives the same noise on every run, so a failing round can be repeated.
    std::mt19937 rng(11);
    for (int round = 0; round < 40; ++round) {
        const RecordingFixture rec = MakeRecordingPages(FormatByte::Make(8000, round % 2 ? 4 : 8, round % 3 == 0 ? 2 : 1),
                                                        round % 4 ? 6 : 4, 8, static_cast<uint32_t>(round));
        std::vector<uint8_t> seg = MakeIx2Segment(rec.pages, 0, 8);
        // Audio pages of noise, and in some rounds noise in the index pages too.
        const std::size_t from = round % 5 == 0 ? 128 : 1712 + 528;
        // Starting at 1712 + 528 = 2240 leaves the index pages and audio page 0 intact. Every
        // fifth round starts at 128 and overwrites all but the header.
        for (std::size_t i = from; i < seg.size(); ++i)
            seg[i] = static_cast<uint8_t>(rng());
        const std::string path = dir / "noise.001.ix2";
        WriteBytes(path, seg);
        CIx2 decoder;
        RecordingReader reader(decoder);
        const RecordingResult opened = reader.Open(path);
        if (opened != RecordingResult::Ok) {
            // Noise may name an unusable format or look like a carrier with no inner page. The
            // length is untouched, so TooShort would be an error here.
            EXPECT_TRUE(opened == RecordingResult::UnsupportedFormat || opened == RecordingResult::NoInnerPage)
                << RecordingResultName(opened);
            continue;
        }
        const Decoded d = DecodeAll(reader);
        EXPECT_EQ(RecordingResult::EndOfData, d.end);
        // With noise in the index pages, or a carrier, the number of pages cannot be foretold;
        // reaching EndOfData is then the whole check.
        if (from > 128 && !reader.IsCarrier()) {
            ASSERT_EQ(8u, d.statuses.size());
            // Page 0 was left intact and is skipped. The noise pages are still counted and
            // decoded, each with a bad status.
            for (std::size_t i = 1; i < 8; ++i)
                EXPECT_TRUE(IsPageStatusBad(d.statuses[i])) << round << " page " << i;
        }
    }
}

}  // namespace
}  // namespace recordings
