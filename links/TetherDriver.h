#pragma once
// The third-generation cable's framed command protocol over its two pipes.
// Every frame, both ways, is a little-endian u32 command code, a u32
// payload length and the payload. One driver serves the whole program.
#include <atomic>
#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

#include "links/CableAdvice.h"
#include "links/TetherFrameReader.h"
#include "links/UsbPipeDevice.h"

enum TetherDriverCommand : uint32_t {
    TetherCmdOpen = 3,
    TetherCmdClose = 4,
    TetherCmdVersion = 5,  // reply: "<firmware>,<hardware>"
    TetherCmdBaudRate = 6,
    TetherCmdTxSize = 7,
    TetherCmdData = 8,     // device bytes, both ways
    TetherCmdOption9 = 9,
    TetherCmdHighSpeed = 10,
    TetherCmdOption11 = 11,
    TetherCmdOption15 = 15,
};

enum : int {
    TetherOk = 0,
    TetherTimeout = 1,
    TetherTooSmall = 2,  // the caller's buffer cannot take the waiting payload
    TetherFailure = 3,
    TetherWrongCode = 4,
    TetherOverflow = 5,
};

inline constexpr size_t kTetherHeaderBytes = 8;
inline constexpr size_t kTetherMaxPayload = 504;
inline constexpr size_t kTetherFrameBytes = kTetherHeaderBytes + kTetherMaxPayload;
// A reply claiming more is not a frame the cable sends: the stream is lost.
inline constexpr uint32_t kTetherMaxReplyLength = 65535;
inline constexpr size_t kTetherVersionReplyBytes = 100;

// The frames that carry a command: pieces of at most 504 payload bytes; a
// command without payload is one frame of length 0.
std::vector<std::string> BuildTetherFrames(uint32_t code, const void* payload, size_t length);
// The firmware text before the first comma, the hardware text after it.
void SplitTetherVersion(const std::string& reply, std::string* firmware, std::string* hardware);
// True for firmware "a.b.c" (three whole numbers) below 1.3: such a cable
// must sit on a high-speed port.
bool TetherFirmwareNeedsHighSpeed(const std::string& firmware);

class TetherDriver : private TetherFrameSource {
public:
    explicit TetherDriver(platform::UsbBulkBus& bus = platform::SystemUsbBulkBus(),
                          size_t ringCapacity = kUsbPipeRingBytes);
    // Closes the cable (command 4) when it is open.
    ~TetherDriver() override;
    TetherDriver(const TetherDriver&) = delete;
    TetherDriver& operator=(const TetherDriver&) = delete;

    // Opens the index-th cable and asks its version; TetherOk or the failing
    // step's result, with the reason in LastProblem().
    int Open(const platform::UsbPipeAddress& address, int index);
    CableProblem LastProblem() const { return m_problem; }
    // Sends command 4, then closes the pipes.
    void Close();
    bool IsOpen() const { return m_pipe.IsOpen(); }

    // Device bytes in command-8 frames.
    int Write(const void* data, size_t length);
    // The next reply, which must have code 8; length in: the room in buffer,
    // out: the payload length. A null buffer with room 0 asks only how many
    // bytes wait: TetherTooSmall with their count, TetherTimeout when none.
    int Read(void* buffer, uint16_t* length);
    // Forgets a pending header and empties the receive ring.
    int Purge();

    int SetBaudRate(uint32_t baud);
    int SetTxSize(uint16_t size);
    int SetHighSpeedMode(bool on);
    int SetOption9(bool on);
    int SetOption11(uint16_t value);
    int SetOption15(uint16_t value);
    // The pipe read time-out becomes half of ms.
    int SetReadTimeout(uint32_t ms);
    int SetWriteTimeout(uint32_t ms);

    std::string GetFirmwareVersion() const { return m_firmware; }
    std::string GetHardwareVersion() const { return m_hardware; }

    UsbPipeDevice& Pipe() { return m_pipe; }

    // One link uses the driver at a time, from its open until its reader
    // has closed the driver: false while another holds it.
    bool TryClaim() { return !m_claimed.exchange(true); }
    void Release() { m_claimed = false; }

private:
    int SendCommand(uint32_t code, const void* payload, size_t length);
    int SendU16(uint32_t code, uint16_t value);
    int SendVersionQuery();
    // TetherFrameSource: the read pipe, and probes through the write pipe.
    int ReadExact(void* data, int length) override { return m_pipe.Read(data, length); }
    void PurgeInput() override { m_pipe.Purge(); }
    void SendProbe() override { SendCommand(TetherCmdVersion, nullptr, 0); }

    UsbPipeDevice m_pipe;
    CableProblem m_problem = CableProblem::None;
    TetherFrameReader m_frames;
    std::string m_firmware;
    std::string m_hardware;
    std::atomic<bool> m_claimed{false};
};

// The program's one driver.
TetherDriver& GlobalTetherDriver();
