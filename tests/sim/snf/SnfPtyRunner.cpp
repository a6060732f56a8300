#include "tests/sim/snf/SnfPtyRunner.h"

#include <fstream>

namespace sim {

namespace {

// What the data channel waits after a line, so that the program's reader,
// which polls the two terminals in turn, has taken the line before the
// pages behind it.
constexpr auto kDataAfterLine = std::chrono::milliseconds(40);

}  // namespace

SnfPtyRunner::SnfPtyRunner(SimulatedDevice& device, std::string pathFile, uint32_t comeBackMs)
    : m_device(device), m_pathFile(std::move(pathFile)), m_comeBackMs(comeBackMs) {}

SnfPtyRunner::~SnfPtyRunner() { Stop(); }

bool SnfPtyRunner::Start() {
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        if (!OpenTerminals() || !WritePathFile()) return false;
    }
    m_stop = false;
    m_thread = std::thread([this] { Run(); });
    return true;
}

void SnfPtyRunner::Stop() {
    m_stop = true;
    if (m_thread.joinable()) m_thread.join();
    std::lock_guard<std::mutex> lock(m_mutex);
    CloseTerminals();
}

std::string SnfPtyRunner::SerialPath() const {
    std::lock_guard<std::mutex> lock(m_mutex);
    return m_serial.DevicePath();
}

std::string SnfPtyRunner::DataPath() const {
    std::lock_guard<std::mutex> lock(m_mutex);
    return m_data.DevicePath();
}

bool SnfPtyRunner::OpenTerminals() {
    if (m_serial.Open() && m_data.Open()) return true;
    CloseTerminals();
    return false;
}

void SnfPtyRunner::CloseTerminals() {
    m_serial.Close();
    m_data.Close();
    m_serialOut.clear();
    m_dataOut.clear();
}

bool SnfPtyRunner::WritePathFile() const {
    const std::string temp = m_pathFile + ".new";
    {
        std::ofstream out(temp, std::ios::trunc);
        out << m_serial.DevicePath() << "\n" << m_data.DevicePath() << "\n";
        if (!out) return false;
    }
    return std::rename(temp.c_str(), m_pathFile.c_str()) == 0;
}

void SnfPtyRunner::Run() {
    while (!m_stop) {
        bool idle = true;
        {
            std::lock_guard<std::mutex> lock(m_mutex);
            Step(idle);
        }
        if (idle) std::this_thread::sleep_for(std::chrono::milliseconds(2));
    }
}

void SnfPtyRunner::Step(bool& idle) {
    const auto now = std::chrono::steady_clock::now();
    if (!m_serial.IsOpen()) {
        if (m_backAt && now >= *m_backAt) {
            // What the device had queued went down with the old link.
            m_device.TakeOutput();
            m_device.TakeChannelOutput(2);
            m_backAt.reset();
            if (OpenTerminals()) WritePathFile();
        }
        return;
    }
    const std::string in = m_serial.Read(4096, 2, 0);
    if (!in.empty()) {
        idle = false;
        m_device.Feed(in);
    }
    if (m_serialOut.empty() && m_dataOut.empty() && !m_hangUpAt) {
        m_serialOut = m_device.TakeOutput(4096);
        if (!m_serialOut.empty()) m_lastLine = now;
    }
    if (!m_serialOut.empty()) {
        idle = false;
        m_serialOut.erase(0, m_serial.Write(m_serialOut));
    }
    if (m_serialOut.empty() && m_dataOut.empty() && !m_hangUpAt && now - m_lastLine >= kDataAfterLine)
        m_dataOut = m_device.TakeChannelOutput(2, 4224);
    if (!m_dataOut.empty()) {
        idle = false;
        m_dataOut.erase(0, m_data.Write(m_dataOut));
    }
    // The bytes before the hang-up get a moment to be read: closing the far
    // end discards what the near end has not read yet.
    if (!m_hangUpAt && m_device.TakeHangUp()) m_hangUpAt = now + std::chrono::milliseconds(150);
    if (m_hangUpAt && now >= *m_hangUpAt && m_serialOut.empty() && m_dataOut.empty()) {
        CloseTerminals();
        m_hangUpAt.reset();
        m_backAt = now + std::chrono::milliseconds(m_comeBackMs);
    }
}

}  // namespace sim
