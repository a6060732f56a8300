#pragma once
// The numeric string table of the language library. The loader fills it;
// tests may fill it directly. Texts are UTF-8.
#include <cstdint>
#include <map>
#include <string>
#include <vector>

namespace platform {

// The text with this id; empty when there is none.
// Thread-safe, as are the other functions except StringTableEntries.
std::string LoadResString(uint32_t id);
bool HasResString(uint32_t id);
// A format string whose printf conversions must be exactly `expected`
// (e.g. "%s%d": the conversions in order, flags and widths ignored).
// A string that does not match (a translator's slip) is not trusted:
// `fallback` is returned instead and the mismatch is remembered. A missing
// string also gives `fallback`.
std::string LoadFormatString(uint32_t id, const std::string& expected, const std::string& fallback);
// The conversions of a printf format in order ("%-5d %s %%" gives "%d%s"):
// length modifier and conversion letter, plus what makes a conversion read
// other arguments ("*" widths and precisions, "2$" positions).
std::string FormatConversions(const std::string& format);

struct FormatMismatch {
    uint32_t id;
    std::string text;      // the string in the table
    std::string expected;  // the conversions it should have had
};
// The format strings refused so far, once each, for the log.
std::vector<FormatMismatch> FormatMismatches();

void ClearStringTable();
void SetResString(uint32_t id, const std::string& text);
// Parses the table's XML (<strings><string id="146">Corvane2</string>...)
// and merges it into the table, later loads replacing earlier ids. Texts
// take the five XML entities and character references (&#10;); "\n" and
// "\t" as written by translators become a line break and a tab. On
// malformed input nothing is merged and false comes back with a reason.
bool LoadStringTableXml(const std::string& xml, std::string* error = nullptr);
// Not guarded against concurrent changes: for start-up and tests.
const std::map<uint32_t, std::string>& StringTableEntries();

}  // namespace platform
