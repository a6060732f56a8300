/*
 * Runs the COM port link against a pseudo terminal: the test writes to one end, the link opens the
 * other end through a mapped port number. A reader in the link queues notifications, which reach
 * the sink only while the test serves the UI queue, and the sink then calls Read from inside the
 * handler. Nothing is announced until a mask is set, so the tests open first, then set the sink's
 * link, then the mask. Timing bounds rest on the reader's slice of about 100 ms. The last tests
 * check the mapping of events to notices, the line error flags and the port list.
 */
#include "links/SerialCOM.h"

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <filesystem>
#include <functional>
#include <set>
#include <thread>
#include <unistd.h>

#include "links/Serial.h"
#include "platform/ComPortMap.h"
#include "platform/ProfileFile.h"
#include "platform/PseudoTerminal.h"
#include "platform/SerialPort.h"
#include "platform/UiQueue.h"
#include "tests/links/ServeUi.h"
#include "platform/VirtualClock.h"

namespace fs = std::filesystem;
using namespace std::chrono_literals;

namespace {

// SetUp maps this number to the pseudo terminal's device, so opening port 7 reaches the test's own
// end of the line.
constexpr int kPort = 7;

// Plays the main window: reads what each notification announces.
class WindowSink : public ISerialNotifySink {
public:
    // Records the notice first, then either hands it to onNotify or reads the announced bytes
    // itself, never both.
    void OnSerialNotify(unsigned msg, int channel, long bytes) override {
        notices.push_back({msg, channel, bytes});
        if (onNotify) {
            onNotify(msg, bytes);
            return;
        }
        if (msg != WM_SERIAL_RXCHAR || link == nullptr) return;
        std::string buf(static_cast<size_t>(bytes), '\0');
        buf.resize(static_cast<size_t>(link->Read(buf.data(), static_cast<unsigned>(bytes))));
        received += buf;
    }
    struct Notice { unsigned msg; int channel; long bytes; };
    std::vector<Notice> notices;
    std::string received;
    CSerialBase* link = nullptr;
    // When set, it replaces the reading above completely: bytes stay queued unless the callback
    // reads them.
    std::function<void(unsigned, long)> onNotify;
};

using links_test::ServeUiFor;
using links_test::ServeUiUntil;

class SerialCOMTest : public ::testing::Test {
protected:
    // The process id in the directory name keeps two runs at the same time from deleting each
    // other's files. What an earlier run with the same id left behind is removed before the
    // directory is made.
    void SetUp() override {
        platform::DrainUiQueue();
        dir = fs::temp_directory_path() / ("corvane-link-com-" + std::to_string(getpid()));
        fs::remove_all(dir);
        fs::create_directories(dir);
        platform::SetProfilePath((dir / "settings.ini").string());
        ASSERT_TRUE(pty.Open());
        ASSERT_TRUE(platform::MapComPort(kPort, pty.DevicePath()));
    }
    // Clears the discovery functions that the enumeration test installs, so that they do not carry
    // over into the next test.
    void TearDown() override {
        platform::DrainUiQueue();
        platform::SetPortDiscovery({});
        platform::SetProfilePath("");
        fs::remove_all(dir);
    }

