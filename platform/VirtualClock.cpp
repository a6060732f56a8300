/*
 * Keeps a simulated time and a table of periodic timers keyed by host and id. Advance repeatedly
 * picks the earliest due timer, moves the time to it and calls its host, until nothing is due by
 * the target; RunUntil repeats Advance and tests a condition between steps. SleepMs moves the time
 * alone, so timers it passes fire late. One mutex guards time and table and is not held by Advance
 * during callbacks.
 */
#include "platform/VirtualClock.h"

#include <algorithm>
#include <limits>

namespace platform {

VirtualClock::VirtualClock(uint64_t startMs) : m_now(startMs) {}

VirtualClock::~VirtualClock() {
    if (&GetClock() == this)
        SetClock(nullptr);
}

uint64_t VirtualClock::NowMs() {
    std::lock_guard lock(m_mutex);
    return m_now;
}

void VirtualClock::SleepMs(uint32_t ms) {
    std::lock_guard lock(m_mutex);
    m_now += ms;
}

void VirtualClock::SetTimer(TimerHost* host, int id, uint32_t ms) {
    std::lock_guard lock(m_mutex);
    // A zero period would fire forever within one Advance.
    const uint32_t period = std::max<uint32_t>(ms, 1);
    // Setting an existing key replaces the timer and restarts its period; the new m_seq puts it
    // behind others due at the same time.
    m_timers[{host, id}] = Timer{period, m_now + period, ++m_seq};
}

void VirtualClock::KillTimer(TimerHost* host, int id) {
    std::lock_guard lock(m_mutex);
    m_timers.erase({host, id});
}

bool VirtualClock::IsTimerSet(TimerHost* host, int id) {
    std::lock_guard lock(m_mutex);
    return m_timers.count({host, id}) != 0;
}

void VirtualClock::KillAllTimers(TimerHost* host) {
    std::lock_guard lock(m_mutex);
    // Keys sort by host, then id, so the smallest int finds the host's first timer, negative ids
    // included.
    auto it = m_timers.lower_bound({host, std::numeric_limits<int>::min()});
    while (it != m_timers.end() && it->first.first == host)
        it = m_timers.erase(it);
}

uint64_t VirtualClock::DueTime(TimerHost* host, int id) {
    std::lock_guard lock(m_mutex);
    auto it = m_timers.find({host, id});
    return it == m_timers.end() ? 0 : it->second.due;
}

void VirtualClock::Advance(uint64_t ms, const std::function<void()>& idle) {
    uint64_t target;
    {
        std::lock_guard lock(m_mutex);
        target = m_now + ms;
    }
    for (;;) {
        TimerHost* host = nullptr;
        int id = 0;
        {
            std::lock_guard lock(m_mutex);
            auto next = m_timers.end();
            for (auto it = m_timers.begin(); it != m_timers.end(); ++it) {
                const Timer& t = it->second;
                if (t.due > target)
                    continue;
                if (next == m_timers.end() || t.due < next->second.due ||
                    (t.due == next->second.due && t.seq < next->second.seq))
                    next = it;
            }
            if (next == m_timers.end())
                break;
            // A callback that slept may have moved the time past this timer:
            // it fires late, once, and its period restarts from then.
            m_now = std::max(m_now, next->second.due);
            // Rescheduled before the callback, so a kill or new setting made there stands. With
            // period 30 set at time 0, a callback that sleeps 50 at time 30 leaves the timer due
            // at 60 and the time at 80: it fires at 80 and is next due at 110.
            next->second.due = m_now + next->second.period;
            host = next->first.first;
            id = next->first.second;
        }
        // Unlocked: the callback may set or kill timers, sleep, destroy its
        // host, or wait for a thread that reads the time.
        host->OnTimerTick(id);
        if (idle)
            idle();
    }
    {
        std::lock_guard lock(m_mutex);
        m_now = std::max(m_now, target);
    }
    if (idle)
        idle();
}

bool VirtualClock::RunUntil(const std::function<bool()>& pred, uint64_t limitMs, uint64_t stepMs,
                            const std::function<void()>& idle) {
    const uint64_t step = std::max<uint64_t>(stepMs, 1);
    const uint64_t start = NowMs();
    for (;;) {
        if (pred())
            return true;
        const uint64_t passed = NowMs() - start;
        if (passed >= limitMs)
            return pred();
        // The last step is cut to the limit: limit 25 with step 10 advances by 10, 10 and 5. The
        // check above keeps the subtraction from wrapping.
        Advance(std::min(step, limitMs - passed), idle);
    }
}

}  // namespace platform
