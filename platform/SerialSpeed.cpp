#include "platform/SerialSpeed.h"

#include <asm/termbits.h>
#include <cerrno>
#include <sys/ioctl.h>

namespace platform {

int SetCustomSerialSpeed(int fd, unsigned baud) {
    struct termios2 tio {};
    if (ioctl(fd, TCGETS2, &tio) != 0) return errno;
    tio.c_cflag &= ~(CBAUD | (CBAUD << IBSHIFT));
    tio.c_cflag |= BOTHER | (BOTHER << IBSHIFT);
    tio.c_ispeed = baud;
    tio.c_ospeed = baud;
    if (ioctl(fd, TCSETS2, &tio) != 0) return errno;
    struct termios2 check {};
    if (ioctl(fd, TCGETS2, &check) != 0) return errno;
    // Drivers round to what their clock can make; refuse a rate far from the one asked.
    const unsigned got = check.c_ospeed;
    const unsigned diff = got > baud ? got - baud : baud - got;
    if (got == 0 || diff > baud / 20) return EINVAL;
    return 0;
}

int GetSerialSpeed(int fd, unsigned* baud) {
    struct termios2 tio {};
    if (ioctl(fd, TCGETS2, &tio) != 0) return errno;
    *baud = tio.c_ospeed;
    return 0;
}

}  // namespace platform
