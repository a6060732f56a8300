/*
 * Plays generated recordings through RecordingPlayer into a silent sound device and compares the
 * bytes the device heard with the PCM the pages were made from. SetUp writes a 30-page segment; a
 * test opens a file, calls Play and then drives the device, which takes nothing from its queue
 * unless PlayUntil or Run is called. Decoding goes on in the background, so states reached there
 * are awaited with WaitFor. Played() accumulates until ClearPlayed, so a test that plays twice
 * clears it in between.
 */
#include "recordings/RecordingPlayer.h"

#include <gtest/gtest.h>

#include <chrono>
#include <mutex>
#include <vector>

#include "language/ids.h"
#include "platform/StringTable.h"
#include "tests/recordings/RecordingTestFiles.h"
#include "tests/recordings/SilentSinkFixture.h"
#include "tests/recordings/fixtures/PageFixtures.h"

namespace recordings {
namespace {

using namespace recordings::fixtures;
using test::SilentSinks;
using test::TempFolder;
using test::WriteBytes;

// The end is clamped to the vector's size but the start is not, so from must not lie beyond the
// last byte.
std::vector<uint8_t> Slice(const std::vector<uint8_t>& v, std::size_t from, std::size_t to)
{
    return std::vector<uint8_t>(v.begin() + static_cast<std::ptrdiff_t>(from),
                                v.begin() + static_cast<std::ptrdiff_t>(std::min(to, v.size())));
}

// Members are destroyed in reverse order, so player goes first, while the mutex and message list
// its sink uses still exist. Keep it last.
class RecordingPlayerTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        platform::SetResString(ids::IDS_RECORDING_NOT_OPENED, "The recording could not be opened:");
        platform::SetResString(ids::IDS_SOUND_DEVICE_UNUSABLE, "The sound output device cannot be used.");
        // 8 kHz 16-bit mono from 4-bit codes: 2042 bytes a page, 16000 bytes a second.
        rec = MakeRecordingPages(FormatByte::Make(8000, 4, 1), 6, 30, 11);
        // Every page gives the same number of bytes, 61260 / 30 = 2042, so a page number times
        // perPage is an offset into rec.pcm.
        perPage = rec.pcm.size() / rec.pages.size();
        segment = dir / "r.001.ix2";
        WriteBytes(segment, MakeIx2Segment(rec.pages, 0, 30));
        player.SetMessageSink([this](const std::string& text) {
            std::lock_guard lock(mutex);
            messages.push_back(text);
        });
    }
    // Returns a copy made under the lock, so a check does not read the list while the sink appends
    // to it.
    std::vector<std::string> Messages()
    {
        std::lock_guard lock(mutex);
        return messages;
    }
    // A page lasts 2042 / 16000 s = 127.625 ms, so only every eighth page starts on a whole
    // millisecond. Expected times come from the page conversion for that reason.
    int64_t MsOfPage(int64_t page) const { return PagesToMs(page, rec.header.format); }
    bool PlayToEnd() { return sinks.PlayUntil([&] { return !player.IsPlaying(); }); }

    TempFolder dir;
    SilentSinks sinks;
    RecordingFixture rec;
    std::size_t perPage = 0;
    std::string segment;
    std::mutex mutex;
    std::vector<std::string> messages;
    RecordingPlayer player;
};

TEST_F(RecordingPlayerTest, PlaysASegmentToTheEndAndTheDeviceHearsExactlyItsPcm)
{
    ASSERT_NE(0, player.Open(segment));
    ASSERT_NE(nullptr, sinks.Last());
    EXPECT_EQ(8000u, sinks.Last()->Format().sampleRate);
    EXPECT_EQ(16, sinks.Last()->Format().bitsPerSample);
    EXPECT_EQ(1, sinks.Last()->Format().channels);
    EXPECT_EQ(MsOfPage(30), player.GetLengthMs());
    EXPECT_EQ(MsOfPage(30), player.GetFileLengthMs());
    EXPECT_EQ(0, player.GetPlayPositionMs());

    player.Play();
    EXPECT_TRUE(player.IsPlaying());
    ASSERT_TRUE(PlayToEnd());
    // The last buffer is only partly filled, and is heard too.
    ASSERT_NE(0u, rec.pcm.size() % CWavePlay::kBufferSize);
    EXPECT_EQ(rec.pcm, sinks.Last()->Played());
    EXPECT_TRUE(Messages().empty());

    // Back at the start: a second play hears the same again, nothing stale first.
    sinks.Last()->ClearPlayed();
    EXPECT_EQ(0, player.GetPlayPositionMs());
    player.Play();
    ASSERT_TRUE(PlayToEnd());
    EXPECT_EQ(rec.pcm, sinks.Last()->Played());
}

