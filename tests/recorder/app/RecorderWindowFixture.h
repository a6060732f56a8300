#pragma once
// Window tests of the real main window on the virtual clock against the
// recorder simulator served on a pseudo-terminal mapped as COM 1: starting
// the window, driving the link until a condition holds, and reading the
// communications log and the lines the recorder received.
#include <gtest/gtest.h>
#include <wx/menu.h>

#include <algorithm>
#include <chrono>
#include <filesystem>
#include <fstream>
#include <functional>
#include <memory>
#include <string>
#include <thread>
#include <vector>

#include "common/CommsLogDlg.h"
#include "controls/RecordingListCtrl.h"
#include "language/ids.h"
#include "platform/ComPortMap.h"
#include "platform/ProfileFile.h"
#include "platform/UiQueue.h"
#include "recorder/app/Corvane2Dlg.h"
#include "recorder/app/LinkSpeedSearch.h"
#include "recorder/app/MainWindowTimers.h"
#include "tests/sim/PtyDeviceRunner.h"
#include "tests/sim/recorder/RecorderSim.h"
#include "tests/support/WxTestApp.h"

namespace testsupport {

class RecorderWindowFixture : public ::testing::Test {
protected:
    static void Pump() { PumpEvents(1); }

    static uint64_t RealMs() {
        return static_cast<uint64_t>(std::chrono::duration_cast<std::chrono::milliseconds>(
                                         std::chrono::steady_clock::now().time_since_epoch())
                                         .count());
    }

    void SetUp() override {
        root = FreshUserFolders();
        CCorvane2Dlg::ResetShutdownCountForTests();
        recorder::ProcessLinkSpeedSearch().Reset();
        // No serial devices of this machine take part: COM 1 is the simulator.
        platform::SetPortDiscovery({[] { return std::vector<platform::FoundPort>{}; }, {}});
        std::filesystem::create_directories(root + "/dl");
        std::filesystem::create_directories(root + "/wav");
    }
    void TearDown() override {
        if (wnd) {
            wnd->Close(true);
            PumpEvents();
            wnd = nullptr;
        }
        if (runner) runner->Stop();
        runner.reset();
        recorderSim.reset();
        platform::SetPortDiscovery({});
        PumpEvents();
    }

    void Serve(sim::RecorderSimConfig config) {
        recorderSim = std::make_unique<sim::RecorderSim>(std::move(config), CORVANE_GUARD_TOKEN_TEXT, RealMs);
        runner = std::make_unique<sim::PtyDeviceRunner>(*recorderSim);
        ASSERT_TRUE(runner->Start());
        runner->SetPathListener([](const std::string& path) { platform::MapComPort(1, path); });
    }
    void WriteSettings(const std::string& text) {
        std::ofstream(platform::ProfilePath()) << text;
        platform::SetProfilePath(platform::ProfilePath());
    }
    std::string Configured(const std::string& extra = "") const {
        return "[Options]\nPort=1\nDownloadFolder=" + root + "/dl\nDecryptFolder=" + root + "/wav\nProfileIni=\n" +
               extra;
    }
    void StartWindow() {
        ASSERT_TRUE(platform::MapComPort(1, runner->DevicePath()));
        wnd = new CCorvane2Dlg;
        ASSERT_TRUE(wnd->Run(nullptr));
        PumpEvents();
    }
    // A recorder holding one recording of so many pages.
    static sim::RecorderSimConfig OneRecording(uint32_t pages) {
        sim::RecorderSimConfig config;
        sim::SimRecording recording;
        recording.pages = pages;
        config.recordings = {recording};
        return config;
    }
    // A configured program against a simulator with this configuration.
    void StartConfigured(sim::RecorderSimConfig config, const std::string& extra = "") {
        Serve(std::move(config));
        WriteSettings(Configured(extra));
        StartWindow();
    }

