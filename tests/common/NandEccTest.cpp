/*
 * Checks the error-correcting code that protects 48 data bits, held as three 16-bit words, with a
 * check value of two 16-bit words. ComputeEcc produces the value, CheckSpareRecord compares a
 * whole record with it, and CorrectEcc works directly on a stored and a computed value. After a
 * few fixed values, the tests flip every single bit and every pair of data bits in several samples
 * and compare the reported result with what the code can mend.
 */
#include "common/NandEcc.h"

#include <gtest/gtest.h>

#include <cstring>
#include <vector>

namespace {

class NandEccTest : public ::testing::Test {
protected:
    // Runs once before the first test of the suite, so the tests can rely on the table being
    // there.
    static void SetUpTestSuite() { BuildEccTable(); }

    struct Ecc { uint16_t e0, e1; };

    static Ecc Compute(uint16_t w0, uint16_t w1, uint16_t w2) {
        uint16_t ecc[2];
        // The first two words travel together, W0 in the low half, and the third separately.
        // Widening before the shift keeps W1 from being shifted as a signed int.
        ComputeEcc(uint32_t{w0} | (uint32_t{w1} << 16), w2, ecc);
        return {ecc[0], ecc[1]};
    }

    // W0 takes the lowest bits, so 0x1234, 0x5678, 0x9ABC pack to 0x9ABC56781234 and bit number /
    // 16 gives the word.
    static uint64_t Pack(uint16_t w0, uint16_t w1, uint16_t w2) {
        return uint64_t{w0} | (uint64_t{w1} << 16) | (uint64_t{w2} << 32);
    }

    // A record whose stored check value is the one computed for its data.
    static std::vector<uint8_t> Record(uint64_t data) {
        // The filler is not zero, so a change to bytes outside the data and check fields would
        // show when whole records are compared.
        std::vector<uint8_t> r(nandecc::kSpareRecordSize, 0xA5);
        for (int i = 0; i < 6; ++i)
            r[nandecc::kSpareDataOffset + i] = static_cast<uint8_t>(data >> (8 * i));
        Ecc e = Compute(uint16_t(data), uint16_t(data >> 16), uint16_t(data >> 32));
        // Stored low byte first, which makes check bits 0 to 15 belong to e0 and 16 to 31 to e1;
        // FlipEccBit and the tests count on this.
        r[nandecc::kSpareEccOffset] = uint8_t(e.e0);
        r[nandecc::kSpareEccOffset + 1] = uint8_t(e.e0 >> 8);
        r[nandecc::kSpareEccOffset + 2] = uint8_t(e.e1);
        r[nandecc::kSpareEccOffset + 3] = uint8_t(e.e1 >> 8);
        return r;
    }

    // Bit 17, for example, is mask 0x02 in data byte 2, which is bit 1 of W1.
    static void FlipDataBit(std::vector<uint8_t>& r, int bit) {
        r[nandecc::kSpareDataOffset + bit / 8] ^= uint8_t(1u << (bit % 8));
    }
    static void FlipEccBit(std::vector<uint8_t>& r, int bit) {
        r[nandecc::kSpareEccOffset + bit / 8] ^= uint8_t(1u << (bit % 8));
    }

