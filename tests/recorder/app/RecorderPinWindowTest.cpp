// The real main window against a PIN-locked recorder simulator: the PIN
// dialog of a challenge, a wrong and a right PIN, a challenge that cannot
// be answered, and the PIN change of the Recorder menu. Nothing secret
// reaches the communications log or its file.
#include <gtest/gtest.h>
#include <wx/checkbox.h>
#include <wx/textctrl.h>

#include "controls/RecordingListCtrl.h"
#include "language/ids.h"
#include "platform/StringTable.h"
#include "recorder/dialect/PinResponse.h"
#include "recorder/dialogs/PINChangeDlg.h"
#include "recorder/dialogs/SetPinDlg.h"
#include "tests/recorder/app/RecorderDialogsFixture.h"

namespace {

using testsupport::Clock;
using testsupport::Prompt;

// ExpectNothingSecretLogged searches the logs for this PIN alone, so a test that gives the
// recorder another PIN has to search for that one itself.
constexpr const char* kPin = "8642";

// Starts locked, with serial 33714, which comes back as the challenge id. Tests of the PIN menu
// set startLocked to false before they start it, because they need the identification to run
// first.
sim::RecorderSimConfig LockedRecorder() {
    sim::RecorderSimConfig c;
    c.serial = 33714;
    c.startLocked = true;
    c.pin = kPin;
    // The expected response further down is computed with recorder::PinDigitTable(), so this text
    // has to stand for the same table; with two different tables the right PIN would not unlock
    // the simulator.
    c.pinDigitTable = CORVANE_PIN_DIGIT_TABLE_TEXT;
    sim::SimRecording r;
    r.number = 1;
    r.pages = 100;
    // Both entries are copies of r, so the second needs a number of its own on the next line.
    c.recordings = {r, r};
    c.recordings[1].number = 2;
    return c;
}

class RecorderPinWindowTest : public testsupport::RecorderDialogsFixture {
protected:
    CPINEntryDlg* PinDialog() const { return wnd->PinEntryDialog(); }
    // Dereferences the dialog without a null check, so use it once PinDialogShown() has returned
    // true. PinDialogShown() tests the pointer first and can be polled from the start, before a
    // challenge has come.
    wxTextCtrl* PinEdit() const { return dynamic_cast<wxTextCtrl*>(PinDialog()->FindWindow(ids::IDC_PIN_ENTRY)); }
    bool PinDialogShown() const { return PinDialog() && PinDialog()->IsShown(); }
    // Collects the response lines since the transcript began. No test here clears the transcript,
    // so the count adds up over a whole test.
    std::vector<std::string> SentResponses() const {
        std::vector<std::string> out;
        for (const std::string& line : recorderSim->HostLines())
            if (line.rfind("$V2,PIN,", 0) == 0) out.push_back(line);
        return out;
    }
    // Call it at the end of a test: it searches for the responses sent up to now, and reading the
    // log file closes it first. The command words PWD and PASSWORD must be absent too, so a PIN
    // exchange may not show in the log even with its digits masked.
    void ExpectNothingSecretLogged() {
        const std::string window = Log(), file = LogFileText();
        for (const std::string* text : {&window, &file}) {
            EXPECT_EQ(text->find(kPin), std::string::npos);
            for (const std::string& sent : SentResponses()) EXPECT_EQ(text->find(sent), std::string::npos) << sent;
            EXPECT_EQ(text->find("PWD"), std::string::npos);
            EXPECT_EQ(text->find("PASSWORD"), std::string::npos);
        }
    }
};

TEST_F(RecorderPinWindowTest, LockedRecorderAsksForItsPinAndARightOneIdentifiesAndLists) {
    StartConfigured(LockedRecorder());
    OpenLink();
    ASSERT_TRUE(Drive([&] { return PinDialogShown(); }));
    EXPECT_TRUE(wnd->Recorder().RecorderLocked());
    EXPECT_TRUE(PinEdit()->HasFlag(wxTE_PASSWORD));
    EXPECT_EQ(wnd->Recorder().ChallengeId(), "33714");
    // Kept because the next challenge brings another index, and the response to the wrong PIN has
    // to be checked against the index it was made for.
    const std::string firstIndex = wnd->Recorder().ChallengeIndex();
    EXPECT_EQ(firstIndex.size(), 4u);
    // While locked the recorder's commands wait.
    EXPECT_FALSE(wnd->FindWindow(ids::IDC_APPLY_PROFILE)->IsEnabled());

    // A wrong PIN: its response goes out, the recorder refuses it, the
    // program keeps polling and the dialog comes back with the next challenge.
    PinEdit()->SetValue("1111");
    ASSERT_TRUE(PinDialog()->OnOK());
    EXPECT_FALSE(PinDialog()->IsShown());
    // OnOK tells that the dialog took the PIN; the response itself is waited for separately, while
    // the link is served.
    ASSERT_TRUE(Drive([&] { return SentResponses().size() == 1; }));
    // What goes out is derived from the serial, the index, the typed PIN and the digit table, so
    // the typed digits are not expected on the line as they stand.
    EXPECT_EQ(SentResponses()[0],
              "$V2,PIN," + recorder::MakeResponse("33714", firstIndex, "1111", recorder::PinDigitTable()));
    // Counted before the wait, so the condition needs a new ping as well as the dialog: the
    // refusal must not have stopped the polling.
    const int pings = CountHost("$V2,PING");
    ASSERT_TRUE(Drive([&] { return PinDialogShown() && CountHost("$V2,PING") > pings; }));
    EXPECT_TRUE(wnd->IsLinkOpen());
    // A new index makes the earlier response useless, and the empty edit shows that the refused
    // PIN was not kept in the dialog.
    EXPECT_NE(wnd->Recorder().ChallengeIndex(), firstIndex);
    EXPECT_TRUE(PinEdit()->GetValue().IsEmpty());
    EXPECT_TRUE(recorderSim->IsLocked());

    // The right PIN unlocks: the identification chain runs and lists.
    PinEdit()->SetValue(kPin);
    ASSERT_TRUE(PinDialog()->OnOK());
    // The chain fills the recording list and enables the commands, so the checks on both have to
    // wait for its end.
    ASSERT_TRUE(Drive([&] { return ChainEnded(); }));
    EXPECT_FALSE(recorderSim->IsLocked());
    EXPECT_FALSE(wnd->Recorder().RecorderLocked());
    EXPECT_EQ(wnd->RecordingList()->GetItemCount(), 2);
    EXPECT_TRUE(wnd->FindWindow(ids::IDC_APPLY_PROFILE)->IsEnabled());
    // The response is logged with asterisks in place of its digits, while the recorder's refusal
    // appears as received.
    EXPECT_TRUE(Logged("<< $V2,PIN,****\r\n"));
    EXPECT_TRUE(Logged(">> $V2,NAK,PIN\r\n"));
    ExpectNothingSecretLogged();
}

TEST_F(RecorderPinWindowTest, AnIncompletePinIsRefusedInTheDialogAndCancelKeepsPolling) {
    StartConfigured(LockedRecorder());
    OpenLink();
    ASSERT_TRUE(Drive([&] { return PinDialogShown(); }));
    // The edit takes digits only.
    PinEdit()->SetValue("12a4");
    // Input is cut at the first character that is no digit: "12a4" leaves "12", not "124".
    EXPECT_EQ(PinEdit()->GetValue(), "12");
    PinEdit()->SetValue("12");
    EXPECT_FALSE(PinDialog()->OnOK());
    EXPECT_TRUE(PinDialog()->IsShown());
    EXPECT_EQ(CountAsked(platform::LoadResString(ids::IDS_PIN_ENTRY_WITH_ZERO)), 1);
    // Cancel sends nothing; the recorder is asked again and the dialog comes back.
    PinDialog()->OnCancel();
    const int pings = CountHost("$V2,PING");
    // More than one ping beyond the count means at least two since the cancel, so the dialog comes
    // back out of continued polling.
    ASSERT_TRUE(Drive([&] { return PinDialogShown() && CountHost("$V2,PING") > pings + 1; }));
    EXPECT_TRUE(SentResponses().empty());
    EXPECT_TRUE(wnd->IsLinkOpen());
}

TEST_F(RecorderPinWindowTest, AChallengeThatCannotBeAnsweredSendsNothingAndSaysSoOnce) {
    sim::RecorderSimConfig config = LockedRecorder();
    config.passwordId = "V3-01";  // letters among the characters that order the digits
    StartConfigured(config);
    OpenLink();
    const std::string refused = platform::LoadResString(ids::IDS_PIN_CHALLENGE_REFUSED);
    ASSERT_TRUE(Drive([&] { return CountAsked(refused) == 1; }));
    const int pings = CountHost("$V2,PING");
    // The recorder stays locked over these three further pings, and the count of messages must
    // still be 1 after them.
    ASSERT_TRUE(Drive([&] { return CountHost("$V2,PING") >= pings + 3; }));
    EXPECT_EQ(CountAsked(refused), 1);
    EXPECT_FALSE(PinDialogShown());
    EXPECT_TRUE(SentResponses().empty());
    EXPECT_TRUE(wnd->Recorder().RecorderLocked());

    // A non-numeric index from an unlocked recorder: the same.
    recorderSim->SetLocked(false);
    // The first index has four characters with a letter among them, the second has digits only but
    // is one short. Neither may open the dialog, send a response or bring a second message.
    recorderSim->SendUnsolicited("$V2,PASSWORD,33714,12a4");
    recorderSim->SendUnsolicited("$V2,PASSWORD,33714,123");
    Settle();
    EXPECT_FALSE(PinDialogShown());
    EXPECT_TRUE(SentResponses().empty());
    EXPECT_EQ(CountAsked(refused), 1);
}

// The recorder's PIN goes from 6193 to 8642 and back. Each menu command first sends the probe
// "$V2,PWD,6193,6193", which changes nothing; the recorder's answer decides the dialog. If the
// default PIN fits, CSetPin asks for a first PIN, otherwise CPINChangeDlg asks for the old one
// too.
TEST_F(RecorderPinWindowTest, PinIsSetAndRemovedThroughTheRecorderMenu) {
    sim::RecorderSimConfig config = LockedRecorder();
    config.startLocked = false;
    config.pin = "6193";
    StartConfigured(config);
    OpenAndIdentify();

    // The default PIN stands: the first PIN is asked for.
    bool asked = false;
    // Queued before the command, since the answer has to be ready when the dialog comes up. If
    // another dialog is up, the cast gives null, the answer is Cancel and asked stays false, which
    // fails the test below.
    Prompt().QueueDialog([&] {
        auto* dlg = dynamic_cast<CSetPin*>(wxWindow::FindWindowById(ids::IDD_SETPIN));
        if (!dlg) return platform::IDCANCEL;
        asked = true;
        auto* newPin = dynamic_cast<wxTextCtrl*>(dlg->FindWindow(ids::IDC_PIN_NEW));
        auto* confirm = dynamic_cast<wxTextCtrl*>(dlg->FindWindow(ids::IDC_PIN_CONFIRM));
        EXPECT_TRUE(newPin->HasFlag(wxTE_PASSWORD) && confirm->HasFlag(wxTE_PASSWORD));
        newPin->SetValue(kPin);
        confirm->SetValue("8641");
        EXPECT_FALSE(dlg->OnOK());  // the confirmation differs
        confirm->SetValue(kPin);
        return dlg->OnOK() ? platform::IDOK : platform::IDCANCEL;
    });
    Command(ids::ID_DEVICE_PIN);
    // The request outlasts the command: it is cleared once the recorder has answered the change,
    // as checked at the end of this round.
    EXPECT_TRUE(wnd->Recorder().PinChangeRequested());
    ASSERT_TRUE(Drive([&] { return recorderSim->Config().pin == kPin; }));
    EXPECT_TRUE(asked);
    const std::string changed = platform::LoadResString(ids::IDS_PIN_CHANGED);
    ASSERT_TRUE(Drive([&] { return CountAsked(changed) == 1; }));
    // The line with the same PIN twice is the probe; the next one carries the old PIN and then the
    // new one.
    EXPECT_EQ(CountHost("$V2,PWD,6193,6193"), 1);
    EXPECT_EQ(CountHost("$V2,PWD,6193,8642"), 1);
    EXPECT_FALSE(wnd->Recorder().PinChangeRequested());

    // A PIN is set: the change dialog; its box gives the default PIN back.
    Prompt().QueueDialog([&] {
        auto* dlg = dynamic_cast<CPINChangeDlg*>(wxWindow::FindWindowById(ids::IDD_PINCHANGE));
        if (!dlg) return platform::IDCANCEL;
        dynamic_cast<wxTextCtrl*>(dlg->FindWindow(ids::IDC_PIN_OLD))->SetValue(kPin);
        testsupport::ClickCheckBox(dlg, ids::IDC_PIN_NONE, true);
        EXPECT_FALSE(dlg->FindWindow(ids::IDC_PIN_NEW)->IsEnabled());
        EXPECT_TRUE(dynamic_cast<wxTextCtrl*>(dlg->FindWindow(ids::IDC_PIN_NEW))->HasFlag(wxTE_PASSWORD));
        return dlg->OnOK() ? platform::IDOK : platform::IDCANCEL;
    });
    Command(ids::ID_DEVICE_PIN);
    ASSERT_TRUE(Drive([&] { return recorderSim->Config().pin == "6193"; }));
    const std::string cleared = platform::LoadResString(ids::IDS_PIN_CLEARED);
    ASSERT_TRUE(Drive([&] { return CountAsked(cleared) == 1; }));
    // With the box ticked no new PIN is typed; the line carries the default PIN as the new one:
    // old 8642, new 6193.
    EXPECT_EQ(CountHost("$V2,PWD,8642,6193"), 1);

    // Cancel sends nothing but the probe.
    Command(ids::ID_DEVICE_PIN);
    ASSERT_TRUE(Drive([&] { return !wnd->Recorder().PinChangeRequested(); }));
    Settle();
    // One probe for each of the three menu commands. No dialog answer was queued for the last one,
    // and the test counts on that ending as Cancel.
    EXPECT_EQ(CountHost("$V2,PWD,6193,6193"), 3);
    EXPECT_EQ(HostCommands().back(), "$V2,PWD,6193,6193");
    ExpectNothingSecretLogged();
}

TEST_F(RecorderPinWindowTest, TheDefaultPinIsTheOneOfTheSettings) {
    sim::RecorderSimConfig config = LockedRecorder();
    config.startLocked = false;
    // The simulator's PIN and its default are both 2468, and the settings below name the same
    // value, so the program's probe fits and the first-PIN dialog is the right one.
    config.pin = config.defaultPin = "2468";
    StartConfigured(config, "DefaultPIN=2468\n");
    OpenAndIdentify();
    EXPECT_EQ(wnd->Recorder().DefaultPin(), "2468");
    // The recorder has the configured default PIN: it counts as having none.
    bool asked = false;
    Prompt().QueueDialog([&] {
        asked = dynamic_cast<CSetPin*>(wxWindow::FindWindowById(ids::IDD_SETPIN)) != nullptr;
        return platform::IDCANCEL;
    });
    Command(ids::ID_DEVICE_PIN);
    ASSERT_TRUE(Drive([&] { return !wnd->Recorder().PinChangeRequested(); }));
    Settle();
    EXPECT_TRUE(asked);
    EXPECT_EQ(HostCommands().back(), "$V2,PWD,2468,2468");
    // A default PIN from the settings replaces 6193 in the probe altogether.
    EXPECT_EQ(CountHost("$V2,PWD,6193,6193"), 0);
    ExpectNothingSecretLogged();
    // Needed besides the shared check, which looks for kPin and not for this PIN.
    EXPECT_EQ(Log().find("2468"), std::string::npos);
}

TEST_F(RecorderPinWindowTest, UnansweredProbeIsGivenUpAndPollingGoesOn) {
    sim::RecorderSimConfig config = LockedRecorder();
    config.startLocked = false;
    // Lines with PWD get no answer at all, so the probe can end only by the reply time running
    // out.
    config.lineFaults = {{"PWD", sim::LineFault::Kind::Silent, -1}};
    StartConfigured(config);
    OpenAndIdentify();
    Command(ids::ID_DEVICE_PIN);
    const std::string unanswered = platform::LoadResString(ids::IDS_PIN_PROBE_UNANSWERED);
    ASSERT_TRUE(Drive([&] { return CountAsked(unanswered) == 1; }));
    // Giving up must clear the request, because a PIN reply is read differently while it stands:
    // as the probe's answer it would lead on to a dialog, but without a request it is reported as
    // a changed PIN.
    EXPECT_FALSE(wnd->Recorder().PinChangeRequested());
    const int pings = CountHost("$V2,PING");
    ASSERT_TRUE(Drive([&] { return CountHost("$V2,PING") > pings; }));
    // A later PIN reply is no longer taken for the probe's.
    recorderSim->SendUnsolicited("$V2,ACK,PWD,1234");
    Settle();
    EXPECT_EQ(Prompt().History().back().text, platform::LoadResString(ids::IDS_PIN_CHANGED));
}

}  // namespace
