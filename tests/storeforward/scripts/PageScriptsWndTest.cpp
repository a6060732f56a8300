// The receiver's scripts page against the simulated receiver: the slot
// listing, reset and delete, and a script built with the wizard, sent into
// a slot, listed, read back and deleted.
#include "storeforward/scripts/PageScriptsWnd.h"

#include <gtest/gtest.h>
#include <wx/frame.h>

#include "tests/storeforward/scripts/ScriptWizardRig.h"

namespace {

using scripts_test::ControlWindowStandIn;
using scripts_test::WizardDriver;
using testsupport::Prompt;

// Slot 0 keeps its defaults and so is the free one; the other three are in use, each in a
// different execution state. Slots count from 0 here and in the commands, while the page labels
// them from 1.
sim::SnfReceiverSimConfig Receiver() {
    sim::SnfReceiverSimConfig c;
    c.slots = std::vector<sim::SnfSimSlot>(4);
    c.slots[1] = {"FULL_EXEC", "10.0.0.9", "00:11:22:33:44:55", "0001020100FF"};
    c.slots[2] = {"PART_EXEC", "10.0.0.10", "00:11:22:33:44:66", "0001010500FF"};
    c.slots[3] = {"STRANGE", "10.0.0.11", "00:11:22:33:44:77", "000100FF"};
    return c;
}

// Puts the page in a bare frame and joins it to the simulated receiver through
// ControlWindowStandIn. A test must call Open before using the helpers, because page and control
// are null until then.
class PageScriptsWndTest : public ::testing::Test {
protected:
    void SetUp() override { folder = testsupport::FreshUserFolders(); }
    // Separate from SetUp so that a test can pass its own slots. The ASSERT inside leaves just
    // this function, not the calling test.
    void Open(sim::SnfReceiverSimConfig config) {
        control = std::make_unique<ControlWindowStandIn>(std::move(config));
        control->downloadFolder = folder + "/";
        frame = new wxFrame(nullptr, wxID_ANY, "Receiver");
        page = new CPageScripts(*control);
        ASSERT_TRUE(page->CreateSnfPage(frame));
        control->page = page;
        Prompt().ClearHistory();
    }
    void TearDown() override {
        if (frame)
            frame->Destroy();
        // Destroy defers the deletion of a frame, so events are pumped while control, which the
        // page was built on, still exists.
        testsupport::PumpEvents();
    }

    wxListBox* List() const { return dynamic_cast<wxListBox*>(page->FindWindow(ids::IDC_SNF_SCRIPT_LIST)); }
    std::string Box(int id) const {
        auto* box = dynamic_cast<wxTextCtrl*>(page->FindWindow(id));
        // A missing box reads as ?, which keeps it apart from an empty one.
        return box ? box->GetValue().utf8_string() : "?";
    }
    std::vector<std::string> Rows() const {
        std::vector<std::string> rows;
        for (unsigned i = 0; i < List()->GetCount(); ++i)
            rows.push_back(List()->GetString(i).utf8_string());
        return rows;
    }
    // SetSelection raises no event in wxWidgets, so the event a click would cause is sent by hand;
    // without it the boxes would keep showing the previous row.
    void SelectRow(int row) {
        List()->SetSelection(row);
        wxCommandEvent selected(wxEVT_LISTBOX, ids::IDC_SNF_SCRIPT_LIST);
        selected.SetEventObject(List());
        selected.SetInt(row);
        List()->GetEventHandler()->ProcessEvent(selected);
    }
    bool Click(int id) { return wizard_test::Press(dynamic_cast<wxButton*>(page->FindWindow(id))); }
    // State, IP and MAC joined by single spaces; a cleared page therefore gives two spaces, not an
    // empty string.
    std::string Shown() const { return Box(ids::IDC_SNF_SCRIPT_STATE) + " " + Box(ids::IDC_SNF_SCRIPT_IP) + " " +
                                       Box(ids::IDC_SNF_SCRIPT_MAC); }

