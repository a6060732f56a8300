/*
 * Picks the seven time-outs, in milliseconds, for a port code; a code matching no special case
 * gets the same set as a plain COM port.
 */
#include "recorder/app/LinkTimeouts.h"

#include "links/PortCode.h"

namespace recorder {

namespace {

constexpr int32_t kSendDelayMs = 200;

// base fills the cancel-retry, vox and hold-poll slots, so a virtual COM port gets {4000, 4000,
// 4000, 7000, 200, 4000, 4000}.
LinkTimeouts Make(int32_t ping, int32_t reply, int32_t base, int32_t transfer) {
    return {ping, reply, base, transfer, kSendDelayMs, base, base};
}

}  // namespace

LinkTimeouts LinkTimeoutsFor(int portCode, bool virtualCom) {
    if (portCode >= PortComFirst && portCode <= PortComLast)
        return virtualCom ? Make(4000, 4000, 4000, 7000) : Make(1000, 1000, 3000, 3000);
    if (portCode > PortPX1Base && portCode <= PortPX1Base + 255) return Make(2000, 2000, 3000, 3000);
    if (portCode == PortQuickUSBDual) return Make(2500, 4000, 3000, 3000);
    if (portCode == PortBluetooth) return Make(4000, 4000, 4000, 7000);
    return Make(1000, 1000, 3000, 3000);
}

}  // namespace recorder