    // Serves the reader's notifications until pred holds (real time).
    bool PumpUntil(const std::function<bool()>& pred, int ms = 3000) {
        const auto end = std::chrono::steady_clock::now() + std::chrono::milliseconds(ms);
        while (std::chrono::steady_clock::now() < end) {
            Pump();
            if (pred()) return true;
            platform::WaitForUiWork(5);
        }
        Pump();
        return pred();
    }
    // Lets the device answer what is outstanding, then moves the virtual
    // clock on in steps (shorter than any reply time-out), until pred holds.
    bool Drive(const std::function<bool()>& pred, uint64_t virtualLimitMs = 30000, uint64_t stepMs = 20) {
        const uint64_t end = Clock().NowMs() + virtualLimitMs;
        const auto realEnd = std::chrono::steady_clock::now() + std::chrono::seconds(15);
        while (Clock().NowMs() < end && std::chrono::steady_clock::now() < realEnd) {
            if (pred()) return true;
            PumpUntil([&] { return pred() || !Clock().IsTimerSet(&wnd->Link(), TimerReply); }, 1000);
            PumpUntil([&] { return pred() || recorderSim->PendingOutput() == 0; }, 200);
            PumpUntil([] { return false; }, 3);
            if (pred()) return true;
            Clock().Advance(stepMs, Pump);
        }
        return pred();
    }
    // Waits, once the clock is the chain's next question, for the start of a
    // second of the wall clock, so that the recorder's answer and its check
    // fall in the same second.
    void AlignClockQuestionToWallSecond() {
        ASSERT_TRUE(Drive([&] { return wnd->Link().PendingCommand() == "$V2,TIME\r\n"; }));
        while (std::chrono::system_clock::now().time_since_epoch() % std::chrono::seconds(1) >
               std::chrono::milliseconds(100))
            std::this_thread::sleep_for(std::chrono::milliseconds(2));
    }
    // Serves the window until pred holds; the virtual clock goes on only
    // while the link is quiet (for transfers, which have no reply timer).
    bool DriveQuiet(const std::function<bool()>& pred) {
        return DriveUntil(pred, [this] {
            const size_t now = recorderSim->Transcript().size() + recorderSim->PendingOutput();
            const bool moved = now != m_lastActivity;
            m_lastActivity = now;
            return moved;
        });
    }
    bool ChainEnded() const { return wnd->Recorder().ChainComplete() && !wnd->Recorder().VoxQueryPending(); }
    // Opens the link (4 s after start) and walks the identification chain.
    void OpenAndIdentify() {
        Clock().Advance(4000, Pump);
        ASSERT_TRUE(wnd->IsLinkOpen());
        ASSERT_TRUE(Drive([&] { return ChainEnded(); }));
    }

    // A download the recorder hangs up in the middle of: the link is lost,
    // the interrupted mark is left, and the recorder's faults are cleared.
    void InterruptADownload() {
        sim::DownloadFaults faults;
        faults.hangUpAfterPage = 80;
        recorderSim->SetFaults(faults);
        ASSERT_TRUE(testsupport::PressToggleButton(wnd, ids::IDC_DOWNLOAD));
        ASSERT_TRUE(DriveQuiet([&] { return !wnd->IsLinkOpen(); }));
        ASSERT_TRUE(wnd->Recorder().Download().Interrupted().set);
        recorderSim->SetFaults({});
    }

    std::string Log() const {
        wxString text = wnd->CommsLog()->Edit()->GetValue();
        text.Replace("\n", "\r\n");
        return text.utf8_string();
    }
    bool Logged(const std::string& text) const { return Log().find(text) != std::string::npos; }
    size_t CountLogged(const std::string& text) const {
        const std::string log = Log();
        size_t n = 0;
        for (size_t at = log.find(text); at != std::string::npos; at = log.find(text, at + text.size())) ++n;
        return n;
    }
    std::vector<std::string> HostCommands() const {
        std::vector<std::string> out;
        for (const std::string& line : recorderSim->HostLines())
            if (line != "$V2,PING") out.push_back(line);
        return out;
    }
    int CountHost(const std::string& line) const {
        const auto lines = recorderSim->HostLines();
        return static_cast<int>(std::count(lines.begin(), lines.end(), line));
    }
    CRecordingListCtrl* List() const { return wnd->RecordingList(); }
    int CountAsked(platform::ScriptedPrompt::Asked::Kind kind, const std::string& text = "") const {
        int n = 0;
        for (const auto& a : Prompt().History()) n += a.kind == kind && (text.empty() || a.text == text);
        return n;
    }
    bool MenuEnabled(int command) const { return wnd->GetMenuBar()->IsEnabled(ids::MenuId(command)); }

    std::string root;
    std::unique_ptr<sim::RecorderSim> recorderSim;
    std::unique_ptr<sim::PtyDeviceRunner> runner;
    CCorvane2Dlg* wnd = nullptr;

private:
    size_t m_lastActivity = 0;
};

}  // namespace testsupport
