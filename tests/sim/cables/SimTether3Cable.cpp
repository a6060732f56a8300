/*
 * Plays the cable's end of two bulk pipes in memory. Host writes are cut into frames and acted on;
 * host reads drain a queue that is filled by replies, injected bytes and, once it is empty, by
 * device output wrapped into frames. Open hands out a pipe object that only forwards to the cable,
 * so the state lives in the cable and the cable must outlive its pipes. One mutex guards the
 * buffers, flags and frame record, and a condition variable wakes waiting reads and stalled
 * writes. Frame handling releases that mutex while it feeds the device.
 */
#include "tests/sim/cables/SimTether3Cable.h"

#include <algorithm>
#include <cstring>
#include <thread>

namespace sim {

namespace {

constexpr size_t kHeader = 8;
// With the header a full data frame comes to 512 bytes. Longer device output is split: 1000 bytes
// become payloads of 504 and 496.
constexpr size_t kMaxPayload = 504;
// Nothing in this class signals m_changed when the device itself has output, so a waiting read
// looks again at this interval.
constexpr auto kDevicePoll = std::chrono::milliseconds(2);

// Low byte first: 0x01020304 is appended as 04 03 02 01.
void PutU32(std::string& out, uint32_t v) {
    for (int i = 0; i < 4; ++i) out.push_back(static_cast<char>((v >> (8 * i)) & 0xFF));
}

// Starts at the highest byte, so each shift makes room for the next lower one. The cast to uint8_t
// keeps bytes from 0x80 up from being sign-extended. The caller must make sure that four bytes
// stand at that position.
uint32_t GetU32(const std::string& s, size_t at) {
    uint32_t v = 0;
    for (int i = 3; i >= 0; --i) v = v << 8 | static_cast<uint8_t>(s[at + static_cast<size_t>(i)]);
    return v;
}

}  // namespace

// The length counts the payload alone: code 8 with "AB" gives 08 00 00 00 02 00 00 00 41 42.
std::string Tether3FrameBytes(uint32_t code, const std::string& payload) {
    std::string f;
    PutU32(f, code);
    PutU32(f, static_cast<uint32_t>(payload.size()));
    return f + payload;
}

class SimTether3Pipes : public platform::UsbBulkPipes {
public:
    explicit SimTether3Pipes(SimTether3Cable& cable) : m_cable(cable) {}
    platform::UsbTransfer Read(void* buffer, size_t max, uint32_t timeoutMs) override {
        return m_cable.PipeRead(buffer, max, timeoutMs);
    }
    platform::UsbTransfer Write(const void* data, size_t length, uint32_t timeoutMs) override {
        return m_cable.PipeWrite(data, length, timeoutMs);
    }

private:
    SimTether3Cable& m_cable;
};

SimTether3Cable::SimTether3Cable(SimulatedDevice* device) : m_wire(device) {}

SimTether3Cable::~SimTether3Cable() = default;

// Call with m_mutex held. The wire is asked too, so the cable also counts as gone when only its
// wire was unplugged.
bool SimTether3Cable::GoneLocked() { return m_unplugged || m_wire.Unplugged(); }

std::unique_ptr<platform::UsbBulkPipes> SimTether3Cable::Open(const platform::UsbPipeAddress& address, int index,
                                                              platform::UsbOpenFailure* failure) {
    std::lock_guard<std::mutex> lock(m_mutex);
    *failure = platform::UsbOpenFailure::NotFound;
    // This check comes before the failure set by FailOpen, so a wrong id, a nonzero index or an
    // unplugged cable is reported as NotFound whatever failure is set.
    if (!(address.id == kSimTether3Id) || index != 0 || GoneLocked()) return nullptr;
    if (m_openFailure != platform::UsbOpenFailure::None) {
        *failure = m_openFailure;
        return nullptr;
    }
    *failure = platform::UsbOpenFailure::None;
    // Unread replies and a half-sent frame from an earlier session are dropped, so that parsing
    // starts at a frame boundary. Bytes injected before Open are lost here as well; the frame
    // record stays.
    m_toHost.clear();
    m_fromHost.clear();
    ++m_opens;
    return std::make_unique<SimTether3Pipes>(*this);
}

platform::UsbLinkSpeed SimTether3Cable::LinkSpeed(const platform::UsbId& id, int index) {
    std::lock_guard<std::mutex> lock(m_mutex);
    if (!(id == kSimTether3Id) || index != 0 || GoneLocked()) return platform::UsbLinkSpeed::NotFound;
    return m_speed;
}

platform::UsbTransfer SimTether3Cable::PipeRead(void* buffer, size_t max, uint32_t timeoutMs) {
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds(timeoutMs);
    std::unique_lock<std::mutex> lock(m_mutex);
    // The deadline is checked last in each pass, so even a time-out of 0 looks once at the queue
    // and the device.
    for (;;) {
        if (GoneLocked()) return {platform::UsbTransferStatus::Gone, 0};
        // The device is asked only when the queue is empty, so replies and injected bytes go out
        // first.
        if (m_toHost.empty()) {
            // The device's bytes in data frames.
            const std::string in = m_wire.FromDevice(max > kHeader ? max - kHeader : 0);
            for (size_t at = 0; at < in.size(); at += kMaxPayload)
                m_toHost += Tether3FrameBytes(8, in.substr(at, kMaxPayload));
        }
        if (!m_toHost.empty()) {
            // A read may end inside a frame: with max 8 it can return just the header, and the
            // payload waits for the next read.
            const size_t n = std::min(max, m_toHost.size());
            std::memcpy(buffer, m_toHost.data(), n);
            m_toHost.erase(0, n);
            return {platform::UsbTransferStatus::Done, n};
        }
        if (std::chrono::steady_clock::now() >= deadline) return {platform::UsbTransferStatus::Timeout, 0};
        m_changed.wait_for(lock, kDevicePoll);
    }
}

platform::UsbTransfer SimTether3Cable::PipeWrite(const void* data, size_t length, uint32_t timeoutMs) {
    std::unique_lock<std::mutex> lock(m_mutex);
    if (GoneLocked()) return {platform::UsbTransferStatus::Gone, 0};
    if (m_stall) {
        // A stalled write takes none of its bytes. It either goes on when StallWrites(false) wakes
        // it or times out with a count of 0.
        m_changed.wait_for(lock, std::chrono::milliseconds(timeoutMs), [&] { return !m_stall; });
        if (m_stall) return {platform::UsbTransferStatus::Timeout, 0};
    }
    // Noted before the new bytes are added: a write that completes an earlier partial frame must
    // not count as whole.
    const bool startsClean = m_fromHost.empty();
    m_fromHost.append(static_cast<const char*>(data), length);
    size_t frames = 0;
    while (m_fromHost.size() >= kHeader) {
        const uint32_t size = GetU32(m_fromHost, 4);
        // An incomplete frame stays buffered for the next write. With a length of 10, parsing
        // waits until 18 bytes are there.
        if (m_fromHost.size() < kHeader + size) break;
        const uint32_t code = GetU32(m_fromHost, 0);
        const std::string payload = m_fromHost.substr(kHeader, size);
        // Removed before it is acted on, because OnFrameLocked may release the lock and the buffer
        // must not still hold a frame already being handled.
        m_fromHost.erase(0, kHeader + size);
        ++frames;
        // Whole needs an empty buffer before the write and after its first frame. Of two frames in
        // one write, the first leaves bytes behind and the second is not the first, so neither is
        // whole.
        OnFrameLocked(code, payload, startsClean && frames == 1 && m_fromHost.empty());
    }
    if (frames > 1)
        for (size_t i = m_frames.size() - frames; i < m_frames.size(); ++i) m_frames[i].whole = false;
    m_changed.notify_all();
    return {platform::UsbTransferStatus::Done, length};
}

// Entered and left with m_mutex held. The frame is recorded before the switch, so codes without a
// case are recorded too.
void SimTether3Cable::OnFrameLocked(uint32_t code, const std::string& payload, bool whole) {
    m_frames.push_back({code, payload, std::chrono::steady_clock::now(), whole});
    switch (code) {
        case 5:
            // The reply carries the query's own code; with the default version its payload is
            // "1.3.0,B".
            if (!m_silent) m_toHost += Tether3FrameBytes(5, m_firmware + "," + m_hardware);
            break;
        case 6:
            // A payload under four bytes holds no full number and leaves the speed as it was.
            if (payload.size() >= 4) m_wire.SetHostBaud(GetU32(payload, 0));
            break;
        case 8: {
            // Fed without the cable's lock: a speed change calls back into the wire.
            m_mutex.unlock();
            m_wire.ToDevice(payload);
            // PipeWrite's unique_lock still counts itself as the owner and will unlock later, so
            // the mutex must be held again here. Other threads may have changed the queues
            // meanwhile.
            m_mutex.lock();
            break;
        }
        default:
            break;
    }
}

void SimTether3Cable::SetVersion(const std::string& firmware, const std::string& hardware) {
    std::lock_guard<std::mutex> lock(m_mutex);
    m_firmware = firmware;
    m_hardware = hardware;
}

void SimTether3Cable::SetPortSpeed(platform::UsbLinkSpeed speed) {
    std::lock_guard<std::mutex> lock(m_mutex);
    m_speed = speed;
}

void SimTether3Cable::SetSilent(bool silent) {
    std::lock_guard<std::mutex> lock(m_mutex);
    m_silent = silent;
}

void SimTether3Cable::FailOpen(platform::UsbOpenFailure why) {
    std::lock_guard<std::mutex> lock(m_mutex);
    m_openFailure = why;
}

void SimTether3Cable::StallWrites(bool stall) {
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        m_stall = stall;
    }
    m_changed.notify_all();
}

