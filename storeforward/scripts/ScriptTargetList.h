#pragma once
// The recently used target addresses of the script wizard, kept in the
// settings sections "Target IPs" and "Target MACs" ("Count", then "Entry 1"
// onwards). Entries are checked as addresses whenever they are read, and
// are used and stored in their formatted forms ("%d.%d.%d.%d" and
// "%02X:%02X:%02X:%02X:%02X:%02X").
#include <array>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "common/TextHelpers.h"
#include "platform/ProfileFile.h"

namespace scripts {

enum class TargetKind { IPv4, MAC };

// More entries than any list is read: a damaged count does not make the
// wizard read for ever.
inline constexpr int kMaxTargetEntries = 1000;

const char* TargetSection(TargetKind kind);
// The formatted address, none when text is no address of the kind.
std::optional<std::string> FormattedTarget(TargetKind kind, std::string_view text);
// The four fields of an address typed field by field: each one to three
// digits of 0-255. None when a field is blank or holds anything else.
std::optional<IPv4Bytes> IPv4FromFields(const std::array<std::string, 4>& fields);
// The stored entries 1 to "Count" in order; empty ones and those that are
// no address are left out.
std::vector<std::string> LoadTargetList(const platform::ProfileFile& profile, TargetKind kind);
// Writes entries then added (no duplicate check) as "Entry 1" onwards and
// the new "Count", and saves; false when the settings could not be saved.
bool AddTargetEntry(platform::ProfileFile& profile, TargetKind kind, const std::vector<std::string>& entries,
                    const std::string& added);

}  // namespace scripts
