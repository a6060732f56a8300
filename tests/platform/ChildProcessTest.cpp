/*
 * Checks that ChildProcess starts a program directly, reports its state and ends it. Each test
 * writes small shell scripts into a temporary folder and runs or inspects them. Results come back
 * through a file or through the child's state, both polled with a time limit.
 */
#include "platform/ChildProcess.h"

#include <gtest/gtest.h>

#include <signal.h>
#include <sys/stat.h>

#include <chrono>
#include <filesystem>
#include <thread>

#include "tests/platform/TempFolder.h"

namespace {

using platform::ChildProcess;
using platform_test::TempFolder;

// Looks every 10 ms for up to about ms milliseconds. An empty file does not count, since it may
// have been created but not yet written.
bool WaitForFile(const std::string& path, int ms) {
    for (int i = 0; i < ms / 10; ++i) {
        if (std::filesystem::exists(path) && std::filesystem::file_size(path) > 0) return true;
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
    return false;
}

// A script that writes its arguments and one variable, then waits.
std::string Script(const TempFolder& tmp, const std::string& body) {
    const std::string path = tmp / "child.sh";
    // The file name is fixed, so a second script in the same folder replaces the first.
    platform_test::WriteFile(path, "#!/bin/sh\n" + body + "\n");
    ::chmod(path.c_str(), 0700);
    return path;
}

TEST(ChildProcessTest, StartsFromItsPathWithArgumentsAndEnvironmentWithoutAShell) {
    TempFolder tmp;
    const std::string out = tmp / "out";
    // The output is written under another name and then renamed, so the waiting test cannot read a
    // half-written line.
    const std::string path =
        Script(tmp, "echo \"$0|$1|$2|$CHILD_TEST_VALUE\" > '" + out + ".tmp'; mv '" + out + ".tmp' '" + out + "'");
    ChildProcess child;
    // Shell syntax in an argument stays a plain argument.
    ASSERT_EQ(child.Start(path, {"Orbyx.exe", "-wm", "$(touch pwned);x"}, {{"CHILD_TEST_VALUE", "a b"}}), 0);
    ASSERT_TRUE(WaitForFile(out, 5000));
    // $0 is the script's path and not the first argument given to Start, because the kernel puts
    // the path in its place when it runs a #! script.
    EXPECT_EQ(platform_test::ReadFile(out), path + "|-wm|$(touch pwned);x|a b\n");
    EXPECT_FALSE(std::filesystem::exists(tmp / "pwned"));
    // The script may still be finishing after the rename, so its end is awaited for up to five
    // seconds.
    for (int i = 0; i < 500 && child.IsRunning(); ++i) std::this_thread::sleep_for(std::chrono::milliseconds(10));
    EXPECT_FALSE(child.IsRunning());
    EXPECT_EQ(child.Pid(), 0);
}

TEST(ChildProcessTest, StopEndsOnlyTheChildWeStarted) {
    TempFolder tmp;
    // With exec, sleep takes over the shell's process, so the signal reaches sleep itself.
    const std::string path = Script(tmp, "exec sleep 30");
    ChildProcess child;
    EXPECT_TRUE(child.Stop(100));  // nothing started: nothing to stop
    // The program blocks termination signals in its threads; the child must
    // not inherit that.
    sigset_t term, old;
    sigemptyset(&term);
    sigaddset(&term, SIGTERM);
    pthread_sigmask(SIG_BLOCK, &term, &old);
    const int started = child.Start(path, {"child"});
    // The mask is restored before the result is asserted, so a failed start does not leave SIGTERM
    // blocked for the tests that follow.
    pthread_sigmask(SIG_SETMASK, &old, nullptr);
    ASSERT_EQ(started, 0);
    EXPECT_TRUE(child.IsRunning());
    // A second start must not replace the running child, which would then be lost to Stop.
    EXPECT_EQ(child.Start(path, {"child"}), EBUSY);
    const auto start = std::chrono::steady_clock::now();
    EXPECT_TRUE(child.Stop(2000));
    // Ended by the termination signal, not by the kill after the grace time.
    EXPECT_LT(std::chrono::steady_clock::now() - start, std::chrono::milliseconds(1900));
    EXPECT_FALSE(child.IsRunning());
    EXPECT_EQ(child.Pid(), 0);
}

TEST(ChildProcessTest, AMissingProgramIsAFailureNotAChild) {
    TempFolder tmp;
    ChildProcess child;
    EXPECT_NE(child.Start(tmp / "absent", {"absent"}), 0);
    EXPECT_FALSE(child.IsRunning());
    EXPECT_FALSE(platform::IsExecutableFile(tmp / "absent"));
    // A directory usually has execute bits as well, so the bits alone do not make a program.
    EXPECT_FALSE(platform::IsExecutableFile(tmp.Path()));
    platform_test::WriteFile(tmp / "plain", "x");
    EXPECT_FALSE(platform::IsExecutableFile(tmp / "plain"));
    EXPECT_TRUE(platform::IsExecutableFile(Script(tmp, "true")));
}

}  // namespace
