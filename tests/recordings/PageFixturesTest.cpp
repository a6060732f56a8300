/*
 * Tests the builders that supply other tests with pages and files. Each offset checked must hold a
 * whole page whose sums pass and whose sequence number fits its place.
 */
#include "tests/recordings/fixtures/PageFixtures.h"

#include <gtest/gtest.h>

#include <cstring>

namespace recordings::fixtures {
namespace {

uint32_t SequenceAt(const std::vector<uint8_t>& file, std::size_t pageOffset)
{
    RecordingPage page;
    std::memcpy(page.data(), file.data() + pageOffset, kPageSize);
    EXPECT_EQ(CheckPageSums(page), 0u);
    return PageTrailer::Read(page).sequence;
}

TEST(PageFixtures, ScrambleIsUndoneByDescramble)
{
    Payload plain{};
    for (std::size_t i = 0; i < plain.size(); ++i)
        plain[i] = static_cast<uint8_t>(i * 7);
    const Payload stored = Scramble(plain, 0x5A);
    EXPECT_NE(stored, plain);
    EXPECT_EQ(Descramble(stored, 0x5A), plain);
}

TEST(PageFixtures, Im2AndIx2Layouts)
{
    const RecordingFixture fx = MakeRecordingPages(FormatByte{0x00}, 37, 5, 1);
    const std::vector<uint8_t> im2 = MakeIm2File(fx.pages);
    ASSERT_EQ(im2.size(), 6 * kPageSize);
    EXPECT_EQ(SequenceAt(im2, 0), 4u);  // header page: last audio page number
    for (uint32_t i = 0; i < 5; ++i)
        EXPECT_EQ(SequenceAt(im2, kPageSize * (i + 1)), i);

    const auto chain = MakeIx2Chain(fx.pages, 2);
    ASSERT_EQ(chain.size(), 3u);
    // Each file is 128 zero bytes, three leading pages and its share of the five audio pages: 2, 2
    // and 1.
    const std::size_t sizes[] = {128 + 5 * kPageSize, 128 + 5 * kPageSize, 128 + 4 * kPageSize};
    const uint32_t lastOfSegment[] = {1, 3, 4};
    for (std::size_t s = 0; s < chain.size(); ++s) {
        const std::vector<uint8_t>& seg = chain[s];
        ASSERT_EQ(seg.size(), sizes[s]);
        EXPECT_TRUE(std::all_of(seg.begin(), seg.begin() + 128, [](uint8_t b) { return b == 0; }));
        // The three leading pages carry the last page number of this segment, then 0, then the
        // last number of the whole chain.
        EXPECT_EQ(SequenceAt(seg, 128), lastOfSegment[s]);
        EXPECT_EQ(SequenceAt(seg, 656), 0u);
        EXPECT_EQ(SequenceAt(seg, 1184), 4u);
        // Audio starts at 128 + 3 x 528 = 1712; the third segment opens with page 4.
        EXPECT_EQ(SequenceAt(seg, 1712), 2 * s);
    }
}

}  // namespace
}  // namespace recordings::fixtures
