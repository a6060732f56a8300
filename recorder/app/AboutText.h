#pragma once
// The version line of the about box.
#include <optional>
#include <string>

namespace recorder {

// The about box's version text from the program's product version
// ("a, b, c, d"; nullopt when the version could not be read).
std::string AboutVersionText(const std::optional<std::string>& productVersion);

// The running program's product version; nullopt when it cannot be read.
std::optional<std::string> ProgramProductVersion();

}  // namespace recorder
