#pragma once
// The T2 transmitter in the registry: its kind, its Integrations entry and
// its rows of the reply table. The T2 is found by the recorder dialect's
// PONG and runs on the main window's transmitter queue.
#include "recorder/app/FamilyRegistry.h"

namespace integrations {

class T2Family : public recorder::DeviceFamily {
public:
    std::string_view Name() const override { return "t2"; }
    bool Serves(int deviceKind) const override;
    recorder::KindTraits Traits(int deviceKind) const override;
    const std::vector<recorder::FamilyRoute>& Routes() const override;
    void OnRoute(const recorder::FamilyRoute& route, const std::string& line) override;
    void AddControlStates(const recorder::ControlInputs& in, recorder::ControlStates& out) const override;
};

}  // namespace integrations
