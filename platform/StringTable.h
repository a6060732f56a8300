#pragma once
// The numeric string table of the language library. The loader fills it;
// tests may fill it directly. Texts are UTF-8.
#include <cstdint>
#include <map>
#include <string>

namespace platform {

// The text with this id; empty when there is none.
std::string LoadResString(uint32_t id);
bool HasResString(uint32_t id);
// A format string whose printf conversions must be exactly `expected`
// (e.g. "%s%d": the conversions in order, flags and widths ignored).
// A string that does not match (a translator's slip) is not trusted:
// `fallback` is returned instead and the mismatch is remembered.
std::string LoadFormatString(uint32_t id, const std::string& expected, const std::string& fallback);
// The conversions of a printf format in order ("%-5d %s %%" gives "%d%s").
std::string FormatConversions(const std::string& format);

void ClearStringTable();
void SetResString(uint32_t id, const std::string& text);
// Parses the table's XML (<strings><string id="146">Corvane2</string>...);
// false with a reason on malformed input.
bool LoadStringTableXml(const std::string& xml, std::string* error = nullptr);
const std::map<uint32_t, std::string>& StringTableEntries();

}  // namespace platform
