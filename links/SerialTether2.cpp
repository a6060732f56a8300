/*
 * Carries one byte stream over a QuickUSB module whose bulk channel delivers framed blocks, while
 * the cable's settings go out as text lines on the module's serial port. A reader thread polls for
 * blocks, strips the frame headers in place and leaves the payload in a ring, from which Read
 * takes it. The device lock guards the rings and the library calls made while the reader runs.
 * Open sends the settings before it starts the reader. Close stops the reader first, and after
 * enough fruitless links in a row it also takes the module off the bus and puts it back.
 */
#include "links/SerialTether2.h"

#include <algorithm>
#include <array>
#include <atomic>
#include <chrono>
#include <cinttypes>
#include <cstring>
#include <exception>
#include <mutex>
#include <thread>
#include <vector>

#include "language/ids.h"
#include "links/NoticePacer.h"
#include "links/QuickUsbModules.h"
#include "links/SerialNotify.h"
#include "platform/Clock.h"
#include "platform/Format.h"
#include "platform/StringTable.h"

namespace {

constexpr uint8_t kControlPort = 0;
constexpr uint32_t kBusyIdlePauseMs = 1;
constexpr uint32_t kFullRingPauseMs = 1;

// Shared by all links of the process, so the count survives the destruction of one link and the
// opening of the next.
std::atomic<int> g_failedLinks{0};

// Least significant byte first: 00 01 00 00 gives 256.
uint32_t GetU32(const uint8_t* p) {
    return uint32_t{p[0]} | uint32_t{p[1]} << 8 | uint32_t{p[2]} << 16 | uint32_t{p[3]} << 24;
}

// Reads two bytes, so the caller must first make sure that they are there.
bool IsFrameStart(const uint8_t* p) { return p[0] == 0x80 && p[1] == 0x01; }

// The buffer has room for one frame header in front of the payload. A block is read in whole at
// the start, which puts its first payload where Read looks for it without a copy.
struct Tether2Ring {
    uint32_t length = 0;  // payload bytes not yet read, from kTether2FrameHeader on
    std::vector<uint8_t> bytes = std::vector<uint8_t>(kTether2FrameHeader + kTether2RingPayload);
};

}  // namespace

// Shared by the link and the reader's thread function; whichever lets go last releases it, and a
// module still open is closed then.
struct Tether2LinkState : ReaderThreadBlock {
    Tether2LinkState(ISerialNotifySink* owner, std::string name, platform::QuickUsbLibrary& l,
                     platform::QuickUsbHandle h)
        : ReaderThreadBlock(owner, std::move(name)), lib(l), handle(h) {}
    ~Tether2LinkState() override {
        if (handleOpen) lib.Close(handle);
    }
    // Library calls, the ring indexes and lengths: under DeviceLock().
    platform::QuickUsbLibrary& lib;
    platform::QuickUsbHandle handle;
    // False once ResetModuleOnBus has closed the handle, which keeps the destructor from closing
    // it again.
    bool handleOpen = true;
    std::array<Tether2Ring, kTether2Rings> rings;
    int writeIndex = 0;
    int readIndex = 0;
    std::atomic<uint64_t> consumed{0};
};

