/*
 * Holds dialogues with the simulated module, through a link object or by direct exchanges. A
 * hand-set clock, captured by reference, decides when the module sleeps and when its echo is due,
 * so no test waits in real time. The steps of a test share one module and build on each other.
 */
#include "tests/sim/dx10/DX10Sim.h"

#include <gtest/gtest.h>

#include "tests/sim/InProcessLink.h"

namespace {

struct Clock {
    uint64_t now = 1000;
};

TEST(DX10SimTest, SleepsUntilAStarWakesItAndAnswersWhileAwake) {
    Clock clock;
    sim::DX10Sim dx10({}, [&] { return clock.now; });
    sim::InProcessLink link(dx10);
    // The recorder answers although the module sleeps, and its line holds no star that could wake
    // it.
    EXPECT_EQ(link.Exchange("$V2,PING\r\n"), "$V2,PONG,0,1,V3C\r");
    EXPECT_FALSE(dx10.IsAwake());
    // A line while asleep is lost; its own "*" wakes the module, which echoes it.
    EXPECT_EQ(link.Exchange("*29##\r\n"), "*");
    EXPECT_TRUE(dx10.IsAwake());
    const struct {
        const char* host;
        const char* device;
    } dialogue[] = {
        {"*29##\r\n", "*DX,29,30071,ACK\r\n"},
        {"***51##\r\n", "*DX,51,01705550001,ACK\r\n"},  // stray wake-up stars before the line
        {"*20#15#\r\n", "*DX,20,15,ACK\r\n"},
        {"*20##\r\n", "*DX,20,15,ACK\r\n"},
        {"*20#1a#\r\n", "*DX,20,1a,INV\r\n"},
        {"*99#1#\r\n", "*DX,99,1,NAK\r\n"},
        {"*80##\r\n", "*DX,80,,ACK\r\n"},
        {"*x#1#\r\n", "*DX,0,,NAK\r\n"},
    };
    for (const auto& d : dialogue) EXPECT_EQ(link.Exchange(d.host), d.device) << d.host;
    // Only the accepted "*20#15#" counts; queries and the INV and NAK lines record nothing.
    EXPECT_EQ(dx10.Written(), std::vector<int>{20});
    // The last line came at 1000, so this reaches the end of the waking time exactly.
    clock.now += 20000;
    EXPECT_EQ(link.Exchange("*29##\r\n"), "*");  // asleep again: only woken by the line
}

TEST(DX10SimTest, SlowEchoAndFaults) {
    Clock clock;
    sim::DX10SimConfig c;
    c.starsToWake = 2;
    c.echoDelayMs = 300;
    c.silentCodes = {11};
    c.malformedOnceCodes = {32};
    c.statusOverrides = {{33, "BUSY"}};
    sim::DX10Sim dx10(c, [&] { return clock.now; });
    EXPECT_EQ(sim::Exchange(dx10, "*"), "");
    // The second star wakes the module, but its echo is not due until 1300.
    EXPECT_EQ(sim::Exchange(dx10, "*"), "");
    EXPECT_TRUE(dx10.IsAwake());
    clock.now += 300;
    EXPECT_EQ(dx10.TakeOutput(), "*");
    EXPECT_EQ(sim::Exchange(dx10, "*11##\r\n"), "");
    EXPECT_EQ(sim::Exchange(dx10, "*32##\r\n"), "*DX,32\r\n");
    // The malformed answer was used up by the line before.
    EXPECT_EQ(sim::Exchange(dx10, "*32##\r\n"), "*DX,32,50,ACK\r\n");
    EXPECT_EQ(sim::Exchange(dx10, "*33##\r\n"), "*DX,33,,BUSY\r\n");
    dx10.SendUnsolicited("downClock");
    EXPECT_EQ(dx10.TakeOutput(), "downClock\r\n");
}

}  // namespace
