#pragma once
// One device the Bluetooth bridge manager offers: its pair of pipes, and
// the serial and Bluetooth name it reported. Also the busy device: the one
// a transport holds open, whose pipes answer no probe meanwhile.
#include <optional>
#include <string>

struct CBTConnInfo {
    std::string controlPipe;
    std::string dataPipe;
    std::string serial;
    std::string name;
};

// Written only on the user-interface thread (transport open and close).
void SetCurrentBTDevice(const CBTConnInfo& device);
void ClearCurrentBTDevice();
std::optional<CBTConnInfo> CurrentBTDevice();
