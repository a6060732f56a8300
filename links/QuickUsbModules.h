#pragma once
// What the two QuickUSB-based links share: the module list and the
// description of an opened module.
#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

#include "platform/QuickUsbLibrary.h"

inline constexpr size_t kQuickUsbListBytes = 1024;
inline constexpr size_t kQuickUsbMaxModules = 16;
inline constexpr uint16_t kQuickUsbDescriptorChars = 128;
inline constexpr uint8_t kQuickUsbProductDescriptor = 2;

// The names in a list buffer (each ended by a NUL, the list by a second
// NUL, never read past size); at most 16.
std::vector<std::string> ParseQuickUsbModuleList(const char* buffer, size_t size);
std::vector<std::string> ListQuickUsbModules(platform::QuickUsbLibrary& lib);
// "Description: ...\r\n\r\nVersion: <chip>\r\n\r\nSpeed: <speed>" from the
// product descriptor and setting 17.
std::string DescribeQuickUsbModule(const std::string& descriptor, uint16_t chipSpeed);
// The description of an opened module, or the "nothing to tell" text when
// it does not answer. The caller holds the link's lock.
std::string QuickUsbModuleDescription(platform::QuickUsbLibrary& lib, platform::QuickUsbHandle handle);