namespace {

// Each pass fetches at most one block and then announces what waits at the read index. The owner's
// calls can take the lock between the steps.
void RunTether2Reader(const std::shared_ptr<Tether2LinkState>& s) {
    NoticePacer pacer(kPolledNoticeSliceMs);
    unsigned idlePolls = 0;
    while (!s->StopRequested()) {
        int w;
        uint32_t unread;
        {
            std::lock_guard<std::mutex> lock(s->DeviceLock());
            // Only this thread fills rings and moves writeIndex, so a ring found empty here is
            // still empty when the lock is taken again below.
            w = s->writeIndex;
            unread = s->rings[static_cast<size_t>(w)].length;
        }
        if (unread > 0) {
            // The ring to be filled next is still unread, so fetching stops and the module keeps
            // its data until Read has emptied it.
            s->WaitForChange(kFullRingPauseMs);
        } else {
            bool fetch;
            {
                std::lock_guard<std::mutex> lock(s->DeviceLock());
                uint16_t status = 0;
                // A module that does not answer has nothing to fetch either.
                fetch = s->lib.ReadSetting(s->handle, platform::kQuickUsbSettingDataStatus, &status) != 0 &&
                        (status & platform::kQuickUsbNothingToFetch) == 0;
                if (fetch) {
                    Tether2Ring& ring = s->rings[static_cast<size_t>(w)];
                    uint32_t got = kTether2RingPayload;
                    // A failed read or a rejected block leaves length and writeIndex alone, and
                    // the next fetch uses the same ring again.
                    if (s->lib.ReadData(s->handle, ring.bytes.data(), &got) != 0) {
                        const Tether2Unpacked u = UnpackTether2Block(ring.bytes.data(), std::min(got, kTether2RingPayload));
                        if (u.accepted) {
                            ring.length = u.length;
                            // Moves on even when the accepted block had no payload. Such a ring
                            // stays at length 0, and the read index has to step over it.
                            s->writeIndex = (w + 1) % kTether2Rings;
                        }
                    }
                }
            }
            if (fetch) {
                // Counts as activity even if the read failed or the block was rejected, so the
                // next poll follows without a pause.
                idlePolls = 0;
            } else if (++idlePolls > kTether2BusyIdlePolls) {
                s->WaitForChange(kBusyIdlePauseMs);
            } else {
                std::this_thread::yield();
            }
        }
        int r;
        uint32_t n;
        {
            std::lock_guard<std::mutex> lock(s->DeviceLock());
            r = s->readIndex;
            n = s->rings[static_cast<size_t>(r)].length;
            if (n == 0 && r != w) s->readIndex = (r + 1) % kTether2Rings;
        }
        // Made without the lock, because the owner's handler may call Read while this thread waits
        // for it.
        AnnounceWaiting(*s, pacer, 0, static_cast<long>(n), s->consumed);
    }
}

}  // namespace

// Joins the payloads of all frames in the block into one run behind the first header. With two
// complete frames of 100 and 50 bytes, the 50 are moved down over the second header and length
// becomes 150. A block that is too short or lacks the start bytes is not accepted.
Tether2Unpacked UnpackTether2Block(uint8_t* block, size_t bytesRead) {
    Tether2Unpacked u;
    if (bytesRead < kTether2FrameHeader || !IsFrameStart(block)) return u;
    u.accepted = true;
    const uint32_t first = GetU32(block + 4);
    // An impossible length in the first frame gives an accepted block with length 0, so its
    // contents are dropped.
    if (first > kTether2RingPayload) return u;
    // A frame cut off by the end of the block counts only with the bytes that are present.
    uint32_t total = static_cast<uint32_t>(std::min<size_t>(first, bytesRead - kTether2FrameHeader));
    size_t next = kTether2FrameHeader + total;
    while (next + kTether2FrameHeader <= bytesRead && IsFrameStart(block + next)) {
        const uint32_t length = GetU32(block + next + 4);
        // Added in 64 bits because the length comes from the device: 100 + 0xFFFFFFFF would wrap
        // to 99 in 32 bits and pass the test. Frames joined before this one are kept.
        if (uint64_t{total} + length > kTether2RingPayload) break;
        const uint32_t present =
            static_cast<uint32_t>(std::min<size_t>(length, bytesRead - next - kTether2FrameHeader));
        // Source and target lie only the skipped headers apart and can overlap, which memcpy does
        // not allow.
        std::memmove(block + kTether2FrameHeader + total, block + next + kTether2FrameHeader, present);
        total += present;
        next += kTether2FrameHeader + present;
    }
    u.length = total;
    return u;
}

std::string Tether2BaudLine(uint32_t baud) { return platform::StrPrintf("$KDC,,BDR,%" PRIu32 "\r\n", baud); }

// Only the low 16 bits are sent: 70000 goes out as 4464. A size up to 65535 is sent as given.
std::string Tether2TxSizeLine(unsigned size) {
    return platform::StrPrintf("$KDC,,TXS,%u\r\n", static_cast<unsigned>(static_cast<uint16_t>(size)));
}

std::vector<std::string> Tether2OpenLines(uint32_t baud) {
    return {Tether2BaudLine(baud), platform::StrPrintf("$KDC,,LAT,%" PRIu32 "\r\n", kTether2Latency),
            "$KDC,,CHR,8,78,1\r\n", platform::StrPrintf("$KDC,,TXS,%" PRIu32 "\r\n", kTether2PageTransfer)};
}

CSerialTether2::CSerialTether2(platform::QuickUsbLibrary& lib) : m_lib(lib) {}

CSerialTether2::~CSerialTether2() { Close(0); }

int CSerialTether2::FailedLinkCount() { return g_failedLinks; }

