/*
 * Classifies what a path leads to, following links, and creates single folders.
 */
#include "platform/Folders.h"

#include <cerrno>
#include <sys/stat.h>

namespace platform {

PathKind GetPathKind(const std::string& path) {
    struct stat st {};
    // c_str() is read up to the first NUL, so an embedded one would make stat examine a shorter
    // path.
    if (path.empty() || path.find('\0') != std::string::npos || ::stat(path.c_str(), &st) != 0)
        return PathKind::Missing;
    return S_ISDIR(st.st_mode) ? PathKind::Folder : PathKind::Other;
}

bool CreateFolder(const std::string& path) {
    if (path.find('\0') != std::string::npos)
        return false;
    if (GetPathKind(path) == PathKind::Folder)
        return true;
    // EEXIST may mean that another process was faster; the check below decides.
    if (::mkdir(path.c_str(), 0700) != 0 && errno != EEXIST)
        return false;
    return GetPathKind(path) == PathKind::Folder;
}

}  // namespace platform
