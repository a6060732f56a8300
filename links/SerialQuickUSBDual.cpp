/*
 * Serves two byte streams of one QuickUSB module: a reader thread polls the serial port and the
 * bulk data channel in turn, storing serial bytes in small slots and data blocks in large rings,
 * which the owner's reads then empty. Slots, rings and the library calls made while the reader
 * runs are guarded by the shared state's device lock. A length of zero marks a slot or ring as
 * free, so a full one holds the reader back instead of being overwritten. Calls on a closed link
 * reach no module, and Close ends the reader before it closes the module.
 */
#include "links/SerialQuickUSBDual.h"

#include <algorithm>
#include <array>
#include <atomic>
#include <chrono>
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
#include "platform/StringTable.h"

namespace {

constexpr uint8_t kSerialPort = 0;

// A flat buffer whose unread bytes start at index 0. It is allocated at full size, so the eight
// together take 2,162,688 bytes and a larger read size needs no new memory later.
struct DataRing {
    uint32_t length = 0;
    std::vector<uint8_t> bytes = std::vector<uint8_t>(kDualDataRingBytes);
};

}  // namespace

// Held by the link and by the reader's thread function together, so a reader that outlasts Close
// still has valid memory and an open module. The library is held by reference and must outlive
// both.
struct DualLinkState : ReaderThreadBlock {
    DualLinkState(ISerialNotifySink* owner, std::string name, platform::QuickUsbLibrary& l, platform::QuickUsbHandle h)
        : ReaderThreadBlock(owner, std::move(name)), lib(l), handle(h) {}
    // Closes the module when Close could not: after a wait that timed out, or when starting the
    // reader failed.
    ~DualLinkState() override {
        if (handleOpen) lib.Close(handle);
    }
    // Library calls, indexes, lengths and flags: under DeviceLock().
    platform::QuickUsbLibrary& lib;
    platform::QuickUsbHandle handle;
    // Cleared once Close has closed the module, so that the destructor does not close it a second
    // time.
    bool handleOpen = true;
    DualSerialSlots serial;
    std::array<DataRing, kDualDataRings> data;
    int dataWrite = 0;
    int dataRead = 0;
    int dataReadSize = kDualDefaultReadSize;
    bool serialPolling = true;
    bool dataPolling = true;
    // Data-channel bytes the owner has taken; serial reads are not counted. Atomic because the
    // reader passes it on without holding the lock.
    std::atomic<uint64_t> consumed{0};
};

