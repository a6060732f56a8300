#pragma once

// The 528-byte recording page, its trailer and check bytes, the format byte,
// page status bits and the page arithmetic that turns pages into playing time.

#include <array>
#include <cstdint>
#include <span>

namespace recordings {

inline constexpr std::size_t kPageSize = 528;
inline constexpr std::size_t kPayloadSize = 512;
inline constexpr std::size_t kTrailerOffset = 512;
// Largest output of one page: 4-bit codes to 16-bit mono, 1021 samples.
inline constexpr std::size_t kMaxDecodedBytes = 2042;

using RecordingPage = std::array<uint8_t, kPageSize>;
using PageBytes = std::span<const uint8_t, kPageSize>;

// Seconds-resolution date-time packed into 32 bits; the year counts from 2000.
struct PackedDateTime {
    uint32_t value = 0;

    constexpr int Year() const { return 2000 + static_cast<int>(value >> 26); }
    constexpr int Month() const { return static_cast<int>((value >> 22) & 0x0F); }
    constexpr int Day() const { return static_cast<int>((value >> 17) & 0x1F); }
    constexpr int Hour() const { return static_cast<int>((value >> 12) & 0x1F); }
    constexpr int Minute() const { return static_cast<int>((value >> 6) & 0x3F); }
    constexpr int Second() const { return static_cast<int>(value & 0x3F); }

    // Only the month and the day are tested; the other fields are taken as they are.
    constexpr bool IsValid() const { return Month() >= 1 && Month() <= 12 && Day() != 0; }

    // Fields are masked to their widths; year is the full year (2000..2063).
    static constexpr PackedDateTime Make(int year, int month, int day, int hour, int minute, int second)
    {
        const auto field = [](int v, uint32_t mask, int shift) {
            return (static_cast<uint32_t>(v) & mask) << shift;
        };
        return PackedDateTime{field(year - 2000, 0x3F, 26) | field(month, 0x0F, 22) | field(day, 0x1F, 17) |
                              field(hour, 0x1F, 12) | field(minute, 0x3F, 6) | field(second, 0x3F, 0)};
    }

    friend constexpr bool operator==(PackedDateTime, PackedDateTime) = default;
};

// A calendar date-time as plain fields. An invalid packed value maps to the
// zero date-time, 30 December 1899 00:00:00, which counts as a valid date.
struct DateTimeFields {
    int year = 1899;
    int month = 12;
    int day = 30;
    int hour = 0;
    int minute = 0;
    int second = 0;

    friend constexpr bool operator==(const DateTimeFields&, const DateTimeFields&) = default;
};

DateTimeFields ToDateTimeFields(PackedDateTime packed);

// Sample rate, bits per sample and channel count of a recording.
struct FormatByte {
    uint8_t value = 0;

    uint32_t SampleRate() const;
    // 4, 8 or 16; 0 for the codes 4..7, which name no width.
    int BitsPerSample() const;
    int Channels() const { return (value & 0x20) ? 2 : 1; }
    bool IsSupported() const { return BitsPerSample() != 0; }

    // rate one of 8000/11025/16000/22050, bits 4/8/16, channels 1/2; others give code 0 for that field.
    static FormatByte Make(uint32_t sampleRate, int bitsPerSample, int channels);

    friend constexpr bool operator==(FormatByte, FormatByte) = default;
};

// The coding variant behind a model code; the page decoder picks its rules by it.
enum class DecoderKind : uint8_t {
    Kind3 = 3,     // adaptive, to 16-bit PCM (no model code uses it)
    Kind4 = 4,     // adaptive, to 16-bit PCM
    Kind5 = 5,     // 8-bit unsigned PCM
    Kind6 = 6,     // adaptive, to 16-bit PCM
    Carrier = 31,  // payload carries the pages of another recording
};

// Device family behind a model code; selects the device name prefix.
enum class ModelType : uint8_t {
    Unknown = 0,
    V2 = 1,
    V3 = 2,
    T2 = 3,
    V2U = 4,
    V4 = 5,
    V3C = 6,
    W2P = 7,
    Q1 = 8,
    V5 = 9,
    Q2 = 10,
};

// The 16 trailer bytes at offset 512 of a page, little-endian.
struct PageTrailer {
    uint16_t recordingNumber = 0;
    uint16_t serial = 0;
    PackedDateTime startTime;
    uint32_t sequence = 0;
    FormatByte format;
    uint8_t model = 0;
    uint8_t trailerSum = 0;  // byte 526
    uint8_t pageCheck = 0;   // byte 527

