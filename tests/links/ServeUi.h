#pragma once
// Plays the user-interface thread for a link's reader: runs what the reader
// hands over until pred holds or ms have passed.
#include <chrono>
#include <functional>

#include "platform/UiQueue.h"

namespace links_test {

inline bool ServeUiUntil(const std::function<bool()>& pred, int ms) {
    const auto end = std::chrono::steady_clock::now() + std::chrono::milliseconds(ms);
    while (!pred()) {
        if (std::chrono::steady_clock::now() > end) return false;
        platform::WaitForUiWork(10);
        platform::DrainUiQueue();
    }
    return true;
}

inline void ServeUiFor(int ms) { ServeUiUntil([] { return false; }, ms); }

}  // namespace links_test
