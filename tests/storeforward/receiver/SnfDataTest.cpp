/*
 * Checks that CSnfData takes a raw page with its four spare records, mends single flipped bits and
 * derives the unit index and the valid byte range from them. Each test builds a page through
 * Page(), may flip chosen bits in the spare part, and hands it to SetPage(). The getters are then
 * compared with values worked out from the words that went in.
 */
#include "storeforward/receiver/SnfData.h"

#include <gtest/gtest.h>

#include <functional>

#include "common/NandEcc.h"
#include "tests/sim/snf/SnfPageBuilder.h"

namespace {

using snf::CSnfData;
using sim::SnfSimPage;

class SnfDataTest : public ::testing::Test {
protected:
    static void SetUpTestSuite() { BuildEccTable(); }

    // Splits the sequence into two 16-bit words, low half first: 0x00012345 goes in as 0x2345 and
    // 0x0001. The flags lead the second triple, whose next word comes back as Spare(3).b.
    static SnfSimPage Page(uint32_t sequence, uint16_t c, uint8_t flags) {
        std::vector<uint8_t> data(4096);
        for (size_t i = 0; i < data.size(); ++i)
            data[i] = static_cast<uint8_t>(i * 7 + 3);
        return sim::BuildSnfPage(data,
                                 {static_cast<uint16_t>(sequence), static_cast<uint16_t>(sequence >> 16), c},
                                 {flags, 0x1111, 0x2222});
    }
};

TEST_F(SnfDataTest, SpareRecordsAreCheckedAndCorrected) {
    const struct {
        const char* name;
        std::function<void(SnfSimPage&)> damage;
        bool good;
        uint64_t index;  // when good
    } cases[] = {
        {"clean", [](SnfSimPage&) {}, true, 0x00012344},
        {"one bit in word A of record 2", [](SnfSimPage& p) { sim::FlipBit(p, sim::SpareWordOffset(2, 0), 5); },
         true, 0x00012344},
        {"one bit in word C of record 2", [](SnfSimPage& p) { sim::FlipBit(p, sim::SpareWordOffset(2, 2), 1); },
         true, 0x00012344},
        {"one bit in a check word", [](SnfSimPage& p) { sim::FlipBit(p, sim::SpareCheckOffset(3) + 1, 2); }, true,
         0x00012344},
        // The code's line parities of the second word follow its high byte
        // alone: a flipped bit there cannot be placed.
        {"one bit in word B", [](SnfSimPage& p) { sim::FlipBit(p, sim::SpareWordOffset(1, 1), 0); }, false, 0},
        {"two bits in record 0",
         [](SnfSimPage& p) {
             // Two flips in one record are more than the code can put right, so SetPage must
             // report failure and not a wrong correction.
             sim::FlipBit(p, sim::SpareWordOffset(0, 0), 0);
             sim::FlipBit(p, sim::SpareWordOffset(0, 0), 1);
         },
         false, 0},
    };
    for (const auto& c : cases) {
        SnfSimPage page = Page(0x00012345, 1000, 0x82);
        c.damage(page);
        CSnfData data;
        EXPECT_EQ(data.SetPage(page.data()), c.good) << c.name;
        EXPECT_EQ(data.IsValid(), c.good) << c.name;
        // Byte 10 of the pattern is 10 * 7 + 3 = 73, so a buffer left at zero would fail here.
        EXPECT_EQ(data.GetData(0)[10], page[10]) << "the data part is copied in any case";
        if (!c.good)
            continue;
        // The index is the sequence less one, and the record end is word C doubled: 1000 gives
        // 2000.
        EXPECT_EQ(data.GetRecordIndex(), c.index) << c.name;
        EXPECT_EQ(data.GetRecordEnd(), 2000) << c.name;
        EXPECT_EQ(data.Spare(3).b, 0x1111) << c.name;
        EXPECT_EQ(data.Spare(0).a, 0x1234) << c.name;
    }
}

TEST_F(SnfDataTest, AnUncorrectableRecordStopsTheCheckUnlessToldToGoOn) {
    SnfSimPage page = Page(77, 1000, 0x82);
    sim::FlipBit(page, sim::SpareWordOffset(0, 2), 0);
    sim::FlipBit(page, sim::SpareWordOffset(0, 2), 4);
    CSnfData stopped;
    EXPECT_FALSE(stopped.SetPage(page.data()));
    EXPECT_EQ(stopped.Spare(1).a, 0) << "records 1 to 3 are neither checked nor stored";
    EXPECT_EQ(stopped.Spare(2).a, 0);
    EXPECT_EQ(stopped.Spare(3).a, 0);

    // With the second argument true the later records are read as well, yet the result stays false
    // because record 0 is still bad.
    CSnfData goingOn;
    EXPECT_FALSE(goingOn.SetPage(page.data(), true));
    EXPECT_EQ(goingOn.Spare(1).a, 0x0F0F);
    EXPECT_EQ(goingOn.GetRecordIndex(), 76u);
    EXPECT_EQ(goingOn.GetFlags(), 0x82);
}

TEST_F(SnfDataTest, FlagsAndRecordWordsGiveTheValidRangeAndTheUnit) {
    // Flag 0x02 moves the first byte from 0 to 64. Flag 0x80 sets the last byte to 2 * C - 1 in
    // place of 4095, so C = 1000 gives 1999. Sequence 0 wraps within 32 bits to 0xFFFFFFFF, and
    // 0x10000 borrows across both halves to 0xFFFF.
    const struct {
        uint32_t sequence;
        uint16_t c;
        uint8_t flags;
        int first, last;
        uint64_t index;
        bool sane;
    } cases[] = {
        {1, 1000, 0x82, 64, 1999, 0, true},
        {1, 1000, 0x00, 0, 4095, 0, true},
        {1, 0xFFFF, 0x00, 0, 4095, 0, true},   // C only matters with the end flag
        {1, 1000, 0x02, 64, 4095, 0, true},
        {1, 1000, 0x80, 0, 1999, 0, true},
        {0, 2048, 0x00, 0, 4095, 0xFFFFFFFFu, true},
        {0x10000, 2048, 0x00, 0, 4095, 0xFFFF, true},
        {5, 0, 0x80, 0, -1, 4, false},          // an empty range
        {5, 0x2000, 0x80, 0, 0x3FFF, 4, false},  // beyond the data part
        {5, 20, 0x82, 64, 39, 4, false},         // ends before it begins
    };
    for (const auto& c : cases) {
        const SnfSimPage page = Page(c.sequence, c.c, c.flags);
        CSnfData data;
        // The insane ranges pass here too: SetPage judges the check words, and the range has to be
        // asked about separately with HasSaneRange.
        ASSERT_TRUE(data.SetPage(page.data()));
        int first = -1, last = -1;
        data.GetDataRange(&first, &last);
        EXPECT_EQ(first, c.first) << c.sequence << "/" << c.c;
        EXPECT_EQ(last, c.last) << c.sequence << "/" << c.c;
        EXPECT_EQ(data.GetRecordIndex(), c.index);
        EXPECT_EQ(data.HasSaneRange(), c.sane) << c.c;
    }
}

}  // namespace
