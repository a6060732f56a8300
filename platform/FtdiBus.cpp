/*
 * Puts libftdi behind the FtdiBus and FtdiDevice interfaces. List searches for each wanted id with
 * a short-lived context; the bus and address in a listing are what Open later uses to find the
 * chip again. Open makes a context of its own and hands it to a LibftdiDevice, which works through
 * it until the destructor closes and frees it.
 */
#include "platform/FtdiBus.h"

#include <libftdi1/ftdi.h>
#include <libusb-1.0/libusb.h>

#include <algorithm>
#include <climits>
#include <set>
#include <utility>

namespace platform {

namespace {

// A type outside these cases leaves the switch and becomes Unknown.
FtdiChip ChipOf(enum ftdi_chip_type type) {
    switch (type) {
        case TYPE_AM: return FtdiChip::AM;
        case TYPE_BM: return FtdiChip::BM;
        case TYPE_2232C: return FtdiChip::C2232;
        case TYPE_R: return FtdiChip::R232;
        case TYPE_2232H: return FtdiChip::H2232;
        case TYPE_4232H: return FtdiChip::H4232;
        case TYPE_232H: return FtdiChip::H232;
        case TYPE_230X: return FtdiChip::X230;
    }
    return FtdiChip::Unknown;
}

// libftdi takes lengths as int. A larger request is cut to INT_MAX, so the count returned can be
// below what was asked.
int ClampSize(size_t n) { return static_cast<int>(std::min<size_t>(n, INT_MAX)); }

class LibftdiDevice : public FtdiDevice {
public:
    // Takes over ctx, which must already be open; the destructor releases it.
    LibftdiDevice(ftdi_context* ctx, FtdiListing listing) : m_ctx(ctx), m_listing(std::move(listing)) {}
    ~LibftdiDevice() override {
        ftdi_usb_close(m_ctx);
        ftdi_free(m_ctx);
    }

