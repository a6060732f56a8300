/*
 * Moves bytes between callers and a USB cable through two paths that share only the pipes object
 * and the status. Incoming data is copied by a background thread into a ring under m_ringMutex,
 * and Read waits on m_ringChanged until the ring holds the whole request. Outgoing data goes
 * straight from the caller's thread to the pipe under m_writeMutex. Open makes the pipes and the
 * ring before it starts the thread, and Close joins the thread before it drops the pipes, because
 * the thread uses both without checking them.
 */
#include "links/UsbPipeDevice.h"

#include <cstdio>
#include <exception>
#include <vector>

#include "platform/Format.h"

namespace {

// The device's own trace; a window program shows it nowhere.
void Diagnostic(const std::string& text) {
    std::fputs(text.c_str(), stdout);
    std::fflush(stdout);
}

}  // namespace

HiResTimer::TimePoint HiResTimer::Start(uint64_t microseconds) {
    m_deadline = std::chrono::steady_clock::now() + std::chrono::microseconds(microseconds);
    return m_deadline;
}

bool HiResTimer::IsExpired() const { return std::chrono::steady_clock::now() >= m_deadline; }

void HiResTimer::WaitUntilExpired() const { std::this_thread::sleep_until(m_deadline); }

bool IsHighSpeedLink(platform::UsbLinkSpeed speed) {
    switch (speed) {
        case platform::UsbLinkSpeed::High:
        case platform::UsbLinkSpeed::Super:
        case platform::UsbLinkSpeed::SuperPlus:
        case platform::UsbLinkSpeed::Unknown:
            return true;
        case platform::UsbLinkSpeed::NotFound:
        case platform::UsbLinkSpeed::Low:
        case platform::UsbLinkSpeed::Full:
            break;
    }
    return false;
}

UsbPipeDevice::UsbPipeDevice(platform::UsbBulkBus& bus, size_t ringCapacity)
    : m_bus(bus), m_ringCapacity(ringCapacity) {}

UsbPipeDevice::~UsbPipeDevice() { Close(); }

bool UsbPipeDevice::Open(const platform::UsbPipeAddress& address, int index) {
    Close();
    m_pipes = m_bus.Open(address, index, &m_openFailure);
    if (!m_pipes) {
        Diagnostic(platform::StrPrintf("Failed to open device number %d.\n", index));
        return false;
    }
    {
        std::lock_guard<std::mutex> lock(m_ringMutex);
        // Made on first use: most runs never open this cable.
        if (!m_ring) m_ring = std::make_unique<ByteRing>(m_ringCapacity);
        m_ring->Clear();
    }
    Diagnostic("Opened successfully for reading.\n");
    // Set before the thread exists, since the thread leaves its loop at once when it finds neither
    // Running nor Overflowed.
    m_status = UsbPipeRunning;
    try {
        m_thread = std::thread([this] { RunRingThread(); });
    } catch (const std::exception&) {
        m_status = UsbPipeClosed;
        Diagnostic("Failed to start the usb read routine\n");
        m_pipes.reset();
        m_openFailure = platform::UsbOpenFailure::Failed;
        return false;
    }
    Diagnostic("Opened successfully for writing.\n");
    return true;
}

void UsbPipeDevice::RunRingThread() {
    std::vector<uint8_t> piece(kUsbPipeReadPiece);
    for (;;) {
        const int status = m_status;
        // Overflowed keeps the loop going: the cable is still drained and the ring refilled, so
        // Purge can resume reading without a new Open.
        if (status != UsbPipeRunning && status != UsbPipeOverflowed) break;
        const platform::UsbTransfer t = m_pipes->Read(piece.data(), piece.size(), kUsbPipeReaderSliceMs);
        if (t.bytes > 0) {
            std::lock_guard<std::mutex> lock(m_ringMutex);
            if (m_ring->PushOverwrite(piece.data(), t.bytes)) {
                int running = UsbPipeRunning;
                // The exchange succeeds only from Running, so a Stopping that Close has just
                // stored is not overwritten, which would keep this thread alive and Close stuck in
                // join.
                m_status.compare_exchange_strong(running, UsbPipeOverflowed);
            }
            m_received += t.bytes;
        }
        if (t.bytes > 0) m_ringChanged.notify_all();
        // A time-out is the normal result of a quiet cable; it only brings the loop round to look
        // at the status again.
        if (t.status == platform::UsbTransferStatus::Done || t.status == platform::UsbTransferStatus::Timeout)
            continue;
        int now = m_status;
        // Any state but Stopping becomes ReadFailed. A failed exchange reloads now, so a Stopping
        // stored meanwhile ends the loop and is kept.
        while (now != UsbPipeStopping && !m_status.compare_exchange_weak(now, UsbPipeReadFailed)) {
        }
        m_ringChanged.notify_all();
        break;
    }
}

