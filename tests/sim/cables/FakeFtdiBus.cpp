/*
 * Lists and opens simulated FTDI chips and lets an open handle pass bytes between the host and the
 * device on the bus's CableWire. Handles work on the bus's own flags and logs, under its mutex, so
 * a fault or an unplugging also reaches handles that are already open, and the bus must outlive
 * them. Setup calls go through Call, which refuses them once the chip is gone and otherwise
 * records them as text. SetBaudDivisor gives the wire its host speed, on which the bytes moved by
 * Read and Write depend.
 */
#include "tests/sim/cables/FakeFtdiBus.h"

#include <algorithm>
#include <chrono>
#include <thread>

#include "platform/Format.h"

namespace sim {

namespace {

// Negative, so that a caller can tell it from the byte counts Read and Write return.
constexpr int kGone = -666;
constexpr auto kLatency = std::chrono::milliseconds(2);

}  // namespace

// The low 14 bits are the whole part of the divisor, the top two pick its fraction. 0x4138 is 312
// with code 1, so 3,000,000 / 312.5 = 9600; 0x001A is 26, which rounds to 115385. 0 and 1 are
// special values and must be handled before the division. The index takes no part in the result.
unsigned FtdiBaudOfDivisor(uint16_t value, uint16_t /*index*/) {
    if (value == 0) return 3000000;
    if (value == 1) return 2000000;
    static constexpr double kFraction[4] = {0.0, 0.5, 0.25, 0.125};
    const double d = (value & 0x3FFF) + kFraction[value >> 14];
    return static_cast<unsigned>(3000000.0 / d + 0.5);
}

// Stays outside the unnamed namespace: the friend declaration in FakeFtdiBus names
// sim::FakeFtdiDevice, and the private members of the bus are used throughout.
class FakeFtdiDevice : public platform::FtdiDevice {
public:
    FakeFtdiDevice(FakeFtdiBus& bus, platform::FtdiListing listing, platform::FtdiChip chip, bool withDevice)
        : m_bus(bus), m_listing(std::move(listing)), m_chip(chip), m_withDevice(withDevice) {}

