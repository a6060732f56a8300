#pragma once
// The program's product version ("a, b, c, d"), fixed at build time.
#include <optional>
#include <string>

namespace recorder {
std::optional<std::string> ProgramProductVersion();
}
