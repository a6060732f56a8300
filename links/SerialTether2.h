#pragma once
// The second-generation interface cable: a QuickUSB module whose serial
// port takes the cable's own "$KDC,," control lines and whose bulk data
// channel carries the device's bytes, the received ones in framed blocks
// (0x80 0x01, two bytes not examined, u32 payload length, payload; one or
// more frames back to back).
#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "links/CableAdvice.h"
#include "links/ReaderThreadBlock.h"
#include "links/SerialBase.h"
#include "platform/QuickUsbLibrary.h"

inline constexpr int kTether2Rings = 8;
inline constexpr size_t kTether2FrameHeader = 8;
inline constexpr uint32_t kTether2RingPayload = 150000;
inline constexpr uint32_t kTether2ControlBaud = 115200;
inline constexpr uint32_t kTether2OpenTimeoutMs = 10000;
inline constexpr uint32_t kTether2CloseTimeoutMs = 500;
inline constexpr uint32_t kTether2CloseWaitMs = 12500;
inline constexpr uint32_t kTether2OpenSettleMs = 500;
inline constexpr uint32_t kTether2LinePauseMs = 20;
inline constexpr uint32_t kTether2SlowLinePauseMs = 100;
inline constexpr uint16_t kTether2ReplyBytes = 128;
inline constexpr uint32_t kTether2Latency = 2000;
inline constexpr uint32_t kTether2PageTransfer = 528;
// Links in a row that end with a failed write and nothing received before
// the module is taken off the bus and brought back.
inline constexpr int kTether2FailedLinksBeforeReset = 3;
inline constexpr uint32_t kTether2BusPauseMs = 5000;
// Idle polls of the data status before each further one pauses.
inline constexpr unsigned kTether2BusyIdlePolls = 50000;

struct Tether2Unpacked {
    bool accepted = false;  // false: the block is dropped and its ring reused
    uint32_t length = 0;    // payload bytes, gathered from kTether2FrameHeader on
};
// Unpacks the bytesRead bytes of a block read into block (which holds
// room for a header and kTether2RingPayload bytes): the payloads of its
// frames end up one after the other behind the first header. Nothing
// beyond bytesRead is looked at, whatever a header claims.
Tether2Unpacked UnpackTether2Block(uint8_t* block, size_t bytesRead);

// The control lines.
std::string Tether2BaudLine(uint32_t baud);
std::string Tether2TxSizeLine(unsigned size);
std::vector<std::string> Tether2OpenLines(uint32_t baud);
inline constexpr const char* kTether2PurgeLine = "$KDC,,PUR\r\n";

struct Tether2LinkState;

class CSerialTether2 : public CSerialHighSpeedBase {
public:
    explicit CSerialTether2(platform::QuickUsbLibrary& lib);
    ~CSerialTether2() override;

    // 0, or 6 when no module is present or it cannot be opened.
    int Open(ISerialNotifySink* owner, int index, unsigned baud);
    CableProblem LastProblem() const { return m_problem; }

    int Close(int afterFailure) override;
    int Write(const void* data, int length) override;
    int Read(void* buffer, unsigned maxLength) override;
    int SetBaud(unsigned baud) override;
    std::string GetDescription() override;
    std::string GetTypeName() const override { return "Tether2"; }
    int SetNotifyMask(int mask) override;
    int IsOpen() const override { return m_Open; }
    void Purge() override;
    void SetTxSize(unsigned size) override;
    int SetHighSpeedMode(bool) override { return 1; }

    // Links that ended with a failed write before anything arrived, in a
    // row, over the program's life.
    static int FailedLinkCount();

private:
    void SendControlLine(const std::string& line, uint32_t pauseMs, bool replyOnlyWhenWaiting = false);
    void ResetModuleOnBus();

    platform::QuickUsbLibrary& m_lib;
    int m_Open = 0;
    CableProblem m_problem = CableProblem::None;
    std::string m_moduleName;
    std::shared_ptr<Tether2LinkState> m_state;
    ReaderThread m_reader;
};
