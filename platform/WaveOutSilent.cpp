/*
 * Stands in for a sound device: Write queues PCM in a WaveQueue, and Run or RunAll drains it
 * through Take into a growing byte log. Nothing plays until the owner calls one of those two. The
 * object's mutex guards the format, counters and log, while the queue has a mutex of its own.
 * Calls that can fire the done callback are made with the object's mutex released, so the callback
 * may call Write again.
 */
#include "platform/WaveOutSilent.h"

#include <algorithm>
#include <cstdint>
#include <utility>

namespace platform {

WaveOutResult WaveOutSilent::Open(const PcmFormat& format, std::size_t slots, std::size_t slotBytes,
                                  DoneCallback done)
{
    // Runs before the lock because Close takes the same non-recursive mutex. It also reports
    // leftover buffers through the old callback before Configure replaces it. A refused Open
    // therefore still leaves the device closed.
    Close();
    std::lock_guard lock(m_mutex);
    if (m_failOpens != WaveOutResult::Ok) {
        m_lastError = std::string("silent device refused to open: ") + WaveOutResultName(m_failOpens);
        return m_failOpens;
    }
    if (!format.IsSupported() || slots == 0 || slotBytes == 0) {
        m_lastError = "format not supported";
        return WaveOutResult::BadFormat;
    }
    m_queue.Configure(slots, slotBytes, std::move(done));
    m_format = format;
    m_fraction = 0;
    m_open = true;
    ++m_openCount;
    m_lastError.clear();
    return WaveOutResult::Ok;
}

WaveOutResult WaveOutSilent::Write(std::span<const uint8_t> buffer)
{
    {
        std::lock_guard lock(m_mutex);
        if (!m_open)
            return WaveOutResult::NotOpen;
    }
    return m_queue.Push(buffer);
}

void WaveOutSilent::Pause() { m_queue.SetPaused(true); }
void WaveOutSilent::Restart() { m_queue.SetPaused(false); }

void WaveOutSilent::Reset()
{
    {
        std::lock_guard lock(m_mutex);
        if (!m_open)
            return;
        ++m_resetCount;
        m_fraction = 0;
    }
    // Also ends a pause and sets PlayedBytes back to 0; the log in m_played stays until
    // ClearPlayed.
    m_queue.Drop();
}

void WaveOutSilent::Close()
{
    bool wasOpen = false;
    {
        std::lock_guard lock(m_mutex);
        wasOpen = std::exchange(m_open, false);
    }
    if (wasOpen)
        m_queue.Drop();
}

bool WaveOutSilent::IsOpen() const
{
    std::lock_guard lock(m_mutex);
    return m_open;
}

uint64_t WaveOutSilent::PlayedBytes() const { return m_queue.PlayedBytes(); }

std::string WaveOutSilent::LastError() const
{
    std::lock_guard lock(m_mutex);
    return m_lastError;
}

std::size_t WaveOutSilent::Run(uint32_t ms)
{
    std::size_t bytes = 0;
    {
        std::lock_guard lock(m_mutex);
        if (!m_open)
            return 0;
        const uint64_t align = m_format.BlockAlign();
        // Carries the remainder so that short runs don't lose audio. At 176400 bytes per second
        // with 4-byte blocks, 1 ms yields 176 bytes and leaves 400; the tenth such call reaches
        // 180000 and yields 180. Time passes even when the queue is dry or paused.
        m_fraction += uint64_t{m_format.ByteRate()} * ms;
        const uint64_t whole = m_fraction / 1000 / align * align;
        m_fraction -= whole * 1000;
        bytes = static_cast<std::size_t>(whole);
    }
    return Take(bytes);
}

std::size_t WaveOutSilent::RunAll()
{
    {
        std::lock_guard lock(m_mutex);
        if (!m_open)
            return 0;
    }
    // The huge count is only a ceiling: Take stops at the first empty Pull.
    return Take(SIZE_MAX / 2);
}

std::size_t WaveOutSilent::Take(std::size_t bytes)
{
    std::size_t total = 0;
    uint8_t chunk[4096];
    while (total < bytes) {
        const std::size_t want = std::min(sizeof chunk, bytes - total);
        // Called without m_mutex, as Pull may run the done callback. That callback sees the log
        // without this chunk, which is appended afterwards.
        const std::size_t got = m_queue.Pull(chunk, want);
        if (got == 0)
            break;
        {
            std::lock_guard lock(m_mutex);
            m_played.insert(m_played.end(), chunk, chunk + got);
        }
        total += got;
    }
    return total;
}

void WaveOutSilent::FailOpens(WaveOutResult result)
{
    std::lock_guard lock(m_mutex);
    m_failOpens = result;
}

std::vector<uint8_t> WaveOutSilent::Played() const
{
    std::lock_guard lock(m_mutex);
    return m_played;
}

void WaveOutSilent::ClearPlayed()
{
    std::lock_guard lock(m_mutex);
    m_played.clear();
}

PcmFormat WaveOutSilent::Format() const
{
    std::lock_guard lock(m_mutex);
    return m_format;
}

int WaveOutSilent::OpenCount() const
{
    std::lock_guard lock(m_mutex);
    return m_openCount;
}

int WaveOutSilent::ResetCount() const
{
    std::lock_guard lock(m_mutex);
    return m_resetCount;
}

}  // namespace platform