    int Reset() override { return Call("Reset"); }
    int SetLineProperty8N1() override { return Call("8N1"); }
    int SetEventChar(uint8_t c, bool enable) override {
        return Call(platform::StrPrintf("EventChar %u %d", static_cast<unsigned>(c), enable ? 1 : 0));
    }
    int SetErrorChar(uint8_t c, bool enable) override {
        return Call(platform::StrPrintf("ErrorChar %u %d", static_cast<unsigned>(c), enable ? 1 : 0));
    }
    void SetTimeouts(int readMs, int writeMs) override { Call(platform::StrPrintf("Timeouts %d %d", readMs, writeMs)); }
    int SetLatencyTimer(uint8_t ms) override { return Call(platform::StrPrintf("Latency %u", static_cast<unsigned>(ms))); }
    int SetReadChunkSize(unsigned bytes) override { return Call(platform::StrPrintf("Chunk %u", bytes)); }
    int DisableFlowControl() override { return Call("NoFlowControl"); }
    int SetDtr(bool on) override { return Call(platform::StrPrintf("DTR %d", on ? 1 : 0)); }
    int SetRts(bool on) override {
        // Call has released the bus mutex by the time it returns; it is not recursive, so the lock
        // below could not be taken inside it. A failed request is still recorded, but m_rts keeps
        // its old value.
        const int r = Call(platform::StrPrintf("RTS %d", on ? 1 : 0));
        std::lock_guard<std::mutex> lock(m_bus.m_mutex);
        if (r == 0 && m_bus.m_failRts) return -1;
        if (r == 0) m_rts = on;
        return r;
    }
    int SetBaudDivisor(uint16_t value, uint16_t index) override {
        const int r = Call(platform::StrPrintf("Divisor %u %u", static_cast<unsigned>(value), static_cast<unsigned>(index)));
        {
            std::lock_guard<std::mutex> lock(m_bus.m_mutex);
            // Logged even when the call then fails, so Divisors() shows attempts as well as
            // successes. The wire's speed changes only after a success, and with the bus mutex
            // released.
            m_bus.m_divisors.push_back(value);
            if (r != 0 || m_bus.m_failDivisor) return -1;
        }
        if (m_withDevice) m_bus.m_wire.SetHostBaud(FtdiBaudOfDivisor(value, index));
        return 0;
    }
    int Read(uint8_t* buffer, size_t max) override {
        {
            std::lock_guard<std::mutex> lock(m_bus.m_mutex);
            // Counted before the check for a missing chip, so failing reads show in ReadCalls()
            // too.
            ++m_bus.m_reads;
        }
        if (Gone()) return kGone;
        std::string in = m_withDevice ? m_bus.m_wire.FromDevice(max) : std::string();
        if (in.empty()) {
            // The chip answers a read within its latency time.
            std::this_thread::sleep_for(kLatency);
            // The chip may have gone during the sleep, which runs without the lock so that other
            // threads can unplug it. If there is still nothing after this second try, the read
            // returns 0, which is not an error.
            if (Gone()) return kGone;
            if (m_withDevice) in = m_bus.m_wire.FromDevice(max);
        }
        std::copy(in.begin(), in.end(), buffer);
        return static_cast<int>(in.size());
    }
    int Write(const uint8_t* data, size_t length) override {
        if (Gone()) return kGone;
        if (m_withDevice) m_bus.m_wire.ToDevice(std::string_view(reinterpret_cast<const char*>(data), length));
        // Reports the full length even if the wire drops the bytes, for example at a wrong speed:
        // the host gets no sign of the loss here.
        return static_cast<int>(length);
    }
    int PurgeReceive() override { return Call("PurgeRx"); }
    int PollModemStatus(uint16_t* status) override {
        if (Gone()) return kGone;
        // The result is 0x6011 while RTS is on and the loop-back works, otherwise 0x6001. The poll
        // is not recorded in Calls().
        std::lock_guard<std::mutex> lock(m_bus.m_mutex);
        *status = static_cast<uint16_t>(0x6000 | 0x01 | (m_rts && m_bus.m_loopBack ? 0x10 : 0));
        return 0;
    }
    platform::FtdiChip Chip() const override { return m_chip; }
    const platform::FtdiListing& Listing() const override { return m_listing; }

private:
    bool Gone() {
        // A hang-up on the wire takes away only the chip that carries the device; the bus flag
        // takes away every chip. The wire is asked before the bus mutex is taken, so the two are
        // not nested.
        if (m_withDevice && m_bus.m_wire.Unplugged()) return true;
        std::lock_guard<std::mutex> lock(m_bus.m_mutex);
        return m_bus.m_unplugged;
    }
    int Call(const std::string& what) {
        if (Gone()) return kGone;
        std::lock_guard<std::mutex> lock(m_bus.m_mutex);
        m_bus.m_calls.push_back(what);
        return 0;
    }

