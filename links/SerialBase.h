#pragma once
// The interface every device link implements, and the result codes the
// links share.
#include <cstdint>
#include <string>

// Failure codes links return (the classic system error numbers).
enum : int {
    LinkErrorFileNotFound = 2,
    LinkErrorAccessDenied = 5,
    LinkErrorInvalidHandle = 6,
    LinkErrorGenFailure = 31,
    LinkErrorInvalidParameter = 87,
    LinkErrorWaitTimeout = 258,
};
// The code for a failed system call's errno.
int LinkErrorFromErrno(int err);

class CSerialBase {
public:
    // Transports close themselves in their destructors.
    virtual ~CSerialBase() = default;
    // Stops the reader and releases the device; 0 when it was not open.
    virtual int Close(int afterFailure) = 0;
    // Bytes written; 0 on failure.
    virtual int Write(const void* data, int length) = 0;
    virtual int WriteChannel(int channel, const void* data, int length);
    // Copies at most maxLength bytes already received; 0 when none.
    virtual int Read(void* buffer, unsigned maxLength) = 0;
    // Read only copies what the link's reader already took in: it never
    // waits for the device, so it may be called without a notice.
    virtual bool ReadNeverWaits() const { return false; }
    virtual int ReadChannel(int channel, void* buffer, unsigned maxLength);
    virtual int SetBaud(unsigned baud) = 0;
    virtual std::string GetDescription();
    virtual std::string GetTypeName() const = 0;
    virtual int SetNotifyMask(int mask) = 0;
    virtual int IsOpen() const = 0;
    virtual void Purge() = 0;
    virtual int IsHighSpeed() const { return 0; }

    int GetBaud(int* out) const;

protected:
    int m_Baud = 0;
};

class CSerialHighSpeedBase : public CSerialBase {
public:
    int IsHighSpeed() const override { return 1; }
    virtual void SetTxSize(unsigned size) = 0;
    // 1 on success.
    virtual int SetHighSpeedMode(bool on) = 0;
};
