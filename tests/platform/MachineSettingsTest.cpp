/*
 * Checks how machine-wide settings are found and read from an ini file whose section names are
 * backslash-separated key paths. The fixture builds two configuration folders and lists both in
 * XDG_CONFIG_DIRS, so each lookup goes from that variable to a file, then to a section and a
 * value. Absent files, keys and values give nullopt or an empty list.
 */
#include "platform/MachineSettings.h"

#include <filesystem>
#include <gtest/gtest.h>

#include "tests/platform/TempFolder.h"

using namespace platform;
using namespace platform_test;

namespace {

class MachineSettingsTest : public ::testing::Test {
protected:
    void SetUp() override {
        std::filesystem::create_directories(m_dir / "first/corvane2");
        std::filesystem::create_directories(m_dir / "second/corvane2");
        WriteFile(m_dir / "first/corvane2/machine.ini",
                  "[Software\\Kestravian\\Installer\\Corvane2\\]\n"
                  "Language=German\n"
                  "Install Path=/opt/corvane2\n"
                  "[software\\kestravian\\Other]\n"
                  "Flag=1\n");
        WriteFile(m_dir / "second/corvane2/machine.ini",
                  "[Software\\Kestravian\\Installer\\Corvane2\\]\nLanguage=French\n");
    }

    TempFolder m_dir;
    // Must stay below m_dir: members are initialised in declaration order, and this value is built
    // from the folder's path.
    ScopedEnv m_env{"XDG_CONFIG_DIRS", m_dir / "first" + ":" + m_dir / "second"};
};

// Both files define Language, so the answer German and not French shows which folder was used.
TEST_F(MachineSettingsTest, ReadsTheFirstFolderOnly) {
    EXPECT_EQ(MachineSettingsPath(), m_dir / "first/corvane2/machine.ini");
    EXPECT_EQ(ReadMachineValue("Software\\Kestravian\\Installer\\Corvane2\\", "Language"), "German");
}

TEST_F(MachineSettingsTest, KeyPathsMatchIgnoringCaseAndTrailingBackslash) {
    // The section header in the file ends with a backslash; the second spelling leaves it out and
    // must still match.
    const char* spellings[] = {"SOFTWARE\\KESTRAVIAN\\INSTALLER\\CORVANE2\\",
                               "Software\\Kestravian\\Installer\\Corvane2"};
    for (const char* key : spellings) {
        EXPECT_EQ(ReadMachineValue(key, "install path"), "/opt/corvane2") << key;
        EXPECT_EQ(ReadMachineValue(key, "Missing"), std::nullopt) << key;
    }
    EXPECT_EQ(ReadMachineValue("Software\\Kestravian\\Other\\", "FLAG"), "1");
    // Only a whole key path matches. Flag lies in the subkey Other, so asking its parent finds
    // nothing.
    EXPECT_EQ(ReadMachineValue("Software\\Kestravian", "Flag"), std::nullopt);
    EXPECT_EQ(ReadMachineValue("Software\\Kestravian\\Installer", "Language"), std::nullopt);
}

TEST_F(MachineSettingsTest, ListsValuesInFileOrder) {
    // Names come back in the file's spelling and order, although the key was asked for in lower
    // case.
    const auto values = ReadMachineValues("software\\kestravian\\installer\\corvane2\\");
    const std::vector<std::pair<std::string, std::string>> expected = {
        {"Language", "German"}, {"Install Path", "/opt/corvane2"}};
    EXPECT_EQ(values, expected);
    EXPECT_TRUE(ReadMachineValues("Software\\Nobody\\").empty());
}

TEST(MachineSettings, MissingFileAndDefaultFolder) {
    TempFolder dir;
    {
        ScopedEnv env("XDG_CONFIG_DIRS", dir.Path());
        EXPECT_EQ(ReadMachineValue("Software\\Kestravian\\", "Language"), std::nullopt);
        EXPECT_TRUE(ReadMachineValues("Software\\Kestravian\\").empty());
    }
    {
        // With no XDG_CONFIG_DIRS the XDG default, /etc/xdg, is used.
        ScopedEnv env("XDG_CONFIG_DIRS", std::nullopt);
        EXPECT_EQ(MachineSettingsPath(), "/etc/xdg/corvane2/machine.ini");
    }
    {
        // Relative entries are not honoured.
        ScopedEnv env("XDG_CONFIG_DIRS", "relative/dir:" + dir.Path());
        EXPECT_EQ(MachineSettingsPath(), dir / "corvane2/machine.ini");
    }
}

}  // namespace
