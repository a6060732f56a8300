/*
 * A mutex-guarded queue carries callables from posting threads to the UI thread. A post appends,
 * signals the condition variable that WaitForUiWork sleeps on, then calls the installed wake
 * function; DrainUiQueue later takes the whole queue and runs it. The wake function has its own
 * mutex, so replacing it does not contend with the queue.
 */
#include "platform/UiQueue.h"

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <deque>
#include <mutex>
#include <thread>
#include <utility>

namespace platform {

namespace {

struct UiQueueState {
    std::mutex mutex;
    std::condition_variable posted;
    std::deque<std::function<void()>> items;
    std::mutex wakeMutex;
    std::function<void()> wake;
};

// Never destroyed: worker threads may still post while the program exits.
UiQueueState& State() {
    static UiQueueState* state = new UiQueueState;
    return *state;
}

// Static initialisation runs on the main thread.
std::atomic<std::thread::id> g_uiThread{std::this_thread::get_id()};

}  // namespace

void PostToUi(std::function<void()> fn) {
    UiQueueState& s = State();
    {
        std::lock_guard lock(s.mutex);
        s.items.push_back(std::move(fn));
    }
    s.posted.notify_all();
    // The wake function is called on a copy with no lock held, so it may drain the queue or call
    // SetUiWakeup without deadlock.
    std::function<void()> wake;
    {
        std::lock_guard lock(s.wakeMutex);
        wake = s.wake;
    }
    if (wake)
        wake();
}

int DrainUiQueue() {
    UiQueueState& s = State();
    std::deque<std::function<void()>> batch;
    {
        std::lock_guard lock(s.mutex);
        // Swapping the queue out lets the items run unlocked, so they can post without deadlock.
        batch.swap(s.items);
    }
    int ran = 0;
    while (!batch.empty()) {
        std::function<void()> fn = std::move(batch.front());
        batch.pop_front();
        try {
            if (fn)
                fn();
        } catch (...) {
            // What was not run yet stays queued, ahead of later posts.
            std::lock_guard lock(s.mutex);
            // With A, B and C queued and B throwing, A and B are gone, C goes back to the front,
            // and the caller gets no count.
            s.items.insert(s.items.begin(), std::make_move_iterator(batch.begin()),
                           std::make_move_iterator(batch.end()));
            throw;
        }
        ++ran;
    }
    return ran;
}

bool WaitForUiWork(uint32_t ms) {
    UiQueueState& s = State();
    std::unique_lock lock(s.mutex);
    return s.posted.wait_for(lock, std::chrono::milliseconds(ms), [&] { return !s.items.empty(); });
}

void SetUiWakeup(std::function<void()> wake) {
    UiQueueState& s = State();
    std::lock_guard lock(s.wakeMutex);
    s.wake = std::move(wake);
}

void MarkUiThread() {
    g_uiThread.store(std::this_thread::get_id());
}

bool IsUiThread() {
    return g_uiThread.load() == std::this_thread::get_id();
}

}  // namespace platform
