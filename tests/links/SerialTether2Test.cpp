/*
 * Covers the Tether2 link and the helpers around it: unpacking framed blocks, building control
 * lines, reading the module list and describing a module. Data from the cable arrives as blocks of
 * frames, each an 8-byte header and a payload, and the payloads are joined before the host sees
 * them. The link tests run against a simulated module and recorder with virtual pauses, so long
 * waits can be measured without being sat through. Links closed after a failure are counted for
 * the class as a whole, so the fixture has to reset that count before each test.
 */
#include "links/SerialTether2.h"

#include <gtest/gtest.h>

#include <cstring>
#include <thread>

#include "language/ids.h"
#include "links/CableOpeners.h"
#include "links/QuickUsbModules.h"
#include "platform/StringTable.h"
#include "tests/links/CableTestHost.h"
#include "tests/sim/cables/SimQuickUsbModule.h"
#include "tests/sim/recorder/RecorderSim.h"

namespace {

using namespace std::chrono_literals;
using sim::Tether2FrameBytes;

// The bytes run through 23 successive values and start over, so a payload joined at the wrong
// offset does not compare equal.
std::string Filled(size_t n, char first) {
    std::string s(n, '\0');
    for (size_t i = 0; i < n; ++i) s[i] = static_cast<char>(first + i % 23);
    return s;
}

// A frame header claiming length, without its payload.
std::string Header(uint32_t length) { return Tether2FrameBytes("").substr(0, 4) + std::string(reinterpret_cast<const char*>(&length), 4); }

// One read as the unpacker meets it. Only the size of block is passed on as the number of bytes
// read; beyond lies in the ring after it and must not leak into the payload.
struct UnpackCase {
    const char* what;
    std::string block;     // the bytes the read reported
    std::string beyond;    // stale bytes after them in the ring, from an earlier block
    bool accepted;
    std::string payload;
};

TEST(Tether2UnpackTest, FramesOfABlockJoinWithinWhatWasRead) {
    const std::string a = Filled(100, 'a'), b = Filled(200, 'b'), c = Filled(50, 'c');
    const std::string big = Filled(100000, 'x');
    // A later frame that does not fit is dropped whole: 100000 + 60000 bytes exceed the ring, so
    // just the first survives. A frame that fits but came short gives what arrived: 200 claimed
    // and 20 read add 20 to the 100 before. In the cut header case the three stale zero bytes
    // would complete a believable length of 50, so the unpacker has to stop at the end of the
    // read.
    const UnpackCase kCases[] = {
        {"three frames", Tether2FrameBytes(a) + Tether2FrameBytes(b) + Tether2FrameBytes(c), "", true, a + b + c},
        {"second frame over the ring", Tether2FrameBytes(big) + Header(60000) + Filled(40000, 'y'), "", true, big},
        {"bad magic", "\x81\x01\0\0\x04\0\0\0abcd", "", false, ""},
        {"shorter than a header", "\x80\x01\0\0\x04", "", false, ""},
        {"first frame over the ring", Header(150001) + "abc", "", true, ""},
        {"header longer than the block", Header(1000) + a, Tether2FrameBytes(c), true, a},
        {"stale frame beyond the block", Tether2FrameBytes(a), Tether2FrameBytes(c), true, a},
        {"cut second header", Tether2FrameBytes(a) + Header(50).substr(0, 5), std::string(3, '\0') + c, true, a},
        {"second frame cut short", Tether2FrameBytes(a) + Header(200) + b.substr(0, 20), b.substr(20), true,
         a + b.substr(0, 20)},
        {"empty frame between", Tether2FrameBytes(a) + Tether2FrameBytes("") + Tether2FrameBytes(c), "", true, a + c},
    };
    for (const UnpackCase& k : kCases) {
        std::vector<uint8_t> ring(kTether2FrameHeader + kTether2RingPayload, 0);
        const std::string all = k.block + k.beyond;
        std::memcpy(ring.data(), all.data(), std::min(all.size(), ring.size()));
        const Tether2Unpacked u = UnpackTether2Block(ring.data(), k.block.size());
        EXPECT_EQ(u.accepted, k.accepted) << k.what;
        // Asserted before the string is built, since that copies u.length bytes out of the ring.
        ASSERT_EQ(u.length, k.payload.size()) << k.what;
        // The payloads are joined in place: the first stays behind its header and the later ones
        // move up against it, closing the gaps their headers leave.
        EXPECT_EQ(std::string(reinterpret_cast<char*>(ring.data()) + kTether2FrameHeader, u.length), k.payload)
            << k.what;
    }
}

TEST(Tether2LinesTest, ControlLines) {
    EXPECT_EQ(Tether2OpenLines(921600), (std::vector<std::string>{"$KDC,,BDR,921600\r\n", "$KDC,,LAT,2000\r\n",
                                                                   "$KDC,,CHR,8,78,1\r\n", "$KDC,,TXS,528\r\n"}));
    // The size is cut to 16 bits: 70000 - 65536 = 4464. The baud line has no such limit, and
    // 3000000 goes out as it is.
    EXPECT_EQ(Tether2TxSizeLine(70000), "$KDC,,TXS,4464\r\n");
    EXPECT_EQ(Tether2TxSizeLine(528), "$KDC,,TXS,528\r\n");
    EXPECT_EQ(Tether2BaudLine(3000000), "$KDC,,BDR,3000000\r\n");
}

TEST(QuickUsbModulesTest, TheModuleListBuffer) {
    // Names end in a NUL and an empty name ends the list. The strings are built with explicit
    // lengths because a plain literal would stop at its first NUL; 15 is two names of 6, their two
    // NULs and the closing one.
    const struct {
        std::string buffer;
        std::vector<std::string> names;
    } kCases[] = {
        {std::string("QUSB-0\0QUSB-1\0\0", 15), {"QUSB-0", "QUSB-1"}},
        {std::string("\0\0", 2), {}},
        {std::string("ONLY", 4), {"ONLY"}},  // no ending NUL within the buffer
    };
    for (const auto& c : kCases)
        EXPECT_EQ(ParseQuickUsbModuleList(c.buffer.data(), c.buffer.size()), c.names) << c.buffer;
    std::string many;
    for (int i = 0; i < 20; ++i) many += "M" + std::to_string(i) + '\0';
    many += '\0';
    // Twenty names go in and 16 come out: the parser stops at that number even though more follow.
    EXPECT_EQ(ParseQuickUsbModuleList(many.data(), many.size()).size(), 16u);
}

TEST(QuickUsbModulesTest, TheDescriptionNamesChipAndSpeed) {
    // In these settings the high byte selects the chip revision and a low byte of 1 means high
    // speed. The two are independent, so 0x0301 has an unknown version but still a speed.
    const struct {
        uint16_t setting;
        const char* version;
        const char* speed;
    } kCases[] = {
        {0x0000, "CY7C68013 Rev A/B (EZ-USB FX2)", "Full Speed (12Mbps)"},
        {0x0101, "CY7C68013A Rev A (EZ-USB FX2LP)", "High Speed (480Mbps)"},
        {0x0201, "CY7C68013 Rev C/D (EZ-USB FX2)", "High Speed (480Mbps)"},
        {0x0400, "CY7C68013 Rev E (EZ-USB FX2)", "Full Speed (12Mbps)"},
        {0x0301, "Unknown", "High Speed (480Mbps)"},
    };
    for (const auto& c : kCases)
        EXPECT_EQ(DescribeQuickUsbModule("QuickUSB", c.setting),
                  std::string("Description: QuickUSB\r\n\r\nVersion: ") + c.version + "\r\n\r\nSpeed: " + c.speed);
}

TEST(QuickUsbOpenersTest, AMissingLibraryFailsLikeAnUnpluggedCableAndSaysSo) {
    TransportRequest request;
    // A null library must give no link, and the loader's own message has to reach the advice so
    // that the user learns what is missing.
    for (auto open : {OpenTether2Cable, OpenQuickUsbDual}) {
        const TransportResult r = open(request, nullptr, "libquickusb.so: cannot open shared object file");
        EXPECT_EQ(r.link, nullptr);
        EXPECT_EQ(r.error, LinkErrorFileNotFound);
        EXPECT_NE(r.advice.find("QuickUSB library (libquickusb.so)"), std::string::npos) << r.advice;
        EXPECT_NE(r.advice.find("cannot open shared object file"), std::string::npos) << r.advice;
    }
}

class SerialTether2Test : public ::testing::Test {
protected:
    void SetUp() override {
        platform::DrainUiQueue();
        // Opening with no module present starts the failed-link count afresh.
        module.Unplug();
        // The count is static and outlives each link, so without this step the failures of one
        // test would bring the next closer to the limit of three.
        EXPECT_EQ(link.Open(&host, 0, 115200), 6);
        EXPECT_EQ(CSerialTether2::FailedLinkCount(), 0);
        module.Replug();
    }
    void TearDown() override {
        link.Close(0);
        platform::DrainUiQueue();
    }
    void OpenWithNotices(unsigned baud = 115200) {
        // The baud rate is a parameter, yet Open must succeed before the host is given the link
        // and the mask is set.
        ASSERT_EQ(link.Open(&host, 0, baud), 0);
        host.link = &link;
        link.SetNotifyMask(EV_RXCHAR | EV_ERR);
    }

