/*
 * Checks the communications log window together with its log file, its settings and its menu item.
 * The fixture replaces clock, prompt, settings file and local time, so that file names, time
 * stamps and messages are predictable. Tests write any settings they need first, then call Make,
 * and compare the window's text with the bytes in the file.
 */
#include "common/CommsLogDlg.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>

#include <wx/frame.h>
#include <wx/menu.h>
#include <wx/textctrl.h>

#include "TempFolder.h"
#include "language/ids.h"
#include "platform/ProfileFile.h"
#include "platform/Prompt.h"
#include "platform/StringTable.h"
#include "platform/VirtualClock.h"
#include "platform/WxResources.h"
#include "tests/common/WxGuiEnvironment.h"

namespace {

// Builds the expected file content: the byte order mark FF FE, then the low byte first, so "A"
// becomes 41 00. The zero high byte is right for ASCII only.
std::string Utf16Le(const std::string& ascii) {
    std::string s("\xFF\xFE", 2);
    for (char c : ascii) {
        s += c;
        s += '\0';
    }
    return s;
}

// Owns the frame with the checkable menu item and the dialog under test. A test that deletes the
// dialog itself must set dlg to null, or TearDown deletes it twice.
class CommsLogDlgTest : public ::testing::Test {
protected:
    void SetUp() override {
        platform::SetClock(&clock);
        platform::SetPrompt(&prompt);
        platform::SetProfilePath(dir.File("settings.ini"));
        platform::Profile().Load();
        // The name turns up again in the log's file name and in the prompt's caption, which the
        // tests compare.
        platform::SetResString(ids::IDS_APP_NAME, "Corvane2");
        frame = new wxFrame(nullptr, wxID_ANY, "main");
        auto* menu = new wxMenu;
        // wx doubts ids above 0x7FFF, yet GTK menus take them; the main
        // menu keeps the program's command ids.
        const wxAssertHandler_t handler = wxSetAssertHandler(nullptr);
        menu->AppendCheckItem(CCommsLogDlg::ID_SHOW_COMMS_LOG, "Log");
        // Put back at once, so that other wx assertions are still reported.
        wxSetAssertHandler(handler);
        auto* bar = new wxMenuBar;
        bar->Append(menu, "View");
        frame->SetMenuBar(bar);
        frame->Show();
    }
    void TearDown() override {
        // The dialog goes before its parent frame, which would otherwise delete it as a child, and
        // while clock and prompt are still in place.
        if (dlg)
            delete dlg;
        frame->Destroy();
        // Destroy only queues a top-level window for deletion; the idle pass carries it out.
        wxTheApp->ProcessIdle();
        // The launcher, clock and prompt are global and would otherwise refer to objects of a test
        // that has ended.
        CCommsLogDlg::SetLauncher({});
        platform::SetClock(nullptr);
        platform::SetPrompt(nullptr);
    }

    // Kept apart from SetUp because the dialog reads its settings when it is made.
    CCommsLogDlg* Make() {
        dlg = new CCommsLogDlg(frame);
        dlg->LogFile().SetFolder(dir.Path());
        dlg->LogFile().SetLocalTimeSource([] {
            std::tm t{};
            // Years count from 1900 and months from 0, so 124 and 2 become the 2024 and 03 in
            // LogPath.
            t.tm_year = 124;
            t.tm_mon = 2;
            t.tm_mday = 5;
            t.tm_hour = 8;
            t.tm_min = 9;
            t.tm_sec = 10;
            return t;
        });
        return dlg;
    }
    std::string LogPath() const { return dir.File("Corvane2.20240305.log"); }
    bool MenuChecked() const { return frame->GetMenuBar()->IsChecked(CCommsLogDlg::ID_SHOW_COMMS_LOG); }

