#pragma once
// The kind of unit the main window is talking to.

enum DeviceKind : int {
    DeviceNone = 0,
    DeviceT2 = 1,
    DeviceV2U = 2,
    DeviceV2Plus = 3,
    DeviceV3Plus = 4,
    DeviceV3C = 5,
    DeviceW2P = 6,
    DeviceQ1 = 7,
    DeviceSnF = 8,
    DeviceV5RF = 9,
    DeviceQ2 = 10,
    DevicePX1 = 11,
};
