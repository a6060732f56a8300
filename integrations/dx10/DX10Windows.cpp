#include "integrations/dx10/DX10Windows.h"

#include "language/ids.h"
#include "platform/WxResources.h"
#include "recorder/app/DeviceKind.h"

namespace integrations {

namespace {
constexpr int kIntegrationsEntry = 32823;
}  // namespace

DX10Windows::DX10Windows(recorder::FamilyContext& context) {
    if (context.parent) m_Dlg = CreatePendingDialog<CDlgPelloryDX10>(context.parent, platform::ResString(ids::IDS_APP_NAME));
}

DX10Windows::~DX10Windows() { DestroyPendingDialog(m_Dlg); }

bool DX10Windows::Serves(int deviceKind) const { return deviceKind == DeviceV3C; }

recorder::KindTraits DX10Windows::Traits(int) const {
    recorder::KindTraits t;
    t.integrationsCommand = kIntegrationsEntry;
    t.takesUnmatchedLines = true;
    t.busyLineStopsRecording = true;
    return t;
}

void DX10Windows::AddControlStates(const recorder::ControlInputs& in, recorder::ControlStates& out) const {
    recorder::AddIntegrationsEntryState(in, DeviceV3C, Traits(DeviceV3C), out);
}

const std::vector<int>& DX10Windows::MenuCommands() const {
    static const std::vector<int> commands = {kIntegrationsEntry};
    return commands;
}

bool DX10Windows::OnMenuCommand(int command) {
    if (command != kIntegrationsEntry) return false;
    if (m_Dlg) m_Dlg->Show();
    return true;
}

}  // namespace integrations

namespace recorder {
void RegisterDX10Family(FamilyRegistry& registry) {
    registry.Register({"dx10", [](FamilyContext& context) -> std::unique_ptr<DeviceFamily> {
                           return std::make_unique<integrations::DX10Windows>(context);
                       }});
}
}  // namespace recorder
