#pragma once
// The recorder family in the registry: the "$V2," reply table bound to the
// recorder session, the recorders' kinds and the commands a V2U lacks.
#include "recorder/app/FamilyRegistry.h"
#include "recorder/dialect/RecorderSession.h"

namespace recorder {

// The main window as the recorder family's window: it owns the session.
class RecorderWindow {
public:
    virtual ~RecorderWindow() = default;
    virtual RecorderSession& Recorder() = 0;
};

class RecorderDeviceFamily : public DeviceFamily {
public:
    RecorderDeviceFamily(LinkSession& link, RecorderSession& session);
    ~RecorderDeviceFamily() override;

    std::string_view Name() const override { return "recorder"; }
    bool Serves(int deviceKind) const override { return IsRecorderKind(deviceKind); }
    KindTraits Traits(int deviceKind) const override;
    const std::vector<FamilyRoute>& Routes() const override;
    void OnRoute(const FamilyRoute& route, const std::string& line) override;
    void AddControlStates(const ControlInputs& in, ControlStates& out) const override;
    void OnSessionReset() override;

private:
    LinkSession& m_Link;
    RecorderSession& m_Session;
};

// The recorder kinds' rule on the main window's commands: a V2U lacks some.
void AddRecorderKindStates(const ControlInputs& in, ControlStates& out);

void RegisterRecorderFamily(FamilyRegistry& registry);

}  // namespace recorder
