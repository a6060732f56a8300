#pragma once
// A pseudo-terminal pair for tests and device simulators: the far end
// (master) is held here, the near end is a device path that can be mapped
// to a COM port and opened like a serial port.
#include <cstddef>
#include <cstdint>
#include <string>

namespace platform {

class PseudoTerminal {
public:
    PseudoTerminal() = default;
    ~PseudoTerminal();
    PseudoTerminal(const PseudoTerminal&) = delete;
    PseudoTerminal& operator=(const PseudoTerminal&) = delete;

    // Creates the pair; false when the system has none to give.
    bool Open();
    bool IsOpen() const { return m_master >= 0; }
    // The device path of the near end, e.g. /dev/pts/3.
    const std::string& DevicePath() const { return m_path; }

    // Writes all of data to the far end; the bytes written.
    size_t Write(const void* data, size_t length);
    size_t Write(const std::string& text) { return Write(text.data(), text.size()); }
    // Reads what reaches the far end, up to max bytes; waits up to timeoutMs
    // for the first byte and then gathers whatever follows within settleMs.
    std::string Read(size_t max, uint32_t timeoutMs, uint32_t settleMs = 20);
    // Reads until exactly count bytes arrived or timeoutMs passed.
    std::string ReadExactly(size_t count, uint32_t timeoutMs);
    // Closing the far end hangs up the near end.
    void Close();

private:
    int m_master = -1;
    std::string m_path;
};

}  // namespace platform
