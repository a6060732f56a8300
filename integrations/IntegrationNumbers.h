#pragma once
// Numbers of the device dialogs' wire fields and the nearest entry of a
// table of item values.
#include <cstddef>
#include <cstdint>
#include <span>
#include <string_view>

namespace integrations {

// An unsigned decimal number of at most 32 bits in the classic locale:
// optional white space, digits, optional white space. A sign ("-1", "+1"),
// anything else after the digits or a value beyond 32 bits is refused; out
// is written only on success.
bool ParseUnsignedLong(uint32_t& out, std::string_view text);

// The index of the item whose value is nearest to value, for ascending
// item values whose first one is not above value: a tie goes to the lower
// item, and a value above the last item gives the last index. 0 for no items.
int FindNearestComboItem(uint32_t value, std::span<const uint32_t> itemValues);

}  // namespace integrations
