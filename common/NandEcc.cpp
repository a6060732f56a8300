/*
 * Computes Hamming check values over three 16-bit words, with their low and high bytes as separate
 * lanes, and uses them to find a wrong bit. CheckSpareRecord picks the words and the stored value
 * out of a record, ComputeEcc works out the value anew, and CorrectEcc judges the difference.
 * ComputeEcc reads a table that is all zero until BuildEccTable has run, so that call must come
 * first.
 */
#include "common/NandEcc.h"

#include <bit>

namespace nandecc {
namespace {

constexpr int Parity(unsigned v) { return std::popcount(v) & 1; }

constexpr std::array<uint16_t, 256> MakeByteTable() {
    // Column parity k covers the bits whose index has bit (k / 2) equal to (k % 2).
    constexpr unsigned kColumnMasks[6] = {0x55, 0xAA, 0x33, 0xCC, 0x0F, 0xF0};
    std::array<uint16_t, 256> table{};
    for (unsigned b = 0; b < 256; ++b) {
        unsigned v = 0;
        for (int k = 0; k < 6; ++k)
            v |= static_cast<unsigned>(Parity(b & kColumnMasks[k])) << k;
        // Byte 0x01 gives 0x55: CP0, CP2 and CP4 are set, and so is bit 6 for the odd count.
        v |= static_cast<unsigned>(Parity(b)) << 6;
        table[b] = static_cast<uint16_t>(v);
    }
    return table;
}

constexpr std::array<uint16_t, 256> kByteTable = MakeByteTable();

// One lookup gives the byte-table values of a word's high and low bytes.
std::array<uint16_t, 65536> g_wordTable;
bool g_wordTableBuilt = false;

// Gathers the indexes of the odd-parity bytes in one lane: r3 is the XOR of the indexes, r2 that
// of their complements. Adding one index therefore changes exactly one of the two at each bit
// position.
struct LaneParity {
    unsigned r3 = 0;
    unsigned r2 = 0;
    void Add(unsigned index) {
        r3 ^= index;
        r2 ^= ~index & 0xFF;
    }
};

// E0 and E1 bytes of one lane, before inversion.
unsigned LaneE0(unsigned cp, const LaneParity& p) {
    // CP0 to CP3 go into bits 4 to 7. Below them lie the two low index bits, each as an r3 bit
    // just above its r2 partner, the neighbouring pairs that PairsDiffer tests.
    return ((cp & 0x0F) << 4) | (((p.r3 >> 1) & 1) << 3) | (((p.r2 >> 1) & 1) << 2) |
           ((p.r3 & 1) << 1) | (p.r2 & 1);
}
unsigned LaneE1(unsigned cp) { return (cp >> 4) & 0x03; }

bool PairsDiffer(unsigned x0Byte, unsigned x1Byte) {
    // XOR with the shifted byte leaves in each even bit whether that pair differs: four pairs in
    // the first byte, one in the second.
    return ((x0Byte ^ (x0Byte >> 1)) & 0x55) == 0x55 && ((x1Byte ^ (x1Byte >> 1)) & 1) == 1;
}

int CountBits(unsigned x0, unsigned x1) { return std::popcount(x0 & 0xFFFF) + std::popcount(x1 & 0xFFFF); }

}  // namespace

const std::array<uint16_t, 256>& EccByteTable() { return kByteTable; }

}  // namespace nandecc

void BuildEccTable() {
    if (nandecc::g_wordTableBuilt)
        return;
    auto& t = nandecc::g_wordTable;
    // The high byte's entry goes in the upper half, so the odd-count flags land at bits 6 and 14,
    // the 0x0040 and 0x4000 tested in ComputeEcc.
    for (unsigned i = 0; i < 65536; ++i)
        t[i] = static_cast<uint16_t>((nandecc::kByteTable[i >> 8] << 8) | nandecc::kByteTable[i & 0xFF]);
    nandecc::g_wordTableBuilt = true;
}

