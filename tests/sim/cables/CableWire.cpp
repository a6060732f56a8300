/*
 * Models a serial cable whose two ends can run at different speeds: bytes on the main channel pass
 * only when the speeds nearly agree. Device output is queued with the speed it was sent at and
 * compared with the host's speed when read. A hang-up or Unplug drops the queue and blocks traffic
 * until Replug. The mutex guards this state, but the device is fed outside it.
 */
#include "tests/sim/cables/CableWire.h"

#include <algorithm>

namespace sim {

CableWire::CableWire(SimulatedDevice* device) : m_device(device) {
    if (m_device == nullptr) return;
    m_deviceBaud = m_device->Baud();
    m_device->SetBaudListener([this](unsigned baud) {
        std::lock_guard<std::mutex> lock(m_mutex);
        // What the device queued before the change left at the old speed.
        TakeDeviceOutputLocked();
        m_deviceBaud = baud;
    });
}

CableWire::~CableWire() {
    // The listener holds this wire's address, so it must be removed before the wire is gone.
    if (m_device != nullptr) m_device->SetBaudListener({});
}

bool CableWire::SameSpeed(unsigned a, unsigned b) {
    if (a == 0 || b == 0) return false;
    const unsigned hi = std::max(a, b), lo = std::min(a, b);
    // Allows 3 percent of the higher speed: 115200 and 112000 differ by 2800, and 280000 is within
    // 345600, so they match; 9600 and 19200 do not.
    return (hi - lo) * 100u <= hi * 3u;
}

void CableWire::SetHostBaud(unsigned baud) {
    std::lock_guard<std::mutex> lock(m_mutex);
    m_hostBaud = baud;
}

unsigned CableWire::HostBaud() const {
    std::lock_guard<std::mutex> lock(m_mutex);
    return m_hostBaud;
}

bool CableWire::SpeedsMatch() const {
    std::lock_guard<std::mutex> lock(m_mutex);
    return m_device != nullptr && SameSpeed(m_hostBaud, m_device->Baud());
}

void CableWire::CheckHangUpLocked() {
    if (m_device != nullptr && m_device->TakeHangUp()) {
        m_unplugged = true;
        m_outbox.clear();
    }
}

void CableWire::TakeDeviceOutputLocked() {
    std::string out = m_device->TakeOutput();
    if (!out.empty()) m_outbox.emplace_back(m_deviceBaud, std::move(out));
}

void CableWire::ToDevice(std::string_view bytes) {
    if (m_device == nullptr) return;
    bool deliver;
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        CheckHangUpLocked();
        deliver = !m_unplugged && SameSpeed(m_hostBaud, m_device->Baud());
    }
    // Fed without the wire's lock: a speed change calls back into the wire.
    if (deliver) m_device->Feed(bytes);
}

std::string CableWire::FromDevice(size_t max) {
    std::string out;
    if (m_device == nullptr) return out;
    std::lock_guard<std::mutex> lock(m_mutex);
    CheckHangUpLocked();
    if (m_unplugged) return out;
    TakeDeviceOutputLocked();
    while (!m_outbox.empty() && out.size() < max) {
        auto& [baud, bytes] = m_outbox.front();
        if (!SameSpeed(baud, m_hostBaud)) {
            // Sent at a speed the host is not using now, so the whole chunk is lost; later chunks
            // are still tried.
            m_outbox.pop_front();
            continue;
        }
        const size_t n = std::min(max - out.size(), bytes.size());
        out.append(bytes, 0, n);
        bytes.erase(0, n);
        if (bytes.empty()) m_outbox.pop_front();
    }
    // Taking output may have run the device's time-outs into a hang-up; bytes already in out are
    // still returned.
    CheckHangUpLocked();
    return out;
}

std::string CableWire::FromDeviceChannel(int channel, size_t max) {
    if (m_device == nullptr) return {};
    std::lock_guard<std::mutex> lock(m_mutex);
    CheckHangUpLocked();
    if (m_unplugged) return {};
    return m_device->TakeChannelOutput(channel, max);
}

bool CableWire::Unplugged() {
    std::lock_guard<std::mutex> lock(m_mutex);
    CheckHangUpLocked();
    return m_unplugged;
}

void CableWire::Unplug() {
    std::lock_guard<std::mutex> lock(m_mutex);
    m_unplugged = true;
    m_outbox.clear();
}

void CableWire::Replug() {
    std::lock_guard<std::mutex> lock(m_mutex);
    if (m_device != nullptr) {
        m_device->TakeOutput();
        // A pending hang-up is used up here, or the next check would unplug the cable again.
        m_device->TakeHangUp();
        m_deviceBaud = m_device->Baud();
    }
    m_outbox.clear();
    m_unplugged = false;
}

}  // namespace sim
