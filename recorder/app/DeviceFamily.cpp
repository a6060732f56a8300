/*
 * Supplies neutral defaults for the family hooks, so a device family overrides just those it has a
 * use for. The defaults decline lines and commands, report idle and pass log text through
 * unchanged.
 */
#include "recorder/app/DeviceFamily.h"

namespace recorder {

const std::vector<FamilyRoute>& DeviceFamily::Routes() const {
    // Callers get a reference, so the empty table has to outlive the call.
    static const std::vector<FamilyRoute> none;
    return none;
}

void DeviceFamily::OnRoute(const FamilyRoute&, const std::string&) {}
int DeviceFamily::OnLine(int, const std::string&) { return 0; }
bool DeviceFamily::Recognise(const std::string&) { return false; }
void DeviceFamily::OnLineBytes(int, const char*, size_t) {}
void DeviceFamily::OnChannelData(int, int, const char*, size_t) {}
bool DeviceFamily::IsBusy(int) const { return false; }
bool DeviceFamily::OnReplyTimeout(int) { return false; }
std::string DeviceFamily::MaskForLog(const std::string& line) const { return line; }
void DeviceFamily::AddControlStates(const ControlInputs&, ControlStates&) const {}

const std::vector<int>& DeviceFamily::MenuCommands() const {
    static const std::vector<int> none;
    return none;
}

bool DeviceFamily::OnMenuCommand(int) { return false; }
void DeviceFamily::CloseWindows() {}
void DeviceFamily::OnSessionReset() { CloseWindows(); }

void AddIntegrationsEntryState(const ControlInputs& in, int kind, const KindTraits& traits, ControlStates& out) {
    // A kind without an entry must not leave a state under command 0.
    if (!traits.integrationsCommand) return;
    bool on;
    if (in.sessionEstablished)
        on = !in.busy && in.deviceKind == kind && (!traits.integrationsRight || in.Allowed(traits.integrationsRight));
    else
        on = traits.entryOutsideSession && in.deviceKind == kind;
    // Overwrites an earlier state: if two kinds share a command, the last call decides.
    out[traits.integrationsCommand] = on;
}

}  // namespace recorder
