/*
 * Turns termination signals into handler calls on the UI thread: a detached thread collects them
 * with sigwait and posts a call for each.
 */
#include "platform/TerminationSignals.h"

#include <signal.h>

#include <thread>

#include "platform/UiQueue.h"

namespace platform {

void InstallTerminationHandler(std::function<void()> onTerminate) {
    static std::function<void()> handler;
    handler = std::move(onTerminate);
    sigset_t set;
    sigemptyset(&set);
    sigaddset(&set, SIGTERM);
    sigaddset(&set, SIGINT);
    sigaddset(&set, SIGHUP);
    // Left unblocked, a signal would take its default action and end the process instead of
    // waiting for sigwait.
    pthread_sigmask(SIG_BLOCK, &set, nullptr);
    std::thread([set] {
        for (;;) {
            int sig = 0;
            if (sigwait(&set, &sig) != 0) continue;
            PostToUi([] {
                if (handler) handler();
            });
        }
    }).detach();
}

}  // namespace platform
