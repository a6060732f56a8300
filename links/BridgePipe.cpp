/*
 * Finds the manager's program and socket folder, opens checked connections to its sockets, and
 * exchanges CR LF ended text over them. Open must succeed before WriteText, ReadLine or Drain is
 * of use; it checks the name, the folder and the file before connecting, and the peer's user id
 * after. Refusals go through LogBluetoothBridge to a replaceable log function. That function and
 * the expected user id are process-wide and share one mutex, while each BridgePipe owns its own
 * socket.
 */
#include "links/BridgePipe.h"

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <mutex>
#include <thread>

#include "links/PipeBridgeMessages.h"
#include "platform/Clock.h"
#include "platform/Environment.h"
#include "platform/Format.h"
#include "platform/MachineSettings.h"

namespace {

constexpr uint32_t kBusyWaitMs = 100;
constexpr uint32_t kLinePollMs = 20;
constexpr uint32_t kDrainPauseMs = 50;
constexpr uint32_t kWriteTimeoutMs = 1000;

// Guards g_expectedUid and g_log, and is not recursive: no function may call another that locks it
// while holding it.
std::mutex g_mutex;
std::optional<uint32_t> g_expectedUid;
std::function<void(const std::string&)> g_log;

// A runtime folder that is empty or not an absolute path is ignored. For user 1000, /run/user/1000
// gives /run/user/1000/orbyx, and no runtime folder gives /tmp/orbyx-1000, where the id keeps
// users apart.
std::string DefaultSocketFolder() {
    const std::optional<std::string> runtime = platform::GetEnvironmentVariable("XDG_RUNTIME_DIR");
    if (runtime && !runtime->empty() && (*runtime)[0] == '/') return *runtime + "/orbyx";
    return platform::StrPrintf("/tmp/orbyx-%u", static_cast<unsigned>(platform::CurrentUserId()));
}

// The fallback is used when the value is absent or empty, and also when it expands to nothing. The
// fallback itself is not expanded.
std::string Setting(const char* value, const std::string& fallback) {
    const std::optional<std::string> text = platform::ReadMachineValue(kBridgeSettingsKey, value);
    if (!text || text->empty()) return fallback;
    const std::string expanded = platform::ExpandEnvironmentVariables(*text);
    return expanded.empty() ? fallback : expanded;
}

}  // namespace

BluetoothManagerSettings ReadBluetoothManagerSettings() {
    BluetoothManagerSettings s;
    s.managerPath = Setting(kBridgeManagerPathValue, kDefaultBridgeManagerPath);
    // Trailing slashes are then cut, since Open adds its own: "/a/b//" becomes "/a/b". A lone "/"
    // is kept, so the path does not turn empty.
    s.socketFolder = Setting(kBridgeSocketFolderValue, DefaultSocketFolder());
    while (s.socketFolder.size() > 1 && s.socketFolder.back() == '/') s.socketFolder.pop_back();
    return s;
}

void SetExpectedBridgePeerUid(std::optional<uint32_t> uid) {
    std::lock_guard<std::mutex> lock(g_mutex);
    g_expectedUid = uid;
}

uint32_t ExpectedBridgePeerUid() {
    std::lock_guard<std::mutex> lock(g_mutex);
    return g_expectedUid.value_or(platform::CurrentUserId());
}

void SetBluetoothBridgeLog(std::function<void(const std::string&)> log) {
    std::lock_guard<std::mutex> lock(g_mutex);
    g_log = std::move(log);
}

// The function is copied under the lock but called after its release, so a log function may itself
// call the setters here without deadlock.
void LogBluetoothBridge(const std::string& text) {
    std::function<void(const std::string&)> log;
    {
        std::lock_guard<std::mutex> lock(g_mutex);
        log = g_log;
    }
    if (log)
        log(text);
    else
        std::fprintf(stderr, "%s\n", text.c_str());
}

void LogRefusedPipeName(std::string_view name, PipeNameFault fault) {
    LogBluetoothBridge("Bluetooth bridge: pipe name \"" + PrintableForLog(name) + "\" refused (" +
                       DescribePipeNameFault(fault) + ")");
}

void LogRefusedFolder(const std::string& folder) {
    LogBluetoothBridge("Bluetooth bridge: folder " + PrintableForLog(folder) +
                       " refused (not a folder of this user's alone)");
}

