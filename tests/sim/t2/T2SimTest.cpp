/*
 * Runs the simulated transmitter through scripted exchanges, first with its default configuration
 * over a link that also carries the recorder's PING and VER, then with faults switched on.
 */
#include "tests/sim/t2/T2Sim.h"

#include <gtest/gtest.h>

#include "tests/sim/InProcessLink.h"

namespace {

TEST(T2SimTest, AnswersAsATransmitterAfterThePong) {
    sim::T2Sim t2;
    sim::InProcessLink link(t2);
    EXPECT_EQ(link.Exchange("$V2,PING\r\n"), "$V2,PONG,0,1,T2\r");
    EXPECT_EQ(link.Exchange("$V2,VER\r\n"), "$V2,ACK,VER,T2 1.01 B44\r");
    const struct {
        const char* host;
        const char* device;
    } dialogue[] = {
        {"$T2,TX\r\n", "$T2,ACK,TX,ON,HI\r\n"},
        {"$T2,TX,ON,LO\r\n", "$T2,ACK,TX,ON,LO\r\n"},
        {"$T2,TX\r\n", "$T2,ACK,TX,ON,LO\r\n"},
        {"$T2,TX,OFF\r\n", "$T2,NAK,TX\r\n"},
        {"$T2,SCR\r\n", "$T2,ACK,SCR,OFF\r\n"},
        {"$T2,SCR,ON\r\n", "$T2,ACK,SCR,ON\r\n"},
        {"$T2,FRQ\r\n", "$T2,ACK,FRQ,160125000,12500\r\n"},
        {"$T2,FRQ,171000000\r\n", "$T2,ACK,FRQ,171000000,12500\r\n"},
        {"$T2,FRQ,173000000\r\n", "$T2,NAK,FRQ,171000000,12500\r\n"},
        {"$T2,FRQ,1e8\r\n", "$T2,NAK,FRQ,171000000,12500\r\n"},
        {"$T2,RANGE\r\n", "$T2,ACK,RANGE,152000000,172000000\r\n"},
        {"c$T2,RANGE\r", "$T2,ACK,RANGE,152000000,172000000\r\n"},
        {"$T2,XYZ\r\n", "$T2,NAK,XYZ\r\n"},
    };
    // The rows depend on their order because state carries over: the third reads back the LO set
    // by the second, and the refused 173000000 and "1e8" both report the 171000000 accepted before
    // them.
    for (const auto& d : dialogue) EXPECT_EQ(link.Exchange(d.host), d.device) << d.host;
    // PING and VER were sent earlier but do not count as own lines.
    EXPECT_EQ(t2.OwnLines().front(), "$T2,TX");
}

TEST(T2SimTest, FaultsOfTheConfiguration) {
    sim::T2SimConfig c;
    c.hasScrambler = false;
    c.refuseTx = true;
    c.answersRange = false;
    c.silentKinds = "FRQ";
    sim::T2Sim t2(c);
    EXPECT_EQ(sim::Exchange(t2, "$T2,SCR\r\n"), "$T2,NAK,SCR\r\n");
    EXPECT_EQ(sim::Exchange(t2, "$T2,TX\r\n"), "$T2,NAK,TX\r\n");
    EXPECT_EQ(sim::Exchange(t2, "$T2,RANGE\r\n"), "$T2,NAK,RANGE\r\n");
    // A silent kind gives no reply at all, unlike the refusals above.
    EXPECT_EQ(sim::Exchange(t2, "$T2,FRQ\r\n"), "");
    // SetState replaces the whole configuration, so this also clears the earlier faults.
    c = {};
    c.rangeFields = "172000000,152000000";
    t2.SetState(c);
    EXPECT_EQ(sim::Exchange(t2, "$T2,RANGE\r\n"), "$T2,ACK,RANGE,172000000,152000000\r\n");
}

}  // namespace
