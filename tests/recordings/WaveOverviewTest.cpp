/*
 * Checks how sound data is reduced to at most 300 points, each holding a minimum and a maximum for
 * up to two channels. The tests start with the extremes of a byte buffer, go on to the means over
 * finished points, and end with files written to a temporary folder. The builders return the
 * channel count, or 0 on failure, so the file tests check that result before they look at the
 * points.
 */
#include "recordings/WaveOverview.h"

#include <gtest/gtest.h>

#include <vector>

#include "recordings/WaveHeader.h"
#include "tests/recordings/RecordingTestFiles.h"
#include "tests/recordings/fixtures/PageFixtures.h"

namespace recordings {
namespace {

using namespace recordings::fixtures;
using test::TempFolder;
using test::WriteBytes;

// Lays out each value as 16-bit PCM, low byte first: -7 becomes F9 FF. Values outside 16 bits lose
// their upper bits.
std::vector<uint8_t> Samples16(const std::vector<int>& v)
{
    std::vector<uint8_t> out;
    for (int s : v) {
        out.push_back(static_cast<uint8_t>(s & 0xFF));
        out.push_back(static_cast<uint8_t>((s >> 8) & 0xFF));
    }
    return out;
}

TEST(WaveOverviewTest, ExtremesPerChannel)
{
    const std::vector<uint8_t> s = Samples16({5, -7, 100, 3, -2, 9});
    SampleExtremes mono;
    // The third argument counts bytes, not samples: six samples are passed as 12.
    FindSampleExtremes(s.data(), mono, s.size(), 1);
    EXPECT_EQ(-7, mono.min1);
    EXPECT_EQ(100, mono.max1);
    SampleExtremes stereo;
    // With two channels the same samples alternate: 5, 100, -2 for the first and -7, 3, 9 for the
    // second.
    FindSampleExtremes(s.data(), stereo, s.size(), 2);
    EXPECT_EQ(-2, stereo.min1);
    EXPECT_EQ(100, stereo.max1);
    EXPECT_EQ(-7, stereo.min2);
    EXPECT_EQ(9, stereo.max2);
    SampleExtremes other;
    // Three channels yield no extremes: the minimum ends at the 16-bit top and the maximum at the
    // bottom.
    FindSampleExtremes(s.data(), other, s.size(), 3);
    EXPECT_EQ(32767, other.min1);
    EXPECT_EQ(-32768, other.max2);
    // Both results fit (v - 128) x 255: -128 x 255 = -32640 and 127 x 255 = 32385.
    EXPECT_EQ(-32640, WidenSample8(0));
    EXPECT_EQ(32385, WidenSample8(255));
}

TEST(WaveOverviewTest, MeansLeavePointZeroOutAndDivideByTheCount)
{
    WaveOverview o;
    o.SetPointCount(4);
    for (int i = 0; i < 4; ++i) {
        o.Min1(i) = static_cast<int16_t>(i == 0 ? -30000 : 100);
        o.Max1(i) = static_cast<int16_t>(i == 0 ? 30000 : 300);
        // Channel 2 is what shows that point 0 is left out: counting its -10 too would give -40 /
        // 4 = -10, not -7. On channel 1 the midpoint of point 0 is 0 and changes no sum.
        o.Min2(i) = -10;
        o.Max2(i) = -10;
    }
    const OverviewMeans m = ComputeOverviewMeans(o, 2);
    EXPECT_EQ(150.0, m.mean1);  // trunc(3 x 200 / 4)
    EXPECT_EQ(-7.0, m.mean2);   // trunc(-30 / 4)
    o.SetPointCount(1);
    EXPECT_EQ(0.0, ComputeOverviewMeans(o, 1).mean1);
    o.SetPointCount(999);
    EXPECT_EQ(300, o.PointCount());
}

TEST(WaveOverviewTest, WavFilesGetOnePointPerFrameUpTo300)
{
    TempFolder dir;
    const auto write = [&](const std::string& name, const std::vector<int>& samples, WaveFormat f) {
        std::vector<uint8_t> data = f.bitsPerSample == 16 ? Samples16(samples) : std::vector<uint8_t>();
        if (f.bitsPerSample == 8)
            for (int s : samples)
                data.push_back(static_cast<uint8_t>(s));
        // The RIFF size is the data plus the 36 header bytes that follow the size field.
        const WaveHeaderBytes h = BuildWaveHeader(f, static_cast<uint32_t>(data.size() + 36),
                                                  static_cast<uint32_t>(data.size()));
        std::vector<uint8_t> file(h.size() + data.size());
        std::copy(h.begin(), h.end(), file.begin());
        std::copy(data.begin(), data.end(), file.begin() + static_cast<std::ptrdiff_t>(h.size()));
        WriteBytes(dir / name, file);
        return dir / name;
    };
    std::vector<int> ramp(200);
    for (int i = 0; i < 200; ++i)
        ramp[static_cast<std::size_t>(i)] = i * 10;
    WaveOverview o;
    // 200 frames are fewer than 300 points, so each frame is a point of its own with equal
    // extremes: 199 x 10 = 1990.
    EXPECT_EQ(1, BuildWavOverview(write("short.wav", ramp, {8000, 16, 1}), o));
    EXPECT_EQ(200, o.PointCount());
    EXPECT_EQ(1990, o.Min1(199));
    EXPECT_EQ(1990, o.Max1(199));

    // 90,000 frames: 300 points of 200 frames, 300 frames apart.
    std::vector<int> frames(90000);
    // The 100 frames between two points hold -20000, so a point that read beyond its 200 frames
    // would show it in Min1. Point 7 starts at frame 2100, and 2100 / 300 = 7.
    for (std::size_t i = 0; i < frames.size(); ++i)
        frames[i] = static_cast<int>(i % 300 < 200 ? i / 300 : -20000);
    EXPECT_EQ(1, BuildWavOverview(write("long.wav", frames, {8000, 16, 1}), o));
    EXPECT_EQ(300, o.PointCount());
    EXPECT_EQ(7, o.Min1(7));
    EXPECT_EQ(7, o.Max1(7));

    // 8-bit stereo is widened.
    EXPECT_EQ(2, BuildWavOverview(write("eight.wav", {0, 255, 128, 128}, {8000, 8, 2}), o));
    EXPECT_EQ(2, o.PointCount());
    EXPECT_EQ(-32640, o.Min1(0));
    EXPECT_EQ(32385, o.Max2(0));

    // The overview still holds two points from the file before, so the zero count below shows that
    // a failed build clears it.
    WriteBytes(dir / "junk.wav", std::vector<uint8_t>(300, 1));
    EXPECT_EQ(0, BuildWavOverview(dir / "junk.wav", o));
    EXPECT_EQ(0, o.PointCount());
}

TEST(WaveOverviewTest, RecordingsGetAPointPerPageUpTo300)
{
    TempFolder dir;
    const RecordingFixture rec = MakeRecordingPages(FormatByte::Make(8000, 16, 1), 6, 10, 5);
    // Pages carry equal shares of the PCM, so the samples of page k start at byte k x per.
    const std::size_t per = rec.pcm.size() / rec.pages.size();
    WriteBytes(dir / "r.001.ix2", MakeIx2Segment(rec.pages, 0, 10));
    WaveOverview o;
    EXPECT_EQ(1, BuildIx2Overview(dir / "r.001.ix2", o));
    ASSERT_EQ(10, o.PointCount());
    for (int k = 0; k < 10; ++k) {
        SampleExtremes e;
        FindSampleExtremes(rec.pcm.data() + static_cast<std::size_t>(k) * per, e, per, 1);
        EXPECT_EQ(e.min1, o.Min1(k));
        EXPECT_EQ(e.max1, o.Max1(k));
    }
    WriteBytes(dir / "r.im2", MakeIm2File(rec.pages));
    WaveOverview im2;
    EXPECT_EQ(1, BuildIm2Overview(dir / "r.im2", im2));
    EXPECT_EQ(o.words, im2.words);
    EXPECT_EQ(0, BuildIx2Overview(dir / "none.ix2", o));
}

}  // namespace
}  // namespace recordings
