/*
 * Drives an FTDI cable directly through its chip. A reader thread keeps moving bytes from the chip
 * into a ring, and the owner's Read takes them from there without touching the chip. DeviceLock
 * guards the chip and ringMutex the ring; the reader holds them one at a time, while Purge holds
 * both and takes the device lock first. Open chooses a cable, sets up the chip and starts the
 * reader, and Close releases the chip only once that thread has ended.
 */
#include "links/SerialFTDIDirect.h"

#include <algorithm>
#include <atomic>
#include <cctype>
#include <chrono>
#include <exception>
#include <mutex>

#include "language/ids.h"
#include "links/ByteRing.h"
#include "links/NoticePacer.h"
#include "links/SerialNotify.h"
#include "platform/Clock.h"
#include "platform/Format.h"
#include "platform/StringTable.h"

struct FtdiLinkState : ReaderThreadBlock {
    // The base class is initialised before the members, so it can still read the description
    // before dev is moved away.
    FtdiLinkState(ISerialNotifySink* owner, std::unique_ptr<platform::FtdiDevice> dev)
        : ReaderThreadBlock(owner, dev->Listing().description), device(std::move(dev)) {}
    // Every call into the chip is made under DeviceLock().
    std::unique_ptr<platform::FtdiDevice> device;
    std::mutex ringMutex;
    ByteRing ring{kFtdiRingBytes};
    // Bytes the owner has taken out of the ring. Atomic because the reader looks at it without
    // holding ringMutex.
    std::atomic<uint64_t> consumed{0};
};

namespace {

constexpr uint8_t kEventChar = 10;
constexpr uint8_t kErrorChar = 0x20;
constexpr uint16_t kCtsBit = 0x10;
// A read that comes back empty sooner than the chip's latency is followed
// by this pause, so that a chip that never waits cannot make the reader spin.
constexpr auto kShortestIdleRead = std::chrono::milliseconds(1);
constexpr uint32_t kIdlePauseMs = 1;
constexpr uint32_t kFullRingPauseMs = 5;

std::string Upper(std::string s) {
    // toupper is only defined for unsigned char values and EOF, so a negative char has to be
    // converted first.
    for (char& c : s) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
    return s;
}

int SetDivisorFor(platform::FtdiDevice& device, unsigned baud) {
    // The chip takes the divisor in two 16-bit halves: 0x1C035 would go out as 0xC035 and 0x0001.
    // A negative result means failure.
    const uint32_t divisor = FtdiDivisor(baud);
    return device.SetBaudDivisor(static_cast<uint16_t>(divisor & 0xFFFF), static_cast<uint16_t>(divisor >> 16));
}

void RunFtdiReader(const std::shared_ptr<FtdiLinkState>& s) {
    using SteadyClock = std::chrono::steady_clock;
    std::vector<uint8_t> buf(kFtdiChunkBytes);
    NoticePacer pacer(kPolledNoticeSliceMs);
    while (!s->StopRequested()) {
        size_t room;
        {
            std::lock_guard<std::mutex> lock(s->ringMutex);
            // Only this thread pushes, and the owner's Read and Purge can only free space. The
            // room seen here is therefore still there at the push, however long the chip read
            // takes.
            room = s->ring.Room();
        }
        if (room == 0) {
            // The chip is not read while the ring is full, so no bytes are taken that could not be
            // stored.
            s->WaitForChange(kFullRingPauseMs);
        } else {
            const auto started = SteadyClock::now();
            int n;
            {
                // ringMutex is not held during the chip read, so the owner can empty the ring in
                // the meantime.
                std::lock_guard<std::mutex> lock(s->DeviceLock());
                n = s->device->Read(buf.data(), std::min(room, buf.size()));
            }
            if (n < 0) {
                // A failed read does not end the thread; it tries again after the pause until a
                // stop is requested.
                s->WaitForChange(kFtdiFailurePauseMs);
                continue;
            }
            if (n > 0) {
                std::lock_guard<std::mutex> lock(s->ringMutex);
                s->ring.Push(buf.data(), static_cast<size_t>(n));
            } else if (SteadyClock::now() - started < kShortestIdleRead) {
                s->WaitForChange(kIdlePauseMs);
            }
        }
        size_t pending;
        {
            std::lock_guard<std::mutex> lock(s->ringMutex);
            // Counted afresh, since the owner may have read since the push. This is also reached
            // after an empty read or with a full ring, so bytes left behind are still passed to
            // the pacer.
            pending = s->ring.Size();
        }
        AnnounceWaiting(*s, pacer, 0, static_cast<long>(pending), s->consumed);
    }
}

}  // namespace

