#pragma once
// The program's clock: real time, window timers on wxTimer.
#include <map>
#include <memory>
#include <vector>

#include "platform/Clock.h"

namespace platform {

class WxClock : public Clock {
public:
    WxClock();
    ~WxClock() override;
    uint64_t NowMs() override;
    void SleepMs(uint32_t ms) override;
    void SetTimer(TimerHost* host, int id, uint32_t ms) override;
    void KillTimer(TimerHost* host, int id) override;
    bool IsTimerSet(TimerHost* host, int id) override;
    void KillAllTimers(TimerHost* host) override;

private:
    class HostTimer;
    void Bury(std::unique_ptr<HostTimer> t);
    std::map<std::pair<TimerHost*, int>, std::unique_ptr<HostTimer>> m_timers;
    // Timers stopped from inside their own tick are freed later, never
    // while their Notify runs.
    std::vector<std::unique_ptr<HostTimer>> m_graveyard;
};

// Installs the wx clock, prompt service and user-interface queue wake-up,
// and keeps the toolkit's warnings off the terminal.
// Called once by the application at start.
void InstallWxServices();

// Serves the window events waiting now.
void ServeWindowEvents();
// Sleeps ms while serving window events, so windows keep painting.
void PumpingSleepMs(uint32_t ms);

}  // namespace platform
