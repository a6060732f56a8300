#pragma once
// The message of the bad-block report: the count the recorder sent and its
// share of the memory's erase blocks.
#include <cstdint>
#include <string>
#include <string_view>

namespace recorder {

// countField is field 4 of "$V2,MSG,BAD,END,<count>"; totalEraseBlocks 0
// when the memory is not known.
std::string BadBlockReportText(std::string_view countField, uint32_t totalEraseBlocks);

}  // namespace recorder
