#pragma once
// Points the program's settings file at a simulated recorder: COM1 mapped to
// the simulator's device, Port=1, and the download and WAV folders.
#include <string>

namespace sim {

// Creates or updates the settings file at iniPath; empty folders are left
// alone. portCode is the link COM1 is used by (8001: the PX1 port). False
// when the file could not be written.
bool WriteSimulatorSettings(const std::string& iniPath, const std::string& devicePath,
                            const std::string& downloadFolder, const std::string& wavFolder, int portCode = 1);

}  // namespace sim
