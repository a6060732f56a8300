/*
 * Checks how written PCM is gathered into fixed-size buffers, queued to an output and counted as
 * playing time. Each test makes the SilentSinks before the player, and sinks.Last() then gives
 * access to the output the player uses.
 */
#include "recordings/WavePlay.h"

#include <gtest/gtest.h>

#include <vector>

#include "tests/recordings/SilentSinkFixture.h"

namespace recordings {
namespace {

TEST(WavePlayTest, FullBuffersAreQueuedAtOnceAndTheQueuedTimeCountsThem)
{
    test::SilentSinks sinks;
    CWavePlay play;
    ASSERT_EQ(platform::WaveOutResult::Ok, play.SetFormat(8000, 16, 1));
    const std::vector<uint8_t> pcm(CWavePlay::kBufferSize * 15, 0x11);

    ASSERT_EQ(WavePlayResult::Ok, play.Write(pcm.data(), CWavePlay::kBufferSize - 1));
    EXPECT_EQ(0u, sinks.Last()->QueuedBuffers());
    EXPECT_EQ(CWavePlay::kBufferSize - 1, play.GetFilledBytes());
    // One more byte completes the buffer, which queues it and leaves the next one empty.
    ASSERT_EQ(WavePlayResult::Ok, play.Write(pcm.data(), 1));
    EXPECT_EQ(1u, sinks.Last()->QueuedBuffers());
    EXPECT_EQ(0u, play.GetFilledBytes());

    // 15 buffers queued at 16,000 bytes a second: 15 x 8192 / 16 ms.
    ASSERT_EQ(WavePlayResult::Ok, play.Write(pcm.data(), CWavePlay::kBufferSize * 14));
    EXPECT_EQ(5, play.GetFreeBuffers());
    EXPECT_EQ(7680, play.GetQueuedMs());

    play.Reset();
    EXPECT_EQ(CWavePlay::kBufferCount, play.GetFreeBuffers());
    EXPECT_EQ(0, play.GetQueuedMs());
    EXPECT_TRUE(play.AllPlayed());
}

TEST(WavePlayTest, WriteWaitsForAFreeBufferUntilStoppedOrStalled)
{
    test::SilentSinks sinks;
    CWavePlay play;
    ASSERT_EQ(platform::WaveOutResult::Ok, play.SetFormat(8000, 16, 1));
    const std::vector<uint8_t> pcm(CWavePlay::kBufferSize * CWavePlay::kBufferCount, 0x22);
    int asked = 0;
    // The data takes every buffer, so the write has to wait; the callback answers false three
    // times and ends the wait on the fourth. The buffers already queued stay queued.
    EXPECT_EQ(WavePlayResult::Interrupted, play.Write(pcm.data(), pcm.size(), [&] { return ++asked > 3; }));
    EXPECT_EQ(0, play.GetFreeBuffers());
    play.Reset();
    sinks.Last()->FailOpens(platform::WaveOutResult::NoDevice);
    EXPECT_NE(platform::WaveOutResult::Ok, play.SetFormat(8000, 16, 1));
    // Without an open output the write fails at once and takes no buffer.
    EXPECT_EQ(WavePlayResult::NoDevice, play.Write(pcm.data(), CWavePlay::kBufferSize));
    EXPECT_EQ(CWavePlay::kBufferCount, play.GetFreeBuffers());
}

}  // namespace
}  // namespace recordings
