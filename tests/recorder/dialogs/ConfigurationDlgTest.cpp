// The configuration dialog driven through its controls and handlers, with
// no modal loop, and the main window applying what it chose.
#include "recorder/dialogs/ConfigurationDlg.h"

#include <gtest/gtest.h>
#include <wx/checkbox.h>
#include <wx/choice.h>
#include <wx/slider.h>
#include <wx/stattext.h>
#include <wx/textctrl.h>

#include <filesystem>
#include <fstream>
#include <set>

#include "language/ids.h"
#include "platform/ComPortMap.h"
#include "platform/ProfileFile.h"
#include "platform/StringTable.h"
#include "platform/WxResources.h"
#include "recorder/app/Corvane2Dlg.h"
#include "recorder/app/MainWindowTimers.h"
#include "tests/support/WxTestApp.h"

namespace {

using platform::ScriptedPrompt;
using recorder::ConfigKind;
using testsupport::Clock;
using testsupport::Prompt;

// Gives each test its own user folders and a faked set of COM ports. A test sets the dialog's
// members, calls OnInitDialog to load them into the controls, works the controls and handlers
// directly, and calls OnOK, which writes members and profile. Stored then reads back what reached
// the Options section.
class ConfigurationDlgTest : public ::testing::Test {
protected:
    void SetUp() override {
        root = testsupport::FreshUserFolders();
        // Discovery itself finds nothing, so the ports on offer come from the numbers mapped by
        // Plug. The second function answers whether a path exists, from the present set.
        platform::SetPortDiscovery({[] { return std::vector<platform::FoundPort>{}; },
                                    [this](const std::string& p) { return present.count(p) > 0; }});
    }
    void TearDown() override {
        // The discovery function holds a pointer to this fixture, so it is replaced before the
        // fixture is destroyed.
        platform::SetPortDiscovery({});
        testsupport::PumpEvents();
    }
    // Both steps are needed: the mapping ties the number to a path, and the entry in present makes
    // that path count as existing.
    void Plug(int number) {
        const std::string path = "/dev/fake-com" + std::to_string(number);
        platform::MapComPort(number, path);
        present.insert(path);
    }
    template <typename T>
    static T* Get(wxWindow* dlg, int id) {
        // The cast checks the type as well, so a control of another class under this id is
        // reported just like a missing one.
        auto* w = dynamic_cast<T*>(dlg->FindWindow(id));
        EXPECT_NE(w, nullptr) << id;
        return w;
    }
    // SetSelection sends no event when called from code, so the handler is called by hand. The
    // value of the kind is also its index in the list.
    static void ChooseKind(CConfigurationDlg& dlg, ConfigKind kind) {
        Get<wxChoice>(&dlg, ids::IDC_CFG_LINK_KIND)->SetSelection(static_cast<int>(kind));
        dlg.OnKindChanged();
    }
    // As with the choice, SetValue raises no event, and the matching handler has to be called
    // here. Ids without a case go to OnUseProfile, so a further check box with its own handler
    // needs its own case.
    static void Tick(CConfigurationDlg& dlg, int id, bool on) {
        Get<wxCheckBox>(&dlg, id)->SetValue(on);
        switch (id) {
            case ids::IDC_CFG_CUT_BY_TIME: dlg.OnCutByTime(); break;
            case ids::IDC_CFG_CUT_BY_SIZE: dlg.OnCutBySize(); break;
            case ids::IDC_CFG_IM2_CUT: dlg.OnIm2Cut(); break;
            default: dlg.OnUseProfile(); break;
        }
    }
    static wxChoice* Second(CConfigurationDlg& dlg) { return Get<wxChoice>(&dlg, ids::IDC_CFG_LINK_CHOICE); }
    // Tests that need other values assign them after this call and before OnInitDialog.
    static void Fill(CConfigurationDlg& dlg) {
        dlg.m_DownloadFolder = "/downloads";
        dlg.m_DecryptFolder = "/wav";
        dlg.m_Acceleration = 32;
    }
    // The default of -99 marks a key that is not in the profile, as the cancel test relies on.
    int Stored(const char* key) const { return platform::GetProfileInt("Options", key, -99); }