uint32_t FtdiDivisor(unsigned baud) {
    // Leaves before the divisions below, which a baud of 0 would break. The base speed also gives
    // 0 and not its quotient of 1.
    if (baud == 0 || baud == kFtdiBaseBaud) return 0;
    const uint64_t n = kFtdiBaseBaud / baud;
    const uint64_t rem = kFtdiBaseBaud % baud;
    // In 64 bits the products below, up to 16 times a 32-bit value, cannot overflow.
    const uint64_t b = baud;
    // The fraction rem / baud against 0.75, 0.375, 0.1875 and 0.0625.
    if (4 * rem > 3 * b) return static_cast<uint32_t>(n + 1);
    uint32_t code = 0;
    // Whole-number tests stand in for the fractions. With n = 5 and half a baud left over, 8 * rem
    // is 4 * b, which reaches 3 * b, so the code is 1 and the result 5 + 16384 = 16389. A leftover
    // of 0.8 has already returned 6 above.
    if (8 * rem >= 3 * b)
        code = 1;
    else if (16 * rem >= 3 * b)
        code = 2;
    else if (16 * rem >= b)
        code = 3;
    // 16384 is 2 to the power of 14, so the code lands in bits 14 and 15, above any n smaller than
    // that.
    return static_cast<uint32_t>(n) + code * 16384;
}

size_t ChooseFtdiDevice(const std::vector<platform::FtdiListing>& devices) {
    // The description is raised to upper case before the comparison, so the constant must be in
    // upper case to match. Without a match the first cable is taken, which is why Open rules out
    // an empty list beforehand.
    for (size_t i = 0; i < devices.size(); ++i)
        if (Upper(devices[i].description) == kTetherIDescription) return i;
    return 0;
}

int D2xxDeviceType(platform::FtdiChip chip) {
    struct Row { platform::FtdiChip chip; int type; };
    static constexpr Row kTable[] = {
        {platform::FtdiChip::BM, 0},    {platform::FtdiChip::AM, 1},    {platform::FtdiChip::C2232, 4},
        {platform::FtdiChip::R232, 5},  {platform::FtdiChip::H2232, 6}, {platform::FtdiChip::H4232, 7},
        {platform::FtdiChip::H232, 8},  {platform::FtdiChip::X230, 9},
    };
    // A linear search is enough for this short table. Type 0 is the one DescribeFtdiCable gives a
    // text of its own.
    for (const Row& r : kTable)
        if (r.chip == chip) return r.type;
    return 3;  // unknown
}

std::string DescribeFtdiCable(const std::string& description, const std::string& serial, bool ctsFollowsRts,
                              int d2xxType) {
    using platform::LoadResString;
    // The strings LoadResString returns live until the end of the full expression, so their c_str
    // pointers hold while the text is formatted.
    return platform::StrPrintf(
        "%s\n SN: %s\n %s %s", description.c_str(), serial.c_str(),
        LoadResString(ctsFollowsRts ? ids::IDS_FTDI_CTS_FOLLOWS_RTS : ids::IDS_FTDI_CTS_IGNORES_RTS).c_str(),
        LoadResString(d2xxType == 0 ? ids::IDS_FTDI_CHIP_TYPE_0 : ids::IDS_FTDI_CHIP_OTHER).c_str());
}

CSerialFTDIDirect::CSerialFTDIDirect(platform::FtdiBus& bus, std::vector<platform::UsbId> ids)
    : m_bus(bus), m_ids(std::move(ids)) {}

CSerialFTDIDirect::~CSerialFTDIDirect() { Close(0); }

int CSerialFTDIDirect::Open(ISerialNotifySink* owner, int /*index*/, unsigned baud) {
    if (m_Open) return LinkErrorInvalidHandle;
    // Set in advance, so that an empty list returns with the right reason; later steps replace it.
    m_problem = CableProblem::NotFound;
    const std::vector<platform::FtdiListing> devices = m_bus.List(m_ids);
    if (devices.empty()) return LinkErrorInvalidHandle;
    platform::UsbOpenFailure failure = platform::UsbOpenFailure::Failed;
    std::unique_ptr<platform::FtdiDevice> device = m_bus.Open(devices[ChooseFtdiDevice(devices)], &failure);
    if (!device) {
        m_problem = ProblemOf(failure);
        return LinkErrorInvalidHandle;
    }
    // Only the last step is checked: the others fail only on a chip that
    // has gone, which the last one then shows.
    device->Reset();
    // A baud of 0 is allowed here and leaves the speed as the reset left it, while SetBaud refuses
    // it.
    if (baud > 0) SetDivisorFor(*device, baud);
    device->SetLineProperty8N1();
    device->SetEventChar(kEventChar, false);
    device->SetErrorChar(kErrorChar, false);
    device->SetTimeouts(kFtdiTimeoutMs, kFtdiTimeoutMs);
    device->SetLatencyTimer(kFtdiLatencyMs);
    device->SetReadChunkSize(kFtdiChunkBytes);
    device->DisableFlowControl();
    device->SetDtr(true);
    if (device->SetRts(true) < 0) {
        m_problem = CableProblem::Failed;
        return LinkErrorInvalidHandle;
    }
    try {
        // The state owns the chip from here on, and the local pointer is empty.
        auto state = std::make_shared<FtdiLinkState>(owner, std::move(device));
        m_state = state;
        m_reader.Start(state, [state] { RunFtdiReader(state); });
    } catch (const std::exception&) {
        m_state.reset();
        m_problem = CableProblem::Failed;
        return LinkErrorInvalidHandle;
    }
    m_Baud = static_cast<int>(baud);
    m_problem = CableProblem::None;
    m_Open = 1;
    Purge();
    SetNotifyMask(0);
    return 0;
}

