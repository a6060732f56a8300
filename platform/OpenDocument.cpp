#include "platform/OpenDocument.h"

#include <cerrno>
#include <mutex>
#include <spawn.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <thread>

extern char** environ;

namespace platform {

namespace {

bool OpenWithDesktop(const std::string& path) {
    char opener[] = "xdg-open";
    std::string arg = path;
    char* argv[] = {opener, arg.data(), nullptr};
    pid_t pid = 0;
    if (posix_spawnp(&pid, opener, nullptr, nullptr, argv, environ) != 0) return false;
    // Reaped in the background: the opener may run as long as the viewer.
    std::thread([pid] {
        int status = 0;
        while (waitpid(pid, &status, 0) < 0 && errno == EINTR) {
        }
    }).detach();
    return true;
}

std::mutex g_mutex;
DocumentOpener g_opener;

}  // namespace

void SetDocumentOpener(DocumentOpener opener) {
    std::lock_guard<std::mutex> lock(g_mutex);
    g_opener = std::move(opener);
}

OpenDocumentResult OpenDocument(const std::string& path) {
    struct stat st {};
    if (path.empty() || stat(path.c_str(), &st) != 0 || !S_ISREG(st.st_mode)) return OpenDocumentResult::NotFound;
    DocumentOpener opener;
    {
        std::lock_guard<std::mutex> lock(g_mutex);
        opener = g_opener;
    }
    const bool ok = opener ? opener(path) : OpenWithDesktop(path);
    return ok ? OpenDocumentResult::Opened : OpenDocumentResult::Failed;
}

}  // namespace platform
