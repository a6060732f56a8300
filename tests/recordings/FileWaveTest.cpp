/*
 * Runs CFileWave on real files in a temporary folder, first as writer and then as reader. A writer
 * is opened, given a format, fed samples and closed. The raw bytes are then checked at their fixed
 * header offsets, since the sizes are final after the close. The reading tests take headers from
 * BuildWaveHeader, damage one aspect at a time and compare the file before and after.
 */
#include "recordings/FileWave.h"

#include <gtest/gtest.h>

#include <cstring>
#include <vector>

#include "tests/recordings/RecordingTestFiles.h"

namespace recordings {
namespace {

using test::ReadBytes;
using test::TempFolder;
using test::WriteBytes;

// Little-endian. The top byte is widened to unsigned before the shift, since 128 or more shifted
// by 24 would not fit the int it promotes to. There is no bounds check, so callers assert the file
// size first.
uint32_t Get32(const std::vector<uint8_t>& b, std::size_t at)
{
    return b[at] | (b[at + 1] << 8) | (b[at + 2] << 16) | (static_cast<uint32_t>(b[at + 3]) << 24);
}

TEST(FileWaveTest, WriterPatchesSizesAtClose)
{
    TempFolder dir;
    const std::string path = dir / "out.wav";
    {
        CFileWave wav;
        ASSERT_EQ(WaveResult::Ok, wav.Open(path, WaveAccess::Write));
        ASSERT_EQ(WaveResult::Ok, wav.SetFormat(8000, 16, 1));
        const std::vector<uint8_t> samples(16000, 0x5A);
        ASSERT_TRUE(wav.Write(samples.data(), 6000));
        uint32_t written = 0;
        EXPECT_TRUE(wav.GetWriteResult(written));
        EXPECT_EQ(6000u, written);
        ASSERT_TRUE(wav.Write(samples.data(), 10000));
        // 6000 + 10000 bytes at 8000 x 2 x 1 bytes a second make one second, known before the
        // close.
        EXPECT_DOUBLE_EQ(1.0, wav.GetDuration());
        wav.Close();
    }
    const std::vector<uint8_t> file = ReadBytes(path);
    ASSERT_EQ(16044u, file.size());
    // The RIFF size leaves out the first 8 bytes of the file: 16044 - 8.
    EXPECT_EQ(16036u, Get32(file, 4));
    EXPECT_EQ(16000u, Get32(file, 28));  // byte rate
    EXPECT_EQ(2u, file[32]);             // block align
    EXPECT_EQ(16000u, Get32(file, 40));

    CFileWave reader;
    ASSERT_EQ(WaveResult::Ok, reader.Open(path, WaveAccess::Read));
    uint32_t rate = 0;
    uint16_t bits = 0, channels = 0;
    reader.GetFormat(rate, bits, channels);
    EXPECT_EQ(8000u, rate);
    EXPECT_EQ(16, bits);
    EXPECT_EQ(1, channels);
    EXPECT_DOUBLE_EQ(1.0, reader.GetDuration());
    EXPECT_EQ(1, reader.GetDurationSeconds());
    // Larger than the data, so the count returned shows that reading stops after 16000 bytes.
    std::vector<uint8_t> back(20000);
    EXPECT_EQ(16000u, reader.Read(back.data(), 20000));
    EXPECT_EQ(0x5A, back[15999]);
    EXPECT_EQ(0u, reader.Read(back.data(), 1));
}

TEST(FileWaveTest, SetFormatKeepsPositionAndRefusesWhatReadersRefuse)
{
    TempFolder dir;
    const std::string path = dir / "st.wav";
    CFileWave wav;
    ASSERT_EQ(WaveResult::Ok, wav.Open(path, WaveAccess::Write));
    const uint8_t four[4] = {1, 2, 3, 4};
    wav.Write(four, 4);
    // Four bytes are already written. The header update must put the write position back, or the
    // next four would not follow them at offset 48.
    ASSERT_EQ(WaveResult::Ok, wav.SetFormat(22050, 8, 2));
    EXPECT_EQ(44100u, wav.GetFormat().ByteRate());
    EXPECT_EQ(2, wav.GetFormat().BlockAlign());
    // A refused format leaves the accepted one in force: the closed file still holds the byte rate
    // 44100.
    EXPECT_EQ(WaveResult::BadChannels, wav.SetFormat(8000, 16, 0));
    EXPECT_EQ(WaveResult::BadSampleRate, wav.SetFormat(0, 16, 1));
    EXPECT_EQ(WaveResult::BadBitsPerSample, wav.SetFormat(8000, 12, 1));
    wav.Write(four, 4);
    wav.Close();
    const std::vector<uint8_t> file = ReadBytes(path);
    ASSERT_EQ(52u, file.size());
    EXPECT_EQ(44100u, Get32(file, 28));
    EXPECT_EQ(8u, Get32(file, 40));
    EXPECT_EQ(0, std::memcmp(&file[44], "\1\2\3\4\1\2\3\4", 8));
}

TEST(FileWaveTest, WriteAndTruncateEndsTheFile)
{
    TempFolder dir;
    const std::string path = dir / "t.wav";
    CFileWave wav;
    ASSERT_EQ(WaveResult::Ok, wav.Open(path, WaveAccess::Write));
    const std::vector<uint8_t> samples(100, 7);
    wav.Write(samples.data(), 100);
    // 100 + 10 data bytes, and with the 44-byte header a file of 154.
    wav.WriteAndTruncate(samples.data(), 10);
    EXPECT_EQ(110u, wav.GetDataSize());
    wav.Close();
    EXPECT_EQ(154u, ReadBytes(path).size());
}

TEST(FileWaveTest, ReaderLeavesFilesUnchanged)
{
    TempFolder dir;
    // A header alone: an empty conversion output, read as zero samples.
    const WaveHeaderBytes h = BuildWaveHeader({8000, 8, 1}, 36, 0);
    const std::string empty = dir / "empty.wav";
    WriteBytes(empty, h);
    {
        CFileWave wav;
        ASSERT_EQ(WaveResult::Ok, wav.Open(empty, WaveAccess::Read));
        EXPECT_EQ(0.0, wav.GetDuration());
        uint8_t b[4];
        EXPECT_EQ(0u, wav.Read(b, 4));
        EXPECT_EQ(WaveResult::NotOpenForWriting, wav.SetFormat(8000, 16, 1));
    }
    // Compared after the reader is destroyed, so a header patched at close would show.
    EXPECT_EQ(std::vector<uint8_t>(h.begin(), h.end()), ReadBytes(empty));

    struct Case {
        std::vector<uint8_t> bytes;
        WaveResult expected;
    };
    std::vector<uint8_t> zeroRate(h.begin(), h.end());
    // 8000 is 0x1F40, so clearing two low bytes zeroes the sample rate at 24 and the byte rate at
    // 28.
    zeroRate[24] = zeroRate[25] = zeroRate[28] = zeroRate[29] = 0;
    std::vector<uint8_t> bigData(h.begin(), h.end());
    // Second byte of the data size: 256 bytes claimed, none present.
    bigData[41] = 1;
    const Case cases[] = {
        {std::vector<uint8_t>(h.begin(), h.begin() + 43), WaveResult::TooShort},
        {std::vector<uint8_t>(44, 0), WaveResult::NotRiff},
        {zeroRate, WaveResult::BadSampleRate},
        {bigData, WaveResult::SizeBeyondFile},
    };
    for (const Case& c : cases) {
        const std::string path = dir / "bad.wav";
        WriteBytes(path, c.bytes);
        CFileWave wav;
        EXPECT_EQ(c.expected, wav.Open(path, WaveAccess::Read));
        EXPECT_FALSE(wav.IsOpen());
        EXPECT_EQ(0, wav.GetDurationSeconds());
        wav.Close();
        EXPECT_EQ(c.bytes, ReadBytes(path));
    }

    CFileWave missing;
    CFileException error;
    EXPECT_EQ(WaveResult::OpenFailed, missing.Open(dir / "none.wav", WaveAccess::Read, &error));
    EXPECT_EQ(CFileException::fileNotFound, error.m_cause);
}

TEST(FileWaveTest, ReadStopsAtTheEndOfTheDataChunk)
{
    TempFolder dir;
    const std::string path = dir / "tail.wav";
    // The RIFF size counts the 6 data bytes and the 12-byte chunk behind them.
    const WaveHeaderBytes h = BuildWaveHeader({8000, 16, 1}, 36 + 6 + 12, 6);
    std::vector<uint8_t> file(h.begin(), h.end());
    for (int v : {1, 2, 3, 4, 5, 6})
        file.push_back(static_cast<uint8_t>(v));
    for (int v : {int{'L'}, int{'I'}, int{'S'}, int{'T'}, 4, 0, 0, 0, int{'a'}, int{'b'}, int{'c'}, int{'d'}})
        file.push_back(static_cast<uint8_t>(v));
    WriteBytes(path, file);
    CFileWave wav;
    ASSERT_EQ(WaveResult::Ok, wav.Open(path, WaveAccess::Read));
    uint8_t b[32];
    // The file has 18 bytes after its header, but the data size of 6 sets the limit, not the end
    // of the file.
    EXPECT_EQ(6u, wav.Read(b, sizeof b));
    EXPECT_EQ(6, b[5]);
}

}  // namespace
}  // namespace recordings
