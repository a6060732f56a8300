// The real main window against the recorder simulator on the virtual clock:
// erasing and low-level formatting the recorder's memory are refused, with
// a message, while a download, a preview or a conversion runs.
#include <glib.h>
#include <gtest/gtest.h>
#include <wx/evtloop.h>

#include <fstream>
#include <functional>
#include <string>
#include <vector>

#include "language/ids.h"
#include "platform/Prompt.h"
#include "platform/StringTable.h"
#include "recordings/RecordingPage.h"
#include "tests/recorder/app/RecorderDialogsFixture.h"
#include "tests/recordings/fixtures/PageFixtures.h"

namespace {

using platform::ScriptedPrompt;
using testsupport::Prompt;

enum class Activity { Download, Preview, Conversion };

struct BusyCase {
    const char* name;
    Activity activity;
};

void PrintTo(const BusyCase& c, std::ostream* os) { *os << c.name; }

// Runs fn at the event loop's next turn, ahead of the window system's events.
void AtNextLoopTurn(std::function<void()> fn) {
    g_idle_add_full(
        G_PRIORITY_HIGH,
        [](gpointer data) -> gboolean {
            (*static_cast<std::function<void()>*>(data))();
            return G_SOURCE_REMOVE;
        },
        new std::function<void()>(std::move(fn)),
        [](gpointer data) { delete static_cast<std::function<void()>*>(data); });
}

class BusyMaintenanceWindowTest : public testsupport::RecorderDialogsFixture,
                                  public ::testing::WithParamInterface<BusyCase> {
protected:
    std::vector<std::string> Messages() const {
        std::vector<std::string> texts;
        for (const auto& a : Prompt().History())
            if (a.kind == ScriptedPrompt::Asked::Message) texts.push_back(a.text);
        return texts;
    }
    bool Running(Activity activity) const {
        switch (activity) {
            case Activity::Download: return wnd->Recorder().IsDownloadRunning();
            case Activity::Preview: return wnd->Recorder().IsPreviewRunning();
            case Activity::Conversion: return wnd->IsConverting();
        }
        return false;
    }
    // A downloaded recording's segment on disk, for the conversion command.
    std::string WriteSegment() const {
        const auto rec = recordings::fixtures::MakeRecordingPages(recordings::FormatByte::Make(8000, 8, 1), 4, 400, 9);
        const auto chain = recordings::fixtures::MakeIx2Chain(rec.pages, 400);
        const std::string path = root + "/dl/Default.V3-01234.1.001.ix2";
        std::ofstream(path, std::ios::binary)
            .write(reinterpret_cast<const char*>(chain[0].data()), static_cast<std::streamsize>(chain[0].size()));
        return path;
    }
};

TEST_P(BusyMaintenanceWindowTest, EraseAndFormatAreRefusedWithAMessageAndNothingIsSent) {
    const Activity activity = GetParam().activity;
    StartConfigured(OneRecording(300), "AutoDecrypt=0\n");
    OpenAndIdentify();
    // The transfers get no block: they stay running.
    sim::DownloadFaults silent;
    silent.silentFromBlock = 0;
    recorderSim->SetFaults(silent);
    Prompt().ClearHistory();

    bool runningWhenAsked = false;
    const auto askForBoth = [&] {
        runningWhenAsked = Running(activity);
        // Were the commands not refused, the user would say yes to every question.
        Prompt().QueueDialog([] { return platform::IDOK; });
        Command(ids::ID_ERASE);
        Command(ids::ID_LOW_LEVEL_FORMAT);
    };
    switch (activity) {
        case Activity::Download:
            ASSERT_TRUE(testsupport::PressToggleButton(wnd, ids::IDC_DOWNLOAD));
            askForBoth();
            break;
        case Activity::Preview: {
            List()->FocusRow(0);
            testsupport::PumpEvents();
            wxCommandEvent click(wxEVT_BUTTON, ids::IDC_WAVEFORM);
            click.SetEventObject(wnd->FindWindow(ids::IDC_WAVEFORM));
            wnd->FindWindow(ids::IDC_WAVEFORM)->ProcessWindowEvent(click);
            askForBoth();
            break;
        }
        case Activity::Conversion: {
            // The conversion serves the window's events between its steps as
            // the program's event loop would; the user's commands come first.
            wxGUIEventLoop loop;
            wxEventLoopActivator active(&loop);
            AtNextLoopTurn(askForBoth);
            Prompt().QueuePath(WriteSegment());
            Prompt().QueuePath(root + "/wav/chosen.wav");
            Command(ids::ID_CONVERT);
            break;
        }
    }
    testsupport::PumpEvents();
    EXPECT_TRUE(runningWhenAsked);
    const std::string refused = platform::LoadResString(ids::IDS_MAINTENANCE_REFUSED_BUSY);
    EXPECT_EQ(Messages(), (std::vector<std::string>{refused, refused}));
    EXPECT_EQ(RecorderWindowFixture::CountAsked(ScriptedPrompt::Asked::Dialog), 0);
    Settle();
    EXPECT_EQ(CountHost("$V2,FMT") + CountHost("$V2,CHK"), 0);
    EXPECT_EQ(recorderSim->EraseCount() + recorderSim->FormatCount(), 0);
    EXPECT_FALSE(wnd->Recorder().EraseRunning());
    // The format's warning was never shown: its answer is still waiting.
    EXPECT_EQ(Prompt().RunDialog("", {}), platform::IDOK);
}

INSTANTIATE_TEST_SUITE_P(WhileBusy, BusyMaintenanceWindowTest,
                         ::testing::Values(BusyCase{"Download", Activity::Download},
                                           BusyCase{"Preview", Activity::Preview},
                                           BusyCase{"Conversion", Activity::Conversion}),
                         [](const ::testing::TestParamInfo<BusyCase>& info) { return std::string(info.param.name); });

}  // namespace
