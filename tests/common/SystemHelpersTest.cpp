/*
 * Covers a set of small system helpers: version text, disk and file system queries, writing a
 * number to an ini file, and COM port checks. The fixture gives each test its own folder and sets
 * the two strings that FormatAppVersionText puts before the number. Failed queries are expected to
 * return fixed values, such as an empty string or UINT64_MAX, instead of throwing.
 */
#include "common/SystemHelpers.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <regex>
#include <sstream>
#include <unistd.h>

#include "language/ids.h"
#include "platform/ComPortMap.h"
#include "platform/ProfileFile.h"
#include "platform/ProgramFile.h"
#include "platform/StringTable.h"

namespace fs = std::filesystem;

namespace {

class SystemHelpersTest : public ::testing::Test {
protected:
    void SetUp() override {
        // The process id keeps test programs running at the same time out of each other's folder;
        // remove_all clears what an earlier run with the same id left.
        dir = fs::temp_directory_path() / ("corvane-link-sys-" + std::to_string(getpid()));
        fs::remove_all(dir);
        fs::create_directories(dir);
        platform::SetResString(ids::IDS_VERSION_PRODUCT, "Corvane2");
        platform::SetResString(ids::IDS_VERSION_WORD, "Version");
    }
    void TearDown() override {
        // The profile path is global, so it is reset before the folder it may point into is
        // removed.
        platform::SetProfilePath("");
        fs::remove_all(dir);
    }
    static std::string ReadAll(const fs::path& p) {
        std::ifstream in(p);
        std::stringstream ss;
        ss << in.rdbuf();
        return ss.str();
    }
    fs::path dir;
};

TEST_F(SystemHelpersTest, VersionTextShowsTheBuildOnlyForEvenReleases) {
    // The third number decides: 3.2.4 is even and shows its build, while 1.0.3 is odd and does
    // not. An empty string reads as all zeros, which is even, so build 0 appears.
    const struct { const char* product; const char* text; } cases[] = {
        {"3, 1, 19, 1", "Corvane2 Version 3.1.19"},
        {"3, 2, 4, 117", "Corvane2 Version 3.2.4, build 117"},
        {"2, 4, 0, 0", "Corvane2 Version 2.4.0, build 0"},
        {"1,0,3,9", "Corvane2 Version 1.0.3"},
        {"", "Corvane2 Version 0.0.0, build 0"},
    };
    for (const auto& c : cases) EXPECT_EQ(FormatAppVersionText(c.product), c.text) << c.product;
}

TEST_F(SystemHelpersTest, OnlyTheProgramItselfHasAVersionRecord) {
    FileVersionInfo info;
    // Before Load, and after a failed one, lookups give empty text.
    EXPECT_EQ(info.GetProductVersion(), "");
    EXPECT_FALSE(info.Load((dir / "other.exe").string()));
    EXPECT_EQ(info.GetValue("FileVersion"), "");

    ASSERT_TRUE(info.Load(platform::RunningProgramPath()));
    EXPECT_EQ(info.Translation(), FileVersionInfo::kProgramTranslation);
    const std::string version = info.GetProductVersion();
    EXPECT_TRUE(std::regex_match(version, std::regex(R"(\d+, \d+, \d+, \d+)"))) << version;
    EXPECT_EQ(info.GetValue("ProductVersion", FileVersionInfo::kProgramTranslation), version);
    // A lookup for another translation finds nothing instead of falling back to the program's own.
    EXPECT_EQ(info.GetValue("ProductVersion", 0x04070000), "");
    EXPECT_EQ(info.GetValue("NoSuchValue"), "");
    info.Free();
    // Free returns the object to its unloaded state, with empty values and translation 0.
    EXPECT_EQ(info.GetProductVersion(), "");
    EXPECT_EQ(info.Translation(), 0u);

    EXPECT_EQ(GetAppVersionText(), FormatAppVersionText(version));
}

TEST_F(SystemHelpersTest, VolumeQuestions) {
    // UINT64_MAX means that the space could not be determined. To a caller checking for enough
    // room, a failed query therefore looks like plenty, not like a full disk.
    EXPECT_EQ(GetFreeDiskSpace((dir / "missing" / "deeper").string()), UINT64_MAX);
    EXPECT_EQ(GetFreeDiskSpace(""), UINT64_MAX);
    const uint64_t free = GetFreeDiskSpace(dir.string());
    EXPECT_GT(free, 0u);
    EXPECT_LT(free, UINT64_MAX);

    EXPECT_EQ(GetFileSystemName((dir / "missing").string()), "");
    EXPECT_NE(GetFileSystemName(dir.string()), "");
    // A type without a known name is shown as its number in hex, as in the last row.
    const struct { uint64_t type; const char* name; } names[] = {
        {0x4d44, "FAT32"}, {0x2011BAB0, "exFAT"}, {0x5346544e, "NTFS"}, {0xEF53, "ext4"}, {0x1234, "0x1234"},
    };
    for (const auto& n : names) EXPECT_EQ(FileSystemNameOf(n.type), n.name);
}

TEST_F(SystemHelpersTest, WritesAnIntegerAsDecimalText) {
    const fs::path file = dir / "export.ini";
    EXPECT_TRUE(WritePrivateProfileInt("Options", "Gain", -5, file.string()));
    // The second write has to keep the key written by the first; both are read back below.
    EXPECT_TRUE(WritePrivateProfileInt("Options", "Port", 8003, file.string()));
    platform::ProfileFile profile(file.string());
    ASSERT_TRUE(profile.Load());
    EXPECT_EQ(profile.GetString("Options", "Gain"), "-5");
    EXPECT_EQ(profile.GetString("Options", "Port"), "8003");

    // A file that does not read cleanly is left alone.
    const fs::path damaged = dir / "damaged.ini";
    // A line without \"=\" makes the file count as damaged. The write must then fail and leave the
    // content byte for byte, so that no user data is lost.
    std::ofstream(damaged) << "[Options]\nthis line is no key\n";
    const std::string before = ReadAll(damaged);
    EXPECT_FALSE(WritePrivateProfileInt("Options", "Gain", 1, damaged.string()));
    EXPECT_EQ(ReadAll(damaged), before);
}

TEST_F(SystemHelpersTest, ComPortCodes) {
    // Two ranges are valid, 1 to 999 and 8001 to 8255; the rows test both sides of their edges.
    const struct { unsigned code; bool valid; } cases[] = {
        {0, false},    {1, true},     {999, true},   {1000, false}, {2000, false}, {5000, false},
        {8000, false}, {8001, true},  {8255, true},  {8256, false}, {65535, false},
    };
    for (const auto& c : cases) EXPECT_EQ(IsValidComPortCode(c.code), c.valid) << c.code;
}

TEST_F(SystemHelpersTest, VirtualComPortsComeFromTheMap) {
    platform::SetProfilePath((dir / "settings.ini").string());
    platform::MapComPort(3, "/dev/ttyUSB0");
    platform::MapComPort(4, "/dev/ttyS3");
    platform::MapComPort(5, "/dev/rfcomm1");
    platform::MapComPort(6, "/dev/ttyACM0");
    // The answer depends on the mapped device: ttyUSB and rfcomm count as virtual, ttyS and ttyACM
    // do not. COM7 has no mapping, and a bare device path is not a port name, so both give false.
    EXPECT_TRUE(IsVirtualComPort("COM3"));
    EXPECT_FALSE(IsVirtualComPort("COM4"));
    EXPECT_TRUE(IsVirtualComPort("COM5"));
    EXPECT_FALSE(IsVirtualComPort("COM6"));
    EXPECT_FALSE(IsVirtualComPort("COM7"));
    EXPECT_FALSE(IsVirtualComPort("COM8003"));
    EXPECT_FALSE(IsVirtualComPort("/dev/ttyUSB0"));
}

}  // namespace
