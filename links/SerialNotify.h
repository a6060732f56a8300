#pragma once
// Notifications a link's reader thread gives its owner window, and the
// interface through which the owner receives them on the user-interface
// thread.
#include <cstdint>

// Message ids (our own; channel and byte count travel with them).
enum : unsigned {
    WM_SERIAL_RXFLAG = 1524,
    WM_SERIAL_RXCHAR = 1525,
    WM_SERIAL_ERR = 1526,
};

// Notify-mask bits.
enum : int {
    EV_RXCHAR = 0x0001,
    EV_RXFLAG = 0x0002,
    EV_ERR = 0x0080,
};

// Line-error flags carried by the PX1 port's WM_SERIAL_ERR.
enum : uint32_t {
    CE_RXOVER = 0x0001,
    CE_OVERRUN = 0x0002,
    CE_RXPARITY = 0x0004,
    CE_FRAME = 0x0008,
    CE_BREAK = 0x0010,
};

// How long a reader waits for the owner's handler.
inline constexpr uint32_t kNotifyTimeoutMs = 4000;

class ISerialNotifySink {
public:
    virtual ~ISerialNotifySink() = default;
    // Runs on the user-interface thread while the reader waits. channel is 0
    // for single-channel links; bytes the count waiting, or for the PX1
    // port's WM_SERIAL_ERR the line-error flags.
    virtual void OnSerialNotify(unsigned msg, int channel, long bytes) = 0;
};
