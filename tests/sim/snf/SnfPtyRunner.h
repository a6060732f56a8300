#pragma once
// Serves a simulated device with a second channel (the store-and-forward
// receiver on the dual QuickUSB link) on two pseudo-terminals: one carries
// the serial line, the other the data channel's bytes. The program reaches
// them through the stand-in module library (QuickUsbStandInLib.cpp), which
// finds their device paths in the file this runner writes. A device line
// goes out before the data queued behind it, and that data waits a moment
// so that the line is read first. A hang-up closes both terminals; the
// device comes back on new ones after comeBackMs, and the path file names
// them.
#include <atomic>
#include <chrono>
#include <mutex>
#include <optional>
#include <string>
#include <thread>

#include "platform/PseudoTerminal.h"
#include "tests/sim/SimulatedDevice.h"

namespace sim {

class SnfPtyRunner {
public:
    SnfPtyRunner(SimulatedDevice& device, std::string pathFile, uint32_t comeBackMs = 3000);
    ~SnfPtyRunner();
    SnfPtyRunner(const SnfPtyRunner&) = delete;
    SnfPtyRunner& operator=(const SnfPtyRunner&) = delete;

    // Opens both terminals, writes the path file and starts the thread.
    bool Start();
    void Stop();
    std::string SerialPath() const;
    std::string DataPath() const;

private:
    bool OpenTerminals();
    void CloseTerminals();
    bool WritePathFile() const;
    void Run();
    void Step(bool& idle);

    SimulatedDevice& m_device;
    const std::string m_pathFile;
    const uint32_t m_comeBackMs;
    mutable std::mutex m_mutex;
    platform::PseudoTerminal m_serial, m_data;
    std::string m_serialOut, m_dataOut;
    std::chrono::steady_clock::time_point m_lastLine{};
    std::optional<std::chrono::steady_clock::time_point> m_hangUpAt, m_backAt;
    std::thread m_thread;
    std::atomic<bool> m_stop{false};
};

}  // namespace sim
