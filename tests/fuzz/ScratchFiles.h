#pragma once
// Files the file targets read: a folder of the process's own under the
// temporary folder ($TMPDIR, else /tmp), emptied at start and removed at exit.
#include <cstdint>
#include <string>
#include <string_view>

namespace fuzz {

// The folder, made on first use.
const std::string& ScratchFolder();
// Writes bytes to name in the folder (replacing it) and returns its path.
std::string WriteScratchFile(const std::string& name, std::string_view bytes);
std::string ScratchPath(const std::string& name);
// Removes every file of the folder.
void ClearScratchFolder();

}  // namespace fuzz
