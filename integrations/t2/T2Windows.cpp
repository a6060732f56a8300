/*
 * Connects the T2 session to the application in both directions. Reply rows, the menu command and
 * the reply time-out come in through the family interface and are passed to m_Session; the session
 * calls back through T2Host, and those calls go on to the link, the recorder or the dialog.
 * RegisterT2Family adds a factory that builds one such object for a given context.
 */
#include "integrations/t2/T2Windows.h"

#include "common/UserRights.h"
#include "integrations/t2/Tarn2Dlg.h"
#include "language/ids.h"
#include "recorder/app/DeviceKind.h"
#include "recorder/app/LinkSession.h"
#include "recorder/dialect/RecorderDeviceFamily.h"

namespace integrations {

namespace {

constexpr int kIntegrationsEntry = ids::MenuCommand(ids::ID_INTEG_T2);

}  // namespace

// The session gets a reference to this object while it is still being built, which works because
// its constructor only stores the reference. Without a recorder window the version text is empty.
T2Windows::T2Windows(recorder::FamilyContext& context)
    : m_Link(context.link),
      m_Parent(context.parent),
      m_Recorder(context.recorderWindow ? &context.recorderWindow->Recorder() : nullptr),
      m_Session(*this) {}

// wxWidgets deletes a destroyed dialog later, not inside Destroy, so the window can outlive
// m_Session. Detaching first keeps its handlers from using a session that has ended.
T2Windows::~T2Windows() {
    if (!m_Dlg) return;
    m_Dlg->DetachSession();
    m_Dlg->Destroy();
}

bool T2Windows::Serves(int deviceKind) const { return deviceKind == DeviceT2; }

recorder::KindTraits T2Windows::Traits(int) const {
    recorder::KindTraits t;
    t.integrationsCommand = kIntegrationsEntry;
    t.integrationsRight = RightsTransmitter;
    t.identifiedLogId = ids::IDS_T2_FOUND;
    return t;
}

// The table is built on the first call and shared afterwards. The reply kind travels as an int in
// the route, and OnRoute casts it back.
const std::vector<recorder::FamilyRoute>& T2Windows::Routes() const {
    static const std::vector<recorder::FamilyRoute> routes = [] {
        std::vector<recorder::FamilyRoute> out;
        for (const t2::T2ReplyRow& row : t2::ReplyRows()) out.push_back({row.text, static_cast<int>(row.kind), 0});
        return out;
    }();
    return routes;
}

void T2Windows::OnRoute(const recorder::FamilyRoute& route, const std::string& line) {
    m_Session.ParseT2Reply(static_cast<T2ReplyKind>(route.route), line);
}

void T2Windows::AddControlStates(const recorder::ControlInputs& in, recorder::ControlStates& out) const {
    recorder::AddIntegrationsEntryState(in, DeviceT2, Traits(DeviceT2), out);
}

const std::vector<int>& T2Windows::MenuCommands() const {
    static const std::vector<int> commands = {kIntegrationsEntry};
    return commands;
}

// Any other command is left untouched and reported as not handled.
bool T2Windows::OnMenuCommand(int command) {
    if (command != kIntegrationsEntry) return false;
    m_Session.OpenTransmitterSettings();
    return true;
}

bool T2Windows::SendCommand(const std::string& line, bool armReplyTimer) {
    return m_Link.SendCommand(line, armReplyTimer);
}

void T2Windows::QueueTransmitterLine(const std::string& line) { m_Link.QueueTransmitterLine(line); }

void T2Windows::ClearTransmitterQueue() { m_Link.ClearTransmitterQueue(); }

void T2Windows::SendNextTransmitterLine() { m_Link.SendNextTransmitterLine(); }

std::string T2Windows::FirmwareVersionText() const { return m_Recorder ? m_Recorder->FirmwareText() : std::string(); }

void T2Windows::AppendToCommsLog(const std::string& text) { m_Link.LogText(text); }

bool T2Windows::OnReplyTimeout(int) { return m_Session.OnReplyTimeout(); }

// The session keeps the returned pointer as its view while this class stays responsible for ending
// the dialog. After a failure both pointers are null, so the next menu command tries again.
T2View* T2Windows::CreateTransmitterDialog() {
    if (!m_Parent) return nullptr;
    m_Dlg = new CTarn2Dlg(m_Parent, m_Session);
    if (m_Dlg->IsCreated()) return m_Dlg;
    delete m_Dlg;  // never made a window
    m_Dlg = nullptr;
    return nullptr;
}

}  // namespace integrations

namespace recorder {
void RegisterT2Family(FamilyRegistry& registry) {
    registry.Register({"t2", [](FamilyContext& context) -> std::unique_ptr<DeviceFamily> {
                           return std::make_unique<integrations::T2Windows>(context);
                       }});
}
}  // namespace recorder
