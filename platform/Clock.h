#pragma once
// Time, pauses and window timers. Windows set and kill their timers by
// numeric id; a timer repeats until killed and re-arming an id restarts it,
// as a window timer does. The program installs the real services at start,
// tests install a VirtualClock so that waiting takes no time.
#include <cstdint>

namespace platform {

class TimerHost {
public:
    virtual ~TimerHost();
    // Called on the user-interface thread when timer id expires.
    virtual void OnTimerTick(int id) = 0;
};

class Clock {
public:
    virtual ~Clock() = default;
    // Milliseconds on a monotonic clock.
    virtual uint64_t NowMs() = 0;
    // Blocks the calling thread for ms (a virtual clock only moves its time).
    virtual void SleepMs(uint32_t ms) = 0;
    virtual void SetTimer(TimerHost* host, int id, uint32_t ms) = 0;
    virtual void KillTimer(TimerHost* host, int id) = 0;
    virtual bool IsTimerSet(TimerHost* host, int id) = 0;
    // Forgets every timer of host (called by TimerHost's destructor).
    virtual void KillAllTimers(TimerHost* host) = 0;
};

// The installed clock; a real one is installed by default.
Clock& GetClock();
// Installs c (not owned); nullptr goes back to the real clock.
void SetClock(Clock* c);

inline uint64_t NowMs() { return GetClock().NowMs(); }
inline void SleepMs(uint32_t ms) { GetClock().SleepMs(ms); }

}  // namespace platform