    static const std::vector<uint64_t>& Samples() {
        static const std::vector<uint64_t> s = {
            0, Pack(0x1234, 0x5678, 0x9ABC), Pack(0xFFFF, 0xFFFF, 0xFFFF), Pack(0x00FF, 0x0F0F, 0x8001),
            Pack(0x8000, 0x0001, 0x7FFE)};
        return s;
    }
};

// Entries use seven bits, so 0x80 is never set. In the values listed, bit 6 tells whether the byte
// has an odd number of ones: 0x07 gives 0x5A and 0x0F gives 0x00.
TEST_F(NandEccTest, ByteTableHasPublishedValues) {
    const auto& s = nandecc::EccByteTable();
    const uint16_t first[24] = {0x00, 0x55, 0x56, 0x03, 0x59, 0x0C, 0x0F, 0x5A, 0x5A, 0x0F, 0x0C, 0x59,
                                0x03, 0x56, 0x55, 0x00, 0x65, 0x30, 0x33, 0x66, 0x3C, 0x69, 0x6A, 0x3F};
    for (int i = 0; i < 24; ++i)
        EXPECT_EQ(s[i], first[i]) << "byte " << i;
    EXPECT_EQ(s[0x80], 0x6A);
    EXPECT_EQ(s[0xFF], 0x00);
    for (int i = 0; i < 256; ++i)
        EXPECT_EQ(s[i] & 0x80, 0) << "byte " << i;
}

// Parities are kept inverted, so zero data gives all ones. Data 0x0001 turns the low byte of e0
// from 0xFF into 0xAA, which is 0xFF with the table entry 0x55 flipped. The entry for 0xFF is 0,
// so 0x00FF gives the same value as zero data.
TEST_F(NandEccTest, KnownCheckValues) {
    struct Case { uint16_t w0, w1, w2, e0, e1; };
    const Case cases[] = {
        {0x0000, 0x0000, 0x0000, 0xFFFF, 0xFFFF},
        {0x0001, 0x0000, 0x0000, 0xFFAA, 0xFFFE},
        {0x0000, 0x8000, 0x0000, 0x59F9, 0xFDFF},
        {0x1234, 0x5678, 0x9ABC, 0xCFF3, 0xFCFF},
        {0x00FF, 0x0000, 0x0000, 0xFFFF, 0xFFFF},
    };
    for (const Case& c : cases) {
        Ecc e = Compute(c.w0, c.w1, c.w2);
        EXPECT_EQ(e.e0, c.e0) << std::hex << c.w0 << " " << c.w1 << " " << c.w2;
        EXPECT_EQ(e.e1, c.e1) << std::hex << c.w0 << " " << c.w1 << " " << c.w2;
    }
}

TEST_F(NandEccTest, SecondWordLowByteParityIsNotCounted) {
    // 0x0001 in W1 changes only the low lane's column parities.
    Ecc e = Compute(0, 0x0001, 0);
    // The same bit in W0 gives 0xFFAA; here bits 0 and 2 stay set.
    EXPECT_EQ(e.e0, 0xFFAF);
    EXPECT_EQ(e.e1, 0xFFFE);
}

TEST_F(NandEccTest, MatchingRecordIsUnchanged) {
    for (uint64_t d : Samples()) {
        auto r = Record(d);
        const auto before = r;
        // Starts as the complement of the data, so a match proves that the call wrote the result.
        uint64_t out = ~d;
        EXPECT_EQ(CheckSpareRecord(r.data(), out), nandecc::kEccOk);
        EXPECT_EQ(out, d);
        EXPECT_EQ(r, before);
    }
}

TEST_F(NandEccTest, SingleDataBitFlips) {
    for (uint64_t d : Samples()) {
        for (int bit = 0; bit < 48; ++bit) {
            auto r = Record(d);
            FlipDataBit(r, bit);
            // Taken after the flip: the mended data goes to out only, and the record keeps its
            // wrong bit.
            const auto before = r;
            uint64_t out = 0;
            const int result = CheckSpareRecord(r.data(), out);
            EXPECT_EQ(r, before);
            if (bit / 16 == 1) {
                // The second word's line parities follow its high byte alone.
                EXPECT_EQ(result, nandecc::kEccUncorrectable) << "bit " << bit;
            } else {
                EXPECT_EQ(result, nandecc::kEccCorrected) << "bit " << bit;
                EXPECT_EQ(out, d) << "bit " << bit;
            }
        }
    }
}

// A single wrong check bit must not be blamed on the data. CheckSpareRecord returns the data as it
// was, and CorrectEcc also puts the stored value right in place.
TEST_F(NandEccTest, SingleStoredBitFlips) {
    for (uint64_t d : Samples()) {
        const Ecc good = Compute(uint16_t(d), uint16_t(d >> 16), uint16_t(d >> 32));
        for (int bit = 0; bit < 32; ++bit) {
            auto r = Record(d);
            FlipEccBit(r, bit);
            uint64_t out = 0;
            EXPECT_EQ(CheckSpareRecord(r.data(), out), nandecc::kEccStoredValueWrong) << "bit " << bit;
            EXPECT_EQ(out, d);

            uint16_t stored[2] = {good.e0, good.e1};
            stored[bit / 16] ^= uint16_t(1u << (bit % 16));
            const uint16_t computed[2] = {good.e0, good.e1};
            uint64_t data = d;
            EXPECT_EQ(CorrectEcc(data, stored, computed), nandecc::kEccStoredValueWrong);
            EXPECT_EQ(stored[0], good.e0);
            EXPECT_EQ(stored[1], good.e1);
            EXPECT_EQ(data, d);
        }
    }
}

TEST_F(NandEccTest, DoubleDataBitFlips) {
    // Two bits in different lanes are both mended when each lane then sees
    // one wrong byte: two bits of W0/W2, or one in each byte of W1 (whose
    // high-byte parity stands for both lanes). Any other pair is reported,
    // never mistaken for a clean or mended record.
    auto word = [](int bit) { return bit / 16; };
    // The lane is the byte within a word: bit 20 is in word 1, lane 0.
    auto lane = [](int bit) { return (bit % 16) / 8; };
    // Bits 3 and 42 lie in W0 and W2 and in different lanes, so they can be mended, as can 16 and
    // 24, both in W1. Bits 3 and 20 share a lane, and 3 and 27 pair W0 with W1, so neither pair
    // can.
    auto mendable = [&](int a, int b) {
        if (lane(a) == lane(b))
            return false;
        return (word(a) != 1 && word(b) != 1) || (word(a) == 1 && word(b) == 1);
    };
    for (uint64_t d : Samples()) {
        for (int a = 0; a < 48; ++a) {
            // Starting at a + 1 visits each pair once, which makes 1128 pairs per sample.
            for (int b = a + 1; b < 48; ++b) {
                auto r = Record(d);
                FlipDataBit(r, a);
                FlipDataBit(r, b);
                uint64_t out = 0;
                const int result = CheckSpareRecord(r.data(), out);
                if (mendable(a, b)) {
                    EXPECT_EQ(result, nandecc::kEccCorrected) << a << "," << b;
                    EXPECT_EQ(out, d) << a << "," << b;
                } else {
                    EXPECT_EQ(result, nandecc::kEccUncorrectable) << a << "," << b;
                }
            }
        }
    }
}

TEST_F(NandEccTest, DataAndStoredBitFlipIsNotMended) {
    auto r = Record(Samples()[1]);
    // Bit 3 lies in W0 and check bit 17 in e1, so the difference fits neither a single data error
    // nor a single check error.
    FlipDataBit(r, 3);
    FlipEccBit(r, 17);
    uint64_t out = 0;
    EXPECT_EQ(CheckSpareRecord(r.data(), out), nandecc::kEccUncorrectable);
}

TEST_F(NandEccTest, SyndromePointingBeyondTheDataWordsIsUncorrectable) {
    // Every parity pair differs, but the word index is 3.
    struct Case { uint16_t x0, x1; };
    // These masks are XORed into a good value, so they are exactly the difference CorrectEcc sees.
    // The cases put the bad index in the low lane, the high lane and both. Only words 0 to 2
    // exist, so the data must stay untouched.
    const Case cases[] = {{0x005A, 0x0001}, {0x5A00, 0x0100}, {0xAA5A, 0x0201}};
    const uint64_t d = Samples()[1];
    const Ecc good = Compute(uint16_t(d), uint16_t(d >> 16), uint16_t(d >> 32));
    for (const Case& c : cases) {
        uint16_t stored[2] = {uint16_t(good.e0 ^ c.x0), uint16_t(good.e1 ^ c.x1)};
        const uint16_t computed[2] = {good.e0, good.e1};
        uint64_t data = d;
        EXPECT_EQ(CorrectEcc(data, stored, computed), nandecc::kEccUncorrectable) << std::hex << c.x0;
        EXPECT_EQ(data, d);
    }
}

}  // namespace
