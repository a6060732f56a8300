/*
 * Runs a serial port as a link: the owner opens, reads, writes and closes, while a reader thread
 * waits on the port and reports arrived bytes and line errors. The reader leaves the bytes in the
 * port's queue, where the owner's Read takes them. Both sides share a ComLinkState with the port,
 * the lost flag and the count of bytes read, so a reader that outlasts Close's wait still has a
 * valid port. Owner calls such as Write and Read do nothing until m_Open is set, which happens
 * after the reader has started.
 */
#include "links/SerialCOM.h"

#include <algorithm>
#include <atomic>
#include <chrono>
#include <exception>

#include "links/NoticePacer.h"
#include "links/SerialNotify.h"
#include "platform/Clock.h"
#include "platform/ComPortMap.h"
#include "platform/Format.h"
#include "platform/SerialPort.h"

struct ComLinkState : ReaderThreadBlock {
    ComLinkState(ISerialNotifySink* owner, std::string name, bool px1)
        : ReaderThreadBlock(owner, std::move(name)), px1(px1) {}
    platform::SerialPort port;
    // Copied from the link, so that the reader thread works from the state alone and never touches
    // the link object.
    const bool px1;
    std::atomic<bool> lost{false};
    // Bytes the owner has read, to tell what it left from what came meanwhile.
    std::atomic<uint64_t> consumed{0};
};

namespace {

// While the owner leaves bytes unread, new arrivals are looked for this often.
constexpr uint32_t kUnreadCheckMs = 10;

void RunComReader(const std::shared_ptr<ComLinkState>& s) {
    platform::SerialPort& port = s->port;
    platform::SerialLineCounts counts;
    // A port that cannot give its line counters still works: errors then stays 0 and no error
    // notices are sent.
    const bool haveCounts = port.GetLineCounts(&counts);
    NoticePacer pacer(kComReaderSliceMs);
    while (!s->StopRequested()) {
        const int mask = s->NotifyMask();
        if (mask == 0) {
            pacer.Reset();
            port.WaitForWake(kComReaderSliceMs);
            continue;
        }
        // Unread bytes would make WaitReadable return at once, again and again. After the owner
        // left some, the thread waits for a wake or 10 ms instead and then compares the count.
        const platform::SerialWait w =
            pacer.OwnerLeftBytes() ? port.WaitForWake(kUnreadCheckMs) : port.WaitReadable(kComReaderSliceMs);
        if (w == platform::SerialWait::Woken) continue;
        if (w == platform::SerialWait::Lost || w == platform::SerialWait::Failed) {
            s->lost = true;
            break;
        }
        const long queued = port.BytesWaiting();
        if (queued < 0) {
            s->lost = true;
            break;
        }
        uint32_t errors = 0;
        platform::SerialLineCounts now;
        if (haveCounts && port.GetLineCounts(&now)) {
            // The new reading becomes the base for the next one, so an error is reported once.
            // Errors counted while the mask was 0 show up in the first reading after a mask is
            // set.
            errors = LineErrorFlags(counts, now);
            counts = now;
        }
        const bool arrived = pacer.BytesArrived(queued, std::chrono::steady_clock::now());
        // A line error passes even when no bytes arrived, so an error notice can go out with
        // queued at 0.
        if (!arrived && errors == 0) continue;
        if (queued > 0 && !s->DataSeen()) s->SetDataSeen();
        const uint64_t consumedBefore = s->consumed;
        for (const ComNotice& n : ComPortNotices(mask, arrived, queued, errors, s->px1)) {
            // Close may begin while a notice is being sent; the rest of the round is then dropped.
            if (s->StopRequested()) break;
            s->SendNotify(n.msg, 0, n.lParam);
        }
        pacer.Notified(queued, s->consumed - consumedBefore, std::chrono::steady_clock::now());
    }
}

}  // namespace

// With both mask bits set, 12 bytes newly queued and a parity error, the list is WM_SERIAL_RXCHAR
// with 12, then WM_SERIAL_ERR with CE_RXPARITY if px1 is set, or with 12 if it is not.
std::vector<ComNotice> ComPortNotices(int mask, bool bytesArrived, long queued, uint32_t lineErrors, bool px1) {
    std::vector<ComNotice> notices;
    if (bytesArrived && (mask & EV_RXCHAR)) notices.push_back({WM_SERIAL_RXCHAR, queued});
    if (lineErrors != 0 && (mask & EV_ERR)) notices.push_back({WM_SERIAL_ERR, px1 ? static_cast<long>(lineErrors) : queued});
    return notices;
}

// Counters are tested for a difference and not for growth, so one that wrapped round still counts
// as changed. How far it moved is lost: three new parity errors and one overrun give CE_RXPARITY |
// CE_OVERRUN.
uint32_t LineErrorFlags(const platform::SerialLineCounts& before, const platform::SerialLineCounts& after) {
    uint32_t flags = 0;
    if (after.bufferOverrun != before.bufferOverrun) flags |= CE_RXOVER;
    if (after.overrun != before.overrun) flags |= CE_OVERRUN;
    if (after.parity != before.parity) flags |= CE_RXPARITY;
    if (after.frame != before.frame) flags |= CE_FRAME;
    if (after.brk != before.brk) flags |= CE_BREAK;
    return flags;
}

CSerialCOM::CSerialCOM() : CSerialCOM(false) {}

