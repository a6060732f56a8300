#pragma once
// Raw flash pages as a store-and-forward receiver sends them: 4096 data
// bytes and four 32-byte spare records whose words A, B, C carry their NAND
// check value, with helpers to break them.
#include <array>
#include <cstdint>
#include <span>
#include <vector>

namespace sim {

inline constexpr int kSnfSimPageSize = 4224;
inline constexpr int kSnfSimDataSize = 4096;
inline constexpr int kSnfSimUnitSize = 528;
// The recording's stream of units starts at this byte of its first page.
inline constexpr int kSnfSimStreamStart = 64;

using SnfSimPage = std::array<uint8_t, kSnfSimPageSize>;

struct SnfSpareWords {
    uint16_t a = 0, b = 0, c = 0;
};

// A page with these data bytes (missing ones are zero) and spare words, each
// record sealed with its check value. Records 0 and 1 carry a fixed pattern.
SnfSimPage BuildSnfPage(std::span<const uint8_t> data, const SnfSpareWords& record2, const SnfSpareWords& record3);

// Byte offset of spare record i's word A, B or C (0, 1, 2) in a page, and
// of its first check word.
int SpareWordOffset(int record, int word);
int SpareCheckOffset(int record);
void FlipBit(SnfSimPage& page, int byteOffset, int bit);
// Seals record i again after its words were changed on purpose.
void ResealSpareRecord(SnfSimPage& page, int record);

// Where the units of a recording of `units` units lie in its pages: the
// stream starts at byte 64 of page 0 and runs on over whole pages.
struct SnfStreamLayout {
    int64_t units = 0;
    int64_t Pages() const;
    int64_t PageOfByte(int64_t streamByte) const { return streamByte / kSnfSimDataSize; }
    int64_t UnitStart(int64_t unit) const { return kSnfSimStreamStart + kSnfSimUnitSize * unit; }
    int64_t PageOfUnitStart(int64_t unit) const { return PageOfByte(UnitStart(unit)); }
    int64_t PageOfUnitEnd(int64_t unit) const { return PageOfByte(UnitStart(unit + 1) - 1); }
    // The page of the stream with its record words (the last unit ending
    // in it and where, and the flags).
    SnfSimPage Page(int64_t index, std::span<const uint8_t> unitBytes) const;
};

}  // namespace sim
