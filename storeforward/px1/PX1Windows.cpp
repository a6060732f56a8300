/*
 * Connects the PX1 dialog to the recorder's link as one device family. A line with the unit's
 * talker makes the link a PX1 link and starts a read; later lines go to the dialog's reply parser,
 * and blank ones only resume polling. The menu can start another read or switch to offline work.
 * Whether the dialog is connected or offline is kept in the dialog, and it is set before each read
 * because the read depends on it.
 */
#include "storeforward/px1/PX1Windows.h"

#include "language/ids.h"
#include "platform/StringTable.h"
#include "recorder/app/DeviceKind.h"
#include "recorder/app/LinkSession.h"
#include "storeforward/px1/PX1Dialect.h"

namespace storeforward {

namespace {
constexpr int kIntegrationsEntry = ids::MenuCommand(ids::ID_INTEG_PX1),
              kOfflineCommand = ids::MenuCommand(ids::ID_PX1_OFFLINE);
constexpr const char* kPX1Talker = "$KSA,";
}  // namespace

// Without a parent window no dialog is made, so every use of m_Dlg has to test it first. The
// callback reaches the link through this object.
PX1Windows::PX1Windows(recorder::FamilyContext& context) : m_Link(context.link), m_Services(context.link) {
    if (context.parent)
        m_Dlg = new CPX1Dlg(m_Services, context.parent, [this] { m_Link.ScheduleReconnect(); });
}

PX1Windows::~PX1Windows() {
    if (m_Dlg) m_Dlg->Destroy();
}

bool PX1Windows::Serves(int deviceKind) const { return deviceKind == DevicePX1; }

recorder::KindTraits PX1Windows::Traits(int) const {
    recorder::KindTraits t;
    t.integrationsCommand = kIntegrationsEntry;
    t.entryOutsideSession = true;
    t.takesEveryLine = true;
    t.sendsContinueByte = false;
    t.pollsOutsideSession = true;
    return t;
}

// A blank line counts as handled and returns 1. Otherwise the leading blanks are cut off, since
// the parser expects the talker at the front, and its result is passed on; without a dialog the
// line is reported as not taken.
int PX1Windows::OnLine(int, const std::string& line) {
    const size_t start = line.find_first_not_of(" \t\r\n\v\f");
    if (start == std::string::npos) {
        m_Link.ResumePolling();
        return 1;
    }
    return m_Dlg ? m_Dlg->ParseReply(line.substr(start)) : 0;
}

bool PX1Windows::Recognise(const std::string& line) {
    // The talker may stand anywhere in the line, so stray characters before it do not prevent
    // recognition.
    if (line.find(kPX1Talker) == std::string::npos) return false;
    m_Link.SetDeviceKind(DevicePX1);
    m_Link.ShowIntegrationsEntry(DevicePX1);
    m_Link.SetStatusText(platform::LoadResString(ids::IDS_PX1_CONNECTED));
    m_Link.UpdateControls();
    if (m_Dlg) {
        m_Dlg->SetMode(px1::PX1Connected);
        m_Dlg->ReadDevice();
    }
    return true;
}

bool PX1Windows::IsBusy(int) const { return m_Dlg && m_Dlg->IsQueueBusy(); }

std::string PX1Windows::MaskForLog(const std::string& line) const { return px1::PX1MaskSecrets(line); }

void PX1Windows::AddControlStates(const recorder::ControlInputs& in, recorder::ControlStates& out) const {
    recorder::AddIntegrationsEntryState(in, DevicePX1, Traits(DevicePX1), out);
    // Offline work is offered only while no session is established and the current device is not a
    // PX1.
    out[kOfflineCommand] = !in.sessionEstablished && in.deviceKind != DevicePX1;
}

const std::vector<int>& PX1Windows::MenuCommands() const {
    static const std::vector<int> commands = {kIntegrationsEntry, kOfflineCommand};
    return commands;
}

bool PX1Windows::OnMenuCommand(int command) {
    if (command == kOfflineCommand) {
        WorkOffline();
        return true;
    }
    // False means the command is not one of this family's; the entry itself counts as handled even
    // when there is no dialog.
    if (command != kIntegrationsEntry) return false;
    if (m_Dlg) {
        m_Dlg->SetMode(px1::PX1Connected);
        m_Dlg->ReadDevice();
    }
    return true;
}

void PX1Windows::WorkOffline() {
    // The mode changes before the session is reset, and the read comes last: in offline mode it
    // sends no queries but empties the queue and shows the window.
    if (m_Dlg) m_Dlg->SetMode(px1::PX1Offline);
    m_Link.ResetSession();
    m_Link.SetStatusText(platform::LoadResString(ids::IDS_NOT_CONNECTED));
    m_Link.LogStringId(ids::IDS_PX1_WORKING_OFFLINE);
    m_Link.GoOffline();
    if (m_Dlg) m_Dlg->ReadDevice();
}

void PX1Windows::CloseWindows() {
    // A dialog in offline mode stays open, as its work does not depend on the link.
    if (m_Dlg && m_Dlg->GetMode() == px1::PX1Connected) m_Dlg->Close();
}

}  // namespace storeforward

namespace recorder {
void RegisterPX1Family(FamilyRegistry& registry) {
    // Registers a factory, so the windows are created when it is called with a context and not at
    // registration.
    registry.Register({"px1", [](FamilyContext& context) -> std::unique_ptr<DeviceFamily> {
                           return std::make_unique<storeforward::PX1Windows>(context);
                       }});
}
}  // namespace recorder
