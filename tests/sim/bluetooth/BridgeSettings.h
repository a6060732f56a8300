#pragma once
// Points the program's machine-wide settings at a simulated Bluetooth
// bridge manager: its socket folder and the manager program to start.
#include <string>

namespace sim {

// Writes <configDir>/corvane2/machine.ini, the file the program reads when
// XDG_CONFIG_DIRS is configDir. False when it could not be written.
bool WriteBridgeMachineSettings(const std::string& configDir, const std::string& socketFolder,
                                const std::string& managerPath);

}  // namespace sim
