/*
 * Checks the filter, level and sample conversion loops against the same arithmetic written out one
 * sample at a time. Each test makes seeded pseudo-random input, works out the expected result, and
 * then runs the loop with the vector unit allowed and again without. Doubles are compared bit for
 * bit, so a loop that adds in another order or rounds differently fails even if the difference is
 * tiny. AllowVector stays in force after the call, so the fixture turns it back on after each
 * test.
 */
#include "recordings/EnhanceKernels.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <random>
#include <vector>

namespace recordings::enhance_kernels {
namespace {

// Lengths around the vector loops' groups of 4 and blocks of 32.
const std::size_t kCounts[] = {0, 1, 3, 4, 5, 31, 32, 33, 63, 64, 65, 100, 1000, 4099};

// Stricter than ==, which takes 0.0 and -0.0 as equal. Empty vectors are settled first because
// their data() may be null, which memcmp does not allow.
bool SameBits(const std::vector<double>& a, const std::vector<double>& b)
{
    return a.size() == b.size() && (a.empty() || std::memcmp(a.data(), b.data(), a.size() * sizeof(double)) == 0);
}

// Samples of a loud signal, some far outside 16 bits so that sums clamp.
std::vector<double> Samples(std::size_t count, uint32_t seed)
{
    std::mt19937 rng(seed);
    std::vector<double> x(count);
    // The whole part runs from -70000 to 70000. About one value in five keeps it; the rest are
    // divided by 3, which gives fractions and stays within about 23333.
    for (double& v : x)
        v = static_cast<double>(static_cast<int32_t>(rng() % 140001) - 70000) / (rng() % 5 == 0 ? 1.0 : 3.0);
    return x;
}

// The loops run with the vector unit and without; each test compares both
// with a sample at a time written out here.
class EnhanceKernelsTest : public ::testing::Test {
protected:
    // The loops over vector end with false, which would otherwise carry over into the next test.
    void TearDown() override { AllowVector(true); }
};

// Output j is the sum of taps[i] * x[j - i], added from i = 0 upwards. Floating-point sums depend
// on that order in their last bits.
TEST_F(EnhanceKernelsTest, FirSumsEveryOutputInTapOrder)
{
    // One tap needs no earlier samples; 5 and 33 leave one tap over after groups of 4 and 32.
    for (const std::size_t n : {1u, 5u, 33u}) {
        const std::vector<double> taps = Samples(n, 7 + static_cast<uint32_t>(n));
        std::vector<double> scaled(taps);
        for (double& t : scaled)
            t /= 40000.0;
        for (const std::size_t count : kCounts) {
            // The filter reads n - 1 samples before its first input. With 5 taps and 4 outputs
            // there are 8 samples, and x points at the fifth.
            const std::vector<double> history = Samples(n - 1 + count, static_cast<uint32_t>(count));
            const double* x = history.data() + n - 1;
            std::vector<double> expected(count);
            for (std::size_t j = 0; j < count; ++j) {
                double y = 0.0;
                // The index is signed because it goes below zero: output 0 with tap 4 reads x[-4].
                for (std::size_t i = 0; i < n; ++i)
                    y += scaled[i] * x[static_cast<std::ptrdiff_t>(j) - static_cast<std::ptrdiff_t>(i)];
                // Clamped once, after the whole sum; a partial sum may lie outside the range.
                expected[j] = std::clamp(y, -32768.0, 32767.0);
            }
            for (const bool vector : {true, false}) {
                AllowVector(vector);
                std::vector<double> y(count);
                Fir(scaled.data(), n, x, y.data(), count);
                EXPECT_TRUE(SameBits(expected, y)) << "taps " << n << " count " << count << (vector ? " vector" : "");
            }
        }
    }
}

TEST_F(EnhanceKernelsTest, FilterAndLevelChainTogetherEqualOneSampleAtATime)
{
    const std::vector<double> taps = [] {
        std::vector<double> t = Samples(33, 3);
        for (double& v : t)
            v /= 200000.0;
        return t;
    }();
    for (const int channels : {1, 2}) {
        for (const std::size_t frames : kCounts) {
            SCOPED_TRACE(testing::Message() << channels << " channel(s), " << frames << " frames");
            std::vector<double> history[2];
            const double* x[2] = {};
            for (int c = 0; c < channels; ++c) {
                // 32 earlier samples for the 33 taps, and a different seed for each channel so
                // that swapped channels show up.
                history[c] = Samples(32 + frames, static_cast<uint32_t>(frames * 2 + static_cast<std::size_t>(c)));
                x[c] = history[c].data() + 32;
            }
            // A level midway, so that both the attack and the decay and floor come up.
            LevelChain start;
            start.mean[0] = 120.0;
            start.mean[1] = -300.0;
            start.level = 1300.0;
            start.decay = 0.9995;
            start.attack = 1.004;

            // A copy, so that both runs below can begin from the same start.
            LevelChain chain = start;
            std::vector<double> expected[2], expectedLevels(frames);
            for (int c = 0; c < channels; ++c)
                expected[c].resize(frames);
            // Channels go inside frames because they share one level: in stereo it changes twice a
            // frame, and the second channel meets what the first left.
            for (std::size_t f = 0; f < frames; ++f) {
                for (int c = 0; c < channels; ++c) {
                    double y = 0.0;
                    for (std::size_t i = 0; i < taps.size(); ++i)
                        y += taps[i] * x[c][static_cast<std::ptrdiff_t>(f) - static_cast<std::ptrdiff_t>(i)];
                    y = std::clamp(y, -32768.0, 32767.0);
                    double& mean = chain.mean[c];
                    // The mean moves before the sample is compared with it. With mean 120 and y
                    // 1120 it becomes 120.1, the distance is 999.9, and a level of 1300 decays to
                    // 1299.35. A distance above 1300 would raise it to 1305.2.
                    mean = 0.0001 * y + 0.9999 * mean;
                    if (std::fabs(y - mean) > std::fabs(chain.level))
                        chain.level *= chain.attack;
                    else
                        chain.level = std::max(chain.level * chain.decay, kLevelFloor);
                    expected[c][f] = y - mean;
                }
                // Taken once the frame's last channel has been through the level.
                expectedLevels[f] = chain.level;
            }

            for (const bool vector : {true, false}) {
                AllowVector(vector);
                LevelChain got = start;
                std::vector<double> out[2] = {std::vector<double>(frames), std::vector<double>(frames)};
                std::vector<double> levels(frames);
                double* y[2] = {out[0].data(), out[1].data()};
                FirTrack(taps.data(), taps.size(), x, y, channels, frames, &got, levels.data());
                for (int c = 0; c < channels; ++c)
                    EXPECT_TRUE(SameBits(expected[c], out[c])) << "channel " << c << (vector ? " vector" : "");
                EXPECT_TRUE(SameBits(expectedLevels, levels)) << (vector ? "vector" : "");
                // The end state must match too, as it is the start of a following call. In mono,
                // mean[1] must still be -300.
                EXPECT_EQ(0, std::memcmp(&chain, &got, sizeof chain)) << (vector ? "vector" : "");
            }
        }
    }
}

TEST_F(EnhanceKernelsTest, SamplesToAndFromBytesClampAndTruncateTowardZero)
{
    for (const int channels : {1, 2}) {
        for (const std::size_t frames : kCounts) {
            SCOPED_TRACE(testing::Message() << channels << " channel(s), " << frames << " frames");
            const std::size_t count = frames * static_cast<std::size_t>(channels);
            std::vector<uint8_t> bytes(2 * count);
            std::mt19937 rng(static_cast<uint32_t>(count));
            // Any pair of bytes is a valid 16-bit sample, so random bytes will do.
            for (uint8_t& b : bytes)
                b = static_cast<uint8_t>(rng());
            // Values that truncate both ways and clamp at both ends, and
            // levels from the floor (gain 8) to loud ones.
            std::vector<double> y[2];
            for (int c = 0; c < channels; ++c)
                y[c] = Samples(frames, static_cast<uint32_t>(frames + 99 * static_cast<std::size_t>(c)));
            std::vector<double> levels(frames);
            for (std::size_t f = 0; f < frames; ++f)
                levels[f] = f % 3 == 0 ? kLevelFloor : 1000.0 + static_cast<double>(rng() % 30000) + 0.37;
            const double* ys[2] = {y[0].data(), channels > 1 ? y[1].data() : nullptr};

            std::vector<double> expectedIn[2];
            std::vector<uint8_t> expectedLevelled, expectedPlain;
            for (std::size_t f = 0; f < frames; ++f) {
                for (int c = 0; c < channels; ++c) {
                    // Channels are interleaved at two bytes a sample: frame 2, channel 1 in stereo
                    // begins at byte 10.
                    const std::size_t at = 2 * (f * static_cast<std::size_t>(channels) + static_cast<std::size_t>(c));
                    // Low byte first; the cast brings back the sign, so FF FF reads as -1.
                    expectedIn[c].push_back(static_cast<int16_t>(bytes[at] | (bytes[at + 1] << 8)));
                    for (const bool levelled : {true, false}) {
                        // LevelGain is the program's own, so this checks where the gain is
                        // applied, not its formula. At the floor, 5000 * 8 = 40000 clamps to
                        // 32767.
                        const double v = levelled ? LevelGain(levels[f]) * y[c][f] : y[c][f];
                        // Clamping comes before the cast, since converting a double outside the
                        // int16_t range is undefined. The cast drops the fraction: -2.7 becomes
                        // -2, stored as FE FF.
                        const auto s = static_cast<uint16_t>(static_cast<int16_t>(std::clamp(v, -32768.0, 32767.0)));
                        std::vector<uint8_t>& to = levelled ? expectedLevelled : expectedPlain;
                        to.push_back(static_cast<uint8_t>(s & 0xFF));
                        to.push_back(static_cast<uint8_t>(s >> 8));
                    }
                }
            }

            for (const bool vector : {true, false}) {
                AllowVector(vector);
                std::vector<double> in[2] = {std::vector<double>(frames), std::vector<double>(frames)};
                double* xs[2] = {in[0].data(), in[1].data()};
                FromPcm16(bytes.data(), channels, frames, xs);
                for (int c = 0; c < channels; ++c)
                    EXPECT_TRUE(SameBits(expectedIn[c], in[c])) << "channel " << c << (vector ? " vector" : "");
                std::vector<uint8_t> out(2 * count);
                ToPcm16(ys, levels.data(), channels, frames, out.data());
                EXPECT_EQ(expectedLevelled, out) << (vector ? "vector" : "");
                // Null levels mean no gain. The same buffer is used again, so this call must
                // overwrite the levelled bytes completely.
                ToPcm16(ys, nullptr, channels, frames, out.data());
                EXPECT_EQ(expectedPlain, out) << (vector ? "vector" : "");
            }
        }
    }
}

}  // namespace
}  // namespace recordings::enhance_kernels
