/*
 * Turns the choices made on the wizard's pages into script words, without touching any control.
 * Each word-building function starts from an empty collection and returns it, so an empty result
 * means that the page adds nothing to the script. The pages append these results to their own
 * tokens, and the confirm page later joins and frames them.
 */
#include "storeforward/scripts/ScriptWizardWords.h"

namespace scripts {

using C = CScriptTokenCollection;

const std::vector<CommandTokenInfo>& OfferedCommands() {
    static const std::vector<CommandTokenInfo> commands = {
        {C::ST_DOWNLOAD_ALL, 1, 0, "Download (No Format)"},
        {C::ST_DOWNLOAD_ALL_FORMAT, 1, 0, "Download & Format"},
        {C::ST_QUERY_FREE_SPACE, 0, 0, "Query Recorder Free Space"},
    };
    return commands;
}

bool MayAssign(const CommandTokenInfo& candidate, const std::vector<CommandTokenInfo>& assigned) {
    // Type 0 belongs to no group, so such a command never conflicts; the two downloads share type
    // 1 and exclude each other.
    if (candidate.type == 0)
        return true;
    for (const CommandTokenInfo& a : assigned)
        if (a.type == candidate.type)
            return false;
    return true;
}

CScriptTokenCollection AssignedCommandWords(const std::vector<CommandTokenInfo>& assigned) {
    CScriptTokenCollection words;
    for (const CommandTokenInfo& a : assigned)
        if (a.assigned == 0)
            words.Add(a.token);
    return words;
}

CScriptTokenCollection RecorderTimerModeWords(TimerModeChoice choice) {
    CScriptTokenCollection words;
    // Program also gives an empty result: the schedule page that follows adds the timers and
    // switches the mode on itself.
    if (choice == TimerModeChoice::SwitchOff)
        words.AddRecorderTimerMode(false);
    return words;
}

CScriptTokenCollection TransmitterTimerModeWords(TimerModeChoice choice) {
    CScriptTokenCollection words;
    if (choice == TimerModeChoice::SwitchOff)
        words.AddTxTimerMode(false);
    return words;
}

CScriptTokenCollection RecorderScheduleWords(const std::vector<RecTimerItem>& timers) {
    CScriptTokenCollection words;
    // Recorder timers are numbered from 0, unlike the link timers below, which start at 1.
    for (size_t i = 0; i < timers.size(); ++i)
        words.AddProgramTimer(static_cast<uint16_t>(i), timers[i].start, timers[i].seconds);
    // With an empty list the mode word is left out too, so the page adds nothing at all.
    if (!timers.empty())
        words.AddRecorderTimerMode(true);
    return words;
}

CScriptTokenCollection LinkScheduleWords(const std::array<LinkTimerRow, kLinkTimerRows>& rows) {
    CScriptTokenCollection words;
    for (size_t n = 0; n < rows.size(); ++n) {
        const LinkTimerRow& r = rows[n];
        words.AddTxProgramTimer(static_cast<uint16_t>(n + 1), r.hour, r.minute, r.second, r.seconds);
    }
    words.AddCommand(C::ST_QUERY_TIME);
    words.AddTxTimerMode(true);
    return words;
}

std::string ScriptSummaryText(const CScriptTokenCollection& script) {
    const std::string actions = script.Describe();
    // Describe() is joined directly to the end marker below, so its last line must bring its own
    // line break.
    if (actions.empty())
        return "Script summary:\r\n\r\nScript contains no actions.\r\n";
    return "Script summary:\r\n\r\n[Actions]\r\n" + actions + "[EndActions]\r\n";
}

}  // namespace scripts
