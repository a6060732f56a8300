/*
 * Tests the folder name rules in layers. Tables cover single names and the splitting of whole
 * paths under Linux and Windows rules, without touching the disk. The fixture then runs
 * CreatePath, which reports only through its return code, and MakeSurePathExists, which also talks
 * to the user, inside a temporary folder. A scripted prompt supplies the answers and records what
 * was shown, so the tests can tell a question from an error message and from silence.
 */
#include "common/FolderNameRules.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <unistd.h>

#include "language/ids.h"
#include "platform/Prompt.h"
#include "platform/StringTable.h"

namespace fs = std::filesystem;

namespace {

// One name with its verdict under both rule sets, so that the differences can be read off a single
// row.
struct ComponentCase {
    std::string name;
    bool linuxOk;
    bool windowsOk;
};

// Under Linux rules only the empty name, ".", "..", a slash and a NUL are refused here, so "..."
// is an ordinary name. Windows rules also refuse leading and trailing dots or blanks and the
// reserved characters. The explicit length 4 keeps the NUL inside the string.
TEST(IsValidPathComponentTest, Table) {
    const ComponentCase cases[] = {
        {"Data", true, true},
        {"New folder", true, true},
        {".hidden", true, false},
        {"trailing.", true, false},
        {"trailing ", true, false},
        {" leading", true, false},
        {"\ttab", true, false},
        {"Da:ta", true, false},
        {"a*b", true, false},
        {"a?b", true, false},
        {"a<b>", true, false},
        {"a|b", true, false},
        {"a\"b", true, false},
        {"back\\slash", true, false},
        {"a/b", false, false},
        {"", false, false},
        {".", false, false},
        {"..", false, false},
        {"...", true, false},
        {std::string("nu\0l", 4), false, true},
        {"Zähler", true, true},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(IsValidPathComponent(c.name, PathRules::Linux), c.linuxOk) << '"' << c.name << '"';
        EXPECT_EQ(IsValidPathComponent(c.name, PathRules::Windows), c.windowsOk) << '"' << c.name << '"';
    }
}

// The folders are full paths from the outermost to the innermost, which is the order they must be
// created in. The list is empty for a bare root and for an invalid path.
struct PlanCase {
    std::string path;
    bool valid;
    std::vector<std::string> folders;
};

// One trailing slash is accepted, but a second makes an empty component and spoils the whole path.
// Dot components are refused, not resolved, and "~" is not expanded, so "~/data" counts as
// relative.
TEST(PlanPathTest, LinuxRules) {
    const PlanCase cases[] = {
        {"/", true, {}},
        {"/data", true, {"/data"}},
        {"/data/", true, {"/data"}},
        {"/data/new", true, {"/data", "/data/new"}},
        {"/data/new/", true, {"/data", "/data/new"}},
        {"/data/.cache", true, {"/data", "/data/.cache"}},
        {"/data/new//", false, {}},
        {"/data//new", false, {}},
        {"//", false, {}},
        {"/data/./new", false, {}},
        {"/data/..", false, {}},
        {"/data/../etc", false, {}},
        {"data/new", false, {}},
        {"", false, {}},
        {"~/data", false, {}},
        {std::string("/da\0ta", 6), false, {}},
    };
    for (const auto& c : cases) {
        const PathPlan plan = PlanPath(c.path, PathRules::Linux);
        EXPECT_EQ(plan.valid, c.valid) << c.path;
        EXPECT_EQ(plan.folders, c.folders) << c.path;
        if (plan.valid) {
            EXPECT_EQ(plan.root, "/");
        }
    }
}

// Only a drive root may end in a backslash: "C:\" is valid and "C:\Data\" is not. The drive letter
// may have either case, and a forward slash does not work as a separator.
TEST(PlanPathTest, WindowsRules) {
    const PlanCase cases[] = {
        {"C:\\", true, {}},
        {"d:\\", true, {}},
        {"D:\\Data\\New", true, {"D:\\Data", "D:\\Data\\New"}},
        {"Data\\New", false, {}},
        {"C:\\Da:ta", false, {}},
        {"C:\\Data\\New ", false, {}},
        {"C:\\Data\\", false, {}},
        {"C:\\Data\\\\New", false, {}},
        {"C:", false, {}},
        {"C:/Data", false, {}},
        {"1:\\Data", false, {}},
    };
    for (const auto& c : cases) {
        const PathPlan plan = PlanPath(c.path, PathRules::Windows);
        EXPECT_EQ(plan.valid, c.valid) << c.path;
        EXPECT_EQ(plan.folders, c.folders) << c.path;
    }
}

class FolderFixture : public ::testing::Test {
protected:
    void SetUp() override {
        std::string pattern = (fs::temp_directory_path() / "folder-rules-XXXXXX").string();
        // mkdtemp replaces the X characters in place, so pattern holds the real folder name
        // afterwards. If it fails, m_root stays empty and TearDown has nothing to remove.
        ASSERT_NE(::mkdtemp(pattern.data()), nullptr);
        m_root = pattern;
        platform::SetPrompt(&m_prompt);
        platform::SetResString(ids::IDS_APP_NAME, "Program");
        platform::SetResString(ids::IDS_FOLDER_HEADING, "Folder:");
        platform::SetResString(ids::IDS_ASK_CREATE_FOLDER, "Create it?");
        platform::SetResString(ids::IDS_FOLDER_NAME_INVALID, "Invalid name.");
        platform::SetResString(ids::IDS_FOLDER_NOT_CREATED, "Not created.");
    }
    void TearDown() override {
        platform::SetPrompt(nullptr);
        // With an error code, remove_all reports a failure here instead of throwing out of
        // TearDown.
        std::error_code ec;
        fs::remove_all(m_root, ec);
    }
    // Adds the separator itself, so rel must not begin with a slash; that would produce an empty
    // component and an invalid path.
    std::string Path(const std::string& rel) const { return m_root + "/" + rel; }
    // The temporary stream is closed at the end of the statement, so the file is complete when
    // this returns.
    void MakeFile(const std::string& rel) const { std::ofstream(Path(rel)) << "x"; }

