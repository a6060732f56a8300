#pragma once

// The RIFF/WAVE PCM header: the canonical 44-byte form we write, and the
// checked reading of any PCM WAV file, whose chunks are walked to "data".

#include <array>
#include <cstddef>
#include <cstdint>
#include <functional>

namespace recordings {

inline constexpr std::size_t kWaveHeaderSize = 44;

using WaveHeaderBytes = std::array<uint8_t, kWaveHeaderSize>;

struct WaveFormat {
    uint32_t sampleRate = 11025;
    uint16_t bitsPerSample = 16;
    uint16_t channels = 1;

    uint16_t BlockAlign() const { return static_cast<uint16_t>(channels * bitsPerSample / 8); }
    uint32_t ByteRate() const { return sampleRate * BlockAlign(); }
    // 1 or 2 channels, 8 or 16 bits, a rate above 0.
    bool IsSupported() const;

    friend bool operator==(const WaveFormat&, const WaveFormat&) = default;
};

enum class WaveResult : int32_t {
    Ok = 0,
    OpenFailed,        // the file could not be opened or created
    NotOpen,           // no file open
    NotOpenForWriting, // the format of a file opened for reading cannot change
    TooShort,          // fewer than 44 bytes
    NotRiff,           // no "RIFF" at offset 0
    NotWave,           // no "WAVE" form type at offset 8
    NoFormatChunk,     // no "fmt " chunk before "data"
    BadFormatChunk,    // "fmt " chunk shorter than 16 bytes
    NotPcm,            // format tag other than 1
    BadChannels,       // channels not 1 or 2
    BadSampleRate,     // sample rate 0
    BadBitsPerSample,  // bits per sample not 8 or 16
    BadBlockAlign,     // block align not channels x bits / 8
    BadByteRate,       // byte rate not rate x block align
    NoDataChunk,       // the chunks end before a "data" chunk
    SizeBeyondFile,    // the RIFF size or a chunk size reaches past the end of the file
};

// Short English name of a result, for logs and test output.
const char* WaveResultName(WaveResult result);

// Where the samples of a checked file lie.
struct WaveLayout {
    WaveFormat format;
    uint64_t dataOffset = kWaveHeaderSize;
    uint64_t dataSize = 0;  // whole sample frames only
};

// The canonical header: "RIFF", riffSize, "WAVE", "fmt " (16, tag 1, format), "data", dataSize.
WaveHeaderBytes BuildWaveHeader(const WaveFormat& format, uint32_t riffSize, uint32_t dataSize);

// Reads up to count bytes at offset into dst; returns the bytes read.
using WaveReadAt = std::function<std::size_t(uint64_t offset, uint8_t* dst, std::size_t count)>;

// Checks the header and the chunk chain of a file of fileSize bytes.
// A data size of 0 under the RIFF size of a new file (36) is the mark of a
// writer that never closed its file: its samples run to the end of the file,
// as they do when the data size was capped at 4 GiB - 1 on a larger file.
WaveResult ParseWaveFile(const WaveReadAt& readAt, uint64_t fileSize, WaveLayout& layout);

}  // namespace recordings
