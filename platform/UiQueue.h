#pragma once
// Work handed to the user-interface thread from other threads. The program
// wakes the wx event loop on every post and drains the queue there; tests
// drain it themselves.
#include <cstdint>
#include <functional>

namespace platform {

// Queues fn to run on the user-interface thread. Thread-safe.
void PostToUi(std::function<void()> fn);
// Runs, in order, what was queued before the call; what those items post
// runs on the next drain, so a handler that re-posts itself cannot hold the
// thread. Returns how many ran. UI thread only. Should an item throw, the
// items after it stay queued.
int DrainUiQueue();
// Blocks up to ms for something to be queued (for test loops); true when
// the queue holds work.
bool WaitForUiWork(uint32_t ms);
// Installs the function that wakes the UI thread after a post (the program
// installs wxWakeUpIdle-like behaviour); may be empty.
void SetUiWakeup(std::function<void()> wake);
// True on the thread that called MarkUiThread (the main thread by default).
void MarkUiThread();
bool IsUiThread();

}  // namespace platform