    std::string m_root;
    platform::ScriptedPrompt m_prompt;
};

// With true as second argument the path is only judged, so nothing may appear on disk. The root
// passes in both modes because it has no folders to create.
TEST_F(FolderFixture, CreatePathChecksWithoutCreating) {
    EXPECT_EQ(CreatePath(Path("a/b"), true), kPathOk);
    EXPECT_FALSE(fs::exists(Path("a")));
    EXPECT_EQ(CreatePath("relative/a", true), kPathInvalid);
    EXPECT_EQ(CreatePath("/", true), kPathOk);
    EXPECT_EQ(CreatePath("/", false), kPathOk);
}

TEST_F(FolderFixture, CreatePathMakesEveryMissingFolder) {
    EXPECT_EQ(CreatePath(Path("a/b/c/"), false), kPathOk);
    EXPECT_TRUE(fs::is_directory(Path("a/b/c")));
    EXPECT_EQ(CreatePath(Path("a/b/c"), false), kPathOk);
}

// The whole path is judged before the first folder is made; otherwise "a" would be left behind
// when ".." is reached.
TEST_F(FolderFixture, CreatePathRefusesInvalidNamesBeforeCreatingAnything) {
    EXPECT_EQ(CreatePath(Path("a/../b"), false), kPathInvalid);
    EXPECT_FALSE(fs::exists(Path("a")));
}

// The names are valid, so a file in the way counts as not created, whether it is the target itself
// or a parent of it.
TEST_F(FolderFixture, CreatePathFailsOnAFileInTheWay) {
    MakeFile("file");
    EXPECT_EQ(CreatePath(Path("file"), false), kPathNotCreated);
    EXPECT_EQ(CreatePath(Path("file/sub"), false), kPathNotCreated);
}

TEST_F(FolderFixture, MakeSurePathExistsLeavesAnExistingFolderAlone) {
    fs::create_directory(Path("there"));
    EXPECT_EQ(MakeSurePathExists(Path("there")), 0);
    EXPECT_EQ(MakeSurePathExists(Path("there/")), 0);
    EXPECT_TRUE(m_prompt.History().empty());
}

TEST_F(FolderFixture, MakeSurePathExistsAsksThenCreates) {
    fs::create_directory(Path("Data"));
    // The answer has to be queued before the call, because the prompt is consulted inside it.
    m_prompt.QueueAnswer(platform::IDYES);
    const std::string target = Path("Data/New");
    EXPECT_EQ(MakeSurePathExists(target), 0);
    EXPECT_TRUE(fs::is_directory(target));
    // The folders the program makes hold recordings: owner-only.
    EXPECT_EQ(fs::status(target).permissions() & fs::perms::all, fs::perms::owner_all);
    // An assertion that ends the test, since the next line indexes the first entry.
    ASSERT_EQ(m_prompt.History().size(), 1u);
    const auto& asked = m_prompt.History()[0];
    EXPECT_EQ(asked.text, "Folder:\n\n" + target + "\n\nCreate it?");
    EXPECT_EQ(asked.caption, "Program");
    EXPECT_EQ(asked.style, platform::MB_YESNO | platform::MB_ICONQUESTION);
}

// Declining gives -1, distinct from the error codes, and no further message follows the question.
TEST_F(FolderFixture, MakeSurePathExistsDeclined) {
    m_prompt.QueueAnswer(platform::IDNO);
    EXPECT_EQ(MakeSurePathExists(Path("New")), -1);
    EXPECT_FALSE(fs::exists(Path("New")));
    EXPECT_EQ(m_prompt.History().size(), 1u);
}

TEST_F(FolderFixture, MakeSurePathExistsReportsAnInvalidName) {
    const std::string bad = Path("a//b");
    EXPECT_EQ(MakeSurePathExists(bad), kPathInvalid);
    ASSERT_EQ(m_prompt.History().size(), 1u);
    EXPECT_EQ(m_prompt.History()[0].text, "Folder:\n\n" + bad + "\n\nInvalid name.");
    EXPECT_EQ(m_prompt.History()[0].style, platform::MB_OK | platform::MB_ICONEXCLAMATION);
}

// The single entry is the error message: a file with the target's name is noticed without asking
// whether to create the folder.
TEST_F(FolderFixture, MakeSurePathExistsRefusesAFileOfThatName) {
    MakeFile("file");
    EXPECT_EQ(MakeSurePathExists(Path("file")), kPathNotCreated);
    ASSERT_EQ(m_prompt.History().size(), 1u);
    EXPECT_EQ(m_prompt.History()[0].text, "Folder:\n\n" + Path("file") + "\n\nNot created.");
}

// Here the target itself does not exist, so the question comes first and is answered with yes. The
// failure message is the second entry.
TEST_F(FolderFixture, MakeSurePathExistsReportsAFolderThatCannotBeMade) {
    MakeFile("file");
    m_prompt.QueueAnswer(platform::IDYES);
    EXPECT_EQ(MakeSurePathExists(Path("file/sub")), kPathNotCreated);
    ASSERT_EQ(m_prompt.History().size(), 2u);
    EXPECT_EQ(m_prompt.History()[1].text, "Folder:\n\n" + Path("file/sub") + "\n\nNot created.");
}

}  // namespace
