#include "links/PortAccessAdvice.h"

#include <gtest/gtest.h>

#include <cerrno>
#include <cstdlib>
#include <fstream>
#include <sstream>

#include "language/ids.h"
#include "platform/Format.h"
#include "platform/StringTable.h"

namespace {

// The language library's own texts, so that their placeholders are checked.
class PortAccessAdviceTest : public ::testing::Test {
protected:
    void SetUp() override {
        const char* source = std::getenv("CORVANE_SOURCE_DIR");
        ASSERT_NE(source, nullptr);
        std::ifstream in(std::string(source) + "/language/english/strings-portaccess.xml");
        std::stringstream xml;
        xml << in.rdbuf();
        std::string why;
        ASSERT_TRUE(platform::LoadStringTableXml(xml.str(), &why)) << why;
    }
    void TearDown() override { EXPECT_TRUE(platform::FormatMismatches().empty()); }

    static std::string Formatted(int id, auto... args) {
        return platform::StrPrintf(platform::LoadResString(id).c_str(), args...);
    }
};

platform::DeviceNodeAccess Node(bool superuser, bool groupRw, bool listed, bool now) {
    platform::DeviceNodeAccess a;
    a.found = true;
    a.group = superuser ? "root" : "dialout";
    a.superuserGroup = superuser;
    a.groupMayReadWrite = groupRw;
    a.memberListed = listed;
    a.memberNow = now;
    a.user = "tech";
    return a;
}

TEST_F(PortAccessAdviceTest, ARefusalNamesTheRemedyTheNodesGroupGives) {
    const std::string node = "/dev/ttyUSB0";
    const struct {
        platform::DeviceNodeAccess access;
        std::string advice;
    } cases[] = {
        // Not in the group: join it.
        {Node(false, true, false, false), Formatted(ids::IDS_PORT_JOIN_GROUP, "COM3", node.c_str(), "dialout", "tech", "dialout")},
        // Joined since logging in: the session does not hold it yet.
        {Node(false, true, true, false), Formatted(ids::IDS_PORT_LOG_IN_AGAIN, "COM3", node.c_str(), "dialout")},
        // A node its group may not open, or the superuser's own: the udev rules.
        {Node(false, false, false, false), Formatted(ids::IDS_PORT_NO_GROUP_ACCESS, "COM3", node.c_str(), "dialout")},
        {Node(true, true, false, false), Formatted(ids::IDS_PORT_NO_GROUP_ACCESS, "COM3", node.c_str(), "root")},
        // Held and open to the group, refused all the same: the administrator.
        {Node(false, true, true, true), Formatted(ids::IDS_PORT_DENIED, "COM3", node.c_str(), "Permission denied")},
    };
    for (const auto& c : cases) EXPECT_EQ(PortOpenAdvice("COM3", node, EACCES, c.access), c.advice);
    // The kernel's other word for a refusal is one too.
    EXPECT_EQ(PortOpenAdvice("COM3", node, EPERM, cases[0].access), cases[0].advice);
    EXPECT_NE(cases[0].advice.find("sudo adduser tech dialout"), std::string::npos) << cases[0].advice;
}

TEST_F(PortAccessAdviceTest, EachOtherCauseHasItsOwnText) {
    const platform::DeviceNodeAccess none;
    const std::string node = "/dev/serial/by-id/usb-Maker_Cable-if00";
    const struct {
        int err;
        PortOpenProblem problem;
        std::string advice;
    } cases[] = {
        {ENOENT, PortOpenProblem::Missing, Formatted(ids::IDS_PORT_MISSING, "COM4", node.c_str())},
        {ENODEV, PortOpenProblem::Missing, Formatted(ids::IDS_PORT_MISSING, "COM4", node.c_str())},
        {ENXIO, PortOpenProblem::Missing, Formatted(ids::IDS_PORT_MISSING, "COM4", node.c_str())},
        {EBUSY, PortOpenProblem::InUse, Formatted(ids::IDS_PORT_IN_USE, "COM4", node.c_str())},
        {ENOTTY, PortOpenProblem::NotSerial, Formatted(ids::IDS_PORT_NOT_SERIAL, "COM4", node.c_str())},
        {EINVAL, PortOpenProblem::Other, Formatted(ids::IDS_PORT_OPEN_FAILED, "COM4", node.c_str(), "Invalid argument")},
        // The node vanished between the open and the look at it.
        {EACCES, PortOpenProblem::NotPermitted, Formatted(ids::IDS_PORT_DENIED, "COM4", node.c_str(), "Permission denied")},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(ClassifyPortOpenErrno(c.err), c.problem) << c.err;
        EXPECT_EQ(PortOpenAdvice("COM4", node, c.err, none), c.advice) << c.err;
    }
    EXPECT_EQ(ClassifyPortOpenErrno(0), PortOpenProblem::None);
    EXPECT_EQ(PortOpenAdvice("COM4", node, 0, none), "");
    // Nothing assigned to the port: whatever the errno, that is the news.
    EXPECT_EQ(PortOpenAdvice("COM9", "", 0, none), Formatted(ids::IDS_PORT_NOT_MAPPED, "COM9"));
}

TEST_F(PortAccessAdviceTest, AMistranslatedTextFallsBackToTheBuiltInOne) {
    platform::SetResString(ids::IDS_PORT_MISSING, "%s fehlt");
    const std::string advice = PortOpenAdvice("COM1", "/dev/ttyS0", ENOENT, {});
    EXPECT_EQ(advice, "COM1: /dev/ttyS0 is not there.");
    ASSERT_FALSE(platform::FormatMismatches().empty());
    platform::ClearStringTable();
}

}  // namespace
