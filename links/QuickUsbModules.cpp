/*
 * Lists the QuickUSB modules and describes an opened one. ListQuickUsbModules has the library fill
 * a fixed buffer, which ParseQuickUsbModuleList cuts into names. QuickUsbModuleDescription reads
 * the product text and the chip speed setting through the handle, and DescribeQuickUsbModule words
 * them without touching the device.
 */
#include "links/QuickUsbModules.h"

#include <cstring>

#include "language/ids.h"
#include "links/SerialBase.h"
#include "platform/StringTable.h"

std::vector<std::string> ParseQuickUsbModuleList(const char* buffer, size_t size) {
    std::vector<std::string> names;
    size_t at = 0;
    // An empty name ends the list: in "A\0B\0\0" the names start at 0 and 2, and the NUL at 4
    // stops the loop.
    while (at < size && buffer[at] != '\0' && names.size() < kQuickUsbMaxModules) {
        const void* nul = std::memchr(buffer + at, '\0', size - at);
        // A last name without a NUL runs to size, and at then passes size and ends the loop.
        const size_t end = nul != nullptr ? static_cast<size_t>(static_cast<const char*>(nul) - buffer) : size;
        names.emplace_back(buffer + at, end - at);
        at = end + 1;
    }
    return names;
}

std::vector<std::string> ListQuickUsbModules(platform::QuickUsbLibrary& lib) {
    char buffer[kQuickUsbListBytes] = {};
    if (lib.FindModules(buffer, sizeof buffer) == 0) return {};
    return ParseQuickUsbModuleList(buffer, sizeof buffer);
}

std::string DescribeQuickUsbModule(const std::string& descriptor, uint16_t chipSpeed) {
    struct Chip { uint8_t revision; const char* name; };
    static constexpr Chip kChips[] = {
        {0, "CY7C68013 Rev A/B (EZ-USB FX2)"},
        {1, "CY7C68013A Rev A (EZ-USB FX2LP)"},
        {2, "CY7C68013 Rev C/D (EZ-USB FX2)"},
        {4, "CY7C68013 Rev E (EZ-USB FX2)"},
    };
    const char* chip = "Unknown";
    // The high byte is the revision and the low byte the speed: 0x0401 gives Rev E at High Speed,
    // while revision 3 stays "Unknown".
    for (const Chip& c : kChips)
        if (c.revision == chipSpeed >> 8) chip = c.name;
    const char* speed = (chipSpeed & 0xFF) == 0 ? "Full Speed (12Mbps)" : "High Speed (480Mbps)";
    return "Description: " + descriptor + "\r\n\r\nVersion: " + chip + "\r\n\r\nSpeed: " + speed;
}

std::string QuickUsbModuleDescription(platform::QuickUsbLibrary& lib, platform::QuickUsbHandle handle) {
    // One char more than the library is told of, so a text of full length still ends in a NUL.
    char text[kQuickUsbDescriptorChars + 1] = {};
    uint16_t chipSpeed = 0;
    if (lib.GetStringDescriptor(handle, kQuickUsbProductDescriptor, text, kQuickUsbDescriptorChars) == 0 ||
        lib.ReadSetting(handle, platform::kQuickUsbSettingChipSpeed, &chipSpeed) == 0)
        return platform::LoadResString(ids::IDS_NO_LINK_DESCRIPTION);
    return DescribeQuickUsbModule(text, chipSpeed);
}
