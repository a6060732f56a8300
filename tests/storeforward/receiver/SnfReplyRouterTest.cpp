/*
 * Feeds reply lines to SnfReplyRouter and checks both results: the handler call a line causes,
 * with its fields and mode, and the outcome Route returns for the command queue. Recorder takes
 * the place of the handlers, so what a line reached is read back from it after Route returns. The
 * router remembers a serial from line to line until ForgetSerial, so tests build a new router
 * where earlier lines must not count. The last test passes the outcome on to Answers, which
 * matches it against a sent command.
 */
#include "storeforward/receiver/SnfReplyRouter.h"

#include <gtest/gtest.h>

namespace {

using snf::Fields;
using snf::SnfReplyRouter;

// Records which handler a line reached, with its fields and mode, and
// answers as told.
struct Recorder : snf::SnfReplyHandlers {
    std::string called;
    Fields fields;
    int mode = -1;
    int answer = 0;
    std::vector<std::string> serials;

    // Copies the fields so that they can be compared after Route has returned. Just the last call
    // is kept; a second handler call for the same line would replace the first.
    int Note(const char* name, const Fields& f, int m) {
        called = name;
        fields = f;
        mode = m;
        return answer;
    }
    // Bypasses Note, so a line that gives a serial but reaches no handler still leaves called
    // empty.
    void SetSerial(const std::string& s) override { serials.push_back(s); }
    int OnScriptList(const Fields& f, int m) override { return Note("ScriptList", f, m); }
    int OnScriptReset(const Fields& f) override { return Note("ScriptReset", f, -1); }
    int OnScriptDelete(const Fields& f) override { return Note("ScriptDelete", f, -1); }
    int OnScriptSave(const Fields& f) override { return Note("ScriptSave", f, -1); }
    int OnLogPrint(const Fields& f, int m) override { return Note("LogPrint", f, m); }
    int OnLogDelete(const Fields& f) override { return Note("LogDelete", f, -1); }
    int OnRecordingList(const Fields& f, int m) override { return Note("RecordingList", f, m); }
    int OnVersion(const Fields& f) override { return Note("Version", f, -1); }
    int OnFreeMemory(const Fields& f) override { return Note("FreeMemory", f, -1); }
    int OnErase(const Fields& f, int m) override { return Note("Erase", f, m); }
    int OnDownload(const Fields& f, int m) override { return Note("Download", f, m); }
};

// Folds the outcome's flags into one value: NotMine is not consumed, NoEffect is consumed without
// touching the queue, More and Complete both have a queue effect and differ in the more flag.
enum Effect { NotMine, NoEffect, More, Complete };

TEST(SnfReplyRouterTest, EveryRouteReachesItsHandlerWithTheFieldsAfterItsWords) {
    const struct {
        const char* line;
        // Outside the SCRIPT routes it is the opposite of what a SCRIPT handler would say: 0 with
        // More, 1 with Complete. A router that passed such an answer through would fail the row.
        int answer;  // what the handler answers
        const char* handler;
        // For listings, 0 is the START line, 1 an item and 2 the END line; -1 is Recorder's mark
        // for a handler without a mode.
        int mode;
        // What follows the route's words: LST,ABC,12,100 gives ABC, 12 and 100, and LST,END gives
        // none. For SCRIPT,SAV,END and DNL,END the END is still passed on as a field.
        Fields fields;
        Effect effect;
    } cases[] = {
        {"$KSA,7,SCRIPT,LST,START,4", 1, "ScriptList", 0, {"4"}, More},
        {"$KSA,7,SCRIPT,LST,START", 1, "ScriptList", 0, {}, More},  // no count: the page decides
        {"$KSM,7,SCRIPT,LST,0,EMPTY,0.0.0.0,00:00:00:00:00:00", 1, "ScriptList", 1,
         {"0", "EMPTY", "0.0.0.0", "00:00:00:00:00:00"}, More},
        {"$KSM,7,SCRIPT,LST,END", 0, "ScriptList", 2, {}, Complete},
        {"$KSA,7,SCRIPT,RES,2", 0, "ScriptReset", -1, {"2"}, Complete},
        {"$KSA,7,SCRIPT,DEL,2", 0, "ScriptDelete", -1, {"2"}, Complete},
        {"$KSA,7,SCRIPT,SAV,1,10.0.0.1,01:02:03:04:05:06", 0, "ScriptSave", -1,
         {"1", "10.0.0.1", "01:02:03:04:05:06"}, Complete},
        {"$KSM,7,SCRIPT,SAV,END", 0, "ScriptSave", -1, {"END"}, Complete},
        {"$KSA,7,LOG,PRINT,START", 0, "LogPrint", 0, {}, More},  // the route's result, not the handler's
        {"$KSM,7,LOG,PRINT,ENTRY,20240229,235959,a,b", 0, "LogPrint", 1, {"20240229", "235959", "a", "b"}, More},
        {"$KSM,7,LOG,PRINT,END", 1, "LogPrint", 2, {}, Complete},
        {"$KSA,7,LOG,DEL", 1, "LogDelete", -1, {}, Complete},
        {"$KSA,7,LST,START", 0, "RecordingList", 0, {}, More},
        {"$KSM,7,LST,ABC,12,100", 0, "RecordingList", 1, {"ABC", "12", "100"}, More},
        {"$KSM,7,LST,END", 1, "RecordingList", 2, {}, Complete},
        {"$KSA,7,VER,a,b,c,d", 1, "Version", -1, {"a", "b", "c", "d"}, Complete},
        {"$KSA,7,VER,a,b,c", 0, "", -1, {}, NoEffect},  // 6 of 7 fields
        {"$KSA,7,FREE,256", 1, "FreeMemory", -1, {"256"}, Complete},
        {"$KSA,7,FREE", 0, "", -1, {}, NoEffect},
        {"$KSA,7,ERASE,START", 0, "Erase", 0, {}, More},
        {"$KSM,7,ERASE,40", 0, "Erase", 1, {"40"}, More},
        {"$KSM,7,ERASE,END", 1, "Erase", 2, {}, Complete},
        {"$KSA,7,OFFLINE,READY", 1, "", -1, {}, Complete},
        {"$KSM,7,OFFLINE,READY", 1, "", -1, {}, Complete},
        {"$KSA,7,OFFLINE,WAIT", 0, "", -1, {}, More},
        {"$KSM,7,OFFLINE,WAIT", 0, "", -1, {}, More},
        {"$KSM,7,DEVICE,SNF", 0, "", -1, {}, NoEffect},
        {"$KSA,7,DNL,ABC,12,0,99,25", 0, "Download", 0, {"ABC", "12", "0", "99", "25"}, More},
        {"$KSA,7,DNL,ABC,12,0,99", 0, "", -1, {}, NoEffect},
        {"$KSM,7,DNL,END,CANCELLED", 1, "Download", 2, {"END", "CANCELLED"}, Complete},
        {"$KSN,7,LST", 0, "", -1, {}, NoEffect},  // a refusal: its entry waits for the time-out
        {"$KSA,7,NOSUCH,X", 0, "", -1, {}, NoEffect},
        {"$KSX,7,LST,END", 0, "", -1, {}, NotMine},
        {"$KQA,7,LST,END", 0, "", -1, {}, NotMine},
        {"$V2,ACK,LST,3", 0, "", -1, {}, NotMine},
        {"$KSA,7", 0, "", -1, {}, NotMine},
        {"$KS,7,LST", 0, "", -1, {}, NotMine},
    };
    for (const auto& c : cases) {
        Recorder pages;
        pages.answer = c.answer;
        SnfReplyRouter router(pages);
        const snf::SnfRouteOutcome outcome = router.Route(c.line);
        EXPECT_EQ(pages.called, c.handler) << c.line;
        // Without a handler call the fields and mode are just Recorder's initial values.
        if (*c.handler) {
            EXPECT_EQ(pages.fields, c.fields) << c.line;
            EXPECT_EQ(pages.mode, c.mode) << c.line;
        }
        EXPECT_EQ(outcome.consumed, c.effect != NotMine) << c.line;
        EXPECT_EQ(outcome.queueEffect, c.effect == More || c.effect == Complete) << c.line;
        if (outcome.queueEffect) {
            EXPECT_EQ(outcome.more, c.effect == More) << c.line;
        }
    }
}

TEST(SnfReplyRouterTest, ScriptRoutesAnswerWhatTheScriptsPageSays) {
    // Both answers are tried on the same lines: 0 makes even a START line complete and 1 makes
    // even SAV,END expect more, so the result follows the handler and not the wording.
    for (const int answer : {0, 1}) {
        Recorder pages;
        pages.answer = answer;
        SnfReplyRouter router(pages);
        EXPECT_EQ(router.Route("$KSM,7,SCRIPT,SAV,END").more, answer != 0);
        EXPECT_EQ(router.Route("$KSA,7,SCRIPT,LST,START,x").more, answer != 0);
    }
}

TEST(SnfReplyRouterTest, TheSerialComesFromTheFirstLineAfterEachRead) {
    Recorder pages;
    SnfReplyRouter router(pages);
    EXPECT_TRUE(router.Route("junk$KSM,SN-1,DEVICE,SNF").consumed) << "text before the '$' is dropped";
    // The serial is already known, so SN-2 is ignored and SetSerial is not called again.
    router.Route("$KSA,SN-2,VER,a,b,c,d");
    EXPECT_EQ(pages.serials, (std::vector<std::string>{"SN-1"}));
    EXPECT_EQ(router.Serial(), "SN-1");
    router.ForgetSerial();
    // Any first line of three fields gives the serial, whatever its talker.
    EXPECT_FALSE(router.Route("$KQA,Q-7,LST").consumed);
    EXPECT_EQ(pages.serials.back(), "Q-7");
    router.ForgetSerial();
    router.Route("$KSA," + std::string(200, 'S') + ",FREE,1");
    EXPECT_EQ(router.Serial().size(), 127u);
}

TEST(SnfReplyRouterTest, ACompleteReplyAnswersTheEntryItsTalkerAndKeywordName) {
    const struct {
        const char* reply;
        // The command as sent, with its second field empty and its line end still on, so the
        // serial 7 in the reply cannot be part of the match.
        const char* entry;
        bool answers;
    } cases[] = {
        {"$KSM,7,LST,END", "$KSC,,LST\r\n", true},
        {"$KSM,7,LST,END", "$KSC,,VER\r\n", false},
        {"$KSA,7,VER,a,b,c,d", "$KSC,,VER\r\n", true},
        {"$KSM,7,OFFLINE,READY", "$KSC,,OFFLINE\r\n", true},
        {"$KSA,7,OFFLINE,READY", "$KSC,,OFFLINE\r\n", true},
        {"$KSA,7,OFFLINE,WAIT", "$KSC,,OFFLINE\r\n", false},  // more to come
        {"$KSM,7,LOG,PRINT,END", "$KSC,,LOG,PRINT\r\n", true},
        {"$KSM,7,SCRIPT,LST,END", "$KSC,,SCRIPT,LST\r\n", true},
        {"$KSA,7,FREE,1", "$KSC,,LST\r\n", false},
        {"$KSM,7,LST,ABC,1,2", "$KSC,,LST\r\n", false},  // an item: the time-out restarts
    };
    for (const auto& c : cases) {
        Recorder pages;
        // Recorder answers 0 here, which is what makes SCRIPT,LST,END complete; with 1 that row
        // would expect more and answer nothing.
        SnfReplyRouter router(pages);
        EXPECT_EQ(SnfReplyRouter::Answers(router.Route(c.reply), c.entry), c.answers) << c.reply << " / " << c.entry;
    }
}

}  // namespace
