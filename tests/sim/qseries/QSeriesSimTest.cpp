// The simulated Q-series unit: its answers, the recorder lines it leaves to
// the recorder inside, its event ring with wrap-around, the GSM module's
// behaviours, its rule check of host lines and its faults, in process and
// over a pseudo-terminal.
#include "tests/sim/qseries/QSeriesSim.h"

#include <gtest/gtest.h>

#include <chrono>
#include <thread>

#include "platform/SerialPort.h"
#include "tests/sim/InProcessLink.h"
#include "tests/sim/PortReading.h"
#include "tests/sim/PtyDeviceRunner.h"

namespace {

using sim::QSeriesSim;
using sim::QSeriesSimConfig;

// Time moves only when a test changes now. The function it hands out holds a pointer to this
// object, so the clock must stay in place and outlive the unit using it.
struct TestClock {
    uint64_t now = 1000;
    std::function<uint64_t()> Fn() {
        return [this] { return now; };
    }
};

QSeriesSimConfig Config(bool q2) {
    QSeriesSimConfig c;
    c.q2 = q2;
    return c;
}

TEST(QSeriesSimTest, AnswersItsDialectAndLeavesRecorderLinesToTheRecorder) {
    QSeriesSim unit(Config(true));
    // The recorder's answer ends with CR alone, unlike the unit's own replies, because it is
    // passed on unchanged.
    EXPECT_EQ(sim::Exchange(unit, "$V2,PING\r\n"), "$V2,PONG,0,1,Q2\r");
    EXPECT_EQ(sim::Exchange(unit, "$KQC,,VER\r\n"), "$KQA,,VER,Q2 2.04\r\n");
    // Covers two things about line reading: characters before the '$' are dropped, and a CR
    // without LF is enough to end the line.
    EXPECT_EQ(sim::Exchange(unit, "c\x01$KQC,,CTL,ON,3,OFF\r"), "$KQA,,CTL,ON,3,OFF\r\n");
    // Sent without values the command only reads, so this shows that the write above was stored
    // and not merely echoed.
    EXPECT_EQ(sim::Exchange(unit, "$KQC,,CTL\r\n"), "$KQA,,CTL,ON,3,OFF\r\n");
    EXPECT_EQ(sim::Exchange(unit, "$KQC,,TMR,PGM,2,20240101,101500,900,3600,ON,2,OFF\r\n"),
              "$KQA,,TMR,PGM,2,20240101,101500,900,3600,ON,2,OFF\r\n");
    EXPECT_EQ(sim::Exchange(unit, "$KQC,,TMR,PGM,0\r\n"), "$KQA,,TMR,PGM,0,20000101,000000,0,0,OFF,OFF,OFF\r\n");
    // The voltage sits in field 4, behind an empty field 3 that must come back in the
    // acknowledgement too.
    EXPECT_EQ(sim::Exchange(unit, "$KQC,,VLT,,99\r\n"), "$KQA,,VLT,,99\r\n");
    EXPECT_EQ(sim::Exchange(unit, "$KQC,,TRG,2,DOOR,0172;,OFF,OFF,ON,OFF,3\r\n"),
              "$KQA,,TRG,2,DOOR,0172;,OFF,OFF,ON,OFF,3\r\n");
    EXPECT_EQ(sim::Exchange(unit, "$KQC,,XYZ\r\n"), "$KQN,,XYZ\r\n");
    EXPECT_EQ(unit.Settings().timers[2][1], "101500");
    // The unknown keyword is both refused and listed. As it is the only entry, all the other unit
    // lines above passed the rule check.
    EXPECT_EQ(unit.BadHostLines(), std::vector<std::string>{"$KQC,,XYZ"});
    EXPECT_EQ(unit.HostLines().front(), "$V2,PING");
}

TEST(QSeriesSimTest, RuleCheckOfHostLines) {
    struct Case { const char* line; bool q2; bool bad; };
    // Several pairs sit on either side of a limit: output 2 is wrong for a Q1 but right for a Q2,
    // and 29 February 2024 is a valid date where the 30th is not. The line with that valid date
    // fails for its duration of 901 instead.
    const Case cases[] = {
        {"$KQC,,CTL,ON,1,OFF", false, false}, {"$KQC,,CTL,ON,2,OFF", false, true},
        {"$KQC,,CTL,ON,2,OFF", true, false},  {"$KQC,,SHK,0", false, true},
        {"$KQC,,SHK,255", false, false},      {"$KQC,,VLT,,251", false, true},
        {"$KQC,,MOV,12;,OFF,ON,1,OFF", false, false}, {"$KQC,,MOV,OFF,12;,ON,1,OFF", false, true},
        {"$KQC,,TRG,2,A$B,OFF,OFF,OFF,ON,ON,1", false, true}, {"$KQC,,TMR,PGM,1,20240230,000000,0,0,ON,1,ON", false, true},
        {"$KQC,,TMR,PGM,1,20240229,000000,901,0,ON,1,ON", false, true}, {"$KQC,,DNL,EVT,RNG,1000,0", false, false},
        {"$KQC,,DNL,EVT,RNG,-1,5", false, true}, {"$KQC,,POW,0", false, false}, {"$QSC,,FON,PRM", false, false},
        {"$KQC,,MIC,EXT\t", false, true},
    };
    for (const Case& c : cases) {
        // A new unit for each case, so the number of bad lines is exactly 0 or 1 and no earlier
        // case can add to it.
        QSeriesSim unit(Config(c.q2));
        unit.Feed(std::string(c.line) + "\r\n");
        EXPECT_EQ(unit.BadHostLines().size(), c.bad ? 1u : 0u) << c.line;
    }
}

TEST(QSeriesSimTest, EventRingWrapsAndKnowsItsSurvivors) {
    QSeriesSim unit(Config(false));
    std::vector<sim::QSeriesSimEvent> events;
    // Even events have 5 text bytes and need one record, odd ones have 30 and need two (18 + 12).
    // That makes 300 + 600 = 900 records in slots 0 to 899.
    for (int i = 0; i < 600; ++i) events.push_back({static_cast<uint32_t>(i * 60), static_cast<uint16_t>(i),
                                                    std::string(i % 2 ? 30 : 5, 'a' + i % 26)});
    unit.LogEvents(events);  // 900 records
    EXPECT_EQ(unit.NewestSlot(), 899);
    EXPECT_EQ(unit.SurvivingEvents().size(), 600u);
    EXPECT_EQ(unit.Slot(900), std::string(64, 'F'));
    // The first record takes 18 of the 100 bytes, and the remaining 82 need four more of up to 24.
    unit.LogEvents({{99999, 1, std::string(100, 'x')}});  // 5 records: 900-904
    // The text fills one start record and 99 continuation records exactly. 95 of the 100 fit in
    // slots 905 to 999, and the last 5 wrap round.
    unit.LogEvents({{100000, 2, std::string(18 + 24 * 99, 'y')}});  // 100 records: 905-999 and 0-4
    EXPECT_EQ(unit.NewestSlot(), 4);
    const std::vector<sim::QSeriesSimEvent> survivors = unit.SurvivingEvents();
    EXPECT_EQ(survivors.back().id, 2);
    // Slots 0-4 held events 0-3 (5 records): those four are gone.
    EXPECT_EQ(survivors.front().id, 4);
    // Event 3 held slots 4 and 5. Only slot 4 was overwritten, but an event with a missing record
    // no longer counts.
    EXPECT_EQ(survivors.size(), 600u - 4 + 2);

    const std::string ack = sim::Exchange(unit, "$KQC,,DNL,EVT,IDX\r\n");
    EXPECT_EQ(ack, "$KQA,,DNL,EVT,IDX,4\r\n");
    const std::string range = sim::Exchange(unit, "$KQC,,DNL,EVT,RNG,0,5\r\n");
    // The acknowledgement is 21 characters with its line end, so 25 also take in the first 4
    // digits of slot 0.
    EXPECT_EQ(range.substr(0, 25), "$KQA,,DNL,EVT,RNG,5\r\n" + unit.Slot(0).substr(0, 4));
    // Each record is 64 digits plus CR LF, which makes 66, and the END line is 23 characters long.
    EXPECT_EQ(range.size(), 21 + 5 * 66 + 23u);
    EXPECT_TRUE(range.ends_with(unit.Slot(4) + "\r\n$KQA,,DNL,EVT,RNG,END\r\n"));
}

TEST(QSeriesSimTest, RecordLayout) {
    // Each byte becomes two digits, so byte n starts at position 2n: seconds in byte 5 are found
    // at 10, the id in byte 9 at 18 and the flag byte 29 at 58. The 20 text bytes split into 18
    // and 2.
    const std::vector<std::string> lines = QSeriesSim::EncodeEvent({0x01020304, 0x0A0B, std::string(20, 'Q')});
    ASSERT_EQ(lines.size(), 2u);
    EXPECT_EQ(lines[0].size(), 64u);
    EXPECT_EQ(lines[0].substr(0, 2), "52");           // type 2 in the low bits
    EXPECT_EQ(lines[0].substr(10, 8), "04030201");    // seconds, little-endian
    EXPECT_EQ(lines[0].substr(18, 4), "0B0A");        // id
    EXPECT_EQ(lines[0].substr(58, 2), "81");          // more text follows
    EXPECT_EQ(lines[1].substr(0, 2), "A3");           // type 3
    EXPECT_EQ(lines[1].substr(10, 4), "5151");        // the last two text bytes
    EXPECT_EQ(lines[1].substr(58, 2), "80");
}

TEST(QSeriesSimTest, GsmModuleBehaviours) {
    TestClock clock;
    QSeriesSimConfig late = Config(false);
    late.gsmDelayMs = 3000;
    QSeriesSim unit(late, clock.Fn());
    // The answer is queued for 1000 + 3000 = 4000 on the test clock, so nothing is due yet.
    EXPECT_EQ(sim::Exchange(unit, "$QSC,,FON,PRM\r\n"), "");
    EXPECT_EQ(sim::Exchange(unit, "$KQC,,SHK\r\n"), "$KQA,,SHK,30\r\n");  // the unit itself is not held up
    // Brings the clock to exactly 4000; an entry is handed out as soon as its due time is reached,
    // not only after it.
    clock.now += 3000;
    EXPECT_EQ(unit.TakeOutput(), "$QSA,,FON,PRM,READY\r\n");

    QSeriesSimConfig notReady = Config(false);
    notReady.gsm = sim::GsmBehaviour::NotReadyFirst;
    notReady.notReadyAnswers = 2;
    // Without a time function this unit runs on the platform clock. That does no harm here, as its
    // answers have no delay.
    QSeriesSim slow(notReady);
    EXPECT_EQ(sim::Exchange(slow, "$QSC,,FON,PRM\r\n"), "$QSA,,FON,PRM,INIT\r\n");
    EXPECT_EQ(sim::Exchange(slow, "$QSC,,FON,PRM\r\n"), "$QSA,,FON,PRM,INIT\r\n");
    EXPECT_EQ(sim::Exchange(slow, "$QSC,,FON,PRM\r\n"), "$QSA,,FON,PRM,READY\r\n");
    EXPECT_EQ(slow.ProbesReceived(), 3);
}

TEST(QSeriesSimTest, Faults) {
    QSeriesSim unit(Config(false));
    sim::QSeriesFaults f;
    // The keyword faults are given to different commands, so each can be seen alone, while the
    // junk prefix shows on every acknowledgement.
    f.answerAfter = {{"CTL", 2}};
    f.refused = {"MOV"};
    f.shortAcks = {"SHK"};
    f.junkPrefix = "~~";
    f.indexAnswer = "-3";
    f.recordsBeforeSilence = 2;
    unit.SetFaults(f);
    EXPECT_EQ(sim::Exchange(unit, "$KQC,,CTL\r\n"), "");
    EXPECT_EQ(sim::Exchange(unit, "$KQC,,CTL\r\n"), "");
    // Two sends have gone unanswered, which uses up the count, so the third gets its normal reply.
    EXPECT_EQ(sim::Exchange(unit, "$KQC,,CTL\r\n"), "~~$KQA,,CTL,OFF,OFF,OFF\r\n");
    // A refusal carries no junk, since the prefix is put only before "$KQA" lines.
    EXPECT_EQ(sim::Exchange(unit, "$KQC,,MOV\r\n"), "$KQN,,MOV\r\n");
    EXPECT_EQ(sim::Exchange(unit, "$KQC,,SHK\r\n"), "~~$KQA,,SHK\r\n");
    EXPECT_EQ(sim::Exchange(unit, "$KQC,,DNL,EVT,IDX\r\n"), "~~$KQA,,DNL,EVT,IDX,-3\r\n");
    const std::string range = sim::Exchange(unit, "$KQC,,DNL,EVT,RNG,0,10\r\n");
    // The acknowledgement still promises 10 records, but two arrive and no END line, which is what
    // a host's timeout has to deal with.
    EXPECT_EQ(range, "~~$KQA,,DNL,EVT,RNG,10\r\n" + unit.Slot(0) + "\r\n" + unit.Slot(1) + "\r\n");
    // Must come last: after its acknowledgement the unit answers neither its own dialect nor the
    // recorder's lines, as the next two checks show.
    EXPECT_EQ(sim::Exchange(unit, "$KQC,,POW,0\r\n"), "~~$KQA,,POW,0\r\n");
    EXPECT_EQ(sim::Exchange(unit, "$KQC,,VER\r\n"), "");
    EXPECT_EQ(sim::Exchange(unit, "$V2,PING\r\n"), "");
    EXPECT_TRUE(unit.PoweredOff());
}

using sim::ReadUntil;

TEST(QSeriesSimPty, ServesTheDialectOverAPseudoTerminal) {
    QSeriesSim unit(Config(false));
    // The text has 17 bytes and fits in one record, so slot 0 holds the whole event and a range of
    // one is enough below.
    unit.LogEvents({{86400, 7, "OVER THE TERMINAL"}});
    sim::PtyDeviceRunner runner(unit);
    ASSERT_TRUE(runner.Start());
    platform::SerialPort port;
    ASSERT_EQ(port.Open(runner.DevicePath()), 0);
    ASSERT_EQ(port.Configure(115200), 0);
    // Sent byte by byte with pauses, so the line may reach the unit in pieces and has to be put
    // together there.
    for (char c : std::string("$V2,PING\r\n")) {
        ASSERT_EQ(port.Write(&c, 1, 500).bytes, 1u);
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
    EXPECT_EQ(ReadUntil(port, "\r"), "$V2,PONG,0,1,Q1\r");
    // Two requests in a single write. With no GSM delay both answers are due at once and must come
    // back in the order asked.
    const std::string req = "$QSC,,FON,PRM\r\n$KQC,,DNL,EVT,RNG,0,1\r\n";
    ASSERT_EQ(port.Write(req.data(), req.size(), 500).bytes, req.size());
    EXPECT_EQ(ReadUntil(port, "END\r\n"), "$QSA,,FON,PRM,READY\r\n$KQA,,DNL,EVT,RNG,1\r\n" + unit.Slot(0) +
                                              "\r\n$KQA,,DNL,EVT,RNG,END\r\n");
    runner.Stop();
}

}  // namespace
