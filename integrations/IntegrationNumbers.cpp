/*
 * Reads a strict unsigned 32-bit decimal and picks the nearest entry of an ascending table; the
 * two functions share no state.
 */
#include "integrations/IntegrationNumbers.h"

namespace integrations {

namespace {

bool IsSpace(char c) { return c == ' ' || c == '\t' || c == '\n' || c == '\v' || c == '\f' || c == '\r'; }

}  // namespace

bool ParseUnsignedLong(uint32_t& out, std::string_view text) {
    size_t i = 0;
    while (i < text.size() && IsSpace(text[i])) ++i;
    uint64_t value = 0;
    size_t digits = 0;
    for (; i < text.size() && text[i] >= '0' && text[i] <= '9'; ++i, ++digits) {
        value = value * 10 + static_cast<uint64_t>(text[i] - '0');
        // Checking after each digit keeps value within 32 bits before the next multiplication, so
        // the 64-bit arithmetic cannot wrap however long the run of digits is.
        if (value > UINT32_MAX) return false;
    }
    if (digits == 0) return false;
    while (i < text.size() && IsSpace(text[i])) ++i;
    if (i != text.size()) return false;
    out = static_cast<uint32_t>(value);
    return true;
}

int FindNearestComboItem(uint32_t value, std::span<const uint32_t> itemValues) {
    if (itemValues.empty() || value == itemValues[0]) return 0;
    for (size_t i = 1; i < itemValues.size(); ++i) {
        if (itemValues[i] < value) continue;
        const uint64_t above = uint64_t{itemValues[i]} - value;
        // A value below the first item gets a below of 0, so index 0 wins. With items 5 and 10,
        // value 8 has above 2 and below 3 and gives index 1.
        const uint64_t below = value >= itemValues[i - 1] ? uint64_t{value} - itemValues[i - 1] : 0;
        return static_cast<int>(above < below ? i : i - 1);
    }
    return static_cast<int>(itemValues.size() - 1);
}

}  // namespace integrations
