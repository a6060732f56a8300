#pragma once
// FTDI USB serial chips, reached without the kernel's serial driver: the
// devices present and one opened chip. The program uses libftdi's; tests
// put a simulated chip behind the same interface.
//
// An opened chip may be called from two threads (the reader and the
// user-interface thread) as long as the caller serialises the calls.
#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "platform/UsbCommon.h"

namespace platform {

enum class FtdiChip { AM, BM, C2232, R232, H2232, H4232, H232, X230, Unknown };

struct FtdiListing {
    std::string description;  // the USB product string as the chip reports it
    std::string serial;
    UsbId id;
    uint8_t bus = 0;
    uint8_t address = 0;
    bool accessible = true;  // false: present, but this user may not open it
};

class FtdiDevice {
public:
    virtual ~FtdiDevice() = default;
    // Every int result is 0 (or a count) on success and negative on failure.
    virtual int Reset() = 0;
    virtual int SetLineProperty8N1() = 0;
    virtual int SetEventChar(uint8_t c, bool enable) = 0;
    virtual int SetErrorChar(uint8_t c, bool enable) = 0;
    virtual void SetTimeouts(int readMs, int writeMs) = 0;
    virtual int SetLatencyTimer(uint8_t ms) = 0;
    virtual int SetReadChunkSize(unsigned bytes) = 0;
    virtual int DisableFlowControl() = 0;
    virtual int SetDtr(bool on) = 0;
    virtual int SetRts(bool on) = 0;
    // The chip's speed divisor as it stands, in one vendor request.
    virtual int SetBaudDivisor(uint16_t value, uint16_t index) = 0;
    // Bytes received; 0 when none came within the latency time.
    virtual int Read(uint8_t* buffer, size_t max) = 0;
    virtual int Write(const uint8_t* data, size_t length) = 0;
    virtual int PurgeReceive() = 0;
    // Modem status in the low byte (CTS 0x10), line status in the high one.
    virtual int PollModemStatus(uint16_t* status) = 0;
    virtual FtdiChip Chip() const = 0;
    virtual const FtdiListing& Listing() const = 0;
};

class FtdiBus {
public:
    virtual ~FtdiBus() = default;
    // Every chip present with one of ids, each once, in bus order.
    virtual std::vector<FtdiListing> List(const std::vector<UsbId>& ids) = 0;
    // Opens the chip at the listing's bus and address; null on failure,
    // with the reason in failure.
    virtual std::unique_ptr<FtdiDevice> Open(const FtdiListing& device, UsbOpenFailure* failure) = 0;
};

// The machine's FTDI chips, through libftdi.
FtdiBus& SystemFtdiBus();

}  // namespace platform
