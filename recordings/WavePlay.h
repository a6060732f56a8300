#pragma once
// CWavePlay: PCM streamed to the wave-out device in buffers of 8192 bytes,
// at most 20 of them queued. Write fills the current buffer and queues it
// when full, then waits for the device to hand a buffer back.

#include <atomic>
#include <condition_variable>
#include <cstddef>
#include <cstdint>
#include <functional>
#include <memory>
#include <mutex>
#include <vector>

#include "platform/WaveOut.h"

namespace recordings {

enum class WavePlayResult {
    Ok,
    NoDevice,     // the device is not open: nothing was queued
    Interrupted,  // the caller's stop condition came true while waiting; the rest was dropped
    Stalled,      // the device returned no buffer within the stall time; the rest was dropped
};

class CWavePlay {
public:
    static constexpr std::size_t kBufferSize = 8192;
    static constexpr int kBufferCount = 20;
    // How long a playing device may keep every buffer before it counts as stalled.
    static constexpr uint32_t kStallMs = 4000;

    // Opens the device for 44100 Hz, 16 bits, stereo.
    CWavePlay();
    CWavePlay(const CWavePlay&) = delete;
    CWavePlay& operator=(const CWavePlay&) = delete;
    virtual ~CWavePlay();

    // Reopens the device for this format; the result of the open.
    platform::WaveOutResult SetFormat(uint32_t rate, uint16_t bits, uint16_t channels);
    platform::WaveOutResult GetOpenResult() const { return m_openResult; }
    std::string GetOpenError() const;
    bool IsOpen() const { return m_openResult == platform::WaveOutResult::Ok; }
    const platform::PcmFormat& GetFormat() const { return m_format; }

    // stop is asked while waiting for a free buffer; it may be empty.
    WavePlayResult Write(const uint8_t* pcm, std::size_t bytes, const std::function<bool()>& stop = {});
    // Queues the partly filled buffer, so that the end of the data is heard.
    WavePlayResult Flush(const std::function<bool()>& stop = {});
    // Drops everything queued and the partly filled buffer; ends a pause.
    void Reset();
    void Pause();
    void Restart();
    bool IsPaused() const { return m_paused.load(); }

    // Audio queued in the device, the partly filled buffer not counted.
    int GetQueuedMs() const;
    int GetFreeBuffers() const { return m_free.load(); }
    std::size_t GetFilledBytes() const { return m_filled; }
    // Nothing queued and nothing waiting in the current buffer.
    bool AllPlayed() const { return m_free.load() == kBufferCount && m_filled == 0; }
    // Bytes the device has played since the format was set or the last Reset.
    uint64_t GetPlayedBytes() const;
    // Wakes a Write that waits, so that it asks its stop condition again.
    void Wake();
    // Waits up to ms for the device to hand a buffer back (or Wake).
    void WaitForDone(uint32_t ms);

private:
    void OnDone(std::size_t bytes);
    WavePlayResult QueueCurrent(const std::function<bool()>& stop);
    void OpenDevice();

    std::unique_ptr<platform::WaveOut> m_device;
    platform::PcmFormat m_format;
    platform::WaveOutResult m_openResult = platform::WaveOutResult::NotOpen;
    std::vector<uint8_t> m_buffer;
    std::size_t m_filled = 0;
    std::atomic<int> m_free{kBufferCount};
    std::atomic<int64_t> m_queuedBytes{0};
    std::atomic<bool> m_paused{false};
    std::mutex m_mutex;  // with m_doneSignal, the wait for a free buffer
    std::condition_variable m_doneSignal;
    uint64_t m_doneCount = 0;
};

}  // namespace recordings
