#include "tests/sim/PtyDeviceRunner.h"

#include <chrono>

namespace sim {

PtyDeviceRunner::PtyDeviceRunner(SimulatedDevice& sim) : m_sim(sim) {}

PtyDeviceRunner::~PtyDeviceRunner() { Stop(); }

bool PtyDeviceRunner::Start() {
    if (m_running) return true;
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        if (!m_pty.Open()) return false;
    }
    m_stop = false;
    m_running = true;
    m_thread = std::thread([this] { Run(); });
    return true;
}

void PtyDeviceRunner::Stop() {
    m_stop = true;
    if (m_thread.joinable()) m_thread.join();
    m_running = false;
    std::lock_guard<std::mutex> lock(m_mutex);
    m_pty.Close();
    m_pending.clear();
    m_hangUpDue.reset();
}

std::string PtyDeviceRunner::DevicePath() const {
    std::lock_guard<std::mutex> lock(m_mutex);
    return m_pty.DevicePath();
}

bool PtyDeviceRunner::IsConnected() const {
    std::lock_guard<std::mutex> lock(m_mutex);
    return m_pty.IsOpen();
}

void PtyDeviceRunner::HangUp() {
    std::lock_guard<std::mutex> lock(m_mutex);
    m_pty.Close();
    m_pending.clear();
    m_hangUpDue.reset();
}

bool PtyDeviceRunner::ComeBack() {
    std::function<void(const std::string&)> listener;
    std::string path;
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        if (m_pty.IsOpen()) return true;
        // What the device had queued went down with the old link.
        m_sim.TakeOutput();
        m_sim.TakeHangUp();
        if (!m_pty.Open()) return false;
        path = m_pty.DevicePath();
        listener = m_pathListener;
    }
    if (listener) listener(path);
    return true;
}

void PtyDeviceRunner::SetPathListener(std::function<void(const std::string&)> listener) {
    std::lock_guard<std::mutex> lock(m_mutex);
    m_pathListener = std::move(listener);
}

void PtyDeviceRunner::Run() {
    while (!m_stop) {
        bool idle = true;
        {
            std::lock_guard<std::mutex> lock(m_mutex);
            if (m_pty.IsOpen()) {
                // A short wait keeps HangUp() and Stop() prompt.
                const std::string in = m_pty.Read(4096, 5, 0);
                if (!in.empty()) {
                    idle = false;
                    m_sim.Feed(in);
                }
                if (m_pending.empty() && !m_hangUpDue) m_pending = m_sim.TakeOutput(4096);
                if (!m_pending.empty()) {
                    idle = false;
                    const size_t n = m_pty.Write(m_pending);
                    m_pending.erase(0, n);
                }
                // The bytes before the hang-up get a moment to be read: closing
                // the far end discards what the near end has not read yet.
                const auto now = std::chrono::steady_clock::now();
                if (!m_hangUpDue && m_sim.TakeHangUp()) m_hangUpDue = now + std::chrono::milliseconds(150);
                if (m_hangUpDue && m_pending.empty() && now >= *m_hangUpDue) {
                    m_pty.Close();
                    m_hangUpDue.reset();
                }
            }
        }
        // With no near end open the far end reads nothing at once; don't spin.
        if (idle) std::this_thread::sleep_for(std::chrono::milliseconds(2));
    }
}

}  // namespace sim
