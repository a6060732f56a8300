/*
 * Connects the receiver's control window to the recorder's family registry. Recognise spots the
 * receiver's identification line, marks the link with its device kind and starts a read; after
 * that, text lines go to the dialog through OnLine and raw bytes through OnChannelData. The dialog
 * is made only when the context has a parent window, so the methods that use it check m_Dlg first.
 */
#include "storeforward/receiver/SnfWindows.h"

#include "language/ids.h"
#include "platform/StringTable.h"
#include "recorder/app/FamilyRegistry.h"
#include "recorder/app/PlaybackWindow.h"
#include "recorder/app/DeviceKind.h"
#include "recorder/app/LinkSession.h"

namespace storeforward {

namespace {
constexpr int kIntegrationsEntry = ids::MenuCommand(ids::ID_INTEG_SNF);
constexpr const char* kReceiverTalker = "$KSM,";
constexpr const char* kReceiverDevice = "DEVICE,SNF";
}  // namespace

SnfWindows::SnfWindows(recorder::FamilyContext& context)
    : m_Link(context.link), m_Services(context.link), m_Data(context.link) {
    if (!context.parent) return;
    if (recorder::PlaybackWindow* main = context.playback) {
        // The hooks hold a plain pointer to the playback window, so that window must still exist
        // whenever m_Data calls one of them.
        m_Data.SetMainWindowHooks({[main] { return main->FilePrefix(); }, [main] { main->ClosePlayback(); },
                                   [main](const std::string& path) { main->OpenForPlayback(path); }});
    }
    m_Dlg = new CDlgSnfControl(m_Services, m_Data, context.parent);
}

SnfWindows::~SnfWindows() {
    if (m_Dlg) m_Dlg->Destroy();
}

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

// Without a dialog the answer is 0, the same as for a line the dialog did not take.
int SnfWindows::OnLine(int, const std::string& line) { return m_Dlg && m_Dlg->ParseReply(line) ? 1 : 0; }

bool SnfWindows::Recognise(const std::string& line) {
    if (line.find(kReceiverTalker) == std::string::npos) return false;
    // A line with the receiver's talker but no device text is answered with a ping and still
    // counts as recognised. "$KSM,DEVICE,SNF" passes this test, with the device text found at
    // position 5.
    if (line.find(kReceiverDevice, 1) == std::string::npos) {
        m_Link.Ping(true);
        return true;
    }
    m_Link.SetSessionEstablished(false);
    m_Link.OnUnitIdentified();
    m_Link.SetDeviceKind(DeviceSnF);
    m_Link.ShowIntegrationsEntry(DeviceSnF);
    m_Link.SetStatusText(platform::LoadResString(ids::IDS_SNF_CONNECTED));
    m_Link.UpdateControls();
    // The read comes last, once the link already has its new device kind and status.
    if (m_Dlg) m_Dlg->ReadDevice();
    return true;
}

void SnfWindows::OnChannelData(int, int, const char* data, size_t length) {
    // Bytes that arrive with no dialog, or while no binary data is expected, are not passed on;
    // m_Data only notes that they came.
    if (m_Dlg && m_Data.IsBinaryDataExpected())
        m_Dlg->OnRawReceive(reinterpret_cast<const uint8_t*>(data), length);
    else
        m_Data.NoteUnexpectedData();
}

bool SnfWindows::IsBusy(int) const { return m_Dlg && m_Dlg->IsBusy(); }

void SnfWindows::AddControlStates(const recorder::ControlInputs& in, recorder::ControlStates& out) const {
    recorder::AddIntegrationsEntryState(in, DeviceSnF, Traits(DeviceSnF), out);
}

const std::vector<int>& SnfWindows::MenuCommands() const {
    static const std::vector<int> commands = {kIntegrationsEntry};
    return commands;
}

bool SnfWindows::OnMenuCommand(int command) {
    if (command != kIntegrationsEntry) return false;
    if (m_Dlg) m_Dlg->ReadDevice();
    // The command counts as handled even when there is no dialog to read the device.
    return true;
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
