#pragma once
// Simulated FTDI chips behind the same interface as libftdi's: a list of
// chips, one of which may carry a simulated device on its serial side (the
// first-generation cable). The chip turns the divisor it is sent back into
// a line speed, so that a device answers only at the right one. Every call
// is recorded; faults make single calls fail.
#include <cstdint>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

#include "platform/FtdiBus.h"
#include "tests/sim/SimulatedDevice.h"
#include "tests/sim/cables/CableWire.h"

namespace sim {

// The line speed a divisor sets (3,000,000 for 0, 2,000,000 for 1).
unsigned FtdiBaudOfDivisor(uint16_t value, uint16_t index);

class FakeFtdiBus : public platform::FtdiBus {
public:
    // device: what the cable carries (may be null: a cable with nothing
    // plugged into it).
    explicit FakeFtdiBus(SimulatedDevice* device);
    ~FakeFtdiBus() override;

    // Chips on the bus, in bus order. The first added with withDevice
    // carries the device.
    void AddChip(const std::string& description, const std::string& serial, bool withDevice,
                 platform::FtdiChip chip = platform::FtdiChip::BM, platform::UsbId id = {0x0403, 0x6001});
    // The cable as it ships: "Kestravian Tether 1" carrying the device.
    void AddTetherCable(const std::string& serial = "KT1-000417");

    std::vector<platform::FtdiListing> List(const std::vector<platform::UsbId>& ids) override;
    std::unique_ptr<platform::FtdiDevice> Open(const platform::FtdiListing& device,
                                               platform::UsbOpenFailure* failure) override;

    // Faults.
    void FailOpen(platform::UsbOpenFailure why);  // None: opens again
    void FailDivisor(bool fail);
    void FailRts(bool fail);
    // CTS follows RTS (the cable's loop-back); on by default.
    void SetLoopBack(bool on);
    // The chip goes away (every call fails, nothing is listed) or comes back.
    void Unplug();
    void Replug();

    // What was asked of the chips.
    std::vector<uint16_t> Divisors() const;
    std::vector<std::string> Calls() const;
    std::string OpenedDescription() const;
    int OpenCount() const;
    // Reads the transport made of the chip (a reader that spins shows here).
    int ReadCalls() const;
    unsigned HostBaud() const { return m_wire.HostBaud(); }
    CableWire& Wire() { return m_wire; }

private:
    friend class FakeFtdiDevice;
    struct Chip {
        platform::FtdiListing listing;
        platform::FtdiChip chip;
        bool withDevice;
    };

    mutable std::mutex m_mutex;
    CableWire m_wire;
    std::vector<Chip> m_chips;
    platform::UsbOpenFailure m_openFailure = platform::UsbOpenFailure::None;
    bool m_failDivisor = false;
    bool m_failRts = false;
    bool m_loopBack = true;
    bool m_unplugged = false;
    std::vector<uint16_t> m_divisors;
    std::vector<std::string> m_calls;
    std::string m_opened;
    int m_opens = 0;
    int m_reads = 0;
};

}  // namespace sim
