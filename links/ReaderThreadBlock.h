#pragma once
// What a link's reader thread shares with its transport, and the hand-over
// of its notifications to the owner on the user-interface thread.
//
// A notification is queued for the user-interface thread and the reader
// waits until the owner's handler has run (up to a time-out), so that the
// handler reads the bytes while the reader stands still. Stopping the block
// wakes a waiting reader and drops notifications not yet delivered. The
// block is shared-owned: a reader that ends late keeps what it uses alive
// and frees it itself.
#include <condition_variable>
#include <cstdint>
#include <functional>
#include <memory>
#include <mutex>
#include <string>
#include <thread>

#include "links/SerialNotify.h"

class ReaderThreadBlock : public std::enable_shared_from_this<ReaderThreadBlock> {
public:
    ReaderThreadBlock(ISerialNotifySink* owner, std::string deviceName);
    virtual ~ReaderThreadBlock() = default;
    ReaderThreadBlock(const ReaderThreadBlock&) = delete;
    ReaderThreadBlock& operator=(const ReaderThreadBlock&) = delete;

    ISerialNotifySink* Owner() const { return m_owner; }
    const std::string& DeviceName() const { return m_deviceName; }
    // Unique per block while it runs; 0 once stopped.
    uint64_t Generation() const;
    // For transports that serialise their device calls between the threads.
    std::mutex& DeviceLock() { return m_deviceMutex; }

    bool StopRequested() const;
    // Sets the stop flag, wakes the reader wherever it waits and drops the
    // notifications still queued.
    void RequestStop();
    int NotifyMask() const;
    // Also wakes the reader so that it takes the new mask at once.
    void SetNotifyMask(int mask);
    bool DataSeen() const;
    void SetDataSeen();
    void ClearDataSeen();
    // Called on RequestStop and SetNotifyMask to end a wait in the device.
    void SetWaker(std::function<void()> waker);

    // Reader side: hands a notification to the owner and waits for its
    // handler up to timeoutMs or until stopped. True when the handler ran.
    bool SendNotify(unsigned msg, int channel, long bytes, uint32_t timeoutMs = kNotifyTimeoutMs);
    // Reader side: queues a notification without waiting for it.
    void PostNotify(unsigned msg, int channel, long bytes);
    // Reader side: waits up to ms for a stop or a mask change.
    void WaitForChange(uint32_t ms);

    void MarkFinished();
    bool WaitFinished(uint32_t ms);

private:
    void Deliver(uint64_t generation, uint64_t seq, unsigned msg, int channel, long bytes);
    void Wake();

    ISerialNotifySink* const m_owner;
    const std::string m_deviceName;
    mutable std::mutex m_mutex;
    std::condition_variable m_cv;
    std::mutex m_deviceMutex;
    std::function<void()> m_waker;
    uint64_t m_generation;
    bool m_stop = false;
    bool m_dataSeen = false;
    bool m_finished = false;
    int m_mask = 0;
    uint64_t m_changes = 0;
    uint64_t m_sent = 0;
    uint64_t m_done = 0;
};

// The reader thread of one transport. Finish waits a bounded time and never
// kills: a thread that has not ended by then is let go and ends on its own.
class ReaderThread {
public:
    ReaderThread() = default;
    ~ReaderThread();
    ReaderThread(const ReaderThread&) = delete;
    ReaderThread& operator=(const ReaderThread&) = delete;

    // body runs on the new thread; it must hold (capture) the shared state it uses.
    void Start(std::shared_ptr<ReaderThreadBlock> block, std::function<void()> body);
    bool Running() const { return m_thread.joinable(); }
    // Stops the block and waits up to ms for the thread; true when it ended.
    bool Finish(uint32_t ms);

private:
    std::shared_ptr<ReaderThreadBlock> m_block;
    std::thread m_thread;
};
