/*
 * Provides Unix stream sockets with time-outs and a way to interrupt a waiting thread. A
 * LocalSocket gets its descriptor from Connect, or from a LocalSocketListener that passes an
 * accepted one to Adopt. The descriptors are created non-blocking, so Read returns at once, while
 * Write and Wait sleep in poll against a deadline fixed on entry. Wake signals an eventfd that
 * belongs to the LocalSocket and outlives Close, so an object can be reconnected and still be
 * woken. The path checks use lstat and so judge a link itself, not its target.
 */
#include "platform/LocalSocket.h"

#include <cerrno>
#include <chrono>
#include <cstring>
#include <fcntl.h>
#include <poll.h>
#include <sys/eventfd.h>
#include <sys/ioctl.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <unistd.h>

#include "platform/Deadline.h"
#include "platform/Paths.h"

namespace platform {
namespace {

bool IsBrokenError(int err) { return err == EPIPE || err == ECONNRESET || err == ENOTCONN || err == ECONNABORTED; }

// False when path does not fit.
bool MakeAddress(const std::string& path, sockaddr_un* address) {
    std::memset(address, 0, sizeof *address);
    address->sun_family = AF_UNIX;
    // sun_path also has to hold the terminating zero: with its 108 bytes on Linux the longest path
    // is 107. A NUL is refused because it would cut the path short or, in first place, name an
    // abstract socket instead of a file.
    if (path.empty() || path.size() >= sizeof address->sun_path || path.find('\0') != std::string::npos)
        return false;
    std::memcpy(address->sun_path, path.data(), path.size());
    return true;
}

FolderState Classify(const struct stat& st, uint32_t ownerUid) {
    if (S_ISLNK(st.st_mode) || !S_ISDIR(st.st_mode)) return FolderState::NotFolder;
    // Any right for group or others disqualifies the folder: 0700 passes, while 0750 leaves 050
    // and fails.
    if (st.st_uid != ownerUid || (st.st_mode & 077) != 0) return FolderState::NotPrivate;
    return FolderState::Private;
}

}  // namespace

uint32_t CurrentUserId() { return static_cast<uint32_t>(::getuid()); }

FolderState CheckPrivateFolder(const std::string& path, uint32_t ownerUid, bool create) {
    if (path.empty()) return FolderState::Failed;
    struct stat st {};
    if (::lstat(path.c_str(), &st) == 0) return Classify(st, ownerUid);
    if (errno != ENOENT) return FolderState::Failed;
    if (!create) return FolderState::Missing;
    if (!MakePrivateFolders(path) || ::lstat(path.c_str(), &st) != 0) return FolderState::Failed;
    // The new folder is judged by the same rules, so one that ownerUid does not own gives
    // NotPrivate, not Created.
    const FolderState made = Classify(st, ownerUid);
    return made == FolderState::Private ? FolderState::Created : made;
}

SocketFile InspectSocketFile(const std::string& path) {
    struct stat st {};
    if (::lstat(path.c_str(), &st) != 0) return errno == ENOENT ? SocketFile::Missing : SocketFile::Other;
    return S_ISSOCK(st.st_mode) ? SocketFile::Socket : SocketFile::Other;
}

// Non-blocking, so that Wait can read it until it is empty. If eventfd fails, the negative
// descriptor makes each Wait return Failed.
LocalSocket::LocalSocket() { m_wakeFd = eventfd(0, EFD_NONBLOCK | EFD_CLOEXEC); }

LocalSocket::~LocalSocket() {
    Close();
    if (m_wakeFd >= 0) ::close(m_wakeFd);
}

void LocalSocket::Close() {
    if (m_fd >= 0) ::close(m_fd);
    m_fd = -1;
}

void LocalSocket::Adopt(int fd) {
    Close();
    m_fd = fd;
}

SocketConnect LocalSocket::Connect(const std::string& path, int* error) {
    Close();
    int err = 0;
    SocketConnect result = SocketConnect::Connected;
    sockaddr_un address;
    if (!MakeAddress(path, &address)) {
        err = ENAMETOOLONG;
        result = SocketConnect::TooLong;
    } else {
        const int fd = ::socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC | SOCK_NONBLOCK, 0);
        if (fd < 0) {
            err = errno;
            result = SocketConnect::Failed;
        } else if (::connect(fd, reinterpret_cast<const sockaddr*>(&address), sizeof address) != 0) {
            err = errno;
            ::close(fd);
            switch (err) {
                case ENOENT: result = SocketConnect::Missing; break;
                case ECONNREFUSED: result = SocketConnect::Refused; break;
                // On a non-blocking Unix socket EAGAIN means that the listener's queue is full,
                // not that a connection is under way.
                case EAGAIN: result = SocketConnect::Busy; break;
                default: result = SocketConnect::Failed; break;
            }
        } else {
            m_fd = fd;
        }
    }
    if (error) *error = err;
    return result;
}

