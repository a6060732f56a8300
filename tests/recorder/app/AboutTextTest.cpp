/*
 * Checks how the version line of the about box is put together from four table strings and the
 * program's version, given as four numbers separated by commas. The string table is global, so the
 * test clears it before and after.
 */
#include "recorder/app/AboutText.h"

#include <gtest/gtest.h>

#include "language/ids.h"
#include "platform/StringTable.h"

TEST(AboutText, VersionLineFromTheStringTable) {
    platform::ClearStringTable();
    platform::SetResString(ids::IDS_APP_NAME, "Corvane2");
    platform::SetResString(ids::IDS_VERSION_PRODUCT, "for Linux,");
    platform::SetResString(ids::IDS_VERSION_WORD, "version");
    platform::SetResString(ids::IDS_VERSION_LINE, "%s %s %s %s");
    using recorder::ProgramVersion;
    // The first three numbers are joined with dots and the fourth becomes the build. In the next
    // case a fourth number of 1 adds no build part.
    EXPECT_EQ(recorder::AboutVersionText(ProgramVersion{true, "2, 4, 0, 7"}), "Corvane2 for Linux, version 2.4.0, build 7");
    EXPECT_EQ(recorder::AboutVersionText(ProgramVersion{true, "3, 1, 19, 1"}), "Corvane2 for Linux, version 3.1.19");
    EXPECT_EQ(recorder::AboutVersionText(ProgramVersion{true, std::nullopt}), "Corvane2 for Linux, version");
    // The program's own file unknown.
    EXPECT_EQ(recorder::AboutVersionText(ProgramVersion{false, std::nullopt}), "???");
    // A translated format with the wrong placeholders is not trusted.
    platform::SetResString(ids::IDS_VERSION_LINE, "%d %s");
    // "%d %s" does not match the four texts passed in, so a built-in format gives the same line as
    // before.
    EXPECT_EQ(recorder::AboutVersionText(ProgramVersion{true, "2, 4, 0, 7"}), "Corvane2 for Linux, version 2.4.0, build 7");
    platform::ClearStringTable();
}
