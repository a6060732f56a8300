#pragma once
// A serial device (a UART, a USB-serial adapter, a pseudo-terminal) opened
// exclusively, 8 data bits, raw. Every call reports failures as an errno
// value; a device that went away (hang-up, EIO) is reported as "lost".
// One thread may wait on the port while another reads, writes and
// configures it; Wake() ends a wait from any thread.
#include <cstddef>
#include <cstdint>
#include <functional>
#include <string>

namespace platform {

enum class SerialWait {
    Readable,  // bytes are waiting
    Timeout,
    Woken,     // Wake() was called
    Lost,      // the device hung up or failed
    Failed,    // the port is not open or the wait itself failed
};

struct SerialIo {
    size_t bytes = 0;
    int error = 0;      // errno of the failing step, 0 when none
    bool lost = false;  // the device hung up or went away
};

// Counters of line errors since the port was opened.
struct SerialLineCounts {
    uint32_t frame = 0;
    uint32_t overrun = 0;
    uint32_t parity = 0;
    uint32_t brk = 0;
    uint32_t bufferOverrun = 0;
};

enum SerialParity : int { ParityNone = 0, ParityOdd = 1, ParityEven = 2, ParityMark = 3, ParitySpace = 4 };
enum SerialStopBits : int { StopBitsOne = 0, StopBitsOneAndHalf = 1, StopBitsTwo = 2 };

class SerialPort {
public:
    SerialPort();
    ~SerialPort();
    SerialPort(const SerialPort&) = delete;
    SerialPort& operator=(const SerialPort&) = delete;

    // Opens a character device for reading and writing, exclusively: a second
    // open of a port in use fails with EBUSY. 0 or errno.
    int Open(const std::string& path);
    void Close();
    bool IsOpen() const { return m_fd >= 0; }
    const std::string& Path() const { return m_path; }

    // 8 data bits, raw, no flow control, receiver on, modem status ignored.
    // One and a half stop bits are set as two. 0 or errno (EINVAL for a
    // speed, parity or stop-bit setting the device refuses).
    int Configure(unsigned baud, int parity = ParityNone, int stopBits = StopBitsOne);
    // Any speed: the standard constants where one matches, else a custom rate.
    int SetBaud(unsigned baud);
    int GetBaud(unsigned* baud) const;
    // Devices without modem lines (pseudo-terminals) accept this as a no-op.
    int SetModemLines(bool dtr, bool rts);

    // Received bytes not yet read; -1 on failure.
    int BytesWaiting() const;
    int Purge(bool input, bool output);

    // Reads what is waiting, up to max; when nothing is, waits up to
    // timeoutMs for the first byte.
    SerialIo Read(void* buffer, size_t max, uint32_t timeoutMs);
    // Writes all of data unless timeoutMs passes first; bytes counts what
    // went out.
    SerialIo Write(const void* data, size_t length, uint32_t timeoutMs);

    // Waits for received bytes, a wake-up or a hang-up.
    SerialWait WaitReadable(uint32_t timeoutMs);
    // Waits for a wake-up only (received bytes do not end it).
    SerialWait WaitForWake(uint32_t timeoutMs);
    // Ends the current or the next wait with Woken. Thread-safe.
    void Wake();

    // False where the driver keeps no counters (pseudo-terminals).
    bool GetLineCounts(SerialLineCounts* counts) const;

private:
    SerialWait Wait(uint32_t timeoutMs, bool watchPort);

    int m_fd = -1;
    int m_wakeFd = -1;
    bool m_pseudoTerminal = false;
    std::string m_path;
};

// Tests run as root, whom the kernel lets open any node: a check set here
// answers each open in the kernel's place (an errno, or 0 to go on and open
// the node). An empty check restores the plain open.
using SerialOpenCheck = std::function<int(const std::string& path)>;
void SetSerialOpenCheck(SerialOpenCheck check);

}  // namespace platform
