/*
 * Tests the list of script slots and the handshake that sends a script into one of them. The slot
 * list is first fed parsed reply fields by hand. ScriptLink then joins both to a simulated
 * receiver: lines sent go into the simulator, its output is cut into lines, and the router hands
 * each to the slot list or to the handshake. Time is virtual, so delays and timeouts pass only
 * when a test calls Run. A finished send reaches the slot list through ApplySendResult or a new
 * listing.
 */
#include "storeforward/scripts/ScriptSendHandshake.h"
#include "storeforward/scripts/ScriptSlotList.h"

#include <gtest/gtest.h>

#include "platform/VirtualClock.h"
#include "storeforward/receiver/SnfReplyRouter.h"
#include "tests/sim/snf/SnfReceiverSim.h"

namespace {

using scripts::ScriptSlotInfo;
using scripts::ScriptSlotList;
using snf::ScriptExecState;

TEST(ScriptSlotListTest, ListingCountsTheFreeSlotsAndDropsBadAddresses) {
    ScriptSlotList slots;
    // The second argument is the stage of the listing: 0 opens it with the slot count, 1 carries
    // one slot, 2 ends it. The result is 1 while the listing goes on and 0 at its end.
    EXPECT_EQ(slots.OnScriptList({"4"}, 0), 1);
    EXPECT_EQ(slots.OnScriptList({"0", "NOT_EXEC", "10.0.0.1", "00:11:22:33:44:55"}, 1), 1);
    slots.OnScriptList({"1", "EMPTY", "0.0.0.0", "00:00:00:00:00:00"}, 1);
    slots.OnScriptList({"2", "FULL_EXEC", "10.0.0.3", "00:11:22:33:44:57"}, 1);
    slots.OnScriptList({"3", "WEIRD", "10.0.0.4", "00:11:22:33:44:58"}, 1);
    // 300 does not fit in a byte, the next row's MAC uses dashes instead of colons, and the last
    // row has no MAC at all. Only the four rows before them are kept.
    slots.OnScriptList({"4", "EMPTY", "10.0.0.300", "00:11:22:33:44:59"}, 1);  // dropped
    slots.OnScriptList({"5", "EMPTY", "10.0.0.5", "00-11-22-33-44-5A"}, 1);    // dropped
    slots.OnScriptList({"6", "EMPTY", "10.0.0.6"}, 1);                         // dropped
    EXPECT_EQ(slots.OnScriptList({}, 2), 0);
    ASSERT_EQ(slots.Slots().size(), 4u);
    // Four slots are announced and three of the kept rows are not EMPTY, which leaves one. The row
    // with the unknown state WEIRD counts as in use.
    EXPECT_EQ(slots.FreeSlots(), 1);
    // Labels count from 1 while the receiver counts from 0.
    EXPECT_EQ(ScriptSlotList::SlotLabel(slots.Slots()[0]), "Script Slot 1");
    EXPECT_EQ(ScriptSlotList::SlotLabel(slots.Slots()[3]), "Script Slot 4");
    EXPECT_EQ(ScriptSlotList::StateText(slots.Slots()[3]), "Unknown");
    EXPECT_EQ(ScriptSlotList::IpText(slots.Slots()[2]), "10.0.0.3");
    EXPECT_EQ(ScriptSlotList::MacText(slots.Slots()[2]), "00:11:22:33:44:57");
}

TEST(ScriptSlotListTest, ACountBelowTheUsedSlotsShowsNoneAndABadCountStillClears) {
    ScriptSlotList slots;
    slots.OnScriptList({"1"}, 0);
    slots.OnScriptList({"0", "NOT_EXEC", "10.0.0.1", "00:11:22:33:44:55"}, 1);
    slots.OnScriptList({"1", "PART_EXEC", "10.0.0.1", "00:11:22:33:44:55"}, 1);
    // One slot is announced but two are in use. The difference would be -1, and the free count
    // must stop at 0.
    slots.OnScriptList({}, 2);
    EXPECT_EQ(slots.FreeSlots(), 0);
    slots.OnScriptList({"lots"}, 0);
    EXPECT_TRUE(slots.Slots().empty()) << "a second listing does not add to the first";
    // Rows are still taken after a count that could not be read.
    slots.OnScriptList({"0", "EMPTY", "10.0.0.1", "00:11:22:33:44:55"}, 1);
    slots.OnScriptList({}, 2);
    EXPECT_EQ(slots.Slots().size(), 1u);
}

TEST(ScriptSlotListTest, AListingIsUnderWayFromItsStartToItsEnd) {
    ScriptSlotList slots;
    EXPECT_FALSE(slots.Listing());
    slots.OnScriptList({"2"}, 0);
    EXPECT_TRUE(slots.Listing());
    slots.OnScriptList({"0", "NOT_EXEC", "10.0.0.1", "00:11:22:33:44:55"}, 1);
    EXPECT_TRUE(slots.Listing());
    // Listings counts finished listings only, so it stays 0 until the end line arrives.
    EXPECT_EQ(slots.Listings(), 0u);
    slots.OnScriptList({}, 2);
    EXPECT_FALSE(slots.Listing());
    EXPECT_EQ(slots.Listings(), 1u);
    slots.OnScriptList({"2"}, 0);
    slots.Clear();
    EXPECT_FALSE(slots.Listing()) << "a reading that starts again ends the listing";
    EXPECT_EQ(slots.Listings(), 1u);
}

TEST(ScriptSlotListTest, ResetDeleteAndASentScriptChangeTheirSlotOnly) {
    ScriptSlotList slots;
    slots.OnScriptList({"3"}, 0);
    for (const char* n : {"0", "1", "2"})
        slots.OnScriptList({n, "FULL_EXEC", "10.0.0.1", "00:11:22:33:44:55"}, 1);
    slots.OnScriptList({}, 2);
    EXPECT_EQ(slots.OnScriptReset({"1"}), 0);
    EXPECT_EQ(slots.Slots()[1].state, ScriptExecState::NotExecuted);
    EXPECT_EQ(slots.OnScriptDelete({"2"}), 0);
    EXPECT_EQ(slots.Slots()[2].state, ScriptExecState::Empty);
    // Slot 7 is not listed and "x" is no number. If "x" were read as 0, slot 0 would turn Empty,
    // which the next check would catch.
    slots.OnScriptReset({"7"});
    slots.OnScriptDelete({"x"});
    EXPECT_EQ(slots.Slots()[0].state, ScriptExecState::FullyExecuted);
    const ScriptSlotInfo sent{2, ScriptExecState::NotExecuted, {192, 168, 0, 9}, {1, 2, 3, 4, 5, 6}};
    EXPECT_TRUE(slots.ApplySendResult(sent));
    EXPECT_EQ(slots.Slots()[2], sent);
    // A result for a slot that is not listed is refused and adds no row.
    EXPECT_FALSE(slots.ApplySendResult({9, ScriptExecState::NotExecuted, {}, {}}));
    EXPECT_EQ(slots.Slots().size(), 3u);
}

// The scripts page and the wizard's send page against the simulated receiver.
class ScriptLink : public snf::SnfReplyHandlers, public scripts::ScriptSendHost {
public:
    explicit ScriptLink(sim::SnfReceiverSimConfig config = {}) : sim(std::move(config)) { platform::SetClock(&clock); }
    ~ScriptLink() override {
        // The send is stopped while the virtual clock is still installed. The clock member is
        // declared before send, so it is also destroyed after it.
        send.Stop();
        platform::SetClock(nullptr);
    }

