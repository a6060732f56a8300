// The main window's recording list handlers and menu states on the virtual
// clock.
#include "recorder/app/Corvane2Dlg.h"

#include <gtest/gtest.h>
#include <wx/checkbox.h>
#include <wx/listctrl.h>
#include <wx/menu.h>
#include <wx/stattext.h>
#include <wx/textctrl.h>

#include <fstream>

#include "common/CommsLogDlg.h"
#include "common/PasswordHash.h"
#include "common/SecNewPasswordDlg.h"
#include "common/SecurityDlg.h"
#include "controls/CheckableGroupBoxCtrl.h"
#include "controls/ImageButton.h"
#include "common/UserRights.h"
#include "language/ids.h"
#include "platform/OpenDocument.h"
#include "platform/ProfileFile.h"
#include "platform/StringTable.h"
#include "platform/WxResources.h"
#include "recorder/app/MainWindowTimers.h"
#include "controls/RecordingListCtrl.h"
#include "recorder/dialect/RecorderIdentity.h"
#include "integrations/dx10/DX10Windows.h"
#include "integrations/qseries/QSeriesWindows.h"
#include "integrations/v5/V5Windows.h"
#include "storeforward/px1/PX1Windows.h"
#include "tests/support/WxTestApp.h"

namespace {

using testsupport::Clock;
using testsupport::Prompt;

// The list tests count on finding no recordings in this download folder. A listed recording with
// nothing on disk is selected as it arrives, so files placed there would change the selection
// counts and the download states checked below.
constexpr const char* kConfigured =
    "[Options]\nPort=1\nDownloadFolder=/tmp/corvane-list-none\nDecryptFolder=/tmp\nProfileIni=\n"
    "[MainWindow]\nFilePrefix=Site7\n";

// Googletest builds a new fixture object for each test, so each one drives its own main window,
// started from the same profile. State that a test changes in the window, such as locks, device
// kind or list rows, does not reach the next test through wnd.
class MainWindowMenusTest : public ::testing::Test {
protected:
    // The profile has to be on disk before the window is constructed, and the window has to run
    // before a test can use its menus and controls. If Run fails, the fatal assertion skips the
    // test body, but TearDown still runs and closes the window.
    void SetUp() override {
        testsupport::FreshUserFolders();
        CCorvane2Dlg::ResetShutdownCountForTests();
        // The unnamed stream is destroyed at the end of this statement, which flushes and closes
        // the file before the next line names it as the profile.
        std::ofstream(platform::ProfilePath()) << kConfigured;
        platform::SetProfilePath(platform::ProfilePath());
        wnd = new CCorvane2Dlg;
        ASSERT_TRUE(wnd->Run(nullptr));
        testsupport::PumpEvents();
        // Drops prompts raised during start-up, so a test that counts the history sees just its
        // own.
        Prompt().ClearHistory();
    }
    void TearDown() override {
        // A test may install an opener that captures its local variables by reference. Those are
        // gone by now, so the opener is removed before the window closes and events are pumped.
        platform::SetDocumentOpener(nullptr);
        wnd->Close(true);
        testsupport::PumpEvents();
    }
    // Hands a line straight to one session handler, without DispatchReply choosing the handler. It
    // fits handlers that take no argument and read the line from the link. OnRecordReply and
    // OnHoldReply take a bool, so the tests call them directly.
    void Reply(const std::string& line, void (recorder::RecorderSession::*handler)()) {
        wnd->Link().SetCurrentReply(line);
        (wnd->Recorder().*handler)();
    }
    // The cast is to a reference, so a family of another type throws std::bad_cast instead of
    // yielding a null pointer.
    integrations::V5Windows& V5() {
        return dynamic_cast<integrations::V5Windows&>(*wnd->Link().Families().ByName("v5"));
    }
    // Takes the raw command number, such as 32808, and converts it with ids::MenuId to the id the
    // menu bar uses. Events built from raw numbers need the same conversion, while the ids::ID_
    // constants are passed as they are.
    bool MenuEnabled(int command) { return wnd->GetMenuBar()->IsEnabled(ids::MenuId(command)); }
    // The control must exist, as the found pointer is used directly. In wxWidgets a control also
    // counts as disabled while its parent is disabled.
    bool Enabled(int control) { return wnd->FindWindow(control)->IsEnabled(); }
    // Positions count from zero, so this is the second menu on the bar. Reordering the menus, or
    // the entries that tests fetch by position, means changing these indexes too.
    wxMenu* RecorderMenu() { return wnd->GetMenuBar()->GetMenu(1); }
    wxString LogText() { return wnd->CommsLog() ? wnd->CommsLog()->Edit()->GetValue() : wxString(); }
    // Sets the kind first and then begins the session, so the session starts with the kind known.
    // Tests that need a kind without a session call SetDeviceKind alone.
    void Identified(int kind) {
        wnd->Link().SetDeviceKind(kind);
        wnd->Recorder().BeginSession();
    }

