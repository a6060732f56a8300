/*
 * Carries a Bluetooth device's traffic over two local sockets, one for data and one for control
 * text. Open connects both, starts a data watcher and a control reader on one shared BTLinkState,
 * then sends the opening speed. The watcher takes no bytes out of the data pipe: it sees how many
 * wait and notifies the owner, who fetches them with Read. Both threads and the owner's calls
 * share the lost flag, and the consumed count shows the watcher what the owner took during a
 * notice. Close drains and closes the pipes itself only when both threads have ended.
 */
#include "links/SerialBTPipes.h"

#include <algorithm>
#include <atomic>
#include <chrono>
#include <exception>
#include <mutex>

#include "links/BTConnInfo.h"
#include "links/BridgePipe.h"
#include "links/Connection.h"
#include "links/NoticePacer.h"
#include "links/PipeBridgeMessages.h"
#include "links/SerialNotify.h"
#include "platform/Clock.h"

// Held through shared_ptr by the link and by both thread functions, so the pipes outlive a Close
// that gave up waiting for a thread.
struct BTLinkState : ReaderThreadBlock {
    using ReaderThreadBlock::ReaderThreadBlock;
    BridgePipe control;
    BridgePipe data;
    // The control reader's heartbeat answers and the owner's speed lines.
    std::mutex controlWrites;
    // Set by either thread, or by a Read or Write that finds the pipe gone. It stays set for the
    // life of this state; the next Open makes a new one.
    std::atomic<bool> lost{false};
    // Bytes the owner has read, to tell what it left from what came meanwhile.
    std::atomic<uint64_t> consumed{0};
};

namespace {

constexpr uint32_t kUnreadCheckMs = 10;
constexpr uint32_t kDataWriteTimeoutMs = 5000;

bool WriteControl(BTLinkState& s, std::string_view text) {
    // The lock keeps each line whole when a heartbeat answer and a speed line are sent at the same
    // moment from different threads.
    std::lock_guard<std::mutex> lock(s.controlWrites);
    return s.control.WriteText(text);
}

void RunDataWatcher(const std::shared_ptr<BTLinkState>& s) {
    platform::LocalSocket& pipe = s->data.Socket();
    NoticePacer pacer(kBTWatchSliceMs);
    while (!s->StopRequested()) {
        const int mask = s->NotifyMask();
        if (mask == 0) {
            // With no events wanted, waiting bytes go unannounced and the pacer starts afresh once
            // a mask is set.
            pacer.Reset();
            pipe.WaitForWake(kBTWatchSliceMs);
            continue;
        }
        // A pipe with unread bytes stays readable, so WaitReadable would return at once and the
        // loop would spin. After the owner left bytes, the thread therefore waits for a wake or 10
        // ms and then looks at the count.
        const platform::SocketWait w =
            pacer.OwnerLeftBytes() ? pipe.WaitForWake(kUnreadCheckMs) : pipe.WaitReadable(kBTWatchSliceMs);
        if (w == platform::SocketWait::Woken) continue;
        if (w == platform::SocketWait::HungUp || w == platform::SocketWait::Failed) {
            s->lost = true;
            break;
        }
        const long queued = pipe.BytesWaiting();
        if (queued < 0) {
            s->lost = true;
            break;
        }
        if (!pacer.BytesArrived(queued, std::chrono::steady_clock::now())) continue;
        if (!s->DataSeen()) s->SetDataSeen();
        // Taken before the notices, because the owner may call Read while they are being sent.
        // With 40 bytes queued and 30 of them read in that time, the pacer is told 40 and 30.
        const uint64_t consumedBefore = s->consumed;
        if (mask & EV_RXFLAG) s->SendNotify(WM_SERIAL_RXFLAG, 0, queued);
        if ((mask & EV_RXCHAR) && !s->StopRequested()) s->SendNotify(WM_SERIAL_RXCHAR, 0, queued);
        pacer.Notified(queued, s->consumed - consumedBefore, std::chrono::steady_clock::now());
    }
}

// Answers every heartbeat line, also when several arrive together; any
// other control text is dropped.
void RunControlReader(const std::shared_ptr<BTLinkState>& s, const ReaderThreadBlock& block) {
    platform::LocalSocket& pipe = s->control.Socket();
    LineFramer framer(kBridgeLineRoom);
    char chunk[kBridgeLineRoom];
    // The control reader stops on its own block, since the state's stop flag belongs to the data
    // watcher and each thread is finished separately.
    while (!block.StopRequested()) {
        const platform::SocketWait w = pipe.WaitReadable(kBTWatchSliceMs);
        if (w == platform::SocketWait::HungUp || w == platform::SocketWait::Failed) {
            // Without its control pipe the manager has let the device go.
            s->lost = true;
            break;
        }
        if (w != platform::SocketWait::Readable) continue;
        const platform::SocketIo io = pipe.Read(chunk, sizeof chunk);
        framer.Append(std::string_view(chunk, io.bytes));
        while (const std::optional<std::string> line = framer.TakeLine())
            if (*line == kBridgeHeartbeat) WriteControl(*s, kBridgeHeartbeatAck);
    }
}

}  // namespace

CSerialBTPipes::CSerialBTPipes() = default;

CSerialBTPipes::~CSerialBTPipes() { Close(0); }

