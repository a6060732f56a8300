#pragma once
// Line speeds outside the standard termios constants. Kept apart from
// SerialPort.cpp because the kernel's termios2 header cannot be included
// together with <termios.h>.

namespace platform {

// Sets input and output speed of the tty fd to any rate; 0 or errno.
int SetCustomSerialSpeed(int fd, unsigned baud);
// The output speed of the tty fd in bits per second; 0 or errno.
int GetSerialSpeed(int fd, unsigned* baud);

}  // namespace platform
