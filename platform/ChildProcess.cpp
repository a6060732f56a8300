/*
 * Starts one child program with posix_spawn and follows it by its pid until it has been reaped. A
 * positive m_pid means a child that has not been waited for yet, and IsRunning is the check that
 * both Start and Stop go through first. Whichever of IsRunning or Stop collects the exit status
 * also sets m_pid back to 0, so that a number the system may reuse is not signalled later.
 */
#include "platform/ChildProcess.h"

#include <cerrno>
#include <chrono>
#include <cstring>
#include <signal.h>
#include <spawn.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <thread>
#include <unistd.h>

extern char** environ;

namespace platform {
namespace {

std::vector<std::string> MergedEnvironment(const std::vector<std::pair<std::string, std::string>>& extra) {
    std::vector<std::string> merged;
    for (char** e = environ; e && *e; ++e) {
        const std::string entry = *e;
        bool replaced = false;
        // The "=" is part of the comparison, so an extra PATH replaces "PATH=/bin" but leaves
        // "PATHEXT=x" alone.
        for (const auto& [name, value] : extra)
            if (entry.compare(0, name.size() + 1, name + "=") == 0) replaced = true;
        if (!replaced) merged.push_back(entry);
    }
    for (const auto& [name, value] : extra) merged.push_back(name + "=" + value);
    return merged;
}

// The pointers lead into the strings of texts, which must stay alive and unchanged until the spawn
// is done; the closing null ends the list as exec expects.
std::vector<char*> Pointers(std::vector<std::string>& texts) {
    std::vector<char*> out;
    for (std::string& t : texts) out.push_back(t.data());
    out.push_back(nullptr);
    return out;
}

}  // namespace

bool IsExecutableFile(const std::string& path) {
    struct stat st {};
    return !path.empty() && ::stat(path.c_str(), &st) == 0 && S_ISREG(st.st_mode) && ::access(path.c_str(), X_OK) == 0;
}

int ChildProcess::Start(const std::string& path, const std::vector<std::string>& argv,
                        const std::vector<std::pair<std::string, std::string>>& extraEnvironment) {
    if (IsRunning()) return EBUSY;
    if (path.empty() || argv.empty()) return EINVAL;
    std::vector<std::string> args = argv;
    std::vector<std::string> env = MergedEnvironment(extraEnvironment);
    std::vector<char*> argp = Pointers(args);
    std::vector<char*> envp = Pointers(env);

    posix_spawnattr_t attr;
    if (int err = posix_spawnattr_init(&attr); err != 0) return err;
    // Our own threads block the termination signals; the child must not inherit that.
    sigset_t none, defaults;
    sigemptyset(&none);
    sigemptyset(&defaults);
    for (int sig : {SIGTERM, SIGINT, SIGHUP, SIGPIPE}) sigaddset(&defaults, sig);
    posix_spawnattr_setsigmask(&attr, &none);
    posix_spawnattr_setsigdefault(&attr, &defaults);
    // Group 0 means a new group whose id is the child's own pid, so signals sent to the starter's
    // group, such as a terminal's Ctrl+C, do not reach it.
    posix_spawnattr_setpgroup(&attr, 0);
    posix_spawnattr_setflags(&attr, POSIX_SPAWN_SETSIGMASK | POSIX_SPAWN_SETSIGDEF | POSIX_SPAWN_SETPGROUP);
    pid_t pid = 0;
    // posix_spawn returns the error number itself, so errno is not consulted.
    const int err = posix_spawn(&pid, path.c_str(), nullptr, &attr, argp.data(), envp.data());
    posix_spawnattr_destroy(&attr);
    if (err != 0) return err;
    m_pid = pid;
    return 0;
}

bool ChildProcess::IsRunning() {
    if (m_pid <= 0) return false;
    int status = 0;
    pid_t r;
    do {
        r = ::waitpid(m_pid, &status, WNOHANG);
    } while (r < 0 && errno == EINTR);
    // With WNOHANG, 0 means that the child exists but has not ended.
    if (r == 0) return true;
    // Ended (and reaped now), or no longer our child at all.
    m_pid = 0;
    return false;
}

bool ChildProcess::Stop(unsigned graceMs) {
    if (!IsRunning()) return true;
    // The pid is still our unreaped child here, so it names no other process.
    ::kill(m_pid, SIGTERM);
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds(graceMs);
    while (std::chrono::steady_clock::now() < deadline) {
        if (!IsRunning()) return true;
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
    // Looks once more after the last sleep, and for the first time since SIGTERM when graceMs is
    // 0.
    if (!IsRunning()) return true;
    ::kill(m_pid, SIGKILL);
    int status = 0;
    // SIGKILL cannot be caught or ignored, so this wait may block; it is repeated only when a
    // signal interrupts it.
    while (::waitpid(m_pid, &status, 0) < 0 && errno == EINTR) {
    }
    m_pid = 0;
    return true;
}

}  // namespace platform
