#pragma once
// The running program's own file.
#include <string>

namespace platform {

// Absolute path of the running executable; empty when it cannot be had.
std::string RunningProgramPath();
// True when both paths name the same existing file.
bool IsSameFile(const std::string& a, const std::string& b);

}  // namespace platform
