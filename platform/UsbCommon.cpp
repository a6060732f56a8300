/*
 * Builds a device node's path and probes it for read and write permission.
 */
#include "platform/UsbCommon.h"

#include <cerrno>
#include <unistd.h>

#include "platform/Format.h"

namespace platform {

std::string UsbNodePath(uint8_t bus, uint8_t address) {
    return StrPrintf("/dev/bus/usb/%03u/%03u", static_cast<unsigned>(bus), static_cast<unsigned>(address));
}

bool UsbNodeAccessible(uint8_t bus, uint8_t address) {
    if (::access(UsbNodePath(bus, address).c_str(), R_OK | W_OK) == 0) return true;
    // Only a permission error gives false; a missing node (ENOENT) still gives true.
    return errno != EACCES && errno != EPERM;
}

}  // namespace platform
