/*
 * Tests the FTDI cable link on a fake USB bus, with a simulated recorder at the far end that
 * answers commands. Pure functions come first: speed to divisor, choice of device, chip numbering.
 * The fixture then chains recorder, bus and link, and the host reads on each notice unless told
 * not to. The bus logs the calls made to the chip and can be told to fail, which lets the tests
 * check the order of configuration and what remains after a failure.
 */
#include "links/SerialFTDIDirect.h"

#include <gtest/gtest.h>

#include <thread>

#include "language/ids.h"
#include "links/CableOpeners.h"
#include "platform/StringTable.h"
#include "tests/links/CableTestHost.h"
#include "tests/sim/cables/FakeFtdiBus.h"
#include "tests/sim/recorder/RecorderSim.h"

namespace {

using namespace std::chrono_literals;

// The divisor is 3000000 / baud, with the whole part in the low 14 bits and the fraction coded
// above them. 921600 gives 3.26, taken as 3.25: 32768 + 3 = 32771. 9600 gives 312.5: 16384 + 312 =
// 16696. 330000 gives 9.09, taken as 9.125: 49152 + 9 = 49161. The top speed is the special value
// 0.
TEST(FtdiDivisorTest, SpeedsToTheChipsDivisor) {
    const struct {
        unsigned baud;
        uint32_t divisor;
    } kCases[] = {
        {3000000, 0},      {2000000, 16385}, {1500000, 2},    {1000000, 3},  {921600, 32771},
        {460800, 16390},   {340000, 9},      {330000, 49161}, {115200, 26},  {9600, 16696},
    };
    for (const auto& c : kCases) EXPECT_EQ(FtdiDivisor(c.baud), c.divisor) << c.baud;
    // The chip reads the divisor back as the speed (within its steps).
    for (const auto& c : kCases) {
        const unsigned back = sim::FtdiBaudOfDivisor(static_cast<uint16_t>(c.divisor), 0);
        // The coarsest entry is 340000: divisor 9 gives 333333, about 2 percent off and inside the
        // 3 percent allowed.
        EXPECT_NEAR(back, c.baud, c.baud * 0.03) << c.baud;
    }
    // A fraction of 0.375 or more counts as one half, coarse as it is.
    EXPECT_EQ(FtdiDivisor(1125000), 16386u);
}

TEST(FtdiDeviceChoiceTest, TheCableByItsDescriptionElseTheFirstChip) {
    auto listing = [](std::vector<std::string> names) {
        std::vector<platform::FtdiListing> l;
        for (auto& n : names) l.push_back({n, "", {}, 0, 0, true});
        return l;
    };
    // Upper and lower case do not matter, and a match further down the list beats a plain chip
    // before it.
    EXPECT_EQ(ChooseFtdiDevice(listing({"FT232R USB UART", "kestravian tether 1"})), 1u);
    EXPECT_EQ(ChooseFtdiDevice(listing({"Kestravian Tether 1", "KESTRAVIAN TETHER 1"})), 0u);
    EXPECT_EQ(ChooseFtdiDevice(listing({"FT232R USB UART", "USB <-> Serial", "x", "y", "KESTRAVIAN TETHER 1"})), 4u);
    // The whole description has to match: the extra 0 makes this another name, so the choice falls
    // back to the first chip.
    EXPECT_EQ(ChooseFtdiDevice(listing({"FT232R USB UART", "Kestravian Tether 10"})), 0u);
    // An empty list gives 0 too, so the index does not prove that a device exists; the caller must
    // check the list itself.
    EXPECT_EQ(ChooseFtdiDevice({}), 0u);
}

TEST(FtdiDeviceChoiceTest, ChipTypesInTheVendorsNumbering) {
    using platform::FtdiChip;
    EXPECT_EQ(D2xxDeviceType(FtdiChip::BM), 0);
    EXPECT_EQ(D2xxDeviceType(FtdiChip::AM), 1);
    EXPECT_EQ(D2xxDeviceType(FtdiChip::C2232), 4);
    EXPECT_EQ(D2xxDeviceType(FtdiChip::R232), 5);
    EXPECT_EQ(D2xxDeviceType(FtdiChip::H232), 8);
    // Unknown is 3, in the middle of the real types, while 0 is the BM chip, so 0 must not be
    // taken to mean no type.
    EXPECT_EQ(D2xxDeviceType(FtdiChip::Unknown), 3);
}

class SerialFTDIDirectTest : public ::testing::Test {
protected:
    void SetUp() override { platform::DrainUiQueue(); }
    void TearDown() override {
        link.Close(0);
        platform::DrainUiQueue();
    }
    // A failed assertion in here leaves this helper but not the test that called it. The host gets
    // the link before the mask is set, so the first notice can already be read.
    void OpenWithNotices(unsigned baud = 115200) {
        ASSERT_EQ(link.Open(&host, 0, baud), 0);
        host.link = &link;
        link.SetNotifyMask(EV_RXCHAR | EV_ERR);
    }

