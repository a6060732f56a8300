#pragma once
// The queue behind every wave-out device: a fixed number of slots filled by
// the writer and emptied, byte by byte, by the device as it plays.
#include <cstddef>
#include <cstdint>
#include <mutex>
#include <span>
#include <vector>

#include "platform/WaveOut.h"

namespace platform {

class WaveQueue {
public:
    void Configure(std::size_t slots, std::size_t slotBytes, WaveOut::DoneCallback done);
    WaveOutResult Push(std::span<const uint8_t> buffer);
    // Takes up to n bytes of queued audio into dst (nothing while paused) and
    // returns how many were taken. Buffers emptied on the way are reported done.
    std::size_t Pull(uint8_t* dst, std::size_t n);
    // A device that stops pulling when it has nothing to play: GoIdle marks
    // it idle, unless (checked at once) something is there to play again.
    // TakeWakeUp is true, once, when it is idle and something is there now:
    // the caller starts it again. MarkIdle: starting it failed.
    bool GoIdle();
    bool TakeWakeUp();
    void MarkIdle();
    void SetPaused(bool paused);
    bool IsPaused() const;
    // Drops every queued buffer (each reported done, not played) and ends a pause.
    void Drop();
    uint64_t PlayedBytes() const;
    std::size_t QueuedBuffers() const;

private:
    struct Slot {
        std::vector<uint8_t> data;
        std::size_t size = 0;
        std::size_t read = 0;
    };
    void Report(const std::vector<std::pair<std::size_t, bool>>& done);

    mutable std::mutex m_mutex;
    std::vector<Slot> m_slots;
    std::size_t m_slotBytes = 0;
    std::size_t m_head = 0;   // the slot playing
    std::size_t m_count = 0;  // slots holding a buffer
    bool m_paused = false;
    bool m_idle = false;
    uint64_t m_played = 0;
    WaveOut::DoneCallback m_done;
};

}  // namespace platform
