#pragma once
// What a session target's run takes place on: the virtual clock and the
// scripted prompts, installed for the run, an empty scratch folder, and the
// settings file in it.
#include "platform/ProfileFile.h"
#include "platform/Prompt.h"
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
    ~Stage() {
        platform::SetPrompt(nullptr);
        platform::SetClock(nullptr);
    }
    Stage(const Stage&) = delete;
    Stage& operator=(const Stage&) = delete;

    platform::VirtualClock clock;
    platform::ScriptedPrompt prompt;
};

}  // namespace fuzz