std::optional<uint32_t> LocalSocket::PeerUid() const {
    if (m_fd < 0) return std::nullopt;
    ucred credentials {};
    socklen_t size = sizeof credentials;
    // The kernel recorded these credentials when the connection was set up; they do not follow
    // later changes in the peer.
    if (::getsockopt(m_fd, SOL_SOCKET, SO_PEERCRED, &credentials, &size) != 0 || size != sizeof credentials)
        return std::nullopt;
    return static_cast<uint32_t>(credentials.uid);
}

long LocalSocket::BytesWaiting() const {
    if (m_fd < 0) return -1;
    int n = 0;
    if (::ioctl(m_fd, FIONREAD, &n) != 0) return -1;
    return n;
}

SocketIo LocalSocket::Read(void* buffer, size_t max) {
    SocketIo io;
    if (m_fd < 0) {
        io.error = EBADF;
        io.lost = true;
        return io;
    }
    // A zero-length recv returns 0, which would be taken for a closed connection below.
    if (max == 0) return io;
    for (;;) {
        const ssize_t n = ::recv(m_fd, buffer, max, MSG_DONTWAIT);
        if (n > 0) {
            io.bytes = static_cast<size_t>(n);
        } else if (n == 0) {
            // The peer has closed its side. Here error stays 0, which tells this from a broken
            // connection.
            io.lost = true;
        } else if (errno == EINTR) {
            continue;
        } else if (errno != EAGAIN && errno != EWOULDBLOCK) {
            // Having nothing to read is no failure: the result then has 0 bytes, error 0 and lost
            // false.
            io.error = errno;
            io.lost = IsBrokenError(errno);
        }
        return io;
    }
}

SocketIo LocalSocket::Write(const void* data, size_t length, uint32_t timeoutMs) {
    SocketIo io;
    if (m_fd < 0) {
        io.error = EBADF;
        io.lost = true;
        return io;
    }
    // One deadline covers all rounds: if the first part takes 300 of 1000 ms, 700 remain for the
    // rest.
    const auto deadline = SteadyClock::now() + std::chrono::milliseconds(timeoutMs);
    const auto* bytes = static_cast<const char*>(data);
    while (io.bytes < length) {
        // MSG_NOSIGNAL turns a vanished peer into EPIPE; otherwise SIGPIPE would by default end
        // the process.
        const ssize_t n = ::send(m_fd, bytes + io.bytes, length - io.bytes, MSG_DONTWAIT | MSG_NOSIGNAL);
        if (n > 0) {
            io.bytes += static_cast<size_t>(n);
            continue;
        }
        if (n < 0 && errno == EINTR) continue;
        if (n < 0 && errno != EAGAIN && errno != EWOULDBLOCK) {
            io.error = errno;
            io.lost = IsBrokenError(errno);
            return io;
        }
        // Time is checked only after a send found no room, so a time-out of 0 still sends what
        // fits. On ETIMEDOUT io.bytes tells how much went out.
        const int left = RemainingMs(deadline);
        if (left == 0) {
            io.error = ETIMEDOUT;
            return io;
        }
        pollfd p{m_fd, POLLOUT, 0};
        // The events need no look: the next send either makes progress or returns the error
        // itself.
        if (::poll(&p, 1, left) < 0 && errno != EINTR) {
            io.error = errno;
            return io;
        }
    }
    return io;
}

SocketWait LocalSocket::WaitReadable(uint32_t timeoutMs) { return Wait(timeoutMs, true); }

