#pragma once
// Serves a simulated device on a pseudo-terminal: the runner holds the far
// end, the program opens the near end (DevicePath()) as its COM port. One
// thread moves bytes both ways; Stop() ends it. HangUp() drops the link as an
// unplugged cable does, ComeBack() offers a new one (the device path may
// differ; the path listener is told).
#include <atomic>
#include <cstdint>
#include <functional>
#include <chrono>
#include <mutex>
#include <optional>
#include <string>
#include <thread>

#include "platform/PseudoTerminal.h"
#include "tests/sim/SimulatedDevice.h"

namespace sim {

class PtyDeviceRunner {
public:
    explicit PtyDeviceRunner(SimulatedDevice& sim);
    ~PtyDeviceRunner();
    PtyDeviceRunner(const PtyDeviceRunner&) = delete;
    PtyDeviceRunner& operator=(const PtyDeviceRunner&) = delete;

    // Opens the pseudo-terminal and starts the thread; false when no
    // pseudo-terminal could be had.
    bool Start();
    void Stop();
    bool IsRunning() const { return m_running; }

    std::string DevicePath() const;
    bool IsConnected() const;
    void HangUp();
    bool ComeBack();
    // Called with the new device path after ComeBack().
    void SetPathListener(std::function<void(const std::string&)> listener);

    // The device's line speed (a pseudo-terminal carries any speed, so it
    // is reported, not applied).
    unsigned Baud() const { return m_sim.Baud(); }

private:
    void Run();

    SimulatedDevice& m_sim;
    platform::PseudoTerminal m_pty;
    mutable std::mutex m_mutex;  // guards m_pty, m_pending and the listener
    std::string m_pending;       // taken from the simulator, not yet written
    std::optional<std::chrono::steady_clock::time_point> m_hangUpDue;
    std::function<void(const std::string&)> m_pathListener;
    std::thread m_thread;
    std::atomic<bool> m_running{false};
    std::atomic<bool> m_stop{false};
};

}  // namespace sim
