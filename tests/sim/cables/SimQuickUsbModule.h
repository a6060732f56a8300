#pragma once
// A simulated QuickUSB module behind the same interface as the vendor's
// library, with a simulated device behind it. Its firmware is one of two:
// - the second-generation cable: serial port 0 takes the cable's "$KDC,,"
//   control lines (BDR sets the device-side speed, TXS the frame size) and
//   answers each; the data channel carries the device's bytes, received ones
//   in framed blocks (0x80 0x01, two bytes, u32 length, payload);
// - the dual link: serial port 0 is the device's serial line, the data
//   channel its second channel, raw.
// Setting 7 reads "nothing to fetch" (0x200) while no block waits; settings 5
// and 17 are stored. Scripted data blocks, fault injection by call name and
// the module going away are for the tests.
#include <cstdint>
#include <deque>
#include <map>
#include <mutex>
#include <string>
#include <vector>

#include "platform/QuickUsbLibrary.h"
#include "tests/sim/SimulatedDevice.h"
#include "tests/sim/cables/CableWire.h"

namespace sim {

enum class QuickUsbFirmware { Tether2Cable, DualLink };

// One frame as the second-generation cable sends it.
std::string Tether2FrameBytes(const std::string& payload);

class SimQuickUsbModule : public platform::QuickUsbLibrary {
public:
    SimQuickUsbModule(SimulatedDevice* device, QuickUsbFirmware firmware, std::string name = "QUSB-0");
    ~SimQuickUsbModule() override;

    int FindModules(char* nameList, uint32_t length) override;
    int Open(platform::QuickUsbHandle* handle, const char* name) override;
    int Close(platform::QuickUsbHandle handle) override;
    int SetTimeout(platform::QuickUsbHandle handle, uint32_t ms) override;
    int ReadSetting(platform::QuickUsbHandle handle, uint16_t address, uint16_t* value) override;
    int WriteSetting(platform::QuickUsbHandle handle, uint16_t address, uint16_t value) override;
    int GetStringDescriptor(platform::QuickUsbHandle handle, uint8_t index, char* buffer, uint16_t length) override;
    int SetRS232BaudRate(platform::QuickUsbHandle handle, uint32_t baud) override;
    int WriteRS232(platform::QuickUsbHandle handle, uint8_t port, const uint8_t* data, uint16_t length) override;
    int ReadRS232(platform::QuickUsbHandle handle, uint8_t port, uint8_t* data, uint16_t* length) override;
    int GetNumRS232(platform::QuickUsbHandle handle, uint8_t port, uint16_t* count) override;
    int FlushRS232(platform::QuickUsbHandle handle, uint8_t port) override;
    int ReadData(platform::QuickUsbHandle handle, uint8_t* data, uint32_t* length) override;
    int WriteData(platform::QuickUsbHandle handle, const uint8_t* data, uint32_t length) override;
    int GetLastError(uint32_t* error) override;

    // Further names in the module list, after the module's own.
    void AddListedName(const std::string& name);
    void SetDescriptor(const std::string& text);
    void SetSetting(uint16_t address, uint16_t value);
    uint16_t Setting(uint16_t address) const;
    // The next data reads return these bytes, each with its own reported count.
    void QueueDataBlock(const std::string& bytes, uint32_t reportedBytes);
    void QueueDataBlock(const std::string& bytes) { QueueDataBlock(bytes, static_cast<uint32_t>(bytes.size())); }
    // The next times calls to `call` ("ReadData", "WriteData", "ReadSetting",
    // ...) fail; -1 for ever, 0 to stop.
    void FailCall(const std::string& call, int times = -1);
    // The module goes away (every call fails, it is not listed) or comes back.
    void Unplug();
    void Replug();

    // Control lines the second-generation cable took, without CR LF.
    std::vector<std::string> ControlLines() const;
    void ClearControlLines();
    // Setting writes, in order (address, value).
    std::vector<std::pair<uint16_t, uint16_t>> SettingWrites() const;
    // Bytes the host wrote on the data channel.
    std::string DataWritten() const;
    uint32_t Timeout() const;
    int OpenCount() const;
    int OpenHandles() const;
    unsigned SerialBaud() const;
    CableWire& Wire() { return m_wire; }

private:
    bool FailLocked(const char* call);
    bool HandleOkLocked(platform::QuickUsbHandle handle, const char* call);
    void FetchLocked();
    void OnControlLineLocked(const std::string& line);

    mutable std::mutex m_mutex;
    CableWire m_wire;
    const QuickUsbFirmware m_firmware;
    const std::string m_name;
    std::vector<std::string> m_extraNames;
    std::string m_descriptor = "QuickUSB QUSB2 Module v2.15.2";
    std::map<uint16_t, uint16_t> m_settings;
    std::map<std::string, int> m_failures;
    std::deque<std::pair<std::string, uint32_t>> m_scripted;
    uint32_t m_lastError = 0;
    uint32_t m_timeout = 0;
    unsigned m_serialBaud = 0;
    uint16_t m_frameSize = 528;
    bool m_unplugged = false;
    std::vector<uintptr_t> m_handles;
    uintptr_t m_nextHandle = 1;
    int m_opens = 0;
    std::string m_controlIn;      // the cable's control line being received
    std::vector<std::string> m_controlLines;
    std::string m_serialOut;      // serial port 0 bytes for the host
    std::string m_dataOut;        // data channel bytes for the host, not yet framed
    std::string m_dataWritten;
    std::vector<std::pair<uint16_t, uint16_t>> m_settingWrites;
};

}  // namespace sim
