#pragma once
// Where the USB cables are found: their ids and, for the third-generation
// cable, its interface, endpoints and the maker's updates page. Kept in the
// settings section "USB Cables" (read on the user-interface thread).
#include <optional>
#include <string>
#include <vector>

#include "platform/UsbBulkBus.h"
#include "platform/UsbCommon.h"

inline constexpr const char* kUsbCablesSection = "USB Cables";
inline constexpr const char* kFtdiIdsKey = "FTDI Ids";
inline constexpr const char* kTether3IdsKey = "Tether3 Ids";
inline constexpr const char* kTether3InterfaceKey = "Tether3 Interface";
inline constexpr const char* kTether3ReadEndpointKey = "Tether3 Read Endpoint";
inline constexpr const char* kTether3WriteEndpointKey = "Tether3 Write Endpoint";
inline constexpr const char* kTether3UpdatesKey = "Tether3 Updates Page";

// The ids of the FTDI chips the first-generation cable is built on.
const std::vector<platform::UsbId>& DefaultFtdiIds();

// "0403:6001, 0403:6015" (hexadecimal vendor:product, separated by commas
// or blanks); entries that are not two hexadecimal numbers up to ffff are
// skipped.
std::vector<platform::UsbId> ParseUsbIds(const std::string& text);
// An endpoint address ("0x81", "129"); -1 for an empty or bad value.
int ParseEndpoint(const std::string& text, bool in);

// The default ids followed by those of the setting.
std::vector<platform::UsbId> FtdiCableIds();
// The third-generation cable's pipes; none while its ids are not set.
std::optional<platform::UsbPipeAddress> Tether3PipeAddress();
std::string Tether3UpdatesPage();
