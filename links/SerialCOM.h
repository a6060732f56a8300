#pragma once
// Links over a COM port (a UART, a USB-serial adapter, a mapped
// pseudo-terminal): CSerialCOM, and its twin CSerialPX1 for the PX1 unit.
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "links/ReaderThreadBlock.h"
#include "links/SerialBase.h"

namespace platform { struct SerialLineCounts; }

// Port settings made by Open.
inline constexpr uint32_t kComReadIntervalMs = 1000;
inline constexpr uint32_t kComWriteTimeoutMs = 200;
inline constexpr uint32_t kComWriteTimeoutPerByteMs = 50;
// The reader re-checks the stop flag and the mask at least this often.
inline constexpr uint32_t kComReaderSliceMs = 100;
inline constexpr uint32_t kComCloseWaitMs = 10000;

struct ComLinkState;

class CSerialCOM : public CSerialBase {
public:
    CSerialCOM();
    ~CSerialCOM() override;

    // 0, or the failure code of the step that failed (2 when no device is
    // mapped to the port number or it is absent, 5 when it is in use).
    // parity and stopBits take 0 for none and one.
    int Open(ISerialNotifySink* owner, int port, unsigned baud, int stopBits, int parity);

    int Close(int afterFailure) override;
    int Write(const void* data, int length) override;
    int Read(void* buffer, unsigned maxLength) override;
    bool ReadNeverWaits() const override { return true; }
    int SetBaud(unsigned baud) override;
    std::string GetTypeName() const override;
    int SetNotifyMask(int mask) override;
    int IsOpen() const override { return m_Open; }
    void Purge() override;

    // True once the device hung up or went away; the reader has ended then
    // and writes fail until the link is closed.
    bool IsLinkLost() const;

    // Why the last Open failed: the device path it tried (empty when none is
    // mapped to the port) and the errno of the failing step (0 when none).
    struct OpenFailure {
        std::string path;
        int err = 0;
    };
    const OpenFailure& LastOpenFailure() const { return m_openFailure; }

protected:
    explicit CSerialCOM(bool px1);

private:
    const bool m_px1;
    int m_Open = 0;
    OpenFailure m_openFailure;
    std::shared_ptr<ComLinkState> m_state;
    ReaderThread m_reader;
};

class CSerialPX1 : public CSerialCOM {
public:
    CSerialPX1();
    std::string GetTypeName() const override;
};

// The COM port numbers present (1 to 255), through the COM port map.
// Always true.
bool EnumerateComPorts(std::vector<unsigned>* ports);

// One notification and its lParam.
struct ComNotice {
    unsigned msg;
    long lParam;
};
// What one receive event sends, in order. The event character is not
// watched, so WM_SERIAL_RXFLAG is never among them.
std::vector<ComNotice> ComPortNotices(int mask, bool bytesArrived, long queued, uint32_t lineErrors, bool px1);
// CE_* flags for the line errors counted between two readings.
uint32_t LineErrorFlags(const platform::SerialLineCounts& before, const platform::SerialLineCounts& after);
