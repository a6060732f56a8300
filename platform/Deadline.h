#pragma once
// Time left until a deadline on the monotonic clock, for poll() time-outs.
#include <chrono>

namespace platform {

using SteadyClock = std::chrono::steady_clock;

inline SteadyClock::time_point DeadlineAfterMs(unsigned ms) { return SteadyClock::now() + std::chrono::milliseconds(ms); }

// Whole milliseconds left; 0 once the deadline has passed.
inline int RemainingMs(SteadyClock::time_point deadline) {
    const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(deadline - SteadyClock::now()).count();
    return left > 0 ? static_cast<int>(left) : 0;
}

}  // namespace platform
