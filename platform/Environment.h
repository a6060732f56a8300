#pragma once
// The process environment.
#include <optional>
#include <string>

namespace platform {

// The variable's value; nullopt when it is not set.
std::optional<std::string> GetEnvironmentVariable(const std::string& name);
// Replaces $NAME and ${NAME} by the variable's value (empty when it is not
// set); a "$" that starts no name stays as it is.
std::string ExpandEnvironmentVariables(const std::string& text);

}  // namespace platform
