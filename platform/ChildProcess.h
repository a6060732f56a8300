#pragma once
// A program this process starts and may stop again: started directly from
// its path (no shell, no search path), with the signal mask and handlers
// reset and in a process group of its own, so that it runs on when the
// starter ends. Only a process started through this object is ever
// signalled by it.
#include <string>
#include <utility>
#include <vector>

namespace platform {

class ChildProcess {
public:
    ChildProcess() = default;
    // Leaves a running child running.
    ~ChildProcess() = default;
    ChildProcess(const ChildProcess&) = delete;
    ChildProcess& operator=(const ChildProcess&) = delete;

    // Starts path with argv (argv[0] included) and the environment of this
    // process plus extraEnvironment (replacing variables of the same name).
    // 0 or errno; fails with EBUSY while a child started earlier still runs.
    int Start(const std::string& path, const std::vector<std::string>& argv,
              const std::vector<std::pair<std::string, std::string>>& extraEnvironment = {});
    // True while the child runs; an ended child is reaped here.
    bool IsRunning();
    // Asks the child to end (SIGTERM), and after graceMs ends it (SIGKILL);
    // true once it has ended. Nothing happens when no child runs.
    bool Stop(unsigned graceMs);
    // The child's process id while it is ours; 0 otherwise.
    int Pid() const { return m_pid; }

private:
    int m_pid = 0;
};

// True when path names a regular file this process may execute.
bool IsExecutableFile(const std::string& path);

}  // namespace platform
