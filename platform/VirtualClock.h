#pragma once
// A clock whose time moves only when told, for tests. Timers fire from
// Advance/RunUntil in order of their due time, each at its own time.
#include <functional>
#include <map>
#include <mutex>
#include <utility>

#include "platform/Clock.h"

namespace platform {

class VirtualClock : public Clock {
public:
    explicit VirtualClock(uint64_t startMs = 1000000);
    ~VirtualClock() override;

    uint64_t NowMs() override;
    // Moves the time on without firing timers (the thread is "blocked").
    void SleepMs(uint32_t ms) override;
    void SetTimer(TimerHost* host, int id, uint32_t ms) override;
    void KillTimer(TimerHost* host, int id) override;
    bool IsTimerSet(TimerHost* host, int id) override;
    void KillAllTimers(TimerHost* host) override;

    // Moves the time on by ms, firing every timer that falls due on the way.
    // Between firings (and before returning) idle() runs when given, so a
    // test can serve the user-interface queue.
    void Advance(uint64_t ms, const std::function<void()>& idle = {});
    // Advances in steps of stepMs until pred() holds or limitMs have passed;
    // returns pred().
    bool RunUntil(const std::function<bool()>& pred, uint64_t limitMs, uint64_t stepMs = 10,
                  const std::function<void()>& idle = {});
    // Due time of a set timer, 0 when not set.
    uint64_t DueTime(TimerHost* host, int id);

private:
    struct Timer { uint32_t period; uint64_t due; uint64_t seq; };
    std::recursive_mutex m_mutex;
    uint64_t m_now;
    uint64_t m_seq = 0;
    std::map<std::pair<TimerHost*, int>, Timer> m_timers;
};

}  // namespace platform