    FakeFtdiBus& m_bus;
    platform::FtdiListing m_listing;
    platform::FtdiChip m_chip;
    bool m_withDevice;
    // Belongs to the handle, not the chip: each Open starts with RTS off.
    bool m_rts = false;
};

FakeFtdiBus::FakeFtdiBus(SimulatedDevice* device) : m_wire(device) {}

FakeFtdiBus::~FakeFtdiBus() = default;

void FakeFtdiBus::AddChip(const std::string& description, const std::string& serial, bool withDevice,
                          platform::FtdiChip chip, platform::UsbId id) {
    std::lock_guard<std::mutex> lock(m_mutex);
    Chip c;
    c.listing.description = description;
    c.listing.serial = serial;
    c.listing.id = id;
    c.listing.bus = 1;
    // Addresses count up from 2 in the order of adding (2, 3, 4, ...). Open finds a chip by bus
    // and address, so they have to differ.
    c.listing.address = static_cast<uint8_t>(m_chips.size() + 2);
    c.chip = chip;
    // There is one wire, so a later chip that asks for the device is added without it.
    c.withDevice = withDevice && std::none_of(m_chips.begin(), m_chips.end(), [](const Chip& x) { return x.withDevice; });
    m_chips.push_back(c);
}

void FakeFtdiBus::AddTetherCable(const std::string& serial) { AddChip("Kestravian Tether 1", serial, true); }

std::vector<platform::FtdiListing> FakeFtdiBus::List(const std::vector<platform::UsbId>& ids) {
    const bool wireGone = m_wire.Unplugged();
    std::lock_guard<std::mutex> lock(m_mutex);
    std::vector<platform::FtdiListing> found;
    if (m_unplugged) return found;
    for (const Chip& c : m_chips) {
        if (c.withDevice && wireGone) continue;
        if (std::find(ids.begin(), ids.end(), c.listing.id) != ids.end()) found.push_back(c.listing);
    }
    return found;
}

std::unique_ptr<platform::FtdiDevice> FakeFtdiBus::Open(const platform::FtdiListing& device,
                                                        platform::UsbOpenFailure* failure) {
    std::lock_guard<std::mutex> lock(m_mutex);
    *failure = platform::UsbOpenFailure::NotFound;
    if (m_unplugged) return nullptr;
    for (const Chip& c : m_chips) {
        // Only bus and address decide; the description and serial in the caller's listing are not
        // compared. An injected failure applies just to a chip that was found, so an unknown
        // address still gives NotFound.
        if (c.listing.bus != device.bus || c.listing.address != device.address) continue;
        if (m_openFailure != platform::UsbOpenFailure::None) {
            *failure = m_openFailure;
            return nullptr;
        }
        *failure = platform::UsbOpenFailure::None;
        m_opened = c.listing.description;
        ++m_opens;
        return std::make_unique<FakeFtdiDevice>(*this, c.listing, c.chip, c.withDevice);
    }
    return nullptr;
}

void FakeFtdiBus::FailOpen(platform::UsbOpenFailure why) {
    std::lock_guard<std::mutex> lock(m_mutex);
    m_openFailure = why;
}

void FakeFtdiBus::FailDivisor(bool fail) {
    std::lock_guard<std::mutex> lock(m_mutex);
    m_failDivisor = fail;
}

void FakeFtdiBus::FailRts(bool fail) {
    std::lock_guard<std::mutex> lock(m_mutex);
    m_failRts = fail;
}

void FakeFtdiBus::SetLoopBack(bool on) {
    std::lock_guard<std::mutex> lock(m_mutex);
    m_loopBack = on;
}

void FakeFtdiBus::Unplug() {
    m_wire.Unplug();
    std::lock_guard<std::mutex> lock(m_mutex);
    m_unplugged = true;
}

// Handles opened before the unplugging work again after this, since they look at the current flags
// on each call. Injected faults and the logs are kept.
void FakeFtdiBus::Replug() {
    m_wire.Replug();
    std::lock_guard<std::mutex> lock(m_mutex);
    m_unplugged = false;
}

// This and the other log readers return copies made under the lock, so a test can look while
// another thread is using a handle.
std::vector<uint16_t> FakeFtdiBus::Divisors() const {
    std::lock_guard<std::mutex> lock(m_mutex);
    return m_divisors;
}

std::vector<std::string> FakeFtdiBus::Calls() const {
    std::lock_guard<std::mutex> lock(m_mutex);
    return m_calls;
}

std::string FakeFtdiBus::OpenedDescription() const {
    std::lock_guard<std::mutex> lock(m_mutex);
    return m_opened;
}

int FakeFtdiBus::OpenCount() const {
    std::lock_guard<std::mutex> lock(m_mutex);
    return m_opens;
}

}  // namespace sim

namespace sim {

int FakeFtdiBus::ReadCalls() const {
    std::lock_guard<std::mutex> lock(m_mutex);
    return m_reads;
}

}  // namespace sim
