#pragma once
// The main window's time-out set, chosen by the kind of link.
#include <array>
#include <cstdint>

namespace recorder {

enum LinkTimeoutIndex : int {
    TimeoutPing = 0,
    TimeoutReply = 1,
    TimeoutCancelRetry = 2,
    TimeoutTransferReply = 3,
    TimeoutSendDelay = 4,
    TimeoutVox = 5,
    TimeoutHoldPoll = 6,
};

using LinkTimeouts = std::array<int32_t, 7>;

// virtualCom tells whether the COM port of a code 1 to 999 is a USB-serial
// or Bluetooth port; it is ignored for every other code.
LinkTimeouts LinkTimeoutsFor(int portCode, bool virtualCom);

}  // namespace recorder
