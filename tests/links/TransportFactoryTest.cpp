/*
 * Checks how OpenTransport turns a port code into an open link, or into an error with advice for
 * the user. The plain tests swap in an opener or an empty port discovery. The fixture tests send a
 * COM number through the port map to a real pseudo-terminal. Openers, discovery, the open check
 * and the profile path outlive a single test, so each replacement is undone by passing an empty
 * value.
 */
#include "links/TransportFactory.h"

#include <gtest/gtest.h>

#include <grp.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <filesystem>

#include "platform/ComPortMap.h"
#include "platform/ProfileFile.h"
#include "platform/PseudoTerminal.h"
#include "platform/SerialPort.h"

namespace {

// A link with no device behind it. Only the open state varies: it is fixed at construction, and
// the other calls give constant answers, with Write claiming the full length and Read returning 0
// bytes.
class StubLink : public CSerialBase {
public:
    explicit StubLink(bool open) : m_open(open) {}
    int Close(int) override { return 0; }
    int Write(const void*, int length) override { return length; }
    int Read(void*, unsigned) override { return 0; }
    int SetBaud(unsigned) override { return 0; }
    std::string GetTypeName() const override { return "Stub"; }
    int SetNotifyMask(int) override { return 1; }
    int IsOpen() const override { return m_open; }
    void Purge() override {}

private:
    bool m_open;
};

TransportRequest Request(int code) {
    TransportRequest r;
    r.portCode = code;
    return r;
}

TEST(TransportFactoryTest, KindsWithoutATransportFailLikeAnUnpluggedCable) {
    for (int code : {PortNone, PortTetherI, PortTether2, PortQuickUSBDual, PortTether3, PortBluetooth}) {
        // Setting an empty opener first keeps one left by another test from deciding this result.
        SetTransportOpener(LinkKindOf(code), {});
        const TransportResult r = OpenTransport(Request(code));
        if (r.link) continue;  // a kind whose transport is built and found a device
        // Without a link the error must be non-zero, since a caller has nothing else to tell
        // failure from success. The code is printed because one loop covers all kinds.
        EXPECT_NE(r.error, 0) << code;
    }
}

TEST(TransportFactoryTest, AnUnmappedComPortIsNotFound) {
    // Discovery that finds nothing keeps the serial ports of the machine running the test from
    // being mapped to COM777.
    platform::SetPortDiscovery({[] { return std::vector<platform::FoundPort>{}; }, {}});
    const TransportResult r = OpenTransport(Request(777));
    EXPECT_EQ(r.link, nullptr);
    EXPECT_EQ(r.error, LinkErrorFileNotFound);
    platform::SetPortDiscovery({});
}

TEST(TransportFactoryTest, AnOpenerPutInPlaceIsUsedAndAClosedLinkIsRefused) {
    int calls = 0;
    // The lambda holds a reference to the local calls, so it must be taken out again before the
    // test returns.
    SetTransportOpener(LinkKind::TetherI, [&](const TransportRequest& request) {
        ++calls;
        EXPECT_EQ(request.baud, 921600u);
        TransportResult r;
        // The first call hands back an open link and the second a closed one, so two equal
        // requests get different outcomes.
        r.link = std::make_unique<StubLink>(calls == 1);
        return r;
    });
    TransportRequest request = Request(PortTetherI);
    request.baud = 921600;
    TransportResult first = OpenTransport(request);
    ASSERT_NE(first.link, nullptr);
    EXPECT_EQ(first.link->GetTypeName(), "Stub");

    TransportResult second = OpenTransport(request);
    // The opener did return a link this time, but its IsOpen gives 0. OpenTransport must drop such
    // a link and report a failure instead of passing it on.
    EXPECT_EQ(second.link, nullptr);
    EXPECT_EQ(second.error, LinkErrorGenFailure);
    EXPECT_EQ(calls, 2);
    SetTransportOpener(LinkKind::TetherI, {});
}

// A COM port mapped to a pseudo-terminal: what the open result tells the
// user when the node is refused, missing or in use.
class ComOpenAdviceTest : public ::testing::Test {
protected:
    void SetUp() override {
        namespace fs = std::filesystem;
        // The process id keeps test runs going on side by side out of each other's folder. Ids are
        // reused, so a leftover folder is removed before this one is created.
        dir = fs::temp_directory_path() / ("corvane-link-advice-" + std::to_string(getpid()));
        fs::remove_all(dir);
        fs::create_directories(dir);
        // This must come before MapComPort, which stores its entry in the settings file; otherwise
        // the mapping would go to whatever profile was set before.
        platform::SetProfilePath((dir / "settings.ini").string());
        ASSERT_TRUE(pty.Open());
        ASSERT_TRUE(platform::MapComPort(5, pty.DevicePath()));
    }
    // Runs even when an assertion ended the test early, so a refusing open check cannot leak into
    // later tests.
    void TearDown() override {
        platform::SetSerialOpenCheck({});
        platform::SetProfilePath("");
        std::filesystem::remove_all(dir);
    }
    std::filesystem::path dir;
    platform::PseudoTerminal pty;
};

TEST_F(ComOpenAdviceTest, ARefusedNodeNamesItsGroupAndAsksTheUserToAct) {
    // The test runs as root, whom the kernel never refuses: the check answers
    // as the kernel does for a user outside the node's group.
    ASSERT_EQ(::chmod(pty.DevicePath().c_str(), 0660), 0);
    // The check answers with an errno value, 0 meaning allowed. Only the pseudo-terminal's path is
    // refused.
    platform::SetSerialOpenCheck([&](const std::string& path) { return path == pty.DevicePath() ? EACCES : 0; });
    struct stat st {};
    ASSERT_EQ(::stat(pty.DevicePath().c_str(), &st), 0);
    const struct group* gr = ::getgrgid(st.st_gid);
    ASSERT_NE(gr, nullptr);
    // getgrgid returns a pointer to storage that a later lookup may overwrite, so the name is
    // copied before OpenTransport runs.
    const std::string group = gr->gr_name;

    const TransportResult r = OpenTransport(Request(5));
    EXPECT_EQ(r.link, nullptr);
    EXPECT_EQ(r.error, LinkErrorAccessDenied);
    EXPECT_TRUE(r.tellUser);
    EXPECT_NE(r.advice.find("COM5"), std::string::npos) << r.advice;
    EXPECT_NE(r.advice.find(pty.DevicePath()), std::string::npos) << r.advice;
    EXPECT_NE(r.advice.find(group), std::string::npos) << r.advice;

    // With the check gone the same mapping opens, which shows that the refusal came from the check
    // alone. A successful open carries no advice.
    platform::SetSerialOpenCheck({});
    TransportResult open = OpenTransport(Request(5));
    ASSERT_NE(open.link, nullptr);
    EXPECT_TRUE(open.advice.empty());
    EXPECT_FALSE(open.tellUser);
}

TEST_F(ComOpenAdviceTest, MissingInUseAndUnassignedPortsSayWhyWithoutAsking) {
    // The path lies in the test's own folder and is never created, so COM6 is mapped but its node
    // is missing.
    ASSERT_TRUE(platform::MapComPort(6, (dir / "ttyUSB7").string()));
    TransportResult missing = OpenTransport(Request(6));
    EXPECT_EQ(missing.error, LinkErrorFileNotFound);
    EXPECT_NE(missing.advice.find((dir / "ttyUSB7").string()), std::string::npos) << missing.advice;
    EXPECT_FALSE(missing.tellUser);

    TransportResult first = OpenTransport(Request(5));
    ASSERT_NE(first.link, nullptr);
    // The link in first is still alive and holds the terminal, so this open finds it in use. The
    // error equals that of a refused node; only the advice and tellUser tell the two apart.
    TransportResult second = OpenTransport(Request(5));
    EXPECT_EQ(second.error, LinkErrorAccessDenied);
    EXPECT_NE(second.advice.find(pty.DevicePath()), std::string::npos) << second.advice;
    EXPECT_NE(second.advice, missing.advice);
    EXPECT_FALSE(second.tellUser);

    platform::SetPortDiscovery({[] { return std::vector<platform::FoundPort>{}; }, {}});
    // COM42 has neither an entry nor a discovered port. The error is the same as for a missing
    // node, but with no path to name, the advice names the port.
    TransportResult unassigned = OpenTransport(Request(42));
    EXPECT_EQ(unassigned.error, LinkErrorFileNotFound);
    EXPECT_NE(unassigned.advice.find("COM42"), std::string::npos) << unassigned.advice;
    EXPECT_FALSE(unassigned.tellUser);
    // TearDown does not reset the discovery, so the test does it here.
    platform::SetPortDiscovery({});
}

}  // namespace