namespace {

// One pass serves the serial port, then the data channel, then announces waiting data. The lock is
// taken anew for each step so that the owner's reads and writes can get in between.
void RunDualReader(const std::shared_ptr<DualLinkState>& s) {
    NoticePacer pacer(kPolledNoticeSliceMs);
    bool dataPending = false;
    unsigned idlePolls = 0;
    while (!s->StopRequested()) {
        bool pause = false;
        {
            std::lock_guard<std::mutex> lock(s->DeviceLock());
            if (s->serialPolling) {
                // While the write slot is still occupied the port is not read, because Store would
                // drop the bytes.
                if (s->serial.WriteSlotFree()) {
                    uint16_t waiting = 0;
                    if (s->lib.GetNumRS232(s->handle, kSerialPort, &waiting) != 0 && waiting > 0) {
                        uint8_t bytes[kDualSlotBytes];
                        uint16_t n = std::min<uint16_t>(waiting, kDualSlotBytes);
                        if (s->lib.ReadRS232(s->handle, kSerialPort, bytes, &n) != 0 && n > 0)
                            s->serial.Store(bytes, std::min<uint16_t>(n, kDualSlotBytes));
                    }
                } else {
                    // With the slots full and, as of the last pass, the data rings full too, only
                    // the owner can make progress possible, so the thread rests. If the rings had
                    // room, it goes on for the data channel's sake.
                    pause = dataPending;
                }
            }
        }
        if (pause) s->WaitForChange(kDualPauseMs);

        {
            std::lock_guard<std::mutex> lock(s->DeviceLock());
            uint32_t length = 0;
            // Runs with serial polling off as well, so replies already stored are still announced.
            const std::vector<unsigned> notices = s->serial.TakeNotices(s->NotifyMask(), &length);
            for (unsigned msg : notices) s->PostNotify(msg, DualSerialChannel, static_cast<long>(length));
        }
        std::this_thread::yield();

        int w;
        bool idle = false;
        {
            std::lock_guard<std::mutex> lock(s->DeviceLock());
            w = s->dataWrite;
            DataRing& ring = s->data[static_cast<size_t>(w)];
            if (!s->dataPolling) {
            } else if (ring.length > 0) {
                // The owner has not yet emptied this ring, so nothing more is fetched until it
                // has.
                dataPending = true;
            } else {
                dataPending = false;
                uint16_t status = 0;
                // A status read that fails counts as nothing to fetch.
                const bool nothing = s->lib.ReadSetting(s->handle, platform::kQuickUsbSettingDataStatus, &status) == 0 ||
                                     (status & platform::kQuickUsbNothingToFetch) != 0;
                if (nothing) {
                    // The first 50,000 empty polls in a row run without a pause; from the 50,001st
                    // on, each is followed by one, until the status shows a block again.
                    idle = ++idlePolls > kDualBusyIdlePolls;
                } else {
                    idlePolls = 0;
                    // Goes in as the size wanted and comes back as the size received. The result
                    // is capped at the request, which ClampDualReadSize keeps within the buffer.
                    uint32_t got = static_cast<uint32_t>(s->dataReadSize);
                    // A failed or empty read leaves the ring where it was.
                    if (s->lib.ReadData(s->handle, ring.bytes.data(), &got) != 0 && got > 0) {
                        ring.length = std::min<uint32_t>(got, static_cast<uint32_t>(s->dataReadSize));
                        s->dataWrite = (w + 1) % kDualDataRings;
                    }
                }
            }
        }
        if (idle) s->WaitForChange(kDualPauseMs);

        uint32_t n;
        {
            std::lock_guard<std::mutex> lock(s->DeviceLock());
            const int r = s->dataRead;
            n = s->data[static_cast<size_t>(r)].length;
            if (n == 0 && r != w) s->dataRead = (r + 1) % kDualDataRings;
        }
        // The lock must be free here: the reader waits for the owner's handler, and a handler that
        // calls ReadChannel needs the same lock.
        AnnounceWaiting(*s, pacer, DualDataChannel, static_cast<long>(n), s->consumed);
    }
}

}  // namespace

// For example, 0 becomes 1 and 300000 becomes 270336.
int ClampDualReadSize(int bytes) { return std::clamp(bytes, 1, kDualDataRingBytes); }

DualSerialSlots::DualSerialSlots() : m_slots(kDualSerialSlots) {}

bool DualSerialSlots::WriteSlotFree() const { return m_slots[static_cast<size_t>(m_write)].length == 0; }

// Stores nothing when n is 0 or the slot is occupied. A 5-byte reply is followed by 123 filler
// bytes; length stays 5, so Read does not hand out the filler.
void DualSerialSlots::Store(const uint8_t* data, uint16_t n) {
    Slot& slot = m_slots[static_cast<size_t>(m_write)];
    n = std::min(n, kDualSlotBytes);
    if (n == 0 || slot.length != 0) return;
    std::memcpy(slot.bytes, data, n);
    std::memset(slot.bytes + n, kDualSlotFiller, kDualSlotBytes - n);
    slot.length = n;
    m_write = (m_write + 1) % kDualSerialSlots;
}

// A mask with neither receive bit leaves the notice unposted, so the same slot is announced once a
// bit is set. length is written only when the read slot holds bytes and no notice is outstanding.
std::vector<unsigned> DualSerialSlots::TakeNotices(int mask, uint32_t* length) {
    std::vector<unsigned> notices;
    const Slot& slot = m_slots[static_cast<size_t>(m_read)];
    if (slot.length == 0) {
        if (m_read != m_write) m_read = (m_read + 1) % kDualSerialSlots;
        return notices;
    }
    if (m_posted) return notices;
    if (mask & EV_RXFLAG) notices.push_back(WM_SERIAL_RXFLAG);
    if (mask & EV_RXCHAR) notices.push_back(WM_SERIAL_RXCHAR);
    if (!notices.empty()) m_posted = true;
    if (length != nullptr) *length = slot.length;
    return notices;
}