void SimTether3Cable::InjectRaw(const std::string& bytes) {
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        // Goes in front even of the rest of a partly read frame. Of two injections before a read,
        // the later one is read first.
        m_toHost.insert(0, bytes);
    }
    m_changed.notify_all();
}

void SimTether3Cable::Unplug() {
    m_wire.Unplug();
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        m_unplugged = true;
    }
    m_changed.notify_all();
}

void SimTether3Cable::Replug() {
    m_wire.Replug();
    std::lock_guard<std::mutex> lock(m_mutex);
    m_unplugged = false;
}

std::vector<Tether3Frame> SimTether3Cable::HostFrames() const {
    std::lock_guard<std::mutex> lock(m_mutex);
    return m_frames;
}

std::vector<uint32_t> SimTether3Cable::HostCodes() const {
    std::vector<uint32_t> codes;
    // HostFrames takes the lock and returns a copy. Locking here as well would deadlock, as the
    // mutex is not recursive.
    for (const Tether3Frame& f : HostFrames()) codes.push_back(f.code);
    return codes;
}

void SimTether3Cable::ClearHostFrames() {
    std::lock_guard<std::mutex> lock(m_mutex);
    m_frames.clear();
}

int SimTether3Cable::OpenCount() const {
    std::lock_guard<std::mutex> lock(m_mutex);
    return m_opens;
}

}  // namespace sim
