/*
 * Runs one link over the shared driver from two sides: a reader thread that peeks at the length of
 * the next frame, and the owner's calls, which take it. Both read under DeviceLock(), so a peek
 * and a take cannot mix up the frame stream. Open claims the driver, opens it and starts the
 * reader. From then on the reader is the one that closes and releases the driver, after its loop
 * ends, so Close only lets a waiting poll go and waits for the thread.
 */
#include "links/SerialTether3.h"

#include <algorithm>
#include <atomic>
#include <chrono>
#include <exception>
#include <mutex>

#include "language/ids.h"
#include "links/NoticePacer.h"
#include "links/SerialNotify.h"
#include "platform/Clock.h"
#include "platform/StringTable.h"

struct Tether3LinkState : ReaderThreadBlock {
    Tether3LinkState(ISerialNotifySink* owner, std::string name, TetherDriver& d)
        : ReaderThreadBlock(owner, std::move(name)), driver(d) {}
    // Reply frames are taken under DeviceLock(), by one thread at a time.
    TetherDriver& driver;
    // Payload bytes handed out by Read. It is added to under DeviceLock() but given to
    // AnnounceWaiting outside it, hence atomic.
    std::atomic<uint64_t> consumed{0};
};

namespace {

// Lets a poll that waits in the pipe go, so that the caller gets the lock
// at once instead of after the poll's time-out.
class PollInterruption {
public:
    explicit PollInterruption(TetherDriver& driver) : m_pipe(driver.Pipe()) { m_pipe.BeginInterruption(); }
    ~PollInterruption() { m_pipe.EndInterruption(); }
    PollInterruption(const PollInterruption&) = delete;
    PollInterruption& operator=(const PollInterruption&) = delete;

private:
    UsbPipeDevice& m_pipe;
};

void RunTether3Reader(const std::shared_ptr<Tether3LinkState>& s) {
    NoticePacer pacer(kPolledNoticeSliceMs);
    while (!s->StopRequested()) {
        uint16_t waiting = 0;
        int r;
        {
            std::lock_guard<std::mutex> lock(s->DeviceLock());
            // A null buffer with room 0 leaves a frame that has payload in place: for 20 waiting
            // bytes this gives TetherTooSmall and waiting = 20, and the owner's Read can still
            // take them.
            r = s->driver.Read(nullptr, &waiting);
        }
        if (r == TetherOk) continue;  // an empty frame was taken; more may follow
        if (r != TetherTooSmall || waiting == 0) {
            pacer.Reset();
            s->WaitForChange(kTether3IdlePollMs);
            continue;
        }
        if (!AnnounceWaiting(*s, pacer, 0, waiting, s->consumed))
            s->WaitForChange(kTether3IdlePollMs);
    }
    // The claim goes last: a new link that gets it must find the driver already closed, or this
    // Close would shut the new link's pipes.
    std::lock_guard<std::mutex> lock(s->DeviceLock());
    s->driver.Close();
    s->driver.Release();
}

}  // namespace

CSerialTether3::CSerialTether3(std::optional<platform::UsbPipeAddress> address, TetherDriver& driver)
    : m_address(std::move(address)), m_driver(driver) {}

CSerialTether3::~CSerialTether3() { Close(0); }

