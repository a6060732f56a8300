#pragma once
// A device reached through a QuickUSB module on two channels at once: the
// module's serial port carries the command lines and their replies
// (channels 0 and 1), its bulk data channel large blocks (channel 2).
// Serial replies are announced by a posted notice, one outstanding until
// the owner's next serial Read; data blocks by a notice the reader waits
// on, as on every other link.
#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "links/CableAdvice.h"
#include "links/ReaderThreadBlock.h"
#include "links/SerialBase.h"
#include "platform/QuickUsbLibrary.h"

inline constexpr int kDualSerialSlots = 128;
inline constexpr uint16_t kDualSlotBytes = 128;
inline constexpr uint8_t kDualSlotFiller = '*';
inline constexpr int kDualDataRings = 8;
inline constexpr int kDualDataRingBytes = 270336;
inline constexpr int kDualDefaultReadSize = 4224;
inline constexpr uint32_t kDualModuleTimeoutMs = 1000;
inline constexpr uint32_t kDualCloseWaitMs = 10000;
inline constexpr uint32_t kDualPauseMs = 14;
inline constexpr unsigned kDualBusyIdlePolls = 50000;

enum : int { DualSerialChannel = 1, DualDataChannel = 2 };

// The size every data-channel read asks for, kept within a ring.
int ClampDualReadSize(int bytes);

// The serial channel's slots and its one outstanding notice. Not
// thread-safe: the link guards it with its lock.
class DualSerialSlots {
public:
    DualSerialSlots();
    bool WriteSlotFree() const;
    // One read of the module's port (1 to 128 bytes) into the write slot.
    void Store(const uint8_t* data, uint16_t n);
    // What to post now, and the length it announces: nothing while a notice
    // is outstanding or the read slot is empty; once posted, a notice is
    // outstanding until the next Read.
    std::vector<unsigned> TakeNotices(int mask, uint32_t* length);
    // Bytes from the read slot; ends the outstanding notice in every case.
    size_t Read(uint8_t* out, size_t max);
    void Clear();
    bool NoticeOutstanding() const { return m_posted; }

private:
    struct Slot {
        uint32_t length = 0;
        uint8_t bytes[kDualSlotBytes];
    };
    std::vector<Slot> m_slots;
    int m_write = 0;
    int m_read = 0;
    bool m_posted = false;
};

struct DualLinkState;

class CSerialQuickUSBDual : public CSerialBase {
public:
    explicit CSerialQuickUSBDual(platform::QuickUsbLibrary& lib);
    ~CSerialQuickUSBDual() override;

    // 0; 1 when no module is present or it cannot be opened; 6 when its
    // serial speed cannot be set.
    int Open(ISerialNotifySink* owner, int index, unsigned baud);
    CableProblem LastProblem() const { return m_problem; }

    int Close(int afterFailure) override;
    int Write(const void* data, int length) override;
    int WriteChannel(int channel, const void* data, int length) override;
    int Read(void* buffer, unsigned maxLength) override;
    int ReadChannel(int channel, void* buffer, unsigned maxLength) override;
    int SetBaud(unsigned baud) override;
    std::string GetDescription() override;
    std::string GetTypeName() const override { return "QuickUSBDual"; }
    int SetNotifyMask(int mask) override;
    int IsOpen() const override { return m_Open; }
    void Purge() override;

    void SetDataReadSize(int bytes);
    void EnableSerialPolling(int on);

private:
    platform::QuickUsbLibrary& m_lib;
    int m_Open = 0;
    CableProblem m_problem = CableProblem::None;
    std::shared_ptr<DualLinkState> m_state;
    ReaderThread m_reader;
};