SocketWait LocalSocket::WaitForWake(uint32_t timeoutMs) { return Wait(timeoutMs, false); }

SocketWait LocalSocket::Wait(uint32_t timeoutMs, bool watchSocket) {
    if (m_wakeFd < 0 || (watchSocket && m_fd < 0)) return SocketWait::Failed;
    pollfd p[2] = {{m_wakeFd, POLLIN, 0}, {m_fd, POLLIN | POLLRDHUP, 0}};
    const auto deadline = SteadyClock::now() + std::chrono::milliseconds(timeoutMs);
    for (;;) {
        // The time left is worked out anew each round, so interruptions do not lengthen the wait.
        // At 0 poll still looks once without sleeping.
        const int r = ::poll(p, watchSocket ? 2 : 1, RemainingMs(deadline));
        if (r < 0) {
            if (errno == EINTR) continue;
            return SocketWait::Failed;
        }
        if (r == 0) return SocketWait::Timeout;
        // Tested before the socket, so a wake wins even when data is waiting too.
        if (p[0].revents & POLLIN) {
            uint64_t v;
            // The first read resets the counter to zero and the next one fails with EAGAIN, so
            // several wakes before a wait count as one.
            while (::read(m_wakeFd, &v, sizeof v) > 0) {}
            return SocketWait::Woken;
        }
        if (!watchSocket) continue;
        const short ev = p[1].revents;
        if (ev & POLLNVAL) return SocketWait::Failed;
        // Bytes still queued when the peer closed are handed out first.
        if (BytesWaiting() > 0) return SocketWait::Readable;
        if (ev & (POLLRDHUP | POLLHUP | POLLERR)) return SocketWait::HungUp;
        // Another thread read the bytes poll saw; wait on.
        if (RemainingMs(deadline) == 0) return SocketWait::Timeout;
    }
}

void LocalSocket::Wake() {
    if (m_wakeFd < 0) return;
    const uint64_t one = 1;
    // The counter keeps the signal, so a wake sent before the wait begins ends that wait at once.
    // A write refused because the counter is full loses nothing, as the descriptor is then already
    // readable.
    const ssize_t r = ::write(m_wakeFd, &one, sizeof one);
    (void)r;
}

LocalSocketListener::~LocalSocketListener() { Close(false); }

int LocalSocketListener::Listen(const std::string& path, int backlog) {
    Close(false);
    sockaddr_un address;
    if (!MakeAddress(path, &address)) return ENAMETOOLONG;
    switch (InspectSocketFile(path)) {
        case SocketFile::Socket:
            // bind refuses a name that already exists, even when nobody listens there, so an old
            // socket file has to go first.
            if (::unlink(path.c_str()) != 0) return errno;
            break;
        case SocketFile::Other: return EEXIST;
        case SocketFile::Missing: break;
    }
    const int fd = ::socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC | SOCK_NONBLOCK, 0);
    if (fd < 0) return errno;
    if (::bind(fd, reinterpret_cast<const sockaddr*>(&address), sizeof address) != 0 || ::listen(fd, backlog) != 0) {
        // Saved at once because close may change errno.
        const int err = errno;
        ::close(fd);
        return err;
    }
    m_fd = fd;
    m_path = path;
    return 0;
}

bool LocalSocketListener::Accept(LocalSocket* out) {
    if (m_fd < 0 || out == nullptr) return false;
    // On Linux an accepted socket does not inherit the listener's flags, so they are given again.
    // With nobody waiting the call fails at once and the result is false.
    const int fd = ::accept4(m_fd, nullptr, nullptr, SOCK_CLOEXEC | SOCK_NONBLOCK);
    if (fd < 0) return false;
    // Closes any connection out still held but keeps its eventfd, so a thread can go on waking it.
    out->Adopt(fd);
    return true;
}

void LocalSocketListener::Close(bool removeFile) {
    if (m_fd >= 0) ::close(m_fd);
    m_fd = -1;
    // The path is examined again so that another kind of file now lying there is left alone.
    // m_path is kept, so Close(true) after Close(false) can still remove the file.
    if (removeFile && !m_path.empty() && InspectSocketFile(m_path) == SocketFile::Socket) ::unlink(m_path.c_str());
}

}  // namespace platform
