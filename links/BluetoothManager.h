#pragma once
// The Bluetooth bridge manager as this program sees it: its list pipe, and
// the manager process that each list read moves along. Absent, it is
// started from the path in the settings; started by us but without a list
// pipe for more than six reads in a row, it is stopped, so that the next
// read starts it afresh. A manager this process did not start is never
// stopped. User-interface thread only.
#include <string>
#include <vector>

#include "links/PipeBridgeMessages.h"

// Reads failing in a row before a manager we started counts as stuck.
inline constexpr int kBridgeManagerPatience = 6;
// The pause after starting the manager.
inline constexpr uint32_t kBridgeManagerStartPauseMs = 500;
// How long the list answer may take to come whole.
inline constexpr uint32_t kBridgeListWaitMs = 1000;

// Reads the list pipe into pairs (refused names are logged and left out).
// failures is the caller's own count of reads that found no list pipe.
// False when the list could not be read; a later read may find it.
bool ReadBridgeList(int* failures, std::vector<PipePair>* pairs);

// The manager this process started, while it runs.
bool IsStartedBluetoothManagerRunning();
// Stops the manager this process started; true once none of ours runs.
bool StopStartedBluetoothManager();
