/*
 * Turns the text of a recorder's replies into values the session can test: a kind, a family, whole
 * numbers, flash totals and yes-or-no answers. The functions share no changing state, so they can
 * be called in any order. Text that is not recognised is an ordinary result here and raises no
 * error: it comes back as DeviceNone, FamilyNone, an empty string, false or a FlashMemory with
 * counted unset, and the caller has to test for that.
 */
#include "recorder/dialect/RecorderIdentity.h"

#include <cctype>
#include <cstdlib>
#include <locale>
#include <sstream>
#include <vector>

#include "common/TextHelpers.h"
#include "platform/Format.h"

namespace recorder {

int DeviceKindFromTypeText(const std::string& typeText) {
    // Row order decides when a text contains several names: one holding both T2 and V2+ gives
    // DeviceT2. The search is case-sensitive.
    static const struct { const char* text; int kind; } table[] = {
        {"T2", DeviceT2},   {"V2U", DeviceV2U}, {"V2+", DeviceV2Plus}, {"V3+", DeviceV3Plus},
        {"V3C", DeviceV3C}, {"W2P", DeviceW2P}, {"Q1", DeviceQ1},      {"SnF", DeviceSnF},
        {"V5RF", DeviceV5RF}, {"Q2", DeviceQ2},
    };
    if (typeText.empty()) return DeviceNone;
    for (const auto& row : table)
        if (typeText.find(row.text) != std::string::npos) return row.kind;
    return DeviceNone;
}

// Skips leading white space and compares the next two characters in upper case, so " v3-017" gives
// FamilyV3. An id with fewer than two characters left matches no row.
RecorderFamily RecorderFamilyFromId(const std::string& id) {
    size_t i = 0;
    while (i < id.size() && std::isspace(static_cast<unsigned char>(id[i]))) ++i;
    std::string s;
    for (; i < id.size() && s.size() < 2; ++i) s += static_cast<char>(std::toupper(static_cast<unsigned char>(id[i])));
    static const struct { const char* prefix; RecorderFamily family; } table[] = {
        {"V2", FamilyV2}, {"V3", FamilyV3}, {"V4", FamilyV4}, {"V5", FamilyV5}, {"T2", FamilyT2}};
    for (const auto& row : table)
        if (s == row.prefix) return row.family;
    return FamilyNone;
}

std::string RecorderFamilyName(int family) {
    switch (family) {
        case FamilyV2: return "V2";
        case FamilyV3: return "V3";
        case FamilyT2: return "T2";
        case FamilyV5: return "V5";
        case FamilyV4: return "V4";
        default: return {};
    }
}

std::string FormatPagesAsMB(int64_t pages) {
    // The conversion to double comes before the multiplication, so a large page count cannot
    // overflow: 25600 pages give "12.5 MB".
    return platform::StrPrintf("%.1f MB", static_cast<double>(pages) * 512.0 / 1024.0 / 1024.0);
}

// Reads into the widest unsigned type first, so a value too large for T is seen rather than cut
// off. *out is written only on success.
template <typename T>
static bool IsWhole(T* out, const std::string& text) {
    std::istringstream in(text);
    in.imbue(std::locale::classic());
    // A sign would wrap around in an unsigned read.
    size_t first = text.find_first_not_of(" \t\r\n\f\v");
    if (first == std::string::npos || text[first] == '-' || text[first] == '+') return false;
    unsigned long long value = 0;
    in >> value;
    // ~T(0) cast back to T is the largest value of an unsigned T: 65535 for unsigned short, so
    // "65536" is refused.
    if (!in || value > static_cast<unsigned long long>(static_cast<T>(~T(0)))) return false;
    in >> std::ws;
    // Only the end of the text is tested, because skipping white space after a number that ended
    // the text may itself mark the stream as failed. "12 " passes and "12 x" does not.
    if (!in.eof()) return false;
    *out = static_cast<T>(value);
    return true;
}

bool IsWholeUShort(unsigned short* out, const std::string& text) { return IsWhole(out, text); }
bool IsWholeULong(uint32_t* out, const std::string& text) { return IsWhole(out, text); }

bool IsExtendedFirmware(const std::string& firmware) {
    const std::string head = firmware.substr(0, 2);
    const auto space = firmware.find(' ');
    const std::string rest = space == std::string::npos ? std::string() : firmware.substr(space + 1);
    if (head == "V2") {
        // The starting values of c and letter count as extended, so a version without a third
        // number or without a letter passes.
        int a = 0, b = 0, c = 1;
        char letter = 'z';
        std::istringstream in(rest);
        in.imbue(std::locale::classic());
        in >> a;
        if (in.peek() == '.') { in.get(); in >> b; }
        if (in && in.peek() == '.') {
            in.get();
            // A failed read may have set c to zero, so it goes back to 1.
            if (!(in >> c)) { c = 1; in.clear(); }
        }
        if (in) {
            const int next = in.peek();
            if (next != std::char_traits<char>::eof()) letter = static_cast<char>(next);
        }
        // One part that is high enough suffices: "V2+ 0.4.0e" fails all four tests, while "V2+
        // 0.4.0f" passes by its letter.
        return a >= 1 || b >= 5 || c >= 1 || letter >= 'f';
    }
    if (head == "V3") {
        std::istringstream in(rest);
        in.imbue(std::locale::classic());
        double v = 0;
        if (!(in >> v)) v = 0;
        // The small margin keeps a version of exactly 0.018 from failing through rounding. An
        // unreadable version counts as 0 and is not extended.
        return v >= 0.018 - 1e-9;
    }
    return true;
}

FlashMemory ParseFlashReply(const std::string& reply) {
    static const struct { unsigned maker, device, mb, blocks; } chips[] = {
        {0x98, 0x76, 64, 4096},   {0x98, 0x79, 128, 8192},  {0xEC, 0x71, 256, 16384}, {0xEC, 0x73, 16, 1024},
        {0xEC, 0x75, 32, 2048},   {0xEC, 0x76, 64, 4096},   {0xEC, 0x79, 128, 8192},  {0xEC, 0xD3, 1024, 8192},
        {0xEC, 0xD5, 2048, 16384}, {0xEC, 0xDA, 256, 2048}, {0xEC, 0xDC, 512, 4096},  {0xEC, 0xE6, 8, 512},
        {0xEC, 0xF1, 128, 1024},
    };
    FlashMemory m;
    std::string upper;
    for (char c : reply) upper += static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
    std::vector<std::string> fields;
    SplitString(fields, upper, ',');
    // Three leading fields and then whole triples are required; otherwise the result goes back
    // with counted still false.
    if (fields.size() < 4 || (fields.size() - 3) % 3 != 0) return m;
    auto hex2 = [](const std::string& t, unsigned* v) {
        if (t.size() != 2 || !std::isxdigit(static_cast<unsigned char>(t[0])) ||
            !std::isxdigit(static_cast<unsigned char>(t[1])))
            return false;
        *v = static_cast<unsigned>(std::strtoul(t.c_str(), nullptr, 16));
        return true;
    };
    bool shown = false;
    // Each triple is index, device, maker. "$V2,ACK,FLASH,0,76,98" matches maker 0x98 with device
    // 0x76 and adds 64 MB and 4096 blocks. A code that is not two hex digits stays 0, and a pair
    // not in the table adds nothing.
    for (size_t i = 3; i + 2 < fields.size(); i += 3) {
        unsigned device = 0, maker = 0;
        hex2(fields[i + 1], &device);
        hex2(fields[i + 2], &maker);
        for (const auto& chip : chips)
            if (chip.maker == maker && chip.device == device) {
                m.totalMB += chip.mb;
                m.eraseBlocks += chip.blocks;
            }
        // The first triple's codes are kept even when zero, then replaced by the first triple with
        // both codes non-zero.
        if (i == 3 || (!shown && device != 0 && maker != 0)) {
            m.makerCode = maker;
            m.deviceCode = device;
            shown = device != 0 && maker != 0;
        }
    }
    m.counted = true;
    return m;
}

bool IsClockOff(int64_t recorderSeconds, int64_t computerSeconds) {
    const int64_t diff = recorderSeconds - computerSeconds;
    // A difference of exactly 60 seconds is still accepted; 61 or -61 is not.
    return diff > 60 || diff < -60;
}

}  // namespace recorder
