// The PX1 set-up wizard from the advanced settings' button, against the
// simulated unit: walked to its end it sends the access point and FTP
// settings it collected, as the send button does; a value the unit cannot
// take keeps its page; Back does not count a page twice; offline the values
// go back to the window; Cancel sends and changes nothing.
#include "storeforward/px1/PX1SetupWizardWnd.h"

#include <gtest/gtest.h>
#include <wx/textctrl.h>

#include <array>
#include <functional>

#include "storeforward/px1/PX1AdvancedDlg.h"
#include "tests/storeforward/px1/PX1WindowRig.h"
#include "tests/storeforward/wizard/WizardTestButtons.h"

namespace {

using px1_test::WindowRig;
using testsupport::Prompt;

// Shares one route into the wizard between the tests. RunWizard leaves in values what the advanced
// settings held after the wizard closed, which a test can compare with the session.
class PX1SetupWizardDlgTest : public ::testing::Test {
protected:
    void SetUp() override {
        testsupport::FreshUserFolders();
        Prompt().ClearHistory();
    }
    // Lets pending window events, such as deferred deletions, run before the next test.
    void TearDown() override { testsupport::PumpEvents(); }

    // Opens the advanced settings, presses its wizard button and runs
    // drive on the wizard; the advanced settings are then cancelled.
    void RunWizard(WindowRig& rig, const std::function<int(CPX1SetupWizard&)>& drive) {
        bool ran = false;
        // Each dialog handler is queued before the action that opens its dialog, because a modal
        // dialog does not return to the test until it closes. The inner one is queued from within
        // the outer one, since the advanced settings must be open first.
        Prompt().QueueDialog([&] {
            CPX1AdvancedDlg* adv = rig.dlg->AdvancedDialog();
            EXPECT_TRUE(adv->FindWindow(ids::IDC_PX1ADV_WIZARD)->IsShown());
            Prompt().QueueDialog([&] {
                ran = true;
                return drive(*adv->SetupWizard());
            });
            testsupport::PressButton(adv, ids::IDC_PX1ADV_WIZARD);
            // The wizard pointer is given up once the button's handler has returned, so w must not
            // be kept beyond drive.
            EXPECT_EQ(adv->SetupWizard(), nullptr);
            // Waits for the send queue that finishing the wizard may have started; without it a
            // test could read the unit's configuration halfway through the send.
            EXPECT_TRUE(rig.DriveToEnd());
            values = adv->Values();
            // Cancelling while connected shows that a change in the session came from the wizard's
            // own send. Offline nothing was sent, so Accept is what carries the values into the
            // session.
            if (rig.dlg->GetMode() == px1::PX1Connected)
                adv->Cancel();
            else
                adv->Accept();
            return static_cast<int>(wxID_CANCEL);
        });
        rig.Menu(ids::ID_PX1_ADVANCED);
        // Without this, a wizard that never opened would leave the checks inside drive unrun and
        // unnoticed.
        EXPECT_TRUE(ran);
    }

    // Finds the page by its template, not by which one is in front, so a field can be read or
    // filled before its page is reached.
    static wxTextCtrl* Field(CPX1SetupWizard& w, int page, int id) {
        return w.PageByTemplate(page)->Control<wxTextCtrl>(id);
    }
    static int Active(CPX1SetupWizard& w) { return w.GetActivePage() ? w.GetActivePage()->TemplateId() : 0; }
    static void Type(CPX1SetupWizard& w, int page, int id, const char* text) { Field(w, page, id)->SetValue(text); }
    static void TypeSettings(CPX1SetupWizard& w) {
        Type(w, ids::IDD_WIZ_PX1_APN, ids::IDC_WIZ_PX1_APN, "m2m.example");
        Type(w, ids::IDD_WIZ_PX1_APN, ids::IDC_WIZ_PX1_PPP_USER, "m2muser");
        Type(w, ids::IDD_WIZ_PX1_APN, ids::IDC_WIZ_PX1_PPP_PASSWORD, "new-ppp");
    }
    static void TypeFtp(CPX1SetupWizard& w) {
        Type(w, ids::IDD_WIZ_PX1_FTP, ids::IDC_WIZ_PX1_FTP_SERVER, "upload.example.net");
        Type(w, ids::IDD_WIZ_PX1_FTP, ids::IDC_WIZ_PX1_FTP_PORT, "2121");
        Type(w, ids::IDD_WIZ_PX1_FTP, ids::IDC_WIZ_PX1_FTP_USER, "unit7");
        Type(w, ids::IDD_WIZ_PX1_FTP, ids::IDC_WIZ_PX1_FTP_PASSWORD, "new-ftp");
        Type(w, ids::IDD_WIZ_PX1_FTP, ids::IDC_WIZ_PX1_FTP_FOLDER, "/px1");
    }

