/*
 * Saves settings to temporary files, loads them again and compares the bytes, the settings and the
 * number of lines applied. Sample and kTenLines belong together: the second is the exact text that
 * the first must give without the network right, so a change to one needs a change to the other.
 * PutText and FileText work on raw bytes, so line ends and zero bytes reach the loader unaltered.
 * After the round trips come the failures: damaged text, missing paths and a value that no line
 * can hold.
 */
#include "storeforward/px1/PX1SettingsFile.h"

#include <gtest/gtest.h>

#include <filesystem>

#include "storeforward/px1/PX1Dialect.h"
#include "tests/recordings/RecordingTestFiles.h"

namespace {

using namespace px1;
namespace fs = std::filesystem;

std::string FileText(const std::string& path) {
    const std::vector<uint8_t> bytes = recordings::test::ReadBytes(path);
    return std::string(bytes.begin(), bytes.end());
}

void PutText(const std::string& path, const std::string& text) {
    recordings::test::WriteBytes(path, std::vector<uint8_t>(text.begin(), text.end()));
}

PX1Settings Sample() {
    PX1Settings s;
    s.general = {false, true, false};
    for (int n = 0; n < kPX1TimerRows; ++n) {
        s.timers[static_cast<size_t>(n)].date = DateTime(2024, 7, 10 + n);
        s.timers[static_cast<size_t>(n)].time = DateTime::TimeOfDay(6, 10 * n, 0);
        // Rows 0 to 4 get the indexes 8 to 4, written as 86400, 28800, 14400, 7200 and 3600
        // seconds. As no two rows are alike, a swapped row shows in the text.
        s.timers[static_cast<size_t>(n)].intervalIndex = 8 - n;
        s.timers[static_cast<size_t>(n)].repeatSeconds = n == 0 ? 604800 : 0;
    }
    s.timers[4].group = {false, true, true};
    s.motion = {true, false, true};
    s.motionValue = "200";
    s.voltageValue = "11.0";
    s.triggers[1] = {false, true, true};
    // Slot 0 is empty and appears as OFF in the VLT line. Slots 10 and 11 make up the NOT line,
    // and the empty slots 12 to 15 add nothing to it.
    s.advanced = {"", "user", "pass", "ftp.example.org", "2121", "/up", "apn", "ppp-pass", "", "50",
                  "+447700900123", "Every time", "", "", "", ""};
    return s;
}

// MOV and VLT carry the same UPL,SMS although Sample sets it only once, in motion. The voltage
// 11.0 is written in tenths as 110.
constexpr const char* kTenLines =
    "$KSC,,GEN,REC,OFF\r\n"
    "$KSC,,TMR,PGM,0,OFF,OFF,20240710,060000,86400,604800,\r\n"
    "$KSC,,TMR,PGM,1,OFF,OFF,20240711,061000,28800,0,\r\n"
    "$KSC,,TMR,PGM,2,OFF,OFF,20240712,062000,14400,0,\r\n"
    "$KSC,,TMR,PGM,3,OFF,OFF,20240713,063000,7200,0,\r\n"
    "$KSC,,TMR,PGM,4,REC,SMS,20240714,064000,3600,0,\r\n"
    "$KSC,,MOV,UPL,SMS,,,200\r\n"
    "$KSC,,VLT,UPL,SMS,,,OFF,110,\r\n"
    "$KSC,,TGR,0,OFF,OFF,,\r\n"
    "$KSC,,TGR,1,REC,ON,,\r\n";

TEST(PX1SettingsFileTest, SavedFilesHoldTheLinesAsSentAndAreOwnerOnly) {
    recordings::test::TempFolder folder;
    const std::string path = folder / "unit.set";
    ASSERT_EQ(SavePX1SettingsFile(path, Sample(), false).kind, PX1FileResult::Ok);
    EXPECT_EQ(FileText(path), kTenLines);
    EXPECT_EQ(fs::status(path).permissions() & fs::perms::all, fs::perms::owner_read | fs::perms::owner_write);

    // An existing readable file is replaced by an owner-only one.
    fs::permissions(path, fs::perms::owner_all | fs::perms::group_read | fs::perms::others_read);
    ASSERT_EQ(SavePX1SettingsFile(path, Sample(), true).kind, PX1FileResult::Ok);
    EXPECT_EQ(FileText(path), std::string(kTenLines) +
                                  "$KSC,,FTP,ftp.example.org,2121,user,pass,/up\r\n"
                                  "$KSC,,PPP,OFF,apn,ppp-pass\r\n"
                                  "$KSC,,SEGSIZE,50\r\n"
                                  "$KSC,,NOT,+447700900123,Every time\r\n");
    EXPECT_EQ(fs::status(path).permissions() & fs::perms::all, fs::perms::owner_read | fs::perms::owner_write);
    // No file is left behind under the .part name once the save is done.
    EXPECT_FALSE(fs::exists(path + ".part"));

    EXPECT_EQ(SavePX1SettingsFile(folder / "no/such/unit.set", Sample(), true).kind, PX1FileResult::OpenFailed);
}

TEST(PX1SettingsFileTest, SaveLoadSaveGivesTheSameBytes) {
    recordings::test::TempFolder folder;
    for (const bool right : {false, true}) {
        ASSERT_EQ(SavePX1SettingsFile(folder / "a.set", Sample(), right).kind, PX1FileResult::Ok);
        PX1Settings loaded;
        const PX1FileResult r = LoadPX1SettingsFile(folder / "a.set", loaded, right);
        ASSERT_EQ(r.kind, PX1FileResult::Ok);
        // Four network lines, FTP, PPP, SEGSIZE and NOT, come on top of the ten.
        EXPECT_EQ(r.linesApplied, right ? 14 : 10);
        EXPECT_EQ(loaded.timers, Sample().timers);
        EXPECT_EQ(loaded.general, Sample().general);
        EXPECT_EQ(loaded.motion, Sample().motion);
        EXPECT_EQ(loaded.triggers, Sample().triggers);
        EXPECT_EQ(loaded.motionValue, "200");
        EXPECT_EQ(loaded.voltageValue, "11.0");
        if (right) {
            EXPECT_EQ(loaded.advanced, Sample().advanced) << "the NOT line of two values is applied";
        }
        ASSERT_EQ(SavePX1SettingsFile(folder / "b.set", loaded, right).kind, PX1FileResult::Ok);
        EXPECT_EQ(FileText(folder / "b.set"), FileText(folder / "a.set"));
    }
}

TEST(PX1SettingsFileTest, NetworkLinesAreLeftOutWithoutTheRight) {
    recordings::test::TempFolder folder;
    ASSERT_EQ(SavePX1SettingsFile(folder / "a.set", Sample(), true).kind, PX1FileResult::Ok);
    PX1Settings loaded;
    const PX1FileResult r = LoadPX1SettingsFile(folder / "a.set", loaded, false);
    // The file has 14 lines; the four network lines are passed over and not counted.
    EXPECT_EQ(r.linesApplied, 10);
    // Slot 0 travels in the VLT line, which is read without the right too. OFF has to come back as
    // an empty value, or the comparison would fail here.
    EXPECT_EQ(loaded.advanced, PX1AdvancedValues{}) << "the voltage slot came back not set, as saved";
}

TEST(PX1SettingsFileTest, DamagedFilesApplyOnlyWhatCanGoOutAgain) {
    recordings::test::TempFolder folder;
    const struct {
        const char* name;
        std::string text;
        // Counts the lines taken in, even if some of their fields were not. A comma inside the
        // user name gives six values for five and still counts, as nothing tells it from a
        // separator. A lone CR does not end a line, a lone LF does. The binary text is given its
        // length, 18, to keep its zero bytes; that leaves out the last CR LF, so it ends in an
        // unfinished line.
        int applied;
    } cases[] = {
        {"missing lines", "$KSC,,GEN,UPL,SMS\r\n", 1},
        {"short lines", "$KSC,,TMR,PGM,1,UPL\r\n$KSC,,MOV,UPL\r\n$KSC,,FTP,a,b\r\n$KSC,,NOT,x\r\n", 0},
        {"comma in a value", "$KSC,,FTP,host,21,us,er,pw,/up\r\n", 1},
        {"CR in a value", "$KSC,,FTP,host,21,us\rer,pw,/up\r\n$KSC,,PPP,a\rb,c,d\r\n", 2},
        {"over-long value", "$KSC,,SEGSIZE," + std::string(300, '9') + "\r\n$KSC,,NOT," + std::string(5000, 'x') +
                                ",OFF\r\n", 0},
        {"dollar in a value", "$KSC,,FTP,host,21,user,$KSC,/up\r\n", 1},
        {"garbage numbers", "$KSC,,MOV,REC,OFF,,,-4\r\n$KSC,,VLT,REC,OFF,,,abc,9999,\r\n", 1},
        {"CR after a number", "$KSC,,MOV,REC,OFF,,,45\r,30\r\n", 1},
        {"LF line ends", "$KSC,,GEN,REC,OFF\n$KSC,,TGR,1,UPL,ON,,\n", 2},
        {"binary", std::string("\0\xff$KSC,,GEN\0,,\r\n\x81\x82\r\n", 18), 0},
        {"empty", "", 0},
    };
    for (const auto& c : cases) {
        PutText(folder / "x.set", c.text);
        // Starting from Sample, a line that is passed over must leave good values behind, and all
        // the network lines are built below.
        PX1Settings s = Sample();
        const PX1FileResult r = LoadPX1SettingsFile(folder / "x.set", s, true);
        EXPECT_EQ(r.kind, PX1FileResult::Ok) << c.name;
        EXPECT_EQ(r.linesApplied, c.applied) << c.name;
        // Whatever was loaded, every line built from it is well formed.
        const PX1Lines lines = BuildSettingsFileLines(s, true);
        ASSERT_TRUE(lines.Ok()) << c.name << ": " << lines.refused;
        for (const std::string& line : lines.lines) {
            // The first CR or LF is the second last character, so the line has its one line end
            // and no break before it. The last dollar sign being at 0 rules out a second command
            // in the same way.
            EXPECT_EQ(line.find_first_of("\r\n"), line.size() - 2) << c.name;
            EXPECT_EQ(line.rfind('$'), 0u) << c.name;
        }
    }
    PX1Settings s;
    // A missing file is an error, while the empty one above loads as Ok with no lines applied.
    EXPECT_EQ(LoadPX1SettingsFile(folder / "missing.set", s, true).kind, PX1FileResult::OpenFailed);
}

TEST(PX1SettingsFileTest, AValueThatCannotGoIntoALineWritesNoFile) {
    recordings::test::TempFolder folder;
    PX1Settings s = Sample();
    s.advanced[2] = "pa,ss";
    const PX1FileResult r = SavePX1SettingsFile(folder / "a.set", s, true);
    EXPECT_EQ(r.kind, PX1FileResult::Refused);
    // The result names the slot and not its value, which here is a password.
    EXPECT_EQ(r.refused, "advanced value 2");
    EXPECT_FALSE(fs::exists(folder / "a.set"));
}

}  // namespace
