#pragma once
// Hamming check values of the SmartMedia kind over the three data words of a
// NAND spare record, and single-bit correction of those words.
//
// The low bytes and the high bytes of the three words form two independent
// byte lanes; each lane has its own column and line parities.
#include <array>
#include <cstdint>

namespace nandecc {

// Layout of one 32-byte spare record: three little-endian data words and
// the two little-endian words of the stored check value.
constexpr int kSpareRecordSize = 32;
constexpr int kSpareDataOffset = 4;
constexpr int kSpareEccOffset = 22;

// Results of CorrectEcc and CheckSpareRecord.
constexpr int kEccOk = 0;
constexpr int kEccCorrected = 1;
constexpr int kEccStoredValueWrong = 2;
constexpr int kEccUncorrectable = -1;

// The 256-entry byte table: bits 0-5 are the column parities CP0..CP5 of the
// byte, bit 6 is set when the byte has an odd number of one bits.
const std::array<uint16_t, 256>& EccByteTable();

}  // namespace nandecc

// Builds the 64 K word table; call once before any other function below.
void BuildEccTable();

// w01 holds W0 in its low half and W1 in its high half.
void ComputeEcc(uint32_t w01, uint16_t w2, uint16_t ecc[2]);

// data = W0 | W1 << 16 | W2 << 32. Returns one of the kEcc* results; a
// corrected bit is flipped in data, and a wrong stored value is replaced by
// the computed one.
int CorrectEcc(uint64_t& data, uint16_t stored[2], const uint16_t computed[2]);

// Checks one spare record (kSpareRecordSize bytes) without changing it;
// data receives its three words, corrected when possible.
int CheckSpareRecord(const uint8_t* record, uint64_t& data);