    fs::path dir;
    platform::PseudoTerminal pty;
    // The links are locals of the test bodies and are destroyed before these members, so a reader
    // never outlives its sink or its terminal.
    WindowSink sink;
};

TEST_F(SerialCOMTest, OpenSetsTheLinkUpQuietly) {
    CSerialCOM com;
    EXPECT_EQ(com.IsOpen(), 0);
    ASSERT_EQ(com.Open(&sink, kPort, 9600, 0, 0), 0);
    EXPECT_EQ(com.IsOpen(), 1);
    int baud = 0;
    com.GetBaud(&baud);
    EXPECT_EQ(baud, 9600);
    EXPECT_EQ(com.GetTypeName(), "Serial COM Port");
    EXPECT_EQ(com.IsHighSpeed(), 0);

    // No notification until the owner sets a mask.
    pty.Write("abc");
    ServeUiFor(300);
    EXPECT_TRUE(sink.notices.empty());

    sink.link = &com;
    EXPECT_EQ(com.SetNotifyMask(EV_RXCHAR | EV_ERR), 1);
    ASSERT_TRUE(ServeUiUntil([&] { return sink.received == "abc"; }, 3000));
    ASSERT_EQ(sink.notices.size(), 1u);
    EXPECT_EQ(sink.notices[0].msg, WM_SERIAL_RXCHAR);
    EXPECT_EQ(sink.notices[0].channel, 0);
    EXPECT_EQ(sink.notices[0].bytes, 3);

    pty.Write("$V2,PONG\r");
    ASSERT_TRUE(ServeUiUntil([&] { return sink.received == "abc$V2,PONG\r"; }, 3000));
    EXPECT_EQ(com.Close(0), 0);
    EXPECT_EQ(com.IsOpen(), 0);
    // After closing, the speed reads as 0, and a second Close is harmless and returns 0 as well.
    com.GetBaud(&baud);
    EXPECT_EQ(baud, 0);
    EXPECT_EQ(com.Close(0), 0);
}

TEST_F(SerialCOMTest, ReadTakesOnlyWhatIsQueued) {
    CSerialCOM com;
    ASSERT_EQ(com.Open(&sink, kPort, 115200, 0, 0), 0);
    char buf[512];
    const auto start = std::chrono::steady_clock::now();
    // With nothing queued, Read has to return 0 at once and not wait for bytes to come.
    EXPECT_EQ(com.Read(buf, sizeof buf), 0);
    EXPECT_LT(std::chrono::steady_clock::now() - start, 100ms);

    const std::string block(300, 'x');
    ASSERT_EQ(pty.Write(block), 300u);
    // Read does not wait, so the block needs time to cross the terminal first. The 300 bytes then
    // come as 256, 44 and 0.
    std::this_thread::sleep_for(100ms);
    EXPECT_EQ(com.Read(buf, 256), 256);
    EXPECT_EQ(com.Read(buf, 256), 44);
    EXPECT_EQ(com.Read(buf, 256), 0);
}

TEST_F(SerialCOMTest, PacedWritesPurgeAndSpeedChange) {
    CSerial serial;
    auto com = std::make_unique<CSerialCOM>();
    ASSERT_EQ(com->Open(&sink, kPort, 9600, 0, 0), 0);
    // The link is opened before it is attached, and the wrapper takes ownership. Attaching one
    // whose Open failed is refused, as a later test shows.
    ASSERT_EQ(serial.Attach(std::move(com)), 0);

    platform::VirtualClock clock;
    platform::SetClock(&clock);
    const uint64_t t0 = clock.NowMs();
    EXPECT_EQ(serial.WritePaced("$V2,PING\r\n", 10), 10);
    // Ten bytes cost 140 ms of virtual time, 14 ms each on average, and the test does not wait for
    // them.
    EXPECT_EQ(clock.NowMs() - t0, 140u);
    EXPECT_EQ(pty.ReadExactly(10, 2000), "$V2,PING\r\n");

    EXPECT_EQ(serial.SetBaud(115200), 0);
    int baud = 0;
    serial.GetBaud(&baud);
    EXPECT_EQ(baud, 115200);
    // There is no termios constant for this speed, so the port must be able to set a rate outside
    // the usual list.
    EXPECT_EQ(serial.SetBaud(1125000), 0);
    serial.GetBaud(&baud);
    EXPECT_EQ(baud, 1125000);
    // A speed of 0 is refused, and the previous 1125000 stays in force.
    EXPECT_NE(serial.SetBaud(0), 0);
    serial.GetBaud(&baud);
    EXPECT_EQ(baud, 1125000);
    // The clock is a local of this test, so it is taken out of use before it goes out of scope.
    platform::SetClock(nullptr);

    pty.Write("stale reply");
    // The bytes must be in the port before the purge; any that came after it would be seen by the
    // Read below.
    std::this_thread::sleep_for(50ms);
    serial.Purge();
    char buf[32];
    EXPECT_EQ(serial.Read(buf, sizeof buf), 0);

    EXPECT_EQ(serial.Close(0), 0);
    EXPECT_EQ(serial.IsOpen(), 0);
}

TEST_F(SerialCOMTest, CloseWhileANotificationWaitsThenReopen) {
    {
        CSerialCOM com;
        ASSERT_EQ(com.Open(&sink, kPort, 9600, 0, 0), 0);
        sink.link = &com;
        com.SetNotifyMask(EV_RXCHAR | EV_ERR);
        pty.Write("pending");
        // The reader has queued its notification and waits for the handler.
        ASSERT_TRUE(platform::WaitForUiWork(3000));
        const auto start = std::chrono::steady_clock::now();
        // Close runs on the thread that would have to serve the waiting notification. If it waited
        // for the handler to finish, neither side could go on.
        EXPECT_EQ(com.Close(0), 0);
        EXPECT_LT(std::chrono::steady_clock::now() - start, 2000ms);
        // The sink outlives this link, so its pointer is cleared before the link is destroyed.
        sink.link = nullptr;
    }
    // Served after the close, the stale notification is dropped.
    platform::DrainUiQueue();
    EXPECT_TRUE(sink.notices.empty());

    CSerialCOM again;
    ASSERT_EQ(again.Open(&sink, kPort, 9600, 0, 0), 0);
    sink.link = &again;
    again.SetNotifyMask(EV_RXCHAR);
    pty.Write("!");
    // Searches instead of comparing, since the unread "pending" may still come in ahead of the new
    // byte.
    ASSERT_TRUE(ServeUiUntil([&] { return sink.received.find('!') != std::string::npos; }, 3000));
}

TEST_F(SerialCOMTest, TheHandlerMayCloseTheLink) {
    CSerial serial;
    auto com = std::make_unique<CSerialCOM>();
    ASSERT_EQ(com->Open(&sink, kPort, 9600, 0, 0), 0);
    serial.Attach(std::move(com));
    int closed = -1;
    // Closes the link from inside its own notification. The IsOpen test keeps a later notice from
    // calling Close again and overwriting the result.
    sink.onNotify = [&](unsigned, long) {
        if (serial.IsOpen()) closed = serial.Close(1);
    };
    serial.SetNotifyMask(EV_RXCHAR);
    pty.Write("x");
    ASSERT_TRUE(ServeUiUntil([&] { return closed != -1; }, 3000));
    EXPECT_EQ(closed, 0);
    // Closing through the wrapper also lets go of the link it owned.
    EXPECT_EQ(serial.GetLink(), nullptr);
}

TEST_F(SerialCOMTest, UnreadBytesAreNotAnnouncedOverAndOver) {
    CSerialCOM com;
    ASSERT_EQ(com.Open(&sink, kPort, 9600, 0, 0), 0);
    // This owner leaves the bytes queued, as block mode without a step does.
    sink.onNotify = [](unsigned, long) {};
    com.SetNotifyMask(EV_RXCHAR);
    pty.Write("12345");
    ServeUiFor(500);
    // One at once, then about one per 100 ms slice.
    EXPECT_GE(sink.notices.size(), 2u);
    EXPECT_LE(sink.notices.size(), 8u);
    const size_t before = sink.notices.size();
    pty.Write("6");
    // Five bytes left unread and one new one are announced as 6: the count is what is queued in
    // total, not what has just arrived.
    ASSERT_TRUE(ServeUiUntil([&] { return sink.notices.size() > before && sink.notices.back().bytes == 6; }, 2000));
}

TEST_F(SerialCOMTest, BytesArrivingWhileTheOwnerReadsAreAnnouncedAtOnce) {
    CSerialCOM com;
    ASSERT_EQ(com.Open(&sink, kPort, 921600, 0, 0), 0);
    // The owner reads what was announced; the rest of the block comes while
    // it does, and nothing follows it.
    bool first = true;
    // On its first call it reads what was announced and then lets 28 more bytes arrive before it
    // returns. 500 + 28 makes the 528 waited for below.
    sink.onNotify = [&](unsigned msg, long bytes) {
        if (msg != WM_SERIAL_RXCHAR) return;
        std::string buf(static_cast<size_t>(bytes), '\0');
        buf.resize(static_cast<size_t>(com.Read(buf.data(), static_cast<unsigned>(bytes))));
        sink.received += buf;
        if (first) {
            first = false;
            pty.Write(std::string(28, 'b'));
            std::this_thread::sleep_for(20ms);
        }
    };
    com.SetNotifyMask(EV_RXCHAR);
    const auto start = std::chrono::steady_clock::now();
    pty.Write(std::string(500, 'a'));
    ASSERT_TRUE(ServeUiUntil([&] { return sink.received.size() == 528; }, 2000));
    // The bound lies below one slice of 100 ms, so a reader that slept through a slice before
    // looking again would fail here, even with the 20 ms spent in the handler.
    EXPECT_LT(std::chrono::steady_clock::now() - start, 80ms);
}

TEST_F(SerialCOMTest, ASecondOpenOfAPortInUseFails) {
    CSerialCOM first;
    ASSERT_EQ(first.Open(&sink, kPort, 9600, 0, 0), 0);
    // A different kind of link on the same port number is kept out too. After the first one
    // closes, the same object opens without trouble, so a failed Open leaves it usable.
    CSerialPX1 second;
    EXPECT_EQ(second.Open(&sink, kPort, 9600, 0, 0), LinkErrorAccessDenied);
    EXPECT_EQ(second.IsOpen(), 0);
    first.Close(0);
    EXPECT_EQ(second.Open(&sink, kPort, 9600, 0, 0), 0);
    EXPECT_EQ(second.GetTypeName(), "Serial PX1 Port");
}

TEST_F(SerialCOMTest, UnmappedOrAbsentPortsFailToOpen) {
    platform::MapComPort(9, (dir / "no-such-tty").string());
    // Port 42 was never mapped, port 9 is mapped to a path that does not exist, and 0 and -5 are
    // no port numbers at all. They give the same result.
    const struct { int port; int result; } cases[] = {{42, LinkErrorFileNotFound}, {9, LinkErrorFileNotFound},
                                                       {0, LinkErrorFileNotFound}, {-5, LinkErrorFileNotFound}};
    for (const auto& c : cases) {
        CSerialCOM com;
        // If Open threw, the -1 would stay and the comparison below would fail as well.
        int result = -1;
        EXPECT_NO_THROW(result = com.Open(&sink, c.port, 9600, 0, 0));
        EXPECT_EQ(result, c.result) << c.port;
        EXPECT_EQ(com.IsOpen(), 0);
        EXPECT_EQ(com.Close(0), 0);
    }
    CSerial serial;
    auto failed = std::make_unique<CSerialCOM>();
    failed->Open(&sink, 42, 9600, 0, 0);
    EXPECT_EQ(serial.Attach(std::move(failed)), 6);
}

TEST_F(SerialCOMTest, AHangUpEndsTheReaderAsALostLink) {
    CSerialCOM com;
    ASSERT_EQ(com.Open(&sink, kPort, 9600, 0, 0), 0);
    sink.link = &com;
    com.SetNotifyMask(EV_RXCHAR | EV_ERR);
    EXPECT_FALSE(com.IsLinkLost());
    // Closing the test's end of the terminal acts as a hang-up on the line.
    pty.Close();
    ASSERT_TRUE(ServeUiUntil([&] { return com.IsLinkLost(); }, 3000));
    EXPECT_EQ(com.Write("a", 1), 0);
    // As with the Bluetooth link, losing the line does not close the link; writes give 0 until the
    // owner calls Close.
    EXPECT_EQ(com.IsOpen(), 1);
    const auto start = std::chrono::steady_clock::now();
    EXPECT_EQ(com.Close(1), 0);
    EXPECT_LT(std::chrono::steady_clock::now() - start, 500ms);
}

TEST(ComPortNotices, FollowTheMaskAndThePortKind) {
    // A notice needs both its bit in the mask and its event: EV_ERR without errors gives nothing,
    // and neither does EV_RXFLAG here. The error notice carries the byte count, 12, on an ordinary
    // port, but the error flags themselves on a PX1 port. Characters come before errors when both
    // are reported.
    const struct {
        int mask;
        bool arrived;
        uint32_t errors;
        bool px1;
        std::vector<std::pair<unsigned, long>> want;
    } cases[] = {
        {0x81, true, 0, false, {{WM_SERIAL_RXCHAR, 12}}},
        {0x81, true, CE_FRAME, false, {{WM_SERIAL_RXCHAR, 12}, {WM_SERIAL_ERR, 12}}},
        {0x81, true, CE_FRAME, true, {{WM_SERIAL_RXCHAR, 12}, {WM_SERIAL_ERR, CE_FRAME}}},
        {0x81, false, CE_OVERRUN | CE_RXPARITY, true, {{WM_SERIAL_ERR, CE_OVERRUN | CE_RXPARITY}}},
        {EV_RXCHAR, true, CE_FRAME, false, {{WM_SERIAL_RXCHAR, 12}}},
        {EV_RXFLAG, true, 0, false, {}},
        {EV_ERR, true, 0, false, {}},
        {0, true, CE_FRAME, false, {}},
    };
    for (const auto& c : cases) {
        std::vector<std::pair<unsigned, long>> got;
        for (const ComNotice& n : ComPortNotices(c.mask, c.arrived, 12, c.errors, c.px1)) got.emplace_back(n.msg, n.lParam);
        EXPECT_EQ(got, c.want) << c.mask << " " << c.errors << " " << c.px1;
    }
}

TEST(ComPortNotices, LineErrorFlagsFromCounters) {
    platform::SerialLineCounts a, b;
    EXPECT_EQ(LineErrorFlags(a, b), 0u);
    // What counts is that a counter has changed, not by how much: two framing errors still give
    // one CE_FRAME.
    b.frame = 2;
    b.brk = 1;
    EXPECT_EQ(LineErrorFlags(a, b), CE_FRAME | CE_BREAK);
    // Starts again from equal counts, so the frame and break differences do not leak into the next
    // check. An overrun in the chip and one in the buffer have separate flags.
    b = a;
    b.overrun = 1;
    b.parity = 4;
    b.bufferOverrun = 1;
    EXPECT_EQ(LineErrorFlags(a, b), CE_OVERRUN | CE_RXPARITY | CE_RXOVER);
}

TEST_F(SerialCOMTest, EnumerationListsMappedPortsThatExist) {
    platform::MapComPort(300, pty.DevicePath());
    platform::MapComPort(4, (dir / "gone").string());
    std::set<std::string> present = {"/dev/ttyS0", pty.DevicePath()};
    // Both functions are replaced, the search for ports and the test whether a path exists, so the
    // machine's real ports play no part.
    platform::SetPortDiscovery({[] { return std::vector<platform::FoundPort>{{"/dev/ttyS0", "", platform::PortTransport::Native}}; },
                                [present](const std::string& p) { return present.count(p) > 0; }});
    // The 99 put in beforehand has to be gone afterwards: the list is replaced, not added to.
    std::vector<unsigned> ports = {99};
    EXPECT_TRUE(EnumerateComPorts(&ports));
    // Port 4 is left out because its path is not present. Port 300 is not listed either, although
    // its device is; the same device does appear under 7.
    EXPECT_EQ(ports, (std::vector<unsigned>{1, kPort}));
    EXPECT_EQ(platform::ComPortDevice(1), "/dev/ttyS0");
}

}  // namespace
