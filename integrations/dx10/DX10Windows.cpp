/*
 * Connects the DX10 session and its window to the recorder's family registry. Received lines and
 * bytes pass from the registry's calls into the session, and what the session sends or logs goes
 * back out through the link. The window is optional: the session handles replies without it.
 */
#include "integrations/dx10/DX10Windows.h"

#include "language/ids.h"
#include "recorder/app/DeviceKind.h"
#include "recorder/app/LinkSession.h"
#include "recorder/dialect/CommandLineRules.h"

namespace integrations {

namespace {
constexpr int kIntegrationsEntry = ids::MenuCommand(ids::ID_INTEG_DX10);
}  // namespace

// The session gets this object as its host. With no parent, or when the window can't be built,
// m_Dlg stays null and the other methods have to allow for that.
DX10Windows::DX10Windows(recorder::FamilyContext& context) : m_Link(context.link), m_Session(*this) {
    if (!context.parent) return;
    m_Dlg = new CDlgPelloryDX10(context.parent, m_Session);
    if (m_Dlg->IsCreated()) return;
    m_Dlg->Destroy();
    m_Dlg = nullptr;
}

DX10Windows::~DX10Windows() {
    if (!m_Dlg) return;
    // wxWidgets may delete a frame some time after Destroy, when m_Session is already gone.
    // Detaching first saves the settings and drops the window's pointer to the session.
    m_Dlg->DetachSession();
    m_Dlg->Destroy();
}

bool DX10Windows::Serves(int deviceKind) const { return deviceKind == DeviceV3C; }

recorder::KindTraits DX10Windows::Traits(int) const {
    recorder::KindTraits t;
    t.integrationsCommand = kIntegrationsEntry;
    t.takesUnmatchedLines = true;
    t.busyLineStopsRecording = true;
    return t;
}

int DX10Windows::OnLine(int, const std::string& line) { return m_Session.ParseReply(line); }

void DX10Windows::OnLineBytes(int, const char* data, size_t length) {
    m_Session.OnRawReceive(std::string_view(data, length));
}

bool DX10Windows::IsBusy(int) const { return m_Session.IsRunActive(); }

void DX10Windows::AddControlStates(const recorder::ControlInputs& in, recorder::ControlStates& out) const {
    recorder::AddIntegrationsEntryState(in, DeviceV3C, Traits(DeviceV3C), out);
}

const std::vector<int>& DX10Windows::MenuCommands() const {
    static const std::vector<int> commands = {kIntegrationsEntry};
    return commands;
}

// The command counts as handled even when there is no window to show.
bool DX10Windows::OnMenuCommand(int command) {
    if (command != kIntegrationsEntry) return false;
    if (m_Dlg) {
        m_Dlg->Show();
        m_Dlg->Raise();
    }
    return true;
}

// The session times the answer itself with its awake timer, so the link's own reply timer is left
// out.
bool DX10Windows::SendCommand(const std::string& line) { return m_Link.SendCommand(line, false); }

bool DX10Windows::SendByte(char c) { return m_Link.SendByte(c); }

void DX10Windows::AppendToCommsLog(const std::string& text) { m_Link.LogText(text); }

void DX10Windows::ResumePolling() { m_Link.ResumePolling(); }

}  // namespace integrations

namespace recorder {
void RegisterDX10Family(FamilyRegistry& registry) {
    // The module's PINs and PUK are logged as "****" both ways.
    AddSecretMask(&integrations::dx10::MaskSecrets);
    registry.Register({"dx10", [](FamilyContext& context) -> std::unique_ptr<DeviceFamily> {
                           return std::make_unique<integrations::DX10Windows>(context);
                       }});
}
}  // namespace recorder