    CCorvane2Dlg* wnd = nullptr;
};

TEST_F(MainWindowMenusTest, TheTemplatesListIsTheRecordingList) {
    ASSERT_NE(wnd->RecordingList(), nullptr);
    EXPECT_EQ(wnd->RecordingList()->GetId(), ids::IDC_RECORDING_LIST);
    EXPECT_EQ(wnd->RecordingList()->GetColumnCount(), 8);
}

// Feeds a listing line by line: two good lines, three bad ones, then the end mark. Bad lines must
// add no row, and a later acknowledgement must start the list afresh.
TEST_F(MainWindowMenusTest, ListingFillsTheListAndRefusesBadLines) {
    Reply("$V2,ACK,LST,V3-77,4", &recorder::RecorderSession::OnListAck);
    EXPECT_EQ(wnd->Recorder().RecorderId(), "V3-77");
    EXPECT_EQ(wnd->Recorder().RecorderFamily(), recorder::FamilyV3);
    EXPECT_EQ(dynamic_cast<wxStaticText*>(wnd->FindWindow(ids::IDC_RECORDER_ID))->GetLabel(), "V3-77");
    EXPECT_EQ(dynamic_cast<wxStaticText*>(wnd->FindWindow(ids::IDC_STATUS))->GetLabel(),
              platform::ResString(ids::IDS_CONNECTED));
    EXPECT_EQ(wnd->Recorder().RecorderFamily(), recorder::FamilyV3);

    Reply("$V2,MSG,LST,1,8000,8,1,0,20100301,120000,1000", &recorder::RecorderSession::OnListEntry);
    // The name and the number after it are optional but belong together. This line has both and is
    // accepted; the next one stops after the name and is refused.
    Reply("$V2,MSG,LST,2,8000,8,1,0,20100301,130000,100,WEEKEND,8192", &recorder::RecorderSession::OnListEntry);
    EXPECT_FALSE(wnd->Link().ListFailed());
    Reply("$V2,MSG,LST,3,8000,8,1,0,20100301,130000,100,NAME", &recorder::RecorderSession::OnListEntry);
    EXPECT_TRUE(wnd->Link().ListFailed());
    // The failure flag stays set once raised, so it is cleared by hand to show that the next line
    // raises it by itself.
    wnd->Link().SetListFailed(false);
    // The date has the right length, but the year 1800 is refused.
    Reply("$V2,MSG,LST,4,8000,8,1,0,18000301,130000,100", &recorder::RecorderSession::OnListEntry);
    EXPECT_TRUE(wnd->Link().ListFailed());
    // This date has seven digits instead of eight. The flag is still set from the line before, so
    // the refusal shows in the row count, which stays at two.
    Reply("$V2,MSG,LST,5,8000,8,1,0,2010031,130000,100", &recorder::RecorderSession::OnListEntry);

    CRecordingListCtrl* list = wnd->RecordingList();
    ASSERT_EQ(list->GetItemCount(), 2);
    EXPECT_STREQ(list->GetRecording(1)->name, "WEEKEND");
    // The last field of the first line is 1000, giving 511 * 1000 + 32 = 511032 bytes.
    EXPECT_EQ(list->GetRecording(0)->wavSize, 511 * 1000 + 32);  // 8-bit WAV for a V3
    // Nothing is on disk: every row is selected.
    EXPECT_EQ(list->GetSelectedItemCount(), 2);

    // The end mark clears the failure flag even though bad lines came before it, and moves the
    // focus to the first row.
    Reply("$V2,MSG,LST,END", &recorder::RecorderSession::OnListEntry);
    EXPECT_FALSE(wnd->Link().ListFailed());
    EXPECT_EQ(list->GetFocusedRow(), 0);
    auto* summary = dynamic_cast<wxListCtrl*>(wnd->FindWindow(ids::IDC_SELECTION_SUMMARY));
    EXPECT_TRUE(summary->GetItemText(0, 1).StartsWith("IX2: ")) << summary->GetItemText(0, 1);
    EXPECT_TRUE(summary->GetItemText(0, 2).EndsWith(" MB"));

    // A new acknowledgement empties the list.
    Reply("$V2,ACK,LST,A12,0", &recorder::RecorderSession::OnListAck);
    // An id that arrives without a family prefix gets "V2-" put in front, so A12 becomes V2-A12,
    // while V3-77 above was kept as it came.
    EXPECT_EQ(wnd->Recorder().RecorderId(), "V2-A12");
    EXPECT_EQ(list->GetItemCount(), 0);
    // The rows shown and the entries held by the control are counted separately, so emptying one
    // without the other fails here.
    EXPECT_EQ(list->EntryCount(), 0u);
}

TEST_F(MainWindowMenusTest, RepliesAreReadFromTheirTalkerOnWhateverComesBefore) {
    wnd->Link().SetDeviceKind(DeviceV3Plus);
    // The hex escape ends at the tilde, which is not a hex digit, so two stray characters precede
    // the talker. The gain is the field after OFF.
    EXPECT_TRUE(wnd->Link().DispatchReply("\x7f~$V2,ACK,TYP,16000,16,2,OFF,5"));
    EXPECT_EQ(wnd->Recorder().RecorderFormat().sampleRate, 16000);
    EXPECT_EQ(wnd->Recorder().RecorderFormat().bits, 16);
    EXPECT_EQ(wnd->Recorder().RecorderFormat().channels, 2);
    EXPECT_EQ(wnd->Recorder().RecorderFormat().gain, 5);
    // The firmware text is everything after "VER,", with its commas kept and not split into
    // fields.
    EXPECT_TRUE(wnd->Link().DispatchReply("junk$V2,ACK,VER,V3 0.018,20100301,1200"));
    EXPECT_EQ(wnd->Recorder().FirmwareText(), "V3 0.018,20100301,1200");
    // Free and total pages of a memory beyond 32 bits of pages.
    EXPECT_TRUE(wnd->Link().DispatchReply("$V2,ACK,FREE,6442450944,8589934592"));
    EXPECT_EQ(wnd->Recorder().FreePages(), 6442450944);
    // The total of 8589934592 pages is 2^33. At 512 bytes a page that makes 2^42 bytes, or 4194304
    // MB of 2^20 bytes each. A page count cut to 32 bits would come out as zero.
    EXPECT_NE(wnd->Recorder().MemoryText().find("4194304.0 MB"), std::string::npos) << wnd->Recorder().MemoryText();
}

TEST_F(MainWindowMenusTest, RecorderIdFromTheDeviceCannotLeaveTheFolder) {
    // The id comes from the device, and neither a slash nor a double dot may survive in it, so it
    // cannot name a parent folder when used in a path.
    Reply("$V2,ACK,LST,../../etc/x,1", &recorder::RecorderSession::OnListAck);
    EXPECT_EQ(wnd->Recorder().RecorderId().find('/'), std::string::npos);
    EXPECT_EQ(wnd->Recorder().RecorderId().find(".."), std::string::npos);
    // An acknowledgement without an id empties the stored one; the id from the previous reply must
    // not linger.
    Reply("$V2,ACK,LST", &recorder::RecorderSession::OnListAck);
    EXPECT_EQ(wnd->Recorder().RecorderId(), "");
}

TEST_F(MainWindowMenusTest, PrefixLosesForbiddenCharactersWithTheCaretAtTheEnd) {
    auto* prefix = dynamic_cast<wxTextCtrl*>(wnd->FindWindow(ids::IDC_FILE_PREFIX));
    prefix->SetValue("Si?te7");
    testsupport::PumpEvents();
    EXPECT_EQ(prefix->GetValue(), "Site7");
    EXPECT_EQ(prefix->GetInsertionPoint(), prefix->GetLastPosition());
    // Two forbidden characters in a row catch a loop that skips a character after each removal.
    // The value is read without pumping events, so the cleaning has to be finished when SetValue
    // returns.
    prefix->SetValue("a??b|c");
    EXPECT_EQ(prefix->GetValue(), "abc");
    EXPECT_EQ(wnd->GetFilePrefix(), "abc");
}

TEST_F(MainWindowMenusTest, V2UGreysWhatItLacksUntilAnotherKindIsIdentified) {
    Identified(DeviceV2U);
    wnd->UpdateControls();
    // Entering the mode must leave the device kind alone and grey the four commands and the
    // submenu at position 5. The next UpdateControls must not switch them back on.
    wnd->Recorder().SetV2UMode(true, 3);
    EXPECT_EQ(wnd->Link().DeviceKind(), DeviceV2U);
    for (int id : {32803, 32785, 32779, 32820}) EXPECT_FALSE(MenuEnabled(id)) << id;
    wxMenuItem* vox = RecorderMenu()->FindItemByPosition(5);
    ASSERT_NE(vox->GetSubMenu(), nullptr);
    EXPECT_FALSE(vox->IsEnabled());
    wnd->UpdateControls();
    for (int id : {32803, 32785, 32779, 32820}) EXPECT_FALSE(MenuEnabled(id)) << id;

    // The session begun above is still open, so changing the kind and refreshing is enough to
    // bring the commands back. The vox item is the same object as before, so the menu must keep
    // its items and not rebuild them.
    wnd->Link().SetDeviceKind(DeviceV3Plus);
    wnd->ShowIntegrationsEntry(DeviceV3Plus);
    wnd->UpdateControls();
    for (int id : {32803, 32785, 32779, 32820}) EXPECT_TRUE(MenuEnabled(id)) << id;
    EXPECT_TRUE(vox->IsEnabled());
    EXPECT_FALSE(MenuEnabled(32849));
}

// Sets the kind without beginning a session. One of the two entries, 32841 or 32849, is offered
// depending on whether the kind is the PX1, and the commands and buttons checked at the end stay
// off.
TEST_F(MainWindowMenusTest, WithoutASessionThePX1OrItsOfflineWorkIsOffered) {
    wnd->Link().SetDeviceKind(DevicePX1);
    wnd->UpdateControls();
    EXPECT_TRUE(MenuEnabled(32841));
    EXPECT_FALSE(MenuEnabled(32849));
    wnd->Link().SetDeviceKind(DeviceQ1);
    wnd->UpdateControls();
    EXPECT_FALSE(MenuEnabled(32841));
    EXPECT_TRUE(MenuEnabled(32849));
    for (int id : {32808, 32815, 32811, 32816}) EXPECT_FALSE(MenuEnabled(id)) << id;
    for (int id : {1002, 1015, 1144, 1020, 1004, 1009}) EXPECT_FALSE(Enabled(id)) << id;
}

TEST_F(MainWindowMenusTest, ALockOnDownloadsKeepsTheDownloadOffWhateverIsSelected) {
    // A recording is listed first because the download needs a selected row. The two checks before
    // the lock prove that the download was available, so its loss afterwards is due to the lock.
    Reply("$V2,ACK,LST,V3-1,1", &recorder::RecorderSession::OnListAck);
    Reply("$V2,MSG,LST,1,8000,8,1,0,20100301,120000,1000", &recorder::RecorderSession::OnListEntry);
    Identified(DeviceV3Plus);
    wnd->UpdateControls();
    EXPECT_TRUE(Enabled(1020));
    EXPECT_TRUE(MenuEnabled(32808));

    // The lock takes effect at once, without a further UpdateControls from the test, and is
    // written to the profile: the locked rights as a number, the active flag, and the hash text
    // exactly as given.
    EXPECT_EQ(wnd->OnSecurityChanged(true, RightsDownload, "salt$hash"), 1);
    EXPECT_FALSE(wnd->IsActionAllowed(RightsDownload));
    EXPECT_TRUE(wnd->IsActionAllowed(RightsErase));
    EXPECT_FALSE(Enabled(1020));
    EXPECT_FALSE(MenuEnabled(32808));
    EXPECT_TRUE(Enabled(1002));
    EXPECT_EQ(platform::GetProfileInt("Options", "Config", 0), static_cast<int>(RightsDownload));
    EXPECT_EQ(platform::GetProfileInt("Options", "Active", 0), 1);
    EXPECT_EQ(platform::GetProfileString("Options", "RPW", ""), "salt$hash");

    // Selecting a row refreshes the download controls, which could turn them back on. The events
    // are pumped so that refresh has run before the states are read.
    wnd->RecordingList()->SetItemState(0, wxLIST_STATE_SELECTED, wxLIST_STATE_SELECTED);
    testsupport::PumpEvents();
    EXPECT_FALSE(MenuEnabled(32808));
    EXPECT_FALSE(wnd->FindWindow(ids::IDC_WAVEFORM)->IsEnabled());
}

TEST_F(MainWindowMenusTest, FileUserRightsLocksTheDownloadAndStoresOnlyTheHash) {
    Reply("$V2,ACK,LST,V3-1,1", &recorder::RecorderSession::OnListAck);
    Reply("$V2,MSG,LST,1,8000,8,1,0,20100301,120000,1000", &recorder::RecorderSession::OnListEntry);
    Identified(DeviceV3Plus);
    // The replies are queued in the order the dialogs open. OnSetPassword, called inside the first
    // reply, brings up the password dialog that the second one answers, so swapping them would
    // look for the wrong dialog. A dialog that is not found is cancelled, and the profile checks
    // then fail.
    Prompt().QueueDialog([] {
        auto* dlg = wxDynamicCast(wxWindow::FindWindowById(CSecurityDlg::IDD), CSecurityDlg);
        if (!dlg) return platform::IDCANCEL;
        dlg->LockGroup()->SetCheck(1);
        dlg->RightsBox(RightsDownload)->SetValue(true);
        dlg->OnSetPassword();
        return dlg->OnOK() ? platform::IDOK : platform::IDCANCEL;
    });
    Prompt().QueueDialog([] {
        auto* dlg = wxDynamicCast(wxWindow::FindWindowById(CSecNewPasswordDlg::IDD), CSecNewPasswordDlg);
        if (!dlg) return platform::IDCANCEL;
        dlg->NewEdit()->SetValue("Heron-42");
        dlg->ConfirmationEdit()->SetValue("Heron-42");
        return dlg->OnOK() ? platform::IDOK : platform::IDCANCEL;
    });
    wxCommandEvent rights(wxEVT_MENU, ids::MenuId(32820));
    // ProcessEvent runs the handler to its end, nested dialogs included, so the profile can be
    // read on the next line.
    wnd->GetEventHandler()->ProcessEvent(rights);

    EXPECT_EQ(platform::GetProfileInt("Options", "Active", 0), 1);
    EXPECT_EQ(platform::GetProfileInt("Options", "Config", 0), int(RightsDownload));
    const std::string stored = platform::GetProfileString("Options", "RPW", "");
    EXPECT_TRUE(VerifyPassword(stored, SecretText(L"Heron-42")));
    std::ifstream file(platform::ProfilePath());
    // Reads the raw file instead of asking for one key, so the plain password is caught wherever
    // it might be written. The extra parentheses keep the line from being parsed as a function
    // declaration.
    const std::string text((std::istreambuf_iterator<char>(file)), std::istreambuf_iterator<char>());
    EXPECT_EQ(text.find("Heron-42"), std::string::npos);

    // The locked download neither starts from the menu nor from a double click.
    EXPECT_FALSE(Enabled(1020));
    wxCommandEvent download(wxEVT_MENU, ids::MenuId(32808));
    // The event goes directly to the handler and ignores the greyed menu item, so the handler
    // itself has to refuse the locked action.
    wnd->GetEventHandler()->ProcessEvent(download);
    wnd->OnRecordingListDoubleClick();
    EXPECT_FALSE(wnd->Recorder().IsDownloadRunning());
}

TEST_F(MainWindowMenusTest, TheImageButtonsCarryTheirBitmapIds) {
    // Controls 1005 and 1009 share one pair of bitmaps. The control number is streamed into each
    // check so that a failure names its row.
    const struct { int control, normal, disabled; } table[] = {
        {1003, 149, 154}, {1018, 150, 153}, {1005, 152, 156}, {1009, 152, 156}, {1004, 151, 155}};
    for (const auto& row : table) {
        auto* button = wxDynamicCast(wnd->FindWindow(row.control), CImageButton);
        ASSERT_NE(button, nullptr) << row.control;
        EXPECT_EQ(button->NormalBitmapId(), row.normal) << row.control;
        EXPECT_EQ(button->PressedBitmapId(), 0) << row.control;
        EXPECT_EQ(button->DisabledBitmapId(), row.disabled) << row.control;
    }
}

TEST_F(MainWindowMenusTest, LockedLedModeSendsNothing) {
    wnd->OnSecurityChanged(true, RightsLedMode, "");
    wxCommandEvent ev(wxEVT_MENU, ids::ID_LED_MODE2);
    wnd->GetEventHandler()->ProcessEvent(ev);
    // The log text announcing the new mode serves as the sign of a command going out, so its
    // absence shows that the handler stopped early.
    EXPECT_FALSE(LogText().Contains(platform::ResString(ids::IDS_SETTING_LED_MODE)));
}

TEST_F(MainWindowMenusTest, LedAcknowledgementChecksItsModeOnly) {
    wxMenu* led = RecorderMenu()->FindItemByPosition(4)->GetSubMenu();
    ASSERT_NE(led, nullptr);
    // Checks the first entry by hand so that the acknowledgement has a mark to remove. Mode n
    // belongs to position n - 1, so mode 2 moves the mark to position 1.
    led->FindItemByPosition(0)->Check(true);
    Reply("$V2,ACK,LED,2", &recorder::RecorderSession::OnLedReply);
    EXPECT_FALSE(led->FindItemByPosition(0)->IsChecked());
    EXPECT_TRUE(led->FindItemByPosition(1)->IsChecked());
    EXPECT_FALSE(led->FindItemByPosition(2)->IsChecked());
    EXPECT_TRUE(RecorderMenu()->FindItemByPosition(4)->IsEnabled());
    // Modes run from 1 to 3. Zero, four, a missing field and a non-number must each leave the mark
    // on the last valid mode.
    for (const char* bad : {"$V2,ACK,LED,0", "$V2,ACK,LED,4", "$V2,ACK,LED", "$V2,ACK,LED,x"}) {
        Reply(bad, &recorder::RecorderSession::OnLedReply);
        EXPECT_TRUE(led->FindItemByPosition(1)->IsChecked()) << bad;
    }
}

// A mode reply is acted on while a request is pending. The command sets that flag and the reply
// clears it, so each reply under test needs its own command first.
TEST_F(MainWindowMenusTest, RfSwitchModeReplyWithoutTheCommandDoesNothing) {
    V5().OnRfSwitchMode("$V2,ACK,RFSWITCH,MODE,2");
    EXPECT_FALSE(V5().ChooserDialog()->IsShown());
    EXPECT_FALSE(V5().PairingDialog()->IsShown());
    V5().OnRfSwitchModeCommand();
    EXPECT_TRUE(V5().ModeRequested());
    V5().OnRfSwitchMode("$V2,ACK,RFSWITCH,MODE,2");
    EXPECT_TRUE(V5().ChooserDialog()->IsShown());
    EXPECT_FALSE(V5().ModeRequested());
    // Hidden again so that the last check can tell whether the second reply opened it.
    V5().ChooserDialog()->Hide();
    V5().OnRfSwitchModeCommand();
    // Any other mode reads the fob's settings (their window shows once they are read).
    V5().OnRfSwitchMode("$V2,ACK,RFSWITCH,MODE,1");
    EXPECT_TRUE(LogText().Contains("<< $V2,RFSWITCH,PAIR"));
    EXPECT_FALSE(V5().ChooserDialog()->IsShown());
}

TEST_F(MainWindowMenusTest, HoldAcknowledgementsKeepTheHoldPollArmed) {
    wnd->Link().SetTimeout(6, 4000);
    wnd->Recorder().OnHoldReply(true);
    // Virtual time does not advance between the call and the check, so the due time can be
    // compared exactly: 1000 ms from now, well inside the 4000 set above.
    EXPECT_EQ(Clock().DueTime(&wnd->Recorder(), TimerHoldPoll), Clock().NowMs() + 1000);
    wnd->Recorder().OnHoldReply(false);
    EXPECT_FALSE(Clock().IsTimerSet(&wnd->Recorder(), TimerHoldPoll));
}

TEST_F(MainWindowMenusTest, RecordReplyFollowsTheRecorder) {
    Identified(DeviceV3Plus);
    Reply("$V2,ACK,REC,ON", &recorder::RecorderSession::OnRecordOffReply);
    wnd->Link().SetCurrentReply("$V2,ACK,REC,ON");
    wnd->Recorder().OnRecordReply(true);
    EXPECT_TRUE(wnd->Recorder().Recording());
    EXPECT_TRUE(wnd->IsBusy());
    EXPECT_TRUE(Enabled(1009));
    EXPECT_FALSE(Enabled(1004));
    EXPECT_FALSE(MenuEnabled(32811));
    wnd->Link().SetCurrentReply("$V2,NAK,REC,ON");
    wnd->Recorder().OnRecordReply(false);
    EXPECT_FALSE(wnd->Recorder().Recording());
    EXPECT_TRUE(Enabled(1004));
    // The recorder can also report a start with MSG instead of ACK, and that has to count as
    // recording too.
    wnd->Link().SetCurrentReply("$V2,MSG,REC,ON");
    wnd->Recorder().OnRecordReply(true);
    // Fatal on purpose: if recording had not started, the final check would pass without the stop
    // reply having done anything.
    ASSERT_TRUE(wnd->Recorder().Recording());
    Reply("$V2,MSG,REC,OFF", &recorder::RecorderSession::OnRecordOffReply);
    EXPECT_FALSE(wnd->Recorder().Recording());
}

TEST_F(MainWindowMenusTest, CommsLogCommandTogglesTheWindowAndItsCheckMark) {
    ASSERT_NE(wnd->CommsLog(), nullptr);
    // The test works from whatever state the window starts in. Two toggles must bring back both
    // the window and the check mark, so the two cannot drift apart.
    const bool before = wnd->CommsLog()->IsShown();
    wxCommandEvent ev(wxEVT_MENU, ids::ID_SHOW_COMMS_LOG);
    wnd->GetEventHandler()->ProcessEvent(ev);
    EXPECT_EQ(wnd->CommsLog()->IsShown(), !before);
    EXPECT_EQ(wnd->GetMenuBar()->IsChecked(ids::ID_SHOW_COMMS_LOG), !before);
    wnd->GetEventHandler()->ProcessEvent(ev);
    EXPECT_EQ(wnd->CommsLog()->IsShown(), before);
    EXPECT_EQ(wnd->GetMenuBar()->IsChecked(ids::ID_SHOW_COMMS_LOG), before);
}

TEST_F(MainWindowMenusTest, MissingHelpDocumentIsReported) {
    int opened = 0;
    // The comma expression counts the call and then returns true, as if the document had opened.
    // The count must stay zero, because a missing document is reported before the opener is asked.
    platform::SetDocumentOpener([&](const std::string&) { return ++opened, true; });
    wxCommandEvent ev(wxEVT_MENU, ids::ID_HELP_MAIN);
    wnd->GetEventHandler()->ProcessEvent(ev);
    EXPECT_EQ(opened, 0);
    // The size check is fatal because the next lines index the first entry.
    ASSERT_EQ(Prompt().History().size(), 1u);
    EXPECT_EQ(Prompt().History()[0].text, platform::LoadResString(ids::IDS_HELP_MISSING));
    EXPECT_EQ(Prompt().History()[0].caption, platform::LoadResString(ids::IDS_APP_NAME));
}

TEST_F(MainWindowMenusTest, CloseAllPagesLeavesTheDX10AndAnOfflinePX1) {
    const recorder::FamilySet& families = wnd->Link().Families();
    CQ1Dlg* q1 = dynamic_cast<integrations::QSeriesWindows&>(*families.ByName("qseries")).Q1Dialog();
    CDlgPelloryDX10* dx10 = dynamic_cast<integrations::DX10Windows&>(*families.ByName("dx10")).Dialog();
    CPX1Dlg* px1 = dynamic_cast<storeforward::PX1Windows&>(*families.ByName("px1")).Dialog();
    q1->Show();
    dx10->Show();
    px1->Show();
    // With mode 0 the PX1 window stays open through CloseAllPages; with mode 1, set further down,
    // the same call closes it. The dialogs are queried after closing, so they must be hidden and
    // not destroyed.
    px1->SetMode(0);
    wnd->CloseAllPages();
    testsupport::PumpEvents();
    EXPECT_FALSE(q1->IsShown());
    EXPECT_TRUE(dx10->IsShown());
    EXPECT_TRUE(px1->IsShown());
    px1->SetMode(1);
    wnd->CloseAllPages();
    testsupport::PumpEvents();
    EXPECT_FALSE(px1->IsShown());
}

}  // namespace
