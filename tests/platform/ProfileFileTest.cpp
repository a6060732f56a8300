/*
 * Checks the ini-style profile: parsing, lookup, typed reads, saving and the program-wide profile
 * built on it. Most tests change one ProfileFile, save it and load the same path into a second
 * object, so the comparison is with what reached the disk and not with memory. Set calls change
 * memory only and need Save, while Write and Delete calls save at once. Load and save failures
 * return false and leave their reason in LastError.
 */
#include "platform/ProfileFile.h"

#include <algorithm>
#include <filesystem>
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include "tests/platform/TempFolder.h"

using namespace platform;
using namespace platform_test;

namespace {

TEST(ProfileFile, SectionsAndKeysIgnoreCaseAndKeepFirstSpelling) {
    TempFolder dir;
    // The spaces around names and values are not part of them, while those inside, as in "My
    // Recordings", are.
    WriteFile(dir / "a.ini",
              "; a comment\n"
              "[COM Ports]\n"
              "COM3 = /dev/serial/by-id/usb-Maker_Cable-if00\n"
              "  Last Folder/Download path  =  /home/u/My Recordings  \n"
              "[Options]\r\n"
              "Speed=115200\r\n");
    ProfileFile p(dir / "a.ini");
    ASSERT_TRUE(p.Load()) << p.LastError();
    EXPECT_EQ(p.GetString("com ports", "com3"), "/dev/serial/by-id/usb-Maker_Cable-if00");
    EXPECT_EQ(p.GetString("COM PORTS", "last folder/download PATH"), "/home/u/My Recordings");
    // The Options lines end in CR LF. A carriage return must not stay in the section name, or the
    // section would not be found.
    EXPECT_EQ(p.GetInt("options", "SPEED", 0), 115200);

    p.SetString("com ports", "com4", "/dev/ttyUSB0");
    // Setting a key under another spelling replaces its value in place; the spelling COM3 and its
    // position stay as the file had them.
    p.SetString("COM PORTS", "com3", "/dev/ttyS2");
    p.SetString("New Section", "Key", "v");
    EXPECT_EQ(p.Sections(), (std::vector<std::string>{"COM Ports", "Options", "New Section"}));
    EXPECT_EQ(p.Keys("com ports"), (std::vector<std::string>{"COM3", "Last Folder/Download path", "com4"}));
    EXPECT_EQ(p.GetString("Com Ports", "COM3"), "/dev/ttyS2");
}

TEST(ProfileFile, MissingKeysGiveDefaults) {
    // Works without a path, since nothing here is loaded or saved.
    ProfileFile p;
    p.SetString("S", "present", "x");
    EXPECT_EQ(p.GetString("S", "absent", "def"), "def");
    EXPECT_EQ(p.GetString("Nowhere", "present", "def"), "def");
    EXPECT_EQ(p.GetInt("S", "absent", -7), -7);
    EXPECT_FALSE(p.HasKey("S", "absent"));
    EXPECT_TRUE(p.HasKey("s", "PRESENT"));
}

TEST(ProfileFile, GetIntReadsTheLeadingNumber) {
    // Reading stops at the first character that is no digit, so "1.5" gives 1 and "0x10" gives 0.
    // Text without a leading number gives 0 and not the default of 42. Numbers out of range stop
    // at the nearest limit: "2147483648" gives INT32_MAX.
    const struct { const char* value; int32_t expected; } cases[] = {
        {"12abc", 12}, {"-5", -5}, {"+8", 8}, {" 7", 7}, {"abc", 0}, {"-", 0}, {"1.5", 1},
        {"0x10", 0}, {"2147483647", INT32_MAX}, {"2147483648", INT32_MAX},
        {"99999999999999999999", INT32_MAX}, {"-2147483648", INT32_MIN},
        {"-99999999999999999999", INT32_MIN},
        // An empty value counts as missing, as for the profile functions.
        {"", 42}, {"   ", 42},
    };
    for (const auto& c : cases) {
        ProfileFile p;
        p.SetString("S", "K", c.value);
        EXPECT_EQ(p.GetInt("S", "K", 42), c.expected) << '"' << c.value << '"';
    }
}

TEST(ProfileFile, ValuesRoundTripVerbatim) {
    TempFolder dir;
    // Values that a plain "key=value" line would lose or misread: outer spaces that loading trims,
    // quotes that could pass for added ones, and text that looks like a comment or a section.
    const std::string values[] = {"plain", "  leading and trailing  ", "\"quoted\"", "'single'",
                                  "a=b=c", "; not a comment", "[not a section]", "ünïcödé €",
                                  "", "\"half"};
    ProfileFile p(dir / "v.ini");
    for (size_t i = 0; i < std::size(values); ++i)
        p.SetString("Values", "k" + std::to_string(i), values[i]);
    ASSERT_TRUE(p.Save()) << p.LastError();
    ProfileFile q(dir / "v.ini");
    ASSERT_TRUE(q.Load()) << q.LastError();
    // The default "missing" tells a stored empty value, k8, from a key that was lost. Unlike
    // GetInt, GetString returns the empty value itself.
    for (size_t i = 0; i < std::size(values); ++i)
        EXPECT_EQ(q.GetString("values", "K" + std::to_string(i), "missing"), values[i]) << i;
}

TEST(ProfileFile, LineBreaksCannotPlantSettings) {
    TempFolder dir;
    ProfileFile p(dir / "n.ini");
    // WriteString sets and saves in one call. Each line break in the value becomes a space, so the
    // text stays on one line and cannot start a section.
    ASSERT_TRUE(p.WriteString("Device", "Name", "evil\n[Security]\nLocked=0"));
    ProfileFile q(dir / "n.ini");
    ASSERT_TRUE(q.Load());
    EXPECT_EQ(q.Sections(), std::vector<std::string>{"Device"});
    EXPECT_EQ(q.GetString("Device", "Name"), "evil [Security] Locked=0");
}

TEST(ProfileFile, ReadsByteOrderMarkCommentsAndRepeats) {
    TempFolder dir;
    // After the mark, the first section must still be recognised. The repeated k and the second
    // [s] are merged into S, where the first value wins but the new key "other" is added.
    WriteFile(dir / "b.ini",
              "\xEF\xBB\xBF[S]\n;k=commented\nk=first\nK=second\n\n[s]\nk=third\nother=1\n");
    ProfileFile p(dir / "b.ini");
    ASSERT_TRUE(p.Load()) << p.LastError();
    EXPECT_EQ(p.Sections(), std::vector<std::string>{"S"});
    EXPECT_EQ(p.GetString("S", "k"), "first");
    EXPECT_EQ(p.GetInt("S", "other", 0), 1);
}

// A key of the unnamed section that begins with a byte-order mark is the
// first thing the file holds; the reload must not take it for the mark.
TEST(ProfileFile, AFirstKeyStartingWithAByteOrderMarkSurvivesASave) {
    TempFolder dir;
    ProfileFile p(dir / "m.ini");
    // Keys of the unnamed section stand at the top of the file without a header, so these three
    // bytes would be the file's first.
    p.SetString("", "\xEF\xBB\xBFkey", "1");
    p.SetString("Options", "Port", "2");
    ASSERT_TRUE(p.Save()) << p.LastError();
    ProfileFile q(dir / "m.ini");
    ASSERT_TRUE(q.Load()) << q.LastError();
    EXPECT_EQ(q.Keys(""), std::vector<std::string>{"\xEF\xBB\xBFkey"});
    // If loading had dropped the bytes as a mark, the key would now be found under the plain name
    // "key".
    EXPECT_EQ(q.GetString("", "key", "missing"), "missing");
    EXPECT_EQ(q.GetString("Options", "Port"), "2");
    // Saved again, the file does not gather marks.
    ASSERT_TRUE(q.Save());
    // A third object reads the second save, so bytes added by each save would show up in the key.
    ProfileFile r(dir / "m.ini");
    ASSERT_TRUE(r.Load());
    EXPECT_EQ(r.Keys(""), std::vector<std::string>{"\xEF\xBB\xBFkey"});
}

TEST(ProfileFile, AnUnnamedSectionWithoutKeysSurvivesASave) {
    TempFolder dir;
    WriteFile(dir / "e.ini", "[]\n[S]\nz=3\n");
    ProfileFile p(dir / "e.ini");
    ASSERT_TRUE(p.Load());
    // The bare "[]" counts as a section even without keys, and it has to be written out again to
    // be listed after the reload.
    ASSERT_EQ(p.Sections(), (std::vector<std::string>{"", "S"}));
    ASSERT_TRUE(p.Save());
    ProfileFile q(dir / "e.ini");
    ASSERT_TRUE(q.Load());
    EXPECT_EQ(q.Sections(), (std::vector<std::string>{"", "S"}));
    EXPECT_EQ(q.GetString("S", "z"), "3");
}

TEST(ProfileFile, MissingFileIsAnEmptyProfile) {
    TempFolder dir;
    ProfileFile p(dir / "none.ini");
    // A file that does not exist is no error: a first run starts with an empty profile and no
    // message.
    EXPECT_TRUE(p.Load());
    EXPECT_TRUE(p.Sections().empty());
    EXPECT_TRUE(p.LastError().empty());
}

TEST(ProfileFile, DamagedFileKeepsWhatParsesAndSaysWhy) {
    TempFolder dir;
    std::string data = "[Good]\nkept=yes\n";
    // The explicit length of 10 is needed because the text holds a zero byte, where a plain C
    // string would end.
    data += std::string("bin\0ary=1\n", 10);
    data += "\x01\x02\xff\xfe garbage without equals\n";
    data += "[Also]\nok=2\n";
    WriteFile(dir / "d.ini", data);
    ProfileFile p(dir / "d.ini");
    EXPECT_FALSE(p.Load());
    // The two are the line with the zero byte and the one without an equals sign. Load returns
    // false, yet the sections before and after them stay usable.
    EXPECT_NE(p.LastError().find("2 damaged lines"), std::string::npos) << p.LastError();
    EXPECT_EQ(p.GetString("Good", "kept"), "yes");
    EXPECT_EQ(p.GetInt("Also", "ok", 0), 2);
    EXPECT_FALSE(p.HasKey("Good", "bin"));

    // As 7919 is odd, the 4096 bytes hold each value from 0 to 255 exactly 16 times, zero
    // included, and are the same on every run.
    std::string noise;
    for (int i = 0; i < 4096; ++i)
        noise += static_cast<char>((i * 7919) & 0xFF);
    WriteFile(dir / "noise.ini", noise);
    ProfileFile r(dir / "noise.ini");
    EXPECT_FALSE(r.Load());
    EXPECT_FALSE(r.LastError().empty());
    EXPECT_EQ(r.GetInt("Any", "Key", 5), 5);
}

TEST(ProfileFile, UnreadableFileFailsWithDefaults) {
    TempFolder dir;
    // A folder where the file should be cannot be read, even by root.
    std::filesystem::create_directory(dir / "folder.ini");
    ProfileFile p(dir / "folder.ini");
    EXPECT_FALSE(p.Load());
    EXPECT_FALSE(p.LastError().empty());
    EXPECT_EQ(p.GetString("S", "K", "def"), "def");

    // Root can read a file whatever its mode, so this part means something only for other users.
    if (::geteuid() != 0) {
        WriteFile(dir / "locked.ini", "[S]\nK=v\n");
        ::chmod((dir / "locked.ini").c_str(), 0);
        ProfileFile q(dir / "locked.ini");
        EXPECT_FALSE(q.Load());
        EXPECT_NE(q.LastError().find("locked.ini"), std::string::npos);
        EXPECT_EQ(q.GetString("S", "K", "def"), "def");
    }
}

TEST(ProfileFile, SaveReplacesTheFileAtomicallyOwnerOnly) {
    TempFolder dir;
    const std::string path = dir / "s.ini";
    WriteFile(path, "[S]\nK=old\n");
    ::chmod(path.c_str(), 0644);
    // A second name for the old file shows that it is replaced, not rewritten.
    std::filesystem::create_hard_link(path, dir / "old-link");

    ProfileFile p(path);
    ASSERT_TRUE(p.Load());
    ASSERT_TRUE(p.WriteString("S", "K", "new")) << p.LastError();

    // The second name still leads to the old contents, so the save put a new file in place of the
    // old one.
    EXPECT_EQ(ReadFile(dir / "old-link"), "[S]\nK=old\n");
    EXPECT_EQ(ReadFile(path), "[S]\nK=new\n");
    struct stat st {};
    ASSERT_EQ(::stat(path.c_str(), &st), 0);
    // The old file had mode 0644. The replacement does not take that over but is open to its owner
    // only.
    EXPECT_EQ(st.st_mode & 0777, 0600u);
    std::vector<std::string> names;
    for (const auto& e : std::filesystem::directory_iterator(dir.Path()))
        names.push_back(e.path().filename().string());
    // A directory is listed in no fixed order, so the names are sorted before comparing. A
    // temporary file left by the save would appear as a third name.
    std::sort(names.begin(), names.end());
    EXPECT_EQ(names, (std::vector<std::string>{"old-link", "s.ini"}));
}

TEST(ProfileFile, FailedSaveSaysSoAndLeavesNoTemporaryFile) {
    TempFolder dir;
    WriteFile(dir / "plainfile", "x");
    // "plainfile" is a regular file, so no folder can be made below it, whoever runs the test.
    ProfileFile p(dir / "plainfile/sub/s.ini");
    EXPECT_FALSE(p.WriteInt("S", "K", 1));
    EXPECT_FALSE(p.LastError().empty());

    ProfileFile unnamed;
    // Without a path there is nowhere to save, and the write reports failure.
    EXPECT_FALSE(unnamed.WriteInt("S", "K", 1));

    if (::geteuid() != 0) {
        std::filesystem::create_directory(dir / "ro");
        WriteFile(dir / "ro/s.ini", "[S]\nK=old\n");
        ::chmod((dir / "ro").c_str(), 0500);
        ProfileFile q(dir / "ro/s.ini");
        ASSERT_TRUE(q.Load());
        // Mode 0500 allows reading but not creating files in the folder. The failed save must
        // leave the old file whole, as the next check shows.
        EXPECT_FALSE(q.WriteString("S", "K", "new"));
        EXPECT_EQ(ReadFile(dir / "ro/s.ini"), "[S]\nK=old\n");
    }
}

TEST(ProfileFile, DeleteKeyAndSectionSave) {
    TempFolder dir;
    ProfileFile p(dir / "del.ini");
    p.SetString("A", "x", "1");
    p.SetString("A", "y", "2");
    p.SetString("B", "z", "3");
    ASSERT_TRUE(p.Save());
    // No Save follows the deletions, so the reload below shows that each wrote the file itself.
    EXPECT_TRUE(p.DeleteKey("a", "X"));
    EXPECT_TRUE(p.DeleteSection("b"));
    // Deleting something that is not there counts as success.
    EXPECT_TRUE(p.DeleteKey("missing", "x"));
    ProfileFile q(dir / "del.ini");
    ASSERT_TRUE(q.Load());
    EXPECT_EQ(q.Sections(), std::vector<std::string>{"A"});
    EXPECT_EQ(q.Keys("A"), std::vector<std::string>{"y"});
}

TEST(ProfileFile, GlobalProfileLivesInTheConfigFolder) {
    TempFolder dir;
    ScopedEnv config("XDG_CONFIG_HOME", dir.Path());
    // An empty name selects the default file name in the configuration folder.
    SetProfilePath("");
    EXPECT_EQ(ProfilePath(), dir / "corvane2/corvane2.ini");

    SetProfilePath("Test Program.ini");
    EXPECT_EQ(ProfilePath(), dir / "corvane2/Test Program.ini");
    // The file does not exist yet, so the default is returned without a load error. The writes
    // that follow create it.
    EXPECT_EQ(GetProfileInt("Options", "Speed", 9600), 9600);
    EXPECT_TRUE(ProfileLoadError().empty());
    ASSERT_TRUE(WriteProfileInt("Options", "Speed", 57600));
    ASSERT_TRUE(WriteProfileString("Options", "Name", "Field unit"));

    struct stat st {};
    ASSERT_EQ(::stat((dir / "corvane2").c_str(), &st), 0);
    EXPECT_EQ(st.st_mode & 0777, 0700u);
    ASSERT_EQ(::stat(ProfilePath().c_str(), &st), 0);
    EXPECT_EQ(st.st_mode & 0777, 0600u);

    // Naming it again reloads from the file.
    SetProfilePath("Test Program.ini");
    EXPECT_EQ(GetProfileInt("options", "speed", 0), 57600);
    EXPECT_EQ(GetProfileString("OPTIONS", "NAME"), "Field unit");

    // Eight bytes: the section line, three zero bytes and a line break, which make one damaged
    // line.
    WriteFile(dir / "corvane2/damaged.ini", std::string("[S]\n\0\0\0\n", 8));
    SetProfilePath("damaged.ini");
    EXPECT_EQ(GetProfileInt("S", "K", 3), 3);
    EXPECT_FALSE(ProfileLoadError().empty());

    // A full path is used as it stands and is not placed in the configuration folder.
    SetProfilePath(dir / "elsewhere.ini");
    EXPECT_EQ(ProfilePath(), dir / "elsewhere.ini");
    // The profile path is shared by the whole program and outlasts this test, so a plain file name
    // is set again at the end.
    SetProfilePath("corvane2.ini");
}

}  // namespace
