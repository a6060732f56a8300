/*
 * Checks the plain logic behind a link and options dialog without opening a window: port codes
 * turn into a preselected kind and back, acceleration values into slider steps, cut checks rewrite
 * the values they stand for, and settings go to an ini file. Most tests walk a table of cases and
 * print the input on failure, so the broken row can be found. The settings tests share a fixture
 * with a scratch folder; written values are read back through a second ProfileFile, so the checks
 * rest on the file and not on what the writer still holds.
 */
#include "recorder/dialogs/ConfigurationModel.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <unistd.h>

#include "platform/ProfileFile.h"
#include "recorder/app/DeviceKind.h"

namespace fs = std::filesystem;
using namespace recorder;

namespace {

// Cable kinds need their exact code: 1000 gives TetherI, but 1500 gives None. Codes 1 to 999 are
// the port number itself, while PX1 adds 8000 to it, so 8007 gives port 7 and a bare 8000, which
// leaves port 0, gives None. Only the row with code 0 clears the baud; the other unusable codes
// leave it alone.
TEST(ConfigurationModel, PortCodeChoosesTheShownKind) {
    const struct { int code; ConfigKind kind; bool setSpeed; int port; bool clearBaud; } cases[] = {
        {0, ConfigKind::None, false, 0, true},
        {1, ConfigKind::Com, true, 1, false},
        {999, ConfigKind::Com, true, 999, false},
        {1000, ConfigKind::TetherI, true, 0, false},
        {2000, ConfigKind::Tether2, true, 0, false},
        {3000, ConfigKind::None, false, 0, false},  // the dual link is not offered
        {4000, ConfigKind::Tether3, true, 0, false},
        {5000, ConfigKind::Bluetooth, true, 0, false},
        {1500, ConfigKind::None, false, 0, false},
        {8000, ConfigKind::None, false, 0, false},
        {8001, ConfigKind::PX1, true, 1, false},
        {8007, ConfigKind::PX1, true, 7, false},
        {-5, ConfigKind::None, false, 0, false},
    };
    for (const auto& c : cases) {
        const KindPreselection p = PreselectionFor(c.code);
        EXPECT_EQ(p.kind, c.kind) << c.code;
        EXPECT_EQ(p.setSpeed, c.setSpeed) << c.code;
        EXPECT_EQ(p.port, c.port) << c.code;
        EXPECT_EQ(p.clearBaud, c.clearBaud) << c.code;
    }
}

// The PX1 rows probe the range of the port. 7 gives 8000 + 7 = 8007, while 0, no selection and
// 24768 fall back to port 1. 24768 would give 32768, one past the largest signed 16-bit value.
// Bluetooth carries its device in the text instead, and the placeholder item's text must not end
// up in the configuration.
TEST(ConfigurationModel, KindAndChoiceGiveTheLink) {
    const struct { ConfigKind kind; intptr_t data; const char* text; int32_t code, baud; const char* cfg; } cases[] = {
        {ConfigKind::None, kNoSelection, "", 0, 777, ""},
        {ConfigKind::TetherI, 2000000, "Std", 1000, 2000000, ""},
        {ConfigKind::Tether2, 3000000, "Fast", 2000, 3000000, ""},
        {ConfigKind::Tether3, 750000, "Std", 4000, 750000, ""},
        {ConfigKind::Tether3, kNoSelection, "", 4000, 300000, ""},  // nothing chosen: the first speed
        {ConfigKind::PX1, 7, "COM7", 8007, 115200, ""},
        {ConfigKind::PX1, 0, "", 8001, 115200, ""},
        {ConfigKind::PX1, kNoSelection, "", 8001, 115200, ""},
        {ConfigKind::PX1, 24768, "", 8001, 115200, ""},
        {ConfigKind::Bluetooth, 0, "SN-42", 5000, 460800, "SN-42"},
        {ConfigKind::Bluetooth, kNoDeviceItem, "No Devices Found", 5000, 460800, ""},
        {ConfigKind::Bluetooth, kNoSelection, "", 5000, 460800, ""},
        {ConfigKind::Com, 4, "COM4", 4, 115200, ""},
        {ConfigKind::Com, kNoSelection, "", 1, 115200, ""},
    };
    for (const auto& c : cases) {
        // The three numbers differ so that each result shows its source: 777 comes back for None,
        // 300000 for Tether3 with no choice, and 460800 for Bluetooth.
        const LinkChoice l = MapLinkChoice(c.kind, {c.data, c.text}, 777, 300000, 460800);
        EXPECT_EQ(l.portCode, c.code) << static_cast<int>(c.kind) << " " << c.data;
        EXPECT_EQ(l.baud, c.baud) << static_cast<int>(c.kind) << " " << c.data;
        EXPECT_EQ(l.portCfg, c.cfg) << static_cast<int>(c.kind) << " " << c.data;
    }
}

// The slider has five steps, 8, 16, 32, 128 and 224. A value between two steps goes up to the next
// one, so 9 shows as step 1 (16) and 100 as step 3 (128). Values and positions outside the range
// end at the nearest step, as 500 does at step 4 and -1 at 8.
TEST(ConfigurationModel, AccelerationSlider) {
    const std::pair<int, int> positions[] = {{0, 0}, {8, 0}, {9, 1}, {16, 1}, {32, 2}, {100, 3},
                                             {128, 3}, {224, 4}, {500, 4}, {-3, 0}};
    for (auto [acc, pos] : positions) EXPECT_EQ(SliderPositionFor(acc), pos) << acc;
    const std::pair<int, int> values[] = {{0, 8}, {1, 16}, {2, 32}, {3, 128}, {4, 224}, {9, 224}, {-1, 8}};
    for (auto [pos, acc] : values) EXPECT_EQ(AccelerationAt(pos), acc) << pos;
    // A kind without acceleration gets the lowest step whatever was stored; the 128 survives only
    // with true.
    EXPECT_EQ(AccelerationForKind(false, 128), 8);
    EXPECT_EQ(AccelerationForKind(true, 128), 128);
}

// When both a time and a size are stored, as in the row 10/20, the time cut wins and the size cut
// shows unticked, since the two exclude each other.
TEST(ConfigurationModel, CutOptionsOnEntry) {
    const struct { int time, size, im2; bool byTime, bySize, im2Cut; } cases[] = {
        {72, 0, 0, true, false, false},
        {0, 640, 640, false, true, true},
        {0, 0, 0, false, false, false},
        {10, 20, 0, true, false, false},
    };
    for (const auto& c : cases) {
        const CutOptions o = InitialCutOptions(c.time, c.size, c.im2);
        EXPECT_EQ(o.byTime, c.byTime) << c.time << "/" << c.size;
        EXPECT_EQ(o.bySize, c.bySize) << c.time << "/" << c.size;
        EXPECT_EQ(o.im2Cut, c.im2Cut) << c.im2;
    }
}

// One object goes through all the steps, so their order matters: each check starts from the values
// the step before left behind.
TEST(ConfigurationModel, CutChecksSetTheirValues) {
    CutOptions o = InitialCutOptions(0, 0, 0);
    SetCutByTime(o, true);
    EXPECT_EQ(o.waveCutTime, 72);
    EXPECT_EQ(o.waveCutSize, 0);
    SetCutBySize(o, true);  // excludes the time cut
    EXPECT_EQ(o.waveCutSize, 640);
    EXPECT_EQ(o.waveCutTime, 0);
    EXPECT_FALSE(o.byTime);
    SetCutBySize(o, false);
    EXPECT_EQ(o.waveCutSize, 2047);
    EXPECT_FALSE(o.bySize);
    // The size still holds the 2047 left by unticking it. The 0 below shows that the time cut
    // clears the size even when the size box is already off.
    SetCutByTime(o, true);
    EXPECT_FALSE(o.bySize);
    EXPECT_EQ(o.waveCutSize, 0);
    SetCutByTime(o, false);
    EXPECT_EQ(o.waveCutTime, 0);
    SetIm2Cut(o, true);
    EXPECT_EQ(o.im2CutSize, 640);
    SetIm2Cut(o, false);
    EXPECT_EQ(o.im2CutSize, 0);
    // An unticked size cut is written as 2047, so it shows ticked next time.
    CutOptions sized = InitialCutOptions(0, 640, 0);
    SetCutBySize(sized, false);
    EXPECT_TRUE(InitialCutOptions(sized.waveCutTime, sized.waveCutSize, 0).bySize);
}

// The process id in the folder name keeps test runs that go on at the same time from sharing
// files. The folder is emptied before use because an id can come round again and find the remains
// of an aborted run.
class ConfigurationSettingsTest : public ::testing::Test {
protected:
    void SetUp() override {
        dir = fs::temp_directory_path() / ("corvane-config-model-" + std::to_string(getpid()));
        fs::remove_all(dir);
        fs::create_directories(dir);
    }
    void TearDown() override { fs::remove_all(dir); }
    fs::path dir;
};

TEST_F(ConfigurationSettingsTest, OptionsWrittenOnOk) {
    platform::ProfileFile p((dir / "s.ini").string());
    ConfigurationOptions o;
    o.profileIni = "/p/profiles.ini";
    o.downloadFolder = "";
    o.decryptFolder = "/wav";
    o.tether2HiSpeed = true;
    o.acceleration = 128;
    o.autoDecrypt = true;
    o.waveCutTime = 0;
    o.waveCutSize = 2047;
    o.im2CutSize = 640;
    // Only the empty download folder takes "/here"; the decrypt folder keeps its "/wav".
    FillEmptyFolders(o, "/here");
    // The last argument decides whether Tether2HiSpeed is written. The option is true in o, so its
    // absence below comes from this argument alone.
    ASSERT_TRUE(WriteConfigurationOptions(p, o, false));
    platform::ProfileFile back((dir / "s.ini").string());
    ASSERT_TRUE(back.Load());
    EXPECT_EQ(back.GetString("Options", "ProfileIni"), "/p/profiles.ini");
    EXPECT_EQ(back.GetString("Options", "DownloadFolder"), "/here");
    EXPECT_EQ(back.GetString("Options", "DecryptFolder"), "/wav");
    EXPECT_FALSE(back.HasKey("Options", "Tether2HiSpeed"));  // the kind has no acceleration
    EXPECT_EQ(back.GetInt("Options", "Acceleration", 0), 128);
    EXPECT_EQ(back.GetInt("Options", "AutoDecrypt", 0), 1);
    // The default of -1 tells a written 0 from a missing key.
    EXPECT_EQ(back.GetInt("Options", "WaveCutTime", -1), 0);
    EXPECT_EQ(back.GetInt("Options", "WaveCutSize", 0), 2047);
    EXPECT_EQ(back.GetInt("Options", "IM2CutSize", 0), 640);
    ASSERT_TRUE(WriteConfigurationOptions(p, o, true));
    ASSERT_TRUE(back.Load());
    EXPECT_EQ(back.GetInt("Options", "Tether2HiSpeed", 0), 1);

    // An empty port configuration must still be written as a key, which is why its presence is
    // checked below and not its value.
    ASSERT_TRUE(WriteLinkSettings(p, {8007, 115200, ""}));
    ASSERT_TRUE(back.Load());
    EXPECT_EQ(back.GetInt("Options", "Port", 0), 8007);
    EXPECT_EQ(back.GetInt("Options", "Baud", 0), 115200);
    EXPECT_TRUE(back.HasKey("Options", "PortCfg"));
}

// What counts is that NumProfiles exists in the Profiles section, not its value: 0 passes, while
// the same key under another section fails. An empty file still loads, so a successful Load alone
// does not make a profile file.
TEST_F(ConfigurationSettingsTest, ProfileFileNeedsItsCount) {
    const struct { const char* text; bool ok; } cases[] = {
        {"[Profiles]\nNumProfiles=3\n", true},
        {"[Profiles]\nNumProfiles=0\n", true},
        {"[Profiles]\nOther=3\n", false},
        {"[Other]\nNumProfiles=3\n", false},
        {"", false},
    };
    for (const auto& c : cases) {
        platform::ProfileFile f;
        const std::string path = (dir / "p.ini").string();
        // The unnamed stream closes at the end of this statement, so the text is on disk before
        // Load. Opening it truncates the file, which lets every row reuse the same path.
        std::ofstream(path) << c.text;
        ASSERT_TRUE(f.Load(path));
        EXPECT_EQ(IsProfileFile(f), c.ok) << c.text;
    }
}

// When several fields differ, the weightiest change is reported: Kind, then OtherDevice, then
// Speed, then HighSpeed. The third row changes both speed and mode and gives Speed; the fourth
// changes speed and device and gives OtherDevice.
TEST(ConfigurationModel, LinkChanges) {
    const LinkState base{2000, 1000000, "", false};
    const struct { LinkState after; LinkChange change; } cases[] = {
        {{2000, 1000000, "", false}, LinkChange::None},
        {{2000, 1000000, "", true}, LinkChange::HighSpeed},
        {{2000, 3000000, "", true}, LinkChange::Speed},
        {{2000, 3000000, "X", false}, LinkChange::OtherDevice},
        {{4000, 1000000, "", false}, LinkChange::Kind},
        {{0, 1000000, "", false}, LinkChange::Kind},
    };
    for (const auto& c : cases) EXPECT_EQ(ClassifyLinkChange(base, c.after), c.change) << c.after.portCode;
    // High-speed mode belongs to the two cables that have it.
    EXPECT_EQ(ClassifyLinkChange({3, 115200, "", false}, {3, 115200, "", true}), LinkChange::None);
    EXPECT_EQ(ClassifyLinkChange({4000, 750000, "", true}, {4000, 750000, "", false}), LinkChange::HighSpeed);
    EXPECT_EQ(ClassifyLinkChange({5000, 460800, "A", false}, {5000, 460800, "B", false}), LinkChange::OtherDevice);
}

// With high speed off, code 2000 asks for 1000000 although 3000000 is configured. Code 1000 has no
// such limit and keeps its 2000000 with the flag off.
TEST(ConfigurationModel, RecorderSpeedLines) {
    EXPECT_EQ(RequestedRecorderSpeed(2000, false, 3000000), 1000000);
    EXPECT_EQ(RequestedRecorderSpeed(2000, true, 3000000), 3000000);
    EXPECT_EQ(RequestedRecorderSpeed(1000, false, 2000000), 2000000);
    EXPECT_EQ(SpeedCommand(3000000), "$V2,COM,3000000\r\n");
    EXPECT_EQ(HighSpeedCommand(true, 528), "$V2,HSP,ON,528\r\n");
    // The number goes on the line only when the mode is switched on, so 528 is dropped here.
    EXPECT_EQ(HighSpeedCommand(false, 528), "$V2,HSP,OFF\r\n");
}

}  // namespace
