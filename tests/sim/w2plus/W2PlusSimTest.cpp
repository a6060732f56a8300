/*
 * Checks replies of both units in one running dialogue, then noise, replaced fields and silence
 * set through the configuration.
 */
#include "tests/sim/w2plus/W2PlusSim.h"

#include <gtest/gtest.h>

#include "tests/sim/InProcessLink.h"

namespace {

TEST(W2PlusSimTest, AnswersTheReceiverAndItsSecondUnit) {
    sim::W2PlusSim w2;
    sim::InProcessLink link(w2);
    EXPECT_EQ(link.Exchange("$V2,PING\r\n"), "$V2,PONG,0,1,W2P\r");
    const struct {
        const char* host;
        const char* device;
    } dialogue[] = {
        {"$KRC,,VER\r\n", "$KRA,,VER,W2P 2.03\r\n"},  {"$KPC,,VER\r\n", "$KPA,,VER,KP 1.4\r\n"},
        {"$KRC,,CHN\r\n", "$KRA,,CHN,2,3\r\n"},       {"$KRC,,CHN,5\r\n", "$KRA,,CHN,5,3\r\n"},
        {"$KRC,,CHN,6\r\n", "$KRN,,CHN\r\n"},         {"$KRC,,CHN,-1\r\n", "$KRN,,CHN\r\n"},
        {"$KRC,,LNA,ON\r\n", "$KRA,,LNA,ON\r\n"},     {"$KRC,,LNA\r\n", "$KRA,,LNA,ON\r\n"},
        {"$KRC,,LED,OFF\r\n", "$KRA,,LED,OFF\r\n"},   {"$KRC,,TON,ON,OFF\r\n", "$KRA,,TON,ON,OFF\r\n"},
        {"$KRC,,TON,ON\r\n", "$KRN,,TON\r\n"},        {"$KPC,,RSQ\r\n", "$KPA,,RSQ,67\r\n"},
        {"$KPC,,XYZ\r\n", "$KPN,,XYZ\r\n"},
    };
    // Settings persist between rows: LNA is switched on and then read back as ON, while the level
    // stays 3 when the channel changes.
    for (const auto& d : dialogue) EXPECT_EQ(link.Exchange(d.host), d.device) << d.host;
    // The refused channels 6 and -1 came after 5 and left it alone.
    EXPECT_EQ(w2.State().channel, 5);
}

TEST(W2PlusSimTest, SilenceNoiseAndGarbage) {
    sim::W2PlusSimConfig c;
    c.noise = "##";
    c.garbage = {{"RSQ", "abc"}};
    sim::W2PlusSim w2(c);
    // Noise is put before the garbage reply, so both faults act together.
    EXPECT_EQ(sim::Exchange(w2, "$KPC,,RSQ\r\n"), "##$KPA,,RSQ,abc\r\n");
    c.silent = true;
    // SetState takes effect on the running simulator, from its next line on.
    w2.SetState(c);
    EXPECT_EQ(sim::Exchange(w2, "$KRC,,CHN\r\n"), "");
}

}  // namespace