// Takes from one slot at most. With 100 bytes stored and max 30, the other 70 move to the front
// and the slot stays current; as the notice has ended, TakeNotices then announces those 70.
size_t DualSerialSlots::Read(uint8_t* out, size_t max) {
    m_posted = false;
    Slot& slot = m_slots[static_cast<size_t>(m_read)];
    const size_t n = std::min<size_t>(slot.length, max);
    if (n == 0) return 0;
    std::memcpy(out, slot.bytes, n);
    if (n < slot.length) {
        std::memmove(slot.bytes, slot.bytes + n, slot.length - n);
        slot.length -= static_cast<uint32_t>(n);
    } else {
        slot.length = 0;
        m_read = (m_read + 1) % kDualSerialSlots;
    }
    return n;
}

void DualSerialSlots::Clear() {
    for (Slot& s : m_slots) s.length = 0;
    m_write = 0;
    m_read = 0;
    // If this stayed set, the next reply would go unannounced until the owner happened to read.
    m_posted = false;
}

CSerialQuickUSBDual::CSerialQuickUSBDual(platform::QuickUsbLibrary& lib) : m_lib(lib) {}

CSerialQuickUSBDual::~CSerialQuickUSBDual() { Close(0); }

// index counts through the list ListQuickUsbModules returns at this moment. A link that is already
// open is refused and left as it is.
int CSerialQuickUSBDual::Open(ISerialNotifySink* owner, int index, unsigned baud) {
    if (m_Open) return LinkErrorInvalidHandle;
    m_problem = CableProblem::NotFound;
    const std::vector<std::string> modules = ListQuickUsbModules(m_lib);
    if (index < 0 || static_cast<size_t>(index) >= modules.size()) return 1;
    const std::string& name = modules[static_cast<size_t>(index)];
    platform::QuickUsbHandle handle = nullptr;
    if (m_lib.Open(&handle, name.c_str()) == 0) {
        m_problem = CableProblem::Failed;
        return 1;
    }
    m_lib.SetTimeout(handle, kDualModuleTimeoutMs);
    if (m_lib.SetRS232BaudRate(handle, baud) == 0) {
        uint32_t error = 0;
        m_lib.GetLastError(&error);
        // No state owns the module yet, so it has to be closed by hand.
        m_lib.Close(handle);
        m_problem = CableProblem::Failed;
        return LinkErrorInvalidHandle;
    }
    try {
        auto state = std::make_shared<DualLinkState>(owner, name, m_lib, handle);
        m_state = state;
        m_reader.Start(state, [state] { RunDualReader(state); });
    } catch (const std::exception&) {
        // Without m_state the allocation failed and nothing else would close the module. With it,
        // the reader's start failed, and dropping the state closes the module; closing here too
        // would do so twice.
        if (!m_state) m_lib.Close(handle);
        m_state.reset();
        m_problem = CableProblem::Failed;
        return LinkErrorInvalidHandle;
    }
    m_Baud = static_cast<int>(baud);
    m_problem = CableProblem::None;
    // Must come before the next two calls, which do nothing on a closed link. The reader is
    // already running, so Purge also drops whatever it has stored since it started.
    m_Open = 1;
    Purge();
    SetNotifyMask(0);
    return 0;
}

int CSerialQuickUSBDual::Close(int /*afterFailure*/) {
    if (m_Open != 1) return 0;
    m_Open = 0;
    // Called without the lock, which the reader needs to complete its pass. If the wait times out,
    // the module stays open for the reader and the result is LinkErrorWaitTimeout.
    const bool ended = m_reader.Finish(kDualCloseWaitMs);
    if (ended) {
        std::lock_guard<std::mutex> lock(m_state->DeviceLock());
        m_lib.Close(m_state->handle);
        m_state->handleOpen = false;
    }
    m_state->ClearDataSeen();
    m_state.reset();
    m_Baud = 0;
    return ended ? 0 : LinkErrorWaitTimeout;
}

int CSerialQuickUSBDual::Write(const void* data, int length) {
    if (!m_Open || data == nullptr || length <= 0) return 0;
    const auto* p = static_cast<const uint8_t*>(data);
    std::lock_guard<std::mutex> lock(m_state->DeviceLock());
    for (int done = 0; done < length;) {
        // The library takes a 16-bit count: 70000 bytes go out as 65535 and then 4465. The lock is
        // kept across the pieces so that no other write comes between them. If a later piece fails
        // the result is 0, although earlier ones were sent.
        const uint16_t piece = static_cast<uint16_t>(std::min(length - done, 0xFFFF));
        if (m_lib.WriteRS232(m_state->handle, kSerialPort, p + done, piece) == 0) return 0;
        done += piece;
    }
    return length;
}

