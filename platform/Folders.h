#pragma once
// What lies at a path, and creating one folder at a time.
#include <string>

namespace platform {

enum class PathKind { Missing, Folder, Other };

PathKind GetPathKind(const std::string& path);
// Creates the folder path owner-only (its parent must exist; an existing
// folder is fine, as it is). True when path is a folder afterwards.
bool CreateFolder(const std::string& path);

}  // namespace platform