    // The order matters: the bus points to the recorder and the link to the bus. Members are
    // destroyed in reverse, so the link goes first.
    cabletest::VirtualPauses pauses;
    cabletest::LinkHost host;
    sim::RecorderSim recorder{sim::RecorderSimConfig{}, "TOKEN1"};
    sim::FakeFtdiBus bus{&recorder};
    CSerialFTDIDirect link{bus};
};

TEST_F(SerialFTDIDirectTest, OpensTheCableByItsDescriptionAndConfiguresIt) {
    bus.AddChip("FT232R USB UART", "A100", false);
    bus.AddChip("kestravian tether 1", "KT1-7", true);
    ASSERT_EQ(link.Open(&host, 0, 115200), 0);
    EXPECT_EQ(bus.OpenedDescription(), "kestravian tether 1");
    // The full sequence is compared, order included. Divisor 26 is the one for 115200, and the
    // receive buffer is purged last, after DTR and RTS are on, so what came in during the setup is
    // dropped.
    EXPECT_EQ(bus.Calls(), (std::vector<std::string>{"Reset", "Divisor 26 0", "8N1", "EventChar 10 0", "ErrorChar 32 0",
                                                     "Timeouts 1000 1000", "Latency 2", "Chunk 4096", "NoFlowControl",
                                                     "DTR 1", "RTS 1", "PurgeRx"}));
    int baud = 0;
    link.GetBaud(&baud);
    EXPECT_EQ(baud, 115200);
    EXPECT_EQ(link.GetTypeName(), "FTDI");
    EXPECT_EQ(link.IsHighSpeed(), 0);
    EXPECT_EQ(link.Close(0), 0);
    link.GetBaud(&baud);
    EXPECT_EQ(baud, 0);
    EXPECT_EQ(link.Close(0), 0);
}

TEST_F(SerialFTDIDirectTest, WithoutTheCableTheFirstChipIsOpened) {
    bus.AddChip("FT232R USB UART", "A100", false);
    bus.AddChip("USB Serial", "B200", false);
    ASSERT_EQ(link.Open(&host, 0, 115200), 0);
    EXPECT_EQ(bus.OpenedDescription(), "FT232R USB UART");
}

TEST_F(SerialFTDIDirectTest, OpenFailuresLeaveNothingOpenAndSayWhy) {
    // The three failures in this test share the result 6, so LastProblem is the one way to tell
    // them apart.
    EXPECT_EQ(link.Open(&host, 0, 115200), 6);
    EXPECT_EQ(link.LastProblem(), CableProblem::NotFound);

    bus.AddTetherCable();
    bus.FailOpen(platform::UsbOpenFailure::AccessDenied);
    EXPECT_EQ(link.Open(&host, 0, 115200), 6);
    EXPECT_EQ(link.LastProblem(), CableProblem::AccessDenied);
    EXPECT_EQ(link.IsOpen(), 0);

    bus.FailOpen(platform::UsbOpenFailure::None);
    // RTS is set near the end of the configuration, when the chip is already open. The link must
    // give it back on the way out, or the open at the end would not succeed.
    bus.FailRts(true);
    EXPECT_EQ(link.Open(&host, 0, 115200), 6);
    EXPECT_EQ(link.LastProblem(), CableProblem::Failed);
    EXPECT_EQ(link.IsOpen(), 0);

    bus.FailRts(false);
    EXPECT_EQ(link.Open(&host, 0, 115200), 0);
}

TEST_F(SerialFTDIDirectTest, TheFactorysOpenerTellsTheUserWhatToDo) {
    TransportRequest request;
    request.portCode = PortTetherI;
    TransportResult none = OpenFtdiCable(request, bus);
    EXPECT_EQ(none.link, nullptr);
    // The opener turns the link's general 6 into a distinct error, and gives advice only where the
    // user can do something about it.
    EXPECT_EQ(none.error, LinkErrorFileNotFound);
    EXPECT_EQ(none.advice, "");

    bus.AddTetherCable();
    bus.FailOpen(platform::UsbOpenFailure::AccessDenied);
    TransportResult denied = OpenFtdiCable(request, bus);
    EXPECT_EQ(denied.link, nullptr);
    EXPECT_EQ(denied.error, LinkErrorAccessDenied);
    EXPECT_NE(denied.advice.find(kCableRulesFile), std::string::npos) << denied.advice;
    EXPECT_NE(denied.advice.find(std::string("\"") + kCableGroup + "\""), std::string::npos) << denied.advice;
    EXPECT_FALSE(denied.closeProgram);

    bus.FailOpen(platform::UsbOpenFailure::None);
    TransportResult opened = OpenFtdiCable(request, bus);
    ASSERT_NE(opened.link, nullptr);
    EXPECT_EQ(opened.link->GetTypeName(), "FTDI");
}

TEST_F(SerialFTDIDirectTest, ASpeedChangeSendsTheRawDivisorAndAFailedOneKeepsTheSpeed) {
    bus.AddTetherCable();
    OpenWithNotices();
    EXPECT_EQ(host.Exchange("$V2,PING\r\n", "\r"), "$V2,PONG,0,1,V3+\r");

    // The recorder is told first and its answer is still read at the old speed; then the link
    // follows. The other way round, the command would go out at a speed the recorder does not use
    // yet.
    EXPECT_EQ(host.Exchange("$V2,COM,2000000\r\n", "\r"), "$V2,ACK,COM,2000000\r");
    EXPECT_EQ(link.SetBaud(2000000), 0);
    EXPECT_EQ(bus.Divisors().back(), 16385);
    int baud = 0;
    link.GetBaud(&baud);
    EXPECT_EQ(baud, 2000000);
    EXPECT_EQ(host.Exchange("$V2,PING\r\n", "\r"), "$V2,PONG,0,1,V3+\r");

    bus.FailDivisor(true);
    // After a refused divisor the link must go on reporting 2000000, the speed the chip still runs
    // at, and the ping below proves that both ends still agree.
    EXPECT_NE(link.SetBaud(115200), 0);
    link.GetBaud(&baud);
    EXPECT_EQ(baud, 2000000);
    EXPECT_EQ(host.Exchange("$V2,PING\r\n", "\r"), "$V2,PONG,0,1,V3+\r");
}

TEST_F(SerialFTDIDirectTest, EachNoticeAnnouncesWhatReadThenReturns) {
    bus.AddTetherCable();
    OpenWithNotices();
    recorder.SendUnsolicited("$V2,MSG,BUSY");
    ASSERT_TRUE(host.ServeUntil([&] { return host.received[0] == "$V2,MSG,BUSY\r"; }));
    long announced = 0;
    for (const auto& n : host.notices) {
        EXPECT_EQ(n.msg, static_cast<unsigned>(WM_SERIAL_RXCHAR));
        EXPECT_EQ(n.channel, 0);
        announced += n.bytes;
    }
    // The announced counts add up to exactly what was read, so no byte is announced twice or left
    // out, and the Read below finds nothing.
    EXPECT_EQ(announced, static_cast<long>(host.received[0].size()));
    char buf[16];
    EXPECT_EQ(link.Read(buf, sizeof buf), 0);
}

TEST_F(SerialFTDIDirectTest, AnOwnerThatLeavesTheBytesIsNotFlooded) {
    bus.AddTetherCable();
    OpenWithNotices();
    host.readOnNotify = false;
    recorder.SendUnsolicited("$V2,MSG,BUSY");
    // 450 ms hold four slices after the first notice, so about five notices are expected.
    host.ServeFor(450);
    // One notice, then one a slice while nothing changes.
    EXPECT_GE(host.notices.size(), 2u);
    EXPECT_LE(host.notices.size(), 6u);
    // The message has 12 characters and the recorder ends it with a carriage return, which makes
    // 13. The count stays the same because nobody reads.
    for (const auto& n : host.notices) EXPECT_EQ(n.bytes, 13);
    char buf[32];
    EXPECT_EQ(link.Read(buf, sizeof buf), 13);
}

TEST_F(SerialFTDIDirectTest, PurgeDropsWhatWasReceived) {
    bus.AddTetherCable();
    ASSERT_EQ(link.Open(&host, 0, 115200), 0);
    recorder.SendUnsolicited("$V2,MSG,BUSY");
    // No mask is set, so nothing reads the message; the pause lets it arrive before the purge.
    std::this_thread::sleep_for(50ms);
    link.Purge();
    char buf[32];
    EXPECT_EQ(link.Read(buf, sizeof buf), 0);
}

TEST_F(SerialFTDIDirectTest, TheDescriptionTellsTheLoopBackAndTheChip) {
    platform::SetResString(ids::IDS_FTDI_CTS_FOLLOWS_RTS, "CTS follows RTS");
    platform::SetResString(ids::IDS_FTDI_CTS_IGNORES_RTS, "CTS ignores RTS");
    platform::SetResString(ids::IDS_FTDI_CHIP_TYPE_0, "BM chip");
    platform::SetResString(ids::IDS_FTDI_CHIP_OTHER, "other chip");
    bus.AddChip("Kestravian Tether 1", "KT1-9", true, platform::FtdiChip::BM);
    ASSERT_EQ(link.Open(&host, 0, 115200), 0);
    EXPECT_EQ(link.GetDescription(), "Kestravian Tether 1\n SN: KT1-9\n CTS follows RTS BM chip");
    bus.SetLoopBack(false);
    // The loop-back is tested anew on each call, so the text changes without reopening the cable.
    EXPECT_EQ(link.GetDescription(), "Kestravian Tether 1\n SN: KT1-9\n CTS ignores RTS BM chip");
    // The test pulses RTS and leaves it on.
    const std::vector<std::string> calls = bus.Calls();
    EXPECT_EQ(calls.back(), "RTS 1");
    // The off pulse comes right before the final on. A line left off would not be as Open had set
    // it.
    EXPECT_EQ(calls[calls.size() - 2], "RTS 0");
    link.Close(0);

    sim::FakeFtdiBus rBus(nullptr);
    rBus.AddChip("Kestravian Tether 1", "KT1-R", false, platform::FtdiChip::R232);
    CSerialFTDIDirect onR(rBus);
    ASSERT_EQ(onR.Open(&host, 0, 115200), 0);
    // No string is set for this chip's type, so the text for other chips is used.
    EXPECT_EQ(onR.GetDescription(), "Kestravian Tether 1\n SN: KT1-R\n CTS follows RTS other chip");
}

TEST_F(SerialFTDIDirectTest, AnUnpluggedCableFailsWritesAndTheReaderPauses) {
    bus.AddTetherCable();
    OpenWithNotices();
    EXPECT_EQ(host.Exchange("$V2,PING\r\n", "\r"), "$V2,PONG,0,1,V3+\r");
    bus.Unplug();
    // Gives a read already under way time to fail, so that the count below covers just the pauses
    // between failures.
    std::this_thread::sleep_for(50ms);
    const int before = bus.ReadCalls();
    std::this_thread::sleep_for(350ms);
    // Pauses of 100 ms between failed reads, not a spin.
    EXPECT_LE(bus.ReadCalls() - before, 6);
    EXPECT_EQ(link.Write("$V2,PING\r\n", 10), 0);
    EXPECT_EQ(link.Close(1), 0);
    CSerialFTDIDirect again(bus);
    // A new link fails while the cable is out and then, as the same object, opens once it is back.
    EXPECT_EQ(again.Open(&host, 0, 115200), 6);
    bus.Replug();
    EXPECT_EQ(again.Open(&host, 0, 115200), 0);
}

}  // namespace
