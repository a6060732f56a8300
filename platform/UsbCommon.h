#pragma once
// What the USB cable seams share: device ids, why an open failed, the
// speed a device's port runs at, and the device-node check that tells a
// missing permission from a missing device.
#include <cstdint>
#include <string>

namespace platform {

struct UsbId {
    uint16_t vendor = 0;
    uint16_t product = 0;
    bool operator==(const UsbId&) const = default;
};

enum class UsbOpenFailure {
    None,
    NotFound,      // no such device (or it went away)
    AccessDenied,  // present, but this user may not open it
    Busy,          // claimed by another program or driver
    Failed,        // any other reason
};

enum class UsbLinkSpeed { NotFound, Unknown, Low, Full, High, Super, SuperPlus };

// False when the device node of bus/address exists but this user may not
// read and write it.
bool UsbNodeAccessible(uint8_t bus, uint8_t address);
// The device node of bus/address ("/dev/bus/usb/001/004").
std::string UsbNodePath(uint8_t bus, uint8_t address);

}  // namespace platform