int CSerialBTPipes::Open(ISerialNotifySink* owner, const std::string& serial, unsigned /*baud*/) {
    if (m_Open) return LinkErrorInvalidHandle;
    const std::string deviceName = "Orbyx Pipes " + serial;
    auto state = std::make_shared<BTLinkState>(owner, deviceName);
    CConnectionBluetooth catalogue;
    CBTConnInfo found;
    // A failure here leaves the members as they were, because m_state is only set further down.
    if (!catalogue.ConnectBySerial(serial, &found, &state->control, &state->data)) return LinkErrorInvalidHandle;
    try {
        // No owner is given: this block serves to stop and wake the control reader, which sends no
        // notices.
        auto control = std::make_shared<ReaderThreadBlock>(nullptr, deviceName);
        BTLinkState* raw = state.get();
        // A shared_ptr to the state inside its own waker would form a cycle and the state would
        // never be freed, hence the plain pointer.
        state->SetWaker([raw] { raw->data.Socket().Wake(); });
        control->SetWaker([raw] { raw->control.Socket().Wake(); });
        m_state = state;
        m_controlBlock = control;
        m_DeviceName = deviceName;
        SetCurrentBTDevice(found);
        m_dataWatcher.Start(state, [state] { RunDataWatcher(state); });
        m_controlReader.Start(control, [state, control] { RunControlReader(state, *control); });
    } catch (const std::exception&) {
        // The watcher may already be running when the control reader fails to start, so it is
        // ended before the state is let go.
        m_dataWatcher.Finish(kBTCloseWaitMs);
        ClearCurrentBTDevice();
        m_state.reset();
        m_controlBlock.reset();
        return LinkErrorInvalidHandle;
    }
    // SetBaud asks for m_state and not for m_Open, so it already works here.
    SetBaud(kBTOpenBaud);
    m_Open = 1;
    // Purge does nothing while m_Open is 0, so it has to follow the assignment. It drops what
    // arrived during the speed change.
    Purge();
    SetNotifyMask(0);
    return 0;
}

int CSerialBTPipes::Close(int /*afterFailure*/) {
    if (m_Open != 1) return 0;
    m_Open = 0;
    ClearCurrentBTDevice();
    const bool watcherEnded = m_dataWatcher.Finish(kBTCloseWaitMs);
    const bool readerEnded = m_controlReader.Finish(kBTCloseWaitMs);
    int result = LinkErrorInvalidHandle;
    if (watcherEnded && readerEnded) {
        m_state->control.Drain();
        m_state->data.Drain();
        m_state->control.Close();
        m_state->data.Close();
        result = 0;
    }
    // Otherwise a late watcher holds the pipes and they close when it ends.
    m_state->ClearDataSeen();
    m_state.reset();
    m_controlBlock.reset();
    m_Baud = 0;
    return result;
}

int CSerialBTPipes::Write(const void* data, int length) {
    if (!m_Open || data == nullptr || length <= 0 || m_state->lost) return 0;
    const platform::SocketIo io = m_state->data.Socket().Write(data, static_cast<size_t>(length), kDataWriteTimeoutMs);
    if (io.lost) m_state->lost = true;
    // All or nothing for the caller: if 60 of 100 bytes went into the pipe before the timeout, the
    // result is 0.
    return io.bytes == static_cast<size_t>(length) ? length : 0;
}

int CSerialBTPipes::Read(void* buffer, unsigned maxLength) {
    if (!m_Open || buffer == nullptr || maxLength == 0) return 0;
    const long queued = m_state->data.Socket().BytesWaiting();
    if (queued <= 0) return 0;
    // Asking for no more than already waits keeps Read from blocking. With 300 bytes queued and
    // room for 100, it takes 100 and leaves 200 for the next call.
    const platform::SocketIo io =
        m_state->data.Socket().Read(buffer, std::min<size_t>(static_cast<size_t>(queued), maxLength));
    if (io.lost) m_state->lost = true;
    m_state->consumed += io.bytes;
    return static_cast<int>(io.bytes);
}

int CSerialBTPipes::SetBaud(unsigned baud) {
    if (!m_state) return 0;
    const std::string line = PipeBaudLine(baud);
    WriteControl(*m_state, line);
    platform::SleepMs(kBTBaudRepeatMs);
    // At 115,200 or below the call blocks for 20 + 500 = 520 ms; above that the line is repeated
    // and it takes 20 + 500 + 500 = 1020 ms.
    if (baud > kBTOpenBaud) {
        platform::SleepMs(kBTBaudSettleMs);
        WriteControl(*m_state, line);
    }
    platform::SleepMs(kBTBaudSettleMs);
    m_Baud = static_cast<int>(baud);
    return 1;
}

std::string CSerialBTPipes::GetDescription() { return "Orbyx Pipe Connection to Bluetooth Device"; }

std::string CSerialBTPipes::GetTypeName() const { return "Orbyx Pipes"; }

int CSerialBTPipes::SetNotifyMask(int mask) {
    if (!m_state) return 0;
    m_state->SetNotifyMask(mask);
    return 1;
}

void CSerialBTPipes::Purge() {
    if (m_Open) m_state->data.Drain();
}

bool CSerialBTPipes::IsLinkLost() const { return m_state && m_state->lost; }