    void Pump() {
        // An unfinished line stays in buffer until a later call brings its CR LF. Output is taken
        // once per call, so a reply to something sent while routing waits for the next Pump.
        buffer += sim.TakeOutput();
        for (size_t end; (end = buffer.find("\r\n")) != std::string::npos;) {
            const std::string line = buffer.substr(0, end);
            buffer.erase(0, end + 2);
            router.Route(line);
        }
    }
    void Run(uint64_t ms) {
        Pump();
        clock.Advance(ms, [this] { Pump(); });
    }
    void List() {
        SendLine("$KSC,,SCRIPT,LST\r\n");
        Run(1);
    }

    bool SendLine(const std::string& line) override {
        // Feeds the simulator without reading its answer, so a handler that sends from within
        // Route is not entered again from here.
        sent.push_back(line);
        sim.Feed(line);
        return true;
    }
    void StepChanged(int step) override { steps.push_back(step); }

    void SetSerial(const std::string&) override {}
    int OnScriptList(const snf::Fields& f, int m) override { return slots.OnScriptList(f, m); }
    int OnScriptReset(const snf::Fields& f) override { return slots.OnScriptReset(f); }
    int OnScriptDelete(const snf::Fields& f) override { return slots.OnScriptDelete(f); }
    // Save replies go to the handshake and not to the slot list, which therefore stays unchanged
    // until the test applies the result.
    int OnScriptSave(const snf::Fields& f) override { return send.OnScriptReply(f); }
    int OnLogPrint(const snf::Fields&, int) override { return 0; }
    int OnLogDelete(const snf::Fields&) override { return 0; }
    int OnRecordingList(const snf::Fields&, int) override { return 0; }
    int OnVersion(const snf::Fields&) override { return 0; }
    int OnFreeMemory(const snf::Fields&) override { return 0; }
    int OnErase(const snf::Fields&, int) override { return 0; }
    int OnDownload(const snf::Fields&, int) override { return 0; }

