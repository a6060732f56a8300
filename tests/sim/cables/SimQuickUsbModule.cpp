/*
 * Answers the QuickUSB library's calls from memory and from a CableWire, with results of 1 for
 * success and 0 for failure. Calls on an open module pass HandleOkLocked first, except Close,
 * which only looks up the handle. Bytes from the device are moved off the wire into m_serialOut or
 * m_dataOut when the host reads or asks what is waiting, and stay there until fetched. The
 * firmware decides which of the two channels is the device's serial line. Methods ending in Locked
 * expect m_mutex to be held.
 */
#include "tests/sim/cables/SimQuickUsbModule.h"

#include <algorithm>
#include <cstring>

#include "platform/Format.h"

namespace sim {

namespace {

// Codes for GetLastError: the first for a refused or injected failure, the second for a handle
// call on a module that is gone. Open gives the first in both cases.
constexpr uint32_t kErrorFailed = 7;
constexpr uint32_t kErrorGone = 2;
constexpr size_t kFrameHeader = 8;

// Takes decimal digits only: "115200" passes, while an empty text, a sign or a space fails. After
// a failure out may hold a partial value (12 for "12x"), so use it only when the result is true.
bool ParseNumber(const std::string& text, unsigned long& out) {
    if (text.empty()) return false;
    out = 0;
    for (char c : text) {
        if (c < '0' || c > '9') return false;
        out = out * 10 + static_cast<unsigned long>(c - '0');
    }
    return true;
}

}  // namespace

std::string Tether2FrameBytes(const std::string& payload) {
    // Built from single characters because a string literal would end at the first zero byte. The
    // length follows with its low byte first: 528 (0x210) becomes 10 02 00 00. The header must
    // stay kFrameHeader bytes long, as ReadData counts on it.
    std::string f = {'\x80', '\x01', '\0', '\0'};
    const uint32_t n = static_cast<uint32_t>(payload.size());
    for (int i = 0; i < 4; ++i) f.push_back(static_cast<char>((n >> (8 * i)) & 0xFF));
    return f + payload;
}

SimQuickUsbModule::SimQuickUsbModule(SimulatedDevice* device, QuickUsbFirmware firmware, std::string name)
    : m_wire(device), m_firmware(firmware), m_name(std::move(name)) {
    m_settings[platform::kQuickUsbSettingBusControl] = platform::kQuickUsbOnBusBit;
    m_settings[platform::kQuickUsbSettingChipSpeed] = 0x0101;  // FX2LP at high speed
}

SimQuickUsbModule::~SimQuickUsbModule() = default;

// A positive count is used up by one per failure, a negative one never runs out, and 0 lets calls
// pass. After FailCall("ReadData", 2) two reads fail and the third works.
bool SimQuickUsbModule::FailLocked(const char* call) {
    auto it = m_failures.find(call);
    if (it == m_failures.end() || it->second == 0) return false;
    if (it->second > 0) --it->second;
    m_lastError = kErrorFailed;
    return true;
}

// The injected failure is tested last, so a call on a missing module or with an unknown handle
// doesn't use up one of the counted failures.
bool SimQuickUsbModule::HandleOkLocked(platform::QuickUsbHandle handle, const char* call) {
    if (m_unplugged || m_wire.Unplugged()) {
        m_lastError = kErrorGone;
        return false;
    }
    const auto h = reinterpret_cast<uintptr_t>(handle);
    if (std::find(m_handles.begin(), m_handles.end(), h) == m_handles.end()) {
        m_lastError = kErrorFailed;
        return false;
    }
    return !FailLocked(call);
}

// Appends, so bytes left from an earlier fetch keep their place in front. The cable's data comes
// from the serial line and depends on the speeds matching; the dual link's comes from channel 2,
// which has no speed.
void SimQuickUsbModule::FetchLocked() {
    if (m_firmware == QuickUsbFirmware::Tether2Cable)
        m_dataOut += m_wire.FromDevice();
    else
        m_dataOut += m_wire.FromDeviceChannel(2);
}

int SimQuickUsbModule::FindModules(char* nameList, uint32_t length) {
    std::lock_guard<std::mutex> lock(m_mutex);
    if (length > 0) std::memset(nameList, 0, length);
    if (FailLocked("FindModules") || m_unplugged || m_wire.Unplugged()) return 0;
    std::string list;
    // Each name ends in a zero byte and one more ends the list: "QUSB-0" alone takes 8 bytes. A
    // longer list is cut to the buffer, and its last byte is forced to zero. Names added by
    // AddListedName appear here, but Open accepts only m_name.
    for (const std::string& n : {m_name}) list += n + '\0';
    for (const std::string& n : m_extraNames) list += n + '\0';
    list += '\0';
    std::memcpy(nameList, list.data(), std::min<size_t>(list.size(), length));
    if (length > 0) nameList[length - 1] = '\0';
    return 1;
}

int SimQuickUsbModule::Open(platform::QuickUsbHandle* handle, const char* name) {
    std::lock_guard<std::mutex> lock(m_mutex);
    if (FailLocked("Open") || m_unplugged || m_wire.Unplugged() || name == nullptr || m_name != name) {
        m_lastError = kErrorFailed;
        return 0;
    }
    // Numbers start at 1, so a handle is never null, and are not reused, so one from before a
    // Replug stays invalid. Several handles can be open at once.
    const uintptr_t h = m_nextHandle++;
    m_handles.push_back(h);
    ++m_opens;
    *handle = reinterpret_cast<platform::QuickUsbHandle>(h);
    return 1;
}

// Works on an unplugged module too, so a host can clean up after a loss. A second Close of the
// same handle returns 0.
int SimQuickUsbModule::Close(platform::QuickUsbHandle handle) {
    std::lock_guard<std::mutex> lock(m_mutex);
    auto it = std::find(m_handles.begin(), m_handles.end(), reinterpret_cast<uintptr_t>(handle));
    if (it == m_handles.end()) return 0;
    m_handles.erase(it);
    return 1;
}

int SimQuickUsbModule::SetTimeout(platform::QuickUsbHandle handle, uint32_t ms) {
    std::lock_guard<std::mutex> lock(m_mutex);
    if (!HandleOkLocked(handle, "SetTimeout")) return 0;
    m_timeout = ms;
    return 1;
}

int SimQuickUsbModule::ReadSetting(platform::QuickUsbHandle handle, uint16_t address, uint16_t* value) {
    std::lock_guard<std::mutex> lock(m_mutex);
    if (!HandleOkLocked(handle, "ReadSetting")) return 0;
    if (address == platform::kQuickUsbSettingDataStatus) {
        // The status is worked out on each read, never taken from m_settings. Fetching here loses
        // nothing: the bytes wait in m_dataOut for ReadData. A scripted block counts as waiting
        // even if it is empty.
        FetchLocked();
        *value = m_scripted.empty() && m_dataOut.empty() ? platform::kQuickUsbNothingToFetch : 0;
    } else {
        *value = m_settings[address];
    }
    return 1;
}

int SimQuickUsbModule::WriteSetting(platform::QuickUsbHandle handle, uint16_t address, uint16_t value) {
    std::lock_guard<std::mutex> lock(m_mutex);
    if (!HandleOkLocked(handle, "WriteSetting")) return 0;
    m_settings[address] = value;
    m_settingWrites.emplace_back(address, value);
    return 1;
}

int SimQuickUsbModule::GetStringDescriptor(platform::QuickUsbHandle handle, uint8_t index, char* buffer,
                                           uint16_t length) {
    std::lock_guard<std::mutex> lock(m_mutex);
    // A length of 0 must be refused before the subtraction below, which would wrap to a huge size.
    // The length includes the closing zero, so 8 leaves room for 7 characters.
    if (!HandleOkLocked(handle, "GetStringDescriptor") || index != 2 || length == 0) return 0;
    const size_t n = std::min<size_t>(m_descriptor.size(), length - 1u);
    std::memcpy(buffer, m_descriptor.data(), n);
    buffer[n] = '\0';
    return 1;
}

int SimQuickUsbModule::SetRS232BaudRate(platform::QuickUsbHandle handle, uint32_t baud) {
    std::lock_guard<std::mutex> lock(m_mutex);
    if (!HandleOkLocked(handle, "SetRS232BaudRate")) return 0;
    m_serialBaud = baud;
    // With the cable firmware the rate is only remembered, because there the device-side speed
    // comes from the BDR control line.
    if (m_firmware == QuickUsbFirmware::DualLink) m_wire.SetHostBaud(baud);
    return 1;
}

void SimQuickUsbModule::OnControlLineLocked(const std::string& line) {
    m_controlLines.push_back(line);
    const std::string kPrefix = "$KDC,,";
    if (line.rfind(kPrefix, 0) != 0) return;
    const std::string command = line.substr(kPrefix.size(), 3);
    // In "$KDC,,BDR,115200" the command is at 6 to 8, a comma at 9 and the value from 10 on. The
    // size check keeps substr from throwing on a line without a value.
    const std::string value = line.size() > kPrefix.size() + 4 ? line.substr(kPrefix.size() + 4) : std::string();
    unsigned long n = 0;
    if (command == "BDR" && ParseNumber(value, n)) m_wire.SetHostBaud(static_cast<unsigned>(n));
    // 0 is ignored because ReadData would then fill its block with empty frames and carry no data.
    // Larger values are capped to fit the 16-bit field.
    if (command == "TXS" && ParseNumber(value, n) && n > 0) m_frameSize = static_cast<uint16_t>(std::min(n, 65535ul));
    // Any line with the prefix is acknowledged, also when its command is unknown or its number
    // can't be read; nothing else changes then.
    m_serialOut += "$KDC,ACK," + command + "\r\n";
}

int SimQuickUsbModule::WriteRS232(platform::QuickUsbHandle handle, uint8_t port, const uint8_t* data, uint16_t length) {
    std::unique_lock<std::mutex> lock(m_mutex);
    if (!HandleOkLocked(handle, "WriteRS232") || port != 0) return 0;
    const std::string bytes(reinterpret_cast<const char*>(data), length);
    if (m_firmware == QuickUsbFirmware::DualLink) {
        // Fed without the module's lock: a speed change calls back into the wire.
        lock.unlock();
        m_wire.ToDevice(bytes);
        return 1;
    }
    m_controlIn += bytes;
    // A line may arrive in pieces and one write may hold several. "$KDC,,TX" waits in m_controlIn
    // until "S,256" and CR LF complete it.
    for (size_t end; (end = m_controlIn.find("\r\n")) != std::string::npos;) {
        OnControlLineLocked(m_controlIn.substr(0, end));
        m_controlIn.erase(0, end + 2);
    }
    return 1;
}

int SimQuickUsbModule::ReadRS232(platform::QuickUsbHandle handle, uint8_t port, uint8_t* data, uint16_t* length) {
    std::lock_guard<std::mutex> lock(m_mutex);
    if (!HandleOkLocked(handle, "ReadRS232") || port != 0) return 0;
    if (m_firmware == QuickUsbFirmware::DualLink) m_serialOut += m_wire.FromDevice();
    // On entry *length is the room in data, on return the bytes copied. What doesn't fit stays for
    // the next read.
    const size_t n = std::min<size_t>(*length, m_serialOut.size());
    std::memcpy(data, m_serialOut.data(), n);
    m_serialOut.erase(0, n);
    *length = static_cast<uint16_t>(n);
    return 1;
}

int SimQuickUsbModule::GetNumRS232(platform::QuickUsbHandle handle, uint8_t port, uint16_t* count) {
    std::lock_guard<std::mutex> lock(m_mutex);
    if (!HandleOkLocked(handle, "GetNumRS232") || port != 0) return 0;
    // Takes in what the device has sent, so the count covers bytes a following ReadRS232 will
    // find. They are kept in m_serialOut, not consumed.
    if (m_firmware == QuickUsbFirmware::DualLink) m_serialOut += m_wire.FromDevice();
    *count = static_cast<uint16_t>(std::min<size_t>(m_serialOut.size(), 0xFFFF));
    return 1;
}

int SimQuickUsbModule::FlushRS232(platform::QuickUsbHandle handle, uint8_t port) {
    std::lock_guard<std::mutex> lock(m_mutex);
    if (!HandleOkLocked(handle, "FlushRS232") || port != 0) return 0;
    // Drops only what the module has already taken in; output still waiting on the wire comes with
    // a later read.
    m_serialOut.clear();
    return 1;
}

int SimQuickUsbModule::ReadData(platform::QuickUsbHandle handle, uint8_t* data, uint32_t* length) {
    std::lock_guard<std::mutex> lock(m_mutex);
    if (!HandleOkLocked(handle, "ReadData")) return 0;
    const uint32_t room = *length;
    if (!m_scripted.empty()) {
        const auto [bytes, reported] = m_scripted.front();
        m_scripted.pop_front();
        // The reported count is separate from the bytes copied: "abc" queued with 10 copies 3
        // bytes and reports 10 if there is room. Device output is left alone while scripted blocks
        // remain.
        std::memcpy(data, bytes.data(), std::min<size_t>(bytes.size(), room));
        *length = std::min(reported, room);
        return 1;
    }
    FetchLocked();
    std::string block;
    if (m_firmware == QuickUsbFirmware::DualLink) {
        block = m_dataOut.substr(0, room);
        m_dataOut.erase(0, block.size());
    } else {
        // Goes on only while a header and at least one payload byte fit, which also keeps the
        // subtraction below from wrapping. With 1200 bytes waiting, frames of 528 and room for
        // 1024, the first frame takes 528 and the second 480; the block is then full and 192 bytes
        // wait for the next read.
        while (!m_dataOut.empty() && block.size() + kFrameHeader < room) {
            const size_t piece = std::min<size_t>({m_dataOut.size(), m_frameSize, room - block.size() - kFrameHeader});
            block += Tether2FrameBytes(m_dataOut.substr(0, piece));
            m_dataOut.erase(0, piece);
        }
    }
    std::memcpy(data, block.data(), block.size());
    *length = static_cast<uint32_t>(block.size());
    return 1;
}

int SimQuickUsbModule::WriteData(platform::QuickUsbHandle handle, const uint8_t* data, uint32_t length) {
    std::unique_lock<std::mutex> lock(m_mutex);
    if (!HandleOkLocked(handle, "WriteData")) return 0;
    const std::string bytes(reinterpret_cast<const char*>(data), length);
    // Recorded for both firmwares and before the wire sees the bytes, so DataWritten() includes
    // those lost to a speed mismatch. Only the cable passes them on to the device.
    m_dataWritten += bytes;
    if (m_firmware == QuickUsbFirmware::Tether2Cable) {
        // Released for the same reason as in WriteRS232.
        lock.unlock();
        m_wire.ToDevice(bytes);
    }
    return 1;
}

int SimQuickUsbModule::GetLastError(uint32_t* error) {
    std::lock_guard<std::mutex> lock(m_mutex);
    *error = m_lastError;
    return 1;
}

void SimQuickUsbModule::AddListedName(const std::string& name) {
    std::lock_guard<std::mutex> lock(m_mutex);
    m_extraNames.push_back(name);
}

void SimQuickUsbModule::SetDescriptor(const std::string& text) {
    std::lock_guard<std::mutex> lock(m_mutex);
    m_descriptor = text;
}

void SimQuickUsbModule::SetSetting(uint16_t address, uint16_t value) {
    std::lock_guard<std::mutex> lock(m_mutex);
    // Unlike WriteSetting, leaves no entry in SettingWrites(), so a test can prepare values
    // without disturbing that log.
    m_settings[address] = value;
}

uint16_t SimQuickUsbModule::Setting(uint16_t address) const {
    std::lock_guard<std::mutex> lock(m_mutex);
    // Looks up with find because operator[] would insert a missing address and can't be used in a
    // const method.
    auto it = m_settings.find(address);
    return it == m_settings.end() ? 0 : it->second;
}

void SimQuickUsbModule::QueueDataBlock(const std::string& bytes, uint32_t reportedBytes) {
    std::lock_guard<std::mutex> lock(m_mutex);
    m_scripted.emplace_back(bytes, reportedBytes);
}

void SimQuickUsbModule::FailCall(const std::string& call, int times) {
    std::lock_guard<std::mutex> lock(m_mutex);
    // The name must match the text the method passes to FailLocked; another name has no effect. A
    // new count replaces what was left of the old one.
    m_failures[call] = times;
}

void SimQuickUsbModule::Unplug() {
    m_wire.Unplug();
    std::lock_guard<std::mutex> lock(m_mutex);
    m_unplugged = true;
}

void SimQuickUsbModule::Replug() {
    m_wire.Replug();
    std::lock_guard<std::mutex> lock(m_mutex);
    m_unplugged = false;
    // Makes the host open the module again, as its old handles are now unknown. Settings, injected
    // failures and scripted blocks survive.
    m_handles.clear();
    m_dataOut.clear();
    m_serialOut.clear();
}

std::vector<std::string> SimQuickUsbModule::ControlLines() const {
    std::lock_guard<std::mutex> lock(m_mutex);
    return m_controlLines;
}

void SimQuickUsbModule::ClearControlLines() {
    std::lock_guard<std::mutex> lock(m_mutex);
    m_controlLines.clear();
}

std::vector<std::pair<uint16_t, uint16_t>> SimQuickUsbModule::SettingWrites() const {
    std::lock_guard<std::mutex> lock(m_mutex);
    return m_settingWrites;
}

std::string SimQuickUsbModule::DataWritten() const {
    std::lock_guard<std::mutex> lock(m_mutex);
    return m_dataWritten;
}

uint32_t SimQuickUsbModule::Timeout() const {
    std::lock_guard<std::mutex> lock(m_mutex);
    return m_timeout;
}

int SimQuickUsbModule::OpenCount() const {
    std::lock_guard<std::mutex> lock(m_mutex);
    return m_opens;
}

int SimQuickUsbModule::OpenHandles() const {
    std::lock_guard<std::mutex> lock(m_mutex);
    // Unplug leaves handles in the list, so they count here until Close or Replug removes them.
    return static_cast<int>(m_handles.size());
}

unsigned SimQuickUsbModule::SerialBaud() const {
    std::lock_guard<std::mutex> lock(m_mutex);
    return m_serialBaud;
}

}  // namespace sim
