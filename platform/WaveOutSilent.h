#pragma once
// A wave-out device that plays nothing aloud: it consumes its queue at the
// sample rate on a clock the owner drives with Run, and keeps every byte it
// played. For tests and for machines without sound.
#include <cstdint>
#include <mutex>
#include <vector>

#include "platform/WaveOut.h"
#include "platform/WaveQueue.h"

namespace platform {

class WaveOutSilent : public WaveOut {
public:
    WaveOutResult Open(const PcmFormat& format, std::size_t slots, std::size_t slotBytes, DoneCallback done) override;
    WaveOutResult Write(std::span<const uint8_t> buffer) override;
    void Pause() override;
    void Restart() override;
    void Reset() override;
    void Close() override;
    bool IsOpen() const override;
    uint64_t PlayedBytes() const override;
    std::string LastError() const override;

    // Plays ms of audio at the format's byte rate (less when the queue runs
    // dry or the device is paused); returns the bytes played.
    std::size_t Run(uint32_t ms);
    // Plays whatever is queued, at once.
    std::size_t RunAll();
    // Makes every later Open fail with this result (Ok: open normally again).
    void FailOpens(WaveOutResult result);

    std::vector<uint8_t> Played() const;
    void ClearPlayed();
    PcmFormat Format() const;
    std::size_t QueuedBuffers() const { return m_queue.QueuedBuffers(); }
    bool IsPaused() const { return m_queue.IsPaused(); }
    int OpenCount() const;
    int ResetCount() const;

private:
    std::size_t Take(std::size_t bytes);

    mutable std::mutex m_mutex;
    WaveQueue m_queue;
    PcmFormat m_format;
    bool m_open = false;
    WaveOutResult m_failOpens = WaveOutResult::Ok;
    std::string m_lastError;
    std::vector<uint8_t> m_played;
    uint64_t m_fraction = 0;  // byte-rate x ms left over from earlier runs, in thousandths of a byte
    int m_openCount = 0;
    int m_resetCount = 0;
};

}  // namespace platform
