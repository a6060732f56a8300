#pragma once
// The user-rights lock: restriction bits that refuse guarded actions while
// the lock is active.
#include <cstdint>

enum UserRightsBit : uint32_t {
    RightsOptions = 0x001,
    RightsProfiles = 0x002,
    RightsErase = 0x004,
    RightsDevicePin = 0x008,
    RightsLedMode = 0x010,
    RightsApplyProfile = 0x020,
    RightsTimerProgram = 0x040,
    RightsDownload = 0x080,
    RightsTransmitter = 0x100,
    RightsTimeSync = 0x200,
    RightsNetworkSettings = 0x400,
};

// Allowed unless the lock is active and one of the mask's bits is set in
// the restrictions.
constexpr bool IsRightAllowed(bool lockActive, uint32_t restrictions, uint32_t mask) {
    return !lockActive || (restrictions & mask) == 0;
}