TEST_F(RecordingPlayerTest, StateTurnsStoppedOnlyOnceTheQueueHasDrained)
{
    ASSERT_NE(0, player.Open(segment));
    player.Play();
    // Everything decoded and queued: 61260 bytes fill 7 buffers and part of an 8th.
    ASSERT_TRUE(SilentSinks::WaitFor([&] { return sinks.Last()->QueuedBuffers() == 8; }));
    // The device has played nothing yet, so the state must stay 1 although decoding is finished.
    // The sleep gives a stop that comes too early time to show.
    std::this_thread::sleep_for(std::chrono::milliseconds(150));
    EXPECT_EQ(1, player.GetPlayState());
    // 3000 ms take 48000 of the 61260 bytes and leave about 829 ms queued. The position follows
    // what was heard, not what was decoded.
    sinks.Last()->Run(3000);
    EXPECT_EQ(1, player.GetPlayState());
    EXPECT_EQ(3000, player.GetPlayPositionMs());
    ASSERT_TRUE(PlayToEnd());
    EXPECT_EQ(0, player.GetPlayState());
}

TEST_F(RecordingPlayerTest, PauseHoldsTheOutputAndResumeGoesOnAtTheSameSample)
{
    ASSERT_NE(0, player.Open(segment));
    player.Play();
    ASSERT_TRUE(sinks.PlayUntil([&] { return sinks.Last()->Played().size() >= 20000; }));
    player.Pause(true);
    // The pause takes effect in the background, so state 2 is awaited before the counts are taken.
    // A paused player still counts as playing.
    ASSERT_TRUE(SilentSinks::WaitFor([&] { return player.GetPlayState() == 2; }));
    EXPECT_TRUE(player.IsPlaying());
    const std::size_t heard = sinks.Last()->Played().size();
    const int64_t position = player.GetPlayPositionMs();
    EXPECT_EQ(0u, sinks.Last()->Run(2000));
    EXPECT_EQ(heard, sinks.Last()->Played().size());
    EXPECT_EQ(position, player.GetPlayPositionMs());

    player.Pause(false);
    // Play after the resume must not start over. Nothing was cleared since the first Play, so a
    // sample repeated or lost at the pause would break the comparison with the whole PCM.
    player.Play();
    ASSERT_TRUE(PlayToEnd());
    EXPECT_EQ(rec.pcm, sinks.Last()->Played());
}

TEST_F(RecordingPlayerTest, SeekLandsOnThePageOfTheTimeAndRefusesWhatLiesOutside)
{
    ASSERT_NE(0, player.Open(segment));
    // Page 10 starts at 1276.25 ms, which an integer time cannot hit exactly, so the seek has to
    // map a nearby millisecond to page 10 and not to page 9.
    EXPECT_EQ(RecordingResult::Ok, player.Seek(MsOfPage(10)));
    EXPECT_EQ(MsOfPage(10), player.GetPlayPositionMs());
    player.Play();
    ASSERT_TRUE(PlayToEnd());
    EXPECT_EQ(Slice(rec.pcm, 10 * perPage, rec.pcm.size()), sinks.Last()->Played());

    // Below 0 and beyond the file: refused, and the position stays.
    EXPECT_EQ(RecordingResult::SeekOutOfRange, player.Seek(-1));
    EXPECT_EQ(RecordingResult::SeekOutOfRange, player.Seek(MsOfPage(40)));
    EXPECT_EQ(0, player.GetPlayPositionMs());
    EXPECT_TRUE(Messages().empty());

    // While playing: what was queued is dropped and page 5 follows.
    sinks.Last()->ClearPlayed();
    player.Play();
    ASSERT_TRUE(sinks.PlayUntil([&] { return sinks.Last()->Played().size() >= 30000; }));
    EXPECT_EQ(RecordingResult::Ok, player.Seek(MsOfPage(5)));
    // Bytes heard before the seek are dropped before the device is driven again, which leaves the
    // 25 pages from page 5, 51050 bytes.
    sinks.Last()->ClearPlayed();
    EXPECT_TRUE(player.IsPlaying());
    ASSERT_TRUE(PlayToEnd());
    EXPECT_EQ(Slice(rec.pcm, 5 * perPage, rec.pcm.size()), sinks.Last()->Played());
}

TEST_F(RecordingPlayerTest, StopRewindsAndPlaysFromTheStart)
{
    ASSERT_NE(0, player.Open(segment));
    player.Play();
    ASSERT_TRUE(sinks.PlayUntil([&] { return sinks.Last()->Played().size() >= 10000; }));
    // The checks below do not wait: once Stop has returned, the queue must be empty and the
    // position 0.
    EXPECT_TRUE(player.Stop());
    EXPECT_FALSE(player.IsPlaying());
    EXPECT_EQ(0u, sinks.Last()->QueuedBuffers());
    EXPECT_EQ(0, player.GetPlayPositionMs());
    sinks.Last()->ClearPlayed();
    player.Play();
    ASSERT_TRUE(PlayToEnd());
    EXPECT_EQ(rec.pcm, sinks.Last()->Played());
}

