#pragma once
// Window tests: a wx application without a main loop, the language library
// of the build, a virtual clock, scripted prompts and scratch settings
// folders. Link test_support_gui and call nothing: the environment
// registers itself.
#include <functional>
#include <string>

#include "platform/Prompt.h"
#include "platform/VirtualClock.h"

class wxWindow;

namespace testsupport {

platform::VirtualClock& Clock();
platform::ScriptedPrompt& Prompt();
// A fresh scratch folder for HOME and the XDG folders; returns its path.
std::string FreshUserFolders();
// Serves pending window events and the user-interface queue.
void PumpEvents(int rounds = 3);
// Advances the virtual clock by ms, serving events on the way.
void Advance(uint64_t ms);
// Serves the window until pred holds (at most realSeconds of real time).
// While neither the user-interface queue nor moved() shows activity, the
// virtual clock goes on in 100 ms steps, so time-outs fire in their order
// and only when the link is quiet.
bool DriveUntil(const std::function<bool()>& pred, const std::function<bool()>& moved, int realSeconds = 30);
// Presses the toggle button id inside window as a click does; false when
// there is no such button.
bool PressToggleButton(wxWindow* window, int id);
// Lets a real event loop run for a moment so that window is mapped and
// painted, then saves its top-level window (menu bar included) as a PNG
// named name in $CORVANE_SCREENSHOT_DIR, else the build folder; false when
// it cannot be saved.
bool SaveScreenshot(wxWindow* window, const std::string& name);

}  // namespace testsupport
