#pragma once
// The real main window on the virtual clock against the recorder simulator
// served on a pseudo-terminal mapped as COM 1, for window tests of the
// recorder's dialogs.
#include <gtest/gtest.h>
#include <wx/textctrl.h>

#include <algorithm>
#include <chrono>
#include <filesystem>
#include <fstream>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "common/CommsLogDlg.h"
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

class RecorderWindowRig : public ::testing::Test {
protected:
    void SetUp() override {
        root = FreshUserFolders();
        CCorvane2Dlg::ResetShutdownCountForTests();
        recorder::ProcessLinkSpeedSearch().Reset();
        // No serial devices of this machine take part: COM 1 is the simulator.
        platform::SetPortDiscovery({[] { return std::vector<platform::FoundPort>{}; }, {}});
        for (const char* sub : {"/dl", "/wav", "/log"}) std::filesystem::create_directories(root + sub);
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

    static uint64_t RealMs() {
        return static_cast<uint64_t>(std::chrono::duration_cast<std::chrono::milliseconds>(
                                         std::chrono::steady_clock::now().time_since_epoch())
                                         .count());
    }
    static void Pump() { PumpEvents(1); }

    // A configured program (COM 1, folders, extra settings lines) against a
    // simulator with this configuration.
    void StartConfigured(sim::RecorderSimConfig config, const std::string& extraOptions = "",
                         const std::string& moreSections = "") {
        recorderSim = std::make_unique<sim::RecorderSim>(std::move(config), CORVANE_GUARD_TOKEN_TEXT, RealMs);
        runner = std::make_unique<sim::PtyDeviceRunner>(*recorderSim);
        ASSERT_TRUE(runner->Start());
        runner->SetPathListener([](const std::string& path) { platform::MapComPort(1, path); });
        std::ofstream(platform::ProfilePath()) << "[Options]\nPort=1\nDownloadFolder=" << root
                                               << "/dl\nDecryptFolder=" << root << "/wav\n"
                                               << (extraOptions.find("ProfileIni=") == std::string::npos
                                                       ? "ProfileIni=\n"
                                                       : "")
                                               << extraOptions << moreSections;
        platform::SetProfilePath(platform::ProfilePath());
        ASSERT_TRUE(platform::MapComPort(1, runner->DevicePath()));
        wnd = new CCorvane2Dlg;
        ASSERT_TRUE(wnd->Run(nullptr));
        // The day's log file goes where the test reads it.
        wnd->CommsLog()->LogFile().SetFolder(root + "/log");
        PumpEvents();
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
    // clock on in small steps, until pred holds.
    bool Drive(const std::function<bool()>& pred, uint64_t virtualLimitMs = 30000) {
        const uint64_t end = Clock().NowMs() + virtualLimitMs;
        const auto realEnd = std::chrono::steady_clock::now() + std::chrono::seconds(15);
        while (Clock().NowMs() < end && std::chrono::steady_clock::now() < realEnd) {
            if (pred()) return true;
            PumpUntil([&] { return pred() || !Clock().IsTimerSet(&wnd->Link(), TimerReply); }, 1000);
            PumpUntil([&] { return pred() || recorderSim->PendingOutput() == 0; }, 200);
            PumpUntil([] { return false; }, 3);
            if (pred()) return true;
            Clock().Advance(20, Pump);
        }
        return pred();
    }
    // Moves the virtual clock on by ms while the link is served as usual.
    void Wait(uint64_t ms) {
        const uint64_t until = Clock().NowMs() + ms;
        Drive([&] { return Clock().NowMs() >= until; });
    }
    // Lets what is outstanding settle without moving the clock.
    void Settle() {
        PumpUntil([&] { return recorderSim->PendingOutput() == 0; }, 500);
        PumpUntil([] { return false; }, 30);
    }
    bool ChainEnded() const { return wnd->Recorder().ChainComplete() && !wnd->Recorder().VoxQueryPending(); }
    void OpenLink() {
        Clock().Advance(4000, Pump);
        ASSERT_TRUE(wnd->IsLinkOpen());
    }
    void OpenAndIdentify() {
        OpenLink();
        ASSERT_TRUE(Drive([&] { return ChainEnded(); }));
    }

    std::string Log() const {
        wxString text = wnd->CommsLog()->Edit()->GetValue();
        text.Replace("\n", "\r\n");
        return text.utf8_string();
    }
    bool Logged(const std::string& text) const { return Log().find(text) != std::string::npos; }
    // The day's log file as text (it holds ASCII here).
    std::string LogFileText() const {
        wnd->CommsLog()->LogFile().Close();
        std::ifstream in(wnd->CommsLog()->LogFile().TodaysFileName(), std::ios::binary);
        std::string bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
        std::string text;
        for (size_t i = 2; i + 1 < bytes.size(); i += 2) text += bytes[i + 1] == 0 ? bytes[i] : '?';
        return text;
    }
    int CountHost(const std::string& line) const {
        const auto lines = recorderSim->HostLines();
        return static_cast<int>(std::count(lines.begin(), lines.end(), line));
    }
    std::vector<std::string> HostCommands() const {
        std::vector<std::string> out;
        for (const std::string& line : recorderSim->HostLines())
            if (line != "$V2,PING") out.push_back(line);
        return out;
    }
    int CountAsked(const std::string& text) const {
        int n = 0;
        for (const auto& a : Prompt().History()) n += a.text == text;
        return n;
    }
    // Runs the main menu's command as a click does.
    void Command(int wxId) {
        wxCommandEvent event(wxEVT_MENU, wxId);
        event.SetEventObject(wnd);
        wnd->GetEventHandler()->ProcessEvent(event);
    }

    std::string root;
    std::unique_ptr<sim::RecorderSim> recorderSim;
    std::unique_ptr<sim::PtyDeviceRunner> runner;
    CCorvane2Dlg* wnd = nullptr;
};

}  // namespace testsupport
