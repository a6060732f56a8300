/*
 * Builds 4224-byte page images, 4096 data bytes followed by four spare records, and works out from
 * a stream position what records 2 and 3 must say. SnfStreamLayout::Page cuts its slice out of the
 * unit bytes and hands it to BuildSnfPage, which fills the records and seals each one. Sealing
 * reads the words back out of the page, so a caller can change words in a finished page and then
 * call ResealSpareRecord to make the check value match again.
 */
#include "tests/sim/snf/SnfPageBuilder.h"

#include <algorithm>

#include "common/NandEcc.h"

namespace sim {

namespace {

constexpr int kSpareBase = kSnfSimDataSize;
constexpr int kRecordSize = 32;

void PutWord(SnfSimPage& page, int offset, uint16_t value) {
    page[static_cast<size_t>(offset)] = static_cast<uint8_t>(value & 0xFF);
    page[static_cast<size_t>(offset) + 1] = static_cast<uint8_t>(value >> 8);
}

uint16_t GetWord(const SnfSimPage& page, int offset) {
    return static_cast<uint16_t>(page[static_cast<size_t>(offset)] | (page[static_cast<size_t>(offset) + 1] << 8));
}

void Seal(SnfSimPage& page, int record, const SnfSpareWords& words) {
    PutWord(page, SpareWordOffset(record, 0), words.a);
    PutWord(page, SpareWordOffset(record, 1), words.b);
    PutWord(page, SpareWordOffset(record, 2), words.c);
    ResealSpareRecord(page, record);
}

}  // namespace

int SpareWordOffset(int record, int word) { return kSpareBase + kRecordSize * record + nandecc::kSpareDataOffset + 2 * word; }

int SpareCheckOffset(int record) { return kSpareBase + kRecordSize * record + nandecc::kSpareEccOffset; }

void FlipBit(SnfSimPage& page, int byteOffset, int bit) {
    page[static_cast<size_t>(byteOffset)] ^= static_cast<uint8_t>(1u << bit);
}

void ResealSpareRecord(SnfSimPage& page, int record) {
    // ComputeEcc relies on the table, so the static builds it once, on the first seal of the
    // process.
    static const bool built = (BuildEccTable(), true);
    (void)built;
    const uint16_t a = GetWord(page, SpareWordOffset(record, 0));
    const uint16_t b = GetWord(page, SpareWordOffset(record, 1));
    const uint16_t c = GetWord(page, SpareWordOffset(record, 2));
    uint16_t ecc[2];
    ComputeEcc(uint32_t{a} | (uint32_t{b} << 16), c, ecc);
    PutWord(page, SpareCheckOffset(record), ecc[0]);
    PutWord(page, SpareCheckOffset(record) + 2, ecc[1]);
}

SnfSimPage BuildSnfPage(std::span<const uint8_t> data, const SnfSpareWords& record2, const SnfSpareWords& record3) {
    SnfSimPage page{};
    std::copy_n(data.begin(), std::min<size_t>(data.size(), kSnfSimDataSize), page.begin());
    // The filler has to go in before the seals, which write just the three words and two check
    // words of a record; filling later would overwrite them.
    for (int i = 0; i < 4; ++i)
        std::fill_n(page.begin() + kSpareBase + kRecordSize * i, kRecordSize, static_cast<uint8_t>(0xA0 + i));
    Seal(page, 0, {0x1234, 0x5678, 0x9ABC});
    Seal(page, 1, {0x0F0F, 0xF0F0, 0x00FF});
    Seal(page, 2, record2);
    Seal(page, 3, record3);
    return page;
}

int64_t SnfStreamLayout::Pages() const {
    return units <= 0 ? 0 : PageOfUnitEnd(units - 1) + 1;
}

SnfSimPage SnfStreamLayout::Page(int64_t index, std::span<const uint8_t> unitBytes) const {
    std::vector<uint8_t> data(kSnfSimDataSize, 0);
    const int64_t pageStart = index * kSnfSimDataSize;
    const int64_t streamEnd = UnitStart(units);
    for (int64_t i = 0; i < kSnfSimDataSize; ++i) {
        const int64_t s = pageStart + i;
        if (s >= kSnfSimStreamStart && s < streamEnd && static_cast<size_t>(s - kSnfSimStreamStart) < unitBytes.size())
            data[static_cast<size_t>(i)] = unitBytes[static_cast<size_t>(s - kSnfSimStreamStart)];
    }
    // The last unit whose end lies in this page.
    int64_t last = (pageStart + kSnfSimDataSize - kSnfSimStreamStart) / kSnfSimUnitSize - 1;
    if (last > units - 1)
        last = units - 1;
    // The end is stored in 16-bit words; unit starts are even, so halving loses nothing. On page 0
    // of a long stream (4096 - 64) / 528 gives 7, so last is 6, UnitStart(7) is 3760, the stored
    // end is 1880 and the sequence is 7.
    const int64_t endInPage = UnitStart(last + 1) - pageStart;
    uint8_t flags = 0;
    if (index == 0)
        flags |= 0x02;
    // Up to seven units fit in one page, which then carries both flags, 0x82.
    if (index == Pages() - 1)
        flags |= 0x80;
    const uint32_t sequence = static_cast<uint32_t>(last + 1);
    return BuildSnfPage(data, {static_cast<uint16_t>(sequence & 0xFFFF), static_cast<uint16_t>(sequence >> 16),
                               static_cast<uint16_t>(endInPage / 2)},
                        {flags, 0, 0});
}

}  // namespace sim
