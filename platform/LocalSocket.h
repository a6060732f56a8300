#pragma once
// Unix domain stream sockets in a private folder: the client side a program
// uses to talk to a local service, the listening side a simulated service
// uses, and the checks that keep such a folder and its peers our own.
// Failures are reported as errno values. One thread may wait on a socket
// while another reads and writes it; Wake() ends a wait from any thread.
#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>

namespace platform {

// The real user id of this process.
uint32_t CurrentUserId();

enum class FolderState {
    Private,     // a folder (not a link) of ownerUid that no one else may enter
    Created,     // was missing and is now made owner-only
    Missing,     // absent and not to be created
    NotPrivate,  // another owner, or open to the group or others
    NotFolder,   // a file or a symbolic link stands there
    Failed,      // it could not be looked at or made
};
// Looks at path without following a link; with create a missing folder is
// made (its parents too) with mode 0700.
FolderState CheckPrivateFolder(const std::string& path, uint32_t ownerUid, bool create);

enum class SocketFile { Socket, Missing, Other };
// What stands at path, without following a link.
SocketFile InspectSocketFile(const std::string& path);

enum class SocketConnect {
    Connected,
    Missing,   // nothing at the path
    Refused,   // a socket file no one listens on (or that refuses clients now)
    Busy,      // the listener's queue is full
    TooLong,   // the path does not fit a socket address
    Failed,
};

enum class SocketWait {
    Readable,  // bytes are waiting
    Timeout,
    Woken,     // Wake() was called
    HungUp,    // the peer closed and nothing is left to read
    Failed,    // not connected, or the wait itself failed
};

struct SocketIo {
    size_t bytes = 0;
    int error = 0;      // errno of the failing step, 0 when none
    bool lost = false;  // the peer closed or the connection broke
};

class LocalSocket {
public:
    LocalSocket();
    ~LocalSocket();
    LocalSocket(const LocalSocket&) = delete;
    LocalSocket& operator=(const LocalSocket&) = delete;

    SocketConnect Connect(const std::string& path, int* error = nullptr);
    void Close();
    bool IsOpen() const { return m_fd >= 0; }
    // The user id of the process at the other end; nullopt when unknown.
    std::optional<uint32_t> PeerUid() const;

    // Received bytes not yet read; -1 on failure.
    long BytesWaiting() const;
    // Reads what is waiting, up to max, without waiting. A peer that closed
    // with nothing left to read reads as lost.
    SocketIo Read(void* buffer, size_t max);
    // Writes all of data unless timeoutMs passes first; bytes counts what
    // went out. A closed peer is reported as lost, never as a signal.
    SocketIo Write(const void* data, size_t length, uint32_t timeoutMs);

    // Waits for received bytes, a hang-up or a wake-up.
    SocketWait WaitReadable(uint32_t timeoutMs);
    // Waits for a wake-up only.
    SocketWait WaitForWake(uint32_t timeoutMs);
    // Ends the current or the next wait with Woken. Thread-safe.
    void Wake();

private:
    friend class LocalSocketListener;
    void Adopt(int fd);
    SocketWait Wait(uint32_t timeoutMs, bool watchSocket);

    int m_fd = -1;
    int m_wakeFd = -1;
};

// The listening side, for services and their simulators.
class LocalSocketListener {
public:
    LocalSocketListener() = default;
    ~LocalSocketListener();
    LocalSocketListener(const LocalSocketListener&) = delete;
    LocalSocketListener& operator=(const LocalSocketListener&) = delete;

    // Listens at path, replacing a socket file left there. 0 or errno.
    int Listen(const std::string& path, int backlog = 4);
    // Takes a waiting client into out without waiting; false when none waits.
    bool Accept(LocalSocket* out);
    // Stops listening; the socket file stays unless removeFile, so that
    // clients are refused as by a service that died.
    void Close(bool removeFile);
    bool IsListening() const { return m_fd >= 0; }
    const std::string& Path() const { return m_path; }

private:
    int m_fd = -1;
    std::string m_path;
};

}  // namespace platform
