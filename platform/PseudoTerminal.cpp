/*
 * Owns the master descriptor of a pseudo-terminal and moves bytes through it under deadlines.
 * Until Open succeeds, and again after Close, the descriptor is -1 and transfers yield nothing. It
 * is non-blocking, so the waiting happens in poll, and running out of time gives a short result,
 * not an error.
 */
#include "platform/PseudoTerminal.h"

#include <cerrno>
#include <chrono>
#include <cstdlib>
#include <fcntl.h>
#include <poll.h>
#include <termios.h>
#include <unistd.h>

#include "platform/Deadline.h"

namespace platform {

PseudoTerminal::~PseudoTerminal() { Close(); }

bool PseudoTerminal::Open() {
    Close();
    // O_NOCTTY keeps the terminal from becoming this process's controlling one; O_CLOEXEC keeps
    // the descriptor out of programs it executes.
    const int fd = posix_openpt(O_RDWR | O_NOCTTY | O_CLOEXEC);
    if (fd < 0) return false;
    char name[128];
    if (grantpt(fd) != 0 || unlockpt(fd) != 0 || ptsname_r(fd, name, sizeof name) != 0) {
        ::close(fd);
        return false;
    }
    // The far end passes bytes through untouched.
    struct termios tio {};
    if (tcgetattr(fd, &tio) == 0) {
        cfmakeraw(&tio);
        tcsetattr(fd, TCSANOW, &tio);
    }
    fcntl(fd, F_SETFL, fcntl(fd, F_GETFL) | O_NONBLOCK);
    m_master = fd;
    m_path = name;
    return true;
}

size_t PseudoTerminal::Write(const void* data, size_t length) {
    if (m_master < 0) return 0;
    const auto* p = static_cast<const unsigned char*>(data);
    size_t done = 0;
    // The two seconds cover the whole call, not each chunk; if the near end stops reading, the
    // count can come back short.
    const auto deadline = SteadyClock::now() + std::chrono::milliseconds(2000);
    while (done < length) {
        const ssize_t n = ::write(m_master, p + done, length - done);
        if (n > 0) {
            done += static_cast<size_t>(n);
            continue;
        }
        if (n < 0 && errno == EINTR) continue;
        if (n < 0 && errno != EAGAIN) break;
        const int left = RemainingMs(deadline);
        if (left == 0) break;
        pollfd pf{m_master, POLLOUT, 0};
        poll(&pf, 1, left < 50 ? left : 50);
    }
    return done;
}

std::string PseudoTerminal::Read(size_t max, uint32_t timeoutMs, uint32_t settleMs) {
    std::string out;
    if (m_master < 0) return out;
    auto deadline = SteadyClock::now() + std::chrono::milliseconds(timeoutMs);
    char buf[4096];
    while (out.size() < max) {
        pollfd pf{m_master, POLLIN, 0};
        const int r = poll(&pf, 1, RemainingMs(deadline));
        if (r < 0 && errno == EINTR) continue;
        if (r <= 0 || !(pf.revents & POLLIN)) break;
        const size_t want = max - out.size() < sizeof buf ? max - out.size() : sizeof buf;
        const ssize_t n = ::read(m_master, buf, want);
        if (n <= 0) {
            if (n < 0 && (errno == EAGAIN || errno == EINTR)) continue;
            break;
        }
        out.append(buf, static_cast<size_t>(n));
        // From the first bytes on, the settle time replaces the timeout and restarts with each
        // chunk: with 1000 and 20, data arriving at 300 ms moves the deadline to 320.
        deadline = SteadyClock::now() + std::chrono::milliseconds(settleMs);
    }
    return out;
}

std::string PseudoTerminal::ReadExactly(size_t count, uint32_t timeoutMs) {
    std::string out;
    const auto deadline = SteadyClock::now() + std::chrono::milliseconds(timeoutMs);
    while (out.size() < count) {
        const int left = RemainingMs(deadline);
        if (left == 0) break;
        // With a settle time of 0, Read returns once nothing more is pending. The loop then asks
        // for the rest in the time left: 10 wanted and 4 received makes the next request 6.
        std::string part = Read(count - out.size(), static_cast<uint32_t>(left), 0);
        if (part.empty()) break;
        out += part;
    }
    return out;
}

void PseudoTerminal::Close() {
    if (m_master >= 0) ::close(m_master);
    m_master = -1;
    m_path.clear();
}

}  // namespace platform
