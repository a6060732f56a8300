/*
 * Feeds hand-built ControlInputs to ComputeControlStates and checks, command id by command id,
 * whether the resulting map enables or greys it. Most tests start from IdleRecorder, the others
 * from default inputs that stand for no session; they then set a few fields and compute the map
 * anew. Nothing is shared between the tests, so they can run in any order. IsRightAllowed, the bit
 * test for restrictions, is also checked by itself.
 */
#include "recorder/app/ControlStateMap.h"

#include <gtest/gtest.h>

#include <optional>

namespace {

using namespace recorder;

// An id the map does not hold gives nullopt, which equals neither true nor false. A command
// dropped from the map therefore fails both kinds of expectation instead of passing for a greyed
// one.
std::optional<bool> StateOf(const ControlStates& s, int id) {
    auto it = s.find(id);
    if (it == s.end()) return std::nullopt;
    return it->second;
}

// Fields not set here keep their ControlInputs defaults, so a test names just what differs from an
// idle recorder.
ControlInputs IdleRecorder() {
    ControlInputs in;
    in.sessionEstablished = in.identified = true;
    in.deviceKind = DeviceV3Plus;
    in.rowSelected = true;
    return in;
}

TEST(ControlStateMapTest, IsActionAllowedOnlyRefusesSetBitsWhileActive) {
    EXPECT_TRUE(IsRightAllowed(false, 0xFFFFFFFF, RightsDownload));
    EXPECT_TRUE(IsRightAllowed(true, RightsErase, RightsDownload));
    EXPECT_FALSE(IsRightAllowed(true, RightsDownload, RightsDownload));
    // One refused bit is enough: the mask holds RightsErase alone, yet the request for both rights
    // fails.
    EXPECT_FALSE(IsRightAllowed(true, RightsErase, RightsDownload | RightsErase));
    EXPECT_TRUE(IsRightAllowed(true, 0, 0x7FF));
}

TEST(ControlStateMapTest, IdleIdentifiedRecorderEnablesItsCommands) {
    const ControlStates s = ComputeControlStates(IdleRecorder());
    for (int id : {1002, 1015, 1144, 1004, 1014, 1132, 1020, 1073, 1055, 57601, 32775, 32778, 32771, 32808, 32803,
                   32811, 32781, 32782, 32783, 32777, 32785, 32779, 32809, 32787, 32816, 32817, 32818})
        EXPECT_EQ(StateOf(s, id), true) << id;
    // 1009 becomes available while recording, and the other three with testMode and voxSupported
    // set; an idle recorder has none of these.
    for (int id : {1009, 32815, 32821, 32822}) EXPECT_EQ(StateOf(s, id), false) << id;
}

TEST(ControlStateMapTest, RestrictionsGreyTheirCommandsWhateverIsSelected) {
    // Each row pairs one bit with the ids it greys. An id listed here must be enabled for the idle
    // recorder, because the loop also expects it to be true once the lock is off.
    const struct { uint32_t bit; std::vector<int> ids; } cases[] = {
        {RightsDownload, {1020, 1073, 32808}},
        {RightsErase, {1002, 32809, 32787}},
        {RightsOptions, {32771}},
        {RightsApplyProfile, {1055, 1144}},
        {RightsLedMode, {32816, 32817, 32818}},
        {RightsTimeSync, {32777}},
        {RightsTimerProgram, {32785}},
        {RightsDevicePin, {32779}},
        {RightsProfiles, {32803}},
    };
    for (const auto& c : cases) {
        ControlInputs in = IdleRecorder();
        in.lockActive = true;
        in.restrictions = c.bit;
        const ControlStates s = ComputeControlStates(in);
        for (int id : c.ids) EXPECT_EQ(StateOf(s, id), false) << c.bit << " " << id;
        // 1004 is in no row, so it shows that a single restriction does not grey everything.
        EXPECT_EQ(StateOf(s, 1004), true) << c.bit;
        in.lockActive = false;  // the bits alone refuse nothing
        const ControlStates open = ComputeControlStates(in);
        for (int id : c.ids) EXPECT_EQ(StateOf(open, id), true) << c.bit << " " << id;
    }
}

TEST(ControlStateMapTest, NoSelectionOrACancelInProgressGreysTheDownload) {
    ControlInputs in = IdleRecorder();
    in.rowSelected = false;
    EXPECT_EQ(StateOf(ComputeControlStates(in), 1020), false);
    EXPECT_EQ(StateOf(ComputeControlStates(in), 32808), false);
    // The selection is restored so that the cancel alone accounts for the greyed 1020.
    in.rowSelected = in.cancelInProgress = true;
    EXPECT_EQ(StateOf(ComputeControlStates(in), 1020), false);
}

TEST(ControlStateMapTest, BusySessionLeavesOnlyTheWayToStop) {
    ControlInputs in = IdleRecorder();
    in.busy = in.downloadRunning = true;
    ControlStates s = ComputeControlStates(in);
    EXPECT_EQ(StateOf(s, 1020), true);
    for (int id : {1009, 1004, 1002, 1132, 1055, 57601, 32771, 32808, 32811, 32816})
        EXPECT_EQ(StateOf(s, id), false) << id;

    // busy stays set: the one command left for stopping moves from 1020 to 1009.
    in.downloadRunning = false;
    in.recording = true;
    s = ComputeControlStates(in);
    EXPECT_EQ(StateOf(s, 1009), true);
    EXPECT_EQ(StateOf(s, 1020), false);
}

TEST(ControlStateMapTest, ConversionGreysTheFileCommandsAndLockedRecorderItsButtons) {
    ControlInputs in = IdleRecorder();
    in.converting = true;
    ControlStates s = ComputeControlStates(in);
    for (int id : {57601, 32775, 32778}) EXPECT_EQ(StateOf(s, id), false) << id;
    // Cleared first, so that what follows is due to the lock alone.
    in.converting = false;
    in.recorderLocked = true;
    s = ComputeControlStates(in);
    for (int id : {1002, 1144, 1015, 1014, 1132, 1020, 1004, 1009, 1073}) EXPECT_EQ(StateOf(s, id), false) << id;
    EXPECT_EQ(StateOf(s, 32811), true);
}

TEST(ControlStateMapTest, TestModeAndVoxSupport) {
    ControlInputs in = IdleRecorder();
    in.testMode = in.voxSupported = true;
    const ControlStates s = ComputeControlStates(in);
    for (int id : {32815, 32821, 32822}) EXPECT_EQ(StateOf(s, id), true) << id;
}

TEST(ControlStateMapTest, NoSessionLeavesTheConfigurationAndTheLocalFile) {
    ControlInputs in;
    const ControlStates s = ComputeControlStates(in);
    for (int id : {1002, 1015, 1144, 1020, 1004, 1009, 32808, 32815, 32811, 32816})
        EXPECT_EQ(StateOf(s, id), false) << id;
    EXPECT_EQ(StateOf(s, 32771), true);
    EXPECT_EQ(StateOf(s, 1055), true);
    EXPECT_EQ(StateOf(s, 1073), false);
    // An open local file is enough to enable 1073 without a session, but the download restriction
    // below still greys it.
    in.localFileOpen = true;
    EXPECT_EQ(StateOf(ComputeControlStates(in), 1073), true);
    in.lockActive = true;
    in.restrictions = RightsDownload;
    EXPECT_EQ(StateOf(ComputeControlStates(in), 1073), false);
}

// A download greys the file commands; when its link is lost and no recorder
// answers, they need none and are free again (unless a conversion runs).
TEST(ControlStateMapTest, TheFileCommandsComeBackWithoutASession) {
    ControlInputs in = IdleRecorder();
    in.busy = in.downloadRunning = true;
    for (int id : {57601, 32775, 32778}) EXPECT_EQ(StateOf(ComputeControlStates(in), id), false) << id;
    // Fresh inputs rather than a changed copy: the session, busy and downloadRunning are all gone
    // together.
    ControlInputs lost;
    for (int id : {57601, 32775, 32778}) EXPECT_EQ(StateOf(ComputeControlStates(lost), id), true) << id;
    lost.converting = true;
    for (int id : {57601, 32775, 32778}) EXPECT_EQ(StateOf(ComputeControlStates(lost), id), false) << id;
}

}  // namespace