// Each failure after the first check returns LinkErrorInvalidHandle; LastProblem tells a missing
// module from one that failed.
int CSerialTether2::Open(ISerialNotifySink* owner, int index, unsigned baud) {
    if (m_Open) return LinkErrorInvalidHandle;
    m_problem = CableProblem::NotFound;
    const std::vector<std::string> modules = ListQuickUsbModules(m_lib);
    if (modules.empty()) {
        // With no module present, a run of failed links ends and is counted afresh.
        g_failedLinks = 0;
        return LinkErrorInvalidHandle;
    }
    if (index < 0 || static_cast<size_t>(index) >= modules.size()) return LinkErrorInvalidHandle;
    platform::QuickUsbHandle handle = nullptr;
    if (m_lib.Open(&handle, modules[static_cast<size_t>(index)].c_str()) == 0) {
        uint32_t error = 0;
        m_lib.GetLastError(&error);
        m_problem = CableProblem::Failed;
        return LinkErrorInvalidHandle;
    }
    try {
        m_state = std::make_shared<Tether2LinkState>(owner, "Tether2 Device " + std::to_string(index), m_lib, handle);
    } catch (const std::exception&) {
        // No state owns the module yet. From the next step on m_state does, so the later failure
        // path only has to drop it.
        m_lib.Close(handle);
        m_problem = CableProblem::Failed;
        return LinkErrorInvalidHandle;
    }
    m_moduleName = modules[static_cast<size_t>(index)];
    m_lib.SetTimeout(handle, kTether2OpenTimeoutMs);
    m_lib.SetRS232BaudRate(handle, kTether2ControlBaud);
    // SendControlLine needs m_state for its lock and handle but not m_Open, so it can be used
    // before the link counts as open.
    for (const std::string& line : Tether2OpenLines(baud)) SendControlLine(line, kTether2LinePauseMs);
    m_Baud = static_cast<int>(baud);
    platform::SleepMs(kTether2OpenSettleMs);
    try {
        std::shared_ptr<Tether2LinkState> state = m_state;
        m_reader.Start(state, [state] { RunTether2Reader(state); });
    } catch (const std::exception&) {
        m_state.reset();
        m_Baud = 0;
        m_problem = CableProblem::Failed;
        return LinkErrorInvalidHandle;
    }
    m_problem = CableProblem::None;
    // Purge and SetNotifyMask ignore a closed link, so this has to be set first.
    m_Open = 1;
    Purge();
    SetNotifyMask(0);
    return 0;
}

// The lock is held from the write through the pause to the reply, so no other call can come
// between a line and its answer; the reader's polling stands still meanwhile. The reply is read
// only to clear it from the port and is thrown away. With replyOnlyWhenWaiting, the read is
// skipped when the module reports no bytes.
void CSerialTether2::SendControlLine(const std::string& line, uint32_t pauseMs, bool replyOnlyWhenWaiting) {
    std::lock_guard<std::mutex> lock(m_state->DeviceLock());
    m_lib.WriteRS232(m_state->handle, kControlPort, reinterpret_cast<const uint8_t*>(line.data()),
                     static_cast<uint16_t>(line.size()));
    platform::SleepMs(pauseMs);
    if (replyOnlyWhenWaiting) {
        uint16_t waiting = 0;
        if (m_lib.GetNumRS232(m_state->handle, kControlPort, &waiting) == 0 || waiting == 0) return;
    }
    uint8_t reply[kTether2ReplyBytes];
    uint16_t length = sizeof reply;
    m_lib.ReadRS232(m_state->handle, kControlPort, reply, &length);
}

int CSerialTether2::Close(int afterFailure) {
    if (m_Open != 1) return 0;
    m_Open = 0;
    {
        // Released again before Finish, since the reader needs this lock to complete its pass.
        std::lock_guard<std::mutex> lock(m_state->DeviceLock());
        m_lib.SetTimeout(m_state->handle, kTether2CloseTimeoutMs);
    }
    // Counts only a close after a failure on a link that never saw data; any other close ends the
    // run. This must be settled before ResetModuleOnBus, which decides by the count.
    if (afterFailure == 1 && !m_state->DataSeen())
        ++g_failedLinks;
    else
        g_failedLinks = 0;
    const bool ended = m_reader.Finish(kTether2CloseWaitMs);
    // A late reader keeps the module; it is closed when the reader ends.
    if (ended) ResetModuleOnBus();
    m_state.reset();
    m_Baud = 0;
    return ended ? 0 : LinkErrorWaitTimeout;
}

