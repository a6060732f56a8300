/*
 * Holds the faster decoding paths to the results of DecodePage called one page at a time.
 * PageByPage produces the expected PCM and statuses. The same stored pages then go through
 * PageBatchDecoder, DecodePagesInLanes or RecordingReader, and both outputs must be equal byte for
 * byte, for damaged pages too. The sequence expected of a page depends on its place in the
 * recording, so each helper that splits pages into groups has to move expectedSequence on by the
 * pages already done. Random data comes from fixed seeds, so a failure can be repeated.
 */
#include "recordings/PageBatchDecoder.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <condition_variable>
#include <mutex>
#include <optional>
#include <random>
#include <vector>

#include "recordings/PageDecoder.h"
#include "recordings/PageLaneDecoder.h"
#include "recordings/RecordingReader.h"
#include "tests/recordings/RecordingTestFiles.h"
#include "tests/recordings/fixtures/PageFixtures.h"

namespace recordings {
namespace {

// What one decoding run leaves: the PCM of its pages end to end, and one status per page.
struct Pcm {
    std::vector<uint8_t> bytes;
    std::vector<PageStatus> statuses;
};

std::vector<uint8_t> Join(const std::vector<RecordingPage>& pages) { return fixtures::Concatenate(pages); }

// The reference for the other paths. The header is a copy, so advancing the sequence does not
// reach the caller. It advances after bad pages as well, which keeps one bad page from putting
// those behind it out of sequence.
Pcm PageByPage(const std::vector<RecordingPage>& pages, RecordingHeader header)
{
    Pcm p;
    uint8_t out[kMaxDecodedBytes];
    for (const RecordingPage& page : pages) {
        uint16_t n = 0;
        p.statuses.push_back(DecodePage(page, header, out, n));
        p.bytes.insert(p.bytes.end(), out, out + n);
        ++header.expectedSequence;
    }
    return p;
}

// In batches of batchPages, the last one partial, as a caller walking a file would.
Pcm Batched(PageBatchDecoder& batch, const std::vector<RecordingPage>& pages, RecordingHeader header,
            std::size_t batchPages, bool async)
{
    const std::vector<uint8_t> stored = Join(pages);
    const std::size_t per = static_cast<std::size_t>(DecodedBytesPerPage(header.format));
    Pcm p;
    // The fill values are there to show gaps: a byte or status that a batch fails to write would
    // differ from the reference.
    p.bytes.resize(pages.size() * per, 0xEE);
    p.statuses.resize(pages.size(), 0xDEADBEEF);
    for (std::size_t first = 0; first < pages.size(); first += batchPages) {
        // 150 pages in batches of 64 give 64, 64 and 22.
        const std::size_t n = std::min(batchPages, pages.size() - first);
        const auto in = std::span(stored).subspan(first * kPageSize, n * kPageSize);
        const auto out = std::span(p.bytes).subspan(first * per, n * per);
        const auto st = std::span(p.statuses).subspan(first, n);
        std::size_t bytes = 0;
        if (async) {
            // The spans refer to buffers of this function, so Wait has to come before the next
            // round and before the return.
            batch.Start(in, header, out, st);
            bytes = batch.Wait();
        } else {
            bytes = batch.Decode(in, header, out, st);
        }
        // Bad pages count too: a batch fills its full length whatever the statuses say.
        EXPECT_EQ(n * per, bytes);
        // The batch takes its first page's sequence from the header, so the next batch must start
        // n further on.
        header.expectedSequence += static_cast<uint32_t>(n);
    }
    return p;
}

// One row of the format table. The kind is handed to the fixture, and the rows with model 0 name
// it outright.
struct FormatCase {
    uint8_t format;
    uint8_t model;
    std::optional<DecoderKind> kind = std::nullopt;
};

// Every decoding family, mono and stereo.
const FormatCase kFormats[] = {
    {0x08, 4},  {0x2B, 225}, {0x04, 37}, {0x25, 101}, {0x04, 31}, {0x04, 4}, {0x26, 102}, {0x04, 6},
    {0x27, 103}, {0x24, 0, DecoderKind::Kind3}, {0x00, 37}, {0x21, 226}, {0x00, 4}, {0x22, 4}, {0x01, 6},
    {0x20, 103}, {0x00, 0, DecoderKind::Kind3}, {0x20, 0, DecoderKind::Kind3},
};

// Good pages with bad ones among them.
std::vector<RecordingPage> WithDamage(std::vector<RecordingPage> pages, uint32_t seed)
{
    std::mt19937 rng(seed);
    // Pages 3, 14, 25 and so on: 14 of 150, so that bad pages fall at varying places within
    // batches.
    for (std::size_t i = 3; i < pages.size(); i += 11)
        fixtures::SpoilPage(pages, i, rng);
    return pages;
}

// Every batch test runs twice: with pages side by side in vector lanes where
// the machine has them, and with the page-by-page path only.
class PageBatchDecoderTest : public ::testing::TestWithParam<bool> {
protected:
    // The switch is shared by the whole process, so TearDown turns lanes on again. Without that,
    // the Off run would carry over into later tests.
    void SetUp() override { AllowLaneDecoding(GetParam()); }
    void TearDown() override { AllowLaneDecoding(true); }
};

INSTANTIATE_TEST_SUITE_P(Lanes, PageBatchDecoderTest, ::testing::Bool(),
                         [](const testing::TestParamInfo<bool>& info) { return info.param ? "On" : "Off"; });

TEST_P(PageBatchDecoderTest, BatchesEqualPageByPageForEveryKind)
{
    PageBatchDecoder pool(4);
    // A decoder with a size of 1, to compare with the pool of 4.
    PageBatchDecoder alone(1);
    for (const FormatCase& c : kFormats) {
        SCOPED_TRACE(testing::Message() << "format " << int(c.format) << " model " << int(c.model));
        const fixtures::RecordingFixture fx =
            fixtures::MakeRecordingPages(FormatByte{c.format}, c.model, 150, c.format * 7u + c.model, c.kind);
        const std::vector<RecordingPage> pages = WithDamage(fx.pages, c.model);
        const Pcm expected = PageByPage(pages, fx.header);
        // Equal lengths although pages were spoiled: a bad page still yields its full share of
        // PCM.
        ASSERT_EQ(fx.pcm.size(), expected.bytes.size());
        std::size_t bad = 0;
        for (PageStatus s : expected.statuses)
            bad += s != 0;
        // Keeps the test from passing on good pages alone. 14 pages were spoiled, and at least 10
        // must be reported.
        EXPECT_GE(bad, 10u);

        // 150 = 2 x 64 + 22, and one batch over all the chunks of the pool.
        for (const std::size_t batchPages : {std::size_t{64}, std::size_t{150}, std::size_t{1}}) {
            SCOPED_TRACE(batchPages);
            const Pcm p = Batched(pool, pages, fx.header, batchPages, false);
            EXPECT_EQ(expected.statuses, p.statuses);
            EXPECT_EQ(expected.bytes, p.bytes);
        }
        // 37 does not divide 150, so four full batches are followed by one of 2 pages, here
        // through Start and Wait.
        const Pcm a = Batched(pool, pages, fx.header, 37, true);
        EXPECT_EQ(expected.statuses, a.statuses);
        EXPECT_EQ(expected.bytes, a.bytes);
        const Pcm s = Batched(alone, pages, fx.header, 100, false);
        EXPECT_EQ(expected.statuses, s.statuses);
        EXPECT_EQ(expected.bytes, s.bytes);
    }
}

// The header is drawn independently of the pages, so nothing about them has to fit it. Even then
// the batch must give the same bytes and statuses as DecodePage.
TEST_P(PageBatchDecoderTest, RandomPagesUnderAnyHeader)
{
    std::mt19937 rng(77);
    PageBatchDecoder pool(3);
    using enum DecoderKind;
    const DecoderKind kinds[] = {Kind3, Kind4, Kind5, Kind6, Carrier};
    for (int round = 0; round < 40; ++round) {
        // 1 to 300 pages in batches of 128: between one and three batches, mostly with a partial
        // one at the end.
        std::vector<RecordingPage> pages(1 + rng() % 300);
        for (auto& page : pages)
            for (auto& b : page)
                b = static_cast<uint8_t>(rng());
        RecordingHeader header;
        header.format.bitsPerSample = std::array{4, 8, 16}[rng() % 3];
        header.format.channels = 1 + static_cast<int>(rng() % 2);
        header.format.kind = kinds[rng() % std::size(kinds)];
        // May lie close to the top of the 32-bit range. Both paths add to it as unsigned, so they
        // wrap alike.
        header.expectedSequence = rng();
        // Every fourth round sets a gain from 0.5 to 4.4. The others keep the header's default.
        if (round % 4 == 0)
            header.gain = 0.5 + (rng() % 40) / 10.0;
        const Pcm expected = PageByPage(pages, header);
        const Pcm p = Batched(pool, pages, header, 128, round % 2 == 0);
        EXPECT_EQ(expected.statuses, p.statuses);
        ASSERT_EQ(expected.bytes, p.bytes);
    }
}

TEST_P(PageBatchDecoderTest, ShortOutputGetsNoPcmButStatuses)
{
    const fixtures::RecordingFixture fx = fixtures::MakeRecordingPages(FormatByte{0x00}, 6, 40, 2);
    const std::vector<uint8_t> stored = Join(fx.pages);
    // One byte too few for 40 pages of 2042 bytes. Nothing may be decoded into it, not even the 39
    // pages that would fit.
    std::vector<uint8_t> out(40 * 2042 - 1, 0xAA);
    std::vector<PageStatus> statuses(40, 0xFFFFFFFF);
    RecordingHeader header = fx.header;
    // Makes each status nonzero, so statuses that were never worked out could not pass for good
    // ones.
    header.expectedSequence = 1;  // every page out of sequence
    PageBatchDecoder pool(2);
    EXPECT_EQ(0u, pool.Decode(stored, header, out, statuses));
    EXPECT_EQ(std::vector<uint8_t>(out.size(), 0xAA), out);
    EXPECT_EQ(PageByPage(fx.pages, header).statuses, statuses);
}

// Batches posted one after the other are decoded side by side and each told
// when done; fetched pages arrive chunk by chunk, and a short or failed fetch
// shows in the batch's results.
TEST_P(PageBatchDecoderTest, PostedBatchesQueueAndFetchTheirPages)
{
    const fixtures::RecordingFixture fx = fixtures::MakeRecordingPages(FormatByte{0x00}, 6, 700, 8);
    const std::vector<RecordingPage> pages = WithDamage(fx.pages, 3);
    const std::vector<uint8_t> stored = Join(pages);
    const Pcm expected = PageByPage(pages, fx.header);
    const std::size_t per = 2042;
    // 7 x 100 covers the 700 pages, and 100 pages are enough for a batch to be fetched in more
    // than one piece.
    constexpr std::size_t kBatches = 7, kPer = 100;

    PageBatchDecoder pool(4);
    // Guards the count of finished batches, which the done callbacks raise.
    std::mutex lock;
    std::condition_variable doneCv;
    std::size_t done = 0;
    // Keeps a batch together with the buffers its spans refer to. The 0xCD fill marks pages that
    // were not fetched.
    struct Slot {
        PageBatchDecoder::Batch batch;
        std::vector<uint8_t> pages = std::vector<uint8_t>(kPer * kPageSize, 0xCD);
        std::vector<uint8_t> pcm = std::vector<uint8_t>(kPer * per, 0xEE);
        std::vector<PageStatus> statuses = std::vector<PageStatus>(kPer);
    };
    // Made at full size at once. Growing the vector later would move the batches while the pool
    // still works on them, and the results are read from these same objects.
    std::vector<Slot> slots(kBatches);
    for (std::size_t k = 0; k < kBatches; ++k) {
        Slot& s = slots[k];
        s.batch.pages = s.pages;
        s.batch.header = fx.header;
        // Batch k starts at page k x 100 of the recording.
        s.batch.header.expectedSequence += static_cast<uint32_t>(k * kPer);
        s.batch.out = s.pcm;
        s.batch.statuses = s.statuses;
        // The pages asked for are numbered within the batch. The answer is the number of whole
        // pages delivered, or kFetchFailed. k is captured by value because the loop moves on while
        // fetches are still to run.
        s.batch.fetch = [&, k](std::size_t first, std::size_t count) -> std::size_t {
            // Failing at page 0 alone is enough: the batch as a whole must report it, even if its
            // other chunks arrive.
            if (k == 5 && first == 0)
                return kFetchFailed;
            // Batch 6's source ends within page 53.
            const std::size_t whole = k == 6 ? std::min(count, 53 - std::min<std::size_t>(first, 53)) : count;
            // For batch 6, a chunk of 32 pages at 32 delivers 21, and one at 64 delivers none. The
            // inner minimum keeps 53 - first from wrapping below zero.
            std::copy_n(stored.begin() + static_cast<std::ptrdiff_t>((k * kPer + first) * kPageSize),
                        whole * kPageSize, slots[k].pages.begin() + static_cast<std::ptrdiff_t>(first * kPageSize));
            return whole;
        };
        // Notifies while holding the lock. The waiting test cannot then see the last batch done,
        // return and destroy the condition variable while this call is still using it.
        s.batch.done = [&] {
            std::lock_guard guard(lock);
            ++done;
            doneCv.notify_all();
        };
        pool.Post(s.batch);
    }
    {
        std::unique_lock guard(lock);
        // The condition also covers batches that finished before the wait began.
        doneCv.wait(guard, [&] { return done == kBatches; });
    }
    for (std::size_t k = 0; k < kBatches; ++k) {
        SCOPED_TRACE(k);
        const PageBatchDecoder::Batch& b = slots[k].batch;
        EXPECT_EQ(k == 5, b.fetchFailed);
        // A failed batch makes no promise about its PCM or statuses, so they are not compared.
        if (k == 5)
            continue;
        // For batch 6 the 53 pages delivered are compared. What lies behind them is left out.
        const std::size_t n = k == 6 ? 53 : kPer;
        EXPECT_EQ(n, b.filled);
        EXPECT_TRUE(std::equal(slots[k].statuses.begin(), slots[k].statuses.begin() + static_cast<std::ptrdiff_t>(n),
                               expected.statuses.begin() + static_cast<std::ptrdiff_t>(k * kPer)));
        EXPECT_TRUE(std::equal(slots[k].pcm.begin(), slots[k].pcm.begin() + static_cast<std::ptrdiff_t>(n * per),
                               expected.bytes.begin() + static_cast<std::ptrdiff_t>(k * kPer * per)));
    }
}

// Plain payloads that drive the predictors into their clamps and the shifts
// to their bounds: runs of the largest and smallest codes, the 8-bit shift
// codes, extreme initial words, and random bytes.
std::vector<fixtures::Payload> HardPayloads(uint32_t seed)
{
    std::mt19937 rng(seed);
    std::vector<fixtures::Payload> plains;
    // Eight payloads of one repeated byte: the same code at each step drives a predictor steadily
    // one way.
    for (const uint8_t fill : {0x00, 0xFF, 0x0F, 0xF0, 0x80, 0x7F, 0x88, 0x08}) {
        fixtures::Payload p;
        p.fill(fill);
        plains.push_back(p);
    }
    for (int i = 0; i < 24; ++i) {
        fixtures::Payload p;
        // Long runs of one code, then another: far swings, then saturation.
        for (std::size_t b = 0; b < kPayloadSize;) {
            const uint8_t v = std::array<uint8_t, 6>{0x00, 0xFF, 0x80, 0xF0, 0x0F, 0x77}[rng() % 6];
            // A run lasts 1 to 40 bytes, with about one in eight replaced by a random one. The
            // second condition cuts the last run at the end of the payload, so the whole payload
            // is filled.
            for (std::size_t n = 1 + rng() % 40; n > 0 && b < kPayloadSize; --n)
                p[b++] = rng() % 8 == 0 ? static_cast<uint8_t>(rng()) : v;
        }
        plains.push_back(p);
    }
    // Puts near-limit 16-bit words, low byte first, into the first four bytes: one word for each
    // of two channels. Decoding then starts close to a clamp instead of having to work its way
    // there.
    for (fixtures::Payload& p : plains) {
        const uint16_t w[] = {0x7FFF, 0x8000, 0x3FFF, 0xC000, 0x1FFF, 0xE000, static_cast<uint16_t>(rng())};
        for (std::size_t c = 0; c < 2; ++c) {
            const uint16_t v = w[rng() % std::size(w)];
            p[2 * c] = static_cast<uint8_t>(v);
            p[2 * c + 1] = static_cast<uint8_t>(v >> 8);
        }
    }
    // Added after the loop above so that their first words stay random. With the 8 and 24 before
    // them this makes 40 payloads.
    for (int i = 0; i < 8; ++i) {
        fixtures::Payload p;
        for (auto& b : p)
            b = static_cast<uint8_t>(rng());
        plains.push_back(p);
    }
    return plains;
}

// The lane decoder on its own, every group size from 1 to 16, against
// DecodePage: the lane formats, fixture and saturating pages, pages that do
// not belong to the header, damaged check bytes, and gains other than 1.0.
TEST(PageLaneDecoder, GroupsEqualPageByPage)
{
    // Like FormatCase, but for formats that lanes can take. The test asserts this for each row.
    struct LaneFormat {
        uint8_t format;  // bits and channels
        uint8_t model;
        std::optional<DecoderKind> kind = std::nullopt;
    };
    const LaneFormat formats[] = {
        {0x00, 6}, {0x20, 103}, {0x00, 4}, {0x20, 4}, {0x00, 0, DecoderKind::Kind3}, {0x20, 0, DecoderKind::Kind3},
        {0x00, 37}, {0x20, 37}, {0x04, 6}, {0x24, 6},
    };
    // Asked with a format that lanes support, so a refusal here means the machine has none.
    if (!CanDecodeInLanes(fixtures::HeaderFor(fixtures::RecipeFor(FormatByte{0x00}, 6)).format))
        GTEST_SKIP() << "no vector lanes on this machine; the batch tests check the page-by-page path";
    std::mt19937 rng(5);
    for (const LaneFormat& f : formats) {
        SCOPED_TRACE(testing::Message() << "format " << int(f.format) << " model " << int(f.model));
        const fixtures::RecordingRecipe recipe = fixtures::RecipeFor(FormatByte{f.format}, f.model, f.kind);
        const fixtures::RecordingFixture fx = fixtures::MakeRecordingPages(recipe, 40, f.format + 11u * f.model);
        // Without this, a row that lanes do not handle would not test what the table claims.
        ASSERT_TRUE(CanDecodeInLanes(fx.header.format));
        std::vector<RecordingPage> pages = fx.pages;
        // The fixture made sequences 0 to 39, and the hard pages go on from 40.
        uint32_t sequence = static_cast<uint32_t>(pages.size());
        for (const fixtures::Payload& plain : HardPayloads(f.model + 1u))
            pages.push_back(fixtures::MakePage(recipe, sequence++, plain));
        // Mixes ordinary and extreme pages within a group, so that neighbouring lanes behave
        // differently. It also puts many pages out of sequence.
        std::shuffle(pages.begin(), pages.end(), rng);
        // Damages every third page. The value is 1 to 255, never 0, so the exclusive-or changes
        // the byte for certain.
        for (std::size_t i = 0; i < pages.size(); i += 3)
            pages[i][rng() % kPageSize] ^= static_cast<uint8_t>(1 + rng() % 255);

        const std::size_t per = static_cast<std::size_t>(DecodedBytesPerPage(fx.header.format));
        const std::vector<uint8_t> stored = Join(pages);
        for (const double gain : {1.0, 0.3, 2.5}) {
            RecordingHeader header = fx.header;
            header.gain = gain;
            for (std::size_t count = 1; count <= kLanePages; ++count) {
                SCOPED_TRACE(testing::Message() << "gain " << gain << " count " << count);
                // Skips 7 pages between groups to save time. With 80 pages, groups of 16 start at
                // 0, 23 and 46.
                for (std::size_t first = 0; first + count <= pages.size(); first += count + 7) {
                    // When the count is a multiple of 3, the sequence is off by one, so that a
                    // page that would match otherwise does not.
                    header.expectedSequence = static_cast<uint32_t>(first) + (count % 3 == 0 ? 1u : 0u);
                    const std::vector<RecordingPage> group(pages.begin() + static_cast<std::ptrdiff_t>(first),
                                                           pages.begin() + static_cast<std::ptrdiff_t>(first + count));
                    const Pcm expected = PageByPage(group, header);
                    // One byte past the group shows that nothing is written beyond it.
                    std::vector<uint8_t> out(count * per + 1, 0xEE);
                    std::vector<PageStatus> statuses(count, 0xDEADBEEF);
                    DecodePagesInLanes(stored.data() + first * kPageSize, count, header, out.data(), statuses.data());
                    ASSERT_EQ(expected.statuses, statuses);
                    // Checked before the extra byte is removed for the comparison with the
                    // expected PCM.
                    ASSERT_EQ(0xEE, out.back());
                    out.pop_back();
                    ASSERT_EQ(expected.bytes, out);
                }
            }
        }
    }
}

TEST(PageLaneDecoder, SwitchTurnsLanesOff)
{
    RecordingFormat f;
    f.bitsPerSample = 4;
    f.kind = DecoderKind::Kind6;
    // Depends on the machine, so the test compares with this answer later and does not expect
    // true.
    const bool available = CanDecodeInLanes(f);
    AllowLaneDecoding(false);
    EXPECT_FALSE(CanDecodeInLanes(f));
    AllowLaneDecoding(true);
    EXPECT_EQ(available, CanDecodeInLanes(f));
    // 16-bit pages stay with the page-by-page path whatever the machine offers.
    f.bitsPerSample = 16;
    EXPECT_FALSE(CanDecodeInLanes(f));
    // 8-bit codes of kinds 3 and 4 go faster page by page.
    f.bitsPerSample = 8;
    f.kind = DecoderKind::Kind4;
    EXPECT_FALSE(CanDecodeInLanes(f));
}

// Gives the reader tests a folder for their segment files.
class PageBatchReaderTest : public ::testing::Test {
protected:
    test::TempFolder dir;
};

TEST_F(PageBatchReaderTest, ReaderBatchesEqualItsPageByPageDecoding)
{
    const fixtures::RecordingFixture rec = fixtures::MakeRecordingPages(FormatByte::Make(8000, 4, 1), 6, 90, 3);
    std::vector<RecordingPage> pages = rec.pages;
    // One flipped bit in page 20 must come out as a wrong sum in both ways of reading.
    pages[20][7] ^= 1;
    std::vector<uint8_t> seg = fixtures::MakeIx2Segment(pages, 0, pages.size());
    seg.insert(seg.end(), 300, 0xAB);  // a page still being written
    const std::string path = dir / "r.001.ix2";
    test::WriteBytes(path, seg);

    PageBatchDecoder pool(4);
    // Each reader has a decoder of its own, because reading moves the decoder's current page and
    // expected sequence. These are compared at the end.
    CIx2 one, many;
    RecordingReader byPage(one), byBatch(many);
    ASSERT_EQ(RecordingResult::Ok, byPage.Open(path));
    ASSERT_EQ(RecordingResult::Ok, byBatch.Open(path));
    Pcm expected;
    uint8_t pcm[kMaxDecodedBytes];
    uint16_t n = 0;
    PageStatus status = 0;
    while (byPage.DecodeNextPage(pcm, n, status) == RecordingResult::Ok) {
        expected.bytes.insert(expected.bytes.end(), pcm, pcm + n);
        expected.statuses.push_back(status);
    }
    // Ninety, not 91: the 300 bytes at the end are less than a page and are not delivered. This
    // also makes index 20 valid below.
    ASSERT_EQ(90u, expected.statuses.size());
    EXPECT_EQ(page_status::Bad | page_status::SumsWrong, expected.statuses[20]);

    // The buffers hold 32 pages, so the 90 pages need at least three calls. The results are joined
    // by the counts returned.
    std::vector<uint8_t> buffer(32 * kPageSize);
    std::vector<uint8_t> out(32 * kMaxDecodedBytes);
    std::vector<PageStatus> statuses(32);
    Pcm got;
    std::size_t count = 0, bytes = 0;
    RecordingResult r;
    while ((r = byBatch.DecodePages(pool, buffer, out, statuses, count, bytes)) == RecordingResult::Ok) {
        EXPECT_EQ(count * 2042, bytes);
        got.bytes.insert(got.bytes.end(), out.begin(), out.begin() + static_cast<std::ptrdiff_t>(bytes));
        got.statuses.insert(got.statuses.end(), statuses.begin(), statuses.begin() + static_cast<std::ptrdiff_t>(count));
    }
    EXPECT_EQ(RecordingResult::EndOfData, r);
    EXPECT_EQ(expected.statuses, got.statuses);
    EXPECT_EQ(expected.bytes, got.bytes);
    // Batches must leave the decoder where single pages would, so that a caller can switch between
    // the two.
    EXPECT_EQ(one.GetExpectedSequence(), many.GetExpectedSequence());
    EXPECT_EQ(one.CurrentPage(), many.CurrentPage());

    // After a seek the batches pick up where page-by-page reading would.
    ASSERT_EQ(RecordingResult::Ok, byBatch.SeekToPage(85));
    ASSERT_EQ(RecordingResult::Ok, byBatch.DecodePages(pool, buffer, out, statuses, count, bytes));
    // Pages 85 to 89 are left, fewer than the buffer could take. Their PCM must equal the last
    // five pages read before.
    EXPECT_EQ(5u, count);
    EXPECT_TRUE(std::equal(out.begin(), out.begin() + 5 * 2042, expected.bytes.end() - 5 * 2042));
}

// A carrier's payloads hold the bytes of another recording's pages. The reader has to put those
// together again and decode them by their own format, not by the carrier's.
TEST_F(PageBatchReaderTest, CarrierBatchesCarryTheInnerPages)
{
    const fixtures::RecordingFixture inner = fixtures::MakeRecordingPages(FormatByte::Make(16000, 4, 2), 4, 40, 5);
    auto carrierRecipe = fixtures::RecipeFor(FormatByte::Make(8000, 8, 1), 31);
    // A page of 528 bytes does not fit a payload of 512, so inner pages run across carrier pages.
    const std::vector<RecordingPage> carrier =
        fixtures::MakeCarrierPages(carrierRecipe, fixtures::Concatenate(inner.pages));
    const std::string path = dir / "c.001.ix2";
    test::WriteBytes(path, fixtures::MakeIx2Segment(carrier, 0, carrier.size()));

    PageBatchDecoder pool(2);
    CIx2 decoder;
    RecordingReader reader(decoder);
    ASSERT_EQ(RecordingResult::Ok, reader.Open(path));
    ASSERT_TRUE(reader.IsCarrier());
    std::vector<uint8_t> buffer(16 * kPageSize), out(16 * kMaxDecodedBytes), pcm;
    std::vector<PageStatus> statuses(16);
    std::size_t count = 0, bytes = 0, pages = 0;
    while (reader.DecodePages(pool, buffer, out, statuses, count, bytes) == RecordingResult::Ok) {
        pcm.insert(pcm.end(), out.begin(), out.begin() + static_cast<std::ptrdiff_t>(bytes));
        for (std::size_t i = 0; i < count; ++i)
            EXPECT_EQ(0u, statuses[i]);
        pages += count;
    }
    // Counts inner pages. Their 40 x 528 bytes take at least 42 carrier pages, so a count of
    // carriers would differ.
    EXPECT_EQ(40u, pages);
    EXPECT_EQ(inner.pcm, pcm);
}

}  // namespace
}  // namespace recordings
