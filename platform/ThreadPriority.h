#pragma once
// Scheduling of the calling thread.

namespace platform {

// Below the normal priority, for background work that must not slow the
// user-interface thread (audio is paced by the device, not by the thread).
// Returns false when the system refused.
bool LowerCurrentThreadPriority();

}  // namespace platform
