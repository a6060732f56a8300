/*
 * Hands a document path or a link to xdg-open, or to an opener installed in its place.
 * OpenDocument and OpenLink each check their target first and then meet in Open, which picks the
 * opener. The replacement is shared between threads under g_mutex.
 */
#include "platform/OpenDocument.h"

#include <cctype>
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
    // Success means only that the opener started; its exit status is dropped by the thread below.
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

bool Open(const std::string& target) {
    DocumentOpener opener;
    {
        std::lock_guard<std::mutex> lock(g_mutex);
        // Copying lets the opener run outside the lock, so it may call SetDocumentOpener itself
        // without a deadlock.
        opener = g_opener;
    }
    return opener ? opener(target) : OpenWithDesktop(target);
}

// scheme must be in lower case, as only url is folded. Something has to follow the scheme, so a
// bare "mailto:" fails.
bool HasSchemeOf(const std::string& url, const std::string& scheme) {
    if (url.size() <= scheme.size()) return false;
    for (size_t i = 0; i < scheme.size(); ++i)
        if (std::tolower(static_cast<unsigned char>(url[i])) != scheme[i]) return false;
    return true;
}

}  // namespace

void SetDocumentOpener(DocumentOpener opener) {
    std::lock_guard<std::mutex> lock(g_mutex);
    g_opener = std::move(opener);
}

OpenDocumentResult OpenDocument(const std::string& path) {
    struct stat st {};
    if (path.empty() || stat(path.c_str(), &st) != 0 || !S_ISREG(st.st_mode)) return OpenDocumentResult::NotFound;
    return Open(path) ? OpenDocumentResult::Opened : OpenDocumentResult::Failed;
}

bool OpenLink(const std::string& url) {
    // Nothing that could run a program or name a local file.
    if (!HasSchemeOf(url, "http://") && !HasSchemeOf(url, "https://") && !HasSchemeOf(url, "mailto:")) return false;
    for (char c : url)
        if (static_cast<unsigned char>(c) <= 0x20 || c == 0x7F) return false;
    return Open(url);
}

}  // namespace platform
