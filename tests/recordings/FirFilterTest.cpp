/*
 * Checks CFir through the sums of its taps and through the samples it returns. Design takes a tap
 * count and two band edges as fractions of half the sample rate, and returns the number of taps
 * made, or 0 when it makes no filter. Filter then takes one sample at a time and keeps earlier
 * ones in a delay line, so the order of calls shapes each result.
 */
#include "recordings/FirFilter.h"

#include <gtest/gtest.h>

#include <cmath>
#include <numeric>

namespace recordings {
namespace {

double Sum(const std::vector<double>& taps) { return std::accumulate(taps.begin(), taps.end(), 0.0); }

// Gain at half the sample rate, where the input alternates between +1 and -1. The sign of the
// result depends on whether the centre tap has an even or odd index.
double AlternatingSum(const std::vector<double>& taps)
{
    double s = 0.0;
    for (std::size_t i = 0; i < taps.size(); ++i)
        s += (i % 2 == 0) ? taps[i] : -taps[i];
    return s;
}

TEST(FirFilterTest, LowPassHasUnityGainAtDc)
{
    CFir fir;
    ASSERT_EQ(33, fir.Design(32, 0.0, 0.825));  // 3300 Hz at 8000 Hz
    ASSERT_EQ(33u, fir.GetTaps().size());
    EXPECT_NEAR(1.0, Sum(fir.GetTaps()), 1e-12);
    // Symmetric: linear phase.
    for (std::size_t i = 0; i < 33; ++i)
        EXPECT_NEAR(fir.GetTaps()[i], fir.GetTaps()[32 - i], 1e-9);
}

TEST(FirFilterTest, HighPassHasUnityGainAtNyquist)
{
    CFir fir;
    ASSERT_EQ(33, fir.Design(32, 0.075, 1.0));  // 300 Hz at 8000 Hz
    EXPECT_NEAR(1.0, AlternatingSum(fir.GetTaps()), 1e-12);
    EXPECT_LT(std::fabs(Sum(fir.GetTaps())), 0.2);  // DC well down
    // With an odd centre index the Nyquist gain is still 1.
    ASSERT_EQ(35, fir.Design(35, 0.075, 1.0));
    // The centre of 35 taps is index 17, which the sum counts as negative, hence the absolute
    // value.
    EXPECT_NEAR(1.0, std::fabs(AlternatingSum(fir.GetTaps())), 1e-12);
}

TEST(FirFilterTest, BandStopHasUnityGainAtDc)
{
    CFir fir;
    // A low edge above the high one selects the band stop.
    ASSERT_EQ(33, fir.Design(33, 0.5, 0.2));
    EXPECT_NEAR(1.0, Sum(fir.GetTaps()), 1e-12);
}

TEST(FirFilterTest, ImpulseResponseIsTheTaps)
{
    CFir fir;
    ASSERT_EQ(33, fir.Design(32, 300.0 * 2 / 8000, 3300.0 * 2 / 8000));
    const std::vector<double> taps = fir.GetTaps();
    EXPECT_NEAR(1000.0 * taps[0], fir.Filter(1000.0), 1e-9);
    for (std::size_t i = 1; i < taps.size(); ++i)
        EXPECT_NEAR(1000.0 * taps[i], fir.Filter(0.0), 1e-9) << i;
    // The impulse has passed all 33 taps and left the delay line, so the output is exactly zero.
    EXPECT_EQ(0.0, fir.Filter(0.0));
    // After ClearDelayLine the same impulse gives the same response.
    fir.Filter(5000.0);
    fir.ClearDelayLine();
    EXPECT_NEAR(1000.0 * taps[0], fir.Filter(1000.0), 1e-9);
}

TEST(FirFilterTest, StepSettlesAfterTheTapsAndClamps)
{
    CFir fir;
    ASSERT_EQ(33, fir.Design(32, 0.0, 0.825));
    double y = 0.0;
    double partial = 0.0;
    // After i equal samples the output is the sum of the first i taps times 1000. It reaches the
    // full gain of 1 at the 33rd.
    for (int i = 1; i <= 33; ++i) {
        partial += 1000.0 * fir.GetTaps()[static_cast<std::size_t>(i - 1)];
        y = fir.Filter(1000.0);
        EXPECT_NEAR(partial, y, 1e-9) << i;
    }
    EXPECT_NEAR(1000.0, y, 1e-9);
    EXPECT_NEAR(1000.0, fir.Filter(1000.0), 1e-9);

    CFir loud;
    loud.Design(32, 0.0, 0.825);
    // 40 samples are more than the 33 taps, so the output has settled at 40000 and is held to the
    // 16-bit limit.
    for (int i = 0; i < 40; ++i)
        y = loud.Filter(40000.0);
    EXPECT_EQ(32767.0, y);
    for (int i = 0; i < 40; ++i)
        y = loud.Filter(-40000.0);
    EXPECT_EQ(-32768.0, y);
}

TEST(FirFilterTest, EdgesThatNameNoFilterPassSamplesUnchanged)
{
    // Equal edges, the whole band, edges outside 0 to 1, and a single tap. Samples pass through,
    // but the 16-bit limit still applies.
    const struct {
        int taps;
        double low, high;
    } cases[] = {{32, 0.3, 0.3}, {32, 0.0, 1.0}, {32, -0.1, 0.5}, {32, 0.0, 1.2}, {32, 1.0, 1.0}, {1, 0.0, 0.5}};
    for (const auto& c : cases) {
        CFir fir;
        EXPECT_EQ(0, fir.Design(c.taps, c.low, c.high)) << c.low << " " << c.high;
        EXPECT_EQ(123.0, fir.Filter(123.0));
        EXPECT_EQ(32767.0, fir.Filter(50000.0));
    }
}

}  // namespace
}  // namespace recordings
