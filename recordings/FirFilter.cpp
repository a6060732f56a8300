/*
 * Designs windowed-sinc filters and runs samples through them. Design fills m_taps and zeroes
 * m_history; FilterBlock then appends its input behind the history, has the Fir kernel compute the
 * output and trims the history to the last n - 1 samples, which carry over into the next block.
 * Until a design succeeds m_count is 0 and samples are only clamped.
 */
#include "recordings/FirFilter.h"

#include <algorithm>
#include <cmath>
#include <new>

#include "recordings/EnhanceKernels.h"

namespace recordings {

namespace {

constexpr double kPi = 3.1415926535;
constexpr double kTwoPi = 6.283185307;

bool InOpenUnit(double v) { return v > 0.0 && v < 1.0; }

}  // namespace

int CFir::Design(int taps, double low, double high)
{
    m_taps.clear();
    m_history.clear();
    m_count = 0;
    // An odd count gives a centre tap around which the halves mirror: 256 becomes 257 with c =
    // 128.
    if (taps % 2 == 0)
        ++taps;
    enum class Kind { LowPass, HighPass, BandPass, BandStop } kind;
    // Equal edges, NaN, and 0 together with 1 or more match no case and return 0, with the old
    // design already cleared.
    if (low == 0.0 && InOpenUnit(high))
        kind = Kind::LowPass;
    else if (InOpenUnit(low) && high >= 1.0)
        kind = Kind::HighPass;
    else if (InOpenUnit(low) && InOpenUnit(high) && low < high)
        kind = Kind::BandPass;
    else if (InOpenUnit(low) && InOpenUnit(high) && high < low)
        kind = Kind::BandStop;
    else
        return 0;
    if (taps < 3)
        return 0;

    const auto n = static_cast<std::size_t>(taps);
    try {
        m_taps.assign(n, 0.0);
        m_history.assign(n - 1, 0.0);
    } catch (const std::bad_alloc&) {
        // Both arrays go back to empty so that they agree with m_count = 0.
        m_taps.clear();
        m_history.clear();
        return -1;
    }

    const std::size_t c = (n - 1) / 2;
    const double a = kTwoPi / static_cast<double>(n - 1);
    // Hamming weights: 0.08 at both ends, 1 at the centre.
    const auto window = [a](std::size_t i) { return 0.54 - 0.46 * std::cos(static_cast<double>(i) * a); };

    // The sinc prototype: centre value, then taps[c +- k] from u = k x pi.
    const auto fill = [&](double centre, auto&& side) {
        // At k = 0 the side formula would be 0 / 0, so its limit is passed in separately.
        m_taps[c] = centre;
        for (std::size_t k = 1; k <= c; ++k) {
            const double u = static_cast<double>(k) * kPi;
            m_taps[c + k] = m_taps[c - k] = side(u);
        }
    };
    const auto lowPass = [&](double edge) { fill(edge, [edge](double u) { return std::sin(edge * u) / u; }); };
    const auto bandPass = [&](double lo, double hi) {
        // By the sum-to-product rule this is (sin(hi x u) - sin(lo x u)) / u, one low-pass minus
        // another.
        fill(hi - lo, [lo, hi](double u) { return 2.0 * std::sin((hi - lo) / 2.0 * u) * std::cos((lo + hi) / 2.0 * u) / u; });
    };
    const auto scale = [&](double sign) {
        for (std::size_t i = 0; i < n; ++i)
            m_taps[i] *= sign * window(i);
    };
    const auto divideBy = [&](double g) {
        g = std::fabs(g);
        if (g > 0.0)
            for (double& t : m_taps)
                t /= g;
    };

    switch (kind) {
    case Kind::LowPass: {
        lowPass(high);
        scale(1.0);
        double sum = 0.0;
        for (double t : m_taps)
            sum += t;
        divideBy(sum);  // unity gain at DC
        break;
    }
    case Kind::HighPass: {
        lowPass(low);
        scale(-1.0);
        // A unit impulse minus the low-pass leaves the high frequencies. The impulse is added
        // after windowing, so it keeps its full weight.
        m_taps[c] += 1.0;
        // Unity gain at the Nyquist frequency, whatever the parity of the centre.
        double alternating = 0.0;
        for (std::size_t i = 0; i < n; ++i)
            alternating += (i % 2 == 0) ? m_taps[i] : -m_taps[i];
        divideBy(alternating);
        break;
    }
    case Kind::BandPass:
        bandPass(low, high);
        scale(1.0);
        break;
    // The edges come reversed: low 0.6 and high 0.3 build the band 0.3 to 0.6, which is then taken
    // from a unit impulse. The sum is formed before the impulse is added, hence sum + 1.0 as the
    // gain at DC.
    case Kind::BandStop: {
        bandPass(high, low);
        scale(-1.0);
        double sum = 0.0;
        for (double t : m_taps)
            sum += t;
        m_taps[c] += 1.0;
        divideBy(sum + 1.0);
        break;
    }
    }
    m_count = taps;
    return m_count;
}

void CFir::ClearDelayLine() { std::fill(m_history.begin(), m_history.end(), 0.0); }

double CFir::Filter(double x)
{
    double y = 0.0;
    FilterBlock(&x, &y, 1);
    return y;
}

void CFir::FilterBlock(const double* in, double* out, std::size_t count)
{
    // This return also keeps EndBlock from computing size() - 1 on an empty tap array.
    if (m_count == 0) {
        for (std::size_t j = 0; j < count; ++j)
            out[j] = std::clamp(in[j], -32768.0, 32767.0);
        return;
    }
    enhance_kernels::Fir(m_taps.data(), m_taps.size(), AppendBlock(in, count), out, count);
    EndBlock();
}

const double* CFir::AppendBlock(const double* in, std::size_t count)
{
    const std::size_t keep = m_history.size();
    // The insertion may move the array, so the returned pointer holds only until the next
    // AppendBlock or EndBlock.
    m_history.insert(m_history.end(), in, in + count);
    return m_history.data() + keep;
}

void CFir::EndBlock()
{
    const auto keep = static_cast<std::ptrdiff_t>(m_taps.size() - 1);
    // With 5 taps and a block of 160 the array holds 164 samples; the oldest 160 go and 4 stay.
    m_history.erase(m_history.begin(), m_history.end() - keep);
}

}  // namespace recordings
