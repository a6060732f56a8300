/*
 * Checks the two-channel link from the inside out: first the slot store and the clamp on read
 * sizes by themselves, then the whole link against a simulated module with a recorder behind it.
 * In the link tests bytes start at the recorder or in a queued block, become slots in the link,
 * and reach the host as posted notices that it answers with reads. The rule behind much of this is
 * that a posted notice holds back further ones until a Read. The link must therefore be open and
 * have a notify mask before the host is served.
 */
#include "links/SerialQuickUSBDual.h"

#include <gtest/gtest.h>

#include <thread>

#include "tests/links/CableTestHost.h"
#include "tests/sim/cables/SimQuickUsbModule.h"
#include "tests/sim/recorder/RecorderSim.h"

namespace {

using namespace std::chrono_literals;

const uint8_t* Bytes(const char* s) { return reinterpret_cast<const uint8_t*>(s); }

TEST(DualSerialSlotsTest, OneNoticeOutstandingUntilTheNextRead) {
    DualSerialSlots slots;
    uint32_t length = 0;
    EXPECT_TRUE(slots.TakeNotices(EV_RXCHAR | EV_ERR, &length).empty());

    slots.Store(Bytes("0123456789"), 10);
    // The length is that of the oldest slot, not of all that is stored. That is why 10 is reported
    // here and 3 for "abc" once this slot has been read out.
    EXPECT_EQ(slots.TakeNotices(EV_RXCHAR | EV_ERR, &length), std::vector<unsigned>{WM_SERIAL_RXCHAR});
    EXPECT_EQ(length, 10u);
    EXPECT_TRUE(slots.NoticeOutstanding());
    // More slots fill; still nothing before a Read.
    slots.Store(Bytes("abc"), 3);
    EXPECT_TRUE(slots.TakeNotices(EV_RXCHAR | EV_ERR, &length).empty());

    uint8_t out[16];
    // A partial Read is enough to end the outstanding notice, and the rest of the slot stays in
    // front. Taking 4 of 10 bytes leaves 6, which the next notice reports.
    EXPECT_EQ(slots.Read(out, 4), 4u);
    EXPECT_EQ(std::string(reinterpret_cast<char*>(out), 4), "0123");
    EXPECT_FALSE(slots.NoticeOutstanding());
    EXPECT_EQ(slots.TakeNotices(EV_RXCHAR, &length), std::vector<unsigned>{WM_SERIAL_RXCHAR});
    EXPECT_EQ(length, 6u);
    // A Read stops at the end of its slot even with room to spare: 16 bytes are offered, but 6
    // come back, not 6 + 3.
    EXPECT_EQ(slots.Read(out, sizeof out), 6u);
    EXPECT_EQ(std::string(reinterpret_cast<char*>(out), 6), "456789");

    // Both notices when both are asked for; none, and nothing outstanding, with mask 0.
    EXPECT_TRUE(slots.TakeNotices(0, &length).empty());
    EXPECT_FALSE(slots.NoticeOutstanding());
    // The flag notice comes before the character notice whatever the order of the mask bits, and
    // one Length serves both.
    EXPECT_EQ(slots.TakeNotices(EV_RXFLAG | EV_RXCHAR, &length),
              (std::vector<unsigned>{WM_SERIAL_RXFLAG, WM_SERIAL_RXCHAR}));
    EXPECT_EQ(length, 3u);

    // A Read of an empty slot ends a stale notice too.
    slots.Clear();
    EXPECT_FALSE(slots.NoticeOutstanding());
    slots.Store(Bytes("x"), 1);
    slots.TakeNotices(EV_RXCHAR, &length);
    EXPECT_EQ(slots.Read(out, 1), 1u);
    EXPECT_EQ(slots.Read(out, 1), 0u);
    EXPECT_FALSE(slots.NoticeOutstanding());
}

TEST(DualSerialSlotsTest, AllSlotsFullTakeNoMore) {
    DualSerialSlots slots;
    for (int i = 0; i < kDualSerialSlots; ++i) {
        // Asked before each Store, so the loop stops rather than storing into a full set.
        ASSERT_TRUE(slots.WriteSlotFree());
        slots.Store(Bytes("s"), 1);
    }
    EXPECT_FALSE(slots.WriteSlotFree());
    uint8_t out[1];
    // The slot holds one byte, so this Read drains it. The free slot is checked after both this
    // and TakeNotices.
    slots.Read(out, 1);
    uint32_t length = 0;
    slots.TakeNotices(EV_RXCHAR, &length);
    EXPECT_TRUE(slots.WriteSlotFree());
}

TEST(DualReadSizeTest, KeptWithinARing) {
    // Anything below 1 becomes 1, and the ceiling is 270336, which is 64 blocks of 4224 bytes. So
    // 270336 passes unchanged while 270337 is cut back by one.
    const std::pair<int, int> kCases[] = {{-5, 1}, {0, 1}, {1, 1}, {4224, 4224}, {270336, 270336}, {270337, 270336},
                                          {1 << 30, 270336}};
    for (auto [asked, used] : kCases) EXPECT_EQ(ClampDualReadSize(asked), used) << asked;
}

class SerialQuickUSBDualTest : public ::testing::Test {
protected:
    // Work left in the queue by an earlier test would otherwise run during this one.
    void SetUp() override { platform::DrainUiQueue(); }
    void TearDown() override {
        // Closing comes before draining, so that whatever the link posted up to its end is run
        // while host and link still exist.
        link.Close(0);
        platform::DrainUiQueue();
    }
    void OpenWithNotices() {
        // A failed ASSERT returns from this helper alone. The host gets its link before the mask
        // is set, so the first notice already finds something to read from.
        ASSERT_EQ(link.Open(&host, 0, 115200), 0);
        host.link = &link;
        link.SetNotifyMask(EV_RXCHAR | EV_ERR);
    }
    std::vector<cabletest::LinkHost::Notice> On(int channel) {
        std::vector<cabletest::LinkHost::Notice> v;
        for (const auto& n : host.notices)
            if (n.channel == channel) v.push_back(n);
        return v;
    }

