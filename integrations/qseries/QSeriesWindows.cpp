#include "integrations/qseries/QSeriesWindows.h"

#include "language/ids.h"
#include "platform/WxResources.h"
#include "recorder/app/DeviceKind.h"

namespace integrations {

namespace {
constexpr int kQ1Entry = 32830, kQ2Entry = 32840;
}  // namespace

QSeriesWindows::QSeriesWindows(recorder::FamilyContext& context) {
    if (!context.parent) return;
    m_Q1 = CreatePendingDialog<CQ1Dlg>(context.parent, platform::ResString(ids::IDS_APP_NAME));
    m_Q2 = CreatePendingDialog<CQ2Dlg>(context.parent, platform::ResString(ids::IDS_APP_NAME));
}

QSeriesWindows::~QSeriesWindows() {
    DestroyPendingDialog(m_Q1);
    DestroyPendingDialog(m_Q2);
}

bool QSeriesWindows::Serves(int deviceKind) const { return deviceKind == DeviceQ1 || deviceKind == DeviceQ2; }

recorder::KindTraits QSeriesWindows::Traits(int deviceKind) const {
    recorder::KindTraits t;
    t.integrationsCommand = deviceKind == DeviceQ2 ? kQ2Entry : kQ1Entry;
    t.takesUnmatchedLines = true;
    t.busyLineStopsRecording = true;
    t.holdsAfterIdentification = true;
    return t;
}

void QSeriesWindows::AddControlStates(const recorder::ControlInputs& in, recorder::ControlStates& out) const {
    for (int kind : {DeviceQ1, DeviceQ2}) recorder::AddIntegrationsEntryState(in, kind, Traits(kind), out);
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
