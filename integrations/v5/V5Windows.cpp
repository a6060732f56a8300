/*
 * Ties the two V5 sessions and their three windows to the recorder's link. The Integrations entry
 * sends a mode query, and the routed reply decides whether the chooser or a read of the fob
 * settings follows. The other lines are handed to the session whose keyword they carry. The
 * sessions are members here while the windows are heap objects destroyed through wx, so the two
 * must be parted before this object ends.
 */
#include "integrations/v5/V5Windows.h"

#include "common/TextHelpers.h"
#include "language/ids.h"
#include "recorder/app/DeviceKind.h"
#include "recorder/app/LinkSession.h"
#include "recorder/dialect/CommandLineRules.h"
#include "recorder/dialect/RecorderCommandTable.h"

namespace integrations {

namespace {
constexpr int kIntegrationsEntry = ids::MenuCommand(ids::ID_INTEG_V5RF);
constexpr int kModeRoute = 0;

// A window that could not be made from its template is not kept.
template <typename T>
T* Kept(T* dlg) {
    if (dlg->IsCreated()) return dlg;
    // For a settings dialog that failed to load, the destructor leaves the session untouched, as
    // no view was set.
    delete dlg;
    return nullptr;
}
}  // namespace

// Both sessions keep a reference to m_Services, so it must stay declared ahead of them.
V5Windows::V5Windows(recorder::FamilyContext& context)
    : m_Link(context.link),
      m_Services(context.link),
      m_FobSession(V5Settings::Fob, m_Services),
      m_SwitchingSession(V5Settings::Switching, m_Services) {
    // Without a parent the sessions still work and the window pointers stay null, which the
    // methods below allow for.
    if (!context.parent) return;
    m_Pairing = Kept(new CDlgV5SwSettings(context.parent, m_FobSession));
    m_Switching = Kept(new CDlgV5SwTarnSettings(context.parent, m_SwitchingSession));
    m_Chooser = Kept(new CDlgV5SwTarnCfg(
        context.parent, [this] { OpenFobSettings(); }, [this] { OpenSwitchingSettings(); }));
}

V5Windows::~V5Windows() {
    for (CV5SettingsDlg* dlg : std::initializer_list<CV5SettingsDlg*>{m_Pairing, m_Switching}) {
        if (!dlg) continue;
        // wx may delete a destroyed top-level window later, when the sessions are already gone, so
        // the dialog has to let go of its session first.
        dlg->DetachSession();
        dlg->Destroy();
    }
    if (m_Chooser) m_Chooser->Destroy();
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

// Every line counts as taken, so that no ping cuts into the dialogs' exchanges.
int V5Windows::OnLine(int, const std::string& line) {
    switch (v5::RouteOf(line)) {
        case v5::V5Route::Fob: m_FobSession.ParseReply(line); break;
        case v5::V5Route::Switching: m_SwitchingSession.ParseReply(line); break;
        case v5::V5Route::None: break;
    }
    return 1;
}

bool V5Windows::IsBusy(int) const { return m_FobSession.IsRunning() || m_SwitchingSession.IsRunning(); }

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
    // Set ahead of the send, so that a reply handled at once still counts as asked for.
    m_ModeRequested = true;
    m_Link.SendCommand(recorder::kRfSwitchModeLine, true);
}

void V5Windows::OnRfSwitchMode(const std::string& line) {
    if (!m_ModeRequested) return;
    // One command accepts one reply; a repeated reply opens nothing.
    m_ModeRequested = false;
    int mode = 0;
    // In "$V2,ACK,RFSWITCH,MODE,2" field 4, counted from 0, is the "2". A mode that does not read
    // as a number takes the same path as any mode other than 2.
    if (ParseInt(mode, GetField(line, 4)) && mode == 2) {
        if (m_Chooser) {
            m_Chooser->Show();
            m_Chooser->Raise();
        }
    } else {
        OpenFobSettings();
    }
}

void V5Windows::OpenFobSettings() {
    // A new read would replace choices not yet applied in a shown dialog. If the dialog could not
    // be made, the read runs all the same.
    if (!m_Pairing || !m_Pairing->IsShown()) m_FobSession.ReadDevice();
}

void V5Windows::OpenSwitchingSettings() {
    if (!m_Switching || !m_Switching->IsShown()) m_SwitchingSession.ReadDevice();
}

// Closing a settings dialog also ends its run; where there is no dialog, the session has to be
// stopped directly.
void V5Windows::CloseWindows() {
    if (m_Pairing)
        m_Pairing->CIntegrationsDlg::Close();
    else
        m_FobSession.StopActivity();
    if (m_Switching)
        m_Switching->CIntegrationsDlg::Close();
    else
        m_SwitchingSession.StopActivity();
    if (m_Chooser) m_Chooser->CIntegrationsDlg::Close();
}

}  // namespace integrations

namespace recorder {
void RegisterV5Family(FamilyRegistry& registry) {
    // The fob's pairing code is logged as "****".
    AddSecretMask(&integrations::v5::MaskSecrets);
    registry.Register({"v5", [](FamilyContext& context) -> std::unique_ptr<DeviceFamily> {
                           return std::make_unique<integrations::V5Windows>(context);
                       }});
}
}  // namespace recorder
