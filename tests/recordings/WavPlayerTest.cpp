/*
 * Plays WAV files through CWav into silent sinks and compares the bytes that reached the sink, the
 * position and the notification with what the file holds. Sound moves only when a test runs the
 * sink, directly or through PlayUntil, so the test decides how far playback gets. Damaged files
 * and a missing device are checked by the codes that Open and Play return.
 */
#include "recordings/WavPlayer.h"

#include <gtest/gtest.h>

#include <atomic>
#include <vector>

#include "recordings/WaveHeader.h"
#include "tests/recordings/RecordingTestFiles.h"
#include "tests/recordings/SilentSinkFixture.h"

namespace recordings {
namespace {

using test::SilentSinks;
using test::TempFolder;
using test::WriteBytes;

// A canonical WAV of the given data (8000 Hz, 16-bit mono: 16 bytes a millisecond).
std::vector<uint8_t> WavFile(const std::vector<uint8_t>& data, WaveFormat format = {8000, 16, 1})
{
    const WaveHeaderBytes h = BuildWaveHeader(format, static_cast<uint32_t>(data.size() + 36),
                                              static_cast<uint32_t>(data.size()));
    std::vector<uint8_t> file(h.size() + data.size());
    std::copy(h.begin(), h.end(), file.begin());
    std::copy(data.begin(), data.end(), file.begin() + static_cast<std::ptrdiff_t>(h.size()));
    return file;
}

class WavPlayerTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        // i * 7 alone repeats after 256 bytes; adding i / 256 shifts each such stretch, so a
        // skipped, repeated or swapped stretch shows up in the comparison.
        for (std::size_t i = 0; i < data.size(); ++i)
            data[i] = static_cast<uint8_t>(i * 7 + i / 256);
        path = dir / "a.wav";
        WriteBytes(path, WavFile(data));
    }
    TempFolder dir;
    SilentSinks sinks;
    std::vector<uint8_t> data = std::vector<uint8_t>(50000);  // 3125 ms
    std::string path;
    // Last member, so it is destroyed first, while the sink factory and the folder still exist.
    CWav wav;
};

TEST_F(WavPlayerTest, PlaysToTheEndWherePositionEqualsLength)
{
    // Atomic because the callback may run on another thread than the test.
    std::atomic<int> notified{0};
    ASSERT_EQ(kWavOk, wav.Open([&] { ++notified; }, path));
    EXPECT_EQ(3125u, wav.GetLength());
    EXPECT_EQ(0u, wav.GetPosition());
    ASSERT_EQ(kWavOk, wav.Play());
    ASSERT_TRUE(sinks.PlayUntil([&] { return wav.GetPosition() == wav.GetLength(); }));
    // The position can reach the end before the notification has run, so the count is awaited.
    ASSERT_TRUE(SilentSinks::WaitFor([&] { return notified == 1; }));
    EXPECT_FALSE(wav.IsPlaying());
    EXPECT_EQ(data, sinks.Last()->Played());
    EXPECT_EQ(wav.GetLength(), wav.GetPosition());
}

TEST_F(WavPlayerTest, PauseKeepsThePositionAndPlayGoesOnFromIt)
{
    ASSERT_EQ(kWavOk, wav.Open({}, path));
    ASSERT_EQ(kWavOk, wav.Play());
    ASSERT_TRUE(sinks.PlayUntil([&] { return wav.GetPosition() >= 1000; }));
    ASSERT_EQ(kWavOk, wav.Pause());
    const uint32_t at = wav.GetPosition();
    // Paused, the sink plays no bytes even when it is run for 500 ms.
    EXPECT_EQ(0u, sinks.Last()->Run(500));
    EXPECT_EQ(at, wav.GetPosition());
    ASSERT_EQ(kWavOk, wav.Play());
    ASSERT_TRUE(sinks.PlayUntil([&] { return !wav.IsPlaying(); }));
    // Equal to the whole file: the pause neither dropped nor repeated a byte.
    EXPECT_EQ(data, sinks.Last()->Played());
}

