#pragma once
// Window tests of the recorder's own dialogs: the shared main-window
// fixture, with settings sections of the test's own, the day's log file in
// a folder of the test's, and a few more ways to wait and to act.
#include <wx/textctrl.h>

#include <fstream>
#include <string>

#include "tests/recorder/app/RecorderWindowFixture.h"
#include "tests/support/WxControlActions.h"

namespace testsupport {

class RecorderDialogsFixture : public RecorderWindowFixture {
protected:
    void SetUp() override {
        RecorderWindowFixture::SetUp();
        std::filesystem::create_directories(root + "/log");
    }

    // A configured program (COM 1, the folders, then options and sections
    // of the test's) against a simulator with this configuration.
    void StartConfigured(sim::RecorderSimConfig config, const std::string& options = "",
                         const std::string& sections = "") {
        Serve(std::move(config));
        const bool namesProfileFile = options.find("ProfileIni=") != std::string::npos;
        WriteSettings("[Options]\nPort=1\nDownloadFolder=" + root + "/dl\nDecryptFolder=" + root + "/wav\n" +
                      (namesProfileFile ? "" : "ProfileIni=\n") + options + sections);
        StartWindow();
        // The day's log file goes where the test reads it.
        wnd->CommsLog()->LogFile().SetFolder(root + "/log");
    }
    void OpenLink() {
        Clock().Advance(4000, Pump);
        ASSERT_TRUE(wnd->IsLinkOpen());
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
    // The day's log file as text (it holds ASCII here).
    std::string LogFileText() const {
        wnd->CommsLog()->LogFile().Close();
        std::ifstream in(wnd->CommsLog()->LogFile().TodaysFileName(), std::ios::binary);
        const std::string bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
        std::string text;
        for (size_t i = 2; i + 1 < bytes.size(); i += 2) text += bytes[i + 1] == 0 ? bytes[i] : '?';
        return text;
    }
    // Message boxes and questions asked with this text.
    int CountAsked(const std::string& text) const {
        return RecorderWindowFixture::CountAsked(platform::ScriptedPrompt::Asked::Message, text);
    }
    void Command(int wxId) { ChooseMenu(wnd, wxId); }
};

}  // namespace testsupport
