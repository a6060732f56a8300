// The real program under the test's X display: start-up, splash, single
// instance, a missing language library and a clean close.
#include <gtest/gtest.h>

#include <fcntl.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

// Runs the built executable as a child process on the X display and judges it from outside, by the
// window list, the exit status and a log that takes its stdout and stderr. The fixture makes a
// home folder for each test and writes the settings file there, and Program points the child's
// environment at that folder. The child starts in Program's constructor, so settings must be on
// disk before one is built. Tests poll with WaitFor, then send SIGTERM and collect the exit status
// with Wait.
extern char** environ;

namespace {

namespace fs = std::filesystem;

// The environment variable, read at run time, wins over the folder compiled in through
// CORVANE_BUILD_DIR.
std::string BuildDir() {
    const char* dir = std::getenv("CORVANE_BINARY_DIR");
    return dir ? dir : CORVANE_BUILD_DIR;
}

// Returns only what the command writes to stdout. Its exit status is dropped, so a command that
// cannot run gives empty text, just like one that finds nothing.
std::string Shell(const std::string& command) {
    std::string out;
    if (FILE* p = popen(command.c_str(), "r")) {
        char buf[4096];
        size_t n;
        while ((n = fread(buf, 1, sizeof buf, p)) > 0) out.append(buf, n);
        pclose(p);
    }
    return out;
}

// The top-level windows of the display, one line each.
std::string Windows() { return Shell("xwininfo -root -tree 2>/dev/null"); }

// Only the sleeps count towards ms; the time pred itself takes comes on top. With ms = 300, pred
// runs at 0, 50 and so on up to 250, and once more after the last sleep, so a change during that
// sleep still counts.
template <typename Pred>
bool WaitFor(Pred pred, int ms) {
    for (int waited = 0; waited < ms; waited += 50) {
        if (pred()) return true;
        std::this_thread::sleep_for(std::chrono::milliseconds(50));
    }
    return pred();
}

class Program {
public:
    // The counter in the log name keeps two copies started by one test from writing to the same
    // file.
    Program(const std::string& exe, const std::string& home) : m_log(home + "/program-" + std::to_string(++s_n) + ".log") {
        std::vector<std::string> env;
        for (char** e = environ; *e; ++e) {
            std::string v = *e;
            // Inherited values are dropped, not just followed by new ones, because a name listed
            // twice could still resolve to the user's real folders. Everything else, DISPLAY
            // included, is passed on.
            if (v.rfind("HOME=", 0) == 0 || v.rfind("XDG_", 0) == 0) continue;
            env.push_back(v);
        }
        env.push_back("HOME=" + home);
        env.push_back("XDG_CONFIG_HOME=" + home + "/config");
        env.push_back("XDG_STATE_HOME=" + home + "/state");
        env.push_back("XDG_CONFIG_DIRS=" + home + "/etc");
        env.push_back("XDG_DOCUMENTS_DIR=" + home + "/docs");
        std::vector<char*> envp;
        // envp points into the strings held by env, so env must not change from here until the
        // spawn.
        for (auto& v : env) envp.push_back(v.data());
        envp.push_back(nullptr);
        posix_spawn_file_actions_t actions;
        posix_spawn_file_actions_init(&actions);
        posix_spawn_file_actions_addopen(&actions, 1, m_log.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
        // File actions run in the order they were added: stdout must already be the log when
        // stderr is made a copy of it.
        posix_spawn_file_actions_adddup2(&actions, 1, 2);
        posix_spawn_file_actions_addchdir_np(&actions, home.c_str());
        std::string arg0 = exe;
        char* argv[] = {arg0.data(), nullptr};
        m_ok = posix_spawn(&m_pid, exe.c_str(), &actions, nullptr, argv, envp.data()) == 0;
        posix_spawn_file_actions_destroy(&actions);
    }
    // Ends the child when a failed ASSERT leaves the test early. Waiting after the kill reaps it,
    // so it is gone before TearDown deletes its home folder.
    ~Program() {
        if (Running()) {
            kill(m_pid, SIGKILL);
            Wait(5000);
        }
    }
    bool Started() const { return m_ok; }
    bool Running() {
        if (!m_ok || m_exited) return false;
        int status = 0;
        // waitpid hands out the status of an ended child only once, so it is stored here and
        // m_exited stops later calls from asking again.
        if (waitpid(m_pid, &status, WNOHANG) == m_pid) {
            m_exited = true;
            m_status = status;
            return false;
        }
        return true;
    }
    // Exit status, or -1 when it did not end in time.
    int Wait(int ms) {
        WaitFor([&] { return !Running(); }, ms);
        // A child that never started also ends up here, without waiting out the time.
        if (!m_exited) return -1;
        // Death by a signal maps to 128 plus its number, as in a shell: an unhandled SIGTERM (15)
        // gives 143, so a test expecting 0 also proves that the program handled the signal.
        return WIFEXITED(m_status) ? WEXITSTATUS(m_status) : 128 + WTERMSIG(m_status);
    }
    void Terminate() { kill(m_pid, SIGTERM); }
    // Reads the log afresh at each call, so it also works while the child is still running.
    std::string Output() const {
        std::ifstream f(m_log);
        std::stringstream s;
        s << f.rdbuf();
        return s.str();
    }

private:
    static inline int s_n = 0;
    std::string m_log;
    pid_t m_pid = 0;
    bool m_ok = false;
    bool m_exited = false;
    int m_status = 0;
};

// Windows titled "Corvane2" at least 600 pixels wide: message boxes share
// the title but not the size.
int CountMainWindows(const std::string& tree) {
    int n = 0;
    std::istringstream in(tree);
    for (std::string line; std::getline(in, line);) {
        const auto at = line.find("\"Corvane2\": (");
        if (at == std::string::npos) continue;
        const auto close = line.find(')', at);
        // For a line such as "Corvane2": ("a" "b")  800x600+10+20, the text after the bracket
        // starts with the size; atoi skips the blanks and stops at the x, giving 800.
        if (close != std::string::npos && std::atoi(line.c_str() + close + 1) >= 600) ++n;
    }
    return n;
}

class ProgramWindowTest : public ::testing::Test {
protected:
    void SetUp() override {
        // Process id and test name together keep test processes running at the same time apart.
        home = fs::temp_directory_path() / ("corvane2-program-" + std::to_string(getpid()) + "-" +
                                            ::testing::UnitTest::GetInstance()->current_test_info()->name());
        fs::remove_all(home);
        fs::create_directories(home / "config" / "corvane2");
        fs::create_directories(home / "docs");
        settings = (home / "config" / "corvane2" / "Corvane2.ini").string();
        // The temporary stream closes at the end of the statement, so the file is complete before
        // a test starts the program.
        std::ofstream(settings) << "[Options]\nPort=1\nDownloadFolder=" << (home / "docs").string()
                                << "\nDecryptFolder=" << (home / "docs").string() << "\nProfileIni=\n";
        exe = BuildDir() + "/corvane2";
    }
    void TearDown() override { fs::remove_all(home); }
    fs::path home;
    std::string settings;
    std::string exe;
};

TEST_F(ProgramWindowTest, StartsWithSplashShowsTheMainWindowAndClosesCleanly) {
    Program program(exe, home.string());
    ASSERT_TRUE(program.Started());
    // The splash (420 x 240) comes first, alone, during the start-up pause.
    EXPECT_TRUE(WaitFor([] { return Windows().find("420x240") != std::string::npos; }, 5000)) << Windows();
    EXPECT_EQ(CountMainWindows(Windows()), 0);
    ASSERT_TRUE(WaitFor([] { return CountMainWindows(Windows()) == 1; }, 10000)) << Windows() << program.Output();
    EXPECT_TRUE(WaitFor([] { return Windows().find("420x240") == std::string::npos; }, 3000));

    const std::string shot = BuildDir() + "/main-window.png";
    // Removing an earlier picture first makes the check below prove that this run took one. It
    // lies in the build folder, so it outlives TearDown.
    fs::remove(shot);
    Shell("import -window root " + shot + " 2>/dev/null");
    EXPECT_TRUE(fs::exists(shot));

    program.Terminate();
    EXPECT_EQ(program.Wait(10000), 0) << program.Output();
    std::ifstream in(settings);
    std::stringstream text;
    text << in.rdbuf();
    // SetUp writes neither this section nor a Width entry, so finding them shows that the program
    // saved its window placement before it ended.
    EXPECT_NE(text.str().find("[MainWindow]"), std::string::npos) << text.str();
    EXPECT_NE(text.str().find("Width="), std::string::npos);
    EXPECT_EQ(fs::status(settings).permissions() & fs::perms::all, fs::perms::owner_read | fs::perms::owner_write);
}

// Started from a terminal, the program keeps it clean: nothing on stdout or
// stderr (both go to the output file) from start to close.
TEST_F(ProgramWindowTest, NormalStartAndClosePrintNothing) {
    Program program(exe, home.string());
    ASSERT_TRUE(WaitFor([] { return CountMainWindows(Windows()) == 1; }, 10000)) << program.Output();
    // The link's first opening attempts (nothing is mapped to COM1) and the
    // idle main window.
    std::this_thread::sleep_for(std::chrono::milliseconds(5000));
    program.Terminate();
    EXPECT_EQ(program.Wait(10000), 0);
    EXPECT_EQ(program.Output(), "");
}

// The first start asks for the profile file: the toolkit's file chooser,
// which cannot store its settings without a desktop session, stays quiet.
TEST_F(ProgramWindowTest, FirstStartWithTheFileChooserPrintsNothing) {
    std::ofstream(settings) << "[Options]\nPort=1\n";
    Program program(exe, home.string());
    ASSERT_TRUE(WaitFor([] { return Windows().find("\"Choose the device profile file\"") != std::string::npos; }, 10000))
        << Windows() << program.Output();
    std::this_thread::sleep_for(std::chrono::milliseconds(1000));
    // The chooser is still open here, and SIGTERM must end the program with 0 all the same.
    program.Terminate();
    EXPECT_EQ(program.Wait(10000), 0);
    EXPECT_EQ(program.Output(), "");
}

TEST_F(ProgramWindowTest, SecondCopyEndsSilently) {
    Program first(exe, home.string());
    // The first copy must be fully up before the second starts, or the two would race.
    ASSERT_TRUE(WaitFor([] { return CountMainWindows(Windows()) == 1; }, 10000)) << first.Output();
    Program second(exe, home.string());
    // Wait gives -1 if the second copy is still running after 8 seconds, so 0 means it left by
    // itself.
    EXPECT_EQ(second.Wait(8000), 0) << second.Output();
    EXPECT_EQ(CountMainWindows(Windows()), 1);
    first.Terminate();
    EXPECT_EQ(first.Wait(10000), 0);
}

TEST_F(ProgramWindowTest, MissingLanguageLibraryIsReportedAndNoMainWindowAppears) {
    const fs::path bare = home / "bin";
    fs::create_directories(bare);
    // Only the executable is copied, so no language library lies beside it.
    fs::copy_file(exe, bare / "corvane2");
    Program program((bare / "corvane2").string(), home.string());
    ASSERT_TRUE(WaitFor([&] { return program.Output().find("Error: Unable to load english.xrs.") != std::string::npos; },
                        8000))
        << program.Output();
    // Leaves time for a main window that might still follow the message. The child is not asked to
    // close; the destructor ends it if needed.
    std::this_thread::sleep_for(std::chrono::milliseconds(300));
    EXPECT_EQ(CountMainWindows(Windows()), 0);
}

// Installed under a prefix, the program runs from bin/ and finds its
// language library in share/corvane2/.
TEST_F(ProgramWindowTest, InstalledProgramFindsItsFilesInTheDataFolder) {
    const fs::path prefix = home / "prefix";
    ASSERT_EQ(std::system(("cmake --install '" + BuildDir() + "' --prefix '" + prefix.string() + "' >/dev/null").c_str()), 0);
    ASSERT_TRUE(fs::exists(prefix / "share/corvane2/english.xrs"));
    // With no copy in bin/, a successful start below can't come from a library beside the
    // executable.
    ASSERT_FALSE(fs::exists(prefix / "bin/english.xrs"));
    Program program((prefix / "bin/corvane2").string(), home.string());
    EXPECT_TRUE(WaitFor([] { return CountMainWindows(Windows()) == 1; }, 10000)) << program.Output();
    program.Terminate();
    EXPECT_EQ(program.Wait(10000), 0);
    EXPECT_EQ(program.Output(), "");
}

TEST_F(ProgramWindowTest, DamagedSettingsFileStillStarts) {
    // The length is given because the text starts with a zero byte; without it the string would
    // end there and the file would be empty.
    std::ofstream(settings, std::ios::binary) << std::string("\0\0\xff\xfe[[[=\n\x01", 10);
    Program program(exe, home.string());
    EXPECT_TRUE(WaitFor([] { return CountMainWindows(Windows()) == 1; }, 10000)) << program.Output();
    program.Terminate();
    EXPECT_EQ(program.Wait(10000), 0);
}

}  // namespace
