/*
 * These tests drive a SerialPort against the far end of a pseudo-terminal, so real kernel terminal
 * behaviour is checked without hardware. The fixture opens the pair and sets 9600 baud before each
 * test body. Bytes written to one side are then read from the other, and the port's errno-style
 * results, wake-ups and hang-up reports are compared. The last test uses a port that was never
 * opened and needs no fixture.
 */
#include "platform/SerialPort.h"

#include <gtest/gtest.h>

#include <cerrno>
#include <chrono>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <thread>

#include "platform/PseudoTerminal.h"

using platform::PseudoTerminal;
using platform::SerialPort;
using platform::SerialWait;

namespace {

// The pseudo-terminal must be open before the port, since its DevicePath names the node the port
// opens. A failed ASSERT in SetUp keeps the test body from running on a half-built pair.
class SerialPortTest : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_TRUE(pty.Open());
        ASSERT_EQ(port.Open(pty.DevicePath()), 0);
        ASSERT_EQ(port.Configure(9600), 0);
    }

    // Bytes written to the far end reach the near end's queue a little later.
    int WaitQueued(int count) {
        // Polls up to 200 times with 5 ms between, so about one second at most. The loop also ends
        // early once count is reached, and the caller compares the returned number itself, so a
        // time-out shows up as a wrong count.
        for (int i = 0; i < 200 && port.BytesWaiting() < count; ++i)
            std::this_thread::sleep_for(std::chrono::milliseconds(5));
        return port.BytesWaiting();
    }

    PseudoTerminal pty;
    SerialPort port;
};

TEST_F(SerialPortTest, BytesTravelBothWaysUnchanged) {
    // The explicit length of 7 keeps the zero byte, at which a plain C string would end. The
    // carriage return, line feed and 0xFF would be altered by a terminal left in its
    // text-processing mode.
    const std::string out("\r\nAT\x00\xff\n", 7);
    const platform::SerialIo w = port.Write(out.data(), out.size(), 500);
    EXPECT_EQ(w.bytes, out.size());
    EXPECT_EQ(pty.ReadExactly(out.size(), 1000), out);

    // Beyond the zero byte, 0x13 and 0x11 are the XOFF and XON characters; a line with software
    // flow control would swallow them instead of delivering 13 bytes.
    const std::string in("$V2,PONG\r\n\x00\x13\x11", 13);
    ASSERT_EQ(pty.Write(in), in.size());
    ASSERT_EQ(WaitQueued(13), 13);
    char buf[64];
    const platform::SerialIo r = port.Read(buf, sizeof buf, 0);
    EXPECT_EQ(std::string(buf, r.bytes), in);
    EXPECT_EQ(port.BytesWaiting(), 0);
}

TEST_F(SerialPortTest, ReadWithNothingQueuedWaitsOnlyItsTimeOut) {
    char buf[8];
    const auto start = std::chrono::steady_clock::now();
    const platform::SerialIo r = port.Read(buf, sizeof buf, 50);
    const auto took = std::chrono::steady_clock::now() - start;
    EXPECT_EQ(r.bytes, 0u);
    EXPECT_EQ(r.error, 0);
    // The lower bound leaves 10 ms of slack under the 50 ms asked for; the upper one is wide so
    // that a loaded machine does not fail the test.
    EXPECT_GE(took, std::chrono::milliseconds(40));
    EXPECT_LT(took, std::chrono::milliseconds(1000));
}

TEST_F(SerialPortTest, SecondOpenOfAPortInUseFails) {
    SerialPort second;
    // The fixture's port already holds the device, so the second open gets EBUSY and leaves its
    // object closed. The same object opens the same path once the first has let go.
    EXPECT_EQ(second.Open(pty.DevicePath()), EBUSY);
    EXPECT_FALSE(second.IsOpen());
    port.Close();
    EXPECT_EQ(second.Open(pty.DevicePath()), 0);
}

TEST_F(SerialPortTest, OpenRefusesMissingPathsAndNonTerminals) {
    SerialPort other;
    EXPECT_EQ(other.Open("/nonexistent/ttyQ9"), ENOENT);
    const std::string file = (std::filesystem::temp_directory_path() / "corvane-link-not-a-tty").string();
    // The temporary stream is closed at the end of this statement, so the file exists on disk
    // before Open looks at it.
    std::ofstream(file) << "x";
    EXPECT_EQ(other.Open(file), ENOTTY);
    std::remove(file.c_str());
    EXPECT_FALSE(other.IsOpen());
}

