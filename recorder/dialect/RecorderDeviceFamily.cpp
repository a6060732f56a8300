/*
 * Ties a recorder session to the general link and family interfaces. The constructor hooks the
 * session into the link, OnRoute passes matched replies to the session's handlers, and the
 * destructor takes the hooks out again. Link and session are held by reference, so both must
 * outlive this object.
 */
#include "recorder/dialect/RecorderDeviceFamily.h"

#include "recorder/dialect/ReplyRoutingTable.h"

namespace recorder {

RecorderDeviceFamily::RecorderDeviceFamily(LinkSession& link, RecorderSession& session) : m_Link(link), m_Session(session) {
    m_Link.SetBlockTransfer(&m_Session);
    m_Link.SetBusyLineHandler([this] { m_Session.OnBusyReply(); });
}

RecorderDeviceFamily::~RecorderDeviceFamily() {
    // The link lives on after this object; without these two calls it would keep a handler that
    // captured a destroyed this.
    m_Link.SetBlockTransfer(nullptr);
    m_Link.SetBusyLineHandler({});
}

KindTraits RecorderDeviceFamily::Traits(int) const { return KindTraits{}; }

const std::vector<FamilyRoute>& RecorderDeviceFamily::Routes() const {
    // The routing table is converted once, on the first call. The handler travels as an int, which
    // OnRoute passes on to the session.
    static const std::vector<FamilyRoute> routes = [] {
        std::vector<FamilyRoute> out;
        for (const ReplyRoute& r : ReplyRoutingTable()) out.push_back({r.text, static_cast<int>(r.handler), r.arg});
        return out;
    }();
    return routes;
}

void RecorderDeviceFamily::OnRoute(const FamilyRoute& route, const std::string&) {
    m_Session.RunReplyHandler(route.route, route.arg);
}

// Only switches entries off and adds none, so it has to run after the states have been set by
// rights.
void AddRecorderKindStates(const ControlInputs& in, ControlStates& out) {
    // A V2U lacks these; enabling them by rights alone would undo the V2U mode.
    if (in.deviceKind == DeviceV2U)
        for (int id : V2UMissingCommands())
            if (auto it = out.find(id); it != out.end()) it->second = false;
}

void RecorderDeviceFamily::AddControlStates(const ControlInputs& in, ControlStates& out) const {
    AddRecorderKindStates(in, out);
}

void RecorderDeviceFamily::OnSessionReset() { m_Session.ResetSession(); }

void RegisterRecorderFamily(FamilyRegistry& registry) {
    registry.Register({"recorder", [](FamilyContext& context) -> std::unique_ptr<DeviceFamily> {
                           // Without a recorder window there is no session to bind to, so the
                           // caller must be ready for a null family.
                           if (!context.recorderWindow) return nullptr;
                           return std::make_unique<RecorderDeviceFamily>(context.link, context.recorderWindow->Recorder());
                       }});
}

}  // namespace recorder
