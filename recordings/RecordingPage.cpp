/*
 * Reads, writes and checks the fixed-size pages of a recording, and converts between page counts
 * and playing time. Trailer fields pass through the little-endian helpers. The sums build on one
 * another: the page check covers the trailer sum, so sealing and checking both go through the same
 * Compute functions. CheckPage and ValidatePage combine those sums with a comparison of the
 * trailer against the header and return the findings as status bits. The time functions both rest
 * on SamplesPerPage, which needs a format already filled in by ApplyFormatByte and then
 * ApplyDecoderKind.
 */
#include "recordings/RecordingPage.h"

namespace recordings {

namespace {

constexpr uint32_t kSampleRates[4] = {8000, 11025, 16000, 22050};
// Codes 2 and 3 both mean 16 bits; the zeros make FormatByte::IsSupported and
// RecordingFormat::IsSupported fail.
constexpr int kBitsByCode[8] = {4, 8, 16, 16, 0, 0, 0, 0};

uint16_t ReadU16(PageBytes page, std::size_t at)
{
    return static_cast<uint16_t>(page[at] | (page[at + 1] << 8));
}

uint32_t ReadU32(PageBytes page, std::size_t at)
{
    // Each byte is widened to unsigned before shifting; a plain uint8_t would promote to int, and
    // a high byte of 0x80 or more shifted by 24 would reach the sign bit.
    return static_cast<uint32_t>(page[at]) | (static_cast<uint32_t>(page[at + 1]) << 8) |
           (static_cast<uint32_t>(page[at + 2]) << 16) | (static_cast<uint32_t>(page[at + 3]) << 24);
}

void WriteU16(std::span<uint8_t, kPageSize> page, std::size_t at, uint16_t v)
{
    page[at] = static_cast<uint8_t>(v);
    page[at + 1] = static_cast<uint8_t>(v >> 8);
}

void WriteU32(std::span<uint8_t, kPageSize> page, std::size_t at, uint32_t v)
{
    for (int i = 0; i < 4; ++i)
        page[at + i] = static_cast<uint8_t>(v >> (8 * i));
}

// The range includes both ends, unlike the usual half-open form, so 512, 525 covers 14 bytes.
uint8_t Sum(PageBytes page, std::size_t from, std::size_t to)
{
    unsigned sum = 0;
    for (std::size_t i = from; i <= to; ++i)
        sum += page[i];
    return static_cast<uint8_t>(sum);
}

}  // namespace

DateTimeFields ToDateTimeFields(PackedDateTime packed)
{
    if (!packed.IsValid())
        return DateTimeFields{};
    return DateTimeFields{packed.Year(), packed.Month(), packed.Day(), packed.Hour(), packed.Minute(), packed.Second()};
}

uint32_t FormatByte::SampleRate() const { return kSampleRates[value & 0x03]; }

int FormatByte::BitsPerSample() const { return kBitsByCode[(value >> 2) & 0x07]; }

// Builds the byte from rate index, width code and stereo bit: 16000 Hz, 16 bits, 2 channels gives
// 2 | 8 | 0x20 = 0x2A. Since 16 bits is written as code 2, a byte read with code 3 does not come
// back unchanged.
FormatByte FormatByte::Make(uint32_t sampleRate, int bitsPerSample, int channels)
{
    uint8_t v = 0;
    for (uint8_t i = 0; i < 4; ++i)
        if (kSampleRates[i] == sampleRate)
            v = i;
    if (bitsPerSample == 8)
        v |= 1 << 2;
    else if (bitsPerSample == 16)
        v |= 2 << 2;
    if (channels == 2)
        v |= 0x20;
    return FormatByte{v};
}

PageTrailer PageTrailer::Read(PageBytes page)
{
    PageTrailer t;
    t.recordingNumber = ReadU16(page, 512);
    t.serial = ReadU16(page, 514);
    t.startTime = PackedDateTime{ReadU32(page, 516)};
    t.sequence = ReadU32(page, 520);
    t.format = FormatByte{page[524]};
    t.model = page[525];
    t.trailerSum = page[526];
    t.pageCheck = page[527];
    return t;
}

void PageTrailer::WriteFields(std::span<uint8_t, kPageSize> page) const
{
    WriteU16(page, 512, recordingNumber);
    WriteU16(page, 514, serial);
    WriteU32(page, 516, startTime.value);
    WriteU32(page, 520, sequence);
    page[524] = format.value;
    page[525] = model;
}

uint8_t ComputeTrailerSum(PageBytes page) { return Sum(page, 512, 525); }

uint8_t ComputeTrailerXor(PageBytes page)
{
    uint8_t x = 0;
    for (std::size_t i = 512; i <= 524; ++i)
        x ^= page[i];
    return x;
}

// The sum runs through byte 526, so the result holds only once the trailer sum is in place.
uint8_t ComputePageCheck(PageBytes page)
{
    return static_cast<uint8_t>(ComputeTrailerXor(page) + Sum(page, 0, 526));
}

void SealPage(std::span<uint8_t, kPageSize> page)
{
    // This must come first, because the page check on the next line adds byte 526 in.
    page[526] = ComputeTrailerSum(page);
    page[527] = ComputePageCheck(page);
}

PageStatus CheckPageSums(PageBytes page)
{
    if (page[526] != ComputeTrailerSum(page) || page[527] != ComputePageCheck(page))
        return page_status::Bad | page_status::SumsWrong;
    return 0;
}

bool IsPageDateValid(PageBytes page) { return PackedDateTime{ReadU32(page, 516)}.IsValid(); }

bool RecordingFormat::IsSupported() const
{
    const bool bitsOk = bitsPerSample == 4 || bitsPerSample == 8 || bitsPerSample == 16;
    const bool widthOk = outputWidth == 8 || outputWidth == 16;
    return bitsOk && widthOk && (channels == 1 || channels == 2) && sampleRate > 0;
}

void ApplyFormatByte(RecordingFormat& format, FormatByte byte)
{
    format.sampleRate = byte.SampleRate();
    format.bitsPerSample = byte.BitsPerSample();
    format.channels = byte.Channels();
}

// Kind5 looks at bitsPerSample, so the format byte must already be applied; Carrier overwrites
// whatever that byte said about rate, width and channels.
void ApplyDecoderKind(RecordingFormat& format, DecoderKind kind)
{
    format.kind = kind;
    switch (kind) {
    case DecoderKind::Kind5:
        // 16-bit pages of this kind decode to 16-bit samples like any other.
        format.outputWidth = format.bitsPerSample == 16 ? 16 : 8;
        break;
    case DecoderKind::Carrier:
        format.bitsPerSample = 8;
        format.outputWidth = 8;
        format.sampleRate = 8000;
        format.channels = 1;
        break;
    default:
        format.outputWidth = 16;
        break;
    }
}

namespace {

PageStatus CompareIdentity(const PageTrailer& t, const RecordingHeader& header)
{
    PageStatus s = 0;
    if (t.serial != header.serial)
        s |= page_status::Bad | page_status::SerialDiffers;
    // Matching the header is not enough: if both hold the same invalid date, the page is still
    // bad.
    if (t.startTime != header.startTime || !t.startTime.IsValid())
        s |= page_status::Bad | page_status::StartTimeWrong;
    return s;
}

}  // namespace

PageStatus ValidatePage(PageBytes page, bool indexPage, const RecordingHeader& header)
{
    const PageTrailer t = PageTrailer::Read(page);
    PageStatus s = page_status::Validated | CheckPageSums(page);
    // An index page is not compared with the header at all; its start time only has to be a valid
    // date.
    if (indexPage) {
        if (!t.startTime.IsValid())
            s |= page_status::Bad | page_status::StartTimeWrong;
        return s;
    }
    if (t.recordingNumber != header.recordingNumber)
        s |= page_status::Bad | page_status::RecordingDiffers;
    return s | CompareIdentity(t, header);
}

PageStatus CheckPage(PageBytes page, const RecordingHeader& header)
{
    const PageTrailer t = PageTrailer::Read(page);
    PageStatus s = CheckPageSums(page) | CompareIdentity(t, header);
    if (t.recordingNumber != header.recordingNumber)
        s |= page_status::Bad | page_status::RecordingDiffers;
    if (t.sequence != header.expectedSequence)
        s |= page_status::Bad | page_status::SequenceGap;
    return s;
}

// With equal widths the payload is plain samples: 16-bit mono gives 512 / 2 = 256. Otherwise the
// initial value is stored at full width and the rest as codes: 4-bit stereo to 16 bits gives (512
// - 4) * 2 / 2 + 1 = 509 per channel.
int SamplesPerPage(const RecordingFormat& format)
{
    if (!format.IsSupported())
        return 0;
    const int bits = format.bitsPerSample;
    const int width = format.outputWidth;
    const int ch = format.channels;
    if (bits == width)
        return static_cast<int>(kPayloadSize) / (width / 8) / ch;
    // Initial values take width/8 bytes per channel and yield one sample each.
    return (static_cast<int>(kPayloadSize) - ch * width / 8) * (8 / bits) / ch + 1;
}

int64_t PagesToMs(int64_t pages, const RecordingFormat& format)
{
    const int64_t spp = SamplesPerPage(format);
    if (spp == 0)
        return 0;
    // Multiplying before dividing keeps the fraction of a page's duration: 8 pages of 1021 samples
    // at 8000 Hz give 1021 ms, not 8 times a truncated 127.
    return pages * spp * 1000 / static_cast<int64_t>(format.sampleRate);
}

int64_t MsToPage(int64_t ms, const RecordingFormat& format)
{
    // The same count per page as PagesToMs, so that a seek lands where the time says.
    const int64_t spp = SamplesPerPage(format);
    if (spp == 0)
        return 0;
    const int64_t samples = ms * static_cast<int64_t>(format.sampleRate) / 1000;
    // Adding half a page rounds to nearest: 1000 ms at 8000 Hz is 8000 samples, and (8000 + 510) /
    // 1021 = 8.
    return (samples + spp / 2) / spp;
}

}  // namespace recordings
