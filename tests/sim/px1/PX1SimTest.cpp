/*
 * Checks the simulated unit's answers to queries, settings and faults through direct exchanges,
 * and one ping over a pseudo-terminal. Each test has its own unit, but the steps inside a test
 * share its settings, so an expected reply may depend on lines sent earlier.
 */
#include "tests/sim/px1/PX1Sim.h"

#include <gtest/gtest.h>

#include <chrono>
#include <thread>

#include "platform/SerialPort.h"
#include "tests/sim/InProcessLink.h"
#include "tests/sim/PtyDeviceRunner.h"

namespace {

using sim::PX1Sim;

std::string Ask(PX1Sim& unit, const std::string& line) { return sim::Exchange(unit, line + "\r\n"); }

TEST(PX1SimTest, PingQueriesAndSettings) {
    PX1Sim unit({});
    EXPECT_EQ(Ask(unit, "$KSC,,PING"), "$KSA,,PONG,PX1\r\n");
    EXPECT_EQ(Ask(unit, "$KSC,,GEN"), "$KSA,PX1-0007,GEN,OFF,OFF\r\n");
    EXPECT_EQ(Ask(unit, "$KSC,,GEN,UPL,SMS"), "$KSA,PX1-0007,GEN,UPL,SMS\r\n");
    EXPECT_EQ(Ask(unit, "$KSC,,TMR,QRY,3"), "$KSA,PX1-0007,TMR,QRY,3,OFF,OFF,20240101,080000,0,0,\r\n");
    EXPECT_EQ(Ask(unit, "$KSC,,TMR,PGM,3,REC,SMS,20240601,093000,3600,86400,"),
              "$KSA,PX1-0007,TMR,PGM,3,REC,SMS,20240601,093000,3600,86400,\r\n");
    // The REC stored here is the mode word that the VLT reply below shows.
    EXPECT_EQ(Ask(unit, "$KSC,,MOV,REC,OFF,,,45"), "$KSA,PX1-0007,MOV,REC,OFF,,,45\r\n");
    // The advanced dialog's voltage line leaves the mode words alone.
    EXPECT_EQ(Ask(unit, "$KSC,,VLT,,,,,OFF,"), "$KSA,PX1-0007,VLT,REC,OFF,,,OFF,135,\r\n");
    EXPECT_EQ(Ask(unit, "$KSC,,TGR,1,UPL,ON,,"), "$KSA,PX1-0007,TGR,1,UPL,ON,,\r\n");
    // The empty second value keeps port 21.
    EXPECT_EQ(Ask(unit, "$KSC,,FTP,host,,user,pw,/x"), "$KSA,PX1-0007,FTP,host,21,user,pw,/x\r\n");
    EXPECT_EQ(Ask(unit, "$KSC,,NOT,+44,OFF"), "$KSA,PX1-0007,NOT,+44,OFF,a,b,c,d\r\n");
    // Only the date is given, so the time part stays 102030.
    EXPECT_EQ(Ask(unit, "$KSC,,TIME,20250102,"), "$KSA,PX1-0007,TIME,20250102,102030\r\n");
    EXPECT_EQ(Ask(unit, "$KSC,,FMT"), "$KSA,PX1-0007,FMT\r\n");
    EXPECT_EQ(unit.FormatCount(), 1);
    EXPECT_EQ(Ask(unit, "$KSC,PWD,1234,1234"), "$KSA,PX1-0007,PWD\r\n");
    EXPECT_EQ(unit.Config().pin, "1234");
    // Timers run from 0 to 4, so 7 is refused.
    EXPECT_EQ(Ask(unit, "$KSC,,TMR,QRY,7"), "$KSN,PX1-0007,TMR\r\n");
    EXPECT_EQ(Ask(unit, "$KSC,,BOGUS"), "$KSN,PX1-0007,BOGUS\r\n");
    EXPECT_EQ(Ask(unit, "c\x01junk$KSC,,SEGSIZE"), "$KSA,PX1-0007,SEGSIZE,10\r\n") << "text before the '$' is dropped";
}

TEST(PX1SimTest, Faults) {
    PX1Sim unit({});
    sim::PX1SimFaults f;
    f.ignoreFirst["GEN"] = 2;
    f.refuse = {"MOV"};
    f.triggerNotifyReplyWord = "SMS";
    f.replaceReply["SEGSIZE"] = "$KSA,PX1-0007,SEGSIZE,x,y";
    unit.SetFaults(f);
    // Two GEN lines are swallowed before the third is answered, as ignoreFirst counts down.
    EXPECT_EQ(Ask(unit, "$KSC,,GEN"), "");
    EXPECT_EQ(Ask(unit, "$KSC,,GEN"), "");
    EXPECT_EQ(Ask(unit, "$KSC,,GEN"), "$KSA,PX1-0007,GEN,OFF,OFF\r\n");
    EXPECT_EQ(Ask(unit, "$KSC,,MOV"), "$KSN,PX1-0007,MOV\r\n");
    // ON is what gets stored; only the word in the reply differs.
    EXPECT_EQ(Ask(unit, "$KSC,,TGR,0,REC,ON,,"), "$KSA,PX1-0007,TGR,0,REC,SMS,,\r\n");
    EXPECT_EQ(Ask(unit, "$KSC,,SEGSIZE"), "$KSA,PX1-0007,SEGSIZE,x,y\r\n");
    // Assigning an empty set of faults first drops the earlier ones, so that silence alone is
    // tested.
    f = {};
    f.silent = true;
    unit.SetFaults(f);
    EXPECT_EQ(Ask(unit, "$KSC,,PING"), "");
    // Three GEN lines and one each of MOV, TGR, SEGSIZE and PING: unanswered lines count too.
    EXPECT_EQ(unit.HostLines().size(), 7u);
}

TEST(PX1SimTest, AnswersOverAPseudoTerminal) {
    PX1Sim unit({});
    sim::PtyDeviceRunner runner(unit);
    ASSERT_TRUE(runner.Start());
    platform::SerialPort port;
    ASSERT_EQ(port.Open(runner.DevicePath()), 0);
    ASSERT_EQ(port.Configure(115200), 0);
    const std::string ping = "$KSC,,PING\r\n";
    ASSERT_EQ(port.Write(ping.data(), ping.size(), 500).bytes, ping.size());
    std::string got;
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(2);
    char buf[256];
    // One read may bring only part of the reply, so pieces are gathered until the LF. The
    // two-second deadline keeps a missing answer from hanging the test.
    while (got.find('\n') == std::string::npos && std::chrono::steady_clock::now() < deadline)
        got.append(buf, port.Read(buf, sizeof buf, 50).bytes);
    EXPECT_EQ(got, "$KSA,,PONG,PX1\r\n");
    port.Close();
    runner.Stop();
}

}  // namespace
