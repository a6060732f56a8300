/*
 * Checks how paths are joined and how the program, configuration, state and documents folders are
 * chosen. Each test builds its own tree in a temporary folder and points the environment variables
 * at it, so the user's real folders play no part. The variables are restored when their scoped
 * objects end, in reverse order of creation.
 */
#include "platform/Paths.h"

#include <filesystem>
#include <gtest/gtest.h>
#include <sys/stat.h>

#include "platform/PathsInternal.h"
#include "tests/platform/TempFolder.h"

using namespace platform;
using namespace platform_test;

namespace {

TEST(Paths, JoinPathUsesOneSeparator) {
    // Slashes on both sides of the joint shrink to one, as in "/a//" + "/b", but the root keeps
    // its own. An empty side adds no separator.
    const struct { const char* a; const char* b; const char* joined; } cases[] = {
        {"/a", "b", "/a/b"}, {"/a/", "b", "/a/b"}, {"/a//", "/b", "/a/b"}, {"/", "b", "/b"},
        {"", "b", "b"}, {"a", "", "a"}, {"a", "b/c", "a/b/c"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(JoinPath(c.a, c.b), c.joined) << c.a << " + " << c.b;
}

TEST(Paths, ProgramFolderHoldsTheTestProgram) {
    const std::string folder = ProgramFolder();
    EXPECT_FALSE(folder.empty());
    EXPECT_NE(folder.back(), '/');
    // Ties the test to its executable name: the program has to be built as platform_test.
    EXPECT_TRUE(std::filesystem::exists(folder + "/platform_test"));
}

TEST(Paths, InstalledProgramFindsItsFilesInTheDataFolder) {
    TempFolder dir;
    namespace fs = std::filesystem;
    fs::create_directories(dir / "usr/bin");
    fs::create_directories(dir / "opt/bin");
    fs::create_directories(dir / "usr/share/corvane2");
    fs::create_directories(dir / "home/build");
    fs::create_directories(dir / "home/share/corvane2");
    const struct { std::string exeFolder, programFolder; } cases[] = {
        // An install under a prefix: the program in bin, its files in share.
        {dir / "usr/bin", dir / "usr/share/corvane2"},
        // A bin folder without the data folder beside it: a copy of its own.
        {dir / "opt/bin", dir / "opt/bin"},
        // A build tree next to an installed copy keeps its own files.
        {dir / "home/build", dir / "home/build"},
        {"/bin", "/bin"},
    };
    // The rule takes the executable's folder as an argument, so made-up layouts can be tried
    // without installing anything.
    for (const auto& c : cases) EXPECT_EQ(detail::ProgramFolderFor(c.exeFolder), c.programFolder) << c.exeFolder;
}

TEST(Paths, UserFoldersFollowXdgAndAreCreatedPrivate) {
    TempFolder dir;
    ScopedEnv config("XDG_CONFIG_HOME", dir / "cfg");
    ScopedEnv state("XDG_STATE_HOME", dir / "state");
    EXPECT_EQ(UserConfigFolder(), dir / "cfg/corvane2");
    EXPECT_EQ(UserStateFolder(), dir / "state/corvane2");
    struct stat st {};
    // Nothing here created the folder, so asking for its name must have done so, with access for
    // the owner only.
    ASSERT_EQ(::stat((dir / "cfg/corvane2").c_str(), &st), 0);
    EXPECT_EQ(st.st_mode & 0777, 0700u);
    EXPECT_TRUE(IsWritableFolder(dir / "state/corvane2"));
    EXPECT_FALSE(IsWritableFolder(dir / "missing"));
}

// Each step adds a source that outranks those before it: the home folder, then its Documents
// folder, then user-dirs.dirs, then the environment variable.
TEST(Paths, DocumentsFolderChoices) {
    TempFolder dir;
    ScopedEnv home("HOME", dir / "home");
    ScopedEnv config("XDG_CONFIG_HOME", dir / "cfg");
    ScopedEnv docs("XDG_DOCUMENTS_DIR", std::nullopt);
    std::filesystem::create_directories(dir / "home");
    EXPECT_EQ(DocumentsFolder(), dir / "home");

    std::filesystem::create_directories(dir / "home/Documents");
    EXPECT_EQ(DocumentsFolder(), dir / "home/Documents");

    std::filesystem::create_directories(dir / "cfg");
    WriteFile(dir / "cfg/user-dirs.dirs",
              "# written by xdg-user-dirs-update\nXDG_DESKTOP_DIR=\"$HOME/Desktop\"\n"
              "XDG_DOCUMENTS_DIR=\"$HOME/Dokumente\"\n");
    // $HOME in the file is replaced by the home folder. Dokumente was never created, so a
    // configured folder is returned without having to exist.
    EXPECT_EQ(DocumentsFolder(), dir / "home/Dokumente");

    ScopedEnv env("XDG_DOCUMENTS_DIR", dir / "papers");
    EXPECT_EQ(DocumentsFolder(), dir / "papers");
}

TEST(Paths, MakeFoldersCreatesParents) {
    TempFolder dir;
    EXPECT_TRUE(MakeFolders(dir / "a/b/c"));
    EXPECT_TRUE(std::filesystem::is_directory(dir / "a/b/c"));
    // Repeating the call succeeds, because a folder that already exists counts as made.
    EXPECT_TRUE(MakeFolders(dir / "a/b/c"));
    WriteFile(dir / "file", "x");
    // A regular file stands where a parent folder is needed, so this fails even for root.
    EXPECT_FALSE(MakeFolders(dir / "file/sub"));
    EXPECT_FALSE(MakeFolders(""));
}

}  // namespace