int CSerialFTDIDirect::Close(int /*afterFailure*/) {
    if (m_Open != 1) return 0;
    m_Open = 0;
    int result = 0;
    // Open sets no waker for this reader, so a stop request is seen once the chip read under way
    // has returned.
    if (m_reader.Finish(kFtdiCloseWaitMs)) {
        std::lock_guard<std::mutex> lock(m_state->DeviceLock());
        m_state->device.reset();
    } else {
        // The late reader holds the chip and releases it when it ends.
        result = LinkErrorWaitTimeout;
    }
    m_state->ClearDataSeen();
    m_state.reset();
    m_Baud = 0;
    return result;
}

int CSerialFTDIDirect::Write(const void* data, int length) {
    if (!m_Open || data == nullptr || length <= 0) return 0;
    // May have to wait for a read the reader has in progress, as both use the same lock.
    std::lock_guard<std::mutex> lock(m_state->DeviceLock());
    const int n = m_state->device->Write(static_cast<const uint8_t*>(data), static_cast<size_t>(length));
    return n > 0 ? n : 0;
}

int CSerialFTDIDirect::Read(void* buffer, unsigned maxLength) {
    if (!m_Open || buffer == nullptr || maxLength == 0) return 0;
    std::lock_guard<std::mutex> lock(m_state->ringMutex);
    const size_t n = m_state->ring.Pop(static_cast<uint8_t*>(buffer), maxLength);
    m_state->consumed += n;
    return static_cast<int>(n);
}

int CSerialFTDIDirect::SetBaud(unsigned baud) {
    int result = LinkErrorInvalidHandle;
    if (m_Open && baud == 0) {
        // FtdiDivisor gives 0 for a baud of 0 as it does for the base speed, so without this check
        // the chip would be switched to the base speed.
        result = LinkErrorInvalidParameter;
    } else if (m_Open) {
        std::lock_guard<std::mutex> lock(m_state->DeviceLock());
        result = SetDivisorFor(*m_state->device, baud) < 0 ? kFtdiIoError : 0;
    }
    // A refused speed leaves m_Baud as it was.
    if (result == 0) m_Baud = static_cast<int>(baud);
    platform::SleepMs(1);
    return result;
}

std::string CSerialFTDIDirect::GetDescription() {
    if (!m_Open) return platform::LoadResString(ids::IDS_NO_LINK_DESCRIPTION);
    // The lock is held over the whole probe, so the reader and Write stand still for both settling
    // pauses and no other chip call comes between the two polls.
    std::lock_guard<std::mutex> lock(m_state->DeviceLock());
    platform::FtdiDevice& device = *m_state->device;
    uint16_t before = 0, after = 0;
    device.SetRts(false);
    platform::SleepMs(kFtdiRtsSettleMs);
    device.PollModemStatus(&before);
    // Raises RTS again, which is both the second half of the probe and the state Open had set.
    device.SetRts(true);
    platform::SleepMs(kFtdiRtsSettleMs);
    if (device.PollModemStatus(&after) < 0) return platform::LoadResString(ids::IDS_NO_LINK_DESCRIPTION);
    const platform::FtdiListing& info = device.Listing();
    // CTS counts as following RTS when exactly its bit was added: 0x60 before and 0x70 after.
    // Whole status words are compared, so the other bits must be the same in both polls.
    return DescribeFtdiCable(info.description, info.serial, after == before + kCtsBit, D2xxDeviceType(device.Chip()));
}

int CSerialFTDIDirect::SetNotifyMask(int mask) {
    if (!m_Open) return 0;
    m_state->SetNotifyMask(mask);
    return 1;
}

void CSerialFTDIDirect::Purge() {
    if (!m_Open) return;
    // The device lock stays held until the ring is cleared, so the reader cannot fetch new bytes
    // from the chip between the two steps.
    std::lock_guard<std::mutex> device(m_state->DeviceLock());
    m_state->device->PurgeReceive();
    std::lock_guard<std::mutex> ring(m_state->ringMutex);
    m_state->ring.Clear();
}