    // The order matters: the module points at the recorder and the link at the module, and members
    // are destroyed in reverse, so the link goes first.
    cabletest::VirtualPauses pauses;
    cabletest::LinkHost host;
    sim::RecorderSim recorder{sim::RecorderSimConfig{}, "TOKEN1"};
    sim::SimQuickUsbModule module{&recorder, sim::QuickUsbFirmware::DualLink};
    CSerialQuickUSBDual link{module};
};

TEST_F(SerialQuickUSBDualTest, OpenResults) {
    module.Unplug();
    EXPECT_EQ(link.Open(&host, 0, 115200), 1);
    module.Replug();
    module.FailCall("Open", 1);
    EXPECT_EQ(link.Open(&host, 0, 115200), 1);
    // Here the module opens but its baud rate cannot be set. The result is 6 instead of 1, and the
    // handle count of 0 shows that the failed Open closed what it had opened.
    module.FailCall("SetRS232BaudRate", 1);
    EXPECT_EQ(link.Open(&host, 0, 115200), 6);
    EXPECT_EQ(module.OpenHandles(), 0);
    ASSERT_EQ(link.Open(&host, 0, 115200), 0);
    EXPECT_EQ(module.Timeout(), 1000u);
    EXPECT_EQ(link.GetTypeName(), "QuickUSBDual");
    EXPECT_EQ(link.IsHighSpeed(), 0);
    module.FailCall("SetRS232BaudRate", 1);
    // A refused rate must not be remembered: GetBaud still gives 115200 afterwards.
    EXPECT_NE(link.SetBaud(9600), 0);
    int baud = 0;
    link.GetBaud(&baud);
    EXPECT_EQ(baud, 115200);
    EXPECT_EQ(link.Close(0), 0);
    EXPECT_EQ(module.OpenHandles(), 0);
}

TEST_F(SerialQuickUSBDualTest, ASerialReplyIsPostedOnceUntilRead) {
    OpenWithNotices();
    // The host only records notices from here on, so the reads below decide when the next one may
    // come.
    host.readOnNotify = false;
    recorder.SendUnsolicited("$V2,TIMER");  // 10 bytes with its CR
    ASSERT_TRUE(host.ServeUntil([&] { return !host.notices.empty(); }));
    recorder.SendUnsolicited("$V2,MSG,BUSY");
    host.ServeFor(150);
    ASSERT_EQ(host.notices.size(), 1u);
    EXPECT_EQ(host.notices[0].msg, static_cast<unsigned>(WM_SERIAL_RXCHAR));
    EXPECT_EQ(host.notices[0].channel, DualSerialChannel);
    EXPECT_EQ(host.notices[0].bytes, 10);

    char buf[32];
    EXPECT_EQ(link.Read(buf, 4), 4);
    ASSERT_TRUE(host.ServeUntil([&] { return host.notices.size() == 2; }));
    EXPECT_EQ(host.notices[1].bytes, 6);
    // Read and ReadChannel on the serial channel draw on the same slot: 4 bytes went through the
    // first, and the remaining 6 come through the second.
    EXPECT_EQ(link.ReadChannel(DualSerialChannel, buf, sizeof buf), 6);
    EXPECT_EQ(std::string(buf, 6), "TIMER\r");
    ASSERT_TRUE(host.ServeUntil([&] { return host.notices.size() == 3; }));
    EXPECT_EQ(host.notices[2].bytes, 13);
    EXPECT_EQ(link.Read(buf, sizeof buf), 13);
}

TEST_F(SerialQuickUSBDualTest, DataBlocksAreAnnouncedOnTheirChannelAndReadWhole) {
    OpenWithNotices();
    const std::string page(4224, 'P'), other(4224, 'Q');
    module.QueueDataBlock(page);
    module.QueueDataBlock(other);
    ASSERT_TRUE(host.ServeUntil([&] { return host.received[DualDataChannel].size() == 2 * 4224; }));
    EXPECT_EQ(host.received[DualDataChannel], page + other);
    ASSERT_EQ(On(DualDataChannel).size(), 2u);
    for (const auto& n : On(DualDataChannel)) EXPECT_EQ(n.bytes, 4224);
    EXPECT_TRUE(On(DualSerialChannel).empty());
}

TEST_F(SerialQuickUSBDualTest, PurgeEmptiesTheSerialChannelOnly) {
    // No notify mask yet, so both channels fill without a notice and the Purge meets data that is
    // already waiting.
    ASSERT_EQ(link.Open(&host, 0, 115200), 0);
    host.link = &link;
    recorder.SendUnsolicited("$V2,MSG,BUSY");
    module.QueueDataBlock(std::string(4224, 'D'));
    host.ServeFor(100);
    link.Purge();
    link.SetNotifyMask(EV_RXCHAR);
    ASSERT_TRUE(host.ServeUntil([&] { return host.received[DualDataChannel].size() == 4224; }));
    // Gives a serial notice that survived the Purge time to show up before its absence is checked.
    host.ServeFor(100);
    EXPECT_TRUE(On(DualSerialChannel).empty());
}

TEST_F(SerialQuickUSBDualTest, WithSerialPollingOffRepliesStayInTheModule) {
    OpenWithNotices();
    link.EnableSerialPolling(0);
    recorder.SendUnsolicited("$V2,MSG,BUSY");
    host.ServeFor(150);
    EXPECT_TRUE(host.notices.empty());
    // Polling again brings the whole reply, so switching it off delays the bytes but does not lose
    // them.
    link.EnableSerialPolling(1);
    ASSERT_TRUE(host.ServeUntil([&] { return host.received[DualSerialChannel] == "$V2,MSG,BUSY\r"; }));
}

TEST_F(SerialQuickUSBDualTest, ChannelsBeyondTheDataChannelAreRefused) {
    OpenWithNotices();
    char buf[8];
    EXPECT_EQ(link.ReadChannel(3, buf, sizeof buf), 0);
    EXPECT_EQ(link.WriteChannel(3, "x", 1), 0);
    // The data channel bypasses the recorder: its bytes appear in the module's DataWritten, while
    // the command on channel 0 is answered on the serial channel.
    EXPECT_EQ(link.WriteChannel(DualDataChannel, "blk", 3), 3);
    EXPECT_EQ(module.DataWritten(), "blk");
    EXPECT_EQ(link.WriteChannel(0, "$V2,PING\r\n", 10), 10);
    ASSERT_TRUE(host.ServeUntil([&] { return host.received[DualSerialChannel] == "$V2,PONG,0,1,V3+\r"; }));
}

}  // namespace
