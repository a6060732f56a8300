/*
 * Reads the count field, then builds the message in steps: an unreadable or negative count ends it
 * with an error text, and a known memory size adds either the share or a notice that the count
 * exceeds the memory.
 */
#include "recorder/dialect/BadBlockReport.h"

#include <cinttypes>

#include "common/TextHelpers.h"
#include "language/ids.h"
#include "platform/Format.h"
#include "platform/StringTable.h"

namespace recorder {

std::string BadBlockReportText(std::string_view countField, uint32_t totalEraseBlocks) {
    int64_t count = 0;
    if (!ParseInt64(count, countField) || count < 0) {
        const std::string shown(countField);
        return platform::StrPrintf(platform::LoadFormatString(ids::IDS_BAD_BLOCK_COUNT_UNREADABLE, "%s", "%s").c_str(),
                                   shown.c_str());
    }
    std::string text =
        platform::StrPrintf("%s: %" PRId64, platform::LoadResString(ids::IDS_BAD_BLOCKS).c_str(), count);
    // Leaving here with the count alone also keeps a zero divisor out of the share below.
    if (totalEraseBlocks == 0) return text;
    if (count > static_cast<int64_t>(totalEraseBlocks)) {
        return text + "\r\n\r\n" +
               platform::StrPrintf(platform::LoadFormatString(ids::IDS_MORE_BAD_BLOCKS_THAN_MEMORY, "%u", "%u").c_str(),
                                   static_cast<unsigned>(totalEraseBlocks));
    }
    // The count is at most the total by now, so the share stays within 0 to 100: 20 of 4096 blocks
    // shows as 0.49%.
    return text + "\r\n\r\n" +
           platform::StrPrintf("%s: %.2f%%", platform::LoadResString(ids::IDS_SHARE_OF_MEMORY).c_str(),
                               static_cast<double>(count) * 100.0 / totalEraseBlocks);
}

}  // namespace recorder