    static PageTrailer Read(PageBytes page);
    // Writes bytes 512..525 only; SealPage computes the two check bytes.
    void WriteFields(std::span<uint8_t, kPageSize> page) const;
};

// PageStatus: result of every page check. 0 or Validated alone means a good page;
// any value with Bad set is a bad one.
using PageStatus = uint32_t;
namespace page_status {
inline constexpr PageStatus Bad = 0x80000000u;
inline constexpr PageStatus SerialDiffers = 0x00000001u;
inline constexpr PageStatus RecordingDiffers = 0x00000002u;
inline constexpr PageStatus SequenceGap = 0x00000004u;
inline constexpr PageStatus SumsWrong = 0x00000008u;
inline constexpr PageStatus StartTimeWrong = 0x00000010u;
inline constexpr PageStatus Validated = 0x04000000u;
}  // namespace page_status

inline constexpr bool IsPageStatusBad(PageStatus s) { return (s & page_status::Bad) != 0; }

// 8-bit sum of bytes 512..525.
uint8_t ComputeTrailerSum(PageBytes page);
// XOR of bytes 512..524: also the seed of the payload scrambling.
uint8_t ComputeTrailerXor(PageBytes page);
// (XOR of 512..524) + 8-bit sum of 0..526, modulo 256.
uint8_t ComputePageCheck(PageBytes page);
// Sets bytes 526 and 527 from the rest of the page.
void SealPage(std::span<uint8_t, kPageSize> page);

// 0, or Bad|SumsWrong when byte 526 or 527 is wrong.
PageStatus CheckPageSums(PageBytes page);
bool IsPageDateValid(PageBytes page);

// How a recording's pages decode: the header's format and decoder kind.
struct RecordingFormat {
    uint32_t sampleRate = 8000;
    int bitsPerSample = 8;  // 4, 8 or 16; 0 when the format byte names no width
    int outputWidth = 16;   // 8 or 16: width of the decoded samples
    int channels = 1;
    DecoderKind kind = DecoderKind::Kind4;

    bool IsSupported() const;
};

// Sets rate, bits per sample and channel count; leaves width and kind alone.
void ApplyFormatByte(RecordingFormat& format, FormatByte byte);
// Sets the kind and what follows from it (after ApplyFormatByte): kind 5
// decodes 4- and 8-bit data to 8 bits; a carrier is 8-bit, 8000 Hz, mono,
// 8-bit output; everything else decodes to 16 bits.
void ApplyDecoderKind(RecordingFormat& format, DecoderKind kind);

// What a page is checked against: the recording header and the expected sequence.
struct RecordingHeader {
    uint16_t recordingNumber = 0;
    uint16_t serial = 0;
    PackedDateTime startTime;
    uint32_t expectedSequence = 0;
    RecordingFormat format;
    double gain = 1.0;
};

// Index page: Validated plus sums, or Bad|Validated|StartTimeWrong plus sums on
// an invalid start time. Other page: Validated, or Bad|Validated|RecordingDiffers,
// plus serial, start time and sums; the sequence is not compared.
PageStatus ValidatePage(PageBytes page, bool indexPage, const RecordingHeader& header);
// Against the header with the sequence check, without the Validated marker.
PageStatus CheckPage(PageBytes page, const RecordingHeader& header);

// Samples per channel in one page, counted as the decoder emits them; 0 for a
// format that decodes to nothing.
int SamplesPerPage(const RecordingFormat& format);
// Playing time of a number of pages, truncated to whole milliseconds; 0 for an unsupported format.
int64_t PagesToMs(int64_t pages, const RecordingFormat& format);
// The page a time falls in, rounded to the nearest page; 0 for an unsupported format.
int64_t MsToPage(int64_t ms, const RecordingFormat& format);

}  // namespace recordings
