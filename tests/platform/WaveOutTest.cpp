/*
 * These tests check sound output through two kinds of WaveOut: a silent one whose time is moved by
 * hand, giving exact byte counts, and the system's device, which may be absent. Buffers pass from
 * Write through a limited queue and come back to the callback given to Open, with their size and
 * whether they were played to the end. For the system device the tests also measure output on the
 * console and processor use while idle. The last test swaps the factory behind CreateWaveOut.
 */
#include "platform/WaveOut.h"

#include <gtest/gtest.h>
#include <sys/resource.h>

#include <atomic>
#include <chrono>
#include <thread>
#include <vector>

#include "platform/WaveOutSilent.h"
#include "tests/platform/TempFolder.h"
#include "tests/recordings/SilentSinkFixture.h"

namespace platform {
namespace {

TEST(WaveOutTest, SilentSinkPlaysAtTheByteRateAndReportsEachBuffer)
{
    WaveOutSilent sink;
    std::vector<std::pair<std::size_t, bool>> done;
    // The arguments allow two queued buffers of at most 100 bytes. 8000 samples a second of 16
    // bits on one channel make 16000 bytes a second.
    ASSERT_EQ(WaveOutResult::Ok,
              sink.Open({8000, 16, 1}, 2, 100, [&](std::size_t bytes, bool played) { done.emplace_back(bytes, played); }));
    std::vector<uint8_t> a(100, 1), b(60, 2), c(10, 3);
    ASSERT_EQ(WaveOutResult::Ok, sink.Write(a));
    ASSERT_EQ(WaveOutResult::Ok, sink.Write(b));
    EXPECT_EQ(WaveOutResult::QueueFull, sink.Write(c));
    // The queue is full here as well, yet the answer is BadBuffer: the size is judged before the
    // room in the queue.
    EXPECT_EQ(WaveOutResult::BadBuffer, sink.Write(std::vector<uint8_t>(101)));

    // 16 bytes a millisecond.
    EXPECT_EQ(80u, sink.Run(5));
    EXPECT_TRUE(done.empty());
    sink.Pause();
    EXPECT_EQ(0u, sink.Run(100));
    sink.Restart();
    // Two milliseconds are 32 bytes: 20 finish the first buffer, which is reported now, and 12 go
    // into the second. With the 80 from before, that makes 112.
    EXPECT_EQ(32u, sink.Run(2));
    ASSERT_EQ(1u, done.size());
    EXPECT_EQ(std::make_pair(std::size_t{100}, true), done[0]);
    EXPECT_EQ(112u, sink.PlayedBytes());

    // Reset hands back the unfinished buffer with played false and its full size of 60, and sets
    // the position to 0. The record of played samples stays: 100 bytes of 1 and 12 of 2.
    sink.Reset();
    ASSERT_EQ(2u, done.size());
    EXPECT_EQ(std::make_pair(std::size_t{60}, false), done[1]);
    EXPECT_EQ(0u, sink.PlayedBytes());
    std::vector<uint8_t> expected(a);
    expected.insert(expected.end(), 12, 2);
    EXPECT_EQ(expected, sink.Played());
}

TEST(WaveOutTest, OpenFailuresAreClearResults)
{
    WaveOutSilent sink;
    // A sample rate of 0 is refused as a format, before any device is involved.
    EXPECT_EQ(WaveOutResult::BadFormat, sink.Open({0, 16, 1}, 20, 8192, {}));
    sink.FailOpens(WaveOutResult::NoDevice);
    EXPECT_EQ(WaveOutResult::NoDevice, sink.Open({8000, 16, 1}, 20, 8192, {}));
    EXPECT_FALSE(sink.IsOpen());
    EXPECT_NE(std::string::npos, sink.LastError().find("no sound output device"));
    EXPECT_EQ(WaveOutResult::NotOpen, sink.Write(std::vector<uint8_t>(4)));

    // The machine's device either opens or says why not; it never throws.
    std::unique_ptr<WaveOut> system = CreateSystemWaveOut();
    const WaveOutResult r = system->Open({8000, 16, 1}, 20, 8192, {});
    // Both outcomes are accepted, since the result depends on the machine; a failure must come
    // with a text.
    if (r == WaveOutResult::Ok)
        system->Close();
    else
        EXPECT_FALSE(system->LastError().empty());
}

TEST(WaveOutTest, OpeningTheSystemDevicePrintsNothing)
{
    // The sound libraries probe every card and server they know of; a
    // machine without them (this one, often) is where they say most.
    testing::internal::CaptureStdout();
    testing::internal::CaptureStderr();
    for (int round = 0; round < 2; ++round) {
        std::unique_ptr<WaveOut> system = CreateSystemWaveOut();
        if (system->Open({8000, 16, 1}, 20, 8192, {}) == WaveOutResult::Ok)
            system->Close();
    }
    EXPECT_EQ("", testing::internal::GetCapturedStderr());
    EXPECT_EQ("", testing::internal::GetCapturedStdout());
}

// User and system time of the whole process, all threads included, so a playback thread inside the
// sound library counts too.
double CpuSeconds()
{
    rusage use{};
    getrusage(RUSAGE_SELF, &use);
    return static_cast<double>(use.ru_utime.tv_sec + use.ru_stime.tv_sec) +
           static_cast<double>(use.ru_utime.tv_usec + use.ru_stime.tv_usec) / 1e6;
}

// The share of one core this process used while waiting ms.
double CpuShareWhileWaiting(int ms)
{
    const double before = CpuSeconds();
    const auto start = std::chrono::steady_clock::now();
    std::this_thread::sleep_for(std::chrono::milliseconds(ms));
    const std::chrono::duration<double> wall = std::chrono::steady_clock::now() - start;
    // Divides by the measured time, not by ms, because a sleep may last longer than asked. A limit
    // of 0.2 thus means at most 200 ms of processor time in a second.
    return (CpuSeconds() - before) / wall.count();
}

// ALSA's null device takes samples as fast as they come: an open device with
// nothing to play (or paused) must rest, not fill silence on a busy core.
TEST(WaveOutTest, SystemDeviceRestsWhileNothingIsToBePlayed)
{
    platform_test::TempFolder home;
    ASSERT_FALSE(home.Path().empty());
    // The file and HOME must be in place before the device is opened, since ALSA takes the user's
    // default device from there. This makes the test independent of real sound hardware.
    platform_test::WriteFile(home / ".asoundrc", "pcm.!default { type null }\n");
    platform_test::ScopedEnv homeVariable("HOME", home.Path());

    std::unique_ptr<WaveOut> out = CreateSystemWaveOut();
    std::atomic<int> played{0};
    // Adding the bool counts only buffers played to the end. The counter is atomic because it is
    // polled here while the device may report from another thread.
    ASSERT_EQ(WaveOutResult::Ok, out->Open({8000, 16, 1}, 20, 8192, [&](std::size_t, bool p) { played += p; }))
        << out->LastError();
    EXPECT_LT(CpuShareWhileWaiting(1000), 0.2) << "open and idle";

    const std::vector<uint8_t> buffer(3000, 0x11);
    ASSERT_EQ(WaveOutResult::Ok, out->Write(buffer));
    using recordings::test::SilentSinks;
    ASSERT_TRUE(SilentSinks::WaitFor([&] { return played == 1; })) << "the buffer written after the rest is played";
    EXPECT_EQ(3000u, out->PlayedBytes());
    EXPECT_LT(CpuShareWhileWaiting(500), 0.2) << "idle after the buffer";

    // Paused with a buffer queued: at rest until Restart, then played.
    out->Pause();
    ASSERT_EQ(WaveOutResult::Ok, out->Write(buffer));
    EXPECT_LT(CpuShareWhileWaiting(500), 0.2) << "paused";
    // Half a second has passed, more than the 187.5 ms that 3000 bytes last, so only the pause can
    // have held the buffer back.
    EXPECT_EQ(1, played.load());
    out->Restart();
    ASSERT_TRUE(SilentSinks::WaitFor([&] { return played == 2; })) << "the paused buffer is played after Restart";
    // The position goes on across Pause and Restart: 3000 + 3000.
    EXPECT_EQ(6000u, out->PlayedBytes());
    EXPECT_LT(CpuShareWhileWaiting(500), 0.2) << "idle after Restart";
    out->Close();
}

TEST(WaveOutTest, FactoryCanBeReplacedAndRestored)
{
    SetWaveOutFactory([] { return std::make_unique<WaveOutSilent>(); });
    EXPECT_NE(nullptr, dynamic_cast<WaveOutSilent*>(CreateWaveOut().get()));
    // An empty factory brings back the default one. The setting is global, so leaving the silent
    // one in place would affect later tests.
    SetWaveOutFactory({});
    EXPECT_EQ(nullptr, dynamic_cast<WaveOutSilent*>(CreateWaveOut().get()));
}

}  // namespace
}  // namespace platform
