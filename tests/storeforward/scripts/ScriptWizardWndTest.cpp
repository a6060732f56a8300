// The script wizard's pages as a technician works them: the words each page
// adds, the way Back takes, saving, the target addresses and the send.
#include "storeforward/scripts/ScriptWizardWnd.h"

#include <gtest/gtest.h>
#include <wx/gauge.h>

#include "platform/ProfileFile.h"
#include "tests/storeforward/scripts/ScriptWizardRig.h"

namespace {

using scripts_test::ControlWindowStandIn;
using scripts_test::WizardDriver;
using testsupport::Prompt;

class ScriptWizardWndTest : public ::testing::Test {
protected:
    void SetUp() override {
        folder = testsupport::FreshUserFolders();
        // The prompt's history outlives a single test, so messages from an earlier one would
        // otherwise turn up in Messages().
        Prompt().ClearHistory();
        wizard = new CScriptWizard(nullptr, folder + "/");
        // A failed ASSERT in SetUp makes gtest skip the test body but still run TearDown, so drive
        // may be null there while wizard is already set.
        ASSERT_TRUE(wizard->Start());
        drive = std::make_unique<WizardDriver>(*wizard);
    }
    void TearDown() override {
        // The driver works on the wizard by reference and has to go first. The window is ended
        // with Destroy rather than delete, and wxWidgets may put off the real deletion until
        // events are handled, so they are pumped here and not left to the next test.
        drive.reset();
        wizard->Destroy();
        testsupport::PumpEvents();
    }
    // From the welcome page to the assign page.
    void ToAssign() {
        // ASSERT macros return from the function they stand in: a failure in this helper is
        // recorded, but the calling test carries on with its next line.
        ASSERT_TRUE(drive->Next());
        ASSERT_TRUE(drive->Next());
        ASSERT_EQ(drive->Active(), ids::IDD_WIZ_ASSIGN_COMMANDS);
    }
    // A fresh wizard (which reads the target lists) on its target page, with
    // every choice on the way left as it starts.
    void ReopenAtTarget() {
        // The wizard made in SetUp has read the target lists already, so entries a test stores
        // afterwards show up only in a new one.
        wizard->Destroy();
        wizard = new CScriptWizard(nullptr, folder);
        ASSERT_TRUE(wizard->Start());
        drive = std::make_unique<WizardDriver>(*wizard);
        ToAssign();
        // Five steps lead from the assign page to the target: power control, link power (the
        // schedule page is skipped), confirm, save/send options, target.
        for (int k = 0; k < 5; ++k)
            ASSERT_TRUE(drive->Next());
        ASSERT_EQ(drive->Active(), ids::IDD_WIZ_TARGET);
    }
    // Returns just the message boxes, as "caption: text" in the order shown. File choosers are in
    // the same history but are left out, so positions here can differ from positions in History().
    std::vector<std::string> Messages() const {
        std::vector<std::string> texts;
        for (const auto& a : Prompt().History())
            if (a.kind == platform::ScriptedPrompt::Asked::Message)
                texts.push_back(a.caption + ": " + a.text);
        return texts;
    }

