/*
 * Describes the T2 transmitter to the recorder's device registry: the kind it serves, its
 * Integrations entry with the user right that goes with it, and the answer texts routed to it. The
 * same traits feed the state of the menu entry, so a change in Traits reaches both.
 */
#include "integrations/t2/T2Family.h"

#include "common/UserRights.h"
#include "recorder/app/DeviceKind.h"

namespace integrations {

namespace {

constexpr int kIntegrationsEntry = 32819;
constexpr uint32_t kIdsTransmitterFound = 37973;

// The reply kinds of the T2's lines.
enum T2Reply { TransmitPower = 0, Scrambling = 1, Frequency = 2, Range = 3 };

}  // namespace

bool T2Family::Serves(int deviceKind) const { return deviceKind == DeviceT2; }

// The kind is ignored, because Serves accepts DeviceT2 alone.
recorder::KindTraits T2Family::Traits(int) const {
    recorder::KindTraits t;
    t.integrationsCommand = kIntegrationsEntry;
    t.integrationsRight = RightsTransmitter;
    t.identifiedLogId = kIdsTransmitterFound;
    return t;
}

// Built on the first call and kept from then on, so the returned reference stays valid.
const std::vector<recorder::FamilyRoute>& T2Family::Routes() const {
    static const std::vector<recorder::FamilyRoute> routes = {
        {"$T2,ACK,TX,", TransmitPower, 0},   {"$T2,ACK,SCR,", Scrambling, 0}, {"$T2,NAK,SCR", Scrambling, 0},
        {"$T2,ACK,FRQ,", Frequency, 0},      {"$T2,ACK,RANGE,", Range, 0},    {"$T2,NAK,FRQ,", Frequency, 0},
    };
    return routes;
}

// The T2 dialog parses its replies once it is built.
void T2Family::OnRoute(const recorder::FamilyRoute&, const std::string&) {}

void T2Family::AddControlStates(const recorder::ControlInputs& in, recorder::ControlStates& out) const {
    recorder::AddIntegrationsEntryState(in, DeviceT2, Traits(DeviceT2), out);
}

}  // namespace integrations

namespace recorder {
// The context is not used, as the family keeps no link or window of its own.
void RegisterT2Family(FamilyRegistry& registry) {
    registry.Register({"t2", [](FamilyContext&) -> std::unique_ptr<DeviceFamily> {
                           return std::make_unique<integrations::T2Family>();
                       }});
}
}  // namespace recorder
