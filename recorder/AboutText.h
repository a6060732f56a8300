#pragma once
// The version line of the about box.
#include <optional>
#include <string>

namespace recorder {

// "a, b, c, d" as a product version: "a.b.c, build d" when c is even,
// "a.b.c" when c is odd; nullopt when it does not hold four numbers.
std::optional<std::string> FormatProductVersion(const std::string& productVersion);

// The about box's version text from the product version (nullopt when the
// version could not be read).
std::string AboutVersionText(const std::optional<std::string>& productVersion);

}  // namespace recorder