    std::string folder;
    CScriptWizard* wizard = nullptr;
    std::unique_ptr<WizardDriver> drive;
};

// Both mode pages keep their starting choice, which is off. The script then reads 0001 to open,
// 0204 0000 for the recorder mode, 0401 0300 0000 for the transmitter mode and 00FF to close.
TEST_F(ScriptWizardWndTest, NoCommandAndBothModesOffIsTheSevenWordScript) {
    ToAssign();
    ASSERT_TRUE(drive->Next());
    ASSERT_EQ(drive->Active(), ids::IDD_WIZ_POWER_CONTROL);
    ASSERT_TRUE(drive->Next());
    ASSERT_EQ(drive->Active(), ids::IDD_WIZ_LINK_POWER) << "the schedule page is skipped";
    ASSERT_TRUE(drive->Next());
    ASSERT_EQ(drive->Active(), ids::IDD_WIZ_CONFIRM_ACTIONS);
    EXPECT_EQ(drive->Summary(), "Script summary:\r\n\r\n[Actions]\r\nSet recorder timer mode ON/OFF\r\n"
                                "Set transmitter timer mode ON/OFF\r\n[EndActions]\r\n");
    ASSERT_TRUE(drive->Next());
    // The script is checked after Next has left the confirm page; the same step puts "Created
    // Script" into the summary lines.
    EXPECT_EQ(wizard->GetScript(), "00010204000004010300000000FF");
    EXPECT_EQ(wizard->GetSummaryLines(), (std::vector<std::string>{"Created Script"}));
}

// Choice 2 on the power page opens the schedule page. Two timers give two equal schedule lines but
// a single recorder mode line, which follows them because the schedule's words end with the mode.
// The link page stays as it starts and adds just its mode line.
TEST_F(ScriptWizardWndTest, TheConfirmPageListsTheActionsInScriptOrder) {
    ToAssign();
    ASSERT_TRUE(drive->Assign("Download & Format"));
    ASSERT_TRUE(drive->Next());
    drive->Choose(ids::IDD_WIZ_POWER_CONTROL, ids::IDC_WIZ_POWER_CHOICE, 2);
    ASSERT_TRUE(drive->Next());
    ASSERT_TRUE(drive->AddTimer(scripts_test::kGoldenTimers[0]));
    ASSERT_TRUE(drive->AddTimer(scripts_test::kGoldenTimers[1]));
    ASSERT_TRUE(drive->Next());
    ASSERT_TRUE(drive->Next());
    ASSERT_EQ(drive->Active(), ids::IDD_WIZ_CONFIRM_ACTIONS);
    EXPECT_EQ(drive->Summary(), "Script summary:\r\n\r\n[Actions]\r\nDownload all and format recorder\r\n"
                                "Program recorder timer schedule\r\nProgram recorder timer schedule\r\n"
                                "Set recorder timer mode ON/OFF\r\nSet transmitter timer mode ON/OFF\r\n[EndActions]\r\n");
}

TEST_F(ScriptWizardWndTest, AnAssignedDownloadKeepsOutTheOtherAndTheQueryJoinsEither) {
    ToAssign();
    // Neither button works until an entry is selected, and a successful assignment disables Assign
    // again.
    EXPECT_FALSE(drive->Get<wxButton>(ids::IDD_WIZ_ASSIGN_COMMANDS, ids::IDC_WIZ_ASSIGN)->IsEnabled());
    EXPECT_FALSE(drive->Get<wxButton>(ids::IDD_WIZ_ASSIGN_COMMANDS, ids::IDC_WIZ_UNASSIGN)->IsEnabled());
    ASSERT_TRUE(drive->Assign("Download (No Format)"));
    EXPECT_FALSE(drive->Get<wxButton>(ids::IDD_WIZ_ASSIGN_COMMANDS, ids::IDC_WIZ_ASSIGN)->IsEnabled());
    // The driver's Assign returns true although the wizard turns the command down: the result
    // covers the operation of the page, not the acceptance of the command. The refusal shows in
    // the message and in the list that stays as it was.
    ASSERT_TRUE(drive->Assign("Download & Format"));
    EXPECT_EQ(Messages(), (std::vector<std::string>{"Assign Command: Could not assign this command - another command "
                                                    "of the same type is already assigned!"}));
    ASSERT_TRUE(drive->Assign("Query Recorder Free Space"));
    EXPECT_EQ(drive->Assigned(), (std::vector<std::string>{"Download (No Format)", "Query Recorder Free Space"}));
    // Removing the download lets the other one in.
    drive->Select(ids::IDD_WIZ_ASSIGN_COMMANDS, ids::IDC_WIZ_ASSIGNED, 0);
    ASSERT_TRUE(drive->Click(ids::IDD_WIZ_ASSIGN_COMMANDS, ids::IDC_WIZ_UNASSIGN));
    // One command is still assigned, but the removal leaves nothing selected, so the button goes
    // off.
    EXPECT_FALSE(drive->Get<wxButton>(ids::IDD_WIZ_ASSIGN_COMMANDS, ids::IDC_WIZ_UNASSIGN)->IsEnabled());
    ASSERT_TRUE(drive->Assign("Download & Format"));
    // A new command goes to the end of the list, so the order is that of assignment and not that
    // of the offered commands.
    EXPECT_EQ(drive->Assigned(), (std::vector<std::string>{"Query Recorder Free Space", "Download & Format"}));
    // The one message is the earlier refusal; neither the removal nor the second attempt asked or
    // reported anything.
    EXPECT_EQ(Prompt().History().size(), 1u);
}

// Covers the words a page has already added when the user goes back. Walking the same way again
// has to give the same script, and a page no longer on the way has to lose its words, even though
// its timers were entered.
TEST_F(ScriptWizardWndTest, BackAndNextAgainNeverRepeatWordsNorKeepThoseOfAPageLeftBehind) {
    ToAssign();
    ASSERT_TRUE(drive->Assign("Download (No Format)"));
    ASSERT_TRUE(drive->Next());
    drive->Choose(ids::IDD_WIZ_POWER_CONTROL, ids::IDC_WIZ_POWER_CHOICE, 2);
    ASSERT_TRUE(drive->Next());
    ASSERT_TRUE(drive->AddTimer(scripts_test::kGoldenTimers[0]));
    ASSERT_TRUE(drive->Next());
    ASSERT_TRUE(drive->Next());
    ASSERT_EQ(drive->Active(), ids::IDD_WIZ_CONFIRM_ACTIONS);
    ASSERT_TRUE(drive->Next());
    const std::string first = wizard->GetScript();
    // Back to the assign page and forward again, page by page.
    ASSERT_TRUE(drive->Back());
    // The first Back led from the save/send options to the confirm page. These four retrace the
    // pages visited, with the schedule page among them because choice 2 had opened it.
    for (int back : {ids::IDD_WIZ_LINK_POWER, ids::IDD_WIZ_REC_SCHEDULE, ids::IDD_WIZ_POWER_CONTROL,
                     ids::IDD_WIZ_ASSIGN_COMMANDS}) {
        ASSERT_TRUE(drive->Back());
        EXPECT_EQ(drive->Active(), back);
    }
    for (int k = 0; k < 4; ++k)
        ASSERT_TRUE(drive->Next());
    ASSERT_EQ(drive->Active(), ids::IDD_WIZ_CONFIRM_ACTIONS);
    ASSERT_TRUE(drive->Next());
    EXPECT_EQ(wizard->GetScript(), first);
    EXPECT_EQ(wizard->GetSummaryLines(), (std::vector<std::string>{"Created Script"})) << "one line, not two";

    // Now back to the recorder's timer mode, switched off this time: the
    // schedule's timers and its mode-on are gone from the script.
    ASSERT_TRUE(drive->Back());
    // Three more steps back from the confirm page: link power, schedule, power control.
    for (int k = 0; k < 3; ++k)
        ASSERT_TRUE(drive->Back());
    ASSERT_EQ(drive->Active(), ids::IDD_WIZ_POWER_CONTROL);
    drive->Choose(ids::IDD_WIZ_POWER_CONTROL, ids::IDC_WIZ_POWER_CHOICE, 0);
    ASSERT_TRUE(drive->Next());
    ASSERT_EQ(drive->Active(), ids::IDD_WIZ_LINK_POWER);
    ASSERT_TRUE(drive->Next());
    ASSERT_TRUE(drive->Next());
    // Between 0001 and 00FF remain 0201 for the download, 0204 0000 for the recorder mode off and
    // 0401 0300 0000 for the transmitter mode off. Stale schedule words would make the script
    // longer.
    EXPECT_EQ(wizard->GetScript(), "000102010204000004010300000000FF");
}

// Back follows the pages really visited, not the order of the templates: the save page lies
// between the options and the target but was skipped, so it must not count as travelled.
TEST_F(ScriptWizardWndTest, SendOnlySkipsSavingAndBackFromTheTargetReturnsToTheChoice) {
    ToAssign();
    for (int k = 0; k < 4; ++k)
        ASSERT_TRUE(drive->Next());
    ASSERT_EQ(drive->Active(), ids::IDD_WIZ_SAVE_SEND_OPTIONS);
    ASSERT_TRUE(drive->Next()) << "send only is the choice at start";
    ASSERT_EQ(drive->Active(), ids::IDD_WIZ_TARGET);
    ASSERT_TRUE(drive->Back());
    EXPECT_EQ(drive->Active(), ids::IDD_WIZ_SAVE_SEND_OPTIONS);
    EXPECT_FALSE(wizard->Travelled(wizard->PageByTemplate(ids::IDD_WIZ_SAVE_AS)));
}

TEST_F(ScriptWizardWndTest, SavingWritesTheGoldenFileAndSaveOnlyEndsAfterIt) {
    drive->BuildGoldenScript();
    ASSERT_TRUE(drive->Next());
    ASSERT_EQ(drive->Active(), ids::IDD_WIZ_SAVE_SEND_OPTIONS);
    // Choice 0 is save only: the save page comes next, and after the saved file the wizard goes on
    // to completion without asking for a target.
    drive->Choose(ids::IDD_WIZ_SAVE_SEND_OPTIONS, ids::IDC_WIZ_SAVE_SEND_CHOICE, 0);
    ASSERT_TRUE(drive->Next());
    ASSERT_EQ(drive->Active(), ids::IDD_WIZ_SAVE_AS);

    // An empty path box keeps the wizard on the page with a message. Next still returns true, so
    // the active page has to be checked as well.
    ASSERT_TRUE(drive->Next());
    EXPECT_EQ(drive->Active(), ids::IDD_WIZ_SAVE_AS) << "no path, no file";
    const std::string unwritable = folder + "/no/such/folder/x.sfs";
    // The path is queued before the click because the chooser asks for its answer while the click
    // is being handled.
    Prompt().QueuePath(unwritable);
    ASSERT_TRUE(drive->Click(ids::IDD_WIZ_SAVE_AS, ids::IDC_WIZ_BROWSE));
    ASSERT_TRUE(drive->Next());
    EXPECT_EQ(drive->Active(), ids::IDD_WIZ_SAVE_AS);
    const std::vector<std::string> messages = Messages();
    ASSERT_EQ(messages.size(), 2u);
    EXPECT_EQ(messages[0], "Save Script: Please supply a file path for sending!");
    EXPECT_EQ(messages[1], "Save Script: The supplied file could not be opened for writing. (Error code 2)")
        << "a missing folder is the file error's file-not-found";
    // The history holds the empty path message at 0, the file chooser at 1 and the write error at
    // 2, while Messages() has just the two messages.
    const auto& chooser = Prompt().History()[1];
    EXPECT_EQ(chooser.kind, platform::ScriptedPrompt::Asked::SaveFile);
    EXPECT_EQ(chooser.caption, "SnF Script Files (*.sfs)|*.sfs|All Files (*.*)|*.*||");

    const std::string path = folder + "/wizard.sfs";
    // ChangeValue sends no text event, so this also shows that the page takes the path from the
    // box when Next is pressed.
    drive->Get<wxTextCtrl>(ids::IDD_WIZ_SAVE_AS, ids::IDC_WIZ_SAVE_PATH)->ChangeValue(path);
    ASSERT_TRUE(drive->Next());
    ASSERT_EQ(drive->Active(), ids::IDD_WIZ_FILE_SAVED);
    // The whole file is compared as text, so a changed word, line end or order makes the test
    // fail.
    EXPECT_EQ(scripts_test::FileText(path), scripts_test::GoldenText());
    ASSERT_TRUE(drive->Next());
    ASSERT_EQ(drive->Active(), ids::IDD_WIZ_COMPLETION) << "a script saved only needs no target";
    EXPECT_EQ(wizard->GetSummaryLines(), (std::vector<std::string>{"Created Script", "Saved Script as " + path}));
    EXPECT_TRUE(wizard_test::ShowsFinish(*wizard));
    ASSERT_TRUE(drive->Next());
    EXPECT_TRUE(wizard->Finished());
}

// Entry 2 starts like an address but carries on with a comma and a line break. The send line
// separates its fields with commas and ends with CR LF, so the list takes an entry only if the
// whole text is an address.
TEST_F(ScriptWizardWndTest, TargetsMustBeAddressesAndTypedOnesJoinTheRecentlyUsedLists) {
    platform::ProfileFile& profile = platform::Profile();
    profile.SetInt("Target IPs", "Count", 3);
    profile.SetString("Target IPs", "Entry 1", "10.0.0.7");
    profile.SetString("Target IPs", "Entry 2", "10.0.0.7,00:00:00:00:00:00\r\n$KSC,,ERASE");
    profile.SetString("Target IPs", "Entry 3", "192.168.001.020");
    ASSERT_TRUE(profile.Save());
    ReopenAtTarget();

    auto* ips = drive->Get<wxListBox>(ids::IDD_WIZ_TARGET, ids::IDC_WIZ_IP_LIST);
    ASSERT_EQ(ips->GetCount(), 2u) << "an entry that is no address is not offered";
    EXPECT_EQ(ips->GetString(1), "192.168.1.20");
    EXPECT_EQ(ips->GetSelection(), 0);
    EXPECT_TRUE(drive->Get<wxRadioButton>(ids::IDD_WIZ_TARGET, ids::IDC_WIZ_IP_FROM_LIST)->IsEnabled());
    // No MAC is stored, so neither the choice of the list nor the list itself can be used.
    EXPECT_FALSE(drive->Get<wxRadioButton>(ids::IDD_WIZ_TARGET, ids::IDC_WIZ_MAC_FROM_LIST)->IsEnabled());
    EXPECT_FALSE(drive->Get<wxListBox>(ids::IDD_WIZ_TARGET, ids::IDC_WIZ_MAC_LIST)->IsEnabled());

    // In turn: an empty field, a number above 255, a MAC of five bytes, a MAC with a trailing
    // comma, and nothing typed at all. One wrong half is enough to refuse the pair.
    const struct {
        std::array<std::string, 4> ip;
        std::string mac;
    } refused[] = {
        {{"10", "0", "", "7"}, "00:1A:2B:3C:4D:5E"},
        {{"10", "0", "0", "300"}, "00:1A:2B:3C:4D:5E"},
        {{"10", "0", "0", "7"}, "00:1A:2B:3C:4D"},
        {{"10", "0", "0", "7"}, "00:1A:2B:3C:4D:5E,"},
        {{"", "", "", ""}, ""},
    };
    for (const auto& r : refused) {
        // Cleared in each round so that exactly one message is expected, whatever came before.
        Prompt().ClearHistory();
        drive->TypeTarget(r.ip, r.mac);
        ASSERT_TRUE(drive->Next());
        EXPECT_EQ(drive->Active(), ids::IDD_WIZ_TARGET) << r.mac;
        EXPECT_EQ(Messages(), (std::vector<std::string>{"Set Target: Error: an IP or MAC entry was not valid.\r\n\r\n"
                                                        "Please check your settings and try again."}));
    }
    // A typed address that is already listed is added again.
    drive->TypeTarget({"10", "0", "0", "7"}, "00:1a:2b:3c:4d:5e");
    ASSERT_TRUE(drive->Next());
    ASSERT_EQ(drive->Active(), ids::IDD_WIZ_SEND_PROGRESS);
    EXPECT_EQ(wizard->GetTargetIP(), "10.0.0.7");
    EXPECT_EQ(wizard->GetTargetMAC(), "00:1A:2B:3C:4D:5E");
    // A second ProfileFile loads the settings from disk, which proves that the new entries were
    // saved and not just held in memory.
    platform::ProfileFile stored(platform::ProfilePath());
    ASSERT_TRUE(stored.Load());
    // Two valid entries were loaded and one was added. The count is 3 as before, but the rewritten
    // list no longer has the damaged entry.
    EXPECT_EQ(stored.GetInt("Target IPs", "Count", 0), 3);
    EXPECT_EQ(stored.GetString("Target IPs", "Entry 1"), "10.0.0.7");
    EXPECT_EQ(stored.GetString("Target IPs", "Entry 2"), "192.168.1.20") << "the damaged entry is gone";
    EXPECT_EQ(stored.GetString("Target IPs", "Entry 3"), "10.0.0.7");
    EXPECT_EQ(stored.GetInt("Target MACs", "Count", 0), 1);
    EXPECT_EQ(stored.GetString("Target MACs", "Entry 1"), "00:1A:2B:3C:4D:5E");
}

// The counts must stay at 1: an address is stored when it is typed, not when it is picked from a
// list.
TEST_F(ScriptWizardWndTest, AnAddressPickedFromTheListIsUsedAndNotStoredAgain) {
    platform::ProfileFile& profile = platform::Profile();
    profile.SetInt("Target IPs", "Count", 1);
    profile.SetString("Target IPs", "Entry 1", "172.16.0.1");
    profile.SetInt("Target MACs", "Count", 1);
    profile.SetString("Target MACs", "Entry 1", "aa:bb:cc:dd:ee:ff");
    ASSERT_TRUE(profile.Save());
    ReopenAtTarget();
    // SetValue on a radio button sends no event, so the page has to read the buttons' state when
    // Next is pressed.
    drive->Get<wxRadioButton>(ids::IDD_WIZ_TARGET, ids::IDC_WIZ_IP_FROM_LIST)->SetValue(true);
    drive->Get<wxRadioButton>(ids::IDD_WIZ_TARGET, ids::IDC_WIZ_MAC_FROM_LIST)->SetValue(true);
    drive->Get<wxListBox>(ids::IDD_WIZ_TARGET, ids::IDC_WIZ_MAC_LIST)->SetSelection(wxNOT_FOUND);
    ASSERT_TRUE(drive->Next());
    EXPECT_EQ(drive->Active(), ids::IDD_WIZ_TARGET) << "nothing picked is no address";
    drive->Get<wxListBox>(ids::IDD_WIZ_TARGET, ids::IDC_WIZ_MAC_LIST)->SetSelection(0);
    ASSERT_TRUE(drive->Next());
    ASSERT_EQ(drive->Active(), ids::IDD_WIZ_SEND_PROGRESS);
    EXPECT_EQ(wizard->GetTargetIP(), "172.16.0.1");
    // The stored MAC is in small letters; the wizard returns it in capitals, as it does a typed
    // one.
    EXPECT_EQ(wizard->GetTargetMAC(), "AA:BB:CC:DD:EE:FF");
    platform::ProfileFile stored(platform::ProfilePath());
    ASSERT_TRUE(stored.Load());
    EXPECT_EQ(stored.GetInt("Target IPs", "Count", 0), 1);
    EXPECT_EQ(stored.GetInt("Target MACs", "Count", 0), 1);
}

// The page and the control window each need the other: the page sends through the dialog, and the
// dialog hands the receiver's answers to the page's handshake. Both links are made before the
// wizard gets to the send page, where the transfer starts without a further click.
TEST_F(ScriptWizardWndTest, TheSendPageSendsThroughTheControlWindowAndEndsWithNext) {
    ControlWindowStandIn control;
    control.ListSlots();
    wizard->SendPage()->SetControlDialog(&control);
    control.pages.SetSendPage(&wizard->SendPage()->Handshake());
    ToAssign();
    ASSERT_TRUE(drive->Assign("Download (No Format)"));
    for (int k = 0; k < 4; ++k)
        ASSERT_TRUE(drive->Next());
    ASSERT_TRUE(drive->Next());
    drive->TypeTarget({"192", "168", "7", "9"}, "00:1A:2B:3C:4D:5E");
    // Drops whatever was sent earlier, so that the comparison below sees just the save command and
    // the script line.
    control.sent.clear();
    ASSERT_TRUE(drive->Next());
    ASSERT_EQ(drive->Active(), ids::IDD_WIZ_SEND_PROGRESS);
    // While the transfer runs Cancel is the one way out; Next works again once it is done.
    EXPECT_FALSE(wizard->NextButton()->IsEnabled());
    EXPECT_FALSE(wizard->BackButton()->IsEnabled());
    EXPECT_TRUE(wizard->CancelButton()->IsEnabled());
    EXPECT_FALSE(drive->Get<wxWindow>(ids::IDD_WIZ_SEND_PROGRESS, ids::IDC_WIZ_SEND_DONE)->IsShown());
    control.Run(50);
    EXPECT_EQ(drive->Status(), "Done!");
    EXPECT_EQ(control.sent, (std::vector<std::string>{"$KSC,,SCRIPT,SAV,,192.168.7.9,00:1A:2B:3C:4D:5E\r\n",
                                                      wizard->GetScript() + "\r\n"}));
    EXPECT_EQ(drive->Get<wxGauge>(ids::IDD_WIZ_SEND_PROGRESS, ids::IDC_WIZ_SEND_BAR)->GetValue(), 2);
    EXPECT_EQ(drive->Get<wxGauge>(ids::IDD_WIZ_SEND_PROGRESS, ids::IDC_WIZ_SEND_END_BAR)->GetValue(), 1);
    EXPECT_TRUE(drive->Get<wxWindow>(ids::IDD_WIZ_SEND_PROGRESS, ids::IDC_WIZ_SEND_DONE)->IsShown());
    scripts::ScriptSlotInfo result;
    ASSERT_TRUE(wizard->SendPage()->GetResult(result));
    // Slots count from zero here, so slot 0 is the first one, and the simulated receiver must hold
    // the very script the wizard built.
    EXPECT_EQ(result.slot, 0);
    EXPECT_EQ(control.sim.Slots()[0].script, wizard->GetScript());
    ASSERT_TRUE(drive->Next());
    ASSERT_EQ(drive->Active(), ids::IDD_WIZ_COMPLETION);
    EXPECT_EQ(wizard->GetSummaryLines(), (std::vector<std::string>{"Created Script", "Sent script to Receiver"}));
    // The handshake belongs to the wizard's page, so the control window lets go of it while both
    // still exist.
    control.pages.SetSendPage(nullptr);
}

}  // namespace
