/*
 * Keeps audio in a ring of preallocated slots: Push copies a buffer in behind the last one, and
 * Pull reads from the head and frees a slot once it is read to its end. Pull and Drop note
 * finished buffers under the mutex but call the done callback after releasing it, so the callback
 * can push again without deadlock. Until Configure has run, the slot size is 0 and Push accepts
 * nothing.
 */
#include "platform/WaveQueue.h"

#include <algorithm>
#include <cstring>
#include <utility>

namespace platform {

void WaveQueue::Configure(std::size_t slots, std::size_t slotBytes, WaveOut::DoneCallback done)
{
    std::lock_guard lock(m_mutex);
    m_slots.assign(slots, Slot{});
    for (Slot& s : m_slots)
        s.data.resize(slotBytes);
    m_slotBytes = slotBytes;
    m_head = m_count = 0;
    m_paused = false;
    m_idle = false;
    m_played = 0;
    m_done = std::move(done);
}

WaveOutResult WaveQueue::Push(std::span<const uint8_t> buffer)
{
    std::lock_guard lock(m_mutex);
    if (buffer.empty() || buffer.size() > m_slotBytes)
        return WaveOutResult::BadBuffer;
    if (m_count == m_slots.size())
        return WaveOutResult::QueueFull;
    // The full check above guarantees a free slot and a non-zero divisor. With 4 slots, head 3 and
    // count 2, the buffer goes to slot 1.
    Slot& s = m_slots[(m_head + m_count) % m_slots.size()];
    std::memcpy(s.data.data(), buffer.data(), buffer.size());
    s.size = buffer.size();
    s.read = 0;
    ++m_count;
    return WaveOutResult::Ok;
}

std::size_t WaveQueue::Pull(uint8_t* dst, std::size_t n)
{
    std::vector<std::pair<std::size_t, bool>> done;
    std::size_t taken = 0;
    {
        std::lock_guard lock(m_mutex);
        while (!m_paused && taken < n && m_count > 0) {
            Slot& s = m_slots[m_head];
            // With buffers of 100 and 50 bytes and n = 120, the first pass takes 100 and frees the
            // slot; the second takes 20 and leaves that buffer at the head with read = 20.
            const std::size_t k = std::min(n - taken, s.size - s.read);
            std::memcpy(dst + taken, s.data.data() + s.read, k);
            s.read += k;
            taken += k;
            if (s.read == s.size) {
                done.emplace_back(s.size, true);
                m_head = (m_head + 1) % m_slots.size();
                --m_count;
            }
        }
        m_played += taken;
    }
    Report(done);
    return taken;
}

bool WaveQueue::GoIdle()
{
    std::lock_guard lock(m_mutex);
    // Tested and marked under one lock, so a Push cannot slip in between and leave the device
    // asleep with audio waiting.
    if (!m_paused && m_count > 0)
        return false;
    m_idle = true;
    return true;
}

bool WaveQueue::TakeWakeUp()
{
    std::lock_guard lock(m_mutex);
    if (!m_idle || m_paused || m_count == 0)
        return false;
    m_idle = false;
    return true;
}

void WaveQueue::MarkIdle()
{
    std::lock_guard lock(m_mutex);
    m_idle = true;
}

void WaveQueue::SetPaused(bool paused)
{
    std::lock_guard lock(m_mutex);
    m_paused = paused;
}

bool WaveQueue::IsPaused() const
{
    std::lock_guard lock(m_mutex);
    return m_paused;
}

void WaveQueue::Drop()
{
    std::vector<std::pair<std::size_t, bool>> done;
    {
        std::lock_guard lock(m_mutex);
        for (; m_count > 0; --m_count) {
            // A buffer that was partly played is still reported with its full size, as not played.
            done.emplace_back(m_slots[m_head].size, false);
            m_head = (m_head + 1) % m_slots.size();
        }
        m_head = 0;
        m_paused = false;
        m_played = 0;
    }
    Report(done);
}

uint64_t WaveQueue::PlayedBytes() const
{
    std::lock_guard lock(m_mutex);
    return m_played;
}

std::size_t WaveQueue::QueuedBuffers() const
{
    std::lock_guard lock(m_mutex);
    return m_count;
}

void WaveQueue::Report(const std::vector<std::pair<std::size_t, bool>>& done)
{
    if (done.empty() || !m_done)
        return;
    for (const auto& [bytes, played] : done)
        m_done(bytes, played);
}

}  // namespace platform
