/*
 * Turns position lines into what the progress window shows. OnPosition picks the form by the
 * number of fields, and both forms work out the bar position and leave the time text to Estimate.
 * Start must come before the first line of a format, because it resets the clock, pass and total
 * carried from line to line. The count-down form fixes its total at its first line, the pass form
 * at each change of pass.
 */
#include "recorder/dialect/FormatProgress.h"

#include <cstdint>

#include "common/TextHelpers.h"
#include "platform/Format.h"

namespace recorder {

namespace {

// Fields from 0 at "$V2": MSG, CHK, POS, then the numbers.
constexpr size_t kLongFormFields = 7;
constexpr size_t kFieldRemaining = 4, kFieldPass = 4, kFieldPasses = 5, kFieldDone = 6, kFieldBlocks = 7;
// Milliseconds per hundredth of an hour.
constexpr double kMsPerEstimateUnit = 36000.0;

// A missing field counts as unreadable, and out is left untouched on failure.
bool ReadCount(const std::vector<std::string>& fields, size_t index, uint32_t& out) {
    int64_t value = 0;
    if (index >= fields.size() || !ParseInt64(value, fields[index]) || value < 0 || value > UINT32_MAX) return false;
    out = static_cast<uint32_t>(value);
    return true;
}

// The power of two at or above n (1 for 0).
uint32_t PowerOfTwoAtOrAbove(uint32_t n) {
    // For n above 2^31 the loop has to reach 2^32. In 32 bits p would wrap to 0 there and never
    // catch up with n; the result is capped instead.
    uint64_t p = 1;
    while (p < n) p <<= 1;
    return p > UINT32_MAX ? UINT32_MAX : static_cast<uint32_t>(p);
}

}  // namespace

void FormatProgress::Start(uint32_t nowMs) {
    m_StartMs = nowMs;
    m_Pass = kNoPass;
    m_Total = 0;
}

bool FormatProgress::OnPosition(const std::vector<std::string>& fields, uint32_t nowMs, FormatProgressView& view) {
    view = FormatProgressView{};
    return fields.size() < kLongFormFields ? OnCountDown(fields, nowMs, view) : OnPasses(fields, nowMs, view);
}

bool FormatProgress::OnCountDown(const std::vector<std::string>& fields, uint32_t nowMs, FormatProgressView& view) {
    uint32_t remaining = 0;
    if (!ReadCount(fields, kFieldRemaining, remaining)) return false;
    // The line tells only what is left, so the first one sets the total: 4000 left gives a total
    // of 4096, and the bar starts at 96. Later lines keep that total.
    if (m_Total == 0) {
        m_Total = PowerOfTwoAtOrAbove(remaining);
        view.passChanged = true;
        view.pass = view.passes = 1;
        view.rangeChanged = true;
        view.range = m_Total;
    }
    // More left than the total: the bar stays at its start.
    const uint32_t done = remaining < m_Total ? m_Total - remaining : 0;
    view.position = done;
    Estimate(nowMs, done, remaining, view);
    return true;
}

bool FormatProgress::OnPasses(const std::vector<std::string>& fields, uint32_t nowMs, FormatProgressView& view) {
    uint32_t pass = 0, done = 0;
    if (!ReadCount(fields, kFieldPass, pass) || !ReadCount(fields, kFieldDone, done)) return false;
    // A line without the pass's block count moves the bar only.
    if (fields.size() <= kFieldBlocks) {
        // Before a long line has given a total there is nothing to cap the position at.
        view.position = m_Total ? std::min(done, m_Total) : done;
        return true;
    }
    uint32_t passes = 0, blocks = 0;
    // All the numbers are read before a member changes, so a line that fails here leaves the
    // current pass and its clock alone.
    if (!ReadCount(fields, kFieldPasses, passes) || !ReadCount(fields, kFieldBlocks, blocks)) return false;
    // Cutting to 16 bits gives 0 to 65535, which can never equal kNoPass.
    const int shortPass = static_cast<int>(static_cast<uint16_t>(pass));
    if (shortPass != m_Pass) {
        // Every pass is timed from its own first line, so the estimate covers the rest of that
        // pass and not of the whole format.
        m_StartMs = nowMs;
        m_Pass = shortPass;
        m_Total = blocks;
        view.passChanged = true;
        view.pass = shortPass;
        view.passes = static_cast<int>(static_cast<uint16_t>(passes));
        view.rangeChanged = true;
        view.range = m_Total;
        view.position = std::min(done, m_Total);
        view.timeChanged = true;
        view.estimateKnown = false;
        return true;
    }
    view.position = std::min(done, m_Total);
    Estimate(nowMs, done, done < m_Total ? m_Total - done : 0, view);
    return true;
}

void FormatProgress::Estimate(uint32_t nowMs, uint32_t done, uint32_t left, FormatProgressView& view) const {
    view.timeChanged = true;
    // Nothing done yet in this pass: no rate to estimate from.
    if (done == 0) {
        view.estimateKnown = false;
        return;
    }
    // The tick count may wrap between lines.
    const uint32_t elapsed = nowMs - m_StartMs;
    view.estimateKnown = true;
    // Time per block done, times the blocks left: 60000 ms for 100 blocks with 300 left makes
    // 180000 ms, which is 5 hundredths of an hour.
    view.estimate = static_cast<double>(elapsed) / done * left / kMsPerEstimateUnit;
}

std::string FormatEstimateText(double hundredthsOfAnHour) { return platform::StrPrintf("%.0f", hundredthsOfAnHour); }

}  // namespace recorder