// Drops any earlier connection first, and keeps the name even when opening fails. The name is
// checked before it becomes part of a path.
PipeOpen BridgePipe::Open(const std::string& folder, const std::string& name, int attempts) {
    Close();
    m_name = name;
    if (const PipeNameFault fault = CheckPipeName(name); fault != PipeNameFault::None) {
        LogRefusedPipeName(name, fault);
        return PipeOpen::Unsafe;
    }
    switch (platform::CheckPrivateFolder(folder, platform::CurrentUserId(), false)) {
        case platform::FolderState::Private:
        case platform::FolderState::Created: break;
        case platform::FolderState::Missing: return PipeOpen::Missing;
        case platform::FolderState::NotPrivate:
        case platform::FolderState::NotFolder:
            LogRefusedFolder(folder);
            return PipeOpen::Unsafe;
        case platform::FolderState::Failed: return PipeOpen::Failed;
    }
    const std::string path = folder + "/" + name;
    switch (platform::InspectSocketFile(path)) {
        case platform::SocketFile::Socket: break;
        case platform::SocketFile::Missing: return PipeOpen::Missing;
        case platform::SocketFile::Other:
            LogBluetoothBridge("Bluetooth bridge: pipe " + PrintableForLog(name) + " refused (not a socket)");
            return PipeOpen::Unsafe;
    }
    PipeOpen result = PipeOpen::Failed;
    // Only Busy and Refused lead to another try; other failures return at once. With three
    // attempts there are at most two pauses, and the last try decides between Busy and Refused.
    // With attempts at zero nothing is tried and the result is Failed.
    for (int attempt = 1; attempt <= attempts; ++attempt) {
        const platform::SocketConnect c = m_socket.Connect(path);
        if (c == platform::SocketConnect::Connected) {
            result = PipeOpen::Opened;
            break;
        }
        if (c == platform::SocketConnect::Missing) return PipeOpen::Missing;
        if (c == platform::SocketConnect::TooLong) {
            LogBluetoothBridge("Bluetooth bridge: pipe " + PrintableForLog(name) + " refused (path too long)");
            return PipeOpen::Unsafe;
        }
        if (c == platform::SocketConnect::Failed) return PipeOpen::Failed;
        result = c == platform::SocketConnect::Busy ? PipeOpen::Busy : PipeOpen::Refused;
        // The manager's own pause for a free instance, in real time.
        if (attempt < attempts) std::this_thread::sleep_for(std::chrono::milliseconds(kBusyWaitMs));
    }
    if (result != PipeOpen::Opened) return result;
    // The peer's id can be asked only once connected, so this check comes last, and the socket is
    // closed again before refusing. An id that cannot be read counts as a mismatch.
    const std::optional<uint32_t> peer = m_socket.PeerUid();
    const uint32_t expected = ExpectedBridgePeerUid();
    if (!peer || *peer != expected) {
        m_socket.Close();
        LogBluetoothBridge(platform::StrPrintf("Bluetooth bridge: pipe %s refused (its process runs as user %s, not %u)",
                                               PrintableForLog(name).c_str(),
                                               peer ? std::to_string(*peer).c_str() : "unknown",
                                               static_cast<unsigned>(expected)));
        return PipeOpen::Unsafe;
    }
    return PipeOpen::Opened;
}

// False may still mean that part of the text was sent.
bool BridgePipe::WriteText(std::string_view text) {
    const platform::SocketIo io = m_socket.Write(text.data(), text.size(), kWriteTimeoutMs);
    return io.bytes == text.size();
}

// Each pass counts as a try, whether it times out or reads data. Until a CR LF is seen a pass
// waits up to 20 ms; afterwards it waits 0 ms and only collects what is already there.
bool BridgePipe::ReadLine(std::string* line, size_t room, int tries) {
    std::string gathered;
    bool arrived = false;
    char chunk[kBridgeLineRoom];
    for (int t = 0; t < tries; ++t) {
        const platform::SocketWait w = m_socket.WaitReadable(arrived ? 0 : kLinePollMs);
        if (w == platform::SocketWait::Timeout) {
            if (arrived) break;
            continue;
        }
        if (w != platform::SocketWait::Readable) break;
        // Testing the sizes before subtracting keeps the unsigned result from wrapping when room
        // is 0 or 1. With room 64 and 60 bytes gathered, 3 more may be read.
        const size_t left = room > gathered.size() + 1 ? room - 1 - gathered.size() : 0;
        if (left == 0) break;
        const platform::SocketIo io = m_socket.Read(chunk, std::min(left, sizeof chunk));
        if (io.bytes == 0) break;
        gathered.append(chunk, io.bytes);
        // Searches all the gathered text, not just the new chunk, so a CR and LF split between two
        // reads are still found.
        if (!arrived) arrived = gathered.find("\r\n") != std::string::npos;
    }
    // Without a CR LF the caller's line stays unchanged and the bytes already read are lost.
    if (!arrived) return false;
    *line = gathered.substr(0, gathered.find("\r\n"));
    return true;
}

// The pause lets late bytes arrive before they are counted. The count is taken once, so bytes that
// come during the loop stay unread: with 2500 waiting, full reads take 1024, 1024 and 452.
bool BridgePipe::Drain() {
    platform::SleepMs(kDrainPauseMs);
    long waiting = m_socket.BytesWaiting();
    if (waiting < 0) return false;
    char chunk[1024];
    while (waiting > 0) {
        const platform::SocketIo io = m_socket.Read(chunk, std::min<size_t>(sizeof chunk, static_cast<size_t>(waiting)));
        if (io.bytes == 0) return false;
        waiting -= static_cast<long>(io.bytes);
    }
    return true;
}
