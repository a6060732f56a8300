#pragma once
// Which commands and controls of the main window are enabled in which
// session state: a map from the state to enabled ids.
#include <cstdint>
#include <map>
#include <vector>

#include "common/UserRights.h"
#include "recorder/app/DeviceKind.h"

namespace recorder {

struct ControlInputs {
    bool sessionEstablished = false;
    bool busy = false;             // recording, erasing, downloading or a transfer running
    bool converting = false;       // a conversion or an enhancement runs
    bool identified = false;
    bool recorderLocked = false;   // timer mode or PIN asked
    bool testMode = false;
    bool rowSelected = false;
    bool cancelInProgress = false;
    bool downloadRunning = false;
    bool recording = false;
    bool localFileOpen = false;
    bool voxSupported = false;
    int deviceKind = DeviceNone;
    bool lockActive = false;
    uint32_t restrictions = 0;

    bool Allowed(uint32_t mask) const { return IsRightAllowed(lockActive, restrictions, mask); }
};

// Command ids (32768 and above, the main menu's numbering before mapping
// to wx ids) and control ids, each with its enabled state. Ids missing from
// the map keep the state they have.
using ControlStates = std::map<int, bool>;

// The states of the main window's own commands and controls; the device
// families add theirs.
ControlStates ComputeControlStates(const ControlInputs& in);

// The recorder menu's commands for enable, each further limited by its
// right (and the VOX items by VOX support).
void AddRecorderMenuStates(ControlStates& out, bool enable, const ControlInputs& in);

// The commands a V2U recorder lacks (greyed while one is connected), the
// VOX submenu aside.
const std::vector<int>& V2UMissingCommands();

}  // namespace recorder
