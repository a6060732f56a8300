/*
 * Reaches USB bulk endpoints through libusb. Open looks up the device by ids and index, picks one
 * bulk endpoint per direction, opens the device, claims the interface and hands the handle to a
 * LibusbPipes, which turns reads and writes into synchronous bulk transfers. One libusb context,
 * created on first use, serves the lookups. FindDevice returns a device with a reference its
 * caller must drop; an open handle keeps its own.
 */
#include "platform/UsbBulkBus.h"

#include <libusb-1.0/libusb.h>

#include <algorithm>
#include <climits>
#include <mutex>

namespace platform {

namespace {

libusb_context* Context() {
    static std::once_flag once;
    static libusb_context* ctx = nullptr;
    // A failed initialisation is not retried: the context stays null and FindDevice then finds no
    // device.
    std::call_once(once, [] {
        if (libusb_init(&ctx) != 0) ctx = nullptr;
    });
    return ctx;
}

UsbTransferStatus StatusOf(int r) {
    switch (r) {
        case 0: return UsbTransferStatus::Done;
        case LIBUSB_ERROR_TIMEOUT: return UsbTransferStatus::Timeout;
        case LIBUSB_ERROR_NO_DEVICE:
        case LIBUSB_ERROR_NOT_FOUND: return UsbTransferStatus::Gone;
        default: return UsbTransferStatus::Failed;
    }
}

UsbLinkSpeed SpeedOf(int s) {
    switch (s) {
        case LIBUSB_SPEED_LOW: return UsbLinkSpeed::Low;
        case LIBUSB_SPEED_FULL: return UsbLinkSpeed::Full;
        case LIBUSB_SPEED_HIGH: return UsbLinkSpeed::High;
        case LIBUSB_SPEED_SUPER: return UsbLinkSpeed::Super;
        case LIBUSB_SPEED_SUPER_PLUS: return UsbLinkSpeed::SuperPlus;
        default: return UsbLinkSpeed::Unknown;
    }
}

// The index-th present device with id, referenced; null when there is none.
libusb_device* FindDevice(const UsbId& id, int index) {
    libusb_context* ctx = Context();
    if (ctx == nullptr || index < 0) return nullptr;
    libusb_device** list = nullptr;
    const ssize_t n = libusb_get_device_list(ctx, &list);
    libusb_device* found = nullptr;
    int seen = 0;
    for (ssize_t i = 0; i < n && found == nullptr; ++i) {
        libusb_device_descriptor d{};
        if (libusb_get_device_descriptor(list[i], &d) != 0) continue;
        if (d.idVendor != id.vendor || d.idProduct != id.product) continue;
        // Only matching devices are counted: with index 1 the first match compares 0 and is passed
        // over, the second compares 1 and is taken. The extra reference keeps the device alive
        // when the list, freed below, drops its own.
        if (seen++ == index) found = libusb_ref_device(list[i]);
    }
    if (list != nullptr) libusb_free_device_list(list, 1);
    return found;
}

// The interface's first bulk endpoint of the direction when wanted is -1,
// else wanted if the interface has it; -1 when there is none.
int BulkEndpoint(libusb_device* dev, int interfaceNumber, bool in, int wanted) {
    libusb_config_descriptor* config = nullptr;
    if (libusb_get_active_config_descriptor(dev, &config) != 0) return -1;
    int result = -1;
    for (int i = 0; i < config->bNumInterfaces && result < 0; ++i) {
        const libusb_interface& itf = config->interface[i];
        for (int a = 0; a < itf.num_altsetting && result < 0; ++a) {
            const libusb_interface_descriptor& alt = itf.altsetting[a];
            // Only alternate setting 0, the default, is considered, as nothing here selects
            // another.
            if (alt.bInterfaceNumber != interfaceNumber || alt.bAlternateSetting != 0) continue;
            for (int e = 0; e < alt.bNumEndpoints; ++e) {
                const libusb_endpoint_descriptor& ep = alt.endpoint[e];
                const bool isIn = (ep.bEndpointAddress & LIBUSB_ENDPOINT_IN) != 0;
                // The low two bits of bmAttributes hold the transfer type, and the top bit of the
                // address the direction: 0x81 is an IN endpoint, 0x02 an OUT one.
                if ((ep.bmAttributes & 0x3) != LIBUSB_TRANSFER_TYPE_BULK || isIn != in) continue;
                if (wanted < 0 || ep.bEndpointAddress == wanted) {
                    result = ep.bEndpointAddress;
                    break;
                }
            }
        }
    }
    libusb_free_config_descriptor(config);
    return result;
}

// libusb takes the length as an int, and a plain cast of a larger size could turn negative. A
// longer request moves at most INT_MAX bytes in one call, which the caller sees from the returned
// byte count.
int ClampSize(size_t n) { return static_cast<int>(std::min<size_t>(n, INT_MAX)); }

// Owns the open handle and the claim on the interface. The destructor gives up both, the claim
// first because releasing it needs the handle.
class LibusbPipes : public UsbBulkPipes {
public:
    LibusbPipes(libusb_device_handle* h, int interfaceNumber, uint8_t in, uint8_t out)
        : m_handle(h), m_interface(interfaceNumber), m_in(in), m_out(out) {}
    ~LibusbPipes() override {
        libusb_release_interface(m_handle, m_interface);
        libusb_close(m_handle);
    }
    UsbTransfer Read(void* buffer, size_t max, uint32_t timeoutMs) override {
        return Transfer(m_in, static_cast<unsigned char*>(buffer), max, timeoutMs);
    }
    UsbTransfer Write(const void* data, size_t length, uint32_t timeoutMs) override {
        // libusb does not write through the pointer of an OUT transfer.
        return Transfer(m_out, static_cast<unsigned char*>(const_cast<void*>(data)), length, timeoutMs);
    }

private:
    UsbTransfer Transfer(uint8_t endpoint, unsigned char* buffer, size_t length, uint32_t timeoutMs) {
        int done = 0;
        const int r = libusb_bulk_transfer(m_handle, endpoint, buffer, ClampSize(length), &done, timeoutMs);
        UsbTransfer t;
        t.status = StatusOf(r);
        // The count is kept on failure too: a timeout after 512 of 1024 bytes gives Timeout with
        // 512, so the caller knows how much has moved.
        t.bytes = done > 0 ? static_cast<size_t>(done) : 0;
        return t;
    }