// Expects the reader to have ended and m_state to be still set. Below the threshold it merely
// closes the module.
void CSerialTether2::ResetModuleOnBus() {
    const bool reset = g_failedLinks >= kTether2FailedLinksBeforeReset;
    uint16_t bus = 0;
    if (reset) {
        std::lock_guard<std::mutex> lock(m_state->DeviceLock());
        // The setting is kept so that it can be written back after reopening with its other bits
        // unchanged.
        m_lib.ReadSetting(m_state->handle, platform::kQuickUsbSettingBusControl, &bus);
        m_lib.WriteSetting(m_state->handle, platform::kQuickUsbSettingBusControl,
                           static_cast<uint16_t>(bus & ~platform::kQuickUsbOnBusBit));
        platform::SleepMs(kTether2BusPauseMs);
    }
    {
        std::lock_guard<std::mutex> lock(m_state->DeviceLock());
        m_lib.Close(m_state->handle);
        m_state->handleOpen = false;
    }
    if (!reset) return;
    // Cleared before the reopening, so even if that fails a full run of failures is needed before
    // the next reset.
    g_failedLinks = 0;
    // The old handle is closed by now, so setting the bus bit again takes a fresh one, opened by
    // the name Open stored and closed again at the end.
    platform::QuickUsbHandle again = nullptr;
    if (m_lib.Open(&again, m_moduleName.c_str()) == 0) return;
    m_lib.WriteSetting(again, platform::kQuickUsbSettingBusControl, static_cast<uint16_t>(bus | platform::kQuickUsbOnBusBit));
    platform::SleepMs(kTether2BusPauseMs);
    m_lib.Close(again);
}

// The caller's bytes go out as they are, without a frame header, in a single library call. The
// status is read first, and a module that does not answer gets no data.
int CSerialTether2::Write(const void* data, int length) {
    if (!m_Open || data == nullptr || length <= 0) return 0;
    std::lock_guard<std::mutex> lock(m_state->DeviceLock());
    uint16_t status = 0;
    if (m_lib.ReadSetting(m_state->handle, platform::kQuickUsbSettingDataStatus, &status) == 0 ||
        m_lib.WriteData(m_state->handle, static_cast<const uint8_t*>(data), static_cast<uint32_t>(length)) == 0) {
        uint32_t error = 0;
        m_lib.GetLastError(&error);
        return 0;
    }
    return length;
}

int CSerialTether2::Read(void* buffer, unsigned maxLength) {
    if (!m_Open || buffer == nullptr || maxLength == 0) return 0;
    std::lock_guard<std::mutex> lock(m_state->DeviceLock());
    Tether2Ring& ring = m_state->rings[static_cast<size_t>(m_state->readIndex)];
    if (ring.length == 0) return 0;
    const uint32_t n = std::min<uint32_t>(ring.length, maxLength);
    uint8_t* payload = ring.bytes.data() + kTether2FrameHeader;
    std::memcpy(buffer, payload, n);
    if (n < ring.length) {
        // The rest moves to the front because each Read starts at the same place: of 500 bytes
        // with maxLength 200, 300 stay and readIndex does not move.
        std::memmove(payload, payload + n, ring.length - n);
        ring.length -= n;
    } else {
        ring.length = 0;
        m_state->readIndex = (m_state->readIndex + 1) % kTether2Rings;
    }
    // The reader hands this running total to AnnounceWaiting together with the count still
    // waiting.
    m_state->consumed += n;
    return static_cast<int>(n);
}

int CSerialTether2::SetBaud(unsigned baud) {
    // On a closed link no line is sent and only the rate is recorded.
    if (m_Open) SendControlLine(Tether2BaudLine(baud), kTether2SlowLinePauseMs);
    m_Baud = static_cast<int>(baud);
    platform::SleepMs(1);
    return 0;
}

std::string CSerialTether2::GetDescription() {
    if (!m_Open) return platform::LoadResString(ids::IDS_NO_LINK_DESCRIPTION);
    std::lock_guard<std::mutex> lock(m_state->DeviceLock());
    return QuickUsbModuleDescription(m_lib, m_state->handle);
}

int CSerialTether2::SetNotifyMask(int mask) {
    if (!m_Open) return 0;
    m_state->SetNotifyMask(mask);
    return 1;
}

// Tells the cable to purge; payload already in the rings stays there for Read.
void CSerialTether2::Purge() {
    if (m_Open) SendControlLine(kTether2PurgeLine, kTether2SlowLinePauseMs, true);
}

void CSerialTether2::SetTxSize(unsigned size) {
    if (m_Open) SendControlLine(Tether2TxSizeLine(size), kTether2LinePauseMs);
}
