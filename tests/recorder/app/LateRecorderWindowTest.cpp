// The real main window against a recorder that answers every line late,
// over an in-process serial link on the virtual clock: the reply time-out
// backs off while the speed search keeps the speed, the recorder is
// identified and listed, and the log says that it answers late.
#include "recorder/app/Corvane2Dlg.h"

#include <gtest/gtest.h>
#include <wx/textctrl.h>

#include <fstream>
#include <memory>
#include <string>

#include "common/CommsLogDlg.h"
#include "controls/RecordingListCtrl.h"
#include "language/ids.h"
#include "links/TransportFactory.h"
#include "platform/ComPortMap.h"
#include "platform/ProfileFile.h"
#include "platform/StringTable.h"
#include "recorder/app/LinkSpeedSearch.h"
#include "tests/sim/SimSerialLink.h"
#include "tests/sim/recorder/RecorderSim.h"
#include "tests/support/WxTestApp.h"

namespace {

class LateRecorderWindowTest : public ::testing::Test {
protected:
    // The shutdown count and the speed search outlive a window, so both are put back before a test
    // makes its own. Port discovery is replaced by one that finds nothing, which keeps the ports
    // of the machine out of the result.
    void SetUp() override {
        root = testsupport::FreshUserFolders();
        CCorvane2Dlg::ResetShutdownCountForTests();
        recorder::ProcessLinkSpeedSearch().Reset();
        platform::SetPortDiscovery({[] { return std::vector<platform::FoundPort>{}; }, {}});
    }
    // The window goes first, while the opener and the plug it uses still exist. Only then is the
    // opener cleared, because its lambda holds a pointer to this fixture.
    void TearDown() override {
        if (wnd) {
            wnd->Close(true);
            testsupport::PumpEvents();
        }
        SetTransportOpener(LinkKind::Com, {});
        platform::SetPortDiscovery({});
    }

    // Simulator, plug, opener and profile must all be in place before Run, since the window reads
    // its options and opens its link from them. The two recordings made here are the two that
    // Listed waits for.
    void Start(uint32_t replyDelayMs) {
        sim::RecorderSimConfig config;
        config.replyDelayMs = replyDelayMs;
        for (uint16_t n : {1, 2}) {
            sim::SimRecording r;
            r.number = n;
            r.pages = 40;
            config.recordings.push_back(r);
        }
        // The reply delay is counted on the virtual clock that also drives the window's timers, so
        // three seconds late costs no three seconds of waiting.
        recorderSim = std::make_unique<sim::RecorderSim>(config, CORVANE_GUARD_TOKEN_TEXT,
                                                         [] { return testsupport::Clock().NowMs(); });
        plug = std::make_unique<sim::SimSerialPlug>(*recorderSim);
        SetTransportOpener(LinkKind::Com, [this](const TransportRequest& r) { return plug->Open(r); });
        std::ofstream(platform::ProfilePath()) << "[Options]\nPort=1\nBaud=115200\nCommsOverride=1\nDownloadFolder="
                                               << root << "/dl\nDecryptFolder=" << root << "/wav\nProfileIni=\n";
        platform::SetProfilePath(platform::ProfilePath());
        wnd = new CCorvane2Dlg;
        ASSERT_TRUE(wnd->Run(nullptr));
    }
    // The end of the chain alone is not enough: the list control may not exist yet, and its rows
    // must match the recordings given to the simulator.
    bool Listed() {
        return wnd->Recorder().ChainComplete() && wnd->RecordingList() && wnd->RecordingList()->GetItemCount() == 2;
    }
    std::string CommsLog() const { return wnd->CommsLog()->Edit()->GetValue().utf8_string(); }
    // Cuts the format at its first '%', so the search does not depend on the number filled in. A
    // text without '%' is used whole, as substr accepts npos as a length.
    std::string LateText() const {
        std::string format = platform::LoadResString(ids::IDS_RECORDER_ANSWERS_LATE);
        return format.substr(0, format.find('%'));
    }

    std::string root;
    std::unique_ptr<sim::RecorderSim> recorderSim;
    std::unique_ptr<sim::SimSerialPlug> plug;
    CCorvane2Dlg* wnd = nullptr;
};

TEST_F(LateRecorderWindowTest, ARecorderThatAnswersThreeSecondsLateIsIdentified) {
    Start(3000);
    ASSERT_TRUE(testsupport::DriveUntil([&] { return Listed(); }, [&] { return plug->Serve(); }, 60))
        << CommsLog();
    EXPECT_EQ(wnd->Recorder().RecorderId(), "V3-01234");
    const std::string log = CommsLog();
    EXPECT_NE(log.find(LateText()), std::string::npos) << log;
    // The chain ran once: no reply time-out restarted it.
    const std::string found = platform::LoadResString(ids::IDS_RECORDER_FOUND);
    // The first and the last position differ as soon as the text stands in the log twice.
    EXPECT_EQ(log.find(found), log.rfind(found)) << log;
}

TEST_F(LateRecorderWindowTest, APromptRecorderKeepsItsTimeOutAndNothingIsSaid) {
    // With no delay the same steps must list the recordings without the late text, which shows
    // that the message depends on the delay and not on the identification itself.
    Start(0);
    ASSERT_TRUE(testsupport::DriveUntil([&] { return Listed(); }, [&] { return plug->Serve(); }, 30));
    EXPECT_EQ(CommsLog().find(LateText()), std::string::npos) << CommsLog();
}

}  // namespace
