// The real main window on the virtual clock with scripted answers.
#include "recorder/app/Corvane2Dlg.h"
#include "recorder/transfer/ReceiveMode.h"

#include <gtest/gtest.h>
#include <wx/listctrl.h>
#include <wx/menu.h>
#include <wx/stattext.h>
#include <wx/textctrl.h>

#include <filesystem>
#include <fstream>

#include "controls/StaticLinkCtrl.h"
#include "language/ids.h"
#include "platform/ProfileFile.h"
#include "platform/StringTable.h"
#include "platform/WxResources.h"
#include "recorder/app/AboutDlg.h"
#include "recorder/app/MainWindowTimers.h"
#include "tests/support/WxTestApp.h"

namespace {

using platform::ScriptedPrompt;
using testsupport::Clock;
using testsupport::Prompt;

// SetUp prepares the folders but creates no window, because the settings have to be in place
// before Start reads them. A test therefore calls WriteSettings first, or leaves it out to see a
// first start. TearDown closes the window unless the test has set wnd to null.
class MainWindowTest : public ::testing::Test {
protected:
    void SetUp() override {
        root = testsupport::FreshUserFolders();
        // The count belongs to the class and outlives a window, so without this a test would see
        // the shutdowns of earlier ones.
        CCorvane2Dlg::ResetShutdownCountForTests();
    }
    void TearDown() override {
        if (wnd) {
            wnd->Close(true);
            testsupport::PumpEvents();
        }
    }
    void WriteSettings(const std::string& text) {
        // The temporary stream closes at the end of the statement, so the reload below finds the
        // whole text.
        std::ofstream(platform::ProfilePath()) << text;
        platform::SetProfilePath(platform::ProfilePath());  // reload
    }
    CCorvane2Dlg* Start() {
        wnd = new CCorvane2Dlg;
        // EXPECT and not ASSERT, since gtest's fatal assertions need a function that returns void.
        EXPECT_TRUE(wnd->Run(nullptr));
        testsupport::PumpEvents();
        return wnd;
    }
    int CountAsked(ScriptedPrompt::Asked::Kind kind) const {
        int n = 0;
        // The comparison adds 1 or 0 for each entry.
        for (const auto& a : Prompt().History()) n += a.kind == kind;
        return n;
    }
    std::string root;
    CCorvane2Dlg* wnd = nullptr;
};

// Port, folders and an empty ProfileIni are what a start needs to ask nothing. The second section
// gives the position and the prefix that the window restores.
constexpr const char* kConfigured =
    "[Options]\nPort=1\nDownloadFolder=/tmp\nDecryptFolder=/tmp\nProfileIni=\n"
    "[MainWindow]\nLeft=40\nTop=30\nFilePrefix=Site7\n";

TEST_F(MainWindowTest, FirstStartAsksForTheProfileFileOnceThenRunsTheConfiguration) {
    // No settings are written here, so the start finds none and has to ask.
    Start();
    EXPECT_EQ(CountAsked(ScriptedPrompt::Asked::OpenFile), 1);
    EXPECT_EQ(Prompt().History().front().text, platform::LoadResString(ids::IDS_CHOOSE_PROFILE_FILE));
    // The cancelled question is not asked again.
    EXPECT_EQ(platform::GetProfileString("Options", "ProfileIni", "NOINIT"), "");
    // No folders and no link: the configuration dialog follows.
    EXPECT_EQ(CountAsked(ScriptedPrompt::Asked::Dialog), 1);
    EXPECT_EQ(CountAsked(ScriptedPrompt::Asked::Message), 0);
    EXPECT_EQ(wnd->Settings().downloadFolder, root + "/docs");
    // The link opening starts 4 s after the window is shown.
    EXPECT_EQ(Clock().DueTime(&wnd->Link(), TimerReconnect), Clock().NowMs() + 4000);
    EXPECT_EQ(wnd->GetTitle(), "Corvane2");
    EXPECT_EQ(wnd->Recorder().ReceiveMode(), ReceiveMode::LineMode);
    EXPECT_TRUE(wnd->IsShown());
}

TEST_F(MainWindowTest, ConfiguredStartAsksNothingAndRestoresPositionAndPrefix) {
    WriteSettings(kConfigured);
    Start();
    EXPECT_TRUE(Prompt().History().empty());
    auto* prefix = dynamic_cast<wxTextCtrl*>(wnd->FindWindow(ids::IDC_FILE_PREFIX));
    ASSERT_NE(prefix, nullptr);
    EXPECT_EQ(prefix->GetValue(), "Site7");
    auto* status = dynamic_cast<wxStaticText*>(wnd->FindWindow(ids::IDC_STATUS));
    ASSERT_NE(status, nullptr);
    EXPECT_EQ(status->GetLabel(), platform::ResString(ids::IDS_NOT_CONNECTED));
    auto* summary = dynamic_cast<wxListCtrl*>(wnd->FindWindow(ids::IDC_SELECTION_SUMMARY));
    ASSERT_NE(summary, nullptr);
    EXPECT_EQ(summary->GetColumnCount(), 3);
    EXPECT_EQ(summary->GetItemText(0), "0 " + platform::ResString(ids::IDS_SUMMARY_RECORDINGS));
}

TEST_F(MainWindowTest, ChosenProfileFileWithoutProfilesIsRefusedOnce) {
    const std::string ini = root + "/profiles.ini";
    // The file exists and can be read but has no [Profiles] section, which is what the refusal is
    // about.
    std::ofstream(ini) << "[Other]\nx=1\n";
    Prompt().QueuePath(ini);
    // ProfileIni is left out on purpose: without the key the start asks for the file and takes the
    // queued path.
    WriteSettings("[Options]\nPort=1\nDownloadFolder=/tmp\nDecryptFolder=/tmp\n");
    Start();
    // Two entries: the file question, then the refusal message. The empty value stored afterwards
    // is the one a cancelled question leaves.
    ASSERT_EQ(Prompt().History().size(), 2u);
    EXPECT_EQ(Prompt().History()[1].text, platform::LoadResString(ids::IDS_NO_PROFILES_IN_FILE));
    EXPECT_EQ(platform::GetProfileString("Options", "ProfileIni", "NOINIT"), "");
}

TEST_F(MainWindowTest, ChosenProfileFileWithProfilesIsStored) {
    const std::string ini = root + "/profiles.ini";
    std::ofstream(ini) << "[Profiles]\nNumProfiles=2\n";
    Prompt().QueuePath(ini);
    WriteSettings("[Options]\nPort=1\nDownloadFolder=/tmp\nDecryptFolder=/tmp\n");
    Start();
    EXPECT_EQ(platform::GetProfileString("Options", "ProfileIni", ""), ini);
}

TEST_F(MainWindowTest, ShutdownRunsOnceWhateverComesFirst) {
    WriteSettings(kConfigured);
    Start();
    wnd->OnCancel();
    wxCloseEvent close(wxEVT_CLOSE_WINDOW, wnd->GetId());
    close.SetEventObject(wnd);
    // Marks the event as one that may be vetoed, like a close asked for by the user.
    close.SetCanVeto(true);
    // Handled at once, while the window object still exists; it is destroyed later, when the
    // events are pumped.
    wnd->GetEventHandler()->ProcessEvent(close);
    EXPECT_EQ(CCorvane2Dlg::ShutdownCount(), 2);  // asked twice, ran once
    testsupport::PumpEvents();
    // The window is gone by now, and TearDown would otherwise call Close on a destroyed object.
    wnd = nullptr;
    // Placement and the window's values were saved.
    platform::ProfileFile saved(platform::ProfilePath());
    ASSERT_TRUE(saved.Load());
    EXPECT_TRUE(saved.HasKey("MainWindow", "Width"));
    EXPECT_EQ(saved.GetString("MainWindow", "FilePrefix", ""), "Site7");
    // The mask leaves the permission bits, which must be exactly read and write for the owner and
    // nothing for group or others.
    EXPECT_EQ(std::filesystem::status(platform::ProfilePath()).permissions() & std::filesystem::perms::all,
              std::filesystem::perms::owner_read | std::filesystem::perms::owner_write);
}

TEST_F(MainWindowTest, EnterAndEscapeDoNotCloseTheWindow) {
    WriteSettings(kConfigured);
    Start();
    for (int key : {WXK_RETURN, WXK_ESCAPE, WXK_NUMPAD_ENTER}) {
        wxKeyEvent ev(wxEVT_CHAR_HOOK);
        ev.m_keyCode = key;
        ev.SetEventObject(wnd);
        wnd->GetEventHandler()->ProcessEvent(ev);
        // A key event that is not skipped counts as handled. If the window skipped it, Enter or
        // Escape would go on to the usual dialog handling.
        EXPECT_FALSE(ev.GetSkipped()) << key;
    }
    testsupport::PumpEvents();
    EXPECT_TRUE(wnd->IsShown());
    EXPECT_EQ(CCorvane2Dlg::ShutdownCount(), 0);
}

TEST_F(MainWindowTest, ResetSessionReturnsToTheUnconnectedState) {
    WriteSettings(kConfigured);
    Start();
    // From here to the title, the state is moved away from its idle values, so that the checks
    // after ResetSession cannot pass just because nothing had been set.
    wnd->Link().SetDeviceKind(DeviceV3Plus);
    wnd->Recorder().BeginSession();
    wnd->Recorder().SetReceiveMode(ReceiveMode::RecordingLastPage);
    ASSERT_TRUE(wnd->Link().QueueCommand("$V2,LST\r\n"));
    wnd->Recorder().SetDownloadRunning(true);
    wnd->Link().StartPingTimer();
    wnd->Link().SetLinkTimeouts();
    // The default is remembered before it is overwritten with 77, so the later comparison shows
    // that the reset restored it.
    const int32_t pingTimeout = wnd->Link().DefaultTimeout(0);
    wnd->Link().SetTimeout(0, 77);
    // Both timers are set directly on the virtual clock, so they are pending for certain when the
    // reset comes.
    Clock().SetTimer(&wnd->Link(), TimerPing, 1000);
    Clock().SetTimer(&wnd->Link(), TimerSendDelay, 200);
    wnd->SetTitle("Corvane2 - downloading");
    wnd->ResetSession();
    EXPECT_FALSE(wnd->Link().SessionEstablished());
    EXPECT_FALSE(wnd->Recorder().RecorderIdentified());
    EXPECT_FALSE(wnd->Recorder().IsDownloadRunning());
    EXPECT_FALSE(wnd->Link().PingArmed());
    EXPECT_EQ(wnd->Link().DeviceKind(), DeviceNone);
    EXPECT_EQ(wnd->Recorder().ReceiveMode(), ReceiveMode::LineMode);
    EXPECT_TRUE(wnd->Link().PendingCommand().empty());
    EXPECT_EQ(wnd->Link().Timeout(0), pingTimeout);
    EXPECT_FALSE(Clock().IsTimerSet(&wnd->Link(), TimerPing));
    EXPECT_FALSE(Clock().IsTimerSet(&wnd->Link(), TimerSendDelay));
    EXPECT_EQ(wnd->GetTitle(), "Corvane2");
}

TEST_F(MainWindowTest, CorruptSettingsFileStartsWithDefaults) {
    {
        // The block closes the file before the settings are loaded from it.
        std::ofstream f(platform::ProfilePath(), std::ios::binary);
        // The length is given because the text contains zero bytes; without it the string would
        // end at the first one. 15 characters end inside the word "Port", so no complete key is
        // left.
        f << std::string("\0\x01\xff[Opt\0ions\nPort", 15) << "\n\xfe\xfd garbage without equals\n";
    }
    platform::SetProfilePath(platform::ProfilePath());
    Start();
    EXPECT_EQ(wnd->Settings().port, 0);
    EXPECT_EQ(wnd->Settings().acceleration, 8);
    EXPECT_TRUE(wnd->IsShown());
}

TEST_F(MainWindowTest, MenuAndTemplateCarryTheirIds) {
    WriteSettings(kConfigured);
    Start();
    wxMenuBar* bar = wnd->GetMenuBar();
    ASSERT_NE(bar, nullptr);
    // The lookup on the menu bar also searches submenus, so these items may sit at any depth.
    for (int id : {ids::ID_CONFIGURATION, ids::ID_DOWNLOAD, ids::ID_LED_MODE2, ids::ID_INTEG_PX1, ids::ID_APP_ABOUT})
        EXPECT_NE(bar->FindItem(id), nullptr) << id;
    EXPECT_EQ(bar->GetMenuLabelText(0), platform::ResString(ids::IDS_MENU_FILE));
    EXPECT_EQ(bar->GetMenuLabelText(1), platform::ResString(ids::IDS_MENU_RECORDER));
    EXPECT_EQ(bar->GetMenuLabelText(2), platform::ResString(ids::IDS_MENU_INTEGRATIONS));
    // The LED and VOX submenus sit at positions 4 and 5 of the second menu.
    wxMenu* recorderMenu = bar->GetMenu(1);
    EXPECT_NE(recorderMenu->FindItemByPosition(4)->GetSubMenu(), nullptr);
    EXPECT_EQ(recorderMenu->FindItemByPosition(5)->GetItemLabelText(), platform::ResString(ids::IDS_MENU_VOX));
    // Written as numbers, so an id changed in the constants or in the window's template is noticed
    // here.
    for (int id : {1002, 1003, 1004, 1005, 1009, 1014, 1015, 1018, 1020, 1037, 1049, 1055, 1061, 1073, 1132,
                   1144, 1145, 1146, 1147, 1151, 1152})
        EXPECT_NE(wnd->FindWindow(id), nullptr) << id;
    EXPECT_EQ(wnd->FindWindow(ids::IDC_PLAY)->GetToolTipText(), platform::ResString(ids::IDS_TIP_PLAY));
}

TEST_F(MainWindowTest, AboutBoxShowsNameAndVersion) {
    WriteSettings(kConfigured);
    Start();
    // The dialog is created but not shown, and as a local object it is gone before TearDown closes
    // its parent.
    CAboutDlg about(wnd);
    EXPECT_EQ(about.GetTitle(), platform::ResString(ids::IDS_ABOUT) + " Corvane2");
    EXPECT_TRUE(about.VersionText().StartsWith("Corvane2 ")) << about.VersionText();
    EXPECT_TRUE(about.VersionText().Contains("build")) << about.VersionText();
    // The cast gives null if the control is not a CStaticLink, which the next line catches before
    // the address is read.
    auto* link = wxDynamicCast(about.FindWindow(ids::IDC_WEB_LINK), CStaticLink);
    ASSERT_NE(link, nullptr);
    EXPECT_FALSE(link->GetURL().empty());
}

}  // namespace