    TempFolder dir;
    platform::VirtualClock clock;
    platform::ScriptedPrompt prompt;
    wxFrame* frame = nullptr;
    CCommsLogDlg* dlg = nullptr;
};

TEST_F(CommsLogDlgTest, ShowsAndLogsProcessedText) {
    Make();
    ASSERT_NE(dlg->Edit(), nullptr);
    dlg->AppendText("Sent: ab\bc\r\n");
    dlg->AppendText("Received: OK");
    dlg->AppendText("\b\b!\x1B[2J\r\n");
    // What a device sent cannot take back what is shown, nor clear a terminal.
    EXPECT_EQ(dlg->Edit()->GetValue(), "Sent: ab\\x08c\nReceived: OK\\x08\\x08!\\x1B[2J\n");
    // Moving the virtual clock on by the close delay closes the file, so its whole content can be
    // read.
    clock.Advance(CommsLogFile::kCloseDelayMs);
    EXPECT_FALSE(dlg->LogFile().IsOpen());
    // Each AppendText call gets its own stamp, even in the middle of a line: the third call's
    // stamp follows "OK" directly.
    EXPECT_EQ(TempFolder::Read(LogPath()), Utf16Le("[08:09:10] - Sent: ab\\x08c\r\n[08:09:10] - Received: OK"
                                                   "[08:09:10] - \\x08\\x08!\\x1B[2J\r\n"));
}

TEST_F(CommsLogDlgTest, LongContentLosesItsOldestPart) {
    Make();
    wxString lines;
    // Each line has 3 digits, 60 x and a line end, 64 characters; 256 of them make exactly 16384.
    for (int i = 0; i < 256; ++i)
        lines += wxString::Format("%03d", i) + wxString(wxT('x'), 60) + "\n";
    dlg->Edit()->SetValue(lines);
    ASSERT_EQ(dlg->Edit()->GetLastPosition(), 16384);
    dlg->AppendText("y");
    // One more character makes the window cut 4097 from the front: 16384 - 4097 + 1 = 12288
    // remain.
    EXPECT_EQ(dlg->Edit()->GetLastPosition(), 16384 - 4097 + 1);
    EXPECT_TRUE(dlg->Edit()->GetValue().EndsWith("x\ny"));
    // 4097 = 64 lines and one character.
    EXPECT_TRUE(dlg->Edit()->GetValue().StartsWith("64xxx"));
}

TEST_F(CommsLogDlgTest, CloseBoxHidesAndUnchecksTheMenu) {
    platform::WriteProfileInt("CommsLog", "Display", 1);
    Make();
    EXPECT_TRUE(dlg->IsShown());
    EXPECT_TRUE(MenuChecked());
    dlg->Close();
    EXPECT_FALSE(dlg->IsShown());
    EXPECT_FALSE(MenuChecked());
    // The default of -1 tells a missing entry from a stored 0.
    EXPECT_EQ(platform::GetProfileInt("CommsLog", "Display", -1), 0);
    // Closing hides the dialog without destroying it, so text still reaches the file.
    dlg->AppendText("still logged\r\n");
    dlg->LogFile().Close();
    EXPECT_EQ(TempFolder::Read(LogPath()), Utf16Le("[08:09:10] - still logged\r\n"));
}

TEST_F(CommsLogDlgTest, DestructionKeepsDisplayAndSavesGeometry) {
    Make();
    dlg->Show(true);
    EXPECT_TRUE(MenuChecked());
    dlg->SetSize(60, 70, 400, 300);
    wxTheApp->ProcessIdle();
    // The size is read back because the window manager need not grant the 400 by 300 asked for.
    const wxSize size = dlg->GetSize();
    delete dlg;
    dlg = nullptr;
    // Destroying a visible dialog leaves Display at 1, unlike the close box, which stores 0.
    EXPECT_EQ(platform::GetProfileInt("CommsLog", "Display", -1), 1);
    EXPECT_EQ(platform::GetProfileInt("CommsLog", "Width", -1), size.x);
    EXPECT_EQ(platform::GetProfileInt("CommsLog", "Height", -1), size.y);
    EXPECT_TRUE(platform::Profile().HasKey("CommsLog", "Left"));
    EXPECT_TRUE(platform::Profile().HasKey("CommsLog", "Top"));
}

TEST_F(CommsLogDlgTest, PlacedFromSettingsAndNeverBelowTheMinimum) {
    // 10 by 10 lies below the minimum, so the stored size must not be taken as it is.
    platform::WriteProfileInt("CommsLog", "Width", 10);
    platform::WriteProfileInt("CommsLog", "Height", 10);
    Make();
    EXPECT_EQ(dlg->GetMinSize(), wxSize(CCommsLogDlg::kMinWidth, CCommsLogDlg::kMinHeight));
    EXPECT_GE(dlg->GetSize().x, CCommsLogDlg::kMinWidth);
    EXPECT_GE(dlg->GetSize().y, CCommsLogDlg::kMinHeight);
}

TEST_F(CommsLogDlgTest, OpenLogBeforeAnyEntryTellsTheUser) {
    Make();
    std::string launched;
    CCommsLogDlg::SetLauncher([&](const std::string& path) { launched = path; });
    // Goes through the event first, with no log file yet: the user is told the path and nothing is
    // launched.
    wxCommandEvent open(EVT_OPEN_LOG);
    dlg->GetEventHandler()->ProcessEvent(open);
    ASSERT_EQ(prompt.History().size(), 1u);
    EXPECT_NE(prompt.History()[0].text.find(LogPath()), std::string::npos);
    EXPECT_EQ(prompt.History()[0].caption, "Corvane2");
    EXPECT_EQ(prompt.History()[0].style & platform::MB_ICONMASK, unsigned(platform::MB_ICONEXCLAMATION));
    EXPECT_TRUE(launched.empty());

    // The first entry creates the file, so the same command now launches it and adds no second
    // prompt.
    dlg->AppendText("x\r\n");
    dlg->OnOpenLog();
    EXPECT_EQ(launched, LogPath());
    EXPECT_EQ(prompt.History().size(), 1u);
}

TEST_F(CommsLogDlgTest, OpenLogIsReachedFromTheEditsMenu) {
    Make();
    std::string launched;
    CCommsLogDlg::SetLauncher([&](const std::string& path) { launched = path; });
    dlg->AppendText("x\r\n");
    ASSERT_NE(dlg->Edit(), nullptr);
    const auto items = dlg->Edit()->MenuItems(false);
    // Stops the test here, since front() on an empty list is undefined.
    ASSERT_FALSE(items.empty());
    EXPECT_EQ(items.front().id, MenuEditOpenLog);
    EXPECT_TRUE(items.front().enabled);
    dlg->Edit()->OnMenuCommand(MenuEditOpenLog);
    // Runs queued events, so that a command the edit posts has arrived before the check.
    wxTheApp->ProcessPendingEvents();
    EXPECT_EQ(launched, LogPath());
}

TEST_F(CommsLogDlgTest, UnwritableLogIsNotedOnceInTheWindow) {
    Make();
    // The folder does not exist, so the log cannot be opened for either line.
    dlg->LogFile().SetFolder(dir.File("missing"));
    dlg->AppendText("a\r\n");
    dlg->AppendText("b\r\n");
    const wxString shown = dlg->Edit()->GetValue();
    EXPECT_TRUE(shown.StartsWith("a\n"));
    EXPECT_TRUE(shown.EndsWith("b\n"));
    // Three line ends: one for each appended line and one for the single note between them.
    EXPECT_EQ(shown.Freq('\n'), 3u);
}

TEST_F(CommsLogDlgTest, TemplateFromTheLanguageLibrary) {
    const char* bin = std::getenv("CORVANE_BINARY_DIR");
    const std::string archive = bin ? std::string(bin) + "/english.xrs" : std::string();
    // The test needs the built language archive and is skipped, not failed, without it.
    if (archive.empty() || !std::filesystem::exists(archive))
        GTEST_SKIP() << "language library not built";
    // Loaded before Make, because the dialog takes its template and title from the library while
    // it is built.
    ASSERT_TRUE(platform::LoadLanguageLibrary(archive));
    Make();
    ASSERT_NE(dlg->Edit(), nullptr);
    EXPECT_EQ(dlg->Edit()->GetId(), CCommsLogDlg::IDC_LOG_EDIT);
    EXPECT_TRUE(dlg->Edit()->IsMultiLine());
    EXPECT_EQ(dlg->GetTitle(), "Communications log");
}

}  // namespace
