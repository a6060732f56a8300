/*
 * Checks how a line received from the recorder is turned into a handler and an argument. Route
 * wraps FindReplyRoute, so a case compares plain values and a line without a route is reported by
 * its text. The tests look at the table itself, at lines that more than one entry could claim, and
 * at lines that must find no entry.
 */
#include "recorder/dialect/ReplyRoutingTable.h"

#include <gtest/gtest.h>

#include <string>

namespace {

using recorder::FindReplyRoute;
using recorder::ReplyHandler;

struct Expected {
    ReplyHandler handler;
    int arg;
};

// A missing route fails the expectation without ending the test. The fallback argument of -1
// matches no case below, so the argument check fails too, even where Pong is expected.
Expected Route(const std::string& line) {
    const recorder::ReplyRoute* r = FindReplyRoute(line);
    EXPECT_NE(r, nullptr) << line;
    return r ? Expected{r->handler, r->arg} : Expected{ReplyHandler::Pong, -1};
}

TEST(ReplyRoutingTableTest, HoldsEveryEntryOnce) {
    const auto& table = recorder::ReplyRoutingTable();
    // 52 routes, and the refusal of a timer programme line.
    ASSERT_EQ(table.size(), 53u);
    // Each pair is compared once, since j starts after i. Where the first match wins, a second
    // entry with the same text could never be reached.
    for (size_t i = 0; i < table.size(); ++i)
        for (size_t j = i + 1; j < table.size(); ++j) EXPECT_STRNE(table[i].text, table[j].text);
}

TEST(ReplyRoutingTableTest, FirstMatchWinsOverLaterLongerTexts) {
    const struct {
        const char* line;
        ReplyHandler handler;
        int arg;
    } cases[] = {
        {"$V2,MSG,TMR,PGM,END", ReplyHandler::TimerProgramReply, 2},
        {"$V2,MSG,TMR,PGM,3,x", ReplyHandler::TimerProgramReply, 1},
        {"$V2,ACK,TMR,PGM,START", ReplyHandler::TimerProgramReply, 0},
        {"$V2,ACK,TMR,PGM,7", ReplyHandler::TimerProgramReply, 3},
        {"$V2,ACK,REC,OFF", ReplyHandler::RecordOffReply, 0},
        {"$V2,ACK,REC,ON", ReplyHandler::RecordReply, 1},
        {"$V2,ACK,REC,X", ReplyHandler::RecordReply, 0},
        {"$V2,MSG,BAD,END", ReplyHandler::BadBlockReply, 2},
        {"$V2,MSG,BAD,12", ReplyHandler::BadBlockReply, 1},
        {"$V2,ACK,TST,0", ReplyHandler::TestModeReply, 1},
        {"$V2,NAK,TST,1", ReplyHandler::TestModeReply, 0},
        {"$T2,READY,1", ReplyHandler::T2Ready, 0},
        {"$V2,READY,0,1,V3+", ReplyHandler::Pong, 0},
        // Matching is anywhere in the line: PONG beats a later ACK text.
        {"xx$V2,ACK,COM,1000000 $V2,PONG", ReplyHandler::Pong, 0},
        {"$V2,ACK,COM,2000000", ReplyHandler::ComReply, 0},
        {"$V2,ACK,HSP,ON,528", ReplyHandler::HighSpeedReply, 0},
        {"$V2,ACK,PIN", ReplyHandler::BeginSession, 0},
        {"$V2,TIMER,ON", ReplyHandler::TimerModeOn, 0},
        {"$V2,NAK,TMR,PGM,3", ReplyHandler::TimerProgramRefused, 0},
    };
    // In the PONG case both texts are in the line and PONG comes last, so the order of the table
    // decides and not the position in the line.
    for (const auto& c : cases) {
        const Expected e = Route(c.line);
        EXPECT_EQ(e.handler, c.handler) << c.line;
        EXPECT_EQ(e.arg, c.arg) << c.line;
    }
}

TEST(ReplyRoutingTableTest, UnknownAndCaseChangedLinesMatchNothing) {
    // The T2's answers and the V5 switch's mode are their families'.
    for (const char* line : {"", "$v2,pong", "$V2,MSG,BUSY", "$KSA,1", "$V2,ACK,RFSWITCH,FOB", "PONG",
                             "$T2,ACK,TX,ON,HI", "$T2,NAK,FRQ,1", "$V2,ACK,RFSWITCH,MODE,2"})
        EXPECT_EQ(FindReplyRoute(line), nullptr) << line;
}

}  // namespace
