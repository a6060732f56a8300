/*
 * Checks the report shown for a bad-block count, which arrives as the text the recorder sent, next
 * to a 32-bit memory total. The expected strings cover the whole message, line breaks included.
 */
#include "recorder/dialect/BadBlockReport.h"

#include <gtest/gtest.h>

#include "language/ids.h"
#include "platform/StringTable.h"

namespace {

TEST(BadBlockReport, CountAsSentWithItsShareOfTheMemory) {
    // The report takes its wording from the string table, so these four texts must be in place
    // before the first case runs.
    platform::SetResString(ids::IDS_BAD_BLOCKS, "Bad blocks");
    platform::SetResString(ids::IDS_SHARE_OF_MEMORY, "Share of the memory");
    platform::SetResString(ids::IDS_BAD_BLOCK_COUNT_UNREADABLE, "Unreadable (\"%s\").");
    platform::SetResString(ids::IDS_MORE_BAD_BLOCKS_THAN_MEMORY, "More than the memory's %u.");
    // 12 of 4096 is 0.29297 %, printed as 0.29. A total of 0 drops the second paragraph, and a
    // count above the total names the memory's size instead of a share.
    struct Case { const char* count; uint32_t total; const char* text; } cases[] = {
        {"12", 4096, "Bad blocks: 12\r\n\r\nShare of the memory: 0.29%"},
        {"0", 4096, "Bad blocks: 0\r\n\r\nShare of the memory: 0.00%"},
        {"12", 0, "Bad blocks: 12"},
        {"0", 0, "Bad blocks: 0"},
        {"8192", 8192, "Bad blocks: 8192\r\n\r\nShare of the memory: 100.00%"},
        {"65536", 32768, "Bad blocks: 65536\r\n\r\nMore than the memory's 32768."},
        {"65536", 0, "Bad blocks: 65536"},
        {"40000", 65536, "Bad blocks: 40000\r\n\r\nShare of the memory: 61.04%"},
        {"4294967296", 0, "Bad blocks: 4294967296"},
        {"", 4096, "Unreadable (\"\")."},
        {"x12", 4096, "Unreadable (\"x12\")."},
        {"-3", 4096, "Unreadable (\"-3\")."},
    };
    for (const auto& c : cases) EXPECT_EQ(recorder::BadBlockReportText(c.count, c.total), c.text) << c.count;
}

}  // namespace
