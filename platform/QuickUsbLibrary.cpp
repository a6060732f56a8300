/*
 * Opens the vendor's shared library at run time and forwards each interface call to a function
 * pointer looked up by name. SystemQuickUsbLibrary is the way in: it loads on demand, keeps the
 * one loaded object and hands out a pointer it still owns. Load returns an object only when every
 * lookup succeeded, so the forwarding methods call their pointers without testing them. They also
 * bridge types, since the signatures used for the library have unsigned long and non-const
 * pointers where the interface has fixed-width and const ones.
 */
#include "platform/QuickUsbLibrary.h"

#include <dlfcn.h>

#include <memory>
#include <mutex>

namespace platform {

namespace {

// Argument types as the cables use the calls; a build of the library at hand
// must be checked against them before the binding is trusted.
using FindModulesFn = int (*)(char*, unsigned long);
using OpenFn = int (*)(void**, char*);
using CloseFn = int (*)(void*);
using SetTimeoutFn = int (*)(void*, unsigned long);
using ReadSettingFn = int (*)(void*, unsigned short, unsigned short*);
using WriteSettingFn = int (*)(void*, unsigned short, unsigned short);
using GetStringDescriptorFn = int (*)(void*, unsigned char, char*, unsigned short);
using SetRS232BaudRateFn = int (*)(void*, unsigned long);
using WriteRS232Fn = int (*)(void*, unsigned char, unsigned char*, unsigned short);
using ReadRS232Fn = int (*)(void*, unsigned char, unsigned char*, unsigned short*);
using GetNumRS232Fn = int (*)(void*, unsigned char, unsigned short*);
using FlushRS232Fn = int (*)(void*, unsigned char);
using ReadDataFn = int (*)(void*, unsigned char*, unsigned long*);
using WriteDataFn = int (*)(void*, unsigned char*, unsigned long);
using GetLastErrorFn = int (*)(unsigned long*);

// Owns the dlopen handle: the function pointers lead into the library's code and are valid only
// while that handle is open, which is until the destructor runs.
class VendorQuickUsb : public QuickUsbLibrary {
public:
    // Null when the library or one of its calls is missing.
    static std::unique_ptr<VendorQuickUsb> Load(std::string* why) {
        // RTLD_NOW resolves the library's own undefined symbols at once, so an unmet dependency
        // fails here and not in a later call. RTLD_LOCAL keeps its symbols from being used to
        // resolve those of libraries loaded afterwards.
        void* lib = ::dlopen(QuickUsbLibraryName(), RTLD_NOW | RTLD_LOCAL);
        if (lib == nullptr) {
            if (why != nullptr) *why = ::dlerror();
            return nullptr;
        }
        // make_unique cannot reach the private constructor, hence the plain new. From here on q
        // owns lib, so the early return below also closes it.
        auto q = std::unique_ptr<VendorQuickUsb>(new VendorQuickUsb(lib));
        std::string missing;
        q->Bind(q->m_findModules, "QuickUsbFindModules", missing);
        q->Bind(q->m_open, "QuickUsbOpen", missing);
        q->Bind(q->m_close, "QuickUsbClose", missing);
        q->Bind(q->m_setTimeout, "QuickUsbSetTimeout", missing);
        q->Bind(q->m_readSetting, "QuickUsbReadSetting", missing);
        q->Bind(q->m_writeSetting, "QuickUsbWriteSetting", missing);
        q->Bind(q->m_getStringDescriptor, "QuickUsbGetStringDescriptor", missing);
        q->Bind(q->m_setRS232BaudRate, "QuickUsbSetRS232BaudRate", missing);
        q->Bind(q->m_writeRS232, "QuickUsbWriteRS232", missing);
        q->Bind(q->m_readRS232, "QuickUsbReadRS232", missing);
        q->Bind(q->m_getNumRS232, "QuickUsbGetNumRS232", missing);
        q->Bind(q->m_flushRS232, "QuickUsbFlushRS232", missing);
        q->Bind(q->m_readData, "QuickUsbReadData", missing);
        q->Bind(q->m_writeData, "QuickUsbWriteData", missing);
        q->Bind(q->m_getLastError, "QuickUsbGetLastError", missing);
        if (!missing.empty()) {
            // Each missing name carries a leading space, so two of them read "libquickusb.so lacks
            // QuickUsbOpen QuickUsbClose".
            if (why != nullptr) *why = std::string(QuickUsbLibraryName()) + " lacks" + missing;
            return nullptr;
        }
        return q;
    }
    ~VendorQuickUsb() override { ::dlclose(m_lib); }

