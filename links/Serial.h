#pragma once
// The main window's one link: holds at most one open transport, owns it and
// forwards every operation to it.
#include <memory>
#include <string>

#include "links/SerialBase.h"

// Pause after each byte of a paced write.
inline constexpr uint32_t kPacedWriteGapMs = 14;

class CSerial {
public:
    CSerial() = default;
    virtual ~CSerial();
    CSerial(const CSerial&) = delete;
    CSerial& operator=(const CSerial&) = delete;

    // 6 (nothing kept, the link deleted) when link is null or not open; else
    // takes it and returns 0. A link still attached is closed first.
    int Attach(std::unique_ptr<CSerialBase> link);
    // 6 when nothing is attached; else the transport's Close, after which it
    // is deleted.
    int Close(int afterFailure);
    int IsOpen() const;
    int Write(const void* data, int length);
    // One byte per write with a pause after each; stops at the first byte
    // that fails. The bytes written.
    int WritePaced(const void* data, unsigned length);
    int Read(void* buffer, unsigned maxLength);
    bool ReadNeverWaits() const { return m_link && m_link->ReadNeverWaits(); }
    int ReadChannel(int channel, void* buffer, unsigned maxLength);
    int SetBaud(unsigned baud);
    int SetNotifyMask(int mask);
    int IsHighSpeed() const;
    int GetBaud(int* out) const;
    void Purge();
    std::string GetDescription();
    CSerialBase* GetLink() const { return m_link.get(); }

private:
    std::unique_ptr<CSerialBase> m_link;
};