TEST_F(RecordingPlayerTest, Im2FilesPlayByTheirExtensionInAnyCase)
{
    const std::string path = dir / "take.Im2";
    WriteBytes(path, MakeIm2File(rec.pages));
    ASSERT_NE(0, player.Open(path));
    EXPECT_EQ(MsOfPage(30), player.GetFileLengthMs());
    player.Play();
    ASSERT_TRUE(PlayToEnd());
    EXPECT_EQ(rec.pcm, sinks.Last()->Played());
}

TEST_F(RecordingPlayerTest, DeviceThatNeverReturnsBuffersCannotHoldTheCaller)
{
    ASSERT_NE(0, player.Open(segment));
    player.Play();
    ASSERT_TRUE(SilentSinks::WaitFor([&] { return sinks.Last()->QueuedBuffers() == 8; }));
    // Nothing is ever played: closing still returns at once.
    const auto before = std::chrono::steady_clock::now();
    EXPECT_TRUE(player.Close());
    EXPECT_LT(std::chrono::steady_clock::now() - before, std::chrono::milliseconds(1000));
    EXPECT_FALSE(player.IsOpen());
    EXPECT_FALSE(player.IsPlaying());

    // Left alone, the stalled device ends playing with a message.
    ASSERT_NE(0, player.Open(segment));
    player.Play();
    // The limit is three stall times, so the player has to give up by itself before the wait does.
    ASSERT_TRUE(SilentSinks::WaitFor([&] { return !player.IsPlaying(); }, 3 * CWavePlay::kStallMs));
    ASSERT_EQ(1u, Messages().size());
    EXPECT_EQ("The sound output device cannot be used.", Messages()[0]);
}

TEST_F(RecordingPlayerTest, ChainCutMidPagePlaysItsWholePages)
{
    std::vector<uint8_t> bytes = MakeIx2Segment(rec.pages, 0, 30);
    // Twelve whole pages and 300 bytes of a thirteenth remain. Only whole pages count towards the
    // length, and 12 * 2042 = 24504 bytes are heard.
    bytes.resize(kIx2AudioOffset + 12 * kPageSize + 300);
    const std::string cut = dir / "cut.001.ix2";
    WriteBytes(cut, bytes);
    ASSERT_NE(0, player.Open(cut));
    EXPECT_EQ(MsOfPage(12), player.GetFileLengthMs());
    player.Play();
    ASSERT_TRUE(PlayToEnd());
    EXPECT_EQ(Slice(rec.pcm, 0, 12 * perPage), sinks.Last()->Played());
}

TEST_F(RecordingPlayerTest, FilesThatCannotBePlayedAreRefusedWithAMessage)
{
    std::vector<uint8_t> bytes = MakeIx2Segment(rec.pages, 0, 30);
    bytes.resize(1000);  // cut inside the index pages
    const std::string cut = dir / "cut.001.ix2";
    WriteBytes(cut, bytes);
    EXPECT_EQ(0, player.Open(cut));
    EXPECT_EQ(RecordingResult::TooShort, player.GetOpenResult());
    EXPECT_EQ(0, player.Open(dir / "missing.ix2"));
    EXPECT_EQ(RecordingResult::OpenFailed, player.GetOpenResult());
    const std::vector<std::string> m = Messages();
    ASSERT_EQ(2u, m.size());
    // A short file gets its reason in brackets after the path, a file that cannot be opened gets
    // the path alone. In the second check / binds before +, so the path is complete before the
    // text is joined to it.
    EXPECT_EQ("The recording could not be opened: " + cut + " (file too short)", m[0]);
    EXPECT_EQ("The recording could not be opened: " + dir / "missing.ix2", m[1]);
    // Nothing open: requests change nothing.
    player.Play();
    EXPECT_EQ(RecordingResult::NotOpen, player.Seek(0));
    EXPECT_TRUE(SilentSinks::WaitFor([&] { return !player.IsPlaying(); }));
}

TEST_F(RecordingPlayerTest, NoSoundDeviceOpensTheFileButPlaysNothing)
{
    // This has to be set before Open, because Open is what opens the device. The file still counts
    // as opened; the device's error is kept apart in GetDeviceResult.
    sinks.failOpens = platform::WaveOutResult::NoDevice;
    ASSERT_NE(0, player.Open(segment));
    EXPECT_EQ(platform::WaveOutResult::NoDevice, player.GetDeviceResult());
    ASSERT_EQ(1u, Messages().size());
    EXPECT_EQ(0u, Messages()[0].find("The sound output device cannot be used. ("));
    player.Play();
    EXPECT_TRUE(SilentSinks::WaitFor([&] { return !player.IsPlaying(); }));
}

}  // namespace
}  // namespace recordings