CSerialCOM::CSerialCOM(bool px1) : m_px1(px1) {}

CSerialCOM::~CSerialCOM() { Close(0); }

int CSerialCOM::Open(ISerialNotifySink* owner, int port, unsigned baud, int stopBits, int parity) {
    if (m_Open) return LinkErrorAccessDenied;
    m_openFailure = {};
    try {
        const std::string path = platform::ComPortDevice(port);
        if (path.empty()) return LinkErrorFileNotFound;
        m_openFailure.path = path;
        auto state = std::make_shared<ComLinkState>(owner, platform::StrPrintf("COM%d", port), m_px1);
        int err = state->port.Open(path);
        // Each step runs only if those before it gave 0, so err keeps the errno of the first one
        // that failed.
        if (err == 0) err = state->port.Configure(baud, parity, stopBits);
        if (err == 0) err = state->port.SetModemLines(true, true);
        if (err != 0) {
            m_openFailure.err = err;
            return LinkErrorFromErrno(err);
        }
        platform::SerialPort* device = &state->port;
        // The waker is kept in the state that owns the port, so a shared_ptr here would keep that
        // state alive for good.
        state->SetWaker([device] { device->Wake(); });
        m_Baud = static_cast<int>(baud);
        m_state = state;
        m_reader.Start(state, [state] { RunComReader(state); });
    } catch (const std::exception&) {
        m_state.reset();
        m_Baud = 0;
        return LinkErrorGenFailure;
    }
    m_Open = 1;
    m_openFailure = {};
    // Purge and SetNotifyMask both return early while m_Open is 0, so they must come after it is
    // set. Mask 0 keeps the reader silent until the owner asks for events.
    Purge();
    SetNotifyMask(0);
    return 0;
}

int CSerialCOM::Close(int /*afterFailure*/) {
    if (m_Open != 1) return 0;
    m_Open = 0;
    int result = LinkErrorInvalidHandle;
    if (m_state && m_state->port.IsOpen()) {
        // The port may be closed here only after the reader has ended; otherwise it would vanish
        // under a thread still waiting on it.
        if (m_reader.Finish(kComCloseWaitMs)) {
            m_state->port.Close();
            result = 0;
        } else {
            // The late reader holds the port and closes it when it ends.
            result = LinkErrorWaitTimeout;
        }
    }
    if (m_state) m_state->ClearDataSeen();
    m_state.reset();
    m_Baud = 0;
    return result;
}

int CSerialCOM::Write(const void* data, int length) {
    if (!m_Open || data == nullptr || length <= 0) return 0;
    // Ten bytes get 200 + 10 * 50 = 700 ms. The sum is made in 64 bits because 100,000,000 bytes
    // would give 5,000,000,200 ms, which is then capped at UINT32_MAX.
    const uint64_t timeout = kComWriteTimeoutMs + uint64_t{kComWriteTimeoutPerByteMs} * static_cast<uint64_t>(length);
    const platform::SerialIo io =
        m_state->port.Write(data, static_cast<size_t>(length), static_cast<uint32_t>(std::min<uint64_t>(timeout, UINT32_MAX)));
    if (io.lost) m_state->lost = true;
    return static_cast<int>(io.bytes);
}

int CSerialCOM::Read(void* buffer, unsigned maxLength) {
    if (!m_Open || buffer == nullptr || maxLength == 0) return 0;
    const int queued = m_state->port.BytesWaiting();
    if (queued <= 0) return 0;
    // Limited to what already waits, so the read need not sit out its interval for bytes that have
    // not come.
    const size_t want = std::min<size_t>(static_cast<size_t>(queued), maxLength);
    const platform::SerialIo io = m_state->port.Read(buffer, want, kComReadIntervalMs);
    if (io.lost) m_state->lost = true;
    m_state->consumed += io.bytes;
    return static_cast<int>(io.bytes);
}

int CSerialCOM::SetBaud(unsigned baud) {
    int result = LinkErrorInvalidHandle;
    if (m_Open) {
        result = LinkErrorFromErrno(m_state->port.SetBaud(baud));
        // When the port refuses the new speed, m_Baud keeps the old one.
        if (result == 0) m_Baud = static_cast<int>(baud);
    }
    platform::SleepMs(1);
    return result;
}

std::string CSerialCOM::GetTypeName() const { return "Serial COM Port"; }

int CSerialCOM::SetNotifyMask(int mask) {
    if (!m_Open) return 0;
    m_state->SetNotifyMask(mask);
    return 1;
}

void CSerialCOM::Purge() {
    if (m_Open) m_state->port.Purge(true, true);
}

// After Close there is no state left, so a closed link reports false.
bool CSerialCOM::IsLinkLost() const { return m_state && m_state->lost; }

CSerialPX1::CSerialPX1() : CSerialCOM(true) {}

std::string CSerialPX1::GetTypeName() const { return "Serial PX1 Port"; }

bool EnumerateComPorts(std::vector<unsigned>* ports) {
    // A null list skips the lookup and still gives true.
    if (ports == nullptr) return true;
    ports->clear();
    platform::RefreshComPortMap();
    for (int n : platform::PresentComPorts()) {
        if (n >= 1 && n <= platform::kHighestListedComPort) ports->push_back(static_cast<unsigned>(n));
    }
    return true;
}
