#pragma once
// What each page of the script wizard adds to the script: the commands the
// technician assigns, the recorder's and the transmitter's timer mode or
// schedules, and the framed whole with the summary the confirm page shows.
#include <array>
#include <cstdint>
#include <string>
#include <vector>

#include "storeforward/scripts/RecTimerList.h"
#include "storeforward/scripts/ScriptTokenCollection.h"

namespace scripts {

// A command the assign page offers. Two assigned commands of the same
// nonzero type are not allowed (type 1: the downloads).
struct CommandTokenInfo {
    uint16_t token = 0;
    int type = 0;
    uint8_t assigned = 0;
    std::string name;
};

const std::vector<CommandTokenInfo>& OfferedCommands();
// False when candidate has a nonzero type that one of assigned has too.
bool MayAssign(const CommandTokenInfo& candidate, const std::vector<CommandTokenInfo>& assigned);
// The code of every assigned command (in list order) whose flag is 0.
CScriptTokenCollection AssignedCommandWords(const std::vector<CommandTokenInfo>& assigned);

// The choices of the two timer-mode pages.
enum class TimerModeChoice : int {
    SwitchOff = 0,  // the mode is switched off
    Leave = 1,      // nothing is sent
    Program = 2,    // the schedule page follows
};
CScriptTokenCollection RecorderTimerModeWords(TimerModeChoice choice);
CScriptTokenCollection TransmitterTimerModeWords(TimerModeChoice choice);

// Every timer in list order, numbered by its place in the list, then the
// recorder's timer mode on when there is at least one.
CScriptTokenCollection RecorderScheduleWords(const std::vector<RecTimerItem>& timers);

// The transmitter's four link timers: each a time of day and a duration.
struct LinkTimerRow {
    int hour = 0;
    int minute = 0;
    int second = 0;
    uint32_t seconds = 0;
};
inline constexpr size_t kLinkTimerRows = 4;
// The durations the link rows offer, in seconds; their labels are the
// duration strings from "None" to "8 hours".
inline constexpr std::array<uint32_t, 8> kLinkDurations = {0, 900, 1800, 2700, 3600, 7200, 14400, 28800};
// Rows 1 to 4 (a row whose time of day does not exist is left out), then the recorder's clock query and the transmitter's timer
// mode on.
CScriptTokenCollection LinkScheduleWords(const std::array<LinkTimerRow, kLinkTimerRows>& rows);

// The confirm page's text for a framed script.
std::string ScriptSummaryText(const CScriptTokenCollection& script);

}  // namespace scripts