    platform::VirtualClock clock;
    sim::SnfReceiverSim sim;
    ScriptSlotList slots;
    scripts::ScriptSendHandshake send{*this};
    snf::SnfReplyRouter router{*this};
    std::string buffer;
    std::vector<std::string> sent;
    std::vector<int> steps;
};

scripts::CScriptTokenCollection SampleScript() {
    scripts::CScriptTokenCollection body;
    body.AddCommand(scripts::CScriptTokenCollection::ST_DOWNLOAD_ALL);
    body.AddProgramTimer(0, DateTime(2024, 6, 1, 8, 0, 0), 3600);
    body.AddRecorderTimerMode(true);
    scripts::CScriptTokenCollection script;
    script.AddFramed(body);
    return script;
}

TEST(ScriptSendHandshakeTest, AScriptGoesIntoAFreeSlotListsAndIsDeleted) {
    ScriptLink link;
    // A line nobody asked for comes ahead of the listing, and all four slots must still get
    // through.
    link.sim.SendUnsolicited("$KSM,SNF-0042,DEVICE,SNF");
    link.List();
    ASSERT_EQ(link.slots.Slots().size(), 4u);
    EXPECT_EQ(link.slots.FreeSlots(), 4);
    // Drops the list request, so that the later comparison sees only what the handshake sent.
    link.sent.clear();

    const IPv4Bytes ip{192, 168, 7, 9};
    const MacBytes mac{0x00, 0x1A, 0x2B, 0x3C, 0x4D, 0x5E};
    link.send.Start(SampleScript(), ip, mac);
    // Steps as these tests show them: 0 waits 50 ms before sending, 1 has sent the save command, 2
    // has been given a slot and sent the script, 3 is success and 4 is failure.
    EXPECT_EQ(link.send.Step(), 0);
    link.Run(49);
    EXPECT_TRUE(link.sent.empty());
    link.Run(1);
    // Gives the link another Pump for replies to what was sent during the last one.
    link.Run(1);
    EXPECT_EQ(link.steps, (std::vector<int>{0, 1, 2, 3}));
    EXPECT_EQ(link.sent, (std::vector<std::string>{"$KSC,,SCRIPT,SAV,,192.168.7.9,00:1A:2B:3C:4D:5E\r\n",
                                                    SampleScript().Encode() + "\r\n"}));
    ASSERT_TRUE(link.send.Succeeded());
    EXPECT_EQ(link.send.StatusText(), "Done!");
    EXPECT_EQ(link.send.Result().slot, 0);
    EXPECT_EQ(link.sim.Slots()[0].script, SampleScript().Encode());
    EXPECT_TRUE(link.slots.ApplySendResult(link.send.Result()));
    EXPECT_EQ(ScriptSlotList::StateText(link.slots.Slots()[0]), "Not Executed");
    EXPECT_EQ(ScriptSlotList::IpText(link.slots.Slots()[0]), "192.168.7.9");

    link.List();
    // The new listing comes from the simulator, so this shows that the receiver itself holds the
    // script, not just the applied result.
    EXPECT_EQ(link.slots.FreeSlots(), 3);
    EXPECT_EQ(link.slots.Slots()[0].mac, mac);
    link.SendLine(snf::SnfScriptDeleteLine(0));
    link.Run(1);
    EXPECT_EQ(link.slots.Slots()[0].state, ScriptExecState::Empty);
    EXPECT_TRUE(link.sim.Slots()[0].script.empty());
}

TEST(ScriptSendHandshakeTest, RepliesOutOfStepAreIgnoredAndFailuresEndTheSend) {
    {
        // Each case has its own scope because a link installs its clock globally and removes it
        // when destroyed. Two links alive at once would disturb each other.
        ScriptLink link;
        link.sim.SetScriptFaults({.silent = true, .neverEnd = false, .endWith = std::nullopt});
        link.send.Start(SampleScript(), {10, 0, 0, 1}, {1, 2, 3, 4, 5, 6});
        link.Run(50);
        ASSERT_EQ(link.send.Step(), 1);
        link.send.OnScriptReply({"END"});
        EXPECT_EQ(link.send.Step(), 1) << "END before the slot is no success";
        link.Run(10000);
        EXPECT_EQ(link.send.Step(), 4);
        EXPECT_EQ(link.send.StatusText(), "The receiver did not answer.");
        EXPECT_FALSE(link.send.Succeeded());
    }
    {
        ScriptLink link;
        link.sim.SetScriptFaults({.silent = false, .neverEnd = true, .endWith = std::nullopt});
        link.send.Start(SampleScript(), {10, 0, 0, 1}, {1, 2, 3, 4, 5, 6});
        link.Run(51);
        ASSERT_EQ(link.send.Step(), 2);
        link.send.OnScriptReply({"3", "10.0.0.1", "01:02:03:04:05:06"});
        // The two lines are the save command and the script. A third would mean that the repeated
        // slot reply had sent the script again.
        EXPECT_EQ(link.sent.size(), 2u) << "a second slot does not send the script again";
        link.Run(10000);
        EXPECT_EQ(link.send.Step(), 4);
    }
    for (const char* word : {"SCRIPT_ERROR", "TIMEOUT_ERROR"}) {
        ScriptLink link;
        // The simulator closes the send with this word in place of END, so the failure comes at
        // once and not after a timeout.
        link.sim.SetScriptFaults({.silent = false, .neverEnd = false, .endWith = std::string(word)});
        link.send.Start(SampleScript(), {10, 0, 0, 1}, {1, 2, 3, 4, 5, 6});
        link.Run(51);
        EXPECT_EQ(link.send.Step(), 4) << word;
        EXPECT_EQ(link.send.StatusText(), std::string(word) == "SCRIPT_ERROR"
                                              ? "Receiver failed to process script."
                                              : "Receiver timed out waiting for script.");
    }
}

}  // namespace
