#pragma once
// Questions about the volume a path lives on.
#include <cstdint>
#include <string>

namespace platform {

// The file-system type number (statfs f_type) of path's volume.
bool QueryFileSystemType(const std::string& path, uint64_t* type);
// Bytes free to an unprivileged user on path's volume.
bool QueryFreeBytes(const std::string& path, uint64_t* bytes);

}  // namespace platform
