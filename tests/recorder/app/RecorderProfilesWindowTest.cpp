// The real main window against the recorder simulator: the profile list
// from the settings and a profile .ini file, the profile that matches what
// the recorder reports, Apply and the recorder's answer, the configuration
// dialog naming another profile file, and the profile editor.
#include <gtest/gtest.h>
#include <wx/choice.h>
#include <wx/stattext.h>
#include <wx/textctrl.h>

#include <fstream>

#include "language/ids.h"
#include "platform/ProfileFile.h"
#include "platform/StringTable.h"
#include "recorder/dialogs/ConfigurationDlg.h"
#include "recorder/dialogs/ProfileSaveAsDlg.h"
#include "recorder/dialogs/ProfilesDlg.h"
#include "tests/recorder/app/RecorderDialogsFixture.h"

namespace {

using testsupport::Prompt;

// Entries of the settings section carry eight fields, ending in the recorder type; those of the
// profile file below have five or six. Meeting matches what the default simulator reports, and
// Lecture differs from it in rate and bits.
constexpr const char* kSettingsProfiles =
    "[Device Profiles for V3]\nNumProfiles=2\nProfile0=Meeting,0,8000,8,1,0,0,V3\n"
    "Profile1=Lecture,0,11025,4,1,0,0,V3\n";

// The helpers read the window's controls and not the program's data, so the tests see what a user
// would see. The list holds the choice, while the profile text tells what the recorder reported;
// the two may differ.
class RecorderProfilesWindowTest : public testsupport::RecorderDialogsFixture {
protected:
    // Seven entries of which a V3 takes three: Interview, Quoted without its quotation marks, and
    // $V2;FMT. The others fail by a 200-character name, a rate of 12000, a recorder type of V2-1
    // and an empty value.
    std::string WriteIni() {
        const std::string path = root + "/profiles.ini";
        // The stream is a temporary, destroyed at the end of this statement, so the file is
        // complete and closed before the program gets its path.
        std::ofstream(path) << "[Profiles]\nNumProfiles=7\nProfile0=Interview,11025,8,1,5\n"
                            << "Profile1=\"Quoted,16000,16,1,0\"\n"
                            << "Profile2=" << std::string(200, 'L') << ",8000,4,1,0\n"
                            << "Profile3=Bad rate,12000,8,1,0\nProfile4=V2 only,8000,4,1,0,V2-1\n"
                            << "Profile5=$V2;FMT,8000,4,1,0\nProfile6=\n";
        return path;
    }
    wxChoice* List() const { return dynamic_cast<wxChoice*>(wnd->FindWindow(ids::IDC_PROFILE_LIST)); }
    std::vector<std::string> ListTexts() const {
        std::vector<std::string> out;
        for (unsigned i = 0; i < List()->GetCount(); ++i) out.push_back(List()->GetString(i).utf8_string());
        return out;
    }
    std::string ProfileText() const {
        return dynamic_cast<wxStaticText*>(wnd->FindWindow(ids::IDC_PROFILE_TEXT))->GetLabel().utf8_string();
    }
    std::string RemainingText() const {
        return dynamic_cast<wxStaticText*>(wnd->FindWindow(ids::IDC_REMAINING_TIME))->GetLabel().utf8_string();
    }
    // SetStringSelection sends no event, so the choice event is built by hand and given to the
    // control's handler, as a user's pick would be. A text that is not in the list fails the
    // assertion and sends nothing.
    void Choose(const std::string& text) {
        ASSERT_TRUE(List()->SetStringSelection(wxString::FromUTF8(text))) << text;
        wxCommandEvent event(wxEVT_CHOICE, ids::IDC_PROFILE_LIST);
        event.SetEventObject(List());
        event.SetInt(List()->GetSelection());
        List()->GetEventHandler()->ProcessEvent(event);
    }
    void Apply() { testsupport::PressButton(wnd, ids::IDC_APPLY_PROFILE); }
};

TEST_F(RecorderProfilesWindowTest, AProfileFromTheFileIsSentAndTheRecordersAnswerShown) {
    const std::string ini = WriteIni();
    StartConfigured(sim::RecorderSimConfig{}, "ProfileIni=" + ini + "\n", kSettingsProfiles);
    OpenAndIdentify();
    // The V3 section, then the file's profiles a V3 takes; too long, odd
    // and empty values are left out.
    EXPECT_EQ(ListTexts(), (std::vector<std::string>{"Meeting", "Lecture", "Interview", "Quoted", "$V2;FMT"}));
    // The recorder reports 8000 Hz, 8 bits, mono, automatic gain.
    EXPECT_EQ(ProfileText(), "Meeting");
    EXPECT_EQ(List()->GetSelection(), 0);
    EXPECT_NE(RemainingText().find(" MB"), std::string::npos) << RemainingText();
    EXPECT_GT(wnd->EstimatedRecordingSeconds(), 0);

    // Emptied so that the front of HostCommands() below is the first command after Apply and not
    // one of the identification.
    recorderSim->ClearTranscript();
    Choose("Interview");
    Apply();
    // The text changes with the recorder's answer; the end of the chain is awaited too, so that no
    // command of this step runs into the next one.
    ASSERT_TRUE(Drive([&] { return ProfileText() == "Interview" && ChainEnded(); }));
    ASSERT_FALSE(HostCommands().empty());
    // The entry "Interview,11025,8,1,5" gives the rate, the bits, the channels and, after OFF, the
    // gain of 5.
    EXPECT_EQ(HostCommands().front(), "$V2,TYP,11025,8,1,OFF,5");
    EXPECT_EQ(recorderSim->Config().typRate, 11025u);
    EXPECT_EQ(recorderSim->Config().typGain, 5);
    // Searched as one text, so the notice has to stand directly before the line it announces.
    EXPECT_TRUE(Logged(" " + platform::LoadResString(ids::IDS_PROFILE_SENDING) + "\r\n<< $V2,TYP,11025,8,1,OFF,5\r\n"));
    EXPECT_TRUE(Logged(">> $V2,ACK,TYP,11025,8,1,OFF,5\r\n"));

    // Settings no profile holds: the recorder's own entry heads the list.
    recorderSim->ClearTranscript();
    Choose("Quoted");
    Apply();
    ASSERT_TRUE(Drive([&] { return ProfileText() == "Quoted" && ChainEnded(); }));
    // A stereo setting at 22050 Hz fits none of the five profiles, so the list grows to six. The
    // reported gain of 40 appears as 32 in the new entry.
    recorderSim->SendUnsolicited("$V2,ACK,TYP,22050,16,2,OFF,40");
    ASSERT_TRUE(Drive([&] { return List()->GetCount() == 6 && ChainEnded(); }));
    EXPECT_EQ(ListTexts().front(), "Recorder Stereo:22050.16.Gain: 32");
    EXPECT_EQ(ProfileText(), "Recorder Stereo:22050.16.Gain: 32");

    // A refusal changes nothing shown; the link goes on.
    recorderSim->SetLineFaults({{"TYP,", sim::LineFault::Kind::Nak, -1}});
    Choose("Lecture");
    Apply();
    ASSERT_TRUE(Drive([&] { return Logged(">> $V2,NAK,TYP\r\n"); }));
    // Lecture is chosen in the list, but the text goes on naming what the recorder last confirmed.
    EXPECT_EQ(ProfileText(), "Recorder Stereo:22050.16.Gain: 32");
    EXPECT_TRUE(wnd->IsLinkOpen());
}

TEST_F(RecorderProfilesWindowTest, TheConfigurationNamesAnotherProfileFileAndTheListFollows) {
    // A file without its section holds nothing.
    std::ofstream(root + "/empty.ini") << "[Other]\nNumProfiles=1\nProfile0=Interview,11025,8,1,5\n";
    StartConfigured(sim::RecorderSimConfig{}, "ProfileIni=" + root + "/empty.ini\n", kSettingsProfiles);
    OpenAndIdentify();
    EXPECT_EQ(ListTexts(), (std::vector<std::string>{"Meeting", "Lecture"}));
    // Written after the program has read the first file, and under another name, so the list can
    // change only through the configuration dialog.
    const std::string ini = WriteIni();
    // The path answers the file dialog that OnBrowseProfile opens. Both answers are queued
    // beforehand, because the dialogs run inside RunConfiguration, and the checks follow its
    // return without any waiting.
    Prompt().QueuePath(ini);
    Prompt().QueueDialog([&] {
        auto* dlg = dynamic_cast<CConfigurationDlg*>(wxWindow::FindWindowById(ids::IDD_CONFIGURATION));
        if (!dlg) return platform::IDCANCEL;
        dlg->OnBrowseProfile();
        return dlg->OnOK() ? platform::IDOK : platform::IDCANCEL;
    });
    wnd->RunConfiguration(false);
    EXPECT_EQ(wnd->Settings().profileIni, ini);
    EXPECT_EQ(ListTexts(), (std::vector<std::string>{"Meeting", "Lecture", "Interview", "Quoted", "$V2;FMT"}));
    // The recorder's settings select their profile again; nothing was sent.
    EXPECT_EQ(ProfileText(), "Meeting");
    EXPECT_EQ(List()->GetSelection(), 0);
}

TEST_F(RecorderProfilesWindowTest, TheEditorSavesANewProfileIntoTheSettings) {
    StartConfigured(sim::RecorderSimConfig{}, "", kSettingsProfiles);
    OpenAndIdentify();
    // Set at the end of the scripted answer. Without it, a missing dialog would just return Cancel
    // and the steps inside would be skipped unnoticed.
    bool edited = false;
    Prompt().QueueDialog([&] {
        auto* dlg = dynamic_cast<CProfiles*>(wxWindow::FindWindowById(ids::IDD_PROFILES));
        if (!dlg) return platform::IDCANCEL;
        auto* profiles = dynamic_cast<wxChoice*>(dlg->FindWindow(ids::IDC_PROF_LIST));
        auto* rates = dynamic_cast<wxChoice*>(dlg->FindWindow(ids::IDC_PROF_RATE));
        // A V3: two rates, and the gain is the recorder's.
        EXPECT_EQ(rates->GetCount(), 2u);
        EXPECT_FALSE(dlg->FindWindow(ids::IDC_PROF_AUTO_GAIN)->IsEnabled());
        // Index 1 is Lecture. Setting a selection from code raises no event, so the dialog's
        // handler is called by hand here and again after the rate is changed.
        profiles->SetSelection(1);
        dlg->OnProfileSelected();
        EXPECT_EQ(rates->GetStringSelection(), "11025 Hz");
        // Index 0 is the 8000 Hz rate, as the saved entry shows; the changed format is what makes
        // saving possible.
        rates->SetSelection(0);
        dlg->OnFormatChosen(ids::IDC_PROF_RATE);
        EXPECT_TRUE(dlg->FindWindow(ids::IDC_PROF_SAVE)->IsEnabled());
        // Opens the name dialog while the editor is still up, so the answer for the name is queued
        // second. The Cancel that follows closes the editor and does not take the saved profile
        // back.
        dlg->OnSaveAs();
        dlg->OnCancel();
        edited = true;
        return platform::IDCANCEL;
    });
    Prompt().QueueDialog([&] {
        auto* ask = dynamic_cast<CProfileSaveAs*>(wxWindow::FindWindowById(ids::IDD_PROFILESAVEAS));
        if (!ask) return platform::IDCANCEL;
        auto* name = dynamic_cast<wxTextCtrl*>(ask->FindWindow(ids::IDC_PROF_NAME));
        EXPECT_EQ(name->GetValue(), "Lecture");
        name->SetValue("Field: day");
        // The colon is dropped from the name as it is entered.
        EXPECT_EQ(name->GetValue(), "Field day");
        return ask->OnOK() ? platform::IDOK : platform::IDCANCEL;
    });
    Command(ids::ID_PROFILES);
    EXPECT_TRUE(edited);
    EXPECT_EQ(ListTexts(), (std::vector<std::string>{"Meeting", "Lecture", "Field day"}));
    // The list moves to the new profile, but nothing was applied, so the text still names the
    // recorder's own settings.
    EXPECT_EQ(List()->GetStringSelection(), "Field day");
    EXPECT_EQ(ProfileText(), "Meeting");
    platform::ProfileFile saved(platform::ProfilePath());
    ASSERT_TRUE(saved.Load());
    // Read afresh from the settings file: the count goes from 2 to 3 and the new entry takes index
    // 2. Lecture keeps its 11025 Hz, since saving under a new name leaves the edited profile
    // alone.
    EXPECT_EQ(saved.GetInt("Device Profiles for V3", "NumProfiles", 0), 3);
    EXPECT_EQ(saved.GetString("Device Profiles for V3", "Profile2"), "Field day,0,8000,4,1,0,0,V3");
    EXPECT_EQ(saved.GetString("Device Profiles for V3", "Profile1"), "Lecture,0,11025,4,1,0,0,V3");
}

}  // namespace