int CSerialQuickUSBDual::WriteChannel(int channel, const void* data, int length) {
    if (channel == 0 || channel == DualSerialChannel) return Write(data, length);
    if (channel != DualDataChannel || !m_Open || data == nullptr || length <= 0) return 0;
    std::lock_guard<std::mutex> lock(m_state->DeviceLock());
    uint16_t status = 0;
    // Only whether the module answers matters here; the status value is not looked at. Without an
    // answer nothing is sent.
    if (m_lib.ReadSetting(m_state->handle, platform::kQuickUsbSettingDataStatus, &status) == 0) return 0;
    if (m_lib.WriteData(m_state->handle, static_cast<const uint8_t*>(data), static_cast<uint32_t>(length)) == 0) return 0;
    return length;
}

int CSerialQuickUSBDual::Read(void* buffer, unsigned maxLength) {
    if (!m_Open || buffer == nullptr) return 0;
    std::lock_guard<std::mutex> lock(m_state->DeviceLock());
    return static_cast<int>(m_state->serial.Read(static_cast<uint8_t*>(buffer), maxLength));
}

// Returns bytes from one ring at most, so a short result does not mean that no more is waiting.
// From a 4224-byte block, a maxLength of 4096 leaves 128 bytes at the front for the next call.
int CSerialQuickUSBDual::ReadChannel(int channel, void* buffer, unsigned maxLength) {
    if (channel == 0 || channel == DualSerialChannel) return Read(buffer, maxLength);
    if (channel != DualDataChannel || !m_Open || buffer == nullptr || maxLength == 0) return 0;
    std::lock_guard<std::mutex> lock(m_state->DeviceLock());
    DataRing& ring = m_state->data[static_cast<size_t>(m_state->dataRead)];
    const uint32_t n = std::min<uint32_t>(ring.length, maxLength);
    if (n == 0) return 0;
    std::memcpy(buffer, ring.bytes.data(), n);
    if (n < ring.length) {
        std::memmove(ring.bytes.data(), ring.bytes.data() + n, ring.length - n);
        ring.length -= n;
    } else {
        ring.length = 0;
        m_state->dataRead = (m_state->dataRead + 1) % kDualDataRings;
    }
    m_state->consumed += n;
    return static_cast<int>(n);
}

int CSerialQuickUSBDual::SetBaud(unsigned baud) {
    int result = LinkErrorInvalidHandle;
    if (m_Open) {
        std::lock_guard<std::mutex> lock(m_state->DeviceLock());
        if (m_lib.SetRS232BaudRate(m_state->handle, baud) != 0) {
            result = 0;
        } else {
            uint32_t error = 0;
            m_lib.GetLastError(&error);
            // An error code of 0 is replaced, since returning it would look like success.
            result = error != 0 ? static_cast<int>(error) : LinkErrorGenFailure;
        }
    }
    if (result == 0) m_Baud = static_cast<int>(baud);
    platform::SleepMs(1);
    return result;
}

std::string CSerialQuickUSBDual::GetDescription() {
    if (!m_Open) return platform::LoadResString(ids::IDS_NO_LINK_DESCRIPTION);
    std::lock_guard<std::mutex> lock(m_state->DeviceLock());
    return QuickUsbModuleDescription(m_lib, m_state->handle);
}

int CSerialQuickUSBDual::SetNotifyMask(int mask) {
    if (!m_Open) return 0;
    m_state->SetNotifyMask(mask);
    return 1;
}

// Empties the serial channel on both sides, slots and module; blocks in the data rings stay.
void CSerialQuickUSBDual::Purge() {
    if (!m_Open) return;
    std::lock_guard<std::mutex> lock(m_state->DeviceLock());
    m_state->serial.Clear();
    m_lib.FlushRS232(m_state->handle, kSerialPort);
}

void CSerialQuickUSBDual::SetDataReadSize(int bytes) {
    if (!m_Open) return;
    std::lock_guard<std::mutex> lock(m_state->DeviceLock());
    // Takes effect with the reader's next fetch; blocks already stored keep their lengths.
    m_state->dataReadSize = ClampDualReadSize(bytes);
}

// Turning polling off leaves unread replies in the module; those already in slots can still be
// read.
void CSerialQuickUSBDual::EnableSerialPolling(int on) {
    if (!m_Open) return;
    std::lock_guard<std::mutex> lock(m_state->DeviceLock());
    m_state->serialPolling = on != 0;
}
