/*
 * Each list read either fetches the pipe names or takes one step in keeping a manager process
 * going. ReadBridgeList tries the list pipe first; when it is missing or refuses, the call starts
 * a manager, counts a failure against the running one or stops it, and returns false in each case,
 * so the list comes from a later call. The child process and the last start problem are statics
 * shared by all calls, while the failure count stays with the caller, who must pass the same one
 * each time.
 */
#include "links/BluetoothManager.h"

#include <cstring>

#include "links/BridgePipe.h"
#include "platform/ChildProcess.h"
#include "platform/Clock.h"
#include "platform/Deadline.h"
#include "platform/Format.h"

namespace {

constexpr unsigned kStopGraceMs = 1000;

platform::ChildProcess& StartedManager() {
    static platform::ChildProcess process;
    return process;
}

// The last problem with starting the manager, so that a retry every few
// seconds does not repeat it in the log.
std::string& LastStartProblem() {
    static std::string problem;
    return problem;
}

// Logs only when the text differs from the last one. A successful start clears the memory, so the
// same problem is logged again if it returns later.
void ReportStartProblem(const std::string& text) {
    if (LastStartProblem() == text) return;
    LastStartProblem() = text;
    LogBluetoothBridge(text);
}

void StartManager(const BluetoothManagerSettings& s, int* failures) {
    if (!platform::IsExecutableFile(s.managerPath)) {
        ReportStartProblem("Bluetooth bridge: no manager program at " + PrintableForLog(s.managerPath));
        return;
    }
    const platform::FolderState folder = platform::CheckPrivateFolder(s.socketFolder, platform::CurrentUserId(), true);
    if (folder != platform::FolderState::Private && folder != platform::FolderState::Created) {
        LogRefusedFolder(s.socketFolder);
        return;
    }
    const int err = StartedManager().Start(s.managerPath, {"Orbyx.exe", "-wm"}, {{kBridgeFolderVariable, s.socketFolder}});
    if (err != 0) {
        ReportStartProblem("Bluetooth bridge: the manager " + PrintableForLog(s.managerPath) +
                           " could not be started (" + std::strerror(err) + ")");
        return;
    }
    LastStartProblem().clear();
    LogBluetoothBridge(platform::StrPrintf("Bluetooth bridge: manager started (process %d)", StartedManager().Pid()));
    // Blocks the caller while the new process sets up its pipes. Only a successful start then
    // zeroes the count, giving the new process its full patience.
    platform::SleepMs(kBridgeManagerStartPauseMs);
    *failures = 0;
}

// The manager's whole answer: until it closes the pipe, at most the limit.
std::string ReadListAnswer(BridgePipe& list) {
    std::string answer;
    char chunk[kBridgeListLimit];
    // One deadline covers all reads, so an answer trickling in cannot extend the wait. On timeout
    // the part already gathered is returned.
    const auto deadline = platform::DeadlineAfterMs(kBridgeListWaitMs);
    while (answer.size() < kBridgeListLimit) {
        const int left = platform::RemainingMs(deadline);
        if (left == 0) break;
        if (list.Socket().WaitReadable(static_cast<uint32_t>(left)) != platform::SocketWait::Readable) break;
        const platform::SocketIo io = list.Socket().Read(chunk, kBridgeListLimit - answer.size());
        if (io.bytes == 0) break;
        answer.append(chunk, io.bytes);
    }
    return answer;
}

}  // namespace

bool ReadBridgeList(int* failures, std::vector<PipePair>* pairs) {
    pairs->clear();
    const BluetoothManagerSettings s = ReadBluetoothManagerSettings();
    BridgePipe list;
    const PipeOpen opened = list.Open(s.socketFolder, kBridgeListPipe, 1);
    if (opened == PipeOpen::Missing || opened == PipeOpen::Refused) {
        if (StartedManager().IsRunning()) {
            // Failures 1 to 6 are tolerated and the seventh stops the process. The count stays
            // above the limit until StartManager succeeds.
            if (++*failures > kBridgeManagerPatience) {
                LogBluetoothBridge(platform::StrPrintf("Bluetooth bridge: manager (process %d) is not answering; stopped",
                                                       StartedManager().Pid()));
                StartedManager().Stop(kStopGraceMs);
            }
        } else {
            StartManager(s, failures);
        }
        return false;
    }
    // Busy, Unsafe and Failed leave both the count and the process alone, so a merely busy manager
    // is not stopped.
    if (opened != PipeOpen::Opened) return false;
    *failures = 0;
    const std::string answer = ReadListAnswer(list);
    list.Close();
    std::vector<RefusedPipeName> refused;
    *pairs = ParsePipeList(answer, &refused);
    for (const RefusedPipeName& r : refused) LogRefusedPipeName(r.name, r.fault);
    return true;
}

bool IsStartedBluetoothManagerRunning() { return StartedManager().IsRunning(); }

bool StopStartedBluetoothManager() { return StartedManager().Stop(kStopGraceMs); }