TEST_F(SerialPortTest, OpenCheckAnswersInTheKernelsPlaceUntilRemoved) {
    port.Close();
    std::string asked;
    // The check is set for the process, not for one port. A non-zero return becomes Open's result,
    // and the path asked about is the one handed to Open.
    platform::SetSerialOpenCheck([&](const std::string& path) {
        asked = path;
        return EACCES;
    });
    EXPECT_EQ(port.Open(pty.DevicePath()), EACCES);
    EXPECT_EQ(asked, pty.DevicePath());
    EXPECT_FALSE(port.IsOpen());
    // A check that lets the open go on opens the node for real.
    platform::SetSerialOpenCheck([](const std::string&) { return 0; });
    EXPECT_EQ(port.Open(pty.DevicePath()), 0);
    port.Close();
    // An empty function removes the check, so later opens, including those of other tests, go
    // straight to the device.
    platform::SetSerialOpenCheck({});
    EXPECT_EQ(port.Open(pty.DevicePath()), 0);
}

TEST_F(SerialPortTest, SpeedsStandardAndCustom) {
    unsigned baud = 0;
    ASSERT_EQ(port.GetBaud(&baud), 0);
    EXPECT_EQ(baud, 9600u);
    // The list mixes usual rates with 250000 and 1125000, which have no termios speed constant.
    // Each is read back from the port, and 9600 comes last to show that a custom rate can be left
    // again.
    for (unsigned want : {115200u, 460800u, 250000u, 1125000u, 9600u}) {
        ASSERT_EQ(port.SetBaud(want), 0) << want;
        ASSERT_EQ(port.GetBaud(&baud), 0);
        EXPECT_EQ(baud, want);
    }
    EXPECT_EQ(port.SetBaud(0), EINVAL);
    EXPECT_EQ(port.Configure(250000, platform::ParityEven, platform::StopBitsTwo), 0);
    ASSERT_EQ(port.GetBaud(&baud), 0);
    EXPECT_EQ(baud, 250000u);
    // 7 stands in the parity position and matches no accepted parity, so the call is refused with
    // EINVAL.
    EXPECT_EQ(port.Configure(9600, 7), EINVAL);
}

TEST_F(SerialPortTest, ModemLinesAreANoOpOnAPseudoTerminal) { EXPECT_EQ(port.SetModemLines(true, true), 0); }

TEST_F(SerialPortTest, PurgeDropsReceivedBytes) {
    pty.Write("0123456789");
    // Waiting for all ten bytes matters: a purge that ran earlier could miss bytes still on their
    // way, and they would be counted afterwards.
    ASSERT_EQ(WaitQueued(10), 10);
    EXPECT_EQ(port.Purge(true, true), 0);
    EXPECT_EQ(port.BytesWaiting(), 0);
}

TEST_F(SerialPortTest, WaitEndsOnDataTimeOutWakeAndHangUp) {
    EXPECT_EQ(port.WaitReadable(30), SerialWait::Timeout);

    pty.Write("x");
    EXPECT_EQ(port.WaitReadable(1000), SerialWait::Readable);
    // Waiting for a wake-up ignores the byte still queued.
    EXPECT_EQ(port.WaitForWake(30), SerialWait::Timeout);

    std::thread waker([&] {
        std::this_thread::sleep_for(std::chrono::milliseconds(30));
        port.Wake();
    });
    EXPECT_EQ(port.WaitForWake(5000), SerialWait::Woken);
    waker.join();
    // This wake-up comes before the wait and is still remembered. It also wins over data: the "x"
    // written above is unread, yet WaitReadable answers Woken.
    port.Wake();
    EXPECT_EQ(port.WaitReadable(5000), SerialWait::Woken);

    char c;
    // Takes the leftover byte out of the queue, so that the next wait has only the hang-up to
    // report and not Readable.
    port.Read(&c, 1, 0);
    pty.Close();
    EXPECT_EQ(port.WaitReadable(2000), SerialWait::Lost);
    const platform::SerialIo w = port.Write("a", 1, 200);
    EXPECT_EQ(w.bytes, 0u);
    EXPECT_TRUE(w.lost);
}

TEST(SerialPortClosed, EveryCallFailsQuietly) {
    SerialPort port;
    char c = 0;
    // -1 tells a closed port from an open one with an empty queue, which gives 0.
    EXPECT_EQ(port.BytesWaiting(), -1);
    EXPECT_EQ(port.Read(&c, 1, 10).error, EBADF);
    EXPECT_EQ(port.Write(&c, 1, 10).error, EBADF);
    EXPECT_EQ(port.WaitReadable(10), SerialWait::Failed);
    EXPECT_EQ(port.SetBaud(9600), EBADF);
    // Neither call returns anything; the test only shows that they can be made on a port that was
    // never opened.
    port.Wake();
    port.Close();
}

}  // namespace