    libusb_device_handle* m_handle;
    int m_interface;
    uint8_t m_in, m_out;
};

class LibusbBus : public UsbBulkBus {
public:
    std::unique_ptr<UsbBulkPipes> Open(const UsbPipeAddress& address, int index, UsbOpenFailure* failure) override {
        UsbOpenFailure why = UsbOpenFailure::NotFound;
        std::unique_ptr<UsbBulkPipes> pipes;
        if (libusb_device* dev = FindDevice(address.id, index)) {
            // The device exists from here on, so a cause not singled out below is reported as
            // Failed. That includes a missing endpoint, which skips libusb_open.
            why = UsbOpenFailure::Failed;
            const int in = BulkEndpoint(dev, address.interfaceNumber, true, address.readEndpoint);
            const int out = BulkEndpoint(dev, address.interfaceNumber, false, address.writeEndpoint);
            libusb_device_handle* h = nullptr;
            const int r = in < 0 || out < 0 ? LIBUSB_ERROR_NOT_FOUND : libusb_open(dev, &h);
            if (r == LIBUSB_ERROR_ACCESS) why = UsbOpenFailure::AccessDenied;
            if (r == LIBUSB_ERROR_NO_DEVICE) why = UsbOpenFailure::NotFound;
            if (r == 0) {
                // Must come before the claim, which would otherwise fail while a kernel driver
                // holds the interface. The result is ignored, so the claim decides.
                libusb_set_auto_detach_kernel_driver(h, 1);
                const int c = libusb_claim_interface(h, address.interfaceNumber);
                if (c == 0) {
                    pipes = std::make_unique<LibusbPipes>(h, address.interfaceNumber, static_cast<uint8_t>(in),
                                                          static_cast<uint8_t>(out));
                    why = UsbOpenFailure::None;
                } else {
                    if (c == LIBUSB_ERROR_BUSY) why = UsbOpenFailure::Busy;
                    if (c == LIBUSB_ERROR_ACCESS) why = UsbOpenFailure::AccessDenied;
                    libusb_close(h);
                }
            }
            // Drops the lookup's reference on success and failure alike; the pipes stay usable
            // through the handle's own.
            libusb_unref_device(dev);
        }
        if (failure != nullptr) *failure = why;
        return pipes;
    }

    UsbLinkSpeed LinkSpeed(const UsbId& id, int index) override {
        libusb_device* dev = FindDevice(id, index);
        // NotFound means there is no such device, Unknown that it is present but its speed is not
        // one SpeedOf lists.
        if (dev == nullptr) return UsbLinkSpeed::NotFound;
        const UsbLinkSpeed s = SpeedOf(libusb_get_device_speed(dev));
        libusb_unref_device(dev);
        return s;
    }
};

}  // namespace

UsbBulkBus& SystemUsbBulkBus() {
    static LibusbBus bus;
    return bus;
}

}  // namespace platform
