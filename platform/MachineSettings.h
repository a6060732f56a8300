#pragma once
// Machine-wide settings in place of the registry: an INI file
// corvane2/machine.ini in the first folder of $XDG_CONFIG_DIRS (/etc/xdg).
// Each registry key is a section named by its key path as written in the
// code ("Software\\Maker\\Product\\"), each registry value a key.
#include <optional>
#include <string>
#include <vector>

namespace platform {

std::string MachineSettingsPath();
// Reads one value; nullopt when the file, the key or the value is missing.
std::optional<std::string> ReadMachineValue(const std::string& keyPath, const std::string& valueName);
// All values of a key in file order (name, data); empty when missing.
std::vector<std::pair<std::string, std::string>> ReadMachineValues(const std::string& keyPath);

}  // namespace platform
