#pragma once
// The numeric link code kept in the settings (Options/Port).
#include <cstdint>

using PortCode = int16_t;

enum : int {
    PortNone = 0,
    PortComFirst = 1,
    PortComLast = 999,
    PortTetherI = 1000,
    PortTether2 = 2000,
    PortQuickUSBDual = 3000,
    PortTether3 = 4000,
    PortBluetooth = 5000,
    PortPX1Base = 8000,
};

enum class LinkKind { None, Com, TetherI, Tether2, QuickUSBDual, Tether3, Bluetooth, PX1 };

// The stored setting as the 16-bit code it is.
PortCode PortCodeFromSetting(int32_t value);
// Which transport a code names: the fixed codes, PX1 above 8000, COM for
// every other value (negative ones included; they name no port).
LinkKind LinkKindOf(int code);
// The COM port number a COM or PX1 code opens; 0 for the other kinds.
int ComPortNumberOf(int code);
