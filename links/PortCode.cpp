/*
 * Sorts link codes into transport kinds and COM port numbers.
 */
#include "links/PortCode.h"

// Keeps the low 16 bits: 65535 becomes -1, which LinkKindOf sorts under Com.
PortCode PortCodeFromSetting(int32_t value) { return static_cast<PortCode>(static_cast<uint16_t>(value)); }

LinkKind LinkKindOf(int code) {
    switch (code) {
    case PortNone: return LinkKind::None;
    case PortTetherI: return LinkKind::TetherI;
    case PortTether2: return LinkKind::Tether2;
    case PortQuickUSBDual: return LinkKind::QuickUSBDual;
    case PortTether3: return LinkKind::Tether3;
    case PortBluetooth: return LinkKind::Bluetooth;
    // 8003 is PX1, and ComPortNumberOf makes it port 3.
    default: return code > PortPX1Base ? LinkKind::PX1 : LinkKind::Com;
    }
}

int ComPortNumberOf(int code) {
    switch (LinkKindOf(code)) {
    case LinkKind::Com: return code;
    case LinkKind::PX1: return code - PortPX1Base;
    default: return 0;
    }
}
