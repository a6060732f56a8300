/*
 * Checks BuildWaveHeader against fixed bytes and ParseWaveFile against files put together in
 * memory. Canonical and Append make the images, Put16 and Put32 patch fields at fixed offsets, and
 * Parse serves the image through a read callback, so no disk file is involved. Accepted files are
 * judged by the format, data offset or data size found, damaged ones by the result code.
 */
#include "recordings/WaveHeader.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <functional>
#include <string>
#include <vector>

namespace recordings {
namespace {

using Bytes = std::vector<uint8_t>;

void Put16(Bytes& b, std::size_t at, uint16_t v)
{
    b[at] = static_cast<uint8_t>(v);
    b[at + 1] = static_cast<uint8_t>(v >> 8);
}

void Put32(Bytes& b, std::size_t at, uint32_t v)
{
    for (int i = 0; i < 4; ++i)
        b[at + i] = static_cast<uint8_t>(v >> (8 * i));
}

// Adds a chunk: four id characters, the size low byte first, then that many fill bytes. An odd
// size gets no pad byte here; the caller adds it.
void Append(Bytes& b, const char* id, uint32_t size, uint8_t fill = 0)
{
    b.insert(b.end(), id, id + 4);
    for (int i = 0; i < 4; ++i)
        b.push_back(static_cast<uint8_t>(size >> (8 * i)));
    b.insert(b.end(), size, fill);
}

Bytes Canonical(const WaveFormat& f, uint32_t dataBytes)
{
    const WaveHeaderBytes h = BuildWaveHeader(f, 36 + dataBytes, dataBytes);
    Bytes b(h.begin(), h.end());
    b.insert(b.end(), dataBytes, 0x80);
    return b;
}

WaveResult Parse(const Bytes& file, WaveLayout& layout)
{
    // Near the end it returns fewer bytes than asked for, and past the end none, as a file read
    // would.
    const WaveReadAt readAt = [&file](uint64_t offset, uint8_t* dst, std::size_t count) -> std::size_t {
        if (offset >= file.size())
            return 0;
        const std::size_t n = std::min<std::size_t>(count, file.size() - offset);
        std::memcpy(dst, file.data() + offset, n);
        return n;
    };
    return ParseWaveFile(readAt, file.size(), layout);
}

TEST(WaveHeaderTest, BuildsTheCanonicalHeader)
{
    const WaveHeaderBytes h = BuildWaveHeader({22050, 8, 2}, 1036, 1000);
    // Numbers are little-endian: 1036 = 0x040C, 22050 = 0x5622, byte rate 44100 = 0xAC44, 1000 =
    // 0x03E8. Eight-bit stereo makes a frame of 2 bytes.
    const uint8_t expected[44] = {'R', 'I', 'F', 'F', 0x0C, 0x04, 0, 0, 'W', 'A', 'V', 'E', 'f', 'm', 't', ' ',
                                  16,  0,   0,   0,   1,    0,    2, 0, 0x22, 0x56, 0, 0, 0x44, 0xAC, 0, 0,
                                  2,   0,   8,   0,   'd',  'a',  't', 'a', 0xE8, 0x03, 0, 0};
    EXPECT_EQ(0, std::memcmp(h.data(), expected, 44));
    EXPECT_EQ(44100u, (WaveFormat{22050, 8, 2}.ByteRate()));
}

TEST(WaveHeaderTest, ReadsOwnFilesAndForeignChunks)
{
    WaveLayout layout;
    ASSERT_EQ(WaveResult::Ok, Parse(Canonical({8000, 16, 1}, 16000), layout));
    EXPECT_EQ((WaveFormat{8000, 16, 1}), layout.format);
    EXPECT_EQ(44u, layout.dataOffset);
    EXPECT_EQ(16000u, layout.dataSize);

    // A header alone is an empty recording, not a headerless file.
    ASSERT_EQ(WaveResult::Ok, Parse(Canonical({8000, 8, 1}, 0), layout));
    EXPECT_EQ(0u, layout.dataSize);

    // LIST (odd size, padded) before data, and a trailing chunk that is not samples.
    Bytes f;
    // The RIFF size is 0 until the length is known and is patched at the end; resize makes room
    // for WAVE at byte 8.
    Append(f, "RIFF", 0);
    f.resize(12);
    std::memcpy(&f[8], "WAVE", 4);
    Append(f, "fmt ", 18);
    // The fmt data begins at byte 20: tag, channels, rate, byte rate 11025 x 4, frame size 4,
    // bits. The last two of its 18 bytes stay 0.
    Put16(f, 20, 1);
    Put16(f, 22, 2);
    Put32(f, 24, 11025);
    Put32(f, 28, 44100);
    Put16(f, 32, 4);
    Put16(f, 34, 16);
    Append(f, "LIST", 5, 'x');
    f.push_back(0);
    // The 8 skips the id and size of the data chunk: 52 bytes so far put the samples at 60.
    const std::size_t dataAt = f.size() + 8;
    Append(f, "data", 400, 0x11);
    Append(f, "junk", 4);
    Put32(f, 4, static_cast<uint32_t>(f.size() - 8));
    ASSERT_EQ(WaveResult::Ok, Parse(f, layout));
    EXPECT_EQ((WaveFormat{11025, 16, 2}), layout.format);
    EXPECT_EQ(dataAt, layout.dataOffset);
    EXPECT_EQ(400u, layout.dataSize);
}

TEST(WaveHeaderTest, UnclosedWriterFileRunsToTheEnd)
{
    // What a writer leaves when it never closed: the new-file header, then samples.
    Bytes f = Canonical({8000, 16, 1}, 0);
    // The header still gives a data size of 0 although bytes follow, and 1001 bytes hold 500
    // frames of 2 with one byte left over.
    f.insert(f.end(), 1001, 0x22);
    WaveLayout layout;
    ASSERT_EQ(WaveResult::Ok, Parse(f, layout));
    EXPECT_EQ(1000u, layout.dataSize);  // whole frames only
}

struct BadHeader {
    const char* name;
    std::function<void(Bytes&)> damage;
    WaveResult expected;
};

TEST(WaveHeaderTest, RefusesBadHeaders)
{
    // Offsets are those of a 144-byte canonical file, so the largest sizes that fit are 100 for
    // data and 136 for RIFF; the cases use 101 and 137. In the overflow case 0x80000001 x 2 wraps
    // to 2 in 32 bits and matches the stored byte rate, so a 32-bit product would let it pass.
    const BadHeader cases[] = {
        {"shorter than 44", [](Bytes& f) { f.resize(43); }, WaveResult::TooShort},
        {"empty", [](Bytes& f) { f.clear(); }, WaveResult::TooShort},
        {"not RIFF", [](Bytes& f) { std::memcpy(&f[0], "RIFX", 4); }, WaveResult::NotRiff},
        {"zeros", [](Bytes& f) { std::fill(f.begin(), f.end(), 0); }, WaveResult::NotRiff},
        {"not WAVE", [](Bytes& f) { std::memcpy(&f[8], "AVI ", 4); }, WaveResult::NotWave},
        {"no fmt", [](Bytes& f) { std::memcpy(&f[12], "fmx ", 4); }, WaveResult::NoFormatChunk},
        {"short fmt", [](Bytes& f) { Put32(f, 16, 14); }, WaveResult::BadFormatChunk},
        {"tag 3", [](Bytes& f) { Put16(f, 20, 3); }, WaveResult::NotPcm},
        {"0 channels", [](Bytes& f) { Put16(f, 22, 0); }, WaveResult::BadChannels},
        {"3 channels", [](Bytes& f) { Put16(f, 22, 3); }, WaveResult::BadChannels},
        {"rate 0", [](Bytes& f) { Put32(f, 24, 0); Put32(f, 28, 0); }, WaveResult::BadSampleRate},
        {"24 bits", [](Bytes& f) { Put16(f, 34, 24); }, WaveResult::BadBitsPerSample},
        {"align 0", [](Bytes& f) { Put16(f, 32, 0); }, WaveResult::BadBlockAlign},
        {"byte rate 0", [](Bytes& f) { Put32(f, 28, 0); }, WaveResult::BadByteRate},
        {"byte rate overflows", [](Bytes& f) { Put32(f, 24, 0x80000001u); Put32(f, 28, 2); }, WaveResult::BadByteRate},
        {"data size beyond file", [](Bytes& f) { Put32(f, 40, 101); }, WaveResult::SizeBeyondFile},
        {"RIFF size beyond file", [](Bytes& f) { Put32(f, 4, 137); }, WaveResult::SizeBeyondFile},
        {"fmt size beyond file", [](Bytes& f) { Put32(f, 16, 0x7FFFFFF0u); }, WaveResult::SizeBeyondFile},
        {"no data chunk", [](Bytes& f) { std::memcpy(&f[36], "LIST", 4); Put32(f, 40, 100); }, WaveResult::NoDataChunk},
        {"LIST beyond file before data", [](Bytes& f) { std::memcpy(&f[36], "LIST", 4); Put32(f, 40, 0xFFFFFFF0u); },
         WaveResult::SizeBeyondFile},
    };
    for (const BadHeader& c : cases) {
        Bytes f = Canonical({8000, 16, 1}, 100);
        c.damage(f);
        WaveLayout layout;
        // Comparing names makes a failure print in words.
        EXPECT_EQ(WaveResultName(c.expected), std::string(WaveResultName(Parse(f, layout)))) << c.name;
    }
}

}  // namespace
}  // namespace recordings