    // From the welcome page over both settings pages, each filled in, to the completion page.
    static void WalkToCompletion(CPX1SetupWizard& w) {
        EXPECT_TRUE(wizard_test::Next(w));
        TypeSettings(w);
        EXPECT_TRUE(wizard_test::Next(w));
        TypeFtp(w);
        EXPECT_TRUE(wizard_test::Next(w));
        EXPECT_EQ(Active(w), ids::IDD_WIZ_PX1_COMPLETION);
    }

    px1::PX1AdvancedValues values{};
};

TEST_F(PX1SetupWizardDlgTest, AFinishedWizardSendsItsSettingsToTheUnit) {
    WindowRig rig;
    ASSERT_TRUE(rig.ReadAndWait());
    rig.link.sends.clear();
    RunWizard(rig, [&](CPX1SetupWizard& w) {
        EXPECT_EQ(w.GetTitle(), "PX1 Set-up Wizard");
        EXPECT_EQ(Active(w), ids::IDD_WIZ_PX1_WELCOME);
        EXPECT_TRUE(wizard_test::Next(w));
        EXPECT_EQ(Active(w), ids::IDD_WIZ_PX1_APN);
        // The pages start from the unit's values; passwords are typed unseen.
        EXPECT_EQ(Field(w, ids::IDD_WIZ_PX1_APN, ids::IDC_WIZ_PX1_APN)->GetValue(), "internet");
        EXPECT_EQ(Field(w, ids::IDD_WIZ_PX1_FTP, ids::IDC_WIZ_PX1_FTP_SERVER)->GetValue(), "ftp.example.org");
        EXPECT_TRUE(Field(w, ids::IDD_WIZ_PX1_APN, ids::IDC_WIZ_PX1_PPP_PASSWORD)->HasFlag(wxTE_PASSWORD));
        TypeSettings(w);
        EXPECT_TRUE(wizard_test::Next(w));
        EXPECT_EQ(Active(w), ids::IDD_WIZ_PX1_FTP);
        TypeFtp(w);
        // A port that is no number, then a server with the unit's separator: refused, the page stays.
        for (const auto& [id, bad] : std::array<std::pair<int, const char*>, 2>{
                 {{ids::IDC_WIZ_PX1_FTP_PORT, "21x"}, {ids::IDC_WIZ_PX1_FTP_SERVER, "a,b"}}}) {
            // The good value is put back after each round, so the second round tries the server
            // "a,b" with the port at 2121 again.
            const std::string good = Field(w, ids::IDD_WIZ_PX1_FTP, id)->GetValue().utf8_string();
            Type(w, ids::IDD_WIZ_PX1_FTP, id, bad);
            const size_t asked = Prompt().History().size();
            // Next returns true even for a refused value; the unchanged page and the one added
            // message show the refusal.
            EXPECT_TRUE(wizard_test::Next(w));
            EXPECT_EQ(Active(w), ids::IDD_WIZ_PX1_FTP) << bad;
            EXPECT_EQ(Prompt().History().size(), asked + 1) << bad;
            Type(w, ids::IDD_WIZ_PX1_FTP, id, good.c_str());
        }
        EXPECT_EQ(Prompt().History().back().caption, "PX1 Set-up Wizard");
        // Back and on again: the page's line is not counted twice.
        EXPECT_TRUE(wizard_test::Back(w));
        EXPECT_EQ(Active(w), ids::IDD_WIZ_PX1_APN);
        // The access point page is passed a second time here, yet the summary below holds its line
        // once.
        EXPECT_TRUE(wizard_test::Next(w));
        EXPECT_TRUE(wizard_test::Next(w));
        EXPECT_EQ(Active(w), ids::IDD_WIZ_PX1_COMPLETION);
        EXPECT_EQ(w.GetSummaryLines(), (std::vector<std::string>{"Set APN Settings", "Set FTP Settings"}));
        EXPECT_TRUE(wizard_test::ShowsFinish(w));
        EXPECT_TRUE(rig.link.Sent().empty()) << "nothing goes out before Finish";
        // On the completion page the same button acts as Finish.
        EXPECT_TRUE(wizard_test::Next(w));
        EXPECT_TRUE(w.Finished());
        return platform::IDOK;
    });
    // Read from the unit itself, so these are the values that crossed the link.
    const sim::PX1SimConfig unit = rig.unit.Config();
    EXPECT_EQ(unit.ppp, (std::array<std::string, 3>{"m2m.example", "m2muser", "new-ppp"}));
    EXPECT_EQ(unit.ftp, (std::array<std::string, 5>{"upload.example.net", "2121", "unit7", "new-ftp", "/px1"}));
    EXPECT_EQ(rig.link.Sent().size(), 5u) << "the advanced send's five lines";
    EXPECT_EQ(rig.dlg->Session().AdvancedValues()[8], "m2m.example");
    // Both passwords did reach the unit, so their absence here shows that the log does not carry
    // them in plain text.
    EXPECT_EQ(rig.link.commsLog.find("new-ftp"), std::string::npos);
    EXPECT_EQ(rig.link.commsLog.find("new-ppp"), std::string::npos);
}

TEST_F(PX1SetupWizardDlgTest, CancelSendsAndChangesNothing) {
    WindowRig rig;
    ASSERT_TRUE(rig.ReadAndWait());
    const sim::PX1SimConfig before = rig.unit.Config();
    const px1::PX1AdvancedValues held = rig.dlg->Session().AdvancedValues();
    rig.link.sends.clear();
    RunWizard(rig, [&](CPX1SetupWizard& w) {
        // Cancelling only on the last page means both settings pages have been filled and
        // accepted, so there is something to discard.
        WalkToCompletion(w);
        EXPECT_TRUE(wizard_test::Cancel(w));
        EXPECT_FALSE(w.Finished());
        return platform::IDCANCEL;
    });
    EXPECT_TRUE(rig.link.Sent().empty());
    EXPECT_EQ(rig.unit.Config().ftp, before.ftp);
    EXPECT_EQ(rig.unit.Config().ppp, before.ppp);
    // The advanced dialog is itself cancelled in this mode, so the session alone could not show
    // that the wizard had altered the dialog's values.
    EXPECT_EQ(values, held);
    EXPECT_EQ(rig.dlg->Session().AdvancedValues(), held);
}

TEST_F(PX1SetupWizardDlgTest, OfflineTheSettingsGoBackToTheWindow) {
    WindowRig rig;
    ASSERT_TRUE(rig.ReadAndWait());
    // The mode changes after the reading, so the session already holds the unit's values and the
    // typed ones must replace them.
    rig.dlg->SetMode(px1::PX1Offline);
    rig.link.sends.clear();
    RunWizard(rig, [&](CPX1SetupWizard& w) {
        WalkToCompletion(w);
        EXPECT_TRUE(wizard_test::Next(w));
        return platform::IDOK;
    });
    EXPECT_TRUE(rig.link.Sent().empty());
    const px1::PX1AdvancedValues& v = rig.dlg->Session().AdvancedValues();
    const std::vector<std::string> typed = {"unit7", "new-ftp", "upload.example.net", "2121",
                                            "/px1",  "m2muser", "new-ppp",            "m2m.example"};
    // begin() + 9 is one past slot 8; slot 0 is left out because no wizard field typed here goes
    // to it.
    EXPECT_EQ(std::vector<std::string>(v.begin() + 1, v.begin() + 9), typed) << "slots 1 to 8";
}

}  // namespace
