#pragma once
// A USB device reached through one interface's two bulk endpoints (a read
// pipe and a write pipe). The program uses libusb's; tests put a scripted
// device behind the same interface.
//
// Read and Write of one opened pipe pair may run on two threads at once.
#include <cstddef>
#include <cstdint>
#include <memory>

#include "platform/UsbCommon.h"

namespace platform {

struct UsbPipeAddress {
    UsbId id;
    int interfaceNumber = 0;
    // Endpoint addresses (0x81, 0x02); -1 takes the interface's first bulk
    // endpoint of that direction.
    int readEndpoint = -1;
    int writeEndpoint = -1;
};

enum class UsbTransferStatus { Done, Timeout, Gone, Failed };

struct UsbTransfer {
    UsbTransferStatus status = UsbTransferStatus::Failed;
    size_t bytes = 0;  // moved before the status was reached
};

class UsbBulkPipes {
public:
    virtual ~UsbBulkPipes() = default;
    // Waits up to timeoutMs for bytes; max must be a multiple of the
    // endpoint's packet size.
    virtual UsbTransfer Read(void* buffer, size_t max, uint32_t timeoutMs) = 0;
    // Sends length bytes as they stand (no zero-length packet after a
    // full one); a transfer that outlasts timeoutMs is cancelled.
    virtual UsbTransfer Write(const void* data, size_t length, uint32_t timeoutMs) = 0;
};

class UsbBulkBus {
public:
    virtual ~UsbBulkBus() = default;
    // Opens the index-th present device with the address's ids and claims
    // its interface; null on failure, with the reason in failure.
    virtual std::unique_ptr<UsbBulkPipes> Open(const UsbPipeAddress& address, int index, UsbOpenFailure* failure) = 0;
    // The speed of the port the index-th device with these ids sits on.
    virtual UsbLinkSpeed LinkSpeed(const UsbId& id, int index) = 0;
};

// The machine's USB devices, through libusb.
UsbBulkBus& SystemUsbBulkBus();

}  // namespace platform