int CSerialTether3::Open(ISerialNotifySink* owner, int index, unsigned baud) {
    if (m_Open) return LinkErrorInvalidHandle;
    if (!m_address) {
        m_problem = CableProblem::IdsNotSet;
        return LinkErrorInvalidHandle;
    }
    if (!m_driver.TryClaim()) {
        // The reader of the previous link has not let the driver go yet.
        m_problem = CableProblem::Busy;
        return LinkErrorInvalidHandle;
    }
    m_driver.SetReadTimeout(kTether3ReadTimeoutMs);
    m_driver.SetWriteTimeout(kTether3WriteTimeoutMs);
    if (m_driver.Open(*m_address, index) != TetherOk) {
        m_problem = m_driver.LastProblem();
        // No reader exists yet to release the claim, so each failure before the thread runs must
        // do it here.
        m_driver.Release();
        return LinkErrorInvalidHandle;
    }
    m_driver.SetBaudRate(baud);
    m_Baud = static_cast<int>(baud);
    m_driver.SetOption15(kTether3Option15);
    m_driver.SetOption11(kTether3Option11);
    m_driver.SetHighSpeedMode(false);
    m_driver.SetOption9(true);
    platform::SleepMs(kTether3OpenSettleMs);
    try {
        // The thread's lambda holds its own reference to the state, so the lock and counter
        // outlive m_state if Close gives up waiting.
        auto state = std::make_shared<Tether3LinkState>(owner, "Tether3 Device " + std::to_string(index), m_driver);
        m_state = state;
        m_reader.Start(state, [state] { RunTether3Reader(state); });
    } catch (const std::exception&) {
        m_state.reset();
        m_driver.Close();
        m_driver.Release();
        m_Baud = 0;
        m_problem = CableProblem::Failed;
        return LinkErrorInvalidHandle;
    }
    m_problem = CableProblem::None;
    // Must come before the next two calls, which do nothing while m_Open is 0.
    m_Open = 1;
    Purge();
    SetNotifyMask(0);
    return 0;
}

// After a time-out the reader may still hold the driver; until it releases it, a new Open reports
// CableProblem::Busy.
int CSerialTether3::Close(int /*afterFailure*/) {
    if (m_Open != 1) return 0;
    m_Open = 0;
    bool ended;
    {
        PollInterruption letGo(m_driver);
        ended = m_reader.Finish(kTether3CloseWaitMs);
    }
    m_state.reset();
    return ended ? 0 : LinkErrorWaitTimeout;
}

// All or nothing for the caller: 1000 bytes go out as frames of 504 and 496, and if the second
// fails the result is 0 although the first was sent.
int CSerialTether3::Write(const void* data, int length) {
    if (!m_Open || data == nullptr || length <= 0) return 0;
    return m_driver.Write(data, static_cast<size_t>(length)) == TetherOk ? length : 0;
}

int CSerialTether3::Read(void* buffer, unsigned maxLength) {
    if (!m_Open || buffer == nullptr || maxLength == 0) return 0;
    // The driver counts room in 16 bits, so a request for 70000 is cut to 65535 rather than
    // wrapping to 4464. If the frame is larger than the room, Read returns 0 and the frame stays
    // waiting.
    uint16_t length = static_cast<uint16_t>(std::min<unsigned>(maxLength, kTetherMaxReplyLength));
    std::lock_guard<std::mutex> lock(m_state->DeviceLock());
    if (m_driver.Read(buffer, &length) != TetherOk) return 0;
    m_state->consumed += length;
    return length;
}

int CSerialTether3::SetBaud(unsigned baud) {
    const int r = m_Open ? m_driver.SetBaudRate(baud) : TetherFailure;
    m_Baud = static_cast<int>(baud);
    platform::SleepMs(1);
    return r;
}

std::string CSerialTether3::GetDescription() {
    if (!m_Open) return platform::LoadResString(ids::IDS_NO_LINK_DESCRIPTION);
    return "Description: Tether3 Device\r\n\r\nFW: " + m_driver.GetFirmwareVersion() +
           "\r\nHW: " + m_driver.GetHardwareVersion();
}

int CSerialTether3::SetNotifyMask(int mask) {
    if (!m_Open) return 0;
    m_state->SetNotifyMask(mask);
    return 1;
}

void CSerialTether3::Purge() {
    if (!m_Open) return;
    // Before the lock, since the poll being let go is what holds it. Destruction runs in reverse,
    // so polls may wait again only after the lock is free.
    PollInterruption letGo(m_driver);
    std::lock_guard<std::mutex> lock(m_state->DeviceLock());
    m_driver.Purge();
}

void CSerialTether3::SetTxSize(unsigned size) {
    if (m_Open) m_driver.SetTxSize(static_cast<uint16_t>(size));
}

int CSerialTether3::SetHighSpeedMode(bool on) {
    return m_Open && m_driver.SetHighSpeedMode(on) == TetherOk ? 1 : 0;
}
