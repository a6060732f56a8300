/*
 * Checks target addresses and keeps the lists of them in the settings. Loading passes each stored
 * text through FormattedTarget, so callers get only addresses in their standard form. Adding
 * writes the caller's list back with the new entry at its end, then the count, and saves. Both use
 * the same section names and 1-based entry keys.
 */
#include "storeforward/scripts/ScriptTargetList.h"

namespace scripts {

namespace {

std::string EntryKey(size_t n) { return "Entry " + std::to_string(n); }

}  // namespace

const char* TargetSection(TargetKind kind) { return kind == TargetKind::IPv4 ? "Target IPs" : "Target MACs"; }

// Goes through the address bytes, so different spellings the parser accepts for one address come
// out as the same text.
std::optional<std::string> FormattedTarget(TargetKind kind, std::string_view text) {
    std::string formatted;
    if (kind == TargetKind::IPv4) {
        IPv4Bytes ip{};
        if (!ParseIPv4(text, ip))
            return std::nullopt;
        FormatIPv4(ip, formatted);
    } else {
        MacBytes mac{};
        if (!ParseMAC(text, mac))
            return std::nullopt;
        FormatMAC(mac, formatted);
    }
    return formatted;
}

std::optional<IPv4Bytes> IPv4FromFields(const std::array<std::string, 4>& fields) {
    IPv4Bytes ip{};
    for (size_t i = 0; i < fields.size(); ++i) {
        const std::string& f = fields[i];
        // Checking digits and length first means std::stoi cannot throw. "007" passes as 7; "256"
        // passes here and is refused by the range check.
        if (f.empty() || f.size() > 3 || f.find_first_not_of("0123456789") != std::string::npos)
            return std::nullopt;
        const int value = std::stoi(f);
        if (value > 255)
            return std::nullopt;
        ip[i] = static_cast<uint8_t>(value);
    }
    return ip;
}

std::vector<std::string> LoadTargetList(const platform::ProfileFile& profile, TargetKind kind) {
    const char* section = TargetSection(kind);
    int count = profile.GetInt(section, "Count", 0);
    // Zero or a negative count needs no check of its own, as the loop then does not run.
    if (count > kMaxTargetEntries)
        count = kMaxTargetEntries;
    std::vector<std::string> entries;
    for (int n = 1; n <= count; ++n) {
        const std::string text = profile.GetString(section, EntryKey(static_cast<size_t>(n)));
        if (text.empty())
            continue;
        // Left-out entries leave no gap, so a position in the result may differ from the stored
        // number.
        if (std::optional<std::string> formatted = FormattedTarget(kind, text))
            entries.push_back(*formatted);
    }
    return entries;
}

bool AddTargetEntry(platform::ProfileFile& profile, TargetKind kind, const std::vector<std::string>& entries,
                    const std::string& added) {
    const char* section = TargetSection(kind);
    size_t n = 0;
    // Blank entries are dropped and the rest numbered anew: A, blank, B with C added become
    // entries 1, 2 and 3, and Count 3.
    for (const std::string& e : entries)
        if (!e.empty())
            profile.SetString(section, EntryKey(++n), e);
    profile.SetString(section, EntryKey(++n), added);
    profile.SetInt(section, "Count", static_cast<int32_t>(n));
    return profile.Save();
}

}  // namespace scripts
