/*
 * Checks the switch's replies to queries, settings and bad values, then its configured faults. The
 * exchanges run in order on one simulator, so settings persist from row to row.
 */
#include "tests/sim/v5/V5Sim.h"

#include <gtest/gtest.h>

#include "tests/sim/InProcessLink.h"

namespace {

TEST(V5SimTest, AnswersTheSwitchAndFobLines) {
    sim::V5Sim v5;
    sim::InProcessLink link(v5);
    EXPECT_EQ(link.Exchange("$V2,PING\r\n"), "$V2,PONG,0,1,V5RF\r");
    const struct {
        const char* host;
        const char* device;
    } dialogue[] = {
        {"$V2,RFSWITCH,MODE\r\n", "$V2,ACK,RFSWITCH,MODE,2\r\n"},
        {"$V2,RFSWITCH,SWITCHING\r\n", "$V2,ACK,RFSWITCH,SWITCHING,2\r\n"},
        {"$V2,RFSWITCH,SWITCHING,BOTH\r\n", "$V2,ACK,RFSWITCH,SWITCHING,3\r\n"},
        {"$V2,RFSWITCH,SWITCHING,XX\r\n", "$V2,NAK,RFSWITCH,SWITCHING\r\n"},
        {"$V2,RFSWITCH,PAIR\r\n", "$V2,ACK,RFSWITCH,PAIR,4711\r\n"},
        {"$V2,RFSWITCH,PAIR,815\r\n", "$V2,ACK,RFSWITCH,PAIR,815\r\n"},
        {"$V2,RFSWITCH,PAIR,-1\r\n", "$V2,NAK,RFSWITCH,PAIR\r\n"},
        {"$V2,RFSWITCH,FOB,ANY\r\n", "$V2,ACK,RFSWITCH,FOB,2\r\n"},
        {"$V2,RFSWITCH,FOB\r\n", "$V2,ACK,RFSWITCH,FOB,2\r\n"},
    };
    // PAIR first reports the default 4711, then 815 once that is set; the refused "-1" leaves 815
    // in place for the check below.
    for (const auto& d : dialogue) EXPECT_EQ(link.Exchange(d.host), d.device) << d.host;
    EXPECT_EQ(v5.State().pairCode, 815);
}

TEST(V5SimTest, FaultsOfTheConfiguration) {
    sim::V5SimConfig c;
    c.ackWithoutValue = true;
    c.silent = {"PAIR"};
    c.refused = {"SWITCHING"};
    sim::V5Sim v5(c);
    // The value field is dropped together with its comma.
    EXPECT_EQ(sim::Exchange(v5, "$V2,RFSWITCH,FOB\r\n"), "$V2,ACK,RFSWITCH,FOB\r\n");
    EXPECT_EQ(sim::Exchange(v5, "$V2,RFSWITCH,PAIR\r\n"), "");
    EXPECT_EQ(sim::Exchange(v5, "$V2,RFSWITCH,SWITCHING,TX\r\n"), "$V2,NAK,RFSWITCH,SWITCHING\r\n");
    // TX would be wire value 2, which is also the default, so this value stays 2 either way.
    EXPECT_EQ(v5.State().switching, 2);
}

}  // namespace