    std::string folder;
    std::unique_ptr<ControlWindowStandIn> control;
    wxFrame* frame = nullptr;
    CPageScripts* page = nullptr;
};

TEST_F(PageScriptsWndTest, TheListingShowsEverySlotAndCountsTheFreeOnes) {
    Open(Receiver());
    control->ListSlots();
    EXPECT_EQ(Rows(), (std::vector<std::string>{"Script Slot 1", "Script Slot 2", "Script Slot 3", "Script Slot 4"}));
    EXPECT_EQ(Box(ids::IDC_SNF_SCRIPT_FREE), "1") << "four slots, three in use (one in an unknown state)";
    // The listing selects the first row itself, so the boxes describe slot 0 before any SelectRow.
    EXPECT_EQ(List()->GetSelection(), 0);
    EXPECT_EQ(Shown(), "Empty 0.0.0.0 00:00:00:00:00:00");
    SelectRow(1);
    EXPECT_EQ(Shown(), "Fully executed 10.0.0.9 00:11:22:33:44:55");
    SelectRow(3);
    EXPECT_EQ(Shown(), "Unknown 10.0.0.11 00:11:22:33:44:77");

    // A listing that starts again empties the page first; items whose
    // addresses do not parse are left out; a bad count still clears.
    control->sim.SendUnsolicited("$KSA,SNF-0042,SCRIPT,LST,START,many");
    control->sim.SendUnsolicited("$KSM,SNF-0042,SCRIPT,LST,0,NOT_EXEC,10.0.0.1,00:11:22:33:44:55");
    control->sim.SendUnsolicited("$KSM,SNF-0042,SCRIPT,LST,1,NOT_EXEC,10.0.0,00:11:22:33:44:55");
    control->sim.SendUnsolicited("$KSM,SNF-0042,SCRIPT,LST,2,NOT_EXEC,10.0.0.3,00:11:22:33:44");
    control->sim.SendUnsolicited("$KSM,SNF-0042,SCRIPT,LST,END");
    control->Run(1);
    // Slot 1 has an IP of three parts and slot 2 a MAC of five pairs, so just slot 0 is left.
    EXPECT_EQ(Rows(), (std::vector<std::string>{"Script Slot 1"}));
    EXPECT_EQ(Box(ids::IDC_SNF_SCRIPT_FREE), "0");
    EXPECT_EQ(Shown(), "Not Executed 10.0.0.1 00:11:22:33:44:55");

    page->ClearPage();
    EXPECT_TRUE(Rows().empty());
    EXPECT_EQ(Shown() + Box(ids::IDC_SNF_SCRIPT_FREE), "  ");
}

TEST_F(PageScriptsWndTest, ResetAndDeleteTheSelectedSlotDeleteOnlyWhenConfirmed) {
    Open(Receiver());
    EXPECT_TRUE(Click(ids::IDC_SNF_SCRIPT_RESET));
    EXPECT_TRUE(control->sent.empty()) << "nothing without a selection";
    control->ListSlots();
    SelectRow(1);
    // Drops the listing's own command, so that sent holds what the buttons send.
    control->sent.clear();
    ASSERT_TRUE(Click(ids::IDC_SNF_SCRIPT_RESET));
    control->Run(1);
    EXPECT_EQ(control->sent, (std::vector<std::string>{"$KSC,,SCRIPT,RES,1\r\n"}));
    // The reset changes the state and leaves the slot's addresses alone.
    EXPECT_EQ(Shown(), "Not Executed 10.0.0.9 00:11:22:33:44:55");

    // Queued before the click, since the question is asked and answered while the click is
    // processed.
    Prompt().QueueAnswer(platform::IDNO);
    ASSERT_TRUE(Click(ids::IDC_SNF_SCRIPT_DELETE));
    ASSERT_EQ(Prompt().History().size(), 1u);
    EXPECT_EQ(Prompt().History()[0].text, "Delete the script in Script Slot 2 from the receiver?");
    EXPECT_EQ(Prompt().History()[0].caption, "Delete Script");
    EXPECT_EQ(control->sent.size(), 1u) << "not confirmed, not sent";
    Prompt().QueueAnswer(platform::IDYES);
    ASSERT_TRUE(Click(ids::IDC_SNF_SCRIPT_DELETE));
    control->Run(1);
    EXPECT_EQ(control->sent.back(), "$KSC,,SCRIPT,DEL,1\r\n");
    EXPECT_EQ(Box(ids::IDC_SNF_SCRIPT_STATE), "Empty");
    EXPECT_TRUE(control->sim.Slots()[1].script.empty());
    // An acknowledgement for a slot that is not listed changes nothing.
    control->sim.SendUnsolicited("$KSA,SNF-0042,SCRIPT,RES,9");
    control->Run(1);
    EXPECT_EQ(Box(ids::IDC_SNF_SCRIPT_STATE), "Empty");
}

TEST_F(PageScriptsWndTest, AWizardScriptGoesIntoASlotIsListedReadBackAndDeleted) {
    sim::SnfReceiverSimConfig config = Receiver();
    // With slot 0 filled and slot 2 emptied, slot 2 is the only free one, so the free count must
    // go to 0 after the send and back to 1 after the delete.
    config.slots[0] = {"FULL_EXEC", "10.0.0.8", "00:11:22:33:44:44", "0001020100FF"};
    config.slots[2] = {};  // the free slot the script goes into
    Open(config);
    control->ListSlots();
    SelectRow(2);
    const std::string saved = folder + "/golden.sfs";
    bool ran = false;
    // Runs inside the click on New below, while the wizard is open; RunningWizard is null again
    // afterwards. The checks are EXPECTs because an ASSERT cannot be used in a lambda that returns
    // a value, and ran tells the test that the wizard got to its end.
    Prompt().QueueDialog([&] {
        CScriptWizard* wizard = page->RunningWizard();
        if (!wizard)
            return platform::IDCANCEL;
        WizardDriver drive(*wizard);
        drive.BuildGoldenScript();
        EXPECT_TRUE(drive.Next());
        drive.Choose(ids::IDD_WIZ_SAVE_SEND_OPTIONS, ids::IDC_WIZ_SAVE_SEND_CHOICE, 1);
        EXPECT_TRUE(drive.Next());
        // The path must be waiting before Browse opens its file dialog.
        Prompt().QueuePath(saved);
        EXPECT_TRUE(drive.Click(ids::IDD_WIZ_SAVE_AS, ids::IDC_WIZ_BROWSE));
        EXPECT_TRUE(drive.Next());
        EXPECT_TRUE(drive.Next());
        EXPECT_EQ(drive.Active(), ids::IDD_WIZ_TARGET);
        drive.TypeTarget({"192", "168", "20", "7"}, "00:1a:2b:3c:4d:5e");
        EXPECT_TRUE(drive.Next());
        EXPECT_EQ(drive.Active(), ids::IDD_WIZ_SEND_PROGRESS);
        // The exchange with the receiver moves on the virtual clock, so the send gets no further
        // until time is run.
        control->Run(100);
        EXPECT_EQ(drive.Status(), "Done!");
        EXPECT_TRUE(drive.Next());
        EXPECT_EQ(drive.Active(), ids::IDD_WIZ_COMPLETION);
        EXPECT_EQ(wizard->GetSummaryLines(), (std::vector<std::string>{"Created Script", "Saved Script as " + saved,
                                                                       "Sent script to Receiver"}));
        EXPECT_TRUE(drive.Next());
        ran = wizard->Finished();
        return platform::IDOK;
    });
    ASSERT_TRUE(Click(ids::IDC_SNF_SCRIPT_NEW));
    ASSERT_TRUE(ran);
    EXPECT_EQ(page->RunningWizard(), nullptr);

    // The slot shows the script's target at once, without a new listing.
    EXPECT_EQ(Shown(), "Not Executed 192.168.20.7 00:1A:2B:3C:4D:5E");
    const std::string golden = scripts_test::GoldenText();
    EXPECT_EQ(scripts_test::FileText(saved), golden);
    // What the receiver holds is the golden script, byte for byte.
    EXPECT_EQ(control->sim.Slots()[2].script + "\r\n", golden);
    // The simulator stores the script without its line end, but the line sent includes it.
    EXPECT_NE(std::find(control->sent.begin(), control->sent.end(), golden), control->sent.end());

    // The addresses above came from the page's own update; a new listing shows that the receiver
    // reports the same.
    control->ListSlots();
    EXPECT_EQ(Box(ids::IDC_SNF_SCRIPT_FREE), "0");
    SelectRow(2);
    EXPECT_EQ(Shown(), "Not Executed 192.168.20.7 00:1A:2B:3C:4D:5E");
    Prompt().QueueAnswer(platform::IDYES);
    ASSERT_TRUE(Click(ids::IDC_SNF_SCRIPT_DELETE));
    control->Run(1);
    EXPECT_EQ(Box(ids::IDC_SNF_SCRIPT_STATE), "Empty");
    EXPECT_TRUE(control->sim.Slots()[2].script.empty());
    control->ListSlots();
    EXPECT_EQ(Box(ids::IDC_SNF_SCRIPT_FREE), "1");
}

TEST_F(PageScriptsWndTest, AReceiverThatNeverAnswersEndsTheSendWithAMessage) {
    Open(Receiver());
    control->ListSlots();
    // Set after the listing, which still needs an answer.
    control->sim.SetScriptFaults({.silent = true, .neverEnd = false, .endWith = std::nullopt});
    bool cancelled = false;
    Prompt().QueueDialog([&] {
        CScriptWizard* wizard = page->RunningWizard();
        if (!wizard)
            return platform::IDCANCEL;
        WizardDriver drive(*wizard);
        // Seven Next presses with the wizard's defaults lead to the target page; the slot is the
        // first one, which the listing selected.
        for (int k = 0; k < 2; ++k)
            EXPECT_TRUE(drive.Next());
        for (int k = 0; k < 4; ++k)
            EXPECT_TRUE(drive.Next());
        EXPECT_TRUE(drive.Next());
        drive.TypeTarget({"10", "1", "1", "1"}, "00:00:00:00:00:01");
        EXPECT_TRUE(drive.Next());
        control->Run(5000);
        EXPECT_EQ(drive.Status(), "Initiating script send...");
        // After 5000 ms the send is still waiting and after 10100 ms it has given up, so the limit
        // lies between the two.
        control->Run(5100);
        EXPECT_EQ(drive.Status(), "The receiver did not answer.");
        EXPECT_FALSE(wizard->NextButton()->IsEnabled());
        EXPECT_FALSE(wizard->BackButton()->IsEnabled());
        cancelled = wizard_test::Cancel(*wizard);
        return platform::IDCANCEL;
    });
    ASSERT_TRUE(Click(ids::IDC_SNF_SCRIPT_NEW));
    ASSERT_TRUE(cancelled);
    EXPECT_NE(control->log.find("The script was not sent: The receiver did not answer."), std::string::npos);
    // A late answer finds no send registered.
    EXPECT_EQ(control->pages.Scripts().Slots()[0].state, snf::ScriptExecState::Empty);
    control->sim.SetScriptFaults({});
    // Carries the same addresses that were typed in the wizard, so it would fit the abandoned send
    // if that were still registered.
    control->sim.SendUnsolicited("$KSA,SNF-0042,SCRIPT,SAV,0,10.1.1.1,00:00:00:00:00:01");
    control->Run(1);
    EXPECT_EQ(control->pages.Scripts().Slots()[0].state, snf::ScriptExecState::Empty);
    EXPECT_EQ(Shown(), "Empty 0.0.0.0 00:00:00:00:00:00");
}

}  // namespace
