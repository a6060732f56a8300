#pragma once
// What a session target's run takes place on: the virtual clock and the
// scripted prompts, installed for the run, an empty scratch folder, the
// settings file in it, and the user-interface queue emptied at its end.
#include "platform/ProfileFile.h"
#include "platform/Prompt.h"
#include "platform/UiQueue.h"
#include "platform/VirtualClock.h"
#include "tests/fuzz/ScratchFiles.h"

namespace fuzz {

class Stage {
public:
    Stage() {
        static const bool once = [] {
            platform::SetProfilePath(ScratchPath("corvane2.ini"));
            return true;
        }();
        (void)once;
        ClearScratchFolder();
        platform::SetClock(&clock);
        platform::SetPrompt(&prompt);
    }
    // What the run left for the user-interface thread runs now (the window
    // behind it is gone: such work checks that itself), so nothing is kept
    // from one run to the next.
    ~Stage() {
        for (int round = 0; round < 8 && platform::DrainUiQueue() > 0; ++round) {
        }
        platform::SetPrompt(nullptr);
        platform::SetClock(nullptr);
    }
    Stage(const Stage&) = delete;
    Stage& operator=(const Stage&) = delete;

    platform::VirtualClock clock;
    platform::ScriptedPrompt prompt;
};

}  // namespace fuzz