    int Reset() override { return ftdi_usb_reset(m_ctx); }
    int SetLineProperty8N1() override { return ftdi_set_line_property(m_ctx, BITS_8, STOP_BIT_1, NONE); }
    int SetEventChar(uint8_t c, bool enable) override { return ftdi_set_event_char(m_ctx, c, enable ? 1 : 0); }
    int SetErrorChar(uint8_t c, bool enable) override { return ftdi_set_error_char(m_ctx, c, enable ? 1 : 0); }
    // libftdi looks at these fields on each transfer, so new values count from the next call
    // without a request to the chip.
    void SetTimeouts(int readMs, int writeMs) override {
        m_ctx->usb_read_timeout = readMs;
        m_ctx->usb_write_timeout = writeMs;
    }
    int SetLatencyTimer(uint8_t ms) override { return ftdi_set_latency_timer(m_ctx, ms); }
    int SetReadChunkSize(unsigned bytes) override { return ftdi_read_data_set_chunksize(m_ctx, bytes); }
    int DisableFlowControl() override { return ftdi_setflowctrl(m_ctx, SIO_DISABLE_FLOW_CTRL); }
    int SetDtr(bool on) override { return ftdi_setdtr(m_ctx, on ? 1 : 0); }
    int SetRts(bool on) override { return ftdi_setrts(m_ctx, on ? 1 : 0); }
    // Sends the request itself because ftdi_set_baudrate takes a rate and works out its own
    // divisor; here value and index go out unchanged.
    int SetBaudDivisor(uint16_t value, uint16_t index) override {
        if (m_ctx->usb_dev == nullptr) return -1;
        const int r = libusb_control_transfer(m_ctx->usb_dev, FTDI_DEVICE_OUT_REQTYPE, SIO_SET_BAUDRATE_REQUEST,
                                              value, index, nullptr, 0,
                                              static_cast<unsigned>(m_ctx->usb_write_timeout));
        return r < 0 ? r : 0;
    }
    int Read(uint8_t* buffer, size_t max) override { return ftdi_read_data(m_ctx, buffer, ClampSize(max)); }
    int Write(const uint8_t* data, size_t length) override { return ftdi_write_data(m_ctx, data, ClampSize(length)); }
    // Drops the input waiting in the chip and the bytes libftdi has already buffered; output is
    // not touched.
    int PurgeReceive() override { return ftdi_tciflush(m_ctx); }
    int PollModemStatus(uint16_t* status) override {
        unsigned short s = 0;
        const int r = ftdi_poll_modem_status(m_ctx, &s);
        // status is written only on success, so a failed poll leaves the caller's value as it was.
        if (r == 0 && status != nullptr) *status = s;
        return r;
    }
    FtdiChip Chip() const override { return ChipOf(m_ctx->type); }
    const FtdiListing& Listing() const override { return m_listing; }

private:
    ftdi_context* m_ctx;
    FtdiListing m_listing;
};

class LibftdiBus : public FtdiBus {
public:
    std::vector<FtdiListing> List(const std::vector<UsbId>& ids) override {
        std::vector<FtdiListing> found;
        ftdi_context* ctx = ftdi_new();
        if (ctx == nullptr) return found;
        // Keyed by bus and address, so an id given twice does not list its chips twice.
        std::set<std::pair<uint8_t, uint8_t>> seen;
        for (const UsbId& id : ids) {
            // Vendor and product 0 would make libftdi search its own defaults.
            if (id.vendor == 0 && id.product == 0) continue;
            ftdi_device_list* list = nullptr;
            // A failed search skips this id only; the remaining ones are still tried.
            if (ftdi_usb_find_all(ctx, &list, id.vendor, id.product) < 0) continue;
            for (ftdi_device_list* p = list; p != nullptr; p = p->next) {
                FtdiListing l;
                l.id = id;
                l.bus = libusb_get_bus_number(p->dev);
                l.address = libusb_get_device_address(p->dev);
                if (!seen.insert({l.bus, l.address}).second) continue;
                l.accessible = UsbNodeAccessible(l.bus, l.address);
                char maker[128] = {}, description[128] = {}, serial[128] = {};
                // Reading the strings means opening the chip. When that fails the chip is still
                // listed, with empty description and serial.
                if (ftdi_usb_get_strings(ctx, p->dev, maker, sizeof maker, description, sizeof description, serial,
                                         sizeof serial) == 0) {
                    l.description = description;
                    l.serial = serial;
                }
                found.push_back(std::move(l));
            }
            // Also drops the list's device references, so p->dev must not be used after this.
            ftdi_list_free(&list);
        }
        ftdi_free(ctx);
        // Pairs compare the bus first: bus 1 address 9 comes before bus 2 address 3.
        std::sort(found.begin(), found.end(), [](const FtdiListing& a, const FtdiListing& b) {
            return std::pair(a.bus, a.address) < std::pair(b.bus, b.address);
        });
        return found;
    }

    std::unique_ptr<FtdiDevice> Open(const FtdiListing& device, UsbOpenFailure* failure) override {
        UsbOpenFailure why = UsbOpenFailure::Failed;
        std::unique_ptr<FtdiDevice> opened;
        if (ftdi_context* ctx = ftdi_new()) {
            const int r = ftdi_usb_open_bus_addr(ctx, device.bus, device.address);
            if (r == 0) {
                // From here the device owns ctx, which is why only the failure branch frees it.
                opened = std::make_unique<LibftdiDevice>(ctx, device);
                why = UsbOpenFailure::None;
            } else {
                // libftdi returns -3 when no such device is found and -5 when it cannot claim the
                // interface. Access is tested before -5, so a node closed to this user is reported
                // as AccessDenied, not Busy. Other codes stay Failed.
                if (r == -3)
                    why = UsbOpenFailure::NotFound;
                else if (!UsbNodeAccessible(device.bus, device.address))
                    why = UsbOpenFailure::AccessDenied;
                else if (r == -5)
                    why = UsbOpenFailure::Busy;
                ftdi_free(ctx);
            }
        }
        if (failure != nullptr) *failure = why;
        return opened;
    }
};

}  // namespace

FtdiBus& SystemFtdiBus() {
    // Built on first use, once even when threads race for it, and shared by all callers.
    static LibftdiBus bus;
    return bus;
}

}  // namespace platform
