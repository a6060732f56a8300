// The DX10 runs against the simulated module on its recorder, with the main
// window's part played by the stand-in: wake-up, read and write runs,
// validation, statuses, the awake window, profiles and the log.
#include "integrations/dx10/DX10Session.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <fstream>

#include "language/ids.h"
#include "platform/Format.h"
#include "platform/ProfileFile.h"
#include "platform/Prompt.h"
#include "platform/StringTable.h"
#include "platform/VirtualClock.h"
#include "tests/integrations/dx10/DX10TestHost.h"
#include "tests/integrations/support/HostStandIn.h"
#include "tests/sim/PtyDeviceRunner.h"
#include "tests/sim/dx10/DX10Sim.h"

namespace {

namespace fs = std::filesystem;
using integrations::DX10Session;
using testsupport::DX10TestHost;
using testsupport::HostStandIn;

// Runs each test on a virtual clock with scripted prompts and its own profile folder, so timing is
// exact and no real settings are touched.
class DX10SessionTest : public ::testing::Test {
protected:
    void SetUp() override {
        platform::SetClock(&clock);
        platform::SetPrompt(&prompt);
        testsupport::LoadSourceStrings("strings-dx10.xml");
        // Process id and test name together keep tests that run at the same time out of each
        // other's folder.
        folder = fs::temp_directory_path() / ("corvane2-dx10-" + std::to_string(::getpid()) + "-" +
                                               ::testing::UnitTest::GetInstance()->current_test_info()->name());
        fs::remove_all(folder);
        fs::create_directories(folder);
        // The path must be set before `Load`, which then starts from the empty folder.
        platform::SetProfilePath((folder / "Corvane2.ini").string());
        platform::Profile().Load();
    }
    // Releases in the reverse order of `Connect`. The global clock and prompt are uninstalled last
    // because they point at members of this fixture.
    void TearDown() override {
        host.reset();
        link.reset();
        platform::SetClock(nullptr);
        platform::SetPrompt(nullptr);
        fs::remove_all(folder);
    }
    // Builds the chain from simulator to link to host, then initialises the session. The sent
    // record is cleared at the end, so a test sees only the traffic it causes.
    void Connect(sim::DX10SimConfig config = {}) {
        device = std::make_unique<sim::DX10Sim>(config, [this] { return clock.NowMs(); });
        link = std::make_unique<HostStandIn>(*device);
        host = std::make_unique<DX10TestHost>(*link);
        S().Init();
        link->ClearSent();
    }
    DX10Session& S() { return host->Session(); }
    std::string& Text(int id) { return S().Control(id).text; }
    // Sets the box only. Validation follows when the test calls `OnCheck` or `OnWrite`.
    void Check(int id, bool on = true) { S().Control(id).checked = on; }
    // Returns false if the run is still active at the limit, so callers assert on it rather than
    // go on with half a run.
    bool RunDone(uint64_t limitMs = 60000) {
        return link->RunUntil([&] { return !S().IsRunActive(); }, limitMs);
    }
    // The codes of the lines sent, in order.
    std::vector<int> SentCodes() const {
        std::vector<int> codes;
        // Skipping the leading star lets `stoi` read up to the `#`: `*51#0123#` gives 51.
        for (const std::string& l : link->SentLines()) codes.push_back(std::stoi(l.substr(1)));
        return codes;
    }
    size_t Count(const std::string& text) const {
        size_t n = 0;
        // The search resumes one character after each hit, so overlapping matches count too.
        for (size_t at = link->Log().find(text); at != std::string::npos; at = link->Log().find(text, at + 1)) ++n;
        return n;
    }
    // Builds the expected log text from the string resources, so the tests do not depend on its
    // wording.
    std::string Logged(uint32_t id, int code) {
        return platform::StrPrintf(platform::LoadFormatString(id, "%d", "%d").c_str(), code);
    }

