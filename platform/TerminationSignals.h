#pragma once
// A termination request (SIGTERM, SIGINT, SIGHUP) closes the program the
// way the close box does: the handler runs on the user-interface thread.
#include <functional>

namespace platform {

// Call before any other thread starts, so every thread inherits the mask.
void InstallTerminationHandler(std::function<void()> onTerminate);

}  // namespace platform
