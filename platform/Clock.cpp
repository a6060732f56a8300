#include "platform/Clock.h"

#include <atomic>
#include <chrono>
#include <limits>
#include <map>
#include <mutex>
#include <thread>
#include <utility>

namespace platform {

namespace {

// Window timers need the GUI event loop, which installs its own clock; this
// one only remembers which timers are set and never fires them.
class RealClock : public Clock {
public:
    uint64_t NowMs() override {
        using namespace std::chrono;
        return static_cast<uint64_t>(
            duration_cast<milliseconds>(steady_clock::now().time_since_epoch()).count());
    }
    void SleepMs(uint32_t ms) override { std::this_thread::sleep_for(std::chrono::milliseconds(ms)); }
    void SetTimer(TimerHost* host, int id, uint32_t ms) override {
        std::lock_guard lock(m_mutex);
        m_timers[{host, id}] = ms;
    }
    void KillTimer(TimerHost* host, int id) override {
        std::lock_guard lock(m_mutex);
        m_timers.erase({host, id});
    }
    bool IsTimerSet(TimerHost* host, int id) override {
        std::lock_guard lock(m_mutex);
        return m_timers.count({host, id}) != 0;
    }
    void KillAllTimers(TimerHost* host) override {
        std::lock_guard lock(m_mutex);
        auto it = m_timers.lower_bound({host, std::numeric_limits<int>::min()});
        while (it != m_timers.end() && it->first.first == host)
            it = m_timers.erase(it);
    }

private:
    std::mutex m_mutex;
    std::map<std::pair<TimerHost*, int>, uint32_t> m_timers;
};

// Never destroyed: timer hosts with static lifetime may still reach it at exit.
RealClock& TheRealClock() {
    static RealClock* clock = new RealClock;
    return *clock;
}

std::atomic<Clock*> g_clock{nullptr};

}  // namespace

TimerHost::~TimerHost() {
    GetClock().KillAllTimers(this);
}

Clock& GetClock() {
    Clock* c = g_clock.load(std::memory_order_acquire);
    return c ? *c : TheRealClock();
}

void SetClock(Clock* c) {
    g_clock.store(c, std::memory_order_release);
}

}  // namespace platform
