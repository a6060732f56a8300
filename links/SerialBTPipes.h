#pragma once
// The link to a Bluetooth device through the bridge manager: the device's
// bytes on its data pipe, speed changes and the manager's heartbeats on its
// control pipe. A data watcher tells the owner about received bytes; a
// control reader answers the heartbeats while the link is open.
#include <cstdint>
#include <memory>
#include <string>

#include "links/ReaderThreadBlock.h"
#include "links/SerialBase.h"

inline constexpr uint32_t kBTCloseWaitMs = 10000;
// The watchers look at their pipes at least this often.
inline constexpr uint32_t kBTWatchSliceMs = 100;
// Pauses of a speed change: the manager's own, and the time the device takes.
inline constexpr uint32_t kBTBaudRepeatMs = 20;
inline constexpr uint32_t kBTBaudSettleMs = 500;
inline constexpr uint32_t kBTOpenBaud = 115200;

struct BTLinkState;

class CSerialBTPipes : public CSerialBase {
public:
    CSerialBTPipes();
    ~CSerialBTPipes() override;

    // 0, or 6 when no listed device reports serial or its pipes cannot be
    // had. The link always starts at 115,200 bit/s, whatever baud says; the
    // owner changes the speed later.
    int Open(ISerialNotifySink* owner, const std::string& serial, unsigned baud);

    int Close(int afterFailure) override;
    int Write(const void* data, int length) override;
    int Read(void* buffer, unsigned maxLength) override;
    bool ReadNeverWaits() const override { return true; }
    // Tells the manager the speed (twice above 115,200) and waits for the
    // device to follow, about half a second or one; returns 1.
    int SetBaud(unsigned baud) override;
    std::string GetDescription() override;
    std::string GetTypeName() const override;
    int SetNotifyMask(int mask) override;
    int IsOpen() const override { return m_Open; }
    void Purge() override;

    // True once the manager closed the data pipe; writes fail from then on.
    bool IsLinkLost() const;
    const std::string& DeviceName() const { return m_DeviceName; }

private:
    int m_Open = 0;
    std::string m_DeviceName;
    std::shared_ptr<BTLinkState> m_state;
    std::shared_ptr<ReaderThreadBlock> m_controlBlock;
    ReaderThread m_dataWatcher;
    ReaderThread m_controlReader;
};