void UsbPipeDevice::Close() {
    if (m_thread.joinable()) {
        m_status = UsbPipeStopping;
        m_ringChanged.notify_all();
        m_thread.join();
    }
    m_status = UsbPipeClosed;
    m_ringChanged.notify_all();
    // Waits for a Write in progress, which uses the pipes under this lock; a later Write finds
    // them null and returns UsbPipeError.
    std::lock_guard<std::mutex> lock(m_writeMutex);
    m_pipes.reset();
}

bool UsbPipeDevice::IsOpen() const { return m_pipes != nullptr; }

int UsbPipeDevice::Read(void* data, int length) {
    const int status = m_status;
    // A failed read thread is refused here even if the ring still holds bytes, whereas a Read
    // already waiting below is served first if its bytes suffice.
    if (status == UsbPipeClosed || status < 0 || !m_thread.joinable() || length < 0) return UsbPipeError;
    if (status == UsbPipeOverflowed) return UsbPipeOverflow;
    const size_t want = static_cast<size_t>(length);
    std::unique_lock<std::mutex> lock(m_ringMutex);
    auto deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds(m_readTimeoutMs.load());
    uint64_t seen = m_received;
    for (;;) {
        if (m_status == UsbPipeOverflowed) return UsbPipeOverflow;
        // All or nothing: with 10 bytes present and 64 wanted, nothing is taken, and the 10 stay
        // for a later call.
        if (m_ring->Size() >= want) {
            m_ring->Pop(static_cast<uint8_t*>(data), want);
            return UsbPipeOk;
        }
        const int now = m_status;
        if (now != UsbPipeRunning) return UsbPipeError;
        if (m_interruptions > 0) return UsbPipeInterrupted;
        if (m_received != seen) {
            // Some came but not enough: the full time-out again for the rest.
            seen = m_received;
            // With the default 15000 ms, a byte arriving after 14 s moves the deadline to about 29
            // s after the start, so the limit is on silence and not on the whole call.
            deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds(m_readTimeoutMs.load());
        }
        // Bytes or an interruption may arrive just as the wait expires, so a time-out counts only
        // if nothing changed; otherwise the loop judges the new state.
        if (m_ringChanged.wait_until(lock, deadline) == std::cv_status::timeout && m_received == seen &&
            m_ring->Size() < want && m_interruptions == 0)
            return m_status == UsbPipeRunning ? UsbPipeTimeout : UsbPipeError;
    }
}

int UsbPipeDevice::Write(const void* data, int length) {
    std::lock_guard<std::mutex> lock(m_writeMutex);
    if (!m_pipes || length < 0) return UsbPipeError;
    if (length == 0) return UsbPipeOk;
    const auto* p = static_cast<const uint8_t*>(data);
    size_t left = static_cast<size_t>(length);
    while (left > 0) {
        // Waits at most before the first piece, because the deadline is set anew only after the
        // whole message; the initial deadline is the clock's epoch, so the first write goes out at
        // once.
        m_nextWrite.WaitUntilExpired();
        const platform::UsbTransfer t = m_pipes->Write(p, left, m_writeTimeoutMs);
        if (t.status != platform::UsbTransferStatus::Done || t.bytes == 0) return UsbPipeError;
        p += std::min(t.bytes, left);
        left -= std::min(t.bytes, left);
    }
    // The spacing runs from the end of this message to the start of the next.
    m_nextWrite.Start(kUsbPipeWriteSpacingUs);
    return UsbPipeOk;
}

bool UsbPipeDevice::Purge() {
    std::lock_guard<std::mutex> lock(m_ringMutex);
    int overflowed = UsbPipeOverflowed;
    // Only an overflow is cleared; a closed, stopping or failed state stays as it is.
    m_status.compare_exchange_strong(overflowed, UsbPipeRunning);
    if (m_ring) m_ring->Clear();
    return true;
}

void UsbPipeDevice::SetReadTimeout(uint32_t ms) { m_readTimeoutMs = ms; }

void UsbPipeDevice::SetWriteTimeout(uint32_t ms) { m_writeTimeoutMs = ms; }

void UsbPipeDevice::BeginInterruption() {
    {
        std::lock_guard<std::mutex> lock(m_ringMutex);
        // Counted under the ring lock, so that a reader cannot miss the change between its check
        // and its wait. A count, not a flag, lets several interruptions overlap.
        ++m_interruptions;
    }
    m_ringChanged.notify_all();
}

void UsbPipeDevice::EndInterruption() {
    std::lock_guard<std::mutex> lock(m_ringMutex);
    --m_interruptions;
}

bool UsbPipeDevice::CheckHighSpeedPort(const platform::UsbPipeAddress& address, int index) {
    return IsHighSpeedLink(m_bus.LinkSpeed(address.id, index));
}
