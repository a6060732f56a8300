/*
 * Checks the simulated receiver byte for byte, through Ask for plain request and reply lines and
 * through Feed, TakeOutput and TakeChannelOutput where timing matters. The tests build their
 * receiver from one shared configuration with a single recording of 20 units, a log entry and one
 * OFFLINE wait. The download tests take serial and page output in turn, since each channel yields
 * nothing while earlier output still stands on the other.
 */
#include "tests/sim/snf/SnfReceiverSim.h"

#include <gtest/gtest.h>

#include "common/NandEcc.h"
#include "tests/sim/InProcessLink.h"

namespace {

using sim::SnfReceiverSim;

// The log text holds a comma, so the printed entry arrives with one field more than its three
// values.
sim::SnfReceiverSimConfig Receiver() {
    sim::SnfReceiverSimConfig c;
    c.recordings = {{"SNF01", 4, 20, 1}};
    c.logs = {{"20240229", "235959", "Upload failed, code 5"}};
    c.offlineWaits = 1;
    return c;
}

std::string Ask(SnfReceiverSim& r, const std::string& line) { return sim::Exchange(r, line + "\r\n"); }

TEST(SnfReceiverSimTest, AnswersTheReceiverLines) {
    SnfReceiverSim r(Receiver());
    EXPECT_EQ(Ask(r, "$V2,PING"), "$KSM,SNF-0042,DEVICE,SNF\r\n");
    // The bytes before '$' are dropped, and the single configured wait puts one WAIT ahead of
    // READY.
    EXPECT_EQ(Ask(r, "ccc$KSC,,OFFLINE"), "$KSA,SNF-0042,OFFLINE,WAIT\r\n$KSM,SNF-0042,OFFLINE,READY\r\n");
    EXPECT_EQ(Ask(r, "$KSC,,VER"), "$KSA,SNF-0042,VER,2.04,192.168.1.40,B7,2011-03-04\r\n");
    EXPECT_EQ(Ask(r, "$KSC,,FREE"), "$KSA,SNF-0042,FREE,262144\r\n");
    EXPECT_EQ(Ask(r, "$KSC,,LST"), "$KSA,SNF-0042,LST,START\r\n$KSM,SNF-0042,LST,SNF01,4,20\r\n$KSM,SNF-0042,LST,END\r\n");
    EXPECT_EQ(Ask(r, "$KSC,,LOG,PRINT"),
              "$KSA,SNF-0042,LOG,PRINT,START\r\n$KSM,SNF-0042,LOG,PRINT,ENTRY,20240229,235959,Upload failed, code 5\r\n"
              "$KSM,SNF-0042,LOG,PRINT,END\r\n");
    EXPECT_EQ(Ask(r, "$KSC,,LOG,DEL"), "$KSA,SNF-0042,LOG,DEL\r\n");
    EXPECT_TRUE(r.Config().logs.empty());
    EXPECT_EQ(Ask(r, "$KSC,,SCRIPT,LST").substr(0, 33), "$KSA,SNF-0042,SCRIPT,LST,START,4\r");
    EXPECT_EQ(Ask(r, "$KSC,,NOPE"), "$KSN,SNF-0042,NOPE\r\n");
}

TEST(SnfReceiverSimTest, PagesFollowTheAcknowledgementAndComeBeforeTheEnd) {
    BuildEccTable();
    SnfReceiverSim r(Receiver());
    r.Feed("$KSC,,DNL,SNF01,4,0,19\r\n");
    EXPECT_EQ(r.TakeChannelOutput(2), "") << "no page before the acknowledgement is taken";
    // The last field counts pages: 64 + 20 * 528 = 10624 bytes at 4096 data bytes a page need 3.
    EXPECT_EQ(r.TakeOutput(), "$KSA,SNF-0042,DNL,SNF01,4,0,19,3\r\n");
    EXPECT_EQ(r.TakeOutput(), "") << "the end waits for the pages";
    const std::string pages = r.TakeChannelOutput(2);
    ASSERT_EQ(pages.size(), 3u * 4224);
    EXPECT_EQ(r.TakeOutput(), "$KSM,SNF-0042,DNL,END\r\n");

    // The stream's units lie from byte 64 of page 0 on.
    const std::vector<uint8_t> bytes = r.UnitBytes(0);
    const std::string units(bytes.begin(), bytes.end());
    // Page 0 has room for 4096 - 64 = 4032 unit bytes, so page 1 goes on at unit byte 4032.
    EXPECT_EQ(pages.substr(64, 4032), units.substr(0, 4032));
    EXPECT_EQ(pages.substr(4224, 4096), units.substr(4032, 4096));
    const std::vector<uint8_t> file = r.ExpectedSegmentFile(0);
    // 128 zero bytes and three extra units of 528 make the 1712.
    EXPECT_EQ(file.size(), 1712u + 20 * 528);
    EXPECT_EQ(r.DownloadRequests(), (std::vector<std::string>{"0-19"}));
}

TEST(SnfReceiverSimTest, RawBytesSteerATransfer) {
    SnfReceiverSim r(Receiver());
    r.Feed("$KSC,,DNL,SNF01,4,0,19\r\n");
    r.TakeOutput();
    // Taking one page leaves two due, so the transfer is still running when the steering bytes
    // arrive. Unit 9 begins at 64 + 9 * 528 = 4816, which lies in page 1, hence pages 1 and 2
    // follow.
    EXPECT_EQ(r.TakeChannelOutput(2, 4224).size(), 4224u);
    // "H", then 9 units: the request starts again at unit 9, in page 1.
    r.Feed(std::string("H\x09\x00\x00\x00", 5));
    const std::string again = r.TakeChannelOutput(2);
    EXPECT_EQ(again.size(), 2u * 4224);
    EXPECT_EQ(r.TakeOutput(), "$KSM,SNF-0042,DNL,END\r\n");
    EXPECT_EQ(r.SteeringEvents(), (std::vector<std::string>{"H", "I9"}));

    r.Feed("$KSC,,DNL,SNF01,4,0,19\r\n");
    r.TakeOutput();
    r.Feed("C");
    EXPECT_EQ(r.TakeChannelOutput(2), "");
    EXPECT_EQ(r.TakeOutput(), "$KSM,SNF-0042,DNL,END,CANCELLED\r\n");
    EXPECT_EQ(Ask(r, "$KSC,,DNL,NOPE,4,0,19"), "$KSN,SNF-0042,DNL\r\n");
    // Units count from 0, so 19 is the last one of 20.
    EXPECT_EQ(Ask(r, "$KSC,,DNL,SNF01,4,0,20"), "$KSN,SNF-0042,DNL\r\n");
}

TEST(SnfReceiverSimTest, AHangUpDropsWhatWasUnderWay) {
    SnfReceiverSim r(Receiver());
    sim::SnfDownloadFaults f;
    f.hangUpAfterPages = 1;
    r.SetFaults(f);
    r.Feed("$KSC,,DNL,SNF01,4,0,19\r\n");
    r.TakeOutput();
    EXPECT_EQ(r.TakeChannelOutput(2).size(), 4224u);
    EXPECT_TRUE(r.TakeHangUp());
    EXPECT_FALSE(r.TakeHangUp());
    // The END line went with the remaining pages, yet the next request is answered as usual.
    EXPECT_EQ(r.TakeOutput(), "");
    EXPECT_EQ(Ask(r, "$KSC,,FREE"), "$KSA,SNF-0042,FREE,262144\r\n");
}

}  // namespace
