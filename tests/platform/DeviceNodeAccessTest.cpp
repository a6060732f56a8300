/*
 * Checks what InspectDeviceNodeAccess reports about a device node's group, its mode and the
 * process's membership. Each test opens a real pseudo-terminal and compares the report with what
 * stat and the group database say about the same node.
 */
#include "platform/DeviceNodeAccess.h"

#include <gtest/gtest.h>

#include <grp.h>
#include <sys/stat.h>
#include <unistd.h>

#include <filesystem>

#include "platform/PseudoTerminal.h"
#include "tests/platform/TempFolder.h"

namespace {

// A group id without an entry in the database is shown as its number, and the report is expected
// to do the same.
std::string NameOfGroup(gid_t gid) {
    const struct group* gr = ::getgrgid(gid);
    return gr ? gr->gr_name : std::to_string(gid);
}

class DeviceNodeAccessTest : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_TRUE(pty.Open());
        ASSERT_EQ(::stat(pty.DevicePath().c_str(), &st), 0);
    }
    platform::PseudoTerminal pty;
    // Taken in SetUp, before a test changes the node, so it holds the original group and mode.
    struct stat st {};
};

TEST_F(DeviceNodeAccessTest, ReadsTheNodesGroupAndItsMode) {
    // A pseudo-terminal's node lets its group write but not read (0620).
    const platform::DeviceNodeAccess access = platform::InspectDeviceNodeAccess(pty.DevicePath());
    EXPECT_TRUE(access.found);
    EXPECT_EQ(access.group, NameOfGroup(st.st_gid));
    EXPECT_EQ(access.superuserGroup, st.st_gid == 0);
    // Both bits are needed: 0620 & 0060 is 0020, which is not enough, while 0660 passes.
    EXPECT_EQ(access.groupMayReadWrite, (st.st_mode & 0060) == 0060);
    EXPECT_FALSE(access.user.empty());

    ASSERT_EQ(::chmod(pty.DevicePath().c_str(), 0660), 0);
    EXPECT_TRUE(platform::InspectDeviceNodeAccess(pty.DevicePath()).groupMayReadWrite);
}

TEST_F(DeviceNodeAccessTest, TheProcesssOwnGroupIsHeldAndListed) {
    // An owner of -1 leaves the owner as it is and changes only the group.
    ASSERT_EQ(::chown(pty.DevicePath().c_str(), static_cast<uid_t>(-1), ::getegid()), 0);
    const platform::DeviceNodeAccess access = platform::InspectDeviceNodeAccess(pty.DevicePath());
    EXPECT_EQ(access.group, NameOfGroup(::getegid()));
    EXPECT_TRUE(access.memberNow);
    // The effective group can differ from the account's own, for instance in a set-group-id
    // program, so the listing is checked only when both agree.
    if (::getegid() == ::getgid()) {
        EXPECT_TRUE(access.memberListed);
    }
}

TEST_F(DeviceNodeAccessTest, FollowsLinksAndReportsMissingNodes) {
    platform_test::TempFolder dir;
    const std::string link = dir / "usb-Maker_Cable_0001-if00-port0";
    std::filesystem::create_symlink(pty.DevicePath(), link);
    // st describes the terminal itself, so equal groups show that the link was followed.
    EXPECT_EQ(platform::InspectDeviceNodeAccess(link).group, NameOfGroup(st.st_gid));
    EXPECT_FALSE(platform::InspectDeviceNodeAccess(dir / "ttyUSB9").found);
    EXPECT_FALSE(platform::InspectDeviceNodeAccess("").found);
}

}  // namespace
