/*
 * Links the W2 Plus session to the recorder program. Incoming lines go from their talker on to the
 * session, and its outgoing commands come back through the host calls to the link. The session
 * runs with or without a dialog, so the menu, close and destruction paths test the dialog pointer
 * first.
 */
#include "integrations/w2plus/W2PlusWindows.h"

#include "language/ids.h"
#include "recorder/app/DeviceKind.h"
#include "recorder/app/LinkSession.h"

namespace integrations {

namespace {
constexpr int kIntegrationsEntry = ids::MenuCommand(ids::ID_INTEG_W2P);
}  // namespace

// m_Link is declared before m_Session, so the host calls already have a link if Init makes use of
// them here.
W2PlusWindows::W2PlusWindows(recorder::FamilyContext& context) : m_Link(context.link), m_Session(*this) {
    if (!context.parent) {
        m_Session.Init();
        return;
    }
    m_Dlg = new CDlgW2Plus(context.parent, m_Session);
    if (m_Dlg->IsCreated()) return;
    delete m_Dlg;  // never made a window
    m_Dlg = nullptr;
    m_Session.Init();
}

W2PlusWindows::~W2PlusWindows() {
    if (!m_Dlg) return;
    // The session is a member and dies after this body, while wx may delete a destroyed dialog
    // later, so the two are parted first.
    m_Dlg->DetachSession();
    m_Dlg->Destroy();
}

bool W2PlusWindows::Serves(int deviceKind) const { return deviceKind == DeviceW2P; }

recorder::KindTraits W2PlusWindows::Traits(int) const {
    recorder::KindTraits t;
    t.integrationsCommand = kIntegrationsEntry;
    t.takesUnmatchedLines = true;
    t.busyLineStopsRecording = true;
    t.keepsWholeRepliesOnSend = true;
    return t;
}

int W2PlusWindows::OnLine(int, const std::string& line) {
    const std::optional<std::string> text = w2plus::TextFromTalker(line);
    return text && m_Session.ParseReply(*text) ? 1 : 0;
}

void W2PlusWindows::AddControlStates(const recorder::ControlInputs& in, recorder::ControlStates& out) const {
    recorder::AddIntegrationsEntryState(in, DeviceW2P, Traits(DeviceW2P), out);
}

const std::vector<int>& W2PlusWindows::MenuCommands() const {
    static const std::vector<int> commands = {kIntegrationsEntry};
    return commands;
}

bool W2PlusWindows::OnMenuCommand(int command) {
    // An own command returns true even when no dialog exists.
    if (command != kIntegrationsEntry) return false;
    if (m_Dlg) {
        m_Dlg->Show();
        m_Dlg->Raise();
    }
    return true;
}

void W2PlusWindows::CloseWindows() {
    // The qualified name bypasses virtual dispatch, so an override in CDlgW2Plus would not run.
    if (m_Dlg)
        m_Dlg->CIntegrationsDlg::Close();
    else
        m_Session.StopActivity();
}

bool W2PlusWindows::SendCommand(const std::string& line, bool armReplyTimer) {
    return m_Link.SendCommand(line, armReplyTimer);
}

void W2PlusWindows::ResumePolling() { m_Link.ResumePolling(); }

}  // namespace integrations

namespace recorder {
void RegisterW2PlusFamily(FamilyRegistry& registry) {
    registry.Register({"w2plus", [](FamilyContext& context) -> std::unique_ptr<DeviceFamily> {
                           return std::make_unique<integrations::W2PlusWindows>(context);
                       }});
}
}  // namespace recorder
