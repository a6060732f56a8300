/*
 * Asks the system about the volume under a path; an empty path or a failed call gives false and
 * leaves the output untouched.
 */
#include "platform/DiskInfo.h"

#include <sys/statfs.h>
#include <sys/statvfs.h>

namespace platform {

bool QueryFileSystemType(const std::string& path, uint64_t* type) {
    struct statfs st {};
    if (path.empty() || statfs(path.c_str(), &st) != 0) return false;
    *type = static_cast<uint64_t>(static_cast<unsigned long>(st.f_type));
    return true;
}

// f_bavail leaves out blocks reserved for root and counts in units of f_frsize.
bool QueryFreeBytes(const std::string& path, uint64_t* bytes) {
    struct statvfs st {};
    if (path.empty() || statvfs(path.c_str(), &st) != 0) return false;
    *bytes = static_cast<uint64_t>(st.f_bavail) * static_cast<uint64_t>(st.f_frsize);
    return true;
}

}  // namespace platform
