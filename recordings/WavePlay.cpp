/*
 * Cuts PCM of any length into fixed buffers, hands them to the output device and holds the caller
 * back while every buffer is queued. Write fills m_buffer and QueueCurrent passes it on, then
 * waits. The device's callback, OnDone, returns the buffer to the counts and wakes the waiter
 * through m_doneCount. The counts and the pause flag are atomic, but m_buffer and m_filled are
 * used outside the lock, so Write, Flush, Reset and SetFormat must not overlap.
 */
#include "recordings/WavePlay.h"

#include <algorithm>
#include <chrono>
#include <cstring>
#include <span>

namespace recordings {

CWavePlay::CWavePlay()
{
    m_buffer.resize(kBufferSize);
    m_device = platform::CreateWaveOut();
    OpenDevice();
}

CWavePlay::~CWavePlay()
{
    // m_device is declared first and so destroyed last, after the mutex and condition variable its
    // callback uses. The close comes while they still exist.
    if (m_device)
        m_device->Close();
}

void CWavePlay::OpenDevice()
{
    // The counts start afresh before Open, since the callback passed to it changes them.
    m_filled = 0;
    m_free = kBufferCount;
    m_queuedBytes = 0;
    m_paused = false;
    m_openResult = m_device ? m_device->Open(m_format, kBufferCount, kBufferSize,
                                             [this](std::size_t bytes, bool) { OnDone(bytes); })
                            : platform::WaveOutResult::NoDevice;
}

platform::WaveOutResult CWavePlay::SetFormat(uint32_t rate, uint16_t bits, uint16_t channels)
{
    if (m_device)
        m_device->Close();
    m_format.sampleRate = rate;
    m_format.bitsPerSample = bits;
    m_format.channels = channels;
    OpenDevice();
    return m_openResult;
}

std::string CWavePlay::GetOpenError() const
{
    return m_device ? m_device->LastError() : std::string("no sound output device");
}

void CWavePlay::OnDone(std::size_t bytes)
{
    {
        std::lock_guard lock(m_mutex);
        // The counts change under the lock so that a waiter between its check and its sleep cannot
        // miss the signal.
        m_free.fetch_add(1);
        m_queuedBytes.fetch_sub(static_cast<int64_t>(bytes));
        ++m_doneCount;
    }
    m_doneSignal.notify_all();
}

void CWavePlay::Wake()
{
    {
        std::lock_guard lock(m_mutex);
        // Leaves m_free alone, so a waiting QueueCurrent finds no free buffer and goes on to ask
        // its stop condition.
        ++m_doneCount;
    }
    m_doneSignal.notify_all();
}

void CWavePlay::WaitForDone(uint32_t ms)
{
    std::unique_lock lock(m_mutex);
    const uint64_t seen = m_doneCount;
    m_doneSignal.wait_for(lock, std::chrono::milliseconds(ms), [&] { return m_doneCount != seen; });
}

WavePlayResult CWavePlay::QueueCurrent(const std::function<bool()>& stop)
{
    if (!IsOpen())
        return WavePlayResult::NoDevice;
    // Counted before the device gets the buffer, because OnDone may run before Write returns.
    m_free.fetch_sub(1);
    m_queuedBytes.fetch_add(static_cast<int64_t>(m_filled));
    if (m_device->Write(std::span<const uint8_t>(m_buffer.data(), m_filled)) != platform::WaveOutResult::Ok) {
        // The device refused the buffer: it will never come back.
        m_free.fetch_add(1);
        m_queuedBytes.fetch_sub(static_cast<int64_t>(m_filled));
        m_filled = 0;
        return WavePlayResult::NoDevice;
    }
    m_filled = 0;
    // Wait for a free buffer, counting only the time the device was meant to play.
    using Clock = std::chrono::steady_clock;
    auto stallSince = Clock::now();
    for (;;) {
        {
            std::unique_lock lock(m_mutex);
            const uint64_t seen = m_doneCount;
            if (m_free.load() > 0)
                return WavePlayResult::Ok;
            // Waiting in slices of 10 ms lets the stop condition, a pause and the stall limit be
            // noticed even when no buffer comes back.
            m_doneSignal.wait_for(lock, std::chrono::milliseconds(10), [&] { return m_doneCount != seen; });
            if (m_free.load() > 0)
                return WavePlayResult::Ok;
        }
        if (stop && stop())
            return WavePlayResult::Interrupted;
        // A pause keeps moving the start, so the 4000 ms count from the moment play resumes.
        if (m_paused.load())
            stallSince = Clock::now();
        else if (Clock::now() - stallSince > std::chrono::milliseconds(kStallMs))
            return WavePlayResult::Stalled;
    }
}

WavePlayResult CWavePlay::Write(const uint8_t* pcm, std::size_t bytes, const std::function<bool()>& stop)
{
    while (bytes > 0) {
        const std::size_t room = kBufferSize - m_filled;
        // An exact fit takes the path below and is queued at once. 20000 bytes into an empty
        // buffer queue two full buffers and leave 3616 bytes for the next Write or Flush.
        if (bytes < room) {
            std::memcpy(m_buffer.data() + m_filled, pcm, bytes);
            m_filled += bytes;
            return WavePlayResult::Ok;
        }
        std::memcpy(m_buffer.data() + m_filled, pcm, room);
        m_filled = kBufferSize;
        pcm += room;
        bytes -= room;
        if (const WavePlayResult r = QueueCurrent(stop); r != WavePlayResult::Ok)
            return r;
    }
    return WavePlayResult::Ok;
}

WavePlayResult CWavePlay::Flush(const std::function<bool()>& stop)
{
    if (m_filled == 0)
        return WavePlayResult::Ok;
    return QueueCurrent(stop);
}

void CWavePlay::Reset()
{
    if (m_device)
        m_device->Reset();
    // m_free and m_queuedBytes are not set here; a dropped buffer counts as free once OnDone
    // reports it.
    m_filled = 0;
    m_paused = false;
}

void CWavePlay::Pause()
{
    if (m_device)
        m_device->Pause();
    m_paused = true;
}

void CWavePlay::Restart()
{
    if (m_device)
        m_device->Restart();
    m_paused = false;
}

int CWavePlay::GetQueuedMs() const
{
    const uint32_t rate = m_format.ByteRate();
    const int64_t queued = std::max<int64_t>(0, m_queuedBytes.load());
    if (rate == 0)
        return 0;
    // At 176400 bytes a second, one full buffer of 8192 bytes gives 46 ms.
    return static_cast<int>(static_cast<double>(queued) * 1000.0 / rate);
}

uint64_t CWavePlay::GetPlayedBytes() const { return m_device ? m_device->PlayedBytes() : 0; }

}  // namespace recordings
