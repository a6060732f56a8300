/*
 * Finds the running executable through /proc and compares files by identity, not by path text.
 */
#include "platform/ProgramFile.h"

#include <climits>
#include <sys/stat.h>
#include <unistd.h>

namespace platform {

std::string RunningProgramPath() {
    char buf[PATH_MAX];
    const ssize_t n = readlink("/proc/self/exe", buf, sizeof buf - 1);
    if (n <= 0) return {};
    // readlink writes no NUL, so the length comes from n.
    return std::string(buf, static_cast<size_t>(n));
}

bool IsSameFile(const std::string& a, const std::string& b) {
    struct stat sa {}, sb {};
    if (a.empty() || b.empty() || stat(a.c_str(), &sa) != 0 || stat(b.c_str(), &sb) != 0) return false;
    // Inode numbers repeat across devices, so both must match.
    return sa.st_dev == sb.st_dev && sa.st_ino == sb.st_ino;
}

}  // namespace platform