    // Declared before `device`, whose time callback reads it, so it is destroyed after the
    // simulator.
    platform::VirtualClock clock;
    platform::ScriptedPrompt prompt;
    fs::path folder;
    std::unique_ptr<sim::DX10Sim> device;
    std::unique_ptr<HostStandIn> link;
    std::unique_ptr<DX10TestHost> host;
};

TEST_F(DX10SessionTest, WakeUpSendsAtMostFourStarsThenTheLine) {
    sim::DX10SimConfig config;
    config.starsToWake = 99;  // a module that never wakes
    Connect(config);
    const uint64_t t0 = clock.NowMs();
    S().OnRead();
    // The stars go at 0, 250, 500 and 750 ms and the line at 1000 ms, so 1100 ms just covers the
    // whole sequence.
    link->RunFor(1100);
    const auto& w = link->Writes();
    ASSERT_EQ(w.size(), 5u);
    for (int i = 0; i < 4; ++i) {
        EXPECT_EQ(w[i].bytes, "*");
        EXPECT_EQ(w[i].atMs - t0, 250u * i);
    }
    EXPECT_EQ(w[4].bytes, "*29##\r\n");
    EXPECT_EQ(w[4].atMs - t0, 1000u);
}

TEST_F(DX10SessionTest, AnEchoLetsTheLineGoAtTheNextStep) {
    sim::DX10SimConfig config;
    // The echo at 300 ms falls between two steps. The star due at 250 ms has already gone, and the
    // step at 500 ms sends the line instead of a third star.
    config.echoDelayMs = 300;
    Connect(config);
    const uint64_t t0 = clock.NowMs();
    S().OnRead();
    ASSERT_TRUE(link->RunUntil([&] { return !link->SentLines().empty(); }, 2000));
    const auto& w = link->Writes();
    ASSERT_GE(w.size(), 3u);
    EXPECT_EQ(w[1].bytes, "*");
    EXPECT_EQ(w[1].atMs - t0, 250u);
    EXPECT_EQ(w[2].bytes, "*29##\r\n");
    EXPECT_EQ(w[2].atMs - t0, 500u);
}

TEST_F(DX10SessionTest, ReadRunAsksEveryCodeInOrderAndShowsTheValues) {
    Connect();
    S().OnRead();
    ASSERT_TRUE(RunDone());
    const std::vector<int> expected = {29, 90, 10, 11, 40, 51, 41, 52, 42, 53, 43, 54, 44, 55, 45, 56, 46, 57, 47,
                                       58, 48, 59, 49, 89, 87, 85, 88, 86, 20, 19, 31, 70, 32, 33, 75, 72, 76, 74,
                                       78, 77, 71};
    EXPECT_EQ(SentCodes(), expected);
    // The module needed waking once only: one reply wakes it for the next line.
    EXPECT_EQ(link->Writes().front().bytes, "*");
    EXPECT_EQ(std::count_if(link->Writes().begin(), link->Writes().end(),
                            [](const auto& w) { return w.bytes == "*"; }),
              1);
    EXPECT_EQ(Text(1248), "30071");
    EXPECT_EQ(Text(1251), "01705550001");
    // An empty value from the module is a valid answer and leaves the edit empty.
    EXPECT_EQ(Text(1253), "");
    EXPECT_EQ(Text(1276), "73915");
    EXPECT_EQ(Text(1288), "12");
    EXPECT_TRUE(S().Control(1249).checked);
    EXPECT_EQ(S().Control(1303).index, 1);
    EXPECT_EQ(S().StatusIcon(), ids::IDI_DX10_ACCEPTED);
    // Exactly one acknowledgement for code 51 shows that its reply was handled once.
    EXPECT_EQ(Count(Logged(ids::IDS_DX10_ACKNOWLEDGED, 51)), 1u);
}

TEST_F(DX10SessionTest, WriteRunSendsTheCheckedEntriesAsTheyStoodWhenWriteWasPressed) {
    Connect();
    S().OnRead();
    ASSERT_TRUE(RunDone());
    link->ClearSent();
    // The boxes are checked in the order 1238, 1284, 1236, but the lines expected below follow the
    // table: 10, then 51 and 41, then 20 and 19.
    Check(1238);  // caller 1: ID 51, PIN 41
    Text(1251) = "0044123456";
    Text(1261) = "55555";
    Check(1284);  // gain 20, input 19
    Text(1288) = "19";
    S().Control(1294).index = 1;
    Check(1236);  // caller ID on/off 10
    S().Control(1249).checked = false;
    S().OnCheck();
    EXPECT_TRUE(S().WriteEnabled());
    S().OnWrite();
    // Changes after Write belong to the next write.
    Text(1251) = "999";
    Check(1279);
    ASSERT_TRUE(RunDone());
    EXPECT_EQ(link->SentLines(), (std::vector<std::string>{"*10#0#", "*51#0044123456#", "*41#55555#", "*20#19#",
                                                           "*19#1#"}));
    EXPECT_EQ(device->Value(51).value(), "0044123456");
    EXPECT_EQ(device->Value(41).value(), "55555");
    EXPECT_EQ(device->Value(10).value(), "0");

    link->ClearSent();
    // Clearing the edit first proves that the text seen after the read came from the module and
    // was not left over.
    Text(1251) = "";
    S().OnRead();
    ASSERT_TRUE(RunDone());
    EXPECT_EQ(Text(1251), "0044123456");
    EXPECT_EQ(Text(1288), "19");
    EXPECT_FALSE(S().Control(1249).checked);
}

TEST_F(DX10SessionTest, ValidationBlocksWriteAndMarksTheEdit) {
    Connect();
    // Each row puts one text in one control. The pairs sit on the limits: 19 passes and 20 fails,
    // 300000 passes and 300001 fails, five digits pass while four and six fail. 99999999999 does
    // not fit in 32 bits and must be refused, not wrapped into range. Texts with `#` or a line
    // break would end the command early.
    const struct {
        int entry, control;
        const char* text;
        bool valid;
    } cases[] = {
        {1284, 1288, "19", true},        {1284, 1288, "20", false},     {1284, 1288, "", true},
        {1278, 1281, "1", false},        {1278, 1281, "300000", true},  {1278, 1281, "300001", false},
        {1278, 1281, "99999999999", false},
        {1237, 1260, "1234", false},     {1237, 1260, "12345", true},   {1237, 1260, "123456", false},
        {1238, 1251, "", true},          {1238, 1251, "012345678901234567890123", false},
        {1271, 1276, "123", false},      {1271, 1276, "1234", true},    {1271, 1276, "12345678", true},
        {1272, 1277, "1234567", false},  {1272, 1277, "12345678", true},
        {1315, 1248, "12#3", false},     {1315, 1248, "12\r\n*85", false}, {1315, 1248, "1234", true},
    };
    for (const auto& c : cases) {
        // Unchecks the whole table, so entries from the previous row cannot affect this verdict.
        for (const auto& e : integrations::dx10::CommandTable()) Check(e.checkBox, false);
        Check(c.entry);
        if (c.entry == 1272) Check(1271);
        // Gives the neighbouring edits valid values before the one under test is overwritten, so a
        // refusal can come only from that control.
        Text(1260) = "12345";
        Text(1276) = "1234";
        Text(1277) = "12345678";
        Text(1261) = "12345";
        Text(c.control) = c.text;
        S().OnCheck();
        EXPECT_EQ(S().WriteEnabled(), c.valid) << c.control << " " << c.text;
        EXPECT_EQ(S().Control(c.control).valid, c.valid) << c.control << " " << c.text;
        link->ClearSent();
        // `OnWrite` is called even when Write is disabled, so it has to refuse by itself. The 2000
        // ms wait is longer than the 1000 ms a full wake-up takes.
        S().OnWrite();
        link->RunFor(2000);
        EXPECT_EQ(link->SentLines().empty(), !c.valid) << c.control << " " << c.text;
        if (!c.valid) {
            EXPECT_FALSE(S().WriteEnabled());
            // Not even a wake-up star may go out for refused input.
            EXPECT_TRUE(link->Written().empty());
        }
        // Lets an accepted row's run finish, so it does not overlap the next row.
        link->RunUntil([&] { return !S().IsRunActive(); }, 60000);
    }
}

TEST_F(DX10SessionTest, EmptyCallerIdWritesTheQueryText) {
    Connect();
    Check(1238);
    Text(1251) = "";
    // The same entry also writes code 41, whose edit needs five digits, or validation would block
    // the run.
    Text(1261) = "12345";
    S().OnWrite();
    ASSERT_TRUE(RunDone());
    EXPECT_EQ(link->SentLines().front(), "*51##");
}

TEST_F(DX10SessionTest, StatusesAreLoggedAndTheRunGoesOn) {
    sim::DX10SimConfig config;
    // Sets three kinds of bad answer in one run: 85 is refused as invalid, 20 gets a status the
    // session does not know, and 32 is garbled once and then answered properly.
    config.invalidCodes = {85};
    config.statusOverrides = {{20, "ERR"}};
    config.malformedOnceCodes = {32};
    Connect(config);
    Check(1271);
    Text(1276) = "1234";
    Check(1284);
    Text(1288) = "5";
    Check(1279);
    Text(1282) = "60";
    S().OnWrite();
    ASSERT_TRUE(RunDone());
    // The malformed reply to 32 sent it again; the others were answered once each.
    EXPECT_EQ(SentCodes(), (std::vector<int>{87, 85, 20, 19, 32, 32}));
    EXPECT_EQ(Count(Logged(ids::IDS_DX10_INVALID, 85)), 1u);
    EXPECT_EQ(Count(Logged(ids::IDS_DX10_UNKNOWN_STATUS, 20)), 1u);
    EXPECT_EQ(Count(platform::LoadResString(ids::IDS_DX10_MALFORMED)), 1u);
    EXPECT_EQ(Text(1276), "1234");  // refused values are not shown
    // The module keeps its old value for the refused code, while 32 took its value from the second
    // attempt.
    EXPECT_EQ(device->Value(85).value(), "73915");
    EXPECT_EQ(device->Value(32).value(), "60");
}

TEST_F(DX10SessionTest, RepliesOutsideARunStartNothing) {
    Connect();
    S().OnRead();
    ASSERT_TRUE(RunDone());
    Check(1279);  // checked after the run: only Write may send it
    link->ClearSent();
    // An unasked reply still updates its edit, but must not set off the next line of a run.
    device->SendUnsolicited("*DX,29,55555,ACK");
    link->RunFor(100);
    // Its single line gets a reply too, and that reply must not start sending the checked entry
    // either.
    S().OnCode80();
    link->RunFor(3000);
    EXPECT_EQ(link->SentLines(), std::vector<std::string>{"*80##"});
    EXPECT_EQ(Text(1248), "55555");
    EXPECT_FALSE(S().IsRunActive());
}

TEST_F(DX10SessionTest, ALostReplyEndsTheRunWhenTheModuleSleepsAgain) {
    sim::DX10SimConfig config;
    config.silentCodes = {11};
    Connect(config);
    S().OnRead();
    // At 19 s the run still waits for code 11, the fourth one asked. Two seconds later it has been
    // given up, which places the limit between 19 and 21 s.
    link->RunFor(19000);
    EXPECT_TRUE(S().IsRunActive());
    EXPECT_EQ(S().StatusIcon(), ids::IDI_DX10_PENDING);
    link->RunFor(2000);
    EXPECT_FALSE(S().IsRunActive());
    EXPECT_TRUE(S().IsAsleep());
    EXPECT_EQ(S().StatusIcon(), ids::IDI_DX10_FAILED);
    EXPECT_EQ(Count(platform::LoadResString(ids::IDS_DX10_NO_REPLY)), 1u);
    // The link is resumed once when the run is abandoned.
    EXPECT_EQ(link->Resumes(), 1);
    EXPECT_EQ(SentCodes(), (std::vector<int>{29, 90, 10, 11}));
    // Nothing is resent.
    link->RunFor(60000);
    EXPECT_EQ(link->SentLines().size(), 4u);
}

TEST_F(DX10SessionTest, ClockLinesSetTheIconAndTheSleep) {
    Connect();
    S().OnRead();
    ASSERT_TRUE(RunDone());
    EXPECT_FALSE(S().IsAsleep());
    device->SendUnsolicited("upClock");
    link->RunFor(100);
    EXPECT_EQ(S().ClockIcon(), ids::IDI_DX10_CLOCK_UP);
    device->SendUnsolicited("downClock");
    link->RunFor(100);
    EXPECT_EQ(S().ClockIcon(), ids::IDI_DX10_CLOCK_DOWN);
    EXPECT_TRUE(S().IsAsleep());
    link->ClearSent();
    S().OnCode81();
    // Since `downClock` marked the module asleep, the next command opens with a wake-up star
    // rather than its own line.
    EXPECT_EQ(link->Writes().front().bytes, "*");
}

TEST_F(DX10SessionTest, NoPinOrPukReachesTheLogFile) {
    Connect();
    // Logging to the file starts before the read, so it covers secrets coming from the module as
    // well as those typed below.
    link->LogToFile(folder.string());
    S().OnRead();
    ASSERT_TRUE(RunDone());
    Check(1237);
    Text(1260) = "86420";
    Check(1272);
    Check(1271);
    Text(1276) = "97531";
    Text(1277) = "13572468";
    S().OnWrite();
    ASSERT_TRUE(RunDone());
    link.reset();  // closes the file
    std::string text;
    for (const auto& f : fs::directory_iterator(folder))
        if (f.path().extension() == ".log") text += testsupport::ReadLogFile(f.path().string());
    // Finding the masked lines first proves that the traffic was logged; otherwise the search for
    // secrets would pass on an empty file.
    ASSERT_NE(text.find("<< *85#****#"), std::string::npos) << text;
    ASSERT_NE(text.find(">> *DX,86,****,ACK"), std::string::npos);
    // 73915 and 28461937 are values the module reports, and the last three are those typed above.
    for (const char* secret : {"73915", "28461937", "64208", "91011", "86420", "97531", "13572468"})
        EXPECT_EQ(text.find(secret), std::string::npos) << secret;
    EXPECT_NE(text.find("30071"), std::string::npos);  // other values are logged as they are
}

TEST_F(DX10SessionTest, ProfilesRoundTripAndKeepSecretsOutOfTheSettings) {
    Connect();
    Text(integrations::dx10::kEditLpId) = "LP-7";
    Text(1248) = "4711";
    Text(1260) = "24680";
    Text(1276) = "8642";
    S().Control(1303).index = 2;
    S().Control(1295).index = 1;
    Text(1288) = "7";
    const fs::path exported = folder / "profile.ini";
    prompt.QueuePath(exported.string());
    S().OnExportProfile();
    ASSERT_TRUE(fs::exists(exported));
    // The exported file holds secrets in plain text, so only its owner may read or write it.
    EXPECT_EQ(fs::status(exported).permissions() & fs::perms::all, fs::perms::owner_read | fs::perms::owner_write);
    platform::ProfileFile file(exported.string());
    ASSERT_TRUE(file.Load());
    EXPECT_EQ(file.GetString("DX10", "SIMPIN1"), "8642");
    // The default of -1 is no valid index, so a missing key cannot pass for a stored one.
    EXPECT_EQ(file.GetInt("DX10", "EnableAlarmDial/SMS", -1), 2);
    EXPECT_EQ(file.GetInt("DX10", "Open/Close Acc Relay", -1), 1);
    EXPECT_EQ(file.GetString("DX10", "LP ID"), "LP-7");
    EXPECT_FALSE(file.HasKey("DX10", "CustomCmd"));
    EXPECT_EQ(platform::GetProfileString("DX10", "LastSaved"), exported.string());

    // Unlike the export, the settings file must leave out every key marked secret while keeping
    // the ordinary ones.
    S().SaveSettings();
    platform::ProfileFile settings(platform::ProfilePath());
    ASSERT_TRUE(settings.Load());
    EXPECT_EQ(settings.GetString("DX10", "Module ID"), "4711");
    for (const auto& k : integrations::dx10::ProfileKeys())
        if (k.secret) {
            EXPECT_FALSE(settings.HasKey("DX10", k.key)) << k.key;
        }

    // Blanks the controls so that the values checked after the import can only have come from the
    // file.
    Text(1248) = "";
    Text(1276) = "";
    S().Control(1303).index = 0;
    prompt.QueuePath(exported.string());
    S().OnImportProfile();
    EXPECT_EQ(Text(1248), "4711");
    EXPECT_EQ(Text(1276), "8642");
    EXPECT_EQ(S().Control(1303).index, 2);
    EXPECT_FALSE(S().CustomVisible());
    EXPECT_EQ(platform::GetProfileString("DX10", "LastLoaded"), exported.string());
}

TEST_F(DX10SessionTest, WindowsWrittenProfileWithHostileValues) {
    Connect();
    const fs::path path = folder / "hostile.ini";
    {
        // Binary mode keeps the bare carriage return inside `SetCallerID_1` and the CRLF line ends
        // exactly as written. Section and key names differ in case from the exported ones and must
        // still be found.
        std::ofstream out(path, std::ios::binary);
        out << "[dx10]\r\n"
               "module id=12#34\r\n"
               "SetCallerID_1=0123\r*85#1111#\r\n"
               "SETCALLERPIN_1=13579\r\n"
               "EnableAlarmDial/SMS=7\r\n"
               "Open/Close Acc Relay=1\r\n"
               "AudioGain=abc\r\n"
               "InitDuration=999999\r\n"
               "CustomCmd=85#1\r\n"
               "CustomVal=2\r\n";
    }
    prompt.QueuePath(path.string());
    S().OnImportProfile();
    EXPECT_EQ(Text(1261), "13579");
    // Out-of-range numbers are pulled to the nearest limit: index 7 becomes 2 and 999999 becomes
    // 300000. Text that is no number, such as `abc`, becomes 0.
    EXPECT_EQ(S().Control(1303).index, 2);  // clamped to the items
    EXPECT_EQ(S().Control(1295).index, 1);
    EXPECT_EQ(Text(1288), "0");
    EXPECT_EQ(Text(1281), "300000");
    EXPECT_FALSE(S().CustomVisible());
    EXPECT_TRUE(S().CustomCommand().empty());
    EXPECT_EQ(Count(platform::LoadResString(ids::IDS_DX10_CUSTOM_REFUSED)), 1u);

    // The hostile texts never reach the module.
    Check(1315);
    Check(1238);
    S().OnWrite();
    link->RunFor(3000);
    // Both entries hold refused text, so the write stops before any byte is sent.
    EXPECT_TRUE(link->Written().empty());
    EXPECT_FALSE(S().Control(1248).valid);
    EXPECT_FALSE(S().Control(1251).valid);

    // A custom command of digits is offered and sent; one without its value is not.
    {
        std::ofstream out(path, std::ios::binary | std::ios::trunc);
        out << "[DX10]\r\nCustomCmd=7\r\nCustomVal=12\r\n";
    }
    prompt.QueuePath(path.string());
    S().OnImportProfile();
    EXPECT_TRUE(S().CustomVisible());
    S().OnCustomCommand();
    ASSERT_TRUE(link->RunUntil([&] { return !link->SentLines().empty(); }, 2000));
    EXPECT_EQ(link->SentLines().back(), "*7#12#");
    {
        std::ofstream out(path, std::ios::binary | std::ios::trunc);
        out << "[DX10]\r\nCustomCmd=7\r\n";
    }
    prompt.QueuePath(path.string());
    S().OnImportProfile();
    // The earlier import had made the custom command visible, so this one has to hide it again.
    EXPECT_FALSE(S().CustomVisible());
}

TEST_F(DX10SessionTest, UnknownCodesAndGarbageRepliesSendNothingMalformed) {
    Connect();
    S().OnRead();
    link->RunFor(200);
    // Sent while the read run is active. The lines cover an unknown code, a negative one, one too
    // large for an int, a stray `#`, a bare prefix and a near miss of it, and the run must still
    // reach its end.
    for (const char* line : {"*DX,999,1,ACK", "*DX,-5,1,ACK", "*DX,29,1#2,ACK", "*DX,", "*DXX,1,2,ACK",
                             "*DX,1234567890123,1,ACK"})
        device->SendUnsolicited(line);
    ASSERT_TRUE(RunDone());
    for (const std::string& l : link->SentLines()) {
        EXPECT_EQ(l.find_first_of("\r\n"), std::string::npos) << l;
        EXPECT_TRUE(l.starts_with("*")) << l;
    }
    // Code 29's bad value is shown as the module sent it, but Write refuses it.
    Check(1315);
    Text(1248) = "1#2";
    S().OnCheck();
    EXPECT_FALSE(S().WriteEnabled());
}

// Repeats the read over a real terminal device instead of the in-memory link. The runner must
// start first, because the link opens the path it provides.
TEST_F(DX10SessionTest, ReadOverAPseudoTerminal) {
    device = std::make_unique<sim::DX10Sim>(sim::DX10SimConfig{}, [this] { return clock.NowMs(); });
    sim::PtyDeviceRunner runner(*device);
    ASSERT_TRUE(runner.Start());
    link = std::make_unique<HostStandIn>(runner.DevicePath());
    host = std::make_unique<DX10TestHost>(*link);
    ASSERT_TRUE(link->Identify());
    EXPECT_EQ(link->DeviceKind(), 5);
    S().Init();
    S().OnRead();
    ASSERT_TRUE(RunDone());
    // One line for each of the 41 table codes, with the lone wake-up star not counted as a line.
    EXPECT_EQ(link->SentLinesStartingWith("*").size(), 41u);
    EXPECT_EQ(Text(1277), "28461937");
    // The runner is local to this test, so host and link are closed here, before it stops, and not
    // left to `TearDown`.
    host.reset();
    link.reset();
    runner.Stop();
}

}  // namespace
