#pragma once
// The names in a folder.
#include <string>
#include <vector>

namespace platform {

// Names of the regular files in folder, sorted byte-wise; empty when the
// folder cannot be read.
std::vector<std::string> ListFileNames(const std::string& folder);

}  // namespace platform
