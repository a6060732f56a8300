#pragma once
// The first-generation interface cable: an FTDI USB serial chip driven
// directly (not through the kernel's serial driver). The chip gives no
// "bytes waiting" event, so the reader pulls what arrives into a ring of
// our own and announces it as a COM port's reader does; Read drains the
// ring without waiting.
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "links/CableAdvice.h"
#include "links/ReaderThreadBlock.h"
#include "links/SerialBase.h"
#include "links/UsbCableSettings.h"
#include "platform/FtdiBus.h"

// The cable's USB product string, compared upper-cased.
inline constexpr const char* kTetherIDescription = "KESTRAVIAN TETHER 1";
// The chip's base clock for the speed divisor.
inline constexpr uint32_t kFtdiBaseBaud = 3000000;
inline constexpr uint32_t kFtdiCloseWaitMs = 10000;
inline constexpr uint32_t kFtdiTimeoutMs = 1000;
inline constexpr uint8_t kFtdiLatencyMs = 2;
inline constexpr unsigned kFtdiChunkBytes = 4096;
// Received bytes the transport holds for its owner.
inline constexpr size_t kFtdiRingBytes = 1 << 20;
// A failing chip (unplugged) is asked again after this pause, not at once.
inline constexpr uint32_t kFtdiFailurePauseMs = 100;
// Pause of the loop-back test around each change of RTS.
inline constexpr uint32_t kFtdiRtsSettleMs = 20;
// The status a failed speed change returns (the vendor library's I/O error).
inline constexpr int kFtdiIoError = 4;

// The divisor the chip takes for baud (above 0): the whole part of
// 3,000,000 / baud plus a fraction code in bits 14 and 15.
uint32_t FtdiDivisor(unsigned baud);
// The device Open takes: the first whose upper-cased description is the
// cable's, else the first; 0 for an empty list.
size_t ChooseFtdiDevice(const std::vector<platform::FtdiListing>& devices);
// The chip type in the vendor library's numbering, where 0 is the BM chip.
int D2xxDeviceType(platform::FtdiChip chip);
// "<description>\n SN: <serial>\n <loop-back text> <chip text>".
std::string DescribeFtdiCable(const std::string& description, const std::string& serial, bool ctsFollowsRts,
                              int d2xxType);

struct FtdiLinkState;

class CSerialFTDIDirect : public CSerialBase {
public:
    // The chips are looked for among those with ids.
    explicit CSerialFTDIDirect(platform::FtdiBus& bus = platform::SystemFtdiBus(),
                               std::vector<platform::UsbId> ids = DefaultFtdiIds());
    ~CSerialFTDIDirect() override;

    // 0, or 6 when no chip is present, it cannot be opened or the last
    // configuration step fails (LastProblem() tells which). The index is
    // not used: the cable is chosen by its description.
    int Open(ISerialNotifySink* owner, int index, unsigned baud);
    CableProblem LastProblem() const { return m_problem; }

    int Close(int afterFailure) override;
    int Write(const void* data, int length) override;
    int Read(void* buffer, unsigned maxLength) override;
    bool ReadNeverWaits() const override { return true; }
    int SetBaud(unsigned baud) override;
    std::string GetDescription() override;
    std::string GetTypeName() const override { return "FTDI"; }
    int SetNotifyMask(int mask) override;
    int IsOpen() const override { return m_Open; }
    void Purge() override;

private:
    platform::FtdiBus& m_bus;
    const std::vector<platform::UsbId> m_ids;
    int m_Open = 0;
    CableProblem m_problem = CableProblem::None;
    std::shared_ptr<FtdiLinkState> m_state;
    ReaderThread m_reader;
};
