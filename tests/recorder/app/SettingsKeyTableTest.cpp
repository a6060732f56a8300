/*
 * Checks how the main window settings are read from an INI profile: the defaults, the limits, and
 * the corrections that go back to the file. Each test puts raw values into a profile held in
 * memory, calls ReadMainWindowSettings, and compares the struct it returns. Where a correction
 * must be stored, a second profile loads the same path from disk, so that memory and file can be
 * told apart. The last test covers SafeFilePrefix, which needs no profile.
 */
#include "recorder/app/SettingsKeyTable.h"

#include <gtest/gtest.h>

#include <filesystem>

#include "platform/ProfileFile.h"

namespace {

// Gives each test an INI path built from the process id and the test name, so parallel runs don't
// share a file. SetUp also removes a file left behind by a run that ended early under the same id.
class SettingsKeyTableTest : public ::testing::Test {
protected:
    void SetUp() override {
        path = std::filesystem::temp_directory_path() /
               ("corvane2-skt-" + std::to_string(::getpid()) + "-" +
                ::testing::UnitTest::GetInstance()->current_test_info()->name() + ".ini");
        std::filesystem::remove(path);
        profile = platform::ProfileFile(path.string());
    }
    void TearDown() override { std::filesystem::remove(path); }
    // Reads the file through a fresh object, because the fixture's own profile would also show
    // values that were set but not saved.
    platform::ProfileFile Reloaded() {
        platform::ProfileFile p(path.string());
        p.Load();
        return p;
    }
    std::filesystem::path path;
    platform::ProfileFile profile;
};

TEST_F(SettingsKeyTableTest, DefaultsOfAnEmptyFile) {
    const auto s = recorder::ReadMainWindowSettings(profile);
    EXPECT_EQ(s.port, 0);
    EXPECT_EQ(s.baud, 2000000);
    EXPECT_EQ(s.acceleration, 8);
    EXPECT_TRUE(s.autoDecrypt);
    EXPECT_EQ(s.hspOverride, 528);
    EXPECT_EQ(s.profileIni, "NOINIT");
    EXPECT_EQ(s.filePrefix, "Default");
    EXPECT_EQ(s.width, 250);
    EXPECT_EQ(s.height, 400);
    EXPECT_EQ(s.integDeviceUsedLast, 1);
    EXPECT_FALSE(s.verbose);
    EXPECT_FALSE(s.commsOverride);
    EXPECT_EQ(s.defaultPin, "6193");
}

TEST_F(SettingsKeyTableTest, DefaultPinIsFourDigitsOrTheBuiltInOne) {
    // The first element spells out std::pair so that the braced ones after it take its type.
    for (const auto& [stored, used] : {std::pair{"4321", "4321"}, {"12345", "6193"}, {"12a4", "6193"}, {"", "6193"}}) {
        profile.SetString("Options", "DefaultPIN", stored);
        EXPECT_EQ(recorder::ReadMainWindowSettings(profile).defaultPin, used) << stored;
    }
}

TEST_F(SettingsKeyTableTest, PortMinusOneBecomesTheFtdiCableAndIsWrittenBack) {
    profile.SetInt("Options", "Port", -1);
    EXPECT_EQ(recorder::ReadMainWindowSettings(profile).port, 1000);
    // The fallback of 0 differs from 1000, so a key missing from the file fails here.
    EXPECT_EQ(Reloaded().GetInt("Options", "Port", 0), 1000);
    profile.SetInt("Options", "Port", 0xFFFF);  // only the low 16 bits count
    EXPECT_EQ(recorder::ReadMainWindowSettings(profile).port, 1000);
}

TEST_F(SettingsKeyTableTest, OutOfRangePortAndHighSpeedSizeAreClamped) {
    // Bad ports become 0 instead of moving to the nearest bound: 8255 is kept, 8256 gives 0.
    // 0x1FFFF has the low 16 bits 0xFFFF, which is -1, and so gives 1000.
    const struct { int32_t port, used; } ports[] = {
        {1, 1}, {999, 999}, {5000, 5000}, {8001, 8001}, {8255, 8255}, {8256, 0}, {70000, 0}, {-5, 0}, {0x1FFFF, 1000},
    };
    for (const auto& c : ports) {
        profile.SetInt("Options", "Port", c.port);
        EXPECT_EQ(recorder::ReadMainWindowSettings(profile).port, c.used) << c.port;
    }
    // Sizes do move to the nearest bound, within 1 to 65535.
    const struct { int32_t value, used; } sizes[] = {{528, 528}, {0, 1}, {-7, 1}, {65535, 65535}, {1 << 20, 65535}};
    for (const auto& c : sizes) {
        profile.SetInt("Options", "HSPOverride", c.value);
        EXPECT_EQ(recorder::ReadMainWindowSettings(profile).hspOverride, c.used) << c.value;
    }
}

TEST_F(SettingsKeyTableTest, BaudRules) {
    // The corrected rate depends on the port: 1500000 drops to 1000000 on port 1000 but stays on
    // port 4000. A CommsOverride of 1 keeps 500000 on port 2000.
    struct Case { int32_t port, baud; int override_; int32_t used; bool writtenBack; } cases[] = {
        {2000, 500000, 0, 1000000, true},
        {2000, 500000, 1, 500000, false},
        {2000, 3000000, 0, 3000000, false},
        {1000, 115200, 0, 115200, false},
        {4000, 1000000, 0, 300000, true},
        {4000, 750000, 0, 750000, false},
        {4000, 1500000, 0, 1500000, false},
        {1000, 1500000, 0, 1000000, true},
        {5, 2000000, 0, 2000000, false},
    };
    for (const auto& c : cases) {
        // Without a new file, a Baud key written back by one case would still be found by the
        // next.
        std::filesystem::remove(path);
        profile = platform::ProfileFile(path.string());
        profile.SetInt("Options", "Port", c.port);
        profile.SetInt("Options", "Baud", c.baud);
        profile.SetInt("Options", "CommsOverride", c.override_);
        EXPECT_EQ(recorder::ReadMainWindowSettings(profile).baud, c.used) << c.port << " " << c.baud;
        // SetInt alone must not reach the disk, so the key is in the file only when the reader
        // corrected it.
        EXPECT_EQ(Reloaded().HasKey("Options", "Baud"), c.writtenBack) << c.port << " " << c.baud;
    }
}

TEST_F(SettingsKeyTableTest, BothCutValuesSetMeansNoCutForTheRun) {
    profile.SetInt("Options", "WaveCutTime", 5);
    profile.SetInt("Options", "WaveCutSize", 10);
    const auto s = recorder::ReadMainWindowSettings(profile);
    EXPECT_EQ(s.waveCutTime, 0);
    EXPECT_EQ(s.waveCutSize, 0);
    EXPECT_TRUE(s.cutValuesIgnored);
    EXPECT_EQ(profile.GetInt("Options", "WaveCutTime", 0), 5);  // the stored values stay
    EXPECT_EQ(profile.GetInt("Options", "WaveCutSize", 0), 10);

    // With one cut left, the stored time of 5 applies again.
    profile.SetInt("Options", "WaveCutSize", 0);
    EXPECT_EQ(recorder::ReadMainWindowSettings(profile).waveCutTime, 5);
}

TEST_F(SettingsKeyTableTest, FlagsAreSetOnlyByOne) {
    for (const char* value : {"2", "-1", "yes", "1x"}) {
        profile.SetString("Options", "AutoDecrypt", value);
        profile.SetString("Download", "Verbose", value);
        const auto s = recorder::ReadMainWindowSettings(profile);
        // AutoDecrypt is on by default, so a false here shows that a stored value other than 1
        // turns it off and is not treated as missing.
        EXPECT_EQ(s.autoDecrypt, std::string(value) == "1x") << value;  // "1x" reads as the number 1
        EXPECT_EQ(s.verbose, std::string(value) == "1x") << value;
    }
}

TEST_F(SettingsKeyTableTest, AccelerationSnapsToASupportedStep) {
    // A value between two steps goes down, as 129 to 128. Values below 8 rise to 8, and those
    // above 224 drop to it.
    struct Case { int32_t stored, used; } cases[] = {
        {8, 8}, {16, 16}, {224, 224}, {0, 8}, {-5, 8}, {31, 16}, {100000, 224}, {129, 128}};
    for (const auto& c : cases) {
        profile.SetInt("Options", "Acceleration", c.stored);
        EXPECT_EQ(recorder::ReadMainWindowSettings(profile).acceleration, c.used) << c.stored;
    }
}

TEST(SafeFilePrefix, ReplacesWhatCouldLeaveTheFolder) {
    EXPECT_EQ(recorder::SafeFilePrefix("Default"), "Default");
    // Each dot and slash is replaced singly, so the three characters of "../" become three
    // underscores.
    EXPECT_EQ(recorder::SafeFilePrefix("../x"), "___x");
    EXPECT_EQ(recorder::SafeFilePrefix("a/b\\c*?"), "a_b_c__");
    EXPECT_EQ(recorder::SafeFilePrefix(std::string(40, 'x')).size(), 32u);
    EXPECT_EQ(recorder::SafeFilePrefix("a\tb"), "a_b");
}

}  // namespace
