#pragma once

// A windowed-sinc FIR filter (Hamming window) for 16-bit audio: low-pass,
// high-pass, band-pass or band-stop, one channel per filter.

#include <cstddef>
#include <vector>

namespace recordings {

class CFir {
public:
    CFir() = default;
    virtual ~CFir() = default;

    // Edges are fractions of the Nyquist frequency (2 x f / rate):
    //   low = 0, 0 < high < 1         low-pass at high
    //   0 < low < 1, high >= 1        high-pass at low
    //   0 < low < high < 1            band-pass
    //   0 < high < low < 1            band-stop
    // An even tap count is raised by one. Returns the taps used; 0 for edges
    // or a count that name no filter (the filter then passes samples
    // unchanged); -1 when the arrays cannot be had.
    int Design(int taps, double low, double high);

    // One sample in, one out, clamped to -32768..32767.
    double Filter(double x);
    // Filter for each of count samples in turn, with the same results.
    void FilterBlock(const double* in, double* out, std::size_t count);
    void ClearDelayLine();

    // FilterBlock in two steps, for a loop that filters several channels at
    // once: AppendBlock puts count samples behind the delay line and returns
    // where they start (the n − 1 before them are readable); EndBlock keeps
    // the last n − 1 samples as the delay line. For a designed filter only.
    const double* AppendBlock(const double* in, std::size_t count);
    void EndBlock();

    int GetTapCount() const { return m_count; }
    const std::vector<double>& GetTaps() const { return m_taps; }

private:
    std::vector<double> m_taps;
    // The last n - 1 samples, oldest first; a block is appended behind them
    // while it is filtered.
    std::vector<double> m_history;
    int m_count = 0;
};

}  // namespace recordings
