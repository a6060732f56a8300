// The scripts page in the first tab of the receiver's control window,
// against the simulated receiver: reading the receiver lists its script
// slots there, and a script built with the page's wizard reaches a slot of
// the receiver through the control window.
#include <gtest/gtest.h>

#include "controls/RookTabCtrl.h"
#include "storeforward/scripts/PageScriptsWnd.h"
#include "tests/storeforward/receiver/SnfWindowRig.h"
#include "tests/storeforward/scripts/ScriptWizardRig.h"

namespace {

using scripts_test::WizardDriver;
using snf_test::SnfWindowRig;
using testsupport::Prompt;

sim::SnfReceiverSimConfig Receiver() {
    sim::SnfReceiverSimConfig c;
    c.slots = std::vector<sim::SnfSimSlot>(3);
    c.slots[0] = {"FULL_EXEC", "10.0.0.9", "00:11:22:33:44:55", "0001020100FF"};
    c.slots[2] = {"PART_EXEC", "10.0.0.10", "00:11:22:33:44:66", "0001010500FF"};
    return c;
}

std::vector<std::string> Rows(wxListBox* list) {
    std::vector<std::string> rows;
    for (unsigned i = 0; list && i < list->GetCount(); ++i) rows.push_back(list->GetString(i).utf8_string());
    return rows;
}

std::string Box(CPageScripts* page, int id) {
    auto* box = dynamic_cast<wxTextCtrl*>(page->FindWindow(id));
    return box ? box->GetValue().utf8_string() : "?";
}

TEST(ScriptsTabControlDlgTest, TheFirstTabListsTheSlotsAndItsWizardSendsIntoOne) {
    Prompt().ClearHistory();
    SnfWindowRig rig(Receiver());
    auto* page = dynamic_cast<CPageScripts*>(rig.dlg->ScriptsPage());
    ASSERT_NE(page, nullptr) << "the first tab is the scripts page";
    ASSERT_EQ(rig.dlg->TabPages().front(), page);
    EXPECT_EQ(rig.dlg->TabControl()->GetPageText(0), "Scripts");

    ASSERT_TRUE(rig.ReadAndWait());
    auto* list = dynamic_cast<wxListBox*>(page->FindWindow(ids::IDC_SNF_SCRIPT_LIST));
    ASSERT_NE(list, nullptr);
    EXPECT_EQ(Rows(list), (std::vector<std::string>{"Script Slot 1", "Script Slot 2", "Script Slot 3"}));
    EXPECT_EQ(Box(page, ids::IDC_SNF_SCRIPT_FREE), "1");
    EXPECT_EQ(Box(page, ids::IDC_SNF_SCRIPT_STATE), "Fully executed");
    list->SetSelection(1);
    page->ShowSlot();

    rig.main.sent.clear();
    bool finished = false;
    Prompt().QueueDialog([&] {
        CScriptWizard* wizard = page->RunningWizard();
        if (!wizard) return platform::IDCANCEL;
        WizardDriver drive(*wizard);
        for (int k = 0; k < 6; ++k) EXPECT_TRUE(drive.Next());
        EXPECT_TRUE(drive.Next());
        EXPECT_EQ(drive.Active(), ids::IDD_WIZ_TARGET);
        drive.TypeTarget({"192", "168", "7", "20"}, "00:1a:2b:3c:4d:5e");
        EXPECT_TRUE(drive.Next());
        EXPECT_EQ(drive.Active(), ids::IDD_WIZ_SEND_PROGRESS);
        rig.Run(100);
        EXPECT_EQ(drive.Status(), "Done!");
        EXPECT_TRUE(drive.Next());
        EXPECT_EQ(drive.Active(), ids::IDD_WIZ_COMPLETION);
        EXPECT_TRUE(drive.Next());
        finished = wizard->Finished();
        return platform::IDOK;
    });
    wxCommandEvent click(wxEVT_BUTTON, ids::IDC_SNF_SCRIPT_NEW);
    page->FindWindow(ids::IDC_SNF_SCRIPT_NEW)->GetEventHandler()->ProcessEvent(click);
    ASSERT_TRUE(finished);
    EXPECT_EQ(page->RunningWizard(), nullptr);

    // The save went out through the control window and the receiver holds the script.
    const std::vector<std::string> sent = rig.main.Sent();
    EXPECT_NE(std::find(sent.begin(), sent.end(), "$KSC,,SCRIPT,SAV,,192.168.7.20,00:1A:2B:3C:4D:5E"), sent.end());
    EXPECT_FALSE(rig.receiver.Slots()[1].script.empty());
    EXPECT_EQ(rig.receiver.Slots()[1].ip, "192.168.7.20");
    EXPECT_EQ(Box(page, ids::IDC_SNF_SCRIPT_STATE), "Not Executed");
    EXPECT_EQ(Box(page, ids::IDC_SNF_SCRIPT_IP), "192.168.7.20");

    // Reading the receiver again lists the slot as the receiver now holds it.
    ASSERT_TRUE(rig.ReadAndWait());
    EXPECT_EQ(Box(page, ids::IDC_SNF_SCRIPT_FREE), "0");
    list->SetSelection(1);
    page->ShowSlot();
    EXPECT_EQ(Box(page, ids::IDC_SNF_SCRIPT_MAC), "00:1A:2B:3C:4D:5E");
}

}  // namespace
