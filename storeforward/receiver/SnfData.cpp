/*
 * Splits a raw page into its data and its corrected spare words, from which the other methods work
 * out the valid range and the unit's position. They read what SetPage last stored, so it must run
 * first.
 */
#include "storeforward/receiver/SnfData.h"

#include <cstring>

#include "common/NandEcc.h"

namespace snf {

bool CSnfData::SetPage(const uint8_t* page, bool keepGoing) {
    std::memcpy(m_data.data(), page, kSnfDataSize);
    bool good = true;
    for (int i = 0; i < kSnfSpareRecords; ++i) {
        uint64_t words = 0;
        if (CheckSpareRecord(page + kSnfDataSize + kSnfSpareRecordSize * i, words) == nandecc::kEccUncorrectable) {
            good = false;
            if (!keepGoing)
                break;
            continue;
        }
        // A is in the lowest 16 bits, then B, then C: 0x000300020001 gives 1, 2 and 3.
        m_spare[static_cast<size_t>(i)] = {static_cast<uint16_t>(words), static_cast<uint16_t>(words >> 16),
                                           static_cast<uint16_t>(words >> 32)};
    }
    m_valid = good;
    return good;
}

void CSnfData::GetDataRange(int* first, int* last) const {
    // With the stream-end flag and C = 100, the last valid byte is 199.
    const uint8_t flags = GetFlags();
    *first = (flags & kSnfFlagDataFrom64) ? kSnfDataStartWithFlag : 0;
    *last = (flags & kSnfFlagStreamEnd) ? GetRecordEnd() - 1 : kSnfDataSize - 1;
}

uint64_t CSnfData::GetRecordIndex() const {
    // A is the low half: A = 1 and B = 1 make sequence 65537, so index 65536.
    const uint32_t sequence = uint32_t{m_spare[2].a} | (uint32_t{m_spare[2].b} << 16);
    return static_cast<uint32_t>(sequence - 1u);
}

int CSnfData::GetRecordEnd() const { return 2 * int{m_spare[2].c}; }

bool CSnfData::HasSaneRange() const {
    int first = 0, last = 0;
    GetDataRange(&first, &last);
    // C = 0 at the stream's end gives last = -1, which fails the first test; C above 2048 fails
    // the second.
    return first <= last && last < kSnfDataSize;
}

}  // namespace snf
