// The Q-series dialect without a unit: number forms and their checks,
// strict numbers, nearest table entries, the write set, replies applied to
// the form, the enabling rules and the write question.
#include "integrations/qseries/QSeriesDialect.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <clocale>
#include <string>
#include <vector>

#include "integrations/IntegrationNumbers.h"
#include "language/ids.h"

namespace {

using namespace qseries;
using integrations::FindNearestComboItem;
using integrations::ParseUnsignedLong;

// Checks the rules between the unit's text lines and the form, with neither window nor link.
// Replies are parsed and applied to a form; a form is checked, turned into the lines of a write,
// and asked which controls it enables and whether the write needs a question. This helper drops
// the parser's verdict, so refused lines can be handed on to the later steps as well. Most cases
// are tables in which each row starts from a fresh value or form.
Reply R(const std::string& line) {
    Reply r;
    ParseReply(line, r);
    return r;
}

// A control missing from the list is a failure in itself. Without that, a test expecting it greyed
// would pass on a list that forgot it.
bool Enabled(const std::vector<EnableState>& states, int id) {
    for (const EnableState& s : states)
        if (s.controlId == id) return s.enabled;
    ADD_FAILURE() << "no state for control " << id;
    return false;
}

// For tests where the absence of a state is the expected result, which Enabled() would report as a
// failure.
bool HasState(const std::vector<EnableState>& states, int id) {
    return std::any_of(states.begin(), states.end(), [&](const EnableState& s) { return s.controlId == id; });
}

TEST(QSeriesNumbersTest, AlertNumberForms) {
    struct Case { const char* typed; const char* plain; const char* call; };
    // The plain form drops both marks. The call form ends in a semicolon unless a leading D was
    // typed: 123 becomes 123; while D123 and D123; both become 123. Empty text stays empty in both
    // forms.
    const Case cases[] = {
        {"123", "123", "123;"}, {"D123", "123", "123"}, {"123;", "123", "123;"},
        {"D123;", "123", "123"}, {"", "", ""},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(ToPlainForm(c.typed), c.plain) << c.typed;
        EXPECT_EQ(ToCallForm(c.typed), c.call) << c.typed;
    }
    // The way back: a semicolon is dropped, and its absence becomes a D. A number typed with its
    // own semicolon therefore comes back without it.
    EXPECT_EQ(FromCallForm("123;"), "123");
    EXPECT_EQ(FromCallForm("123"), "D123");
    // What was typed comes back from the unit as it was typed.
    for (const char* typed : {"0049301234", "D0049301234"}) EXPECT_EQ(FromCallForm(ToCallForm(typed)), typed);
}

TEST(QSeriesNumbersTest, OnlyDigitsWithTheirMarksPassAsAlertNumbers) {
    struct Case { std::string text; bool valid; };
    // At most 30 digits, with one capital D before and one semicolon after; blanks around the
    // whole are accepted, inside they are not. A comma would add a field and a line break would
    // start another command. The last entry gives its length so that the zero byte stays in the
    // string, and its literal is split so that the digits do not join the escape.
    const Case cases[] = {
        {"0172555", true}, {"D0172555", true}, {"0172555;", true}, {"D0172555;", true}, {" 0172555 ", true},
        {std::string(30, '7'), true}, {std::string(31, '7'), false}, {"", false}, {"D", false}, {";", false},
        {"D;", false}, {"0172,555", false}, {"0172\r\n$KQC,,POW,0", false}, {"+49172", false}, {"0172 555", false},
        {"DD0172", false}, {"0172;;", false}, {"d0172", false}, {std::string("01\0" "72", 5), false},
    };
    for (const Case& c : cases) EXPECT_EQ(IsValidAlertNumber(c.text), c.valid) << c.text;
}

TEST(QSeriesNumbersTest, ReactionNames) {
    EXPECT_TRUE(IsValidReactionName(""));
    EXPECT_TRUE(IsValidReactionName("DOOR OPEN #2"));
    // The limit itself passes and one more character does not.
    EXPECT_TRUE(IsValidReactionName(std::string(kMaxReactionName, 'X')));
    EXPECT_FALSE(IsValidReactionName(std::string(kMaxReactionName + 1, 'X')));
    // A comma parts fields, a dollar opens a talker and a line break ends a command, so none may
    // stand in a name. Tabs and bytes outside ASCII are refused as well.
    for (const char* bad : {"A,B", "A$B", "A\rB", "A\nB", "A\tB", "\xC3\xA9t\xC3\xA9"})
        EXPECT_FALSE(IsValidReactionName(bad)) << bad;
}

TEST(QSeriesNumbersTest, UnsignedNumbersAreStrict) {
    struct Case { const char* text; bool ok; uint32_t value; };
    // Blanks around the number are accepted; signs, inner blanks, fractions and hex are not.
    // 4294967295 is the largest 32-bit value, and one more is refused rather than wrapped round to
    // 0.
    const Case cases[] = {
        {"0", true, 0},          {" 42 ", true, 42},   {"4294967295", true, 4294967295u}, {"-1", false, 0},
        {"+1", false, 0},        {"4294967296", false, 0}, {"12345678901234567890", false, 0}, {"12a", false, 0},
        {"", false, 0},          {"1 2", false, 0},    {"0x10", false, 0},                {"1.5", false, 0},
    };
    for (const Case& c : cases) {
        // A marker value: a refused text must leave the caller's variable as it was.
        uint32_t v = 777;
        EXPECT_EQ(ParseUnsignedLong(v, c.text), c.ok) << c.text;
        EXPECT_EQ(v, c.ok ? c.value : 777u) << c.text;
    }
}

TEST(QSeriesNumbersTest, NearestTableEntry) {
    struct Case { uint32_t value; int step; };
    // A value halfway between two entries goes to the lower one. Between 0 and 900 the middle is
    // 450, which gives step 0, while 451 gives step 1; 10800 lies midway between 7200 and 14400
    // and stays at step 5. Values beyond the table take its last entry, even the largest 32-bit
    // number.
    const Case durations[] = {{0, 0}, {449, 0}, {450, 0}, {451, 1}, {1000, 1}, {1350, 1}, {1351, 2},
                              {86400, 8}, {100000, 8}, {4294967295u, 8}, {10800, 5}, {10801, 6}};
    for (const Case& c : durations) EXPECT_EQ(FindNearestComboItem(c.value, kDurationSteps), c.step) << c.value;
    // The same rule for the repeat periods: 1800 is midway between 0 and 3600 and goes to 0.
    EXPECT_EQ(FindNearestComboItem(1800, kRepeatPeriods), 0);
    EXPECT_EQ(FindNearestComboItem(1801, kRepeatPeriods), 1);
    EXPECT_EQ(FindNearestComboItem(700000, kRepeatPeriods), 3);
    // An empty table also gives 0, so the result is no proof that an entry exists.
    EXPECT_EQ(FindNearestComboItem(5, std::span<const uint32_t>()), 0);
}

TEST(QSeriesNumbersTest, ShockAndVoltageAsSent) {
    // Levels run from 1 to 255. Text after the number is refused rather than cut off, since 30,1
    // would put an extra field on the wire.
    EXPECT_EQ(ParseShockLevel("30"), 30);
    EXPECT_EQ(ParseShockLevel(" 255"), 255);
    EXPECT_EQ(ParseShockLevel("1"), 1);
    for (const char* bad : {"0", "256", "-5", "3 0", "", "30,1", "30;"})
        EXPECT_EQ(ParseShockLevel(bad), std::nullopt) << bad;
    struct Case { const char* text; std::optional<std::string> field; };
    // The field is in tenths of a volt: 13.5 and 13,5 both become 135, and 12.25 becomes 122. The
    // upper limit is 25 V. Empty or blank text gives an empty field, which is a valid result and
    // differs from no result, the sign of a refused text.
    const Case volts[] = {{"13.5", "135"}, {"13,5", "135"}, {"", ""},      {"  ", ""},          {"25", "250"},
                          {"0", "0"},      {"0.04", "0"},   {"12.25", "122"}, {"25.1", std::nullopt},
                          {"-1", std::nullopt}, {"abc", std::nullopt}, {"1e1", std::nullopt}, {"13.5V", std::nullopt},
                          {"nan", std::nullopt}};
    for (const Case& c : volts) EXPECT_EQ(VoltageField(c.text), c.field) << c.text;
}

TEST(QSeriesNumbersTest, VoltageDoesNotDependOnTheNumericLocale) {
    // Copied into a string because a later setlocale() call may overwrite the text behind the
    // returned pointer.
    const std::string saved = std::setlocale(LC_NUMERIC, nullptr);
    if (!std::setlocale(LC_NUMERIC, "de_DE.UTF-8")) GTEST_SKIP() << "no German locale here";
    // These checks do not end the test when they fail, so the locale, which belongs to the whole
    // process, is still put back below.
    EXPECT_EQ(VoltageField("13,5"), "135");
    EXPECT_EQ(VoltageField("13.5"), "135");
    std::setlocale(LC_NUMERIC, saved.c_str());
}

TEST(QSeriesRepliesTest, TalkerFromItsDollarAndKinds) {
    // Anything before the dollar is dropped, so noise at the start of a line does no harm. In $KQA
    // the family is the third character of the talker and the kind the fourth.
    Reply r = R("\x02xx$KQA,,CTL,ON,1,OFF");
    EXPECT_EQ(r.Field(0), "$KQA");
    EXPECT_EQ(r.family, 'Q');
    EXPECT_EQ(r.kind, 'A');
    EXPECT_EQ(ClassifyAck(r), AckContent::Ctl);
    Reply shortTalker;
    // The talker is one character short, so there is no kind to read and the line is refused.
    EXPECT_FALSE(ParseReply("$KQ,,CTL", shortTalker));
    Reply record;
    // A line without a dollar is no reply, yet its text is left in the first field, where a caller
    // can still pick it up.
    EXPECT_FALSE(ParseReply("0252E1C3A500000000", record));
    EXPECT_EQ(record.fields.size(), 1u);
    EXPECT_TRUE(IsGsmAnswer(R("$QSA,,FON,PRM,READY")));
    // READY counts inside a longer word too, so SIMREADY2 is ready and INIT is not.
    EXPECT_TRUE(IsGsmReady(R("$QSA,,FON,PRM,SIMREADY2")));
    EXPECT_FALSE(IsGsmReady(R("$QSA,,FON,PRM,INIT")));
    // The state field is missing here, and in the next line the kind is M instead of A; neither is
    // an answer.
    EXPECT_FALSE(IsGsmAnswer(R("$QSA,,FON,PRM")));
    EXPECT_FALSE(IsGsmAnswer(R("$QSM,,FON,PRM,READY")));
    // An acknowledgement is recognised by its kind, its command word, enough fields and, for
    // timers, PGM with a numeric row. Each of these lines fails one of them, except the event
    // index, which is recognised. A version reply is no acknowledgement of a setting.
    EXPECT_EQ(ClassifyAck(R("$KQA,,CTL,ON,1")), AckContent::None);  // too few fields
    EXPECT_EQ(ClassifyAck(R("$KQN,,CTL,ON,1,OFF")), AckContent::None);
    EXPECT_EQ(ClassifyAck(R("$KQA,,TMR,QRY,0,20240101,000000,0,0,OFF,OFF,OFF")), AckContent::None);
    EXPECT_EQ(ClassifyAck(R("$KQA,,TMR,PGM,x,20240101,000000,0,0,OFF,OFF,OFF")), AckContent::None);
    EXPECT_EQ(ClassifyAck(R("$KQA,,DNL,EVT,IDX,41")), AckContent::Events);
    EXPECT_EQ(ClassifyAck(R("$KQA,,VER,Q1 2.04")), AckContent::None);
}

TEST(QSeriesRepliesTest, ControlAckSetsOutputsByBit) {
    QSeriesForm q1;
    // 3 is both output bits, 1 + 2. The Q1 takes only the first and leaves the second output
    // unset.
    ASSERT_TRUE(ApplyAck(Model::Q1, R("$KQA,,CTL,ON,3,OFF"), q1));
    EXPECT_TRUE(q1.permA);
    EXPECT_TRUE(q1.permOut1);
    EXPECT_FALSE(q1.permOut2);
    EXPECT_FALSE(q1.permC);
    QSeriesForm q2;
    // Set beforehand to show that the reply replaces both outputs: 2 must clear the first as well
    // as set the second.
    q2.permOut1 = true;
    ASSERT_TRUE(ApplyAck(Model::Q2, R("$KQA,,CTL,OFF,2,ON"), q2));
    EXPECT_FALSE(q2.permOut1);
    EXPECT_TRUE(q2.permOut2);
    EXPECT_TRUE(q2.permC);
    // As a signed number -1 would have every bit set; the strict number check refuses it, and both
    // outputs are cleared while the rest of the reply is applied.
    ASSERT_TRUE(ApplyAck(Model::Q2, R("$KQA,,CTL,OFF,-1,ON"), q2));  // not a number: no outputs
    EXPECT_FALSE(q2.permOut2);
}

TEST(QSeriesRepliesTest, TimerAck) {
    QSeriesForm form;
    // 1000 s is nearest to 900 s, step 1, and 90000 s to 86400 s, item 2. The date is a real leap
    // day.
    ASSERT_TRUE(ApplyAck(Model::Q2, R("$KQA,,TMR,PGM,2,20240229,073000,1000,90000,ON,3,OFF"), form));
    const TimerRow& row = form.timers[2];
    EXPECT_EQ(row.date, DateTime(2024, 2, 29));
    EXPECT_EQ(row.time, DateTime::TimeOfDay(7, 30, 0));
    EXPECT_EQ(row.durationStep, 1);
    EXPECT_EQ(row.periodItem, 2);
    EXPECT_TRUE(row.a && row.out1 && row.out2 && !row.c);
    // Bad fields do not reject the reply. Each falls back by itself, to 1 January 2000, midnight,
    // duration step 0 and period item 0, and the good switch fields still count.
    ASSERT_TRUE(ApplyAck(Model::Q2, R("$KQA,,TMR,PGM,2,2024XX01,99,-1,12345678901234567890,ON,OFF,ON"), form));
    EXPECT_EQ(form.timers[2].date, DateTime(2000, 1, 1));
    EXPECT_EQ(form.timers[2].time, DateTime::TimeOfDay(0, 0, 0));
    EXPECT_EQ(form.timers[2].durationStep, 0);
    EXPECT_EQ(form.timers[2].periodItem, 0);
    const QSeriesForm before = form;
    // Replies for row 4 are refused even on the Q2, whose window has a fifth row, and so is a
    // negative row. Comparing the whole form shows that nothing was changed before the refusal.
    EXPECT_FALSE(ApplyAck(Model::Q2, R("$KQA,,TMR,PGM,4,20240101,000000,0,0,ON,1,ON"), form));
    EXPECT_FALSE(ApplyAck(Model::Q2, R("$KQA,,TMR,PGM,-1,20240101,000000,0,0,ON,1,ON"), form));
    EXPECT_EQ(form, before);
}

TEST(QSeriesRepliesTest, MovementAndTriggerNumbers) {
    QSeriesForm form;
    // The order is call number, plain number, switch A, outputs, switch C. The semicolon shows
    // that the call number was typed without a D.
    ASSERT_TRUE(ApplyAck(Model::Q2, R("$KQA,,MOV,0172555;,0301234,ON,2,OFF"), form));
    EXPECT_EQ(form.movementCall, (AlertNumber{true, "0172555"}));
    EXPECT_EQ(form.movementPlain, (AlertNumber{true, "0301234"}));
    EXPECT_TRUE(form.movementA && !form.movementOut1 && form.movementOut2 && !form.movementC);
    // OFF clears both the tick and the text, so the plain number from the reply before is gone.
    ASSERT_TRUE(ApplyAck(Model::Q2, R("$KQA,,MOV,0172555,OFF,OFF,OFF,ON"), form));
    EXPECT_EQ(form.movementCall, (AlertNumber{true, "D0172555"}));
    EXPECT_EQ(form.movementPlain, (AlertNumber{false, ""}));
    ASSERT_TRUE(ApplyAck(Model::Q2, R("$KQA,,TRG,2,DOOR,OFF,0301234,OFF,ON,ON,3"), form));
    EXPECT_EQ(form.reactionName, "DOOR");
    EXPECT_FALSE(form.inputCall.inUse);
    EXPECT_EQ(form.inputPlain, (AlertNumber{true, "0301234"}));
    EXPECT_TRUE(form.inputA && form.inputC && form.inputOut1 && form.inputOut2);
    const QSeriesForm before = form;
    // The form holds input 2 only; a reply about input 1 is refused and leaves it as it was.
    EXPECT_FALSE(ApplyAck(Model::Q2, R("$KQA,,TRG,1,OTHER,OFF,OFF,OFF,OFF,OFF,OFF"), form));
    EXPECT_EQ(form, before);
    QSeriesForm q1;
    // The Q1 has no name edit, so the name field is passed over and the outputs behind it are
    // still read.
    ASSERT_TRUE(ApplyAck(Model::Q1, R("$KQA,,TRG,2,IGNORED,OFF,OFF,OFF,OFF,OFF,1"), q1));
    EXPECT_TRUE(q1.reactionName.empty());
    EXPECT_TRUE(q1.inputOut1);
}

TEST(QSeriesRepliesTest, SensorsAndMicrophone) {
    QSeriesForm form;
    ASSERT_TRUE(ApplyAck(Model::Q1, R("$KQA,,VLT,,127"), form));
    EXPECT_EQ(form.voltageText, "12.7");
    // A refused voltage keeps the last good text instead of blanking it.
    EXPECT_FALSE(ApplyAck(Model::Q1, R("$KQA,,VLT,,-1"), form));
    EXPECT_EQ(form.voltageText, "12.7");
    ASSERT_TRUE(ApplyAck(Model::Q1, R("$KQA,,SHK,45"), form));
    EXPECT_EQ(form.shockText, "45");
    // An unknown word is accepted and counts as BOTH, so the mode has a valid value after any of
    // these replies.
    for (const auto& [word, mode] : std::vector<std::pair<std::string, int>>{
             {"EXT", MicExternal}, {"INT", MicInternal}, {"BOTH", MicBoth}, {"xyz", MicBoth}}) {
        ASSERT_TRUE(ApplyAck(Model::Q1, R("$KQA,,MIC," + word), form));
        EXPECT_EQ(form.micMode, mode) << word;
    }
}

TEST(QSeriesWriteSetTest, AfterResetOnTheQ1) {
    QSeriesForm form;
    // Two values set before the reset: the output must survive it, while the timer's tick must be
    // gone, as the second timer line below shows.
    form.inputOut1 = true;
    form.timers[1].a = true;
    // The rows take only the day from the given moment; 15:04:05 is dropped and 000000 is sent.
    ResetToDefaults(Model::Q1, form, DateTime(2024, 6, 3, 15, 4, 5));
    EXPECT_TRUE(form.inputOut1);  // the reset leaves the input's output 1 alone
    form.inputCall = {true, "D0172555"};
    form.inputPlain = {true, "0301234"};
    // A form has to pass this check before its lines are built, because only here are unusable
    // texts turned away.
    ASSERT_EQ(CheckForm(Model::Q1, form), std::nullopt);
    // The whole write in its fixed order, each command with its own line end. No outputs go as
    // OFF, 13.5 V as 135, and the D of the input's call number is replaced by the missing
    // semicolon. The last 1 of the trigger line is the output that the reset kept.
    EXPECT_EQ(BuildWriteSet(Model::Q1, form),
              (std::vector<std::string>{
                  "$KQC,,CTL,ON,OFF,ON\r\n",
                  "$KQC,,TMR,PGM,0,20240603,000000,0,0,OFF,OFF,OFF\r\n",
                  "$KQC,,TMR,PGM,1,20240603,000000,0,0,OFF,OFF,OFF\r\n",
                  "$KQC,,TMR,PGM,2,20240603,000000,0,0,OFF,OFF,OFF\r\n",
                  "$KQC,,TMR,PGM,3,20240603,000000,0,0,OFF,OFF,OFF\r\n",
                  "$KQC,,MOV,OFF,OFF,OFF,OFF,OFF\r\n",
                  "$KQC,,SHK,30\r\n",
                  "$KQC,,VLT,,135\r\n",
                  "$KQC,,TRG,2,TRIGGER,0172555,0301234,OFF,OFF,OFF,1\r\n",
                  "$KQC,,MIC,BOTH\r\n",
              }));
}

TEST(QSeriesWriteSetTest, TheQ2SendsBothOutputsAndItsNameButNeverTheFifthRow) {
    QSeriesForm form;
    ResetToDefaults(Model::Q2, form, DateTime(2024, 6, 3));
    EXPECT_EQ(form.reactionName, "TRIGGER");
    EXPECT_FALSE(form.permA);
    EXPECT_TRUE(form.permC);
    form.permOut1 = form.permOut2 = true;
    // After step and period come switch A, output 1, output 2 and switch C. With only output 2
    // set, the line below ends in ON,2,ON; step 8 is 86400 s and period item 3 is 604800 s.
    form.timers[0] = {DateTime(2025, 1, 31), DateTime::TimeOfDay(23, 59, 58), 8, 3, true, false, true, true};
    // Filled with values of its own, so any trace of the fifth row in the lines can be told by its
    // date.
    form.timers[4] = {DateTime(2030, 5, 5), DateTime::TimeOfDay(5, 5, 5), 7, 2, true, true, true, true};
    form.movementOut2 = true;
    // An empty name goes out as TRIGGER, blanks around the shock level are trimmed, and a decimal
    // comma is read like a point, so 9,9 becomes 99.
    form.reactionName = "";
    form.shockText = " 7 ";
    form.voltageText = "9,9";
    form.micMode = MicExternal;
    const std::vector<std::string> lines = BuildWriteSet(Model::Q2, form);
    ASSERT_EQ(lines.size(), 10u);
    EXPECT_EQ(lines[0], "$KQC,,CTL,OFF,3,ON\r\n");
    EXPECT_EQ(lines[1], "$KQC,,TMR,PGM,0,20250131,235958,86400,604800,ON,2,ON\r\n");
    EXPECT_EQ(lines[5], "$KQC,,MOV,OFF,OFF,OFF,2,OFF\r\n");
    EXPECT_EQ(lines[6], "$KQC,,SHK,7\r\n");
    EXPECT_EQ(lines[7], "$KQC,,VLT,,99\r\n");
    EXPECT_EQ(lines[8], "$KQC,,TRG,2,TRIGGER,OFF,OFF,OFF,OFF,OFF,OFF\r\n");
    EXPECT_EQ(lines[9], "$KQC,,MIC,EXT\r\n");
    for (const std::string& line : lines) {
        EXPECT_EQ(line.find("20300505"), std::string::npos) << line;
        EXPECT_EQ(line.find("TMR,PGM,4"), std::string::npos) << line;
    }
    // No voltage leaves the field empty; it does not become 0, which would be a voltage of its
    // own.
    form.voltageText = "";
    EXPECT_EQ(BuildWriteSet(Model::Q2, form)[7], "$KQC,,VLT,,\r\n");
}

TEST(QSeriesWriteSetTest, FormsThatCannotBeSentNameTheirControl) {
    struct Case { void (*change)(QSeriesForm&); int control; int stringId; };
    // Each row spoils a single field and names the control and message expected for it. A number
    // in use may not be empty, and a line break in the shock text would end its command and begin
    // another.
    const Case cases[] = {
        {[](QSeriesForm& f) { f.shockText = "300"; }, ids::IDC_Q_SHOCK, ids::IDS_Q_BAD_SHOCK},
        {[](QSeriesForm& f) { f.shockText = "30\r\n$KQC,,POW,0"; }, ids::IDC_Q_SHOCK, ids::IDS_Q_BAD_SHOCK},
        {[](QSeriesForm& f) { f.voltageText = "26"; }, ids::IDC_Q_VOLTAGE, ids::IDS_Q_BAD_VOLTAGE},
        {[](QSeriesForm& f) { f.movementPlain = {true, "12,34"}; }, ids::IDC_Q_MOV_PLAIN, ids::IDS_Q_BAD_NUMBER},
        {[](QSeriesForm& f) { f.movementCall = {true, "12\r34"}; }, ids::IDC_Q_MOV_CALL, ids::IDS_Q_BAD_NUMBER},
        {[](QSeriesForm& f) { f.inputCall = {true, ""}; }, ids::IDC_Q_TRG_CALL, ids::IDS_Q_BAD_NUMBER},
        {[](QSeriesForm& f) { f.inputPlain = {true, "$KQC"}; }, ids::IDC_Q_TRG_PLAIN, ids::IDS_Q_BAD_NUMBER},
        {[](QSeriesForm& f) { f.reactionName = "A,B"; }, ids::IDC_Q_TRG_NAME, ids::IDS_Q_BAD_NAME},
    };
    for (const Case& c : cases) {
        // A fresh form for each row, so the problem reported can only come from the one change.
        QSeriesForm form;
        c.change(form);
        const std::optional<FormProblem> p = CheckForm(Model::Q2, form);
        ASSERT_TRUE(p) << c.control;
        EXPECT_EQ(p->controlId, c.control);
        EXPECT_EQ(p->stringId, c.stringId);
    }
    QSeriesForm unused;
    unused.movementPlain = {false, "12,34"};  // a number out of use goes as OFF, whatever its text
    unused.reactionName = "A,B";              // the Q1 sends no name
    EXPECT_EQ(CheckForm(Model::Q1, unused), std::nullopt);
    EXPECT_EQ(BuildWriteSet(Model::Q1, unused)[5], "$KQC,,MOV,OFF,OFF,OFF,OFF,OFF\r\n");
}

TEST(QSeriesFormRulesTest, WriteQuestionOnTheQ1Only) {
    struct Case { void (*change)(QSeriesForm&); bool asks; };
    // The question needs two things at once: an alert number in use on the switch input, and
    // output 1 driven by the permanent functions, the movement alert or one of the first four
    // timers. The input's own output does not count, nor does the fifth timer row, which is not
    // sent.
    const Case cases[] = {
        {[](QSeriesForm&) {}, false},
        {[](QSeriesForm& f) { f.timers[3].out1 = true; }, false},
        {[](QSeriesForm& f) { f.inputPlain.inUse = true; }, false},
        {[](QSeriesForm& f) { f.timers[3].out1 = true; f.inputPlain.inUse = true; }, true},
        {[](QSeriesForm& f) { f.permOut1 = true; f.inputCall.inUse = true; }, true},
        {[](QSeriesForm& f) { f.movementOut1 = true; f.inputCall.inUse = true; }, true},
        {[](QSeriesForm& f) { f.inputOut1 = true; f.inputCall.inUse = true; }, false},
        {[](QSeriesForm& f) { f.timers[4].out1 = true; f.inputCall.inUse = true; }, false},
    };
    for (const Case& c : cases) {
        QSeriesForm form;
        c.change(form);
        EXPECT_EQ(NeedsWriteConfirmation(Model::Q1, form), c.asks);
        // The same form on the Q2 asks nothing, including the rows where the Q1 does.
        EXPECT_FALSE(NeedsWriteConfirmation(Model::Q2, form));
    }
}

TEST(QSeriesFormRulesTest, EnablingFollowsThePermanentFunctions) {
    QSeriesForm form;
    // All that a Q1 timer could switch is now permanent, so the group and every control in its
    // four rows are greyed.
    form.permA = form.permOut1 = form.permC = true;
    std::vector<EnableState> q1 = ComputeEnabling(Model::Q1, form);
    EXPECT_FALSE(Enabled(q1, ids::IDC_Q_TIMER_GROUP));
    for (int r = 0; r < 4; ++r)
        for (int id : {ids::IDC_Q_TIMER_DATE[r], ids::IDC_Q_TIMER_SPIN[r], ids::IDC_Q_TIMER_A[r],
                       ids::IDC_Q_TIMER_OUT1[r], ids::IDC_Q_TIMER_C[r]})
            EXPECT_FALSE(Enabled(q1, id)) << id;
    // The Q1 list has no entry at all for the fifth row; it is left out, not greyed.
    EXPECT_FALSE(HasState(q1, ids::IDC_Q_TIMER_DATE[4]));
    EXPECT_FALSE(Enabled(q1, ids::IDC_Q_MOV_A));
    EXPECT_FALSE(Enabled(q1, ids::IDC_Q_TRG_OUT1));

    // One released function is enough to bring back the group and the dates. Only output 1's own
    // checks return, in the timers and in both alerts; those of A and C stay grey.
    form.permOut1 = false;
    q1 = ComputeEnabling(Model::Q1, form);
    EXPECT_TRUE(Enabled(q1, ids::IDC_Q_TIMER_GROUP));
    for (int r = 0; r < 4; ++r) {
        EXPECT_TRUE(Enabled(q1, ids::IDC_Q_TIMER_DATE[r]));
        EXPECT_FALSE(Enabled(q1, ids::IDC_Q_TIMER_A[r]));
        EXPECT_FALSE(Enabled(q1, ids::IDC_Q_TIMER_C[r]));
        EXPECT_TRUE(Enabled(q1, ids::IDC_Q_TIMER_OUT1[r]));
    }
    EXPECT_FALSE(Enabled(q1, ids::IDC_Q_MOV_A));
    EXPECT_FALSE(Enabled(q1, ids::IDC_Q_TRG_A));
    EXPECT_FALSE(Enabled(q1, ids::IDC_Q_MOV_C));
    EXPECT_FALSE(Enabled(q1, ids::IDC_Q_TRG_C));
    EXPECT_TRUE(Enabled(q1, ids::IDC_Q_MOV_OUT1));
    EXPECT_TRUE(Enabled(q1, ids::IDC_Q_TRG_OUT1));

    // The Q2 needs its second output permanent too before the group goes grey.
    form.permOut1 = true;
    std::vector<EnableState> q2 = ComputeEnabling(Model::Q2, form);
    EXPECT_TRUE(Enabled(q2, ids::IDC_Q_TIMER_GROUP));
    // The fifth row takes part in the Q2's rules like the other four.
    EXPECT_TRUE(Enabled(q2, ids::IDC_Q_TIMER_OUT2[4]));
    EXPECT_FALSE(Enabled(q2, ids::IDC_Q_TIMER_OUT1[4]));
    EXPECT_TRUE(Enabled(q2, ids::IDC_Q_MOV_OUT2));
    form.permOut2 = true;
    q2 = ComputeEnabling(Model::Q2, form);
    EXPECT_FALSE(Enabled(q2, ids::IDC_Q_TIMER_GROUP));
    EXPECT_FALSE(Enabled(q2, ids::IDC_Q_TIMER_DATE[4]));
    EXPECT_FALSE(Enabled(q2, ids::IDC_Q_TRG_OUT2));

    // Q2 number edits follow their check boxes.
    form.movementCall.inUse = true;
    q2 = ComputeEnabling(Model::Q2, form);
    EXPECT_TRUE(Enabled(q2, ids::IDC_Q_MOV_CALL));
    EXPECT_FALSE(Enabled(q2, ids::IDC_Q_MOV_PLAIN));
    EXPECT_FALSE(Enabled(q2, ids::IDC_Q_TRG_CALL));
    // For the Q1 the list says nothing about this edit, so the window has no cause to grey it.
    EXPECT_FALSE(HasState(ComputeEnabling(Model::Q1, form), ids::IDC_Q_MOV_PLAIN));
}

}  // namespace
