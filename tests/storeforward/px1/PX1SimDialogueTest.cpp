// The PX1 lines against the simulated unit: each line is sent once its
// predecessor was acknowledged (the dialog's queue does the same with its
// resends and time-outs).
#include <gtest/gtest.h>

#include "storeforward/px1/PX1Dialect.h"
#include "tests/sim/InProcessLink.h"
#include "tests/sim/px1/PX1Sim.h"

namespace {

using namespace px1;

// Plays the sender's part: Run sends lines in order and parses the replies into settings, which
// build up over several runs. The log gets masked text while the parser gets the reply as it came,
// so settings keeps the real passwords.
struct Exchange {
    explicit Exchange(sim::PX1SimConfig config = {}) : unit(std::move(config)) {}
    sim::PX1Sim unit;
    PX1Settings settings;
    std::vector<std::string> log;

    // False when a line went unanswered.
    bool Run(const std::vector<std::string>& lines) {
        // Stops at the first unanswered line, so the rest are not sent; an empty list counts as
        // success.
        for (const std::string& line : lines) {
            log.push_back("<< " + PX1MaskSecrets(line));
            const std::string answer = sim::Exchange(unit, line);
            bool answered = false;
            // Takes one reply per CRLF: in "a\r\nb\r\n" start goes 0, 3, 6, then the search fails.
            // Text after the last CRLF is ignored.
            for (size_t start = 0, end; (end = answer.find("\r\n", start)) != std::string::npos; start = end + 2) {
                const std::string reply = answer.substr(start, end - start);
                log.push_back(">> " + PX1MaskSecrets(reply));
                // The |= still calls the parser after an answer was found, so later replies to the
                // same line also reach settings.
                answered |= PX1ReplyAnswers(line, ParsePX1Reply(reply, settings));
            }
            if (!answered)
                return false;
        }
        return true;
    }
};

TEST(PX1SimDialogueTest, ReadChangeWriteAndReadBackEqual) {
    Exchange x;
    ASSERT_TRUE(x.Run(ReadQueries(true)));
    EXPECT_EQ(x.settings.advanced[3], "ftp.example.org");
    EXPECT_EQ(x.settings.advanced[2], "secret-ftp");
    EXPECT_TRUE(x.settings.advanced[0].empty()) << "the unit's OFF voltage slot is not set";
    EXPECT_EQ(x.settings.voltageValue, "13.5");
    EXPECT_EQ(x.settings.timers[0].date, DateTime(2024, 1, 1));

    PX1Settings changed = x.settings;
    changed.advanced[0] = "11.8";
    changed.timers[2] = {{false, true, true}, DateTime(2024, 8, 1), DateTime::TimeOfDay(21, 0, 0), 6, 604800};
    changed.triggers[1] = {true, false, true};
    changed.motionValue = "77";
    const PX1Lines write = BuildWriteLines(changed);
    ASSERT_TRUE(write.Ok());
    ASSERT_TRUE(x.Run(write.lines));
    const PX1Lines network = BuildAdvancedSendLines(changed.advanced);
    ASSERT_TRUE(x.Run(network.lines));

    // A fresh reading of what the unit now holds.
    Exchange back(x.unit.Config());
    // back starts with settings of its own, so the changed values checked below must have come
    // from the unit's replies.
    ASSERT_TRUE(back.Run(ReadQueries(true)));
    EXPECT_EQ(back.settings.timers, changed.timers);
    EXPECT_EQ(back.settings.triggers, changed.triggers);
    EXPECT_EQ(back.settings.motionValue, "77");
    EXPECT_EQ(back.settings.advanced[0], "11.8");

    // Back to "not set": the unit is told OFF and reports OFF.
    changed.advanced[0].clear();
    // This goes to back's copy of the unit. The slot read as "11.8" above, so the replies must
    // empty it and not leave the old value.
    ASSERT_TRUE(back.Run(BuildVoltageLine(changed).lines));
    EXPECT_EQ(back.unit.Config().voltageSlot, "OFF");
    ASSERT_TRUE(back.Run({"$KSC,,VLT\r\n"}));
    EXPECT_TRUE(back.settings.advanced[0].empty());
}

TEST(PX1SimDialogueTest, ATriggerAnsweredWithSmsKeepsItsNotify) {
    Exchange x;
    sim::PX1SimFaults f;
    f.triggerNotifyReplyWord = "SMS";
    x.unit.SetFaults(f);
    PX1Settings s;
    s.triggers[0].notify = true;
    ASSERT_TRUE(x.Run(BuildTriggerLines(s).lines));
    EXPECT_EQ(x.unit.Config().triggerNotify[0], "ON");
    PX1Settings read;
    // Fresh settings go in first, so the notify below must come from the query and not from the
    // replies to the write.
    x.settings = read;
    ASSERT_TRUE(x.Run({"$KSC,,TGR,0\r\n"}));
    EXPECT_TRUE(x.settings.triggers[0].notify);
}

TEST(PX1SimDialogueTest, PasswordsNeverReachTheLog) {
    Exchange x;
    ASSERT_TRUE(x.Run(ReadQueries(true)));
    // The settings now hold both passwords, so they go out here after having come in with the
    // reading above.
    ASSERT_TRUE(x.Run(BuildAdvancedSendLines(x.settings.advanced).lines));
    for (const std::string& line : x.log) {
        EXPECT_EQ(line.find("secret-ftp"), std::string::npos) << line;
        EXPECT_EQ(line.find("secret-ppp"), std::string::npos) << line;
    }
}

TEST(PX1SimDialogueTest, GarbageInRepliesChangesNothingThatWouldGoOutMalformed) {
    Exchange x;
    sim::PX1SimFaults f;
    f.replaceReply["MOV"] = "$KSA,PX1-0007,MOV,REC,SMS,,,3e9";
    f.replaceReply["VLT"] = "$KSA,PX1-0007,VLT,UPL,SMS,,,-x,9.9.9,";
    f.replaceReply["TMR"] = "$KSA,PX1-0007,TMR,QRY,1,REC,SMS,2024-13-45,25:61:61,-900,abc,";
    f.replaceReply["FTP"] = "$KSA,PX1-0007,FTP,h$st,21,u\x01,p,/x";
    x.unit.SetFaults(f);
    // The garbled lines still count as answers, so the reading runs to its end.
    ASSERT_TRUE(x.Run(ReadQueries(true)));
    const PX1Lines lines = BuildSettingsFileLines(x.settings, true);
    ASSERT_TRUE(lines.Ok()) << lines.refused;
    // "3e9" is not taken as a motion value, month 13 leaves the row's date at 1 January 2000, -900
    // leaves interval 0, and "h$st" leaves the server empty.
    EXPECT_EQ(x.settings.motionValue, "30");
    EXPECT_EQ(x.settings.timers[1].date, DateTime(2000, 1, 1));
    EXPECT_EQ(x.settings.timers[1].intervalIndex, 0);
    EXPECT_TRUE(x.settings.advanced[3].empty());
}

}  // namespace
