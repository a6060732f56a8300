/*
 * Reads the USB cable settings from the profile and turns their text into ids, endpoints and an
 * address the cable openers can use. Entries that do not parse are dropped or become -1 rather
 * than raising an error. The cable functions at the end combine the parsers above them with
 * defaults and range limits.
 */
#include "links/UsbCableSettings.h"

#include <algorithm>
#include <charconv>

#include "common/TextHelpers.h"
#include "platform/ProfileFile.h"

namespace {

// Takes one to four hex digits, so the value fits 16 bits: "0x0403" and "403" are equal. The end
// check refuses "04g3", where from_chars would stop early and still succeed; out may then have
// changed, so use it only on true.
bool ParseHex16(std::string_view text, uint16_t& out) {
    if (text.size() > 2 && text[0] == '0' && (text[1] == 'x' || text[1] == 'X')) text.remove_prefix(2);
    if (text.empty() || text.size() > 4) return false;
    const auto r = std::from_chars(text.data(), text.data() + text.size(), out, 16);
    return r.ec == std::errc() && r.ptr == text.data() + text.size();
}

// The result points into the caller's text and must not outlive it.
std::string_view Trim(std::string_view s) {
    while (!s.empty() && (s.front() == ' ' || s.front() == '\t')) s.remove_prefix(1);
    while (!s.empty() && (s.back() == ' ' || s.back() == '\t')) s.remove_suffix(1);
    return s;
}

}  // namespace

const std::vector<platform::UsbId>& DefaultFtdiIds() {
    static const std::vector<platform::UsbId> ids = {
        {0x0403, 0x6001}, {0x0403, 0x6010}, {0x0403, 0x6011}, {0x0403, 0x6014}, {0x0403, 0x6015}};
    return ids;
}

// "0403:6001, 0x0403:0x6010;junk" gives two ids. Spaces separate entries, so "0403 : 6001" gives
// none. Order and duplicates are kept.
std::vector<platform::UsbId> ParseUsbIds(const std::string& text) {
    std::vector<platform::UsbId> ids;
    std::string_view rest = text;
    while (!rest.empty()) {
        const size_t end = rest.find_first_of(", \t;");
        const std::string_view entry = rest.substr(0, end);
        rest = end == std::string_view::npos ? std::string_view() : rest.substr(end + 1);
        const size_t colon = entry.find(':');
        if (colon == std::string_view::npos) continue;
        platform::UsbId id;
        if (ParseHex16(entry.substr(0, colon), id.vendor) && ParseHex16(entry.substr(colon + 1), id.product))
            ids.push_back(id);
    }
    return ids;
}

// With in true, "0x81" and "129" both give 129, while "1" gives -1 for lack of the direction bit.
// Without the 0x prefix text is decimal: "81" is endpoint number 81 and is refused.
int ParseEndpoint(const std::string& text, bool in) {
    const std::string_view t = Trim(text);
    if (t.empty()) return -1;
    int value = -1;
    if (t.size() > 2 && t[0] == '0' && (t[1] == 'x' || t[1] == 'X')) {
        uint16_t v = 0;
        if (!ParseHex16(t, v)) return -1;
        value = v;
    } else {
        int32_t v = 0;
        if (!ParseLong(v, std::string(t))) return -1;
        value = v;
    }
    // An endpoint number 1 to 15, with the direction bit that matches.
    const int number = value & 0x7F;
    if (value < 0 || value > 0xFF || number == 0 || number > 15 || ((value & 0x80) != 0) != in) return -1;
    return value;
}

std::vector<platform::UsbId> FtdiCableIds() {
    std::vector<platform::UsbId> ids = DefaultFtdiIds();
    // The search covers ids added in this loop as well, so a repeat within the setting is also
    // dropped.
    for (const platform::UsbId& id : ParseUsbIds(platform::GetProfileString(kUsbCablesSection, kFtdiIdsKey)))
        if (std::find(ids.begin(), ids.end(), id) == ids.end()) ids.push_back(id);
    return ids;
}

std::optional<platform::UsbPipeAddress> Tether3PipeAddress() {
    const std::vector<platform::UsbId> ids = ParseUsbIds(platform::GetProfileString(kUsbCablesSection, kTether3IdsKey));
    // An empty result makes CSerialTether3::Open fail with CableProblem::IdsNotSet before it
    // touches the driver.
    if (ids.empty()) return std::nullopt;
    platform::UsbPipeAddress a;
    // Only the first valid id counts. The interface number is forced into 0 to 255, so 300 becomes
    // 255, and an endpoint that is absent or unusable stays in the address as -1.
    a.id = ids.front();
    a.interfaceNumber = std::clamp(platform::GetProfileInt(kUsbCablesSection, kTether3InterfaceKey, 0), 0, 255);
    a.readEndpoint = ParseEndpoint(platform::GetProfileString(kUsbCablesSection, kTether3ReadEndpointKey), true);
    a.writeEndpoint = ParseEndpoint(platform::GetProfileString(kUsbCablesSection, kTether3WriteEndpointKey), false);
    return a;
}

std::string Tether3UpdatesPage() { return platform::GetProfileString(kUsbCablesSection, kTether3UpdatesKey); }
