/*
 * Gives the settings their start and reset values, and works out from the ticked boxes which of
 * the others may be changed; the general group is settled first because the rule for the other
 * groups reads it.
 */
#include "storeforward/px1/PX1Settings.h"

namespace px1 {

PX1Settings PX1Settings::Initial() { return PX1Settings{}; }

void PX1Settings::ResetToDefaults(const DateTime& today) {
    general = {};
    motion = {};
    triggers = {};
    for (PX1TimerRow& row : timers) {
        row = {};
        row.date = DateTime(today.Year(), today.Month(), today.Day());
    }
    motionValue = "10";
    voltageValue = "25.5";
}

PX1ControlStates ApplyControlRules(PX1Settings& s) {
    PX1ControlStates states;
    PX1Group& g = s.general;
    if (g.upload)
        g.notify = true;
    states.general = {!g.record, !g.upload, !g.upload};
    auto rule = [&](PX1Group& group) {
        if (group.upload)
            group.notify = true;
        // A general upload or record disables the same box here, and the group's own upload and
        // record shut each other out. With only the general record ticked, a clear group gets
        // upload on, record off, notify on.
        return PX1GroupEnabled{!g.upload && !group.record, !g.record && !group.upload, !group.upload};
    };
    for (int i = 0; i < kPX1TimerRows; ++i)
        states.timers[static_cast<size_t>(i)] = rule(s.timers[static_cast<size_t>(i)].group);
    states.motion = rule(s.motion);
    for (size_t i = 0; i < 2; ++i)
        states.triggers[i] = rule(s.triggers[i]);
    return states;
}

}  // namespace px1
