#include "storeforward/receiver/SnfWindows.h"

#include "language/ids.h"
#include "platform/StringTable.h"
#include "platform/WxResources.h"
#include "recorder/app/DeviceKind.h"
#include "recorder/app/LinkSession.h"

namespace storeforward {

namespace {
constexpr int kIntegrationsEntry = 32772;
constexpr uint32_t kIdsSnfConnected = 38057;
constexpr const char* kReceiverTalker = "$KSM,";
constexpr const char* kReceiverDevice = "DEVICE,SNF";
}  // namespace

SnfWindows::SnfWindows(recorder::FamilyContext& context) : m_Link(context.link) {
    if (context.parent)
        m_Dlg = CreatePendingDialog<CDlgSnfControl>(context.parent, platform::ResString(ids::IDS_APP_NAME));
}

SnfWindows::~SnfWindows() { DestroyPendingDialog(m_Dlg); }

bool SnfWindows::Serves(int deviceKind) const { return deviceKind == DeviceSnF; }

recorder::KindTraits SnfWindows::Traits(int) const {
    recorder::KindTraits t;
    t.integrationsCommand = kIntegrationsEntry;
    t.entryOutsideSession = true;
    t.takesEveryLine = true;
    t.sendsContinueByte = false;
    t.pollsOutsideSession = true;
    return t;
}

bool SnfWindows::Recognise(const std::string& line) {
    if (line.find(kReceiverTalker) == std::string::npos) return false;
    if (line.find(kReceiverDevice, 1) == std::string::npos) {
        m_Link.Ping(true);
        return true;
    }
    m_Link.SetSessionEstablished(false);
    m_Link.OnUnitIdentified();
    m_Link.SetDeviceKind(DeviceSnF);
    m_Link.ShowIntegrationsEntry(DeviceSnF);
    m_Link.SetStatusText(platform::LoadResString(kIdsSnfConnected));
    m_Link.UpdateControls();
    return true;
}

// The control window takes the data channel's bytes once it is built; until
// then every byte is unexpected.
void SnfWindows::OnChannelData(int, int, const char*, size_t) { m_UnexpectedData = true; }

void SnfWindows::AddControlStates(const recorder::ControlInputs& in, recorder::ControlStates& out) const {
    recorder::AddIntegrationsEntryState(in, DeviceSnF, Traits(DeviceSnF), out);
}

void SnfWindows::CloseWindows() {
    if (m_Dlg) m_Dlg->Close();
}

}  // namespace storeforward

namespace recorder {
void RegisterSnfFamily(FamilyRegistry& registry) {
    registry.Register({"snf", [](FamilyContext& context) -> std::unique_ptr<DeviceFamily> {
                           return std::make_unique<storeforward::SnfWindows>(context);
                       }});
}
}  // namespace recorder
