#pragma once
// When a reader whose device reports waiting bytes by level (poll) tells its
// owner about them: at once for bytes that arrived, but bytes the owner left
// unread only again after a slice, so that an owner that reads nothing for
// a while is not flooded.
#include <atomic>
#include <chrono>
#include <cstdint>

class NoticePacer {
public:
    using TimePoint = std::chrono::steady_clock::time_point;

    explicit NoticePacer(uint32_t sliceMs) : m_slice(sliceMs) {}

    // While the owner leaves bytes unread the reader waits for a wake-up or
    // a short while only: the device would report those bytes at once.
    bool OwnerLeftBytes() const { return m_unread > 0; }
    void Reset() { m_unread = 0; }
    // Whether queued waiting bytes call for a notification now.
    bool BytesArrived(long queued, TimePoint now);
    // After the notifications of queued bytes, of which the owner read read.
    void Notified(long queued, uint64_t read, TimePoint now);

private:
    std::chrono::milliseconds m_slice;
    long m_unread = 0;
    TimePoint m_lastNotice{};
};

// The slice of the cable readers, which poll their devices.
inline constexpr uint32_t kPolledNoticeSliceMs = 100;

class ReaderThreadBlock;

// A polling reader's notice of the `waiting` bytes on channel, called on
// every pass: marks the data seen and, when the pacer says a notice is due,
// sends what the owner's mask asks for (WM_SERIAL_RXFLAG, then
// WM_SERIAL_RXCHAR). consumed counts the bytes the owner has read. True when
// sent.
bool AnnounceWaiting(ReaderThreadBlock& block, NoticePacer& pacer, int channel, long waiting,
                     const std::atomic<uint64_t>& consumed);
