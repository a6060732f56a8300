/*
 * Hands notifications from a reader thread to the owner and ends that thread within a bounded
 * wait. SendNotify stamps a call with the block's generation and a sequence number, queues Deliver
 * for the user-interface thread and sleeps until m_done reaches that number. RequestStop zeroes
 * the generation, so a Deliver still queued skips the owner. One condition variable serves the
 * waits for delivery, for changes and for the thread's end, with m_mutex guarding what they test.
 * ReaderThread runs the body and then MarkFinished, by which Finish chooses between join and
 * detach.
 */
#include "links/ReaderThreadBlock.h"

#include <algorithm>
#include <atomic>
#include <chrono>

#include "platform/UiQueue.h"

namespace {

// Starts at 1 because 0 marks a stopped block.
std::atomic<uint64_t> g_nextGeneration{1};

}  // namespace

ReaderThreadBlock::ReaderThreadBlock(ISerialNotifySink* owner, std::string deviceName)
    : m_owner(owner), m_deviceName(std::move(deviceName)), m_generation(g_nextGeneration++) {}

uint64_t ReaderThreadBlock::Generation() const {
    std::lock_guard<std::mutex> lock(m_mutex);
    return m_generation;
}

bool ReaderThreadBlock::StopRequested() const {
    std::lock_guard<std::mutex> lock(m_mutex);
    return m_stop;
}

void ReaderThreadBlock::RequestStop() {
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        m_stop = true;
        m_generation = 0;
        ++m_changes;
    }
    m_cv.notify_all();
    // Wake locks m_mutex itself, so it has to come after the scope above; called inside it, it
    // would deadlock.
    Wake();
}

int ReaderThreadBlock::NotifyMask() const {
    std::lock_guard<std::mutex> lock(m_mutex);
    return m_mask;
}

void ReaderThreadBlock::SetNotifyMask(int mask) {
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        m_mask = mask;
        // A count rather than a comparison of masks, so setting the same mask again also ends
        // WaitForChange.
        ++m_changes;
    }
    m_cv.notify_all();
    Wake();
}

bool ReaderThreadBlock::DataSeen() const {
    std::lock_guard<std::mutex> lock(m_mutex);
    return m_dataSeen;
}

void ReaderThreadBlock::SetDataSeen() {
    std::lock_guard<std::mutex> lock(m_mutex);
    m_dataSeen = true;
}

void ReaderThreadBlock::ClearDataSeen() {
    std::lock_guard<std::mutex> lock(m_mutex);
    m_dataSeen = false;
}

void ReaderThreadBlock::SetWaker(std::function<void()> waker) {
    std::lock_guard<std::mutex> lock(m_mutex);
    m_waker = std::move(waker);
}

void ReaderThreadBlock::Wake() {
    std::function<void()> waker;
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        // The copy is called without the lock, so a waker may call back into the block.
        waker = m_waker;
    }
    if (waker) waker();
}

bool ReaderThreadBlock::SendNotify(unsigned msg, int channel, long bytes, uint32_t timeoutMs) {
    uint64_t generation, seq;
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        if (m_stop || m_owner == nullptr) return false;
        generation = m_generation;
        seq = ++m_sent;
    }
    // Waiting here would block the very thread that has to run the handler, so it is called
    // directly.
    if (platform::IsUiThread()) {
        Deliver(generation, seq, msg, channel, bytes);
        return true;
    }
    // Keeps the block alive until the queued call has run. It needs a block owned by a shared_ptr;
    // otherwise shared_from_this throws.
    std::shared_ptr<ReaderThreadBlock> self = shared_from_this();
    platform::PostToUi([self, generation, seq, msg, channel, bytes] { self->Deliver(generation, seq, msg, channel, bytes); });
    std::unique_lock<std::mutex> lock(m_mutex);
    // The test also covers a Deliver that ended before the wait began. After a time-out the queued
    // call is not withdrawn and may still reach the owner.
    m_cv.wait_for(lock, std::chrono::milliseconds(timeoutMs), [&] { return m_done >= seq || m_stop; });
    return m_done >= seq;
}

void ReaderThreadBlock::PostNotify(unsigned msg, int channel, long bytes) {
    uint64_t generation;
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        if (m_stop || m_owner == nullptr) return;
        generation = m_generation;
    }
    std::shared_ptr<ReaderThreadBlock> self = shared_from_this();
    // Sequence 0 tells MarkDone that no one waits.
    platform::PostToUi([self, generation, msg, channel, bytes] { self->Deliver(generation, 0, msg, channel, bytes); });
}

void ReaderThreadBlock::Deliver(uint64_t generation, uint64_t seq, unsigned msg, int channel, long bytes) {
    // Its destructor runs on every way out of Deliver, the early return included, so a waiting
    // SendNotify need not sit out its time-out.
    struct MarkDone {
        ReaderThreadBlock* block;
        uint64_t seq;
        ~MarkDone() {
            if (seq == 0) return;
            {
                std::lock_guard<std::mutex> lock(block->m_mutex);
                // Deliver calls can nest when a handler sends again; max keeps the outer, lower
                // number from setting m_done back.
                block->m_done = std::max(block->m_done, seq);
            }
            block->m_cv.notify_all();
        }
    } done{this, seq};
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        if (m_stop || generation != m_generation) return;
    }
    // The handler may close the link, and with it this block's transport; the
    // block itself stays alive through the queued call's reference.
    m_owner->OnSerialNotify(msg, channel, bytes);
}

void ReaderThreadBlock::WaitForChange(uint32_t ms) {
    std::unique_lock<std::mutex> lock(m_mutex);
    // Only mask changes after this point end the wait, while a stop made earlier still ends it at
    // once.
    const uint64_t seen = m_changes;
    m_cv.wait_for(lock, std::chrono::milliseconds(ms), [&] { return m_stop || m_changes != seen; });
}

void ReaderThreadBlock::MarkFinished() {
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        m_finished = true;
    }
    m_cv.notify_all();
}

bool ReaderThreadBlock::WaitFinished(uint32_t ms) {
    std::unique_lock<std::mutex> lock(m_mutex);
    return m_cv.wait_for(lock, std::chrono::milliseconds(ms), [&] { return m_finished; });
}

ReaderThread::~ReaderThread() {
    if (!m_thread.joinable()) return;
    m_block->RequestStop();
    // Joins only a thread that has already finished, so destruction does not wait for the body.
    // Otherwise it must detach, since destroying a joinable std::thread ends the program.
    if (m_block->WaitFinished(0))
        m_thread.join();
    else
        m_thread.detach();
}

void ReaderThread::Start(std::shared_ptr<ReaderThreadBlock> block, std::function<void()> body) {
    m_block = block;
    // Call Finish before a second Start: assigning over a joinable std::thread ends the program.
    m_thread = std::thread([block = std::move(block), body = std::move(body)] {
        try {
            body();
        } catch (...) {
            // A reader has no one to report to; the link reads as silent.
        }
        // Reached after an exception too, so Finish does not wait in vain.
        block->MarkFinished();
    });
}

bool ReaderThread::Finish(uint32_t ms) {
    if (!m_thread.joinable()) return true;
    m_block->RequestStop();
    if (m_block->WaitFinished(ms)) {
        m_thread.join();
        return true;
    }
    m_thread.detach();
    return false;
}
