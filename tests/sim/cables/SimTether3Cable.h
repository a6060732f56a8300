#pragma once
// A simulated third-generation cable behind the same interface as libusb's
// bulk pipes: the cable's side of the framed command protocol (u32 code,
// u32 length, payload, little-endian), with a simulated device on its
// serial side. It answers the version query, takes the link speed from
// command 6, carries command-8 frames both ways, and records every frame the
// host wrote with the time it came. Tests can put raw bytes on the read pipe
// (stray replies, bad headers), make writes stall, and choose the port speed.
#include <chrono>
#include <condition_variable>
#include <cstdint>
#include <deque>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

#include "platform/UsbBulkBus.h"
#include "tests/sim/SimulatedDevice.h"
#include "tests/sim/cables/CableWire.h"

namespace sim {

// The ids the tests give the simulated cable.
inline constexpr platform::UsbId kSimTether3Id{0x1209, 0x7433};

struct Tether3Frame {
    uint32_t code = 0;
    std::string payload;
    std::chrono::steady_clock::time_point at;
    bool whole = true;  // the write carried exactly this one frame
};

// One frame as the cable sends it.
std::string Tether3FrameBytes(uint32_t code, const std::string& payload);

class SimTether3Cable : public platform::UsbBulkBus {
public:
    explicit SimTether3Cable(SimulatedDevice* device);
    ~SimTether3Cable() override;

    std::unique_ptr<platform::UsbBulkPipes> Open(const platform::UsbPipeAddress& address, int index,
                                                 platform::UsbOpenFailure* failure) override;
    platform::UsbLinkSpeed LinkSpeed(const platform::UsbId& id, int index) override;

    void SetVersion(const std::string& firmware, const std::string& hardware);
    void SetPortSpeed(platform::UsbLinkSpeed speed);
    // The version query goes unanswered.
    void SetSilent(bool silent);
    void FailOpen(platform::UsbOpenFailure why);
    // Writes are not taken until the host's time-out cancels them.
    void StallWrites(bool stall);
    // Bytes the cable sends as they stand, ahead of anything else.
    void InjectRaw(const std::string& bytes);
    // The cable goes away (reads and writes report it gone) or comes back.
    void Unplug();
    void Replug();

    std::vector<Tether3Frame> HostFrames() const;
    // The codes of the host's frames, in order.
    std::vector<uint32_t> HostCodes() const;
    void ClearHostFrames();
    unsigned CableBaud() const { return m_wire.HostBaud(); }
    CableWire& Wire() { return m_wire; }
    int OpenCount() const;

private:
    friend class SimTether3Pipes;
    platform::UsbTransfer PipeRead(void* buffer, size_t max, uint32_t timeoutMs);
    platform::UsbTransfer PipeWrite(const void* data, size_t length, uint32_t timeoutMs);
    void OnFrameLocked(uint32_t code, const std::string& payload, bool whole);
    bool GoneLocked();

    mutable std::mutex m_mutex;
    std::condition_variable m_changed;
    CableWire m_wire;
    std::string m_firmware = "1.3.0";
    std::string m_hardware = "B";
    platform::UsbLinkSpeed m_speed = platform::UsbLinkSpeed::High;
    platform::UsbOpenFailure m_openFailure = platform::UsbOpenFailure::None;
    bool m_silent = false;
    bool m_stall = false;
    bool m_unplugged = false;
    std::string m_toHost;    // replies and raw bytes not yet read
    std::string m_fromHost;  // bytes of a frame not yet whole
    std::vector<Tether3Frame> m_frames;
    int m_opens = 0;
};

}  // namespace sim