TEST_F(WavPlayerTest, StopKeepsThePositionAndSeekMovesIt)
{
    ASSERT_EQ(kWavOk, wav.Open({}, path));
    ASSERT_EQ(kWavOk, wav.Play());
    ASSERT_TRUE(sinks.PlayUntil([&] { return wav.GetPosition() >= 500; }));
    ASSERT_EQ(kWavOk, wav.Stop());
    EXPECT_GE(wav.GetPosition(), 500u);
    EXPECT_FALSE(wav.IsPlaying());
    ASSERT_EQ(kWavOk, wav.Seek(0));
    EXPECT_EQ(0u, wav.GetPosition());

    // From 2000 ms: byte 32000 on.
    ASSERT_EQ(kWavOk, wav.Seek(2000));
    EXPECT_EQ(2000u, wav.GetPosition());
    // Drops what was played before the stop, so that the comparison sees just the bytes after the
    // seek.
    sinks.Last()->ClearPlayed();
    ASSERT_EQ(kWavOk, wav.Play());
    ASSERT_TRUE(sinks.PlayUntil([&] { return !wav.IsPlaying(); }));
    EXPECT_EQ(std::vector<uint8_t>(data.begin() + 32000, data.end()), sinks.Last()->Played());
    // The file ends at 3125 ms.
    EXPECT_EQ(kWavOutOfRange, wav.Seek(4000));
}

TEST_F(WavPlayerTest, FilesThatAreNoWavLeaveNothingOpen)
{
    const std::string text = dir / "notes.wav";
    WriteBytes(text, std::vector<uint8_t>(100, 'x'));
    EXPECT_NE(kWavOk, wav.Open({}, text));
    EXPECT_EQ(WaveResult::NotRiff, wav.GetFileResult());
    EXPECT_EQ(0u, wav.GetLength());
    EXPECT_EQ(kWavNotOpen, wav.Play());

    // A header whose sizes lie about the file.
    std::vector<uint8_t> lying = WavFile(data);
    // Both sizes now read 0x7F7F7F, over 8 million, against a file of 50044 bytes.
    lying[4] = lying[5] = lying[6] = 0x7F;
    lying[40] = lying[41] = lying[42] = 0x7F;
    const std::string liar = dir / "liar.wav";
    WriteBytes(liar, lying);
    EXPECT_EQ(kWavBadFile, wav.Open({}, liar));
    EXPECT_EQ(WaveResult::SizeBeyondFile, wav.GetFileResult());
    EXPECT_FALSE(wav.IsOpen());

    // The byte rate of 0 channels.
    std::vector<uint8_t> mute = WavFile(data);
    // Low byte of the channel count, which was 1; the stored byte rate stays at 16000.
    mute[22] = 0;
    const std::string zero = dir / "zero.wav";
    WriteBytes(zero, mute);
    EXPECT_EQ(kWavBadFile, wav.Open({}, zero));
    EXPECT_EQ(0u, wav.GetLength());
}

TEST_F(WavPlayerTest, OpenClosesTheFirstFileAndCloseDuringPlayReturns)
{
    ASSERT_EQ(kWavOk, wav.Open({}, path));
    ASSERT_EQ(kWavOk, wav.Play());
    const std::string other = dir / "b.wav";
    // 1600 bytes at 16 a millisecond give the 100 ms expected below.
    WriteBytes(other, WavFile(std::vector<uint8_t>(1600)));
    ASSERT_EQ(kWavOk, wav.Open({}, other));
    EXPECT_EQ(100u, wav.GetLength());
    EXPECT_FALSE(wav.IsPlaying());
    // A device that never plays: closing does not wait for it.
    ASSERT_EQ(kWavOk, wav.Play());
    EXPECT_EQ(kWavOk, wav.Close());
    EXPECT_FALSE(wav.IsOpen());
}

TEST_F(WavPlayerTest, NoSoundDeviceRefusesToPlay)
{
    // The factory reads failOpens when it makes a sink, so it is set before Play. Open succeeds
    // all the same: the device matters from Play on.
    sinks.failOpens = platform::WaveOutResult::NoDevice;
    ASSERT_EQ(kWavOk, wav.Open({}, path));
    EXPECT_EQ(kWavNoDevice, wav.Play());
    EXPECT_FALSE(wav.IsPlaying());
}

}  // namespace
}  // namespace recordings
