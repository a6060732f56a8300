/*
 * Connects the Q1 and Q2 dialogs to the recorder's device registry. ForKind picks the dialog for a
 * device kind, and received lines, the busy test and the menu commands all go through it. Without
 * a parent window there are no dialogs, so callers of ForKind have to allow for null.
 */
#include "integrations/qseries/QSeriesWindows.h"

#include "language/ids.h"
#include "recorder/app/DeviceKind.h"

namespace integrations {

namespace {
constexpr int kQ1Entry = ids::MenuCommand(ids::ID_INTEG_Q1), kQ2Entry = ids::MenuCommand(ids::ID_INTEG_Q2);
}  // namespace

// With no parent both pointers stay null: OnLine then gives 0 and IsBusy gives false.
QSeriesWindows::QSeriesWindows(recorder::FamilyContext& context) : m_Services(context.link) {
    if (!context.parent) return;
    m_Q1 = new CQ1Dlg(m_Services, context.parent);
    m_Q2 = new CQ2Dlg(m_Services, context.parent);
}

// wxWidgets windows are ended with Destroy and not with delete, since events for them may still be
// pending.
QSeriesWindows::~QSeriesWindows() {
    if (m_Q1) m_Q1->Destroy();
    if (m_Q2) m_Q2->Destroy();
}

bool QSeriesWindows::Serves(int deviceKind) const { return deviceKind == DeviceQ1 || deviceKind == DeviceQ2; }

// Any kind but Q2 gets the Q1 entry, so callers should ask Serves first.
recorder::KindTraits QSeriesWindows::Traits(int deviceKind) const {
    recorder::KindTraits t;
    t.integrationsCommand = deviceKind == DeviceQ2 ? kQ2Entry : kQ1Entry;
    t.takesUnmatchedLines = true;
    t.busyLineStopsRecording = true;
    t.holdsAfterIdentification = true;
    return t;
}

CQSeriesDlg* QSeriesWindows::ForKind(int deviceKind) const {
    if (deviceKind == DeviceQ1) return m_Q1;
    if (deviceKind == DeviceQ2) return m_Q2;
    return nullptr;
}

int QSeriesWindows::OnLine(int deviceKind, const std::string& line) {
    CQSeriesDlg* dlg = ForKind(deviceKind);
    return dlg ? dlg->ParseReply(line) : 0;
}

bool QSeriesWindows::IsBusy(int deviceKind) const {
    const CQSeriesDlg* dlg = ForKind(deviceKind);
    return dlg && dlg->IsEventDownloadRunning();
}

void QSeriesWindows::AddControlStates(const recorder::ControlInputs& in, recorder::ControlStates& out) const {
    for (int kind : {DeviceQ1, DeviceQ2}) recorder::AddIntegrationsEntryState(in, kind, Traits(kind), out);
}

const std::vector<int>& QSeriesWindows::MenuCommands() const {
    static const std::vector<int> commands = {kQ1Entry, kQ2Entry};
    return commands;
}

// A command of this family counts as handled even when its dialog does not exist; false is only
// for commands of others.
bool QSeriesWindows::OnMenuCommand(int command) {
    if (command != kQ1Entry && command != kQ2Entry) return false;
    if (CQSeriesDlg* dlg = ForKind(command == kQ2Entry ? DeviceQ2 : DeviceQ1)) dlg->ReadDevice();
    return true;
}

void QSeriesWindows::CloseWindows() {
    if (m_Q1) m_Q1->Close();
    if (m_Q2) m_Q2->Close();
}

}  // namespace integrations

namespace recorder {
void RegisterQSeriesFamily(FamilyRegistry& registry) {
    registry.Register({"qseries", [](FamilyContext& context) -> std::unique_ptr<DeviceFamily> {
                           return std::make_unique<integrations::QSeriesWindows>(context);
                       }});
}
}  // namespace recorder
