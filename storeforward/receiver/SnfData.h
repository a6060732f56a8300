#pragma once
// One raw flash page of a receiver download (SnfPage, 4224 bytes): 4096
// bytes of a continuous stream of 528-byte recording units, then four
// 32-byte spare records (SnfSpareRecord) whose words A, B, C are protected
// by the NAND check value. Record 2 gives the unit that ends in this page
// and where it ends; record 3 the page flags.
#include <array>
#include <cstddef>
#include <cstdint>

namespace snf {

inline constexpr int kSnfPageSize = 4224;
inline constexpr int kSnfDataSize = 4096;
inline constexpr int kSnfSpareRecords = 4;
inline constexpr int kSnfSpareRecordSize = 32;
inline constexpr int kSnfUnitSize = 528;
// Record 3's flags: the valid data begins at byte 64; the page is the
// partly filled end of the stream and its valid data ends at 2 x C - 1.
inline constexpr uint8_t kSnfFlagDataFrom64 = 0x02;
inline constexpr uint8_t kSnfFlagStreamEnd = 0x80;
inline constexpr int kSnfDataStartWithFlag = 64;

// The three protected words of a spare record, after correction.
struct SnfSpareRecord {
    uint16_t a = 0;
    uint16_t b = 0;
    uint16_t c = 0;
};

// CSnfData: a page taken apart. Needs BuildEccTable() once beforehand.
class CSnfData {
public:
    CSnfData() = default;
    virtual ~CSnfData() = default;

    // Copies the data part and checks the spare records in order. An
    // uncorrectable record makes the page bad: without keepGoing the check
    // stops there (later records are neither checked nor stored).
    bool SetPage(const uint8_t* page, bool keepGoing = false);
    bool IsValid() const { return m_valid; }

    // Inclusive first and last byte of the valid data.
    void GetDataRange(int* first, int* last) const;
    const uint8_t* GetData(int offset) const { return m_data.data() + offset; }
    // The 0-based index of the unit that ends in this page: record 2's
    // 32-bit sequence minus 1, in 32 bits (a sequence of 0 gives 2^32 - 1).
    uint64_t GetRecordIndex() const;
    // 2 x C of record 2: the byte just after that unit.
    int GetRecordEnd() const;
    uint8_t GetFlags() const { return static_cast<uint8_t>(m_spare[3].a & 0xFF); }
    const SnfSpareRecord& Spare(int i) const { return m_spare[static_cast<size_t>(i)]; }

    // The valid range lies inside the data part and is not empty.
    bool HasSaneRange() const;

private:
    bool m_valid = false;
    std::array<uint8_t, kSnfDataSize> m_data{};
    std::array<SnfSpareRecord, kSnfSpareRecords> m_spare{};
};

}  // namespace snf