    std::string root;
    std::set<std::string> present;
};

TEST_F(ConfigurationDlgTest, TemplateHoldsEveryControl) {
    CConfigurationDlg dlg(nullptr);
    // The controls are looked up before OnInitDialog, so they have to exist as soon as the dialog
    // is constructed.
    for (int id : {1013, 1014, 1058, 1059, 1060, 1086, 1096, 1097, 1099, 1100, 1101, 1128, 1169, 1191, 1192, 1193,
                   1220, 1221, 1222, 1223, 1224, 1338, 1339, int(wxID_OK), int(wxID_CANCEL)})
        EXPECT_NE(dlg.FindWindow(id), nullptr) << id;
    ASSERT_TRUE(dlg.OnInitDialog());
    auto* kinds = Get<wxChoice>(&dlg, ids::IDC_CFG_LINK_KIND);
    ASSERT_EQ(kinds->GetCount(), 7u);
    EXPECT_EQ(kinds->GetString(4), platform::ResString(ids::IDS_LINK_PX1));
    // Each kind's entry is tied to an object owned by the dialog; entry 5 must carry the Bluetooth
    // one, or list order and enum have drifted apart.
    EXPECT_EQ(kinds->GetClientData(5), static_cast<void*>(dlg.Kind(ConfigKind::Bluetooth)));
    EXPECT_EQ(dlg.FindWindow(ids::IDC_CFG_LINK_KIND)->GetToolTipText(), platform::ResString(ids::IDS_CFG_TIP_LINK_KIND));
}

TEST_F(ConfigurationDlgTest, DualLinkCodeShowsNoneAndOkWritesZero) {
    CConfigurationDlg dlg(nullptr);
    Fill(dlg);
    dlg.m_PortCode = 3000;
    dlg.m_Baud = 2000000;
    ASSERT_TRUE(dlg.OnInitDialog());
    EXPECT_EQ(dlg.ShownKind(), ConfigKind::None);
    EXPECT_FALSE(Second(dlg)->IsEnabled());
    EXPECT_TRUE(Get<wxStaticText>(&dlg, ids::IDC_CFG_LINK_HINT)->GetLabel().empty());
    ASSERT_TRUE(dlg.OnOK());
    // OK takes the code from the kind on show, so 3000 is not carried through, while the baud rate
    // stays as it was loaded.
    EXPECT_EQ(dlg.m_PortCode, 0);
    EXPECT_EQ(dlg.m_Baud, 2000000);
}

TEST_F(ConfigurationDlgTest, UntickedSizeCutIsWrittenAs2047AndShowsTickedNextTime) {
    {
        CConfigurationDlg dlg(nullptr);
        Fill(dlg);
        dlg.m_WaveCutSize = 640;
        ASSERT_TRUE(dlg.OnInitDialog());
        EXPECT_TRUE(Get<wxCheckBox>(&dlg, ids::IDC_CFG_CUT_BY_SIZE)->GetValue());
        EXPECT_FALSE(Get<wxTextCtrl>(&dlg, ids::IDC_CFG_WAVE_CUT_TIME)->IsEnabled());
        // Taking the tick away does not store 0. The field is written as 2047, and because that is
        // not zero, the next dialog starts with the box ticked.
        Tick(dlg, ids::IDC_CFG_CUT_BY_SIZE, false);
        EXPECT_FALSE(Get<wxTextCtrl>(&dlg, ids::IDC_CFG_WAVE_CUT_SIZE)->IsEnabled());
        ASSERT_TRUE(dlg.OnOK());
    }
    EXPECT_EQ(Stored("WaveCutSize"), 2047);
    EXPECT_EQ(Stored("WaveCutTime"), 0);
    CConfigurationDlg again(nullptr);
    // The dialog starts from its members, not from the profile, so the stored value is handed over
    // here.
    again.m_WaveCutSize = Stored("WaveCutSize");
    ASSERT_TRUE(again.OnInitDialog());
    EXPECT_TRUE(Get<wxCheckBox>(&again, ids::IDC_CFG_CUT_BY_SIZE)->GetValue());
    EXPECT_EQ(Get<wxTextCtrl>(&again, ids::IDC_CFG_WAVE_CUT_SIZE)->GetValue(), "2047");
}

TEST_F(ConfigurationDlgTest, CutChecksExcludeEachOther) {
    CConfigurationDlg dlg(nullptr);
    Fill(dlg);
    ASSERT_TRUE(dlg.OnInitDialog());
    // The 100 is there to be replaced: ticking the box below must put 640 in the field whatever it
    // held. ChangeValue sets the text without sending a text event.
    Get<wxTextCtrl>(&dlg, ids::IDC_CFG_IM2_CUT_SIZE)->ChangeValue("100");
    Tick(dlg, ids::IDC_CFG_CUT_BY_TIME, true);
    EXPECT_EQ(Get<wxTextCtrl>(&dlg, ids::IDC_CFG_WAVE_CUT_TIME)->GetValue(), "72");
    Tick(dlg, ids::IDC_CFG_CUT_BY_SIZE, true);
    EXPECT_FALSE(Get<wxCheckBox>(&dlg, ids::IDC_CFG_CUT_BY_TIME)->GetValue());
    EXPECT_EQ(Get<wxTextCtrl>(&dlg, ids::IDC_CFG_WAVE_CUT_SIZE)->GetValue(), "640");
    Tick(dlg, ids::IDC_CFG_IM2_CUT, true);
    EXPECT_EQ(Get<wxTextCtrl>(&dlg, ids::IDC_CFG_IM2_CUT_SIZE)->GetValue(), "640");
    ASSERT_TRUE(dlg.OnOK());
    // The time cut was ticked first with 72 filled in, so a 0 here shows that ticking the size cut
    // really dropped it.
    EXPECT_EQ(Stored("WaveCutTime"), 0);
    EXPECT_EQ(Stored("WaveCutSize"), 640);
    EXPECT_EQ(Stored("IM2CutSize"), 640);
}

TEST_F(ConfigurationDlgTest, OutOfRangeNumberKeepsTheDialogOpen) {
    CConfigurationDlg dlg(nullptr);
    Fill(dlg);
    dlg.m_WaveCutTime = 10;
    ASSERT_TRUE(dlg.OnInitDialog());
    // One value above the range, one below it and one that is no number; each must be refused with
    // a single message that names the limit of 6000.
    for (const char* bad : {"6001", "-1", "ten"}) {
        Get<wxTextCtrl>(&dlg, ids::IDC_CFG_WAVE_CUT_TIME)->ChangeValue(bad);
        // Without this the count below would include the messages of earlier rounds.
        Prompt().ClearHistory();
        EXPECT_FALSE(dlg.OnOK()) << bad;
        ASSERT_EQ(Prompt().History().size(), 1u);
        EXPECT_NE(Prompt().History()[0].text.find("6000"), std::string::npos);
    }
    // Three refused attempts have left no trace of the key, so the check comes before this value
    // is written.
    EXPECT_FALSE(platform::Profile().HasKey("Options", "WaveCutTime"));
    Get<wxTextCtrl>(&dlg, ids::IDC_CFG_WAVE_CUT_TIME)->ChangeValue("6000");
    EXPECT_TRUE(dlg.OnOK());
    EXPECT_EQ(Stored("WaveCutTime"), 6000);
}

TEST_F(ConfigurationDlgTest, DownloadFolderAlsoSetsTheConversionFolder) {
    const std::string chosen = root + "/field";
    std::filesystem::create_directories(chosen);
    CConfigurationDlg dlg(nullptr);
    Fill(dlg);
    ASSERT_TRUE(dlg.OnInitDialog());
    // The answer must be queued before the handler runs, since the scripted prompt replies from
    // its queue and opens no folder dialog.
    Prompt().QueuePath(chosen);
    dlg.OnBrowseDownloadFolder();
    EXPECT_EQ(Get<wxTextCtrl>(&dlg, ids::IDC_CFG_DOWNLOAD_FOLDER)->GetValue(), chosen);
    EXPECT_EQ(Get<wxTextCtrl>(&dlg, ids::IDC_CFG_DECRYPT_FOLDER)->GetValue(), chosen);
    EXPECT_EQ(Get<wxTextCtrl>(&dlg, ids::IDC_CFG_DECRYPT_FOLDER)->GetToolTipText(), chosen);
    ASSERT_FALSE(Prompt().History().empty());
    EXPECT_EQ(Prompt().History().back().kind, ScriptedPrompt::Asked::Folder);
    // For a folder question the caption recorded is the folder that was set before the choice.
    EXPECT_EQ(Prompt().History().back().caption, "/downloads");
    // The conversion folder alone.
    const std::string wav = root + "/wav";
    std::filesystem::create_directories(wav);
    Prompt().QueuePath(wav);
    dlg.OnBrowseDecryptFolder();
    ASSERT_TRUE(dlg.OnOK());
    // Browsing for the conversion folder works in one direction only: the download folder keeps
    // its earlier choice.
    EXPECT_EQ(platform::GetProfileString("Options", "DownloadFolder"), chosen);
    EXPECT_EQ(platform::GetProfileString("Options", "DecryptFolder"), wav);
}

TEST_F(ConfigurationDlgTest, EmptyFoldersBecomeTheCurrentFolder) {
    CConfigurationDlg dlg(nullptr);
    // Fill is left out on purpose, so both folder members are still empty when the dialog loads
    // them.
    ASSERT_TRUE(dlg.OnInitDialog());
    ASSERT_TRUE(dlg.OnOK());
    EXPECT_EQ(platform::GetProfileString("Options", "DownloadFolder"), std::filesystem::current_path().string());
    EXPECT_EQ(platform::GetProfileString("Options", "DecryptFolder"), std::filesystem::current_path().string());
}

TEST_F(ConfigurationDlgTest, KindWithoutAccelerationWrites8) {
    CConfigurationDlg dlg(nullptr);
    Fill(dlg);
    dlg.m_PortCode = 2000;
    dlg.m_Baud = 3000000;
    dlg.m_Acceleration = 128;
    ASSERT_TRUE(dlg.OnInitDialog());
    auto* slider = Get<wxSlider>(&dlg, ids::IDC_CFG_ACCELERATION);
    EXPECT_TRUE(slider->IsEnabled());
    // The slider holds a position and not the factor: 128 sits at position 3, and position 4
    // stands for 224 in the next test.
    EXPECT_EQ(slider->GetValue(), 3);
    EXPECT_TRUE(Get<wxCheckBox>(&dlg, ids::IDC_CFG_HIGH_SPEED)->IsEnabled());
    EXPECT_EQ(Second(dlg)->GetStringSelection(), "Fast");
    // The slider is moved first so that the 8 stored below cannot come from its position; a kind
    // without acceleration ignores it.
    slider->SetValue(4);
    ChooseKind(dlg, ConfigKind::TetherI);
    EXPECT_FALSE(slider->IsEnabled());
    EXPECT_FALSE(Get<wxCheckBox>(&dlg, ids::IDC_CFG_HIGH_SPEED)->IsEnabled());
    EXPECT_EQ(Get<wxStaticText>(&dlg, ids::IDC_CFG_LINK_HINT)->GetLabel(), platform::ResString(ids::IDS_CFG_SPEED_LABEL));
    Second(dlg)->SetSelection(1);
    ASSERT_TRUE(dlg.OnOK());
    EXPECT_EQ(Stored("Acceleration"), 8);
    EXPECT_EQ(dlg.m_PortCode, 1000);
    EXPECT_EQ(dlg.m_Baud, 2000000);
    // The high speed setting is not written at all for a kind whose check box is disabled.
    EXPECT_FALSE(platform::Profile().HasKey("Options", "Tether2HiSpeed"));
}

TEST_F(ConfigurationDlgTest, CableWithAccelerationWritesTheSliderAndHighSpeed) {
    CConfigurationDlg dlg(nullptr);
    Fill(dlg);
    dlg.m_PortCode = 4000;
    dlg.m_Baud = 750000;
    ASSERT_TRUE(dlg.OnInitDialog());
    EXPECT_EQ(Second(dlg)->GetStringSelection(), "Std");
    Get<wxSlider>(&dlg, ids::IDC_CFG_ACCELERATION)->SetValue(4);
    Get<wxCheckBox>(&dlg, ids::IDC_CFG_HIGH_SPEED)->SetValue(true);
    ASSERT_TRUE(dlg.OnOK());
    // The position is turned back into its factor before it is stored, so 4 becomes 224, in the
    // profile and in the member alike.
    EXPECT_EQ(Stored("Acceleration"), 224);
    EXPECT_EQ(Stored("Tether2HiSpeed"), 1);
    EXPECT_EQ(dlg.m_Acceleration, 224);
    EXPECT_EQ(dlg.m_PortCode, 4000);
    EXPECT_EQ(dlg.m_Baud, 750000);
}

TEST_F(ConfigurationDlgTest, PX1OnCom7Gives8007At115200) {
    Plug(3);
    Plug(7);
    CConfigurationDlg dlg(nullptr);
    Fill(dlg);
    dlg.m_PortCode = 1000;
    dlg.m_Baud = 2000000;
    ASSERT_TRUE(dlg.OnInitDialog());
    ChooseKind(dlg, ConfigKind::PX1);
    // Only the two plugged ports are listed, in this case COM3 at index 0 and COM7 at index 1.
    ASSERT_EQ(Second(dlg)->GetCount(), 2u);
    EXPECT_EQ(Second(dlg)->GetString(1), platform::ResString(ids::IDS_COM) + "7");
    EXPECT_EQ(Second(dlg)->GetToolTipText(), platform::ResString(ids::IDS_CFG_TIP_COM_PORT));
    Second(dlg)->SetStringSelection(platform::ResString(ids::IDS_COM) + "7");
    ASSERT_TRUE(dlg.OnOK());
    // The code is 8000 plus the port number, so COM7 gives 8007. The speed is replaced too: the
    // 2000000 loaded for the former link must not survive.
    EXPECT_EQ(dlg.m_PortCode, 8007);
    EXPECT_EQ(dlg.m_Baud, 115200);
    EXPECT_EQ(dlg.m_PortCfg, "");
}

TEST_F(ConfigurationDlgTest, ComCodeSelectsItsPortAndKeepsTheChoiceAcrossKinds) {
    Plug(2);
    Plug(5);
    CConfigurationDlg dlg(nullptr);
    // For the COM kind the code is the port number itself, with no offset.
    dlg.m_PortCode = 5;
    dlg.m_Baud = 115200;
    ASSERT_TRUE(dlg.OnInitDialog());
    EXPECT_EQ(dlg.ShownKind(), ConfigKind::Com);
    EXPECT_EQ(Second(dlg)->GetStringSelection(), platform::ResString(ids::IDS_COM) + "5");
    dlg.Show();
    EXPECT_TRUE(testsupport::SaveScreenshot(&dlg, "configuration-com-port.png"));
    // Index 0 is COM2. Going to another kind refills the second list, so the choice has to be
    // remembered by the dialog to be there on return.
    Second(dlg)->SetSelection(0);
    ChooseKind(dlg, ConfigKind::TetherI);
    ChooseKind(dlg, ConfigKind::Com);
    EXPECT_EQ(Second(dlg)->GetStringSelection(), platform::ResString(ids::IDS_COM) + "2");
    // A port plugged while the dialog is open shows on the next refresh.
    Plug(9);
    // Moving the test clock on by 8000 ms lets the dialog's refresh come due. The list gains COM9,
    // and the selection must still be COM2 after it.
    Clock().Advance(8000);
    ASSERT_EQ(Second(dlg)->GetCount(), 3u);
    EXPECT_EQ(Second(dlg)->GetStringSelection(), platform::ResString(ids::IDS_COM) + "2");
    ASSERT_TRUE(dlg.OnOK());
    EXPECT_EQ(dlg.m_PortCode, 2);
}

TEST_F(ConfigurationDlgTest, BluetoothWithoutDevicesWritesAnEmptyDevice) {
    CConfigurationDlg dlg(nullptr);
    Fill(dlg);
    dlg.m_PortCode = 5000;
    dlg.m_Baud = 115200;
    dlg.m_PortCfg = "OLD";
    ASSERT_TRUE(dlg.OnInitDialog());
    ASSERT_EQ(Second(dlg)->GetCount(), 1u);
    // This entry is only a notice. OK must store neither its text nor the old device name, which
    // is why the device ends up empty.
    EXPECT_EQ(Second(dlg)->GetStringSelection(), "No Devices Found");
    EXPECT_EQ(Get<wxStaticText>(&dlg, ids::IDC_CFG_LINK_HINT)->GetLabel(), platform::ResString(ids::IDS_CFG_DEVICE_LABEL));
    ASSERT_TRUE(dlg.OnOK());
    EXPECT_EQ(dlg.m_PortCode, 5000);
    EXPECT_EQ(dlg.m_Baud, 460800);
    EXPECT_EQ(dlg.m_PortCfg, "");
}

TEST_F(ConfigurationDlgTest, ProfileFileWithoutProfilesIsRefused) {
    const std::string bad = root + "/bad.ini";
    const std::string good = root + "/good.ini";
    // The temporary stream is closed at the end of the statement, so the text is on disk before
    // the dialog reads it.
    std::ofstream(bad) << "[Other]\nNumProfiles=2\n";
    std::ofstream(good) << "[Profiles]\nNumProfiles=2\n";
    CConfigurationDlg dlg(nullptr);
    Fill(dlg);
    dlg.m_ProfileIni = "/old.ini";
    ASSERT_TRUE(dlg.OnInitDialog());
    // A path that is not empty is what ticks the box; there is no separate flag set here.
    EXPECT_TRUE(Get<wxCheckBox>(&dlg, ids::IDC_CFG_USE_PROFILE)->GetValue());
    Prompt().QueuePath(bad);
    dlg.OnBrowseProfile();
    EXPECT_EQ(Prompt().History().back().text, platform::LoadResString(ids::IDS_NO_PROFILES_IN_FILE));
    // A refused file changes nothing: the path from before stays in the field.
    EXPECT_EQ(Get<wxTextCtrl>(&dlg, ids::IDC_CFG_PROFILE_FILE)->GetValue(), "/old.ini");
    Prompt().QueuePath(good);
    dlg.OnBrowseProfile();
    EXPECT_EQ(Get<wxTextCtrl>(&dlg, ids::IDC_CFG_PROFILE_FILE)->GetValue(), good);
    ASSERT_TRUE(dlg.OnOK());
    EXPECT_EQ(platform::GetProfileString("Options", "ProfileIni"), good);
    // Unticking forgets the file.
    Tick(dlg, ids::IDC_CFG_USE_PROFILE, false);
    EXPECT_FALSE(Get<wxTextCtrl>(&dlg, ids::IDC_CFG_PROFILE_FILE)->IsEnabled());
    ASSERT_TRUE(dlg.OnOK());
    // The default "x" tells a key stored as empty from a key that is missing.
    EXPECT_EQ(platform::GetProfileString("Options", "ProfileIni", "x"), "");
}

TEST_F(ConfigurationDlgTest, CancelWritesNothing) {
    CConfigurationDlg dlg(nullptr);
    Fill(dlg);
    EXPECT_EQ(dlg.DoModal(), platform::IDCANCEL);  // no step queued: cancelled
    EXPECT_FALSE(platform::Profile().HasKey("Options", "Acceleration"));
    // The timer is registered under the dialog's address, so it must be gone before the dialog is
    // destroyed at the end of the test.
    EXPECT_FALSE(Clock().IsTimerSet(&dlg, 1));
}

// Takes the whole path through the main window: Start writes a profile and runs the window,
// RunConfiguration opens the dialog, and a queued step plays the user. The results are then read
// from the window's settings, the profile and the link's reconnect timer.
class RunConfigurationTest : public ConfigurationDlgTest {
protected:
    void TearDown() override {
        if (wnd) {
            // The window is made with new and never deleted here. wxWidgets puts off deleting a
            // closed top-level window until events are handled, so they are pumped before the base
            // class takes the port discovery away.
            wnd->Close(true);
            testsupport::PumpEvents();
        }
        ConfigurationDlgTest::TearDown();
    }
    void Start() {
        std::ofstream(platform::ProfilePath())
            << "[Options]\nPort=1000\nBaud=2000000\nDownloadFolder=/tmp\nDecryptFolder=/tmp\nProfileIni=\n";
        // The path is set again after the file is written, so that the window starts from these
        // values.
        platform::SetProfilePath(platform::ProfilePath());
        wnd = new CCorvane2Dlg;
        ASSERT_TRUE(wnd->Run(nullptr));
        testsupport::PumpEvents();
        // Prompts raised while starting are dropped, so a test counts only those of
        // RunConfiguration.
        Prompt().ClearHistory();
    }
    // RunConfiguration creates the dialog itself, so a queued step has to find it by id. The
    // result is null when it is not open, and the steps then answer with cancel.
    static CConfigurationDlg* Shown() {
        return dynamic_cast<CConfigurationDlg*>(wxWindow::FindWindowById(ids::IDD_CONFIGURATION));
    }
    CCorvane2Dlg* wnd = nullptr;
};

TEST_F(RunConfigurationTest, ChosenLinkIsTakenAndWritten) {
    Start();
    Plug(7);
    // The step runs in place of the modal loop, and what it returns is the result of the dialog.
    // If OnOK refuses, cancel is returned, and the checks on the settings below fail.
    Prompt().QueueDialog([] {
        CConfigurationDlg* dlg = Shown();
        if (!dlg) return platform::IDCANCEL;
        EXPECT_EQ(dlg->ShownKind(), ConfigKind::TetherI);
        ChooseKind(*dlg, ConfigKind::PX1);
        Second(*dlg)->SetStringSelection(platform::ResString(ids::IDS_COM) + "7");
        Get<wxCheckBox>(dlg, ids::IDC_CFG_AUTO_DECRYPT)->SetValue(false);
        return dlg->OnOK() ? platform::IDOK : platform::IDCANCEL;
    });
    wnd->RunConfiguration(false);
    ASSERT_EQ(Prompt().History().size(), 1u);
    EXPECT_EQ(Prompt().History()[0].kind, ScriptedPrompt::Asked::Dialog);
    EXPECT_EQ(wnd->Settings().port, 8007);
    EXPECT_EQ(wnd->Settings().baud, 115200);
    EXPECT_FALSE(wnd->Settings().autoDecrypt);
    EXPECT_EQ(Stored("Port"), 8007);
    EXPECT_EQ(Stored("Baud"), 115200);
    EXPECT_EQ(Stored("AutoDecrypt"), 0);
    EXPECT_FALSE(wnd->Link().SessionEstablished());
    // The link is opened again at once; with no device there it retries later.
    EXPECT_TRUE(Clock().IsTimerSet(&wnd->Link(), TimerReconnect));
}

TEST_F(RunConfigurationTest, CancelKeepsEverythingAndReconnectsLater) {
    Start();
    // The timer is cleared first, so the one found below can only have been set by
    // RunConfiguration.
    Clock().KillTimer(&wnd->Link(), TimerReconnect);
    wnd->RunConfiguration(false);
    EXPECT_EQ(wnd->Settings().port, 1000);
    EXPECT_EQ(Stored("Acceleration"), -99);
    // After a cancel the reconnect is due 4000 ms from now, not at once.
    EXPECT_EQ(Clock().DueTime(&wnd->Link(), TimerReconnect), Clock().NowMs() + 4000);
}

TEST_F(RunConfigurationTest, FirstRunOnlyStoresTheNewLink) {
    Start();
    Plug(4);
    Clock().KillTimer(&wnd->Link(), TimerReconnect);
    Prompt().QueueDialog([] {
        CConfigurationDlg* dlg = Shown();
        if (!dlg) return platform::IDCANCEL;
        ChooseKind(*dlg, ConfigKind::Com);
        Second(*dlg)->SetSelection(0);
        return dlg->OnOK() ? platform::IDOK : platform::IDCANCEL;
    });
    // With true the chosen link goes into the settings and the profile, but no reconnect is set
    // up; the timer was cleared above so that this can be seen.
    wnd->RunConfiguration(true);
    EXPECT_EQ(wnd->Settings().port, 4);
    EXPECT_EQ(Stored("Port"), 4);
    EXPECT_FALSE(Clock().IsTimerSet(&wnd->Link(), TimerReconnect));
}

}  // namespace
