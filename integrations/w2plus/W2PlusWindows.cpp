#include "integrations/w2plus/W2PlusWindows.h"

#include "language/ids.h"
#include "platform/WxResources.h"
#include "recorder/app/DeviceKind.h"

namespace integrations {

namespace {
constexpr int kIntegrationsEntry = 32829;
}  // namespace

W2PlusWindows::W2PlusWindows(recorder::FamilyContext& context) {
    if (context.parent) m_Dlg = CreatePendingDialog<CDlgW2Plus>(context.parent, platform::ResString(ids::IDS_APP_NAME));
}

W2PlusWindows::~W2PlusWindows() { DestroyPendingDialog(m_Dlg); }

bool W2PlusWindows::Serves(int deviceKind) const { return deviceKind == DeviceW2P; }

recorder::KindTraits W2PlusWindows::Traits(int) const {
    recorder::KindTraits t;
    t.integrationsCommand = kIntegrationsEntry;
    t.takesUnmatchedLines = true;
    t.busyLineStopsRecording = true;
    return t;
}

void W2PlusWindows::AddControlStates(const recorder::ControlInputs& in, recorder::ControlStates& out) const {
    recorder::AddIntegrationsEntryState(in, DeviceW2P, Traits(DeviceW2P), out);
}

const std::vector<int>& W2PlusWindows::MenuCommands() const {
    static const std::vector<int> commands = {kIntegrationsEntry};
    return commands;
}

bool W2PlusWindows::OnMenuCommand(int command) {
    if (command != kIntegrationsEntry) return false;
    if (m_Dlg) m_Dlg->Show();
    return true;
}

void W2PlusWindows::CloseWindows() {
    if (m_Dlg) m_Dlg->Close();
}

}  // namespace integrations

namespace recorder {
void RegisterW2PlusFamily(FamilyRegistry& registry) {
    registry.Register({"w2plus", [](FamilyContext& context) -> std::unique_ptr<DeviceFamily> {
                           return std::make_unique<integrations::W2PlusWindows>(context);
                       }});
}
}  // namespace recorder
