#pragma once
// The progress of a low-level format as its "$V2,MSG,CHK,POS" lines tell
// it: a short form counting down the blocks still to do, and a long form
// with passes. Keeps what it needs between lines and says what the
// progress window shows.
#include <cstdint>
#include <string>
#include <vector>

namespace recorder {

struct FormatProgressView {
    // The pass text "%d of %d" changes.
    bool passChanged = false;
    int pass = 0, passes = 0;
    // The bar's range (0 to range) changes.
    bool rangeChanged = false;
    uint32_t range = 0;
    uint32_t position = 0;
    // The time text changes: to the estimate, or back to "not known yet".
    bool timeChanged = false;
    bool estimateKnown = false;
    // In hundredths of an hour, shown with "%.0f".
    double estimate = 0;
};

class FormatProgress {
public:
    // A START line: the clock of the estimate starts at nowMs.
    void Start(uint32_t nowMs);
    // The fields of a POS line (split at ","); false when its numbers
    // cannot be read, and nothing changes then.
    bool OnPosition(const std::vector<std::string>& fields, uint32_t nowMs, FormatProgressView& view);

    uint32_t Total() const { return m_Total; }
    int Pass() const { return m_Pass; }

private:
    bool OnCountDown(const std::vector<std::string>& fields, uint32_t nowMs, FormatProgressView& view);
    bool OnPasses(const std::vector<std::string>& fields, uint32_t nowMs, FormatProgressView& view);
    void Estimate(uint32_t nowMs, uint32_t done, uint32_t left, FormatProgressView& view) const;

    // Before the first long-form line: a pass numbered 0 is new too.
    static constexpr int kNoPass = -1;
    uint32_t m_StartMs = 0;
    int m_Pass = kNoPass;
    uint32_t m_Total = 0;
};

// The estimate as the time text shows it.
std::string FormatEstimateText(double hundredthsOfAnHour);

}  // namespace recorder
