// The real main window against the recorder simulator on the virtual clock:
// what a session leaves behind when it ends or when another unit takes the
// link over, the download button while a transfer's cancel goes unanswered,
// and the listing after a recording stops while an unattended resume waits.
#include <gtest/gtest.h>
#include <wx/stattext.h>

#include <string>
#include <vector>

#include "language/ids.h"
#include "platform/StringTable.h"
#include "recorder/dialect/RecorderIdentity.h"
#include "recorder/transfer/ReceiveMode.h"
#include "tests/recorder/app/RecorderDialogsFixture.h"

namespace {

using testsupport::Clock;

class SessionStateWindowTest : public testsupport::RecorderDialogsFixture {
protected:
    std::string IdText() const {
        auto* text = dynamic_cast<wxStaticText*>(wnd->FindWindow(ids::IDC_RECORDER_ID));
        return text ? text->GetLabel().utf8_string() : "<no id control>";
    }
    bool DownloadButtonEnabled() const { return wnd->FindWindow(ids::IDC_DOWNLOAD)->IsEnabled(); }
    int Pulls(char byte) const {
        int n = 0;
        for (const auto& e : recorderSim->Transcript())
            n += e.kind == sim::TranscriptEntry::Kind::PullByte && e.text == std::string(1, byte);
        return n;
    }
    int CountHostStarting(const std::string& prefix) const {
        int n = 0;
        for (const std::string& line : recorderSim->HostLines()) n += line.rfind(prefix, 0) == 0;
        return n;
    }
};

// The session ends with the link: the next recorder is not taken for this
// one before it has named itself.
TEST_F(SessionStateWindowTest, LinkLossForgetsTheRecorderIdAndFamily) {
    StartConfigured(OneRecording(150));
    OpenAndIdentify();
    ASSERT_EQ(wnd->Recorder().RecorderId(), "V3-01234");
    ASSERT_EQ(wnd->Recorder().RecorderFamily(), recorder::FamilyV3);
    ASSERT_EQ(IdText(), "V3-01234");

    runner->HangUp();
    ASSERT_TRUE(Drive([&] { return !wnd->IsLinkOpen(); }, 5000));
    EXPECT_FALSE(wnd->Recorder().RecorderIdentified());
    EXPECT_EQ(wnd->Recorder().RecorderId(), "");
    EXPECT_EQ(wnd->Recorder().RecorderFamily(), recorder::FamilyNone);
    EXPECT_EQ(IdText(), "");

    // Back again, the recorder names itself anew.
    ASSERT_TRUE(runner->ComeBack());
    ASSERT_TRUE(Drive([&] { return wnd->IsLinkOpen() && ChainEnded(); }));
    EXPECT_EQ(wnd->Recorder().RecorderId(), "V3-01234");
    EXPECT_EQ(wnd->Recorder().RecorderFamily(), recorder::FamilyV3);
    EXPECT_EQ(IdText(), "V3-01234");
}

// A receiver answers on the link while the recorder's chain still owes its
// clock check and waits for its VOX query: the receiver is asked for
// neither, and the recorder's interrupted download is not resumed on it.
TEST_F(SessionStateWindowTest, AReceiverTakingTheLinkOverOwesNoClockCheckVoxQueryOrResume) {
    sim::RecorderSimConfig config = OneRecording(150);
    config.voxAnswer = sim::VoxAnswer::Silent;
    // Without the clock comparison the check stays owed to the chain's end.
    StartConfigured(config, "Unattended=1\nAutoDecrypt=0\nIgnoreRTC=1\n");
    OpenAndIdentify();
    ASSERT_NO_FATAL_FAILURE(InterruptADownload());

    recorderSim->ClearTranscript();
    ASSERT_TRUE(runner->ComeBack());
    ASSERT_TRUE(Drive([&] { return CountHost("$V2,VOX") == 1; }, 10000));
    ASSERT_TRUE(wnd->Recorder().VoxQueryPending());
    ASSERT_TRUE(wnd->Recorder().ClockCheckDue());
    const uint64_t voxDue = Clock().DueTime(&wnd->Recorder(), TimerVox);
    const std::string noVox = platform::LoadResString(ids::IDS_NO_VOX);
    const size_t noVoxBefore = CountLogged(noVox);

    recorderSim->ClearTranscript();
    recorderSim->SendUnsolicited("$KSM,SNF-0042,DEVICE,SNF");
    ASSERT_TRUE(PumpUntil([&] { return wnd->Link().DeviceKind() == DeviceSnF; }));
    EXPECT_FALSE(wnd->Recorder().VoxQueryPending());
    EXPECT_FALSE(wnd->Recorder().ClockCheckDue());
    EXPECT_EQ(Clock().DueTime(&wnd->Recorder(), TimerVox), 0u);

    // Past the time the VOX query had: nothing of the recorder's goes out,
    // and the receiver is not said to lack a VOX.
    ASSERT_TRUE(Drive([&] { return Clock().NowMs() > voxDue + 500; }, 10000));
    EXPECT_EQ(CountLogged(noVox), noVoxBefore) << Log();
    for (const std::string& line : recorderSim->HostLines()) {
        EXPECT_NE(line.rfind("$V2,VOX", 0), 0u) << line;
        EXPECT_NE(line.rfind("$V2,TIME", 0), 0u) << line;
        EXPECT_NE(line.rfind("$V2,DNL", 0), 0u) << line;
    }
    EXPECT_FALSE(wnd->Recorder().IsDownloadRunning());
    EXPECT_TRUE(wnd->Recorder().Download().Interrupted().set);
}

// A transfer given up while the recorder ignores its cancel: until the
// cancel tries have run out the download cannot be started again.
TEST_F(SessionStateWindowTest, CancelTriesGreyTheDownloadButtonAndItsMenuItem) {
    StartConfigured(OneRecording(400), "AutoDecrypt=0\n");
    OpenAndIdentify();
    ASSERT_TRUE(DownloadButtonEnabled());
    sim::DownloadFaults faults;
    faults.silentFromBlock = 0;
    faults.silenceIgnoresCancel = true;
    recorderSim->SetFaults(faults);
    ASSERT_TRUE(testsupport::PressToggleButton(wnd, ids::IDC_DOWNLOAD));

    ASSERT_TRUE(Drive([&] { return wnd->Recorder().CancelInProgress(); }, 60000, 200));
    EXPECT_FALSE(wnd->Recorder().IsDownloadRunning());
    EXPECT_GT(List()->GetSelectedItemCount(), 0);
    EXPECT_FALSE(DownloadButtonEnabled());
    EXPECT_FALSE(MenuEnabled(ids::ID_DOWNLOAD));

    ASSERT_TRUE(Drive([&] {
        return !wnd->Recorder().CancelInProgress() && wnd->Recorder().ReceiveMode() == ReceiveMode::LineMode;
    }, 60000, 200));
    EXPECT_GE(Pulls('C'), 3);
    // The silent recorder is identified afresh; once it answers again the
    // download may be started again.
    recorderSim->SetFaults(sim::DownloadFaults{});
    ASSERT_TRUE(Drive([&] { return DownloadButtonEnabled(); }, 60000, 200));
    EXPECT_TRUE(MenuEnabled(ids::ID_DOWNLOAD));
}

// "REC OFF" lists the recordings again only while an unattended resume
// waits (here for the acknowledgement of its request).
TEST_F(SessionStateWindowTest, RecordingStoppedWhileAnUnattendedResumeWaitsListsTheRecordingsAgain) {
    StartConfigured(OneRecording(150), "Unattended=1\nAutoDecrypt=0\n");
    OpenAndIdentify();
    const std::string stopped = " " + platform::LoadResString(ids::IDS_RECORDER_STOPPED) + "\r\n";
    recorderSim->SendUnsolicited("$V2,MSG,REC,OFF");
    Settle();
    EXPECT_EQ(CountLogged(stopped), 1u);
    EXPECT_EQ(CountHost("$V2,LST"), 1);

    ASSERT_NO_FATAL_FAILURE(InterruptADownload());
    sim::DownloadFaults faults;
    faults.loseAcknowledgement = true;
    recorderSim->SetFaults(faults);
    recorderSim->ClearTranscript();
    ASSERT_TRUE(runner->ComeBack());
    ASSERT_TRUE(Drive([&] { return wnd->Recorder().Download().UnattendedResume() && CountHostStarting("$V2,DNL,") > 0; }));
    const int lists = CountHost("$V2,LST");
    recorderSim->SendUnsolicited("$V2,MSG,REC,OFF");
    ASSERT_TRUE(PumpUntil([&] { return CountHost("$V2,LST") == lists + 1; }));
    EXPECT_EQ(CountLogged(stopped), 2u);
}

}  // namespace
