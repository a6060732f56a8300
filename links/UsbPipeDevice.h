#pragma once
// The lowest layer under the third-generation cable: the cable's read pipe
// and write pipe (two bulk endpoints), a thread that copies everything the
// cable sends into a large ring that keeps the newest bytes, exact-length
// reads with a time-out, and spaced, time-limited writes.
#include <atomic>
#include <chrono>
#include <condition_variable>
#include <cstddef>
#include <cstdint>
#include <memory>
#include <mutex>
#include <string>
#include <thread>

#include "links/ByteRing.h"
#include "platform/UsbBulkBus.h"

inline constexpr size_t kUsbPipeRingBytes = 16777215;
// Reads are asked in whole packets, or the bus reports an overflow.
inline constexpr size_t kUsbPipeReadPiece = 32768;
// How long one pipe read of the ring thread may wait: Close is seen this soon.
inline constexpr uint32_t kUsbPipeReaderSliceMs = 100;
inline constexpr uint32_t kUsbPipeDefaultTimeoutMs = 15000;
inline constexpr uint32_t kUsbPipeWriteSpacingUs = 3000;

enum : int {
    UsbPipeOk = 0,
    UsbPipeTimeout = 1,
    UsbPipeOverflow = 2,
    UsbPipeError = 3,
    // Read only: another thread asked the waiting reader to let go.
    UsbPipeInterrupted = 6,
};

// The ring thread's state.
enum : int {
    UsbPipeClosed = 0,
    UsbPipeRunning = 1,
    UsbPipeOverflowed = 2,
    UsbPipeStopping = 3,
    UsbPipeReadFailed = -1,
};

// A deadline on the steady clock, for the spacing of writes.
class HiResTimer {
public:
    using TimePoint = std::chrono::steady_clock::time_point;
    TimePoint Start(uint64_t microseconds);
    bool IsExpired() const;
    void WaitUntilExpired() const;

private:
    TimePoint m_deadline{};
};

// True when a port of this speed counts as high speed. An unknown speed
// (the system cannot tell) is not held against the cable.
bool IsHighSpeedLink(platform::UsbLinkSpeed speed);

class UsbPipeDevice {
public:
    explicit UsbPipeDevice(platform::UsbBulkBus& bus = platform::SystemUsbBulkBus(),
                           size_t ringCapacity = kUsbPipeRingBytes);
    ~UsbPipeDevice();
    UsbPipeDevice(const UsbPipeDevice&) = delete;
    UsbPipeDevice& operator=(const UsbPipeDevice&) = delete;

    // Opens the index-th cable with the address's ids and starts the ring
    // thread; false with LastOpenFailure() telling why.
    bool Open(const platform::UsbPipeAddress& address, int index);
    platform::UsbOpenFailure LastOpenFailure() const { return m_openFailure; }
    // Stops the ring thread (it leaves within one slice) and closes the pipes.
    void Close();
    bool IsOpen() const;

    // Exactly length bytes: UsbPipeOk, UsbPipeTimeout (nothing more came
    // within the read time-out), UsbPipeOverflow (until Purge),
    // UsbPipeError or UsbPipeInterrupted.
    int Read(void* data, int length);
    // All of data: UsbPipeOk or UsbPipeError. Writes are at least 3 ms
    // apart and never interleave.
    int Write(const void* data, int length);
    bool Purge();
    void SetReadTimeout(uint32_t ms);
    void SetWriteTimeout(uint32_t ms);

    // While an interruption stands, a waiting Read ends at once with
    // UsbPipeInterrupted, so that the thread holding its caller's lock lets go.
    void BeginInterruption();
    void EndInterruption();

    // True when the cable sits on a high-speed port.
    bool CheckHighSpeedPort(const platform::UsbPipeAddress& address, int index);

    int Status() const { return m_status; }

private:
    void RunRingThread();

    platform::UsbBulkBus& m_bus;
    const size_t m_ringCapacity;
    std::unique_ptr<platform::UsbBulkPipes> m_pipes;
    platform::UsbOpenFailure m_openFailure = platform::UsbOpenFailure::None;
    std::thread m_thread;
    std::atomic<int> m_status{UsbPipeClosed};
    std::atomic<int> m_interruptions{0};
    std::atomic<uint32_t> m_readTimeoutMs{kUsbPipeDefaultTimeoutMs};
    std::atomic<uint32_t> m_writeTimeoutMs{kUsbPipeDefaultTimeoutMs};

    mutable std::mutex m_ringMutex;
    std::condition_variable m_ringChanged;
    std::unique_ptr<ByteRing> m_ring;
    uint64_t m_received = 0;

    std::mutex m_writeMutex;
    HiResTimer m_nextWrite;
};
