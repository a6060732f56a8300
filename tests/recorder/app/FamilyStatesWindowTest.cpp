// The device families' part of the main window's control states: each
// family's Integrations entry, the PX1 unit's offline work and the
// commands a V2U lacks, as the registry's families give them.
#include <gtest/gtest.h>

#include <optional>

#include "common/UserRights.h"
#include "recorder/app/ControlStateMap.h"
#include "recorder/app/FamilyRegistry.h"
#include "recorder/app/LinkSession.h"
#include "recorder/dialect/RecorderDeviceFamily.h"

namespace {

using namespace recorder;

// Stands in for the main window so that a LinkSession can exist without one. It reports no work in
// progress, so the busy states in these tests come from ControlInputs alone.
class QuietHost : public LinkSessionHost {
public:
    void AppendToCommsLog(const std::string&) override {}
    void SetStatusText(const std::string&) override {}
    void UpdateControls() override {}
    bool IsBusy() override { return false; }
    bool IsDownloadRunning() override { return false; }
    void OnSessionReset() override {}
    void ShowIntegrationsEntry(int) override {}
    void OnUnitIdentified() override {}
    void EndProgram(const std::string&) override {}
    void OnLinkLost(bool) override {}
};

class FamilyStatesTest : public ::testing::Test {
protected:
    void SetUp() override {
        FamilyContext context{link, nullptr, nullptr};
        // Makes the device families from the global registry, which the test environment fills
        // before the first test runs.
        link.Families().Make(Families(), context);
    }
    ControlStates States(const ControlInputs& in) {
        // The three passes write into one map: the general states first, then what the families
        // add, then the recorder kind's share.
        ControlStates s = ComputeControlStates(in);
        link.Families().AddControlStates(in, s);
        AddRecorderKindStates(in, s);
        return s;
    }
    // Tells an id the map lacks from a greyed one. An empty optional equals neither true nor
    // false, so a missing entry fails both expectations.
    static std::optional<bool> StateOf(const ControlStates& s, int id) {
        auto it = s.find(id);
        if (it == s.end()) return std::nullopt;
        return it->second;
    }
    static ControlInputs IdleRecorder() {
        ControlInputs in;
        in.sessionEstablished = in.identified = true;
        in.deviceKind = DeviceV3Plus;
        in.rowSelected = true;
        return in;
    }

    // Must stay declared before link, which is constructed with a reference to it.
    QuietHost host;
    LinkSession link{host};
};

TEST_F(FamilyStatesTest, IntegrationsEntryFollowsTheKind) {
    const struct { int kind; int entry; } kinds[] = {
        {DeviceT2, 32819}, {DeviceV3C, 32823}, {DeviceW2P, 32829}, {DeviceQ1, 32830}, {DeviceSnF, 32772},
        {DeviceV5RF, 32831}, {DeviceQ2, 32840}, {DevicePX1, 32841},
    };
    const int all[] = {32819, 32823, 32829, 32830, 32772, 32831, 32840, 32841};
    for (const auto& k : kinds) {
        ControlInputs in = IdleRecorder();
        in.deviceKind = k.kind;
        const ControlStates s = States(in);
        // Exactly one of the eight entries may be on: for DeviceQ1, 32830 is true and the other
        // seven are present and false.
        for (int id : all) EXPECT_EQ(StateOf(s, id), id == k.entry) << k.kind << " " << id;
        EXPECT_EQ(link.Families().Traits(k.kind).integrationsCommand, k.entry);
    }
    EXPECT_EQ(link.Families().Traits(DeviceV3Plus).integrationsCommand, 0);
    const ControlStates recorder = States(IdleRecorder());
    for (int id : all) EXPECT_EQ(StateOf(recorder, id), false) << id;
    EXPECT_EQ(StateOf(recorder, 32849), false);

    // A matching kind is not enough: with the lock active and the transmitter right restricted,
    // the T2's own entry goes grey.
    ControlInputs t2 = IdleRecorder();
    t2.deviceKind = DeviceT2;
    t2.lockActive = true;
    t2.restrictions = RightsTransmitter;
    EXPECT_EQ(StateOf(States(t2), 32819), false);
}

TEST_F(FamilyStatesTest, BusySessionGreysEveryEntryAndTheOfflineWork) {
    ControlInputs in = IdleRecorder();
    in.busy = in.downloadRunning = true;
    // Q1, PX1 and T2 each have an entry that an idle session enables, so the false results here
    // come from the busy flags.
    for (int kind : {DeviceQ1, DevicePX1, DeviceT2}) {
        in.deviceKind = kind;
        const ControlStates s = States(in);
        for (int id : {32819, 32823, 32829, 32830, 32831, 32840, 32841, 32849}) EXPECT_EQ(StateOf(s, id), false) << id;
    }
}

TEST_F(FamilyStatesTest, NoSessionOffersThePX1OrItsOfflineWork) {
    ControlInputs in;
    in.deviceKind = DevicePX1;
    ControlStates s = States(in);
    // Without a session the PX1 entry and the offline work exclude each other: the PX1 kind gives
    // the first, the other kinds tried give the second.
    EXPECT_EQ(StateOf(s, 32841), true);
    EXPECT_EQ(StateOf(s, 32849), false);
    for (int kind : {DeviceNone, DeviceV3Plus, DeviceSnF, DeviceQ1}) {
        in.deviceKind = kind;
        s = States(in);
        EXPECT_EQ(StateOf(s, 32841), false) << kind;
        EXPECT_EQ(StateOf(s, 32849), true) << kind;
        // The SnF entry needs no session, while Q1's 32830 below stays grey even for its own kind.
        EXPECT_EQ(StateOf(s, 32772), kind == DeviceSnF) << kind;
        for (int id : {32819, 32830}) EXPECT_EQ(StateOf(s, id), false) << id;
    }
}

TEST_F(FamilyStatesTest, V2UKeepsTheCommandsItLacksGreyed) {
    ControlInputs in = IdleRecorder();
    in.deviceKind = DeviceV2U;
    const ControlStates s = States(in);
    for (int id : {32803, 32785, 32779}) EXPECT_EQ(StateOf(s, id), false) << id;
    // A command the V2U does have stays enabled, so the greying above is not that of a dead
    // session.
    EXPECT_EQ(StateOf(s, 32777), true);
}

}  // namespace
