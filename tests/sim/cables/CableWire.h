#pragma once
// The serial line between a simulated cable's chip and the device it
// carries. Bytes cross only while both ends run at one speed (within 3 %),
// as on a real line; what a device sent before it changed its speed still
// goes out at the old one. A device that hangs up unplugs the cable until
// the test plugs it in again.
#include <cstddef>
#include <deque>
#include <mutex>
#include <string>
#include <string_view>
#include <utility>

#include "tests/sim/SimulatedDevice.h"

namespace sim {

class CableWire {
public:
    // device may be null: a chip with nothing on its serial side.
    explicit CableWire(SimulatedDevice* device);
    ~CableWire();
    CableWire(const CableWire&) = delete;
    CableWire& operator=(const CableWire&) = delete;

    void SetHostBaud(unsigned baud);
    unsigned HostBaud() const;
    bool SpeedsMatch() const;

    // Host to device; lost while the speeds differ or the cable is unplugged.
    void ToDevice(std::string_view bytes);
    // Device to host, at most max; what was sent at another speed is lost.
    std::string FromDevice(size_t max = SIZE_MAX);
    // The device's second channel (no speed: it is not a serial line).
    std::string FromDeviceChannel(int channel, size_t max = SIZE_MAX);

    // True once the device hung up, until Replug().
    bool Unplugged();
    void Unplug();
    // The cable is back; what the device had queued is lost.
    void Replug();

private:
    static bool SameSpeed(unsigned a, unsigned b);
    void TakeDeviceOutputLocked();
    void CheckHangUpLocked();

    SimulatedDevice* const m_device;
    mutable std::mutex m_mutex;
    unsigned m_hostBaud = 0;
    unsigned m_deviceBaud = 0;  // the speed the device's queued output was sent at
    std::deque<std::pair<unsigned, std::string>> m_outbox;
    bool m_unplugged = false;
};

}  // namespace sim
