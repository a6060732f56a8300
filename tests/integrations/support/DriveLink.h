#pragma once
// Window tests of a family: serves the windows and the stand-in's link
// while the virtual clock moves on, dispatching what has arrived between
// timers (received data goes before a timer's send, as on the program's
// event loop).
#include <chrono>
#include <functional>

#include "tests/integrations/support/HostStandIn.h"
#include "tests/support/WxTestApp.h"

namespace testsupport {

inline bool DriveLink(HostStandIn& link, const std::function<bool()>& pred, int realSeconds = 30) {
    const auto end = std::chrono::steady_clock::now() + std::chrono::seconds(realSeconds);
    const auto serve = [&link] {
        PumpEvents(1);
        link.Pump();
    };
    while (std::chrono::steady_clock::now() < end) {
        serve();
        if (pred()) return true;
        Clock().Advance(50, serve);
    }
    return pred();
}

// Lets the windows and the link run for ms of the virtual clock.
inline void RunLink(HostStandIn& link, uint64_t ms) {
    const uint64_t until = Clock().NowMs() + ms;
    DriveLink(link, [until] { return Clock().NowMs() >= until; });
}

}  // namespace testsupport
