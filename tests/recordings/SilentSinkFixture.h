#pragma once

// Installs a wave-out factory that hands out silent sinks, keeps the last one
// made, and plays it on demand.

#include <atomic>
#include <chrono>
#include <functional>
#include <memory>
#include <mutex>
#include <thread>

#include "platform/WaveOut.h"
#include "platform/WaveOutSilent.h"

namespace recordings::test {

class SilentSinks {
public:
    SilentSinks()
    {
        platform::SetWaveOutFactory([this] {
            auto sink = std::make_unique<platform::WaveOutSilent>();
            sink->FailOpens(failOpens.load());
            last.store(sink.get());
            ++made;
            return sink;
        });
    }
    ~SilentSinks() { platform::SetWaveOutFactory({}); }

    platform::WaveOutSilent* Last() const { return last.load(); }

    // Plays stepMs at a time until done() holds or limitMs of real time have passed.
    bool PlayUntil(const std::function<bool()>& done, uint32_t stepMs = 100, int limitMs = 10000)
    {
        const auto end = std::chrono::steady_clock::now() + std::chrono::milliseconds(limitMs);
        while (!done()) {
            if (std::chrono::steady_clock::now() > end)
                return false;
            if (platform::WaveOutSilent* sink = Last())
                sink->Run(stepMs);
            std::this_thread::sleep_for(std::chrono::milliseconds(1));
        }
        return true;
    }

    static bool WaitFor(const std::function<bool()>& done, int limitMs = 5000)
    {
        const auto end = std::chrono::steady_clock::now() + std::chrono::milliseconds(limitMs);
        while (!done()) {
            if (std::chrono::steady_clock::now() > end)
                return false;
            std::this_thread::sleep_for(std::chrono::milliseconds(1));
        }
        return true;
    }

    std::atomic<platform::WaveOutSilent*> last{nullptr};
    std::atomic<int> made{0};
    std::atomic<platform::WaveOutResult> failOpens{platform::WaveOutResult::Ok};
};

}  // namespace recordings::test
