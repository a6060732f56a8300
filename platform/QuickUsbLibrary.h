#pragma once
// The QuickUSB module library, which the QuickUSB-based cables need: the
// calls they make, behind an interface of our own. The program opens the
// vendor's shared library at run time; tests put a simulated module behind
// the same interface. Every call returns nonzero on success, as the
// library's own calls do; GetLastError tells why the last one failed.
#include <cstdint>
#include <string>

namespace platform {

using QuickUsbHandle = void*;

// Settings addresses and bits the cables use.
enum : uint16_t {
    kQuickUsbSettingBusControl = 5,   // bit 15: the module is on the bus
    kQuickUsbSettingDataStatus = 7,   // bit 0x200: nothing to fetch
    kQuickUsbSettingChipSpeed = 17,   // high byte the chip revision, low byte 0 = full speed
};
inline constexpr uint16_t kQuickUsbOnBusBit = 0x8000;
inline constexpr uint16_t kQuickUsbNothingToFetch = 0x200;

class QuickUsbLibrary {
public:
    virtual ~QuickUsbLibrary() = default;
    // Module names, each ended by a NUL, the list by a second NUL.
    virtual int FindModules(char* nameList, uint32_t length) = 0;
    virtual int Open(QuickUsbHandle* handle, const char* name) = 0;
    virtual int Close(QuickUsbHandle handle) = 0;
    virtual int SetTimeout(QuickUsbHandle handle, uint32_t ms) = 0;
    virtual int ReadSetting(QuickUsbHandle handle, uint16_t address, uint16_t* value) = 0;
    virtual int WriteSetting(QuickUsbHandle handle, uint16_t address, uint16_t value) = 0;
    virtual int GetStringDescriptor(QuickUsbHandle handle, uint8_t index, char* buffer, uint16_t length) = 0;
    virtual int SetRS232BaudRate(QuickUsbHandle handle, uint32_t baud) = 0;
    virtual int WriteRS232(QuickUsbHandle handle, uint8_t port, const uint8_t* data, uint16_t length) = 0;
    // length: in the room in data, out the bytes read.
    virtual int ReadRS232(QuickUsbHandle handle, uint8_t port, uint8_t* data, uint16_t* length) = 0;
    virtual int GetNumRS232(QuickUsbHandle handle, uint8_t port, uint16_t* count) = 0;
    virtual int FlushRS232(QuickUsbHandle handle, uint8_t port) = 0;
    // length: in the room in data, out the bytes read.
    virtual int ReadData(QuickUsbHandle handle, uint8_t* data, uint32_t* length) = 0;
    virtual int WriteData(QuickUsbHandle handle, const uint8_t* data, uint32_t length) = 0;
    virtual int GetLastError(uint32_t* error) = 0;
};

// The file name the vendor's library is looked for under (through the
// system's library search path).
const char* QuickUsbLibraryName();
// The vendor's library, loaded on first use; null when it cannot be
// loaded, with the loader's reason in why.
QuickUsbLibrary* SystemQuickUsbLibrary(std::string* why = nullptr);

}  // namespace platform
