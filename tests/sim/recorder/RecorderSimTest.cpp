/*
 * Checks the simulated recorder by sending it host text and comparing its answers byte for byte,
 * since a fault in the simulator would mislead tests that rely on it. Say wraps one command line
 * and splits the answer into lines, while Pages rebuilds expected page data from the simulator's
 * own fixtures, so downloads are compared with what the recorder holds. State carries over between
 * calls on one simulator, which makes the order of commands within a test significant.
 * Time-dependent tests pass in a hand-moved clock. The last tests run the same dialogue over a
 * pseudo-terminal against the real clock.
 */
#include "tests/sim/recorder/RecorderSim.h"

#include <gtest/gtest.h>

#include <chrono>
#include <cstring>
#include <regex>
#include <thread>

#include "platform/ProfileFile.h"
#include "platform/SerialPort.h"
#include "recordings/RecordingPage.h"
#include "tests/sim/InProcessLink.h"
#include "tests/sim/PortReading.h"
#include "tests/sim/PtyDeviceRunner.h"
#include "tests/sim/SimSettings.h"

namespace {

using recordings::kPageSize;
using sim::DownloadFaults;
using sim::RecorderSim;
using sim::RecorderSimConfig;
using sim::SimRecording;

// Given to the simulators as their guard token. Tests of a wrong guard use other literals, which
// must stay different from this one.
constexpr const char* kToken = "TOKEN1";

// The number doubles as the seed of the test signal, so recordings with different numbers do not
// start from the same seed. The start date stays at the default of the struct, which the listing
// and trailer tests expect.
SimRecording Recording(uint16_t number, uint32_t rate, int bits, int channels, uint32_t pages, uint8_t model) {
    SimRecording r;
    r.number = number;
    r.sampleRate = rate;
    r.bits = bits;
    r.channels = channels;
    r.pages = pages;
    r.model = model;
    r.seed = number;
    return r;
}

// Two recordings chosen to differ in listing form and addressing. Number 3 has 20 pages addressed
// by index, 0 to 19. Number 9 has 5 pages addressed from 1000, so 1000 to 1004. Many tests depend
// on these counts for their block boundaries and refusals.
RecorderSimConfig TwoRecordings() {
    RecorderSimConfig c;
    c.recordings.push_back(Recording(3, 8000, 8, 1, 20, 37));
    SimRecording named = Recording(9, 16000, 16, 2, 5, 102);
    named.listWithAddress = true;
    named.name = "WEEKEND";
    named.firstPageAddress = 1000;
    named.year = 2023;
    named.month = 12;
    named.day = 31;
    named.hour = 23;
    named.minute = 59;
    named.second = 58;
    c.recordings.push_back(named);
    return c;
}

// A clock the test moves by hand.
struct TestClock {
    // Milliseconds. It changes only when a test adds to it, so time-outs and pacing can be checked
    // to the exact millisecond without sleeping.
    uint64_t now = 5000;
    // The returned function keeps a pointer to this object and reads the current value on each
    // call. The clock must therefore outlive the simulator and stay at the same address.
    std::function<uint64_t()> Fn() {
        return [this] { return now; };
    }
};

// The device's CR-ended lines in a chunk of output.
std::vector<std::string> Lines(const std::string& out) {
    // Text after the last CR is not returned as a line. It makes the expectation below fail
    // instead, because start then stops short of the end. Empty output gives an empty list and
    // passes, which is how tests check for silence.
    std::vector<std::string> lines;
    size_t start = 0;
    for (size_t cr; (cr = out.find('\r', start)) != std::string::npos; start = cr + 1)
        lines.push_back(out.substr(start, cr - start));
    EXPECT_EQ(start, out.size()) << "output does not end with CR";
    return lines;
}

// Sends the line with CR LF. The simulator drops the LF, so nothing is left over to disturb the
// next line. The result holds what is ready at once; paced or delayed output needs the clock moved
// and TakeOutput called instead.
std::vector<std::string> Say(RecorderSim& r, const std::string& line) {
    return Lines(sim::Exchange(r, line + "\r\n"));
}

std::string PageBytes(const recordings::RecordingPage& p) {
    return std::string(reinterpret_cast<const char*>(p.data()), p.size());
}

// Here rec is the index in the configuration, not the recording number: recording 9 of
// TwoRecordings is index 1. The pages are indexes too, even where the wire uses addresses. The
// simulator is taken non-const because Fixture makes the pages on first use.
std::string Pages(RecorderSim& r, size_t rec, uint32_t first, uint32_t count) {
    std::string s;
    for (uint32_t i = first; i < first + count; ++i) s += PageBytes(r.Fixture(rec).pages[i]);
    return s;
}

// Walks the block in whole pages. A remainder shorter than a page is not examined and an empty
// block counts as good, so callers that care about length must compare the size or the bytes as
// well.
bool BlockPagesGood(const std::string& block) {
    for (size_t at = 0; at + kPageSize <= block.size(); at += kPageSize) {
        recordings::RecordingPage p;
        std::memcpy(p.data(), block.data() + at, kPageSize);
        if (recordings::CheckPageSums(p) != 0) return false;
    }
    return true;
}

// One simulator answers the whole table, so the rows depend on their order. For example,
// VOX,ON,30,7 stores 30 and 7, and the later VOX,OFF without numbers still reports them. A row
// added in the middle can change the expected replies further down.
TEST(RecorderSimDialogue, RepliesToEachRecorderLine) {
    RecorderSim r(TwoRecordings(), kToken);
    const struct {
        const char* host;
        std::vector<std::string> device;
    } cases[] = {
        {"$V2,PING", {"$V2,PONG,0,1,V3+"}},
        {"$V2,VER", {"$V2,ACK,VER,V3 0.018,20100301,1200"}},
        {"$V2,LST",
         {"$V2,ACK,LST,V3-01234,2", "$V2,MSG,LST,3,8000,8,1,0,20240517,102030,20",
          "$V2,MSG,LST,9,16000,16,2,0,20231231,235958,5,WEEKEND,1000", "$V2,MSG,LST,END"}},
        {"$V2,TYP", {"$V2,ACK,TYP,8000,8,1,OFF,0"}},
        {"$V2,TYP,16000,16,2,OFF,5", {"$V2,ACK,TYP,16000,16,2,OFF,5"}},
        {"$V2,TYP,12345,16,2,OFF,5", {"$V2,NAK,TYP"}},
        {"$V2,FLASH", {"$V2,ACK,FLASH,0,DC,EC,1,DC,EC"}},
        {"$V2,FREE", {"$V2,ACK,FREE,1500000,2097152"}},
        {"$V2,VOX", {"$V2,ACK,VOX,OFF,60,10"}},
        {"$V2,VOX,ON,30,7", {"$V2,ACK,VOX,ON,30,7"}},
        {"$V2,VOX,OFF", {"$V2,ACK,VOX,OFF,30,7"}},
        {"$V2,HOLD,ON", {"$V2,NAK,HOLD"}},
        {"$V2,HSP,ON,528", {"$V2,ACK,HSP,ON,528"}},
        {"$V2,HSP,OFF", {"$V2,ACK,HSP,OFF"}},
        {"$V2,REC,ON", {"$V2,ACK,REC,ON"}},
        {"$V2,REC,OFF", {"$V2,ACK,REC,OFF"}},
        {"$V2,LED,2", {"$V2,ACK,LED,2"}},
        {"$V2,LED,4", {"$V2,NAK,LED"}},
        {"$V2,PWD,6193,6193", {"$V2,ACK,PWD,6193"}},
        {"$V2,PWD,1111,2222", {"$V2,NAK,PWD"}},
        {"$V2,COM,abc", {"$V2,NAK,COM"}},
        {"$V2,DNL,77,0,0,1", {"$V2,NAK,DNL,77"}},
        {"$V2,DNL,3,0,20,8", {"$V2,NAK,DNL,3"}},      // past the last page
        {"$V2,DNL,9,999,1000,1", {"$V2,NAK,DNL,9"}},  // before the first address
        {"$V2,SMP,77,10,8", {"$V2,NAK,SMP,77"}},
        {"    ", {}},  // the cables' blank line
        {"$V2,NOSUCH", {}},
        {"$V2,WRONG1,RST", {}},
    };
    // An empty device list means silence, which differs from a refusal: unknown commands and a
    // wrong guard token get no line at all, while bad arguments to a known command get a NAK.
    for (const auto& c : cases) EXPECT_EQ(Say(r, c.host), c.device) << c.host;
    // The refused LED,4 came after the accepted LED,2, so a mode of 2 shows that a refusal leaves
    // the old setting in place.
    EXPECT_EQ(r.LedMode(), 2);
    EXPECT_EQ(r.ResetCount(), 0);
}

// HOLD is acknowledged here, though the V3+ type in the table above refuses it with the same line.
// A V2U recorder answers TYP with one profile name in place of the rate, bits, channels and gain
// fields, and its PONG gains a subtype field.
TEST(RecorderSimDialogue, TypeDependentReplies) {
    RecorderSimConfig c;
    c.type = "Q1";
    c.voxAnswer = sim::VoxAnswer::Nak;
    RecorderSim q(c, kToken);
    EXPECT_EQ(Say(q, "$V2,PING"), std::vector<std::string>{"$V2,PONG,0,1,Q1"});
    EXPECT_EQ(Say(q, "$V2,HOLD,ON"), std::vector<std::string>{"$V2,ACK,HOLD"});
    EXPECT_EQ(Say(q, "$V2,VOX"), std::vector<std::string>{"$V2,NAK,VOX"});

    RecorderSimConfig u;
    u.type = "V2U";
    u.subType = "3";
    u.testMode = 1;
    u.pongFlag = 0;
    u.voxAnswer = sim::VoxAnswer::Silent;
    RecorderSim v2u(u, kToken);
    EXPECT_EQ(Say(v2u, "$V2,PING"), std::vector<std::string>{"$V2,PONG,1,0,V2U,3"});
    EXPECT_EQ(Say(v2u, "$V2,TYP"), std::vector<std::string>{"$V2,ACK,TYP,Standard"});
    EXPECT_EQ(Say(v2u, "$V2,TYP,Meeting"), std::vector<std::string>{"$V2,ACK,TYP,Meeting"});
    EXPECT_TRUE(Say(v2u, "$V2,VOX").empty());
}

TEST(RecorderSimLines, ToleratesHostHabits) {
    RecorderSim r(RecorderSimConfig{}, kToken);
    // One byte at a time: nothing until the CR.
    const std::string ping = "$V2,PING\r\n";
    std::string out;
    // The bound stops two characters early, leaving out CR and LF: the string has 10 characters,
    // so indexes 0 to 7 send just the text of the command. The CR follows by itself below, which
    // shows that it alone releases the reply.
    for (size_t i = 0; i + 2 < ping.size(); ++i) out += sim::Exchange(r, ping.substr(i, 1));
    EXPECT_EQ(out, "");
    out += sim::Exchange(r, "\r");
    EXPECT_EQ(out, "$V2,PONG,0,1,V3+\r");
    // The LF, stray 'c' bytes before a line and a line split over chunks.
    EXPECT_EQ(sim::Exchange(r, "\nc"), "");
    EXPECT_EQ(sim::Exchange(r, "cc$V2,VE"), "");
    // One chunk finishes the split VER line and carries a complete PING, so both replies come back
    // in the order of their lines.
    EXPECT_EQ(sim::Exchange(r, "R\r\n$V2,PING\r\n"), "$V2,ACK,VER,V3 0.018,20100301,1200\r$V2,PONG,0,1,V3+\r");
    // The history holds the cleaned lines: the stray 'c' bytes and the LFs do not show up in it.
    EXPECT_EQ(r.HostLines(), (std::vector<std::string>{"$V2,PING", "$V2,VER", "$V2,PING"}));
}

TEST(RecorderSimLines, TranscriptKeepsTheIdentificationChainInOrder) {
    RecorderSim r(TwoRecordings(), kToken);
    for (const char* line : {"$V2,PING", "$V2,VER", "$V2,LST", "$V2,TYP", "$V2,FLASH", "$V2,FREE", "$V2,TIME", "$V2,VOX"})
        Say(r, line);
    std::vector<std::string> dialogue = r.Dialogue();
    // Eight lines from the host. LST brings four lines back (acknowledgement, two recordings, end)
    // and the other seven commands one each, which makes 11 from the device. The indexes checked
    // below follow from this: LST is entry 4, its replies are 5 to 8, and TYP comes at 9.
    ASSERT_EQ(dialogue.size(), 8u + 11u);
    EXPECT_EQ(dialogue[0], "> $V2,PING");
    EXPECT_EQ(dialogue[1], "< $V2,PONG,0,1,V3+");
    EXPECT_EQ(dialogue[2], "> $V2,VER");
    EXPECT_EQ(dialogue[4], "> $V2,LST");
    EXPECT_EQ(dialogue[8], "< $V2,MSG,LST,END");
    EXPECT_EQ(dialogue[9], "> $V2,TYP");
    EXPECT_EQ(dialogue[15], "> $V2,TIME");
    // The recorder's clock follows the host's local time, so only the shape of the reply can be
    // checked, not its value.
    EXPECT_TRUE(std::regex_match(dialogue[16], std::regex(R"(< \$V2,ACK,TIME,20\d{6},\d{6})"))) << dialogue[16];
    EXPECT_EQ(dialogue[17], "> $V2,VOX");
    r.ClearTranscript();
    EXPECT_TRUE(r.Transcript().empty());
}

// Runs without a test clock, so real time passes between setting the clock and reading it.
TEST(RecorderSimClock, SetTimeMovesTheRecorderClock) {
    RecorderSim r(RecorderSimConfig{}, kToken);
    EXPECT_EQ(Say(r, "$V2,TIME,20300102,030405"), std::vector<std::string>{"$V2,ACK,TIME,20300102,030405"});
    // Read back within a few seconds of the set time.
    const std::vector<std::string> again = Say(r, "$V2,TIME");
    ASSERT_EQ(again.size(), 1u);
    // Set to 03:04:05, the clock may read up to 03:04:19 here. The pattern leaves that room for a
    // slow machine and still proves that the set time was kept.
    EXPECT_TRUE(std::regex_match(again[0], std::regex(R"(\$V2,ACK,TIME,20300102,0304(0[5-9]|1\d))"))) << again[0];
    // The date has seven digits here and month 13 on the next line. Both are refused with a bare
    // NAK that does not repeat the values.
    EXPECT_EQ(Say(r, "$V2,TIME,2030012,030405"), std::vector<std::string>{"$V2,NAK,TIME"});
    EXPECT_EQ(Say(r, "$V2,TIME,20301302,030405"), std::vector<std::string>{"$V2,NAK,TIME"});
}

using Lines_ = std::vector<std::string>;

// Covers the bad-block report, the erase and both progress forms of the format. The erase finds
// the same blocks that the report lists, and the listing afterwards shows no recordings left.
TEST(RecorderSimMaintenance, EraseFormatAndBadBlockReport) {
    RecorderSimConfig c = TwoRecordings();
    c.badBlocks = {17, 933, 4000};
    RecorderSim r(c, kToken);
    EXPECT_EQ(Say(r, "$V2,BAD"), (Lines_{"$V2,ACK,BAD", "$V2,MSG,BAD,17", "$V2,MSG,BAD,933", "$V2,MSG,BAD,4000",
                                         "$V2,MSG,BAD,END,3"}));
    EXPECT_EQ(Say(r, "$V2,FMT"), (Lines_{"$V2,ACK,FMT,START", "$V2,MSG,FMT,BAD,17", "$V2,MSG,FMT,BAD,933",
                                         "$V2,MSG,FMT,BAD,4000", "$V2,MSG,FMT,END,3"}));
    EXPECT_EQ(r.EraseCount(), 1);
    EXPECT_EQ(Say(r, "$V2,LST"), (Lines_{"$V2,ACK,LST,V3-01234,0", "$V2,MSG,LST,END"}));

    // The short progress form counts the blocks left down.
    RecorderSimConfig s;
    s.badBlocks.clear();
    s.formatBlocks = 3000;
    // Three steps over 3000 blocks give 1000 a step. The starting position is sent as well, so
    // four POS lines arrive: 3000, 2000, 1000 and 0.
    s.formatSteps = 3;
    RecorderSim shortForm(s, kToken);
    EXPECT_EQ(Say(shortForm, "$V2,CHK"), (Lines_{"$V2,ACK,CHK,START", "$V2,MSG,CHK,POS,3000", "$V2,MSG,CHK,POS,2000",
                                                 "$V2,MSG,CHK,POS,1000", "$V2,MSG,CHK,POS,0", "$V2,MSG,CHK,END,0"}));
    EXPECT_EQ(Say(shortForm, "$V2,BAD"), (Lines_{"$V2,ACK,BAD", "$V2,MSG,BAD,END,0"}));

    // The long form: pass, passes, blocks done, blocks of the pass.
    s.formatPasses = 2;
    // With one step a pass has two lines, its start (0 of 8) and its end (8 of 8). Two passes
    // therefore give four POS lines between START and END.
    s.formatSteps = 1;
    s.formatBlocks = 8;
    RecorderSim longForm(s, kToken);
    EXPECT_EQ(Say(longForm, "$V2,CHK"),
              (Lines_{"$V2,ACK,CHK,START", "$V2,MSG,CHK,POS,1,2,0,8", "$V2,MSG,CHK,POS,1,2,8,8",
                      "$V2,MSG,CHK,POS,2,2,0,8", "$V2,MSG,CHK,POS,2,2,8,8", "$V2,MSG,CHK,END,0"}));
    EXPECT_EQ(longForm.FormatCount(), 1);
}

TEST(RecorderSimMaintenance, LinesOfAnEraseTakeTheirTime) {
    TestClock clock;
    RecorderSimConfig c;
    c.badBlocks = {5};
    c.maintenanceLineMs = 100;
    RecorderSim r(c, kToken, clock.Fn());
    r.Feed("$V2,FMT\r");
    EXPECT_EQ(r.TakeOutput(), "$V2,ACK,FMT,START\r");
    clock.now += 99;
    EXPECT_EQ(r.TakeOutput(), "");
    clock.now += 1;
    EXPECT_EQ(r.TakeOutput(), "$V2,MSG,FMT,BAD,5\r");
    clock.now += 100;
    EXPECT_EQ(r.TakeOutput(), "$V2,MSG,FMT,END,1\r");
}

TEST(RecorderSimMaintenance, FaultsAndOverrides) {
    RecorderSimConfig c;
    c.eraseSilent = c.formatSilent = true;
    c.badBlockCountText = "65536";
    c.voxReplyOverride = "$V2,ACK,VOX";
    c.timeReplyOverride = "$V2,ACK,TIME,20241341,250000";
    RecorderSim r(c, kToken);
    EXPECT_TRUE(Say(r, "$V2,FMT").empty());
    EXPECT_TRUE(Say(r, "$V2,CHK").empty());
    // Commands that go unanswered are not counted, so these counters can tell a test whether an
    // erase or format really started.
    EXPECT_EQ(r.EraseCount() + r.FormatCount(), 0);
    // The text is sent as it stands in place of the real count, which would be 2 with the default
    // bad blocks.
    EXPECT_EQ(Say(r, "$V2,BAD").back(), "$V2,MSG,BAD,END,65536");
    EXPECT_EQ(Say(r, "$V2,VOX,ON,300,50"), Lines_{"$V2,ACK,VOX"});
    // The overriding reply carries no settings, so the configuration is the place to see that the
    // VOX line took effect.
    EXPECT_TRUE(r.Config().voxOn);
    EXPECT_EQ(Say(r, "$V2,TIME"), Lines_{"$V2,ACK,TIME,20241341,250000"});
}

// The token stands in front of TST just as it does for RST, and a wrong one is met with silence
// rather than a NAK.
TEST(RecorderSimTestMode, GuardedLinesLeaveTestMode) {
    RecorderSimConfig c;
    c.testMode = 1;
    RecorderSim r(c, kToken);
    EXPECT_EQ(Say(r, "$V2,PING"), Lines_{"$V2,PONG,1,1,V3+"});
    EXPECT_TRUE(Say(r, "$V2,WRONG1,TST,0").empty());
    EXPECT_EQ(Say(r, std::string("$V2,") + kToken + ",TST,0"), Lines_{"$V2,ACK,TST,0"});
    EXPECT_EQ(Say(r, std::string("$V2,") + kToken + ",TST,OFF"), Lines_{"$V2,ACK,TST,OFF"});
    EXPECT_EQ(Say(r, "$V2,PING"), Lines_{"$V2,PONG,0,1,V3+"});

    // The simulator took its configuration by value, so leaving test mode in r did not change c,
    // and testMode is still 1 for this second recorder.
    c.refuseTestModeExit = true;
    RecorderSim stuck(c, kToken);
    EXPECT_EQ(Say(stuck, std::string("$V2,") + kToken + ",TST,0"), Lines_{"$V2,NAK,TST,0"});
    EXPECT_EQ(Say(stuck, "$V2,PING"), Lines_{"$V2,PONG,1,1,V3+"});
}

// The acknowledgement must go out at the old speed, because the host is still listening at that
// speed until it has read it. The new speed applies to what is queued after it.
TEST(RecorderSimSpeed, AcknowledgesAtTheOldSpeedThenSwitches) {
    TestClock clock;
    RecorderSimConfig c;
    c.pacing = true;
    RecorderSim r(c, kToken, clock.Fn());
    std::vector<unsigned> told;
    r.SetBaudListener([&](unsigned b) { told.push_back(b); });
    EXPECT_EQ(r.Baud(), 115200u);
    r.Feed("$V2,COM,2000000\r\n");
    // The speed reported has already changed although the acknowledgement is still waiting in the
    // queue. The listener ran during Feed, so the list is filled by the time Feed returns.
    EXPECT_EQ(r.Baud(), 2000000u);
    EXPECT_EQ(told, std::vector<unsigned>{2000000u});
    // "$V2,ACK,COM,2000000\r" is 20 bytes: 11.52 bytes per ms at 115200.
    EXPECT_EQ(r.TakeOutput(), "");
    // After 1 ms only the 11 whole bytes of 11.52 are released, which cuts the line after "COM".
    // After 2 ms 23 would be allowed, more than the 9 that are left.
    clock.now += 1;
    EXPECT_EQ(r.TakeOutput(), "$V2,ACK,COM");
    clock.now += 1;
    EXPECT_EQ(r.TakeOutput(), ",2000000\r");
    // The next reply goes at 200 bytes per ms.
    r.Feed("$V2,PING\r");
    // Nothing is due in the same millisecond as the request. One millisecond later 200 bytes may
    // go, so the 17 bytes of the PONG arrive together.
    EXPECT_EQ(r.TakeOutput(), "");
    clock.now += 1;
    EXPECT_EQ(r.TakeOutput(), "$V2,PONG,0,1,V3+\r");
}

TEST(RecorderSimReset, GuardTokenResetsTheRecorder) {
    RecorderSimConfig c;
    c.startLocked = true;
    // Must differ from the default PIN. With the default one the recorder would not lock, and the
    // last check of this test would fail.
    c.pin = "1234";
    RecorderSim r(c, kToken);
    // Opens the recorder so that the commands below are answered. The reset later returns it to
    // the locked state it started in.
    r.SetLocked(false);
    Say(r, "$V2,COM,1000000");
    Say(r, "$V2,REC,ON");
    EXPECT_TRUE(r.IsRecording());
    EXPECT_TRUE(Say(r, "$V2,GUARD0,RST").empty());
    EXPECT_EQ(r.ResetCount(), 0);
    // The right token gets no reply either, so the two RST lines look alike on the wire. The reset
    // count and the state that was put back tell them apart.
    EXPECT_TRUE(Say(r, std::string("$V2,") + kToken + ",RST").empty());
    EXPECT_EQ(r.ResetCount(), 1);
    EXPECT_EQ(r.Baud(), 115200u);
    EXPECT_FALSE(r.IsRecording());
    EXPECT_TRUE(r.IsLocked());
}

TEST(RecorderSimPin, ChallengeResponseUnlocks) {
    // A challenge of 3, 3, 7, 1, 4 orders the digits 3, 7, 1, 4, 0, 2, 5, 6, 8, 9;
    // with a table whose entry [p][q] is p the response spells the ordering.
    std::string rowDigits;
    // Each row repeats its own number ten times, 100 digits in all. The response then shows which
    // ordering digits the index picked, and the PIN digits have no influence on it.
    for (int p = 0; p < 10; ++p) rowDigits += std::string(10, static_cast<char>('0' + p));
    EXPECT_EQ(RecorderSim::PinResponse("33714", "0123", "5555", rowDigits), "3714");
    EXPECT_EQ(RecorderSim::PinResponse("33714", "4567", "5555", rowDigits), "0256");
    EXPECT_EQ(RecorderSim::PinResponse("33714", "9999", "0000", rowDigits), "9999");

    RecorderSimConfig c;
    // With no password id configured, the serial as five digits becomes the challenge text, so the
    // ordering worked out above applies here too.
    c.serial = 33714;
    c.startLocked = true;
    c.pin = "2468";
    c.pinDigitTable = rowDigits;
    RecorderSim r(c, kToken);
    ASSERT_TRUE(r.IsLocked());
    const std::vector<std::string> challenge = Say(r, "$V2,PING");
    ASSERT_EQ(challenge.size(), 1u);
    // The match holds iterators into challenge[0] rather than copies, so that vector must stay
    // alive and unchanged while m is used. Without a match m is empty, and the size check below
    // stops the test before m[1] is read.
    const std::smatch m = [&] {
        std::smatch mm;
        std::regex_match(challenge[0], mm, std::regex(R"(\$V2,PASSWORD,33714,(\d{4}))"));
        return mm;
    }();
    ASSERT_EQ(m.size(), 2u) << challenge[0];
    const std::string index = m[1];
    // Other commands go unanswered while locked.
    EXPECT_TRUE(Say(r, "$V2,VER").empty());
    const std::string right = RecorderSim::PinResponse("33714", index, "2468", rowDigits);
    // Picks a response that is sure to differ from the right one, even when the right one happens
    // to be "0000".
    const std::string wrong = right == "0000" ? "1111" : "0000";
    EXPECT_EQ(Say(r, "$V2,PIN," + wrong), std::vector<std::string>{"$V2,NAK,PIN"});
    // A wrong answer draws a new challenge.
    const std::vector<std::string> second = Say(r, "$V2,PING");
    ASSERT_EQ(second.size(), 1u);
    // The index is the last four characters of the PASSWORD line. A response worked out from the
    // earlier index would no longer fit, so it has to be read again.
    const std::string index2 = second[0].substr(second[0].size() - 4);
    EXPECT_NE(index2, index);
    EXPECT_EQ(Say(r, "$V2,PIN," + RecorderSim::PinResponse("33714", index2, "2468", rowDigits)),
              std::vector<std::string>{"$V2,ACK,PIN"});
    EXPECT_FALSE(r.IsLocked());
    EXPECT_EQ(Say(r, "$V2,PING"), std::vector<std::string>{"$V2,PONG,0,1,V3+"});
    // Changing the PIN back to the default one.
    EXPECT_EQ(Say(r, "$V2,PWD,2468,6193"), std::vector<std::string>{"$V2,ACK,PWD,6193"});
    EXPECT_EQ(r.Config().pin, "6193");
}

// The configured PIN equals the default one here, and that overrides startLocked. A test that
// wants a locked recorder has to set another PIN.
TEST(RecorderSimPin, DefaultPinNeverLocks) {
    RecorderSimConfig c;
    c.startLocked = true;
    RecorderSim r(c, kToken);
    EXPECT_FALSE(r.IsLocked());
}

using Replies = std::vector<std::string>;

// An accepted change echoes the new PIN, while a refusal carries none. The old PIN is checked
// against the current one, so the same probe line passes at first and fails after the change.
TEST(RecorderSimPin, ProbeAndChangeOfThePin) {
    RecorderSimConfig c;
    RecorderSim r(c, kToken);
    // The default PIN stands: the probe with it twice is accepted.
    EXPECT_EQ(Say(r, "$V2,PWD,6193,6193"), Replies{"$V2,ACK,PWD,6193"});
    EXPECT_EQ(Say(r, "$V2,PWD,6193,2468"), Replies{"$V2,ACK,PWD,2468"});
    // Now the probe is refused, and so is a wrong old PIN or a malformed one.
    EXPECT_EQ(Say(r, "$V2,PWD,6193,6193"), Replies{"$V2,NAK,PWD"});
    EXPECT_EQ(Say(r, "$V2,PWD,1111,2222"), Replies{"$V2,NAK,PWD"});
    EXPECT_EQ(Say(r, "$V2,PWD,2468,12a4"), Replies{"$V2,NAK,PWD"});
    // The refused lines have not touched the PIN, which is why the change below still gives 2468
    // as the old one.
    EXPECT_EQ(r.Config().pin, "2468");
    EXPECT_EQ(Say(r, "$V2,PWD,2468,6193"), Replies{"$V2,ACK,PWD,6193"});
}

TEST(RecorderSimTimer, ListsSetsAndClearsTheProgramme) {
    RecorderSimConfig c;
    // Slot 2 stands before slot 0 on purpose: the listing must come back in slot order, not in the
    // order of the configuration.
    c.timerSlots = {{2, "20240601", "083000", 3600}, {0, "20240517", "100000", 7503}};
    RecorderSim r(c, kToken);
    EXPECT_EQ(Say(r, "$V2,TMR,PGM"), (Replies{"$V2,ACK,TMR,PGM,START", "$V2,MSG,TMR,PGM,0,20240517,100000,7503",
                                              "$V2,MSG,TMR,PGM,2,20240601,083000,3600", "$V2,MSG,TMR,PGM,END"}));
    EXPECT_EQ(Say(r, "$V2,TMR,PGM,1,20250101,235959,60"), Replies{"$V2,ACK,TMR,PGM,1,20250101,235959,60"});
    EXPECT_EQ(Say(r, "$V2,TMR,PGM,0,20000101,000000,0"), Replies{"$V2,ACK,TMR,PGM,0,20000101,000000,0"});
    EXPECT_EQ(Say(r, "$V2,TMR,PGM"), (Replies{"$V2,ACK,TMR,PGM,START", "$V2,MSG,TMR,PGM,1,20250101,235959,60",
                                              "$V2,MSG,TMR,PGM,2,20240601,083000,3600", "$V2,MSG,TMR,PGM,END"}));
    // Slots beyond the recorder's, dates and times that name no moment, signed durations.
    for (const char* bad : {"$V2,TMR,PGM,19,20250101,000000,1", "$V2,TMR,PGM,1,20251301,000000,1",
                            "$V2,TMR,PGM,1,20250101,246000,1", "$V2,TMR,PGM,1,20250101,000000,-1",
                            "$V2,TMR,PGM,1,2025011,000000,1"})
        EXPECT_EQ(Say(r, bad), Replies{"$V2,NAK,TMR,PGM"}) << bad;
    // Slot 1 was added and slot 0 cleared, leaving 1 and 2. None of the refused lines stored
    // anything. With 19 slots the highest number is 18, so 19 is the first one out of range.
    EXPECT_EQ(r.Config().timerSlots.size(), 2u);
}

// Besides PING and the line that switches it off, a recorder in timer mode is silent: LST gets
// neither a listing nor a NAK.
TEST(RecorderSimTimer, TimerModeAnswersPingsWithTimerUntilSwitchedOff) {
    RecorderSimConfig c;
    RecorderSim r(c, kToken);
    EXPECT_EQ(Say(r, "$V2,TMR,ON"), Replies{"$V2,ACK,TMR,ON"});
    EXPECT_TRUE(r.InTimerMode());
    EXPECT_EQ(Say(r, "$V2,PING"), Replies{"$V2,TIMER"});
    EXPECT_TRUE(Say(r, "$V2,LST").empty());
    EXPECT_EQ(Say(r, "$V2,TMR,OFF"), Replies{"$V2,ACK,TMR,OFF"});
    EXPECT_EQ(Say(r, "$V2,PING"), Replies{"$V2,PONG,0,1,V3+"});
}

TEST(RecorderSimFaults, CommandsLeftUnansweredOrRefused) {
    RecorderSimConfig c;
    c.extraTimerLines = {"$V2,MSG,TMR,PGM,99,20240101,000000,1"};
    // The trailing commas matter because a fault matches the beginning of the command text. "TYP,"
    // hits a line that sets values but not the bare query "TYP", and "TMR,PGM," spares the listing
    // request. The second fault is used up after one line.
    c.lineFaults = {{"TYP,", sim::LineFault::Kind::Nak, -1}, {"TMR,PGM,", sim::LineFault::Kind::Silent, 1}};
    RecorderSim r(c, kToken);
    EXPECT_EQ(Say(r, "$V2,TYP,8000,4,1,OFF,0"), Replies{"$V2,NAK,TYP"});
    EXPECT_EQ(Say(r, "$V2,TYP"), Replies{"$V2,ACK,TYP,8000,8,1,OFF,0"});
    // The first set line goes unanswered, the next is taken.
    EXPECT_TRUE(Say(r, "$V2,TMR,PGM,1,20250101,000000,60").empty());
    EXPECT_EQ(Say(r, "$V2,TMR,PGM,1,20250101,000000,60"), Replies{"$V2,ACK,TMR,PGM,1,20250101,000000,60"});
    // The slot stands here once, from the repeated line. The extra line is appended unchecked,
    // although its slot number 99 is beyond those the recorder would store.
    EXPECT_EQ(Say(r, "$V2,TMR,PGM"), (Replies{"$V2,ACK,TMR,PGM,START", "$V2,MSG,TMR,PGM,1,20250101,000000,60",
                                              "$V2,MSG,TMR,PGM,99,20240101,000000,1", "$V2,MSG,TMR,PGM,END"}));
    // Replaces the earlier faults. Without a comma "TMR" also covers "TMR,ON", and being refused,
    // the line must not switch timer mode on.
    r.SetLineFaults({{"TMR", sim::LineFault::Kind::Nak, -1}});
    EXPECT_EQ(Say(r, "$V2,TMR,ON"), Replies{"$V2,NAK,TMR,ON"});
    EXPECT_FALSE(r.InTimerMode());
}

// Gives the transfer tests a recorder on a hand-moved clock. A test asks for pages with Say and
// then draws the blocks one by one with Pull.
class RecorderSimDownload : public ::testing::Test {
protected:
    RecorderSimDownload() : r(TwoRecordings(), kToken, clock.Fn()) {}
    // A pull is a single byte without a CR. It acts at once, unlike a command line, which waits
    // for its end.
    std::string Pull(char b) { return sim::Exchange(r, std::string(1, b)); }
    // Must stay declared before the recorder. Members are built in this order and destroyed in
    // reverse, and the recorder's time source reads this object.
    TestClock clock;
    RecorderSim r;
};

TEST_F(RecorderSimDownload, NextRepeatAndEnd) {
    // The fields are recording, first page, last page (included) and pages per block. Pages 2 to
    // 12 are 11 pages, so the blocks are 2 to 5, 6 to 9 and a short one of 10 to 12.
    EXPECT_EQ(Say(r, "$V2,DNL,3,2,12,4"), std::vector<std::string>{"$V2,ACK,DNL,3,2,12,4"});
    EXPECT_TRUE(r.TransferActive());
    const std::string first = Pull('N');
    EXPECT_EQ(first, Pages(r, 0, 2, 4));
    EXPECT_EQ(Pull('R'), first);
    EXPECT_EQ(Pull('N'), Pages(r, 0, 6, 4));
    EXPECT_EQ(Pull('N'), Pages(r, 0, 10, 3));  // the last block is short
    // A repeat sends the block last sent and does not move on, so the following 'N' finds nothing
    // left and brings the END line.
    EXPECT_EQ(Pull('R'), Pages(r, 0, 10, 3));
    EXPECT_EQ(Pull('N'), "$V2,MSG,DNL,END,3\r");
    EXPECT_FALSE(r.TransferActive());
    // The next request works as before; the pages carry the recording's trailer.
    EXPECT_EQ(Say(r, "$V2,DNL,3,19,19,1"), std::vector<std::string>{"$V2,ACK,DNL,3,19,19,1"});
    const std::string last = Pull('N');
    ASSERT_EQ(last.size(), kPageSize);
    recordings::RecordingPage page;
    std::memcpy(page.data(), last.data(), kPageSize);
    const auto trailer = recordings::PageTrailer::Read(page);
    EXPECT_EQ(trailer.recordingNumber, 3);
    EXPECT_EQ(trailer.serial, 1234);
    // The sequence in the trailer equals the page index for this recording, whose last page is 19.
    EXPECT_EQ(trailer.sequence, 19u);
    EXPECT_EQ(trailer.model, 37);
    EXPECT_EQ(trailer.startTime, recordings::PackedDateTime::Make(2024, 5, 17, 10, 20, 30));
    EXPECT_EQ(recordings::CheckPageSums(page), 0u);
    std::vector<sim::TranscriptEntry> t = r.Transcript();
    ASSERT_FALSE(t.empty());
    EXPECT_EQ(t.back().kind, sim::TranscriptEntry::Kind::Block);
    EXPECT_EQ(t.back().text, "19-19");
}

TEST_F(RecorderSimDownload, AddressesStartAtTheListedFirstPage) {
    // Address 1003 less the listed first address 1000 gives page index 3, so this asks for pages 3
    // and 4. The block size of 8 is just an upper limit. Below, 1005 lies past the last address,
    // 1004, and the whole request is refused.
    EXPECT_EQ(Say(r, "$V2,DNL,9,1003,1004,8"), std::vector<std::string>{"$V2,ACK,DNL,9,1003,1004,8"});
    EXPECT_EQ(Pull('N'), Pages(r, 1, 3, 2));
    EXPECT_EQ(Pull('N'), "$V2,MSG,DNL,END,9\r");
    EXPECT_EQ(Say(r, "$V2,DNL,9,1004,1005,1"), std::vector<std::string>{"$V2,NAK,DNL,9"});
}

TEST_F(RecorderSimDownload, CancelEndsTheTransfer) {
    Say(r, "$V2,DNL,3,0,19,8");
    Pull('N');
    EXPECT_EQ(Pull('C'), "$V2,MSG,DNL,CANCEL,3\r");
    EXPECT_FALSE(r.TransferActive());
    // A cancel repeated after the confirmation is confirmed again; other pulls are ignored.
    EXPECT_EQ(Pull('C'), "$V2,MSG,DNL,CANCEL,3\r");
    EXPECT_EQ(Pull('N'), "");
}

TEST_F(RecorderSimDownload, PullTimeoutEndsWithTimeoutLine) {
    Say(r, "$V2,DNL,3,0,19,8");
    Pull('N');
    clock.now += 29999;
    // TakeOutput runs the time-outs itself, so no Tick is needed. The default limit is 30000 ms
    // after the last pull byte: at 29999 the transfer still stands, one millisecond later it ends.
    EXPECT_EQ(r.TakeOutput(), "");
    clock.now += 1;
    EXPECT_EQ(r.TakeOutput(), "$V2,MSG,DNL,TIMEOUT,3\r");
    EXPECT_FALSE(r.TransferActive());
}

TEST_F(RecorderSimDownload, PacedBlocksTakeTheirTime) {
    RecorderSimConfig c = TwoRecordings();
    c.pacing = true;
    RecorderSim paced(c, kToken, clock.Fn());
    paced.Feed("$V2,COM,1000000\r");
    clock.now += 10;
    // The COM acknowledgement still leaves at 115200, where its 20 bytes need about 2 ms. Waiting
    // 10 ms empties the queue, so that the block below is timed by itself.
    paced.TakeOutput();
    paced.Feed("$V2,DNL,3,0,9,10\r");
    clock.now += 10;
    paced.TakeOutput();
    paced.Feed("N");
    // 5280 bytes at 100 bytes per ms.
    clock.now += 52;
    // After 52 ms 5200 of the 5280 bytes have left. The remaining 80 need less than one further
    // millisecond.
    EXPECT_EQ(paced.TakeOutput().size(), 5200u);
    clock.now += 1;
    EXPECT_EQ(paced.TakeOutput().size(), 80u);
    EXPECT_EQ(paced.PendingOutput(), 0u);
}

TEST_F(RecorderSimDownload, CorruptPageOnceThenClean) {
    DownloadFaults f;
    // Blocks of four pages put page 5 second in the second block (4 to 7). The first block must be
    // good, and the pages around the bad one must be untouched. The fault is spent after one
    // sending, so the repeat is whole.
    f.corruptPageOnce = 5;
    r.SetFaults(f);
    Say(r, "$V2,DNL,3,0,19,4");
    EXPECT_TRUE(BlockPagesGood(Pull('N')));
    const std::string bad = Pull('N');
    EXPECT_FALSE(BlockPagesGood(bad));
    EXPECT_EQ(bad.substr(0, kPageSize), Pages(r, 0, 4, 1));           // page 4 intact
    EXPECT_EQ(bad.substr(2 * kPageSize), Pages(r, 0, 6, 2));          // pages 6 and 7 intact
    EXPECT_EQ(Pull('R'), Pages(r, 0, 4, 4));
}

TEST_F(RecorderSimDownload, CorruptPageAlways) {
    DownloadFaults f;
    f.corruptPageAlways = 0;
    r.SetFaults(f);
    Say(r, "$V2,DNL,3,0,0,1");
    for (int i = 0; i < 3; ++i) EXPECT_FALSE(BlockPagesGood(Pull(i == 0 ? 'N' : 'R')));
}

TEST_F(RecorderSimDownload, LostPullIsIgnoredOnce) {
    DownloadFaults f;
    // Blocks count from 0, so this loses the second 'N'. The position does not move on with the
    // lost pull: 'R' still brings pages 0 to 7, and the next 'N' brings 8 to 15.
    f.losePullForBlock = 1;
    r.SetFaults(f);
    Say(r, "$V2,DNL,3,0,19,8");
    EXPECT_EQ(Pull('N'), Pages(r, 0, 0, 8));
    EXPECT_EQ(Pull('N'), "");
    // The host's repeat after its time-out brings the previous block again.
    EXPECT_EQ(Pull('R'), Pages(r, 0, 0, 8));
    EXPECT_EQ(Pull('N'), Pages(r, 0, 8, 8));
}

TEST_F(RecorderSimDownload, SilenceFromABlock) {
    DownloadFaults f;
    f.silentFromBlock = 1;
    r.SetFaults(f);
    Say(r, "$V2,DNL,3,0,19,8");
    EXPECT_EQ(Pull('N').size(), 8 * kPageSize);
    EXPECT_EQ(Pull('N'), "");
    // Silence also covers repeats, even of block 0, which was sent before the silence began.
    EXPECT_EQ(Pull('R'), "");
    EXPECT_EQ(Pull('C'), "$V2,MSG,DNL,CANCEL,3\r");

    f.silenceIgnoresCancel = true;
    // Setting the faults starts the block count again, so the first block of the new transfer is
    // number 0 and still arrives.
    r.SetFaults(f);
    Say(r, "$V2,DNL,3,0,19,8");
    EXPECT_EQ(Pull('N').size(), 8 * kPageSize);
    for (char b : {'N', 'R', 'C', 'C', 'C'}) EXPECT_EQ(Pull(b), "");
}

TEST_F(RecorderSimDownload, HangUpAfterAPage) {
    DownloadFaults f;
    // Page 9 lies in the second block, 8 to 15. That block goes out whole, pages after the ninth
    // included, before the link drops. The hang-up ends the transfer, and the recorder stays
    // unreachable until the link is connected again.
    f.hangUpAfterPage = 9;
    r.SetFaults(f);
    sim::InProcessLink link(r);
    EXPECT_EQ(Lines(link.Exchange("$V2,DNL,3,0,19,8\r\n")), std::vector<std::string>{"$V2,ACK,DNL,3,0,19,8"});
    EXPECT_EQ(link.Exchange("N").size(), 8 * kPageSize);
    EXPECT_FALSE(link.HungUp());
    EXPECT_EQ(link.Exchange("N"), Pages(r, 0, 8, 8));
    EXPECT_TRUE(link.HungUp());
    EXPECT_FALSE(r.TransferActive());
    EXPECT_EQ(link.Exchange("$V2,PING\r\n"), "");
    link.Reconnect();
    EXPECT_EQ(link.Exchange("$V2,PING\r\n"), "$V2,PONG,0,1,V3+\r");
}

TEST_F(RecorderSimDownload, CorruptPageVaryingIsBadDifferentlyEachTime) {
    DownloadFaults f;
    f.corruptPageVarying = 2;
    r.SetFaults(f);
    Say(r, "$V2,DNL,3,0,3,4");
    std::string last = Pull('N');
    for (int i = 0; i < 300; ++i) {
        const std::string again = Pull('R');
        ASSERT_FALSE(BlockPagesGood(again));
        // Compares with the sending just before, so two bad copies in a row are never equal. A
        // host that accepts a page once it has read the same bytes twice would not be fooled by
        // this fault.
        EXPECT_NE(again, last) << i;
        EXPECT_EQ(again.substr(0, 2 * kPageSize), Pages(r, 0, 0, 2));
        last = again;
    }
}

TEST_F(RecorderSimDownload, RequestFaults) {
    DownloadFaults f;
    // Counts downloads and previews together, so the SMP line is the second request and gets the
    // NAK. The third is accepted again, although the first transfer was neither pulled to its end
    // nor cancelled.
    f.refuseRequest = 2;
    r.SetFaults(f);
    EXPECT_EQ(Say(r, "$V2,DNL,3,0,3,4"), std::vector<std::string>{"$V2,ACK,DNL,3,0,3,4"});
    EXPECT_EQ(Say(r, "$V2,SMP,3,5,4"), std::vector<std::string>{"$V2,NAK,SMP,3"});
    EXPECT_EQ(Say(r, "$V2,DNL,3,0,3,4"), std::vector<std::string>{"$V2,ACK,DNL,3,0,3,4"});
    // A lost acknowledgement: the transfer runs all the same.
    f = {};
    f.loseAcknowledgement = true;
    r.SetFaults(f);
    EXPECT_TRUE(Say(r, "$V2,DNL,3,0,3,4").empty());
    EXPECT_EQ(Pull('N'), Pages(r, 0, 0, 4));
}

TEST_F(RecorderSimDownload, OverfullAndShortBlocks) {
    DownloadFaults f;
    f.overfullBlocks = 2;
    r.SetFaults(f);
    Say(r, "$V2,DNL,3,0,19,4");
    EXPECT_EQ(Pull('N'), Pages(r, 0, 0, 4) + std::string(1, '\0'));
    // The repeat uses up the second overfull block. The extra byte is a zero after the last page,
    // and the 'N' that follows is of normal length again.
    EXPECT_EQ(Pull('R'), Pages(r, 0, 0, 4) + std::string(1, '\0'));
    EXPECT_EQ(Pull('N'), Pages(r, 0, 4, 4));
    f = {};
    f.cutBlocksShort = true;
    r.SetFaults(f);
    // Half of a four-page block is exactly two pages. The transfer carries on across the change of
    // faults, and once they are cleared 'R' delivers the same block complete.
    EXPECT_EQ(Pull('N'), Pages(r, 0, 8, 4).substr(0, 2 * kPageSize));
    r.SetFaults({});
    EXPECT_EQ(Pull('R'), Pages(r, 0, 8, 4));
}

TEST_F(RecorderSimDownload, RecordingsCanBeReplaced) {
    Say(r, "$V2,DNL,3,0,19,4");
    // Ends the running transfer and drops the old pages, so index 0 now means recording 6 with its
    // 7 pages. Number 3 is unknown from here on.
    r.SetRecordings({Recording(6, 8000, 8, 1, 7, 37)});
    EXPECT_FALSE(r.TransferActive());
    EXPECT_EQ(r.Fixture(0).pages.size(), 7u);
    EXPECT_EQ(Say(r, "$V2,DNL,3,0,3,4"), std::vector<std::string>{"$V2,NAK,DNL,3"});
    EXPECT_EQ(Say(r, "$V2,DNL,6,0,6,8"), std::vector<std::string>{"$V2,ACK,DNL,6,0,6,8"});
    EXPECT_EQ(Pull('N'), Pages(r, 0, 0, 7));
}

TEST_F(RecorderSimDownload, PreviewSendsTheAskedPagesInBlocks) {
    RecorderSimConfig c;
    c.recordings.push_back(Recording(4, 8000, 4, 1, 120, 4));
    c.recordings.push_back(Recording(5, 8000, 8, 1, 1000, 37));
    RecorderSim p(c, kToken, clock.Fn());
    EXPECT_EQ(Say(p, "$V2,SMP,4,120,32"), std::vector<std::string>{"$V2,ACK,SMP,4,120,32"});
    // The 120 pages asked for come in blocks of 32, three full ones and a rest of 24.
    for (uint32_t n : {32u, 32u, 32u, 24u}) EXPECT_EQ(sim::Exchange(p, "N").size(), n * kPageSize);
    EXPECT_EQ(sim::Exchange(p, "N"), "$V2,MSG,SMP,END,4\r");
    // A long recording: 300 pages spread over it.
    EXPECT_EQ(Say(p, "$V2,SMP,5,300,224"), std::vector<std::string>{"$V2,ACK,SMP,5,300,224"});
    const std::string block = sim::Exchange(p, "N");
    ASSERT_EQ(block.size(), 224 * kPageSize);
    // With 300 of 1000 pages asked for, the step is a little over 3: the second page sent is 1 *
    // 1000 / 300, rounded down to 3.
    EXPECT_EQ(block.substr(kPageSize, kPageSize), PageBytes(p.Fixture(1).pages[3]));
    EXPECT_EQ(sim::Exchange(p, "C"), "$V2,MSG,SMP,CANCEL,5\r");
}

TEST(RecorderSimUnsolicited, LinesGoOutAsQueued) {
    RecorderSim r(RecorderSimConfig{}, kToken);
    r.SendUnsolicited("$V2,MSG,BUSY");
    // The line leaves without any input from the host, and the CR is added by the simulator.
    EXPECT_EQ(r.TakeOutput(), "$V2,MSG,BUSY\r");
}

TEST(RecorderSimSettings, WritesTheMappingAndFolders) {
    const std::string dir = ::testing::TempDir();
    const std::string ini = dir + "/sim-settings-test.ini";
    platform::ProfileFile seed(ini);
    // A setting that was there beforehand. Finding it again at the end shows that writing the
    // simulator's settings keeps the rest of the file.
    seed.SetString("Options", "Baud", "115200");
    ASSERT_TRUE(seed.Save());
    ASSERT_TRUE(sim::WriteSimulatorSettings(ini, "/dev/pts/77", dir + "/dl", dir + "/wav"));
    // A second object loads the file anew, so the checks see what was written to disk.
    platform::ProfileFile p(ini);
    ASSERT_TRUE(p.Load());
    EXPECT_EQ(p.GetString("COM Ports", "COM1"), "/dev/pts/77");
    EXPECT_EQ(p.GetInt("Options", "Port", 0), 1);
    EXPECT_EQ(p.GetString("Options", "DownloadFolder"), dir + "/dl");
    EXPECT_EQ(p.GetString("Options", "DecryptFolder"), dir + "/wav");
    EXPECT_EQ(p.GetInt("Options", "Baud", 0), 115200);
}

using sim::ReadUntil;

TEST(RecorderSimPty, PingOverAPseudoTerminal) {
    RecorderSim r(TwoRecordings(), kToken);
    // The runner feeds the recorder from its own side while the test works the port. It is
    // declared after the recorder and so is destroyed first.
    sim::PtyDeviceRunner runner(r);
    ASSERT_TRUE(runner.Start());
    ASSERT_FALSE(runner.DevicePath().empty());

    platform::SerialPort port;
    ASSERT_EQ(port.Open(runner.DevicePath()), 0);
    ASSERT_EQ(port.Configure(115200), 0);
    // As the host writes: a byte at a time.
    for (char c : std::string("$V2,PING\r\n")) {
        ASSERT_EQ(port.Write(&c, 1, 500).bytes, 1u);
        std::this_thread::sleep_for(std::chrono::milliseconds(2));
    }
    EXPECT_EQ(ReadUntil(port, "\r"), "$V2,PONG,0,1,V3+\r");

    // A whole block goes through.
    const std::string req = "$V2,DNL,3,0,19,16\r\n";
    ASSERT_EQ(port.Write(req.data(), req.size(), 500).bytes, req.size());
    EXPECT_EQ(ReadUntil(port, "\r"), "$V2,ACK,DNL,3,0,19,16\r");
    ASSERT_EQ(port.Write("N", 1, 500).bytes, 1u);
    std::string block;
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(3);
    char buf[4096];
    // A read waits at most 50 ms and may bring part of the block or nothing. The loop gathers
    // pieces until 16 pages are there or 3 seconds are over, and a block that stays short then
    // fails the comparison.
    while (block.size() < 16 * kPageSize && std::chrono::steady_clock::now() < deadline)
        block.append(buf, port.Read(buf, sizeof buf, 50).bytes);
    EXPECT_EQ(block, Pages(r, 0, 0, 16));

    // Hang up: the program's port sees the device go; a new link comes back.
    runner.HangUp();
    EXPECT_FALSE(runner.IsConnected());
    // The program's side learns of the hang-up as a lost port, not as a time-out. The old port has
    // to be closed before a new link is opened.
    EXPECT_EQ(port.WaitReadable(1000), platform::SerialWait::Lost);
    port.Close();
    std::string told;
    // Set before the link comes back, so that the listener hears the path. The device path is
    // asked for again below, because the new link need not have the old name.
    runner.SetPathListener([&](const std::string& path) { told = path; });
    ASSERT_TRUE(runner.ComeBack());
    EXPECT_EQ(told, runner.DevicePath());
    ASSERT_EQ(port.Open(runner.DevicePath()), 0);
    ASSERT_EQ(port.Configure(115200), 0);
    ASSERT_EQ(port.Write("$V2,VER\r\n", 9, 500).bytes, 9u);
    EXPECT_EQ(ReadUntil(port, "\r"), "$V2,ACK,VER,V3 0.018,20100301,1200\r");
    port.Close();
    runner.Stop();
    EXPECT_FALSE(runner.IsRunning());
}

TEST(RecorderSimPty, HangUpFaultDropsTheLinkAfterTheBlock) {
    RecorderSim r(TwoRecordings(), kToken);
    DownloadFaults f;
    // Page 1 is in the middle of the first block of four. Pages 2 and 3 must still reach the host
    // before the port is lost.
    f.hangUpAfterPage = 1;
    r.SetFaults(f);
    sim::PtyDeviceRunner runner(r);
    ASSERT_TRUE(runner.Start());
    platform::SerialPort port;
    ASSERT_EQ(port.Open(runner.DevicePath()), 0);
    ASSERT_EQ(port.Configure(115200), 0);
    const std::string req = "$V2,DNL,3,0,19,4\r\n";
    ASSERT_EQ(port.Write(req.data(), req.size(), 500).bytes, req.size());
    EXPECT_EQ(ReadUntil(port, "\r"), "$V2,ACK,DNL,3,0,19,4\r");
    ASSERT_EQ(port.Write("N", 1, 500).bytes, 1u);
    std::string block;
    bool lost = false;
    char buf[4096];
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(3);
    while (!lost && std::chrono::steady_clock::now() < deadline) {
        const platform::SerialIo io = port.Read(buf, sizeof buf, 50);
        // The bytes are kept before the loss is looked at, so data handed over by the same read
        // that reports the loss still counts. The loop ends on the loss rather than on the size,
        // which lets surplus bytes show up in the comparison.
        block.append(buf, io.bytes);
        lost = io.lost;
    }
    EXPECT_EQ(block, Pages(r, 0, 0, 4));
    EXPECT_TRUE(lost);
    EXPECT_FALSE(runner.IsConnected());
}

}  // namespace
