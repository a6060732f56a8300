/*
 * Works out the folders the program uses from the environment, the password database and the
 * executable's own location. The XDG lookups go through XdgBase, which falls back to a folder
 * under HomeFolder; UserConfigFolder and UserStateFolder also create what they name, while the
 * detail functions create nothing. A folder that could not be made is still returned, so the
 * caller learns of it only on use. Results are not cached, so a changed environment counts at the
 * next call.
 */
#include "platform/Paths.h"

#include <cerrno>
#include <cstdlib>
#include <fstream>
#include <pwd.h>
#include <sys/stat.h>
#include <unistd.h>
#include <vector>

#include "platform/PathsInternal.h"

namespace platform {

namespace {

bool IsFolder(const std::string& path) {
    struct stat st {};
    return ::stat(path.c_str(), &st) == 0 && S_ISDIR(st.st_mode);
}

// Walks the path from the left and makes each prefix that is missing: for /a/b first /a, then
// /a/b. The mode, less the umask, applies only to folders made here; an existing one keeps its
// own.
bool MakeFoldersWithMode(const std::string& path, mode_t mode) {
    if (path.empty())
        return false;
    if (IsFolder(path))
        return true;
    std::string partial;
    size_t pos = 0;
    while (pos <= path.size()) {
        size_t slash = path.find('/', pos);
        if (slash == std::string::npos)
            slash = path.size();
        partial = path.substr(0, slash);
        pos = slash + 1;
        if (partial.empty() || IsFolder(partial))
            continue;
        // EEXIST may mean that another process made the folder first. If a file stands there
        // instead, the IsFolder check at the end reports it.
        if (::mkdir(partial.c_str(), mode) != 0 && errno != EEXIST)
            return false;
    }
    return IsFolder(path);
}

}  // namespace

namespace detail {

std::string HomeFolder() {
    if (const char* home = std::getenv("HOME"); home && *home)
        return home;
    std::vector<char> buf(16384);
    struct passwd pw {};
    struct passwd* result = nullptr;
    // pw_dir points into buf, so it is copied into the returned string before the buffer goes.
    if (::getpwuid_r(::getuid(), &pw, buf.data(), buf.size(), &result) == 0 && result &&
        result->pw_dir)
        return result->pw_dir;
    return "/";
}

std::string XdgBase(const char* variable, const char* fallbackUnderHome) {
    // Relative values are invalid by the XDG rules and are ignored.
    if (const char* value = std::getenv(variable); value && value[0] == '/')
        return value;
    return JoinPath(HomeFolder(), fallbackUnderHome);
}

std::string UserConfigFolderPath() {
    return JoinPath(XdgBase("XDG_CONFIG_HOME", ".config"), "corvane2");
}

std::string ProgramFolderFor(const std::string& exeFolder) {
    // The install's layout: <prefix>/bin and <prefix>/share/corvane2. A build
    // tree beside an installed copy keeps its own files, as its folder is
    // not named bin.
    const size_t slash = exeFolder.rfind('/');
    // /usr/bin gives the prefix /usr, and /bin gives /. Without the data folder under that prefix
    // the executable's own folder is used.
    if (slash == std::string::npos || exeFolder.compare(slash + 1, std::string::npos, "bin") != 0)
        return exeFolder;
    const std::string prefix = slash == 0 ? "/" : exeFolder.substr(0, slash);
    const std::string data = JoinPath(prefix, "share/corvane2");
    return IsFolder(data) ? data : exeFolder;
}

}  // namespace detail

std::string ProgramFolder() {
    std::vector<char> buf(4096);
    const ssize_t n = ::readlink("/proc/self/exe", buf.data(), buf.size() - 1);
    if (n <= 0)
        return CurrentFolder();
    std::string exe(buf.data(), static_cast<size_t>(n));
    const size_t slash = exe.rfind('/');
    if (slash == std::string::npos)
        return CurrentFolder();
    return detail::ProgramFolderFor(slash == 0 ? "/" : exe.substr(0, slash));
}

std::string UserConfigFolder() {
    std::string folder = detail::UserConfigFolderPath();
    MakePrivateFolders(folder);
    return folder;
}

std::string UserStateFolder() {
    std::string folder = JoinPath(detail::XdgBase("XDG_STATE_HOME", ".local/state"), "corvane2");
    MakePrivateFolders(folder);
    return folder;
}

std::string DocumentsFolder() {
    const std::string home = detail::HomeFolder();
    if (const char* env = std::getenv("XDG_DOCUMENTS_DIR"); env && env[0] == '/')
        return env;
    // user-dirs.dirs holds lines like XDG_DOCUMENTS_DIR="$HOME/Documents".
    std::ifstream dirs(JoinPath(detail::XdgBase("XDG_CONFIG_HOME", ".config"), "user-dirs.dirs"));
    std::string line;
    while (std::getline(dirs, line)) {
        const std::string prefix = "XDG_DOCUMENTS_DIR=";
        if (line.compare(0, prefix.size(), prefix) != 0)
            continue;
        // With the home /home/u, the value "$HOME/Texts/" first loses its quotes, then becomes
        // /home/u/Texts/ and last drops the final slash. One that is still relative after this is
        // passed over and the search goes on.
        std::string value = line.substr(prefix.size());
        while (!value.empty() && (value.back() == '\r' || value.back() == ' '))
            value.pop_back();
        if (value.size() >= 2 && value.front() == '"' && value.back() == '"')
            value = value.substr(1, value.size() - 2);
        if (value.compare(0, 5, "$HOME") == 0)
            value = home + value.substr(5);
        while (value.size() > 1 && value.back() == '/')
            value.pop_back();
        if (!value.empty() && value[0] == '/')
            return value;
    }
    const std::string documents = JoinPath(home, "Documents");
    return IsFolder(documents) ? documents : home;
}

std::string CurrentFolder() {
    std::vector<char> buf(4096);
    while (::getcwd(buf.data(), buf.size()) == nullptr) {
        // ERANGE means only that the buffer is too small, so it is doubled until the path fits.
        if (errno != ERANGE)
            return ".";
        buf.resize(buf.size() * 2);
    }
    return buf.data();
}

// Adding files to a folder takes search permission as well as write permission, hence both flags.
bool IsWritableFolder(const std::string& path) {
    return IsFolder(path) && ::access(path.c_str(), W_OK | X_OK) == 0;
}

bool MakeFolders(const std::string& path) {
    return MakeFoldersWithMode(path, 0777);
}

bool MakePrivateFolders(const std::string& path) {
    return MakeFoldersWithMode(path, 0700);
}

// Only the seam is cleaned: "/x/" and "/y" give /x/y, and a leading slash in b does not make the
// result start at b. A root in a keeps its slash, so "/" and "etc" give /etc.
std::string JoinPath(const std::string& a, const std::string& b) {
    if (a.empty())
        return b;
    if (b.empty())
        return a;
    size_t end = a.size();
    while (end > 1 && a[end - 1] == '/')
        --end;
    size_t begin = 0;
    while (begin < b.size() && b[begin] == '/')
        ++begin;
    std::string out = a.substr(0, end);
    if (out != "/")
        out += '/';
    return out + b.substr(begin);
}

}  // namespace platform
