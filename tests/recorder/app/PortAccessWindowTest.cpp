// The main window on a COM port that does not open: a device node the user
// may not open shows the permission message with the node's group, and a
// missing node is logged; each once, however often the reconnect timer
// tries. Disabled until the main window shows the open result's advice
// (TransportResult::advice and tellUser, told once through OpenFailureNotes).
#include "recorder/app/Corvane2Dlg.h"

#include <gtest/gtest.h>
#include <wx/textctrl.h>

#include <grp.h>
#include <sys/stat.h>

#include <cerrno>
#include <fstream>

#include "common/CommsLogDlg.h"
#include "platform/ComPortMap.h"
#include "platform/ProfileFile.h"
#include "platform/PseudoTerminal.h"
#include "platform/SerialPort.h"
#include "recorder/app/LinkSpeedSearch.h"
#include "tests/support/WxTestApp.h"

namespace {

using testsupport::Clock;
using testsupport::Prompt;

class PortAccessWindowTest : public ::testing::Test {
protected:
    void SetUp() override {
        root = testsupport::FreshUserFolders();
        CCorvane2Dlg::ResetShutdownCountForTests();
        recorder::ProcessLinkSpeedSearch().Reset();
        ASSERT_TRUE(pty.Open());
    }
    void TearDown() override {
        if (wnd) {
            wnd->Close(true);
            testsupport::PumpEvents();
        }
        platform::SetSerialOpenCheck({});
    }
    void Start(const std::string& node) {
        std::ofstream(platform::ProfilePath()) << "[Options]\nPort=1\nDownloadFolder=" << root
                                               << "\nDecryptFolder=" << root << "\nProfileIni=\n";
        platform::SetProfilePath(platform::ProfilePath());
        ASSERT_TRUE(platform::MapComPort(1, node));
        wnd = new CCorvane2Dlg;
        ASSERT_TRUE(wnd->Run(nullptr));
        testsupport::PumpEvents();
        Prompt().ClearHistory();
    }
    // The first opening attempt and three retries of the reconnect timer.
    void TryFourTimes() {
        for (int i = 0; i < 4; ++i) Clock().Advance(4000, [] { testsupport::PumpEvents(1); });
    }
    std::string Log() const { return wnd->CommsLog()->Edit()->GetValue().utf8_string(); }
    static int Count(const std::string& text, const std::string& part) {
        int n = 0;
        for (size_t at = text.find(part); at != std::string::npos; at = text.find(part, at + 1)) ++n;
        return n;
    }

    std::string root;
    platform::PseudoTerminal pty;
    CCorvane2Dlg* wnd = nullptr;
};

TEST_F(PortAccessWindowTest, RefusedPortShowsThePermissionMessageWithTheGroupsName) {
    // The tests run as root, whom the kernel never refuses: the check answers
    // as it does for a user outside the node's group.
    ASSERT_EQ(::chmod(pty.DevicePath().c_str(), 0660), 0);
    struct stat st {};
    ASSERT_EQ(::stat(pty.DevicePath().c_str(), &st), 0);
    const struct group* gr = ::getgrgid(st.st_gid);
    ASSERT_NE(gr, nullptr);
    const std::string group = gr->gr_name;
    platform::SetSerialOpenCheck([&](const std::string& path) { return path == pty.DevicePath() ? EACCES : 0; });

    Start(pty.DevicePath());
    TryFourTimes();
    EXPECT_FALSE(wnd->IsLinkOpen());
    ASSERT_EQ(Prompt().History().size(), 1u);
    const std::string& message = Prompt().History()[0].text;
    EXPECT_NE(message.find(group), std::string::npos) << message;
    EXPECT_NE(message.find(pty.DevicePath()), std::string::npos) << message;
    EXPECT_EQ(Count(Log(), message), 1) << Log();

    // Allowed at last (the user joined the group): the next try opens.
    platform::SetSerialOpenCheck({});
    Clock().Advance(4000, [] { testsupport::PumpEvents(1); });
    EXPECT_TRUE(wnd->IsLinkOpen());
    EXPECT_EQ(Prompt().History().size(), 1u);
}

TEST_F(PortAccessWindowTest, MissingPortIsLoggedOnceWithoutAMessage) {
    const std::string node = root + "/ttyUSB7";
    Start(node);
    TryFourTimes();
    EXPECT_FALSE(wnd->IsLinkOpen());
    EXPECT_TRUE(Prompt().History().empty());
    EXPECT_EQ(Count(Log(), node), 1) << Log();
}

}  // namespace