    cabletest::VirtualPauses pauses;
    cabletest::LinkHost host;
    sim::RecorderSim recorder{sim::RecorderSimConfig{}, "TOKEN1"};
    sim::SimQuickUsbModule module{&recorder, sim::QuickUsbFirmware::Tether2Cable};
    CSerialTether2 link{module};
};

TEST_F(SerialTether2Test, OpenCommandsTheCable) {
    // Time is read from the virtual clock, so the 680 ms that Open takes can be compared exactly.
    const uint64_t t0 = pauses.clock.NowMs();
    ASSERT_EQ(link.Open(&host, 0, 115200), 0);
    EXPECT_EQ(module.ControlLines(), (std::vector<std::string>{"$KDC,,BDR,115200", "$KDC,,LAT,2000",
                                                                "$KDC,,CHR,8,78,1", "$KDC,,TXS,528", "$KDC,,PUR"}));
    EXPECT_EQ(module.Timeout(), 10000u);
    EXPECT_EQ(module.SerialBaud(), 115200u);
    // Four lines of 20 ms, the 500 ms settling and the purge's 100 ms.
    EXPECT_EQ(pauses.clock.NowMs() - t0, 4 * 20u + 500u + 100u);
    EXPECT_EQ(link.GetTypeName(), "Tether2");
    EXPECT_EQ(link.IsHighSpeed(), 1);
    EXPECT_EQ(link.SetHighSpeedMode(true), 1);

    module.ClearControlLines();
    // Wraps to 16 bits as in the line builder, so 4464 is sent. Together with SetBaud this gives
    // two lines; neither repeats the opening sequence.
    link.SetTxSize(70000);
    EXPECT_EQ(link.SetBaud(1000000), 0);
    int baud = 0;
    link.GetBaud(&baud);
    EXPECT_EQ(baud, 1000000);
    EXPECT_EQ(module.ControlLines(), (std::vector<std::string>{"$KDC,,TXS,4464", "$KDC,,BDR,1000000"}));
    EXPECT_EQ(link.Close(0), 0);
    EXPECT_EQ(module.OpenHandles(), 0);
    // Close does not leave the module at the 10000 ms used while open, but sets 500.
    EXPECT_EQ(module.Timeout(), 500u);
}

TEST_F(SerialTether2Test, TheDescriptionComesFromTheModule) {
    platform::SetResString(ids::IDS_NO_LINK_DESCRIPTION, "No information");
    module.SetDescriptor("Tether2 QUSB");
    module.SetSetting(17, 0x0101);
    ASSERT_EQ(link.Open(&host, 0, 115200), 0);
    EXPECT_EQ(link.GetDescription(),
              "Description: Tether2 QUSB\r\n\r\nVersion: CY7C68013A Rev A (EZ-USB FX2LP)\r\n\r\nSpeed: High Speed (480Mbps)");
    // With the link still open, one failed descriptor read is enough to fall back to the general
    // text.
    module.FailCall("GetStringDescriptor", 1);
    EXPECT_EQ(link.GetDescription(), "No information");
}

TEST_F(SerialTether2Test, PurgeLeavesReceivedBlocksInTheRings) {
    ASSERT_EQ(link.Open(&host, 0, 115200), 0);
    host.link = &link;
    recorder.SendUnsolicited("$V2,MSG,BUSY");
    // Gives the reader time to take the block in before the Purge. No mask is set, so the block
    // waits unannounced.
    host.ServeFor(50);
    link.Purge();
    link.SetNotifyMask(EV_RXCHAR);
    ASSERT_TRUE(host.ServeUntil([&] { return host.received[0] == "$V2,MSG,BUSY\r"; }));
}

TEST_F(SerialTether2Test, ABlockShorterThanItsHeaderGivesOnlyWhatCame) {
    OpenWithNotices();
    const std::string part = Filled(100, 'p');
    // The read reports 108 bytes, the 8 of the header and 100 of payload, although the header
    // claims 1000. The frame behind them lies outside the read and must not be delivered.
    module.QueueDataBlock(Header(1000) + part + Tether2FrameBytes("stale"), 108);
    ASSERT_TRUE(host.ServeUntil([&] { return host.received[0].size() >= 100; }));
    host.ServeFor(50);
    EXPECT_EQ(host.received[0], part);
    host.received.clear();
    // An ordinary exchange afterwards shows that the short block did not put the link out of step.
    EXPECT_EQ(host.Exchange("$V2,PING\r\n", "\r"), "$V2,PONG,0,1,V3+\r");
}

TEST_F(SerialTether2Test, WritesFailWhenTheModuleDoesNotAnswer) {
    OpenWithNotices();
    EXPECT_EQ(link.Write("$V2,PING\r\n", 10), 10);
    // A write depends on this call as well as on WriteData, and a failure of either makes it
    // return 0. Each injected failure counts for one call, so the last write succeeds.
    module.FailCall("ReadSetting", 1);
    EXPECT_EQ(link.Write("$V2,PING\r\n", 10), 0);
    module.FailCall("WriteData", 1);
    EXPECT_EQ(link.Write("$V2,PING\r\n", 10), 0);
    EXPECT_EQ(link.Write("$V2,PING\r\n", 10), 10);
}

TEST_F(SerialTether2Test, ThreeDeadLinksInARowTakeTheModuleOffTheBus) {
    // Opens, writes and closes a link that never receives anything. Close gets 1 to say that the
    // session failed, which is what makes it count.
    auto deadLink = [&] {
        CSerialTether2 t(module);
        EXPECT_EQ(t.Open(&host, 0, 115200), 0);
        module.Wire().SetHostBaud(1);  // the recorder hears nothing and says nothing
        t.Write("$V2,PING\r\n", 10);
        return t.Close(1);
    };
    deadLink();
    deadLink();
    EXPECT_EQ(CSerialTether2::FailedLinkCount(), 2);
    // Two failures are not enough to touch the module's settings; the third writes setting 5
    // twice, waits at least 10 virtual seconds and starts the count again.
    EXPECT_TRUE(module.SettingWrites().empty());
    const uint64_t t0 = pauses.clock.NowMs();
    EXPECT_EQ(deadLink(), 0);
    EXPECT_EQ(module.SettingWrites(), (std::vector<std::pair<uint16_t, uint16_t>>{{5, 0x0000}, {5, 0x8000}}));
    EXPECT_GE(pauses.clock.NowMs() - t0, 10000u);
    EXPECT_EQ(CSerialTether2::FailedLinkCount(), 0);
    EXPECT_EQ(module.OpenHandles(), 0);
}

TEST_F(SerialTether2Test, ALinkThatReceivedStartsTheCountAgain) {
    auto closeAfterFailure = [&](bool receive) {
        CSerialTether2 t(module);
        ASSERT_EQ(t.Open(&host, 0, 115200), 0);
        if (receive) {
            host.link = &t;
            t.SetNotifyMask(EV_RXCHAR);
            EXPECT_EQ(host.Exchange("$V2,PING\r\n", "\r"), "$V2,PONG,0,1,V3+\r");
            // The host must let go of t before it is destroyed at the end of this lambda.
            host.link = nullptr;
        } else {
            module.Wire().SetHostBaud(1);
        }
        t.Close(1);
    };
    // The failures run 1, back to 0, 1, 2. Had the link that received not cleared the count, the
    // last close would have been the third failure and would have written settings.
    closeAfterFailure(false);
    closeAfterFailure(true);
    EXPECT_EQ(CSerialTether2::FailedLinkCount(), 0);
    closeAfterFailure(false);
    closeAfterFailure(false);
    EXPECT_EQ(CSerialTether2::FailedLinkCount(), 2);
    EXPECT_TRUE(module.SettingWrites().empty());
}

}  // namespace
