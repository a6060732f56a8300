/*
 * Builds the fixed header of a PCM WAV file and finds the format and the sample data in an
 * existing one. ParseWaveFile reads through a caller's function at given offsets, walks the chunks
 * and has CheckFormatChunk verify the format before it accepts any data. Sizes from the file are
 * checked against the real file size before they are used. The functions keep no state between
 * calls, and numbers are put together byte by byte, so the byte order of the machine does not
 * matter.
 */
#include "recordings/WaveHeader.h"

#include <cstring>

namespace recordings {

namespace {

// A RIFF size leaves out the 8 bytes of its own id and size field. This is the value for a header
// with no data after it, which ParseWaveFile uses to recognise a file whose sizes were not filled
// in.
constexpr uint32_t kNewFileRiffSize = kWaveHeaderSize - 8;
constexpr uint32_t kSizeCap = 0xFFFFFFFFu;
constexpr uint32_t kFormatChunkSize = 16;

// Low byte first: 0x1234 is stored as 34 12.
void Put16(uint8_t* p, uint16_t v)
{
    p[0] = static_cast<uint8_t>(v);
    p[1] = static_cast<uint8_t>(v >> 8);
}

void Put32(uint8_t* p, uint32_t v)
{
    for (int i = 0; i < 4; ++i)
        p[i] = static_cast<uint8_t>(v >> (8 * i));
}

uint16_t Get16(const uint8_t* p) { return static_cast<uint16_t>(p[0] | (p[1] << 8)); }

uint32_t Get32(const uint8_t* p)
{
    // The bytes are widened to unsigned before the shift; a top byte of 0x80 or more would
    // otherwise reach the sign bit of an int.
    return static_cast<uint32_t>(p[0]) | (static_cast<uint32_t>(p[1]) << 8) | (static_cast<uint32_t>(p[2]) << 16) |
           (static_cast<uint32_t>(p[3]) << 24);
}

bool IsId(const uint8_t* p, const char* id) { return std::memcmp(p, id, 4) == 0; }

bool ReadExactly(const WaveReadAt& readAt, uint64_t offset, uint8_t* dst, std::size_t count)
{
    return readAt(offset, dst, count) == count;
}

// Needs 16 readable bytes at fmt. Fields are stored in format before they are checked, so it holds
// usable values only when the result is Ok.
WaveResult CheckFormatChunk(const uint8_t* fmt, WaveFormat& format)
{
    if (Get16(fmt) != 1)
        return WaveResult::NotPcm;
    format.channels = Get16(fmt + 2);
    format.sampleRate = Get32(fmt + 4);
    const uint32_t byteRate = Get32(fmt + 8);
    const uint16_t blockAlign = Get16(fmt + 12);
    format.bitsPerSample = Get16(fmt + 14);
    if (format.channels != 1 && format.channels != 2)
        return WaveResult::BadChannels;
    if (format.sampleRate == 0)
        return WaveResult::BadSampleRate;
    if (format.bitsPerSample != 8 && format.bitsPerSample != 16)
        return WaveResult::BadBitsPerSample;
    if (blockAlign != format.BlockAlign())
        return WaveResult::BadBlockAlign;
    // Compared in 64 bits: a rate of 1073741824 with 4-byte blocks would wrap to 0 in 32 bits and
    // match a byte rate of 0.
    if (static_cast<uint64_t>(byteRate) != static_cast<uint64_t>(format.sampleRate) * blockAlign)
        return WaveResult::BadByteRate;
    return WaveResult::Ok;
}

}  // namespace

bool WaveFormat::IsSupported() const
{
    // The last condition makes sure that the byte rate fits its 32-bit header field.
    return (channels == 1 || channels == 2) && (bitsPerSample == 8 || bitsPerSample == 16) && sampleRate > 0 &&
           static_cast<uint64_t>(sampleRate) * BlockAlign() <= kSizeCap;
}

const char* WaveResultName(WaveResult result)
{
    switch (result) {
    case WaveResult::Ok: return "ok";
    case WaveResult::OpenFailed: return "open failed";
    case WaveResult::NotOpen: return "not open";
    case WaveResult::NotOpenForWriting: return "not open for writing";
    case WaveResult::TooShort: return "shorter than a WAV header";
    case WaveResult::NotRiff: return "not a RIFF file";
    case WaveResult::NotWave: return "not a WAVE file";
    case WaveResult::NoFormatChunk: return "no format chunk";
    case WaveResult::BadFormatChunk: return "format chunk too short";
    case WaveResult::NotPcm: return "not PCM";
    case WaveResult::BadChannels: return "unsupported channel count";
    case WaveResult::BadSampleRate: return "sample rate 0";
    case WaveResult::BadBitsPerSample: return "unsupported bits per sample";
    case WaveResult::BadBlockAlign: return "wrong block align";
    case WaveResult::BadByteRate: return "wrong byte rate";
    case WaveResult::NoDataChunk: return "no data chunk";
    case WaveResult::SizeBeyondFile: return "size beyond the end of the file";
    }
    return "unknown";
}

// The sizes are written as given, so the caller must keep them in step with the data. Samples
// follow directly after the data size, at byte 44.
WaveHeaderBytes BuildWaveHeader(const WaveFormat& format, uint32_t riffSize, uint32_t dataSize)
{
    WaveHeaderBytes h{};
    std::memcpy(&h[0], "RIFF", 4);
    Put32(&h[4], riffSize);
    std::memcpy(&h[8], "WAVE", 4);
    std::memcpy(&h[12], "fmt ", 4);
    Put32(&h[16], kFormatChunkSize);
    Put16(&h[20], 1);
    Put16(&h[22], format.channels);
    Put32(&h[24], format.sampleRate);
    Put32(&h[28], format.ByteRate());
    Put16(&h[32], format.BlockAlign());
    Put16(&h[34], format.bitsPerSample);
    std::memcpy(&h[36], "data", 4);
    Put32(&h[40], dataSize);
    return h;
}

// Fills layout only when it returns Ok; on failure the caller's layout is unchanged.
WaveResult ParseWaveFile(const WaveReadAt& readAt, uint64_t fileSize, WaveLayout& layout)
{
    if (fileSize < kWaveHeaderSize)
        return WaveResult::TooShort;
    uint8_t riff[12];
    if (!ReadExactly(readAt, 0, riff, sizeof riff))
        return WaveResult::TooShort;
    if (!IsId(riff, "RIFF"))
        return WaveResult::NotRiff;
    if (!IsId(riff + 8, "WAVE"))
        return WaveResult::NotWave;
    const uint32_t riffSize = Get32(riff + 4);
    // A RIFF size below the file's is accepted, so extra bytes at the end do no harm. The largest
    // 32-bit value is let through because it can stand for a size that did not fit.
    if (riffSize > fileSize - 8 && riffSize != kSizeCap)
        return WaveResult::SizeBeyondFile;

    WaveFormat format;
    bool haveFormat = false;
    uint64_t offset = 12;
    // Every step moves at least 8 bytes on, so the walk ends at the file's end.
    while (offset + 8 <= fileSize) {
        uint8_t chunk[8];
        if (!ReadExactly(readAt, offset, chunk, sizeof chunk))
            break;
        const uint32_t size = Get32(chunk + 4);
        const uint64_t body = offset + 8;
        // Cannot wrap, as the loop condition has made sure that the chunk's 8 header bytes lie
        // within the file.
        const uint64_t rest = fileSize - body;
        if (IsId(chunk, "data")) {
            if (!haveFormat)
                return WaveResult::NoFormatChunk;
            uint64_t dataSize = size;
            // Two sizes mean the rest of the file: 0 with the RIFF size of a new file, and the
            // 32-bit cap with more than that behind it. With data starting at byte 44 of a
            // 10044-byte file, the first case gives 10000. A size of 0 with another RIFF size is
            // simply empty data.
            if ((size == 0 && riffSize == kNewFileRiffSize) || (size == kSizeCap && rest > size))
                dataSize = rest;
            else if (dataSize > rest)
                return WaveResult::SizeBeyondFile;
            layout.format = format;
            layout.dataOffset = body;
            // Drops an incomplete last frame: 10001 bytes in blocks of 4 become 10000.
            layout.dataSize = dataSize - dataSize % format.BlockAlign();
            return WaveResult::Ok;
        }
        if (size > rest)
            return WaveResult::SizeBeyondFile;
        if (IsId(chunk, "fmt ")) {
            // A longer format chunk is accepted; its first 16 bytes are read and the walk skips
            // the others.
            if (size < kFormatChunkSize)
                return WaveResult::BadFormatChunk;
            uint8_t fmt[kFormatChunkSize];
            if (!ReadExactly(readAt, body, fmt, sizeof fmt))
                return WaveResult::BadFormatChunk;
            if (const WaveResult r = CheckFormatChunk(fmt, format); r != WaveResult::Ok)
                return r;
            haveFormat = true;
        }
        // Chunks are padded to an even length.
        offset = body + size + (size & 1u);
    }
    // Also reached when a chunk header could not be read, so the answer depends on whether a valid
    // format was seen before.
    return haveFormat ? WaveResult::NoDataChunk : WaveResult::NoFormatChunk;
}

}  // namespace recordings
