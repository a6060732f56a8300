/*
 * Provides real time, repeating timers keyed by host and id, and the start-up wiring of the
 * platform services. Killed timers are not deleted on the spot but pass through Bury, which frees
 * them later from the app's pending events. PumpingSleepMs builds on ServeWindowEvents to wait
 * without freezing the windows.
 */
#include "platform/WxClock.h"

#include <wx/app.h>
#include <wx/evtloop.h>
#include <wx/timer.h>
#include <wx/utils.h>

#include <chrono>
#include <thread>

#include "platform/UiQueue.h"
#include "platform/WxPrompt.h"
#include "platform/WxToolkitMessages.h"

namespace platform {

class WxClock::HostTimer : public wxTimer {
public:
    HostTimer(TimerHost* host, int id) : m_host(host), m_id(id) {}
    void Notify() override {
        if (m_host) m_host->OnTimerTick(m_id);
    }
    void Forget() { m_host = nullptr; }

private:
    TimerHost* m_host;
    int m_id;
};

WxClock::WxClock() = default;
WxClock::~WxClock() {
    for (auto& [key, t] : m_timers) t->Stop();
}

uint64_t WxClock::NowMs() {
    using namespace std::chrono;
    // Steady time counts from an arbitrary start, so only differences between two readings mean
    // anything.
    return duration_cast<milliseconds>(steady_clock::now().time_since_epoch()).count();
}

void WxClock::SleepMs(uint32_t ms) { std::this_thread::sleep_for(std::chrono::milliseconds(ms)); }

// A host may kill its timer from within OnTimerTick, when deleting the object would destroy it
// under its own running Notify. Only the first burial schedules the clearing; timers buried before
// it runs are freed by the same call.
void WxClock::Bury(std::unique_ptr<HostTimer> t) {
    t->Stop();
    t->Forget();
    m_graveyard.push_back(std::move(t));
    if (wxTheApp && m_graveyard.size() == 1) {
        wxTheApp->CallAfter([this] { m_graveyard.clear(); });
    }
}

void WxClock::SetTimer(TimerHost* host, int id, uint32_t ms) {
    // A second call with the same host and id restarts the existing timer with the new interval.
    // An interval of 0 becomes 1 ms.
    auto& slot = m_timers[{host, id}];
    if (!slot) slot = std::make_unique<HostTimer>(host, id);
    slot->Start(ms == 0 ? 1 : static_cast<int>(ms), wxTIMER_CONTINUOUS);
}

void WxClock::KillTimer(TimerHost* host, int id) {
    auto it = m_timers.find({host, id});
    if (it == m_timers.end()) return;
    Bury(std::move(it->second));
    m_timers.erase(it);
}

bool WxClock::IsTimerSet(TimerHost* host, int id) {
    auto it = m_timers.find({host, id});
    return it != m_timers.end() && it->second->IsRunning();
}

void WxClock::KillAllTimers(TimerHost* host) {
    for (auto it = m_timers.begin(); it != m_timers.end();) {
        if (it->first.first == host) {
            Bury(std::move(it->second));
            it = m_timers.erase(it);
        } else {
            ++it;
        }
    }
}

void InstallWxServices() {
    KeepToolkitWarningsOffTerminal();
    static WxClock clock;
    static WxPrompt prompt;
    SetClock(&clock);
    SetPrompt(&prompt);
    MarkUiThread();
    SetUiWakeup([] {
        if (wxTheApp) wxTheApp->CallAfter([] { DrainUiQueue(); });
    });
}

void ServeWindowEvents() {
    // Before the main loop runs (the start-up pause) there is no active
    // event loop to serve windows: lend one.
    std::unique_ptr<wxGUIEventLoop> lent;
    // Declared after the loop it activates, so it is destroyed first and deactivates the loop
    // before that is freed.
    std::unique_ptr<wxEventLoopActivator> activate;
    if (!wxEventLoopBase::GetActive()) {
        lent = std::make_unique<wxGUIEventLoop>();
        activate = std::make_unique<wxEventLoopActivator>(lent.get());
    }
    wxEventLoopBase* loop = wxEventLoopBase::GetActive();
    // Checking Pending keeps Dispatch from blocking, and the limit returns control even if events
    // keep arriving.
    for (int i = 0; i < 1000 && loop->Pending(); ++i) loop->Dispatch();
    if (wxTheApp) wxTheApp->ProcessPendingEvents();
}

void PumpingSleepMs(uint32_t ms) {
    // The wait can overrun by a pass: 25 ms takes about three rounds of 10 ms plus event handling.
    // With ms = 0 no events are served.
    const uint64_t end = GetClock().NowMs() + ms;
    while (GetClock().NowMs() < end) {
        ServeWindowEvents();
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
}

}  // namespace platform