void ComputeEcc(uint32_t w01, uint16_t w2, uint16_t ecc[2]) {
    using nandecc::LaneParity;
    const auto& t = nandecc::g_wordTable;
    const unsigned t0 = t[w01 & 0xFFFF];
    const unsigned t1 = t[w01 >> 16];
    const unsigned t2 = t[w2];
    // The mask drops both odd-count flags, which feed the line parities separately.
    const unsigned cp = (t0 ^ t1 ^ t2) & 0x3F3F;

    LaneParity low, high;
    if (t0 & 0x0040) low.Add(0);
    if (t0 & 0x4000) high.Add(0);
    // The device counts the second word's high-byte parity in both lanes and
    // its low-byte parity in neither; stored values depend on it.
    if (t1 & 0x4000) {
        low.Add(1);
        high.Add(1);
    }
    if (t2 & 0x0040) low.Add(2);
    if (t2 & 0x4000) high.Add(2);

    const unsigned cpLow = cp & 0xFF;
    const unsigned cpHigh = cp >> 8;
    const unsigned e0 = nandecc::LaneE0(cpLow, low) | (nandecc::LaneE0(cpHigh, high) << 8);
    const unsigned e1 = nandecc::LaneE1(cpLow) | (nandecc::LaneE1(cpHigh) << 8);
    // Because of the inversion, words of all ones give 0xFFFF twice, so a record filled with 0xFF
    // checks as kEccOk.
    ecc[0] = static_cast<uint16_t>(~e0);
    ecc[1] = static_cast<uint16_t>(~e1);
}

int CorrectEcc(uint64_t& data, uint16_t stored[2], const uint16_t computed[2]) {
    using namespace nandecc;
    const unsigned x0 = static_cast<unsigned>(stored[0] ^ computed[0]);
    const unsigned x1 = static_cast<unsigned>(stored[1] ^ computed[1]);

    // A lane either points at one data bit or is judged by the total count.
    auto examineLane = [&](int shift, bool& counted) -> int {
        const unsigned b0 = (x0 >> shift) & 0xFF;
        const unsigned b1 = (x1 >> shift) & 0xFF;
        if (b0 == 0 && b1 == 0)
            return kEccOk;
        if (PairsDiffer(b0, b1)) {
            // The set half of each pair spells the position. If bit 5 of W2 flips, b0 is 0x69 and
            // b1 is 0x02, giving word 2 and bit 5, so bit 37 of data is flipped back.
            const int word = ((b0 & 0x08) ? 2 : 0) + ((b0 & 0x02) ? 1 : 0);
            // Index 3 lies beyond the three data words: no bit there to mend.
            if (word == 3)
                return kEccUncorrectable;
            const int bit = shift + ((b1 & 0x02) ? 4 : 0) + ((b0 & 0x80) ? 2 : 0) + ((b0 & 0x20) ? 1 : 0);
            data ^= uint64_t{1} << (16 * word + bit);
            return kEccCorrected;
        }
        counted = true;
        // A single differing bit in both lanes together can only lie in a check value, since a
        // pattern pointing at a data bit has five.
        return CountBits(x0, x1) == 1 ? kEccStoredValueWrong : kEccUncorrectable;
    };

    bool counted = false;
    const int lowResult = examineLane(0, counted);
    // The count already covers both lanes, so once the low lane has used it the high lane has
    // nothing to add.
    const int highResult = counted ? kEccOk : examineLane(8, counted);

    // Comes first because one failed lane spoils the whole result; data may then still hold a bit
    // flipped for the low lane.
    if (lowResult == kEccUncorrectable || highResult == kEccUncorrectable)
        return kEccUncorrectable;
    if (lowResult == kEccStoredValueWrong || highResult == kEccStoredValueWrong) {
        stored[0] = computed[0];
        stored[1] = computed[1];
        return kEccStoredValueWrong;
    }
    if (lowResult == kEccCorrected || highResult == kEccCorrected)
        return kEccCorrected;
    return kEccOk;
}

int CheckSpareRecord(const uint8_t* record, uint64_t& data) {
    using namespace nandecc;
    auto word = [record](int offset) -> uint16_t {
        // Joining single bytes makes the result independent of the host's byte order and of the
        // record's alignment.
        return static_cast<uint16_t>(record[offset] | (record[offset + 1] << 8));
    };
    const uint16_t w0 = word(kSpareDataOffset);
    const uint16_t w1 = word(kSpareDataOffset + 2);
    const uint16_t w2 = word(kSpareDataOffset + 4);
    data = uint64_t{w0} | (uint64_t{w1} << 16) | (uint64_t{w2} << 32);

    // A local copy, so when CorrectEcc replaces a wrong stored value the record itself stays as it
    // was.
    uint16_t stored[2] = {word(kSpareEccOffset), word(kSpareEccOffset + 2)};
    uint16_t computed[2];
    ComputeEcc(uint32_t{w0} | (uint32_t{w1} << 16), w2, computed);
    return CorrectEcc(data, stored, computed);
}
