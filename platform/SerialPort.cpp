/*
 * Drives a tty through a non-blocking descriptor, keeping its own time-outs with poll and a
 * steady-clock deadline. Open must succeed first: it claims the device and only then sets m_fd,
 * which the transfer, settings and wait calls test before doing anything. Configure and SetBaud go
 * through termios and hand rates without a constant to SetCustomSerialSpeed. Read and Write
 * attempt the transfer first and poll only when nothing moved. A second descriptor, an eventfd
 * that lives as long as the object, lets Wake end a wait.
 */
#include "platform/SerialPort.h"

#include <cerrno>
#include <chrono>
#include <fcntl.h>
#include <mutex>
#include <poll.h>
#include <sys/eventfd.h>
#include <sys/file.h>
#include <sys/ioctl.h>
#include <sys/stat.h>
#include <sys/sysmacros.h>
#include <termios.h>
#include <unistd.h>

#include <linux/serial.h>

#include "platform/Deadline.h"
#include "platform/SerialSpeed.h"

namespace platform {
namespace {

struct SpeedEntry { unsigned baud; speed_t code; };
constexpr SpeedEntry kSpeeds[] = {
    {50, B50}, {75, B75}, {110, B110}, {134, B134}, {150, B150}, {200, B200}, {300, B300},
    {600, B600}, {1200, B1200}, {1800, B1800}, {2400, B2400}, {4800, B4800}, {9600, B9600},
    {19200, B19200}, {38400, B38400}, {57600, B57600}, {115200, B115200}, {230400, B230400},
    {460800, B460800}, {500000, B500000}, {576000, B576000}, {921600, B921600},
    {1000000, B1000000}, {1152000, B1152000}, {1500000, B1500000}, {2000000, B2000000},
    {2500000, B2500000}, {3000000, B3000000}, {3500000, B3500000}, {4000000, B4000000},
};

// Writes *code only on a match, so a caller that gets false must not use it. The match is exact:
// 250000 is not in the table and takes the custom-rate path.
bool StandardSpeed(unsigned baud, speed_t* code) {
    for (const auto& s : kSpeeds) {
        if (s.baud == baud) {
            *code = s.code;
            return true;
        }
    }
    return false;
}

// These errors mean the device itself is gone, so Read and Write report them as lost; other errors
// fail only the call.
bool IsLostError(int err) { return err == EIO || err == ENXIO || err == ENODEV || err == EPIPE; }

std::mutex g_checkMutex;
SerialOpenCheck g_openCheck;

// The check runs with g_checkMutex held, so it must not call SetSerialOpenCheck or open another
// port: the mutex is not recursive.
int RefusalOf(const std::string& path) {
    std::lock_guard<std::mutex> lock(g_checkMutex);
    return g_openCheck ? g_openCheck(path) : 0;
}

}  // namespace

// Non-blocking, so the loops that drain it end once the counter is zero. If creation fails the
// port can still open and transfer, but waits return Failed and Wake does nothing.
SerialPort::SerialPort() { m_wakeFd = eventfd(0, EFD_NONBLOCK | EFD_CLOEXEC); }

SerialPort::~SerialPort() {
    Close();
    if (m_wakeFd >= 0) ::close(m_wakeFd);
}

int SerialPort::Open(const std::string& path) {
    if (IsOpen()) return EBUSY;
    if (const int refused = RefusalOf(path)) return refused;
    // Non-blocking so that opening does not wait for a carrier; the descriptor
    // stays so, because reads and writes keep their own time-outs with poll.
    const int fd = ::open(path.c_str(), O_RDWR | O_NOCTTY | O_NONBLOCK | O_CLOEXEC);
    if (fd < 0) return errno;
    struct stat st {};
    // Only terminals pass. A FIFO or /dev/null opens well enough but is turned away here with
    // ENOTTY.
    if (fstat(fd, &st) != 0 || !S_ISCHR(st.st_mode) || !isatty(fd)) {
        ::close(fd);
        return ENOTTY;
    }
    // TIOCEXCL keeps other processes out (not root); the lock also keeps out
    // a second open in this process and cooperating programs.
    if (flock(fd, LOCK_EX | LOCK_NB) != 0) {
        // The errno is saved first because close may overwrite it.
        const int err = errno == EWOULDBLOCK ? EBUSY : errno;
        ::close(fd);
        return err;
    }
    // A driver that does not know TIOCEXCL is tolerated; the flock above then guards the port
    // alone.
    if (ioctl(fd, TIOCEXCL) != 0 && errno != ENOTTY && errno != EINVAL) {
        const int err = errno;
        ::close(fd);
        return err;
    }
    // Set only after every check has passed, so a failed Open leaves the object closed.
    m_fd = fd;
    m_path = path;
    // Unix98 pseudo-terminal slaves use majors 136 to 143.
    m_pseudoTerminal = major(st.st_rdev) >= 136 && major(st.st_rdev) <= 143;
    // Discards wake-ups sent before this open, which would otherwise end the first wait at once.
    if (m_wakeFd >= 0) {
        uint64_t v;
        while (::read(m_wakeFd, &v, sizeof v) > 0) {}
    }
    return 0;
}

void SerialPort::Close() {
    if (m_fd < 0) return;
    // Both claims are dropped explicitly because they belong to the tty and the open file, and
    // could outlast this descriptor if a duplicate of it existed.
    ioctl(m_fd, TIOCNXCL);
    flock(m_fd, LOCK_UN);
    ::close(m_fd);
    m_fd = -1;
    m_path.clear();
}

int SerialPort::Configure(unsigned baud, int parity, int stopBits) {
    if (m_fd < 0) return EBADF;
    if (baud == 0 || parity < ParityNone || parity > ParitySpace || stopBits < StopBitsOne || stopBits > StopBitsTwo)
        return EINVAL;
    struct termios tio {};
    if (tcgetattr(m_fd, &tio) != 0) return errno;
    cfmakeraw(&tio);
    // Old framing bits are cleared before new ones are added, since the settings read above may
    // come from an earlier user of the device.
    tio.c_cflag &= ~(CSIZE | PARENB | PARODD | CMSPAR | CSTOPB | CRTSCTS);
    tio.c_cflag |= CS8 | CREAD | CLOCAL;
    tio.c_iflag &= ~(IXON | IXOFF | IXANY | INPCK | IGNPAR | PARMRK);
    // CMSPAR changes the meaning of PARODD: with it, PARODD set gives mark and PARODD clear gives
    // space.
    switch (parity) {
    case ParityOdd: tio.c_cflag |= PARENB | PARODD; break;
    case ParityEven: tio.c_cflag |= PARENB; break;
    case ParityMark: tio.c_cflag |= PARENB | PARODD | CMSPAR; break;
    case ParitySpace: tio.c_cflag |= PARENB | CMSPAR; break;
    default: break;
    }
    if (parity != ParityNone) tio.c_iflag |= INPCK;
    if (stopBits != StopBitsOne) tio.c_cflag |= CSTOPB;
    // With both at zero the driver never holds a read back, leaving all waiting to poll.
    tio.c_cc[VMIN] = 0;
    tio.c_cc[VTIME] = 0;
    speed_t code;
    const bool standard = StandardSpeed(baud, &code);
    if (!standard) code = B38400;
    cfsetispeed(&tio, code);
    cfsetospeed(&tio, code);
    if (tcsetattr(m_fd, TCSANOW, &tio) != 0) return errno;
    return standard ? 0 : SetCustomSerialSpeed(m_fd, baud);
}

int SerialPort::SetBaud(unsigned baud) {
    if (m_fd < 0) return EBADF;
    if (baud == 0) return EINVAL;
    speed_t code;
    // For 250000 the custom call accepts what the driver achieves within 250000 / 20 = 12500, so
    // 237500 to 262500, and otherwise returns EINVAL.
    if (!StandardSpeed(baud, &code)) return SetCustomSerialSpeed(m_fd, baud);
    struct termios tio {};
    if (tcgetattr(m_fd, &tio) != 0) return errno;
    cfsetispeed(&tio, code);
    cfsetospeed(&tio, code);
    if (tcsetattr(m_fd, TCSANOW, &tio) != 0) return errno;
    return 0;
}

int SerialPort::GetBaud(unsigned* baud) const {
    if (m_fd < 0) return EBADF;
    return GetSerialSpeed(m_fd, baud);
}

int SerialPort::SetModemLines(bool dtr, bool rts) {
    if (m_fd < 0) return EBADF;
    // One request raises lines and the other drops them. With dtr true and rts false, the first
    // carries TIOCM_DTR and the second TIOCM_RTS; an empty mask is skipped.
    const struct { unsigned long request; int bits; } steps[] = {
        {TIOCMBIS, (dtr ? TIOCM_DTR : 0) | (rts ? TIOCM_RTS : 0)},
        {TIOCMBIC, (dtr ? 0 : TIOCM_DTR) | (rts ? 0 : TIOCM_RTS)},
    };
    for (auto step : steps) {
        if (step.bits == 0) continue;
        if (ioctl(m_fd, step.request, &step.bits) != 0) {
            if (errno == ENOTTY || errno == EINVAL) return 0;
            return errno;
        }
    }
    return 0;
}

int SerialPort::BytesWaiting() const {
    if (m_fd < 0) return -1;
    int n = 0;
    if (ioctl(m_fd, FIONREAD, &n) != 0) return -1;
    return n;
}

int SerialPort::Purge(bool input, bool output) {
    if (m_fd < 0) return EBADF;
    // A pseudo-terminal has no transmit queue: what "output" would flush is
    // what the far end has not read yet, which a serial line has long sent.
    if (m_pseudoTerminal) output = false;
    // Stays -1 when nothing is left to flush, as for an output-only purge of a pseudo-terminal,
    // and that counts as success.
    const int which = input && output ? TCIOFLUSH : input ? TCIFLUSH : output ? TCOFLUSH : -1;
    if (which < 0) return 0;
    return tcflush(m_fd, which) == 0 ? 0 : errno;
}

SerialIo SerialPort::Read(void* buffer, size_t max, uint32_t timeoutMs) {
    SerialIo io;
    if (m_fd < 0) {
        io.error = EBADF;
        return io;
    }
    if (max == 0) return io;
    const auto deadline = SteadyClock::now() + std::chrono::milliseconds(timeoutMs);
    for (;;) {
        const ssize_t n = ::read(m_fd, buffer, max);
        if (n > 0) {
            io.bytes = static_cast<size_t>(n);
            return io;
        }
        if (n < 0 && errno == EINTR) continue;
        if (n < 0 && errno != EAGAIN) {
            io.error = errno;
            io.lost = IsLostError(errno);
            return io;
        }
        // With VMIN 0 a read of 0 is "nothing yet"; a hang-up shows in poll.
        const int left = RemainingMs(deadline);
        // A time-out returns 0 bytes with error 0, so callers tell it from a failure by the error
        // field. The read comes before this test, so queued bytes are returned even with a
        // time-out of 0.
        if (left == 0) return io;
        pollfd p{m_fd, POLLIN, 0};
        const int r = poll(&p, 1, left);
        if (r < 0 && errno != EINTR) {
            io.error = errno;
            return io;
        }
        // A hang-up counts only once the queue is empty; until then the loop goes back to read the
        // remaining bytes.
        if (r > 0 && (p.revents & (POLLHUP | POLLERR | POLLNVAL)) && BytesWaiting() <= 0) {
            io.error = EIO;
            io.lost = true;
            return io;
        }
    }
}

SerialIo SerialPort::Write(const void* data, size_t length, uint32_t timeoutMs) {
    SerialIo io;
    if (m_fd < 0) {
        io.error = EBADF;
        return io;
    }
    const auto* p = static_cast<const unsigned char*>(data);
    const auto deadline = SteadyClock::now() + std::chrono::milliseconds(timeoutMs);
    // Partial writes resume where they stopped: if 60 of 100 bytes are taken, the next write
    // offers the last 40. On an error or time-out, io.bytes still holds the count accepted so far.
    while (io.bytes < length) {
        const ssize_t n = ::write(m_fd, p + io.bytes, length - io.bytes);
        if (n > 0) {
            io.bytes += static_cast<size_t>(n);
            continue;
        }
        if (n < 0 && errno == EINTR) continue;
        if (n < 0 && errno != EAGAIN) {
            io.error = errno;
            io.lost = IsLostError(errno);
            return io;
        }
        const int left = RemainingMs(deadline);
        if (left == 0) {
            io.error = ETIMEDOUT;
            return io;
        }
        pollfd pf{m_fd, POLLOUT, 0};
        const int r = poll(&pf, 1, left);
        if (r < 0 && errno != EINTR) {
            io.error = errno;
            return io;
        }
        // If POLLOUT is set as well, the next write is tried and reports the precise errno itself.
        if (r > 0 && (pf.revents & (POLLHUP | POLLERR | POLLNVAL)) && !(pf.revents & POLLOUT)) {
            io.error = EIO;
            io.lost = true;
            return io;
        }
    }
    return io;
}

SerialWait SerialPort::WaitReadable(uint32_t timeoutMs) { return Wait(timeoutMs, true); }

SerialWait SerialPort::WaitForWake(uint32_t timeoutMs) { return Wait(timeoutMs, false); }

SerialWait SerialPort::Wait(uint32_t timeoutMs, bool watchPort) {
    if (m_fd < 0 || m_wakeFd < 0) return SerialWait::Failed;
    pollfd p[2] = {{m_wakeFd, POLLIN, 0}, {m_fd, POLLIN, 0}};
    const auto deadline = SteadyClock::now() + std::chrono::milliseconds(timeoutMs);
    for (;;) {
        // The remaining time is worked out anew on each pass, so signals do not lengthen the wait.
        // A count of 1 leaves the port's entry out of the poll.
        const int r = poll(p, watchPort ? 2 : 1, RemainingMs(deadline));
        if (r < 0) {
            if (errno == EINTR) continue;
            return SerialWait::Failed;
        }
        if (r == 0) return SerialWait::Timeout;
        // The wake-up is tested first and wins over received bytes, which stay queued for the next
        // call. Draining makes several Wake calls end one wait, not several.
        if (p[0].revents & POLLIN) {
            uint64_t v;
            while (::read(m_wakeFd, &v, sizeof v) > 0) {}
            return SerialWait::Woken;
        }
        if (!watchPort) continue;
        const short ev = p[1].revents;
        if (ev & POLLNVAL) return SerialWait::Failed;
        // Bytes still queued after a hang-up are handed out first.
        if ((ev & POLLIN) && BytesWaiting() > 0) return SerialWait::Readable;
        if (ev & (POLLHUP | POLLERR)) return SerialWait::Lost;
        // Another thread may have read the bytes since poll saw them.
        return SerialWait::Readable;
    }
}

void SerialPort::Wake() {
    if (m_wakeFd < 0) return;
    const uint64_t one = 1;
    // The write can be refused only when the counter is near its maximum, and a nonzero counter
    // already wakes the waiter, so the result does not matter.
    ssize_t r = ::write(m_wakeFd, &one, sizeof one);
    (void)r;
}

void SetSerialOpenCheck(SerialOpenCheck check) {
    std::lock_guard<std::mutex> lock(g_checkMutex);
    g_openCheck = std::move(check);
}

bool SerialPort::GetLineCounts(SerialLineCounts* counts) const {
    if (m_fd < 0) return false;
    struct serial_icounter_struct ic {};
    // On failure *counts is left as the caller had it.
    if (ioctl(m_fd, TIOCGICOUNT, &ic) != 0) return false;
    counts->frame = static_cast<uint32_t>(ic.frame);
    counts->overrun = static_cast<uint32_t>(ic.overrun);
    counts->parity = static_cast<uint32_t>(ic.parity);
    counts->brk = static_cast<uint32_t>(ic.brk);
    counts->bufferOverrun = static_cast<uint32_t>(ic.buf_overrun);
    return true;
}

}  // namespace platform