    int FindModules(char* nameList, uint32_t length) override { return m_findModules(nameList, length); }
    int Open(QuickUsbHandle* handle, const char* name) override {
        // The call takes a writable char*, so it gets a copy of its own; a null name becomes an
        // empty one.
        std::string copy(name != nullptr ? name : "");
        return m_open(handle, copy.data());
    }
    int Close(QuickUsbHandle handle) override { return m_close(handle); }
    int SetTimeout(QuickUsbHandle handle, uint32_t ms) override { return m_setTimeout(handle, ms); }
    int ReadSetting(QuickUsbHandle handle, uint16_t address, uint16_t* value) override {
        // Going through a local allows a null value pointer, and a call that stores nothing gives
        // the caller 0.
        unsigned short v = 0;
        const int r = m_readSetting(handle, address, &v);
        if (value != nullptr) *value = v;
        return r;
    }
    int WriteSetting(QuickUsbHandle handle, uint16_t address, uint16_t value) override {
        return m_writeSetting(handle, address, value);
    }
    int GetStringDescriptor(QuickUsbHandle handle, uint8_t index, char* buffer, uint16_t length) override {
        return m_getStringDescriptor(handle, index, buffer, length);
    }
    int SetRS232BaudRate(QuickUsbHandle handle, uint32_t baud) override { return m_setRS232BaudRate(handle, baud); }
    int WriteRS232(QuickUsbHandle handle, uint8_t port, const uint8_t* data, uint16_t length) override {
        return m_writeRS232(handle, port, const_cast<unsigned char*>(data), length);
    }
    int ReadRS232(QuickUsbHandle handle, uint8_t port, uint8_t* data, uint16_t* length) override {
        // n carries the room in and the byte count out; a null length is passed on as room for 0
        // bytes.
        unsigned short n = length != nullptr ? *length : 0;
        const int r = m_readRS232(handle, port, data, &n);
        if (length != nullptr) *length = n;
        return r;
    }
    int GetNumRS232(QuickUsbHandle handle, uint8_t port, uint16_t* count) override {
        unsigned short n = 0;
        const int r = m_getNumRS232(handle, port, &n);
        if (count != nullptr) *count = n;
        return r;
    }
    int FlushRS232(QuickUsbHandle handle, uint8_t port) override { return m_flushRS232(handle, port); }
    int ReadData(QuickUsbHandle handle, uint8_t* data, uint32_t* length) override {
        // unsigned long has 64 bits on 64-bit Linux, so a call given the caller's uint32_t pointer
        // directly would write 8 bytes into 4. The local takes the full width and the count is
        // narrowed on the way back.
        unsigned long n = length != nullptr ? *length : 0;
        const int r = m_readData(handle, data, &n);
        if (length != nullptr) *length = static_cast<uint32_t>(n);
        return r;
    }
    int WriteData(QuickUsbHandle handle, const uint8_t* data, uint32_t length) override {
        return m_writeData(handle, const_cast<unsigned char*>(data), length);
    }
    int GetLastError(uint32_t* error) override {
        unsigned long e = 0;
        const int r = m_getLastError(&e);
        if (error != nullptr) *error = static_cast<uint32_t>(e);
        return r;
    }

private:
    explicit VendorQuickUsb(void* lib) : m_lib(lib) {}

    // Fn is deduced from the member passed in, so that member's declared type decides the cast.
    // Failures are gathered in missing instead of ending the load, so one attempt reports every
    // absent call.
    template <typename Fn>
    void Bind(Fn& fn, const char* name, std::string& missing) {
        fn = reinterpret_cast<Fn>(::dlsym(m_lib, name));
        if (fn == nullptr) missing += std::string(" ") + name;
    }

    void* m_lib;
    FindModulesFn m_findModules = nullptr;
    OpenFn m_open = nullptr;
    CloseFn m_close = nullptr;
    SetTimeoutFn m_setTimeout = nullptr;
    ReadSettingFn m_readSetting = nullptr;
    WriteSettingFn m_writeSetting = nullptr;
    GetStringDescriptorFn m_getStringDescriptor = nullptr;
    SetRS232BaudRateFn m_setRS232BaudRate = nullptr;
    WriteRS232Fn m_writeRS232 = nullptr;
    ReadRS232Fn m_readRS232 = nullptr;
    GetNumRS232Fn m_getNumRS232 = nullptr;
    FlushRS232Fn m_flushRS232 = nullptr;
    ReadDataFn m_readData = nullptr;
    WriteDataFn m_writeData = nullptr;
    GetLastErrorFn m_getLastError = nullptr;
};

}  // namespace

const char* QuickUsbLibraryName() { return "libquickusb.so"; }

QuickUsbLibrary* SystemQuickUsbLibrary(std::string* why) {
    static std::mutex mutex;
    static std::unique_ptr<VendorQuickUsb> loaded;
    static std::string reason;
    // Held for the load and for the copying of reason, so two threads asking at once cannot load
    // twice. Calls made on the returned object are not under this lock.
    std::lock_guard<std::mutex> lock(mutex);
    // A library installed while the program runs is found on the next open.
    if (!loaded) loaded = VendorQuickUsb::Load(&reason);
    // reason holds the text of the latest failed attempt; on success why is left as it was.
    if (!loaded && why != nullptr) *why = reason;
    return loaded.get();
}

}  // namespace platform
