#include "integrations/v5/V5Windows.h"

#include "common/TextHelpers.h"
#include "language/ids.h"
#include "platform/WxResources.h"
#include "recorder/app/DeviceKind.h"
#include "recorder/app/LinkSession.h"
#include "recorder/dialect/RecorderCommandTable.h"

namespace integrations {

namespace {
constexpr int kIntegrationsEntry = 32831;
constexpr int kModeRoute = 0;
}  // namespace

V5Windows::V5Windows(recorder::FamilyContext& context) : m_Link(context.link) {
    if (!context.parent) return;
    const wxString title = platform::ResString(ids::IDS_APP_NAME);
    m_Pairing = CreatePendingDialog<CDlgV5SwSettings>(context.parent, title);
    m_Switching = CreatePendingDialog<CDlgV5SwTarnSettings>(context.parent, title);
    m_Chooser = CreatePendingDialog<CDlgV5SwTarnCfg>(context.parent, title);
}

V5Windows::~V5Windows() {
    DestroyPendingDialog(m_Pairing);
    DestroyPendingDialog(m_Switching);
    DestroyPendingDialog(m_Chooser);
}

bool V5Windows::Serves(int deviceKind) const { return deviceKind == DeviceV5RF; }

recorder::KindTraits V5Windows::Traits(int) const {
    recorder::KindTraits t;
    t.integrationsCommand = kIntegrationsEntry;
    t.takesUnmatchedLines = true;
    return t;
}

const std::vector<recorder::FamilyRoute>& V5Windows::Routes() const {
    static const std::vector<recorder::FamilyRoute> routes = {{"$V2,ACK,RFSWITCH,MODE,", kModeRoute, 0}};
    return routes;
}

void V5Windows::OnRoute(const recorder::FamilyRoute& route, const std::string& line) {
    if (route.route == kModeRoute) OnRfSwitchMode(line);
}

// The switch and fob dialogs parse their replies once they are built; the
// lines count as taken, so that no ping interrupts them.
int V5Windows::OnLine(int, const std::string&) { return 1; }

void V5Windows::AddControlStates(const recorder::ControlInputs& in, recorder::ControlStates& out) const {
    recorder::AddIntegrationsEntryState(in, DeviceV5RF, Traits(DeviceV5RF), out);
}

const std::vector<int>& V5Windows::MenuCommands() const {
    static const std::vector<int> commands = {kIntegrationsEntry};
    return commands;
}

bool V5Windows::OnMenuCommand(int command) {
    if (command != kIntegrationsEntry) return false;
    OnRfSwitchModeCommand();
    return true;
}

void V5Windows::OnRfSwitchModeCommand() {
    m_ModeRequested = true;
    m_Link.SendCommand(recorder::kRfSwitchModeLine, true);
}

void V5Windows::OnRfSwitchMode(const std::string& line) {
    if (!m_ModeRequested) return;
    m_ModeRequested = false;
    int mode = 0;
    if (ParseInt(mode, GetField(line, 4)) && mode == 2) {
        if (m_Chooser) m_Chooser->Show();
    } else if (m_Pairing && !m_Pairing->IsShown()) {
        m_Pairing->Show();
    }
}

void V5Windows::CloseWindows() {
    for (wxDialog* dlg : std::initializer_list<wxDialog*>{m_Pairing, m_Switching, m_Chooser})
        if (dlg) dlg->Close();
}

}  // namespace integrations

namespace recorder {
void RegisterV5Family(FamilyRegistry& registry) {
    registry.Register({"v5", [](FamilyContext& context) -> std::unique_ptr<DeviceFamily> {
                           return std::make_unique<integrations::V5Windows>(context);
                       }});
}
}  // namespace recorder
