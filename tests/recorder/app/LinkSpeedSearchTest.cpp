/*
 * Checks the rules that choose a link speed: which host speed each search step tries for a link
 * code, what the status shows meanwhile, which speed the recorder is given, and where a step down
 * leads. A search object counts its own steps, so the result of Step depends on the calls before
 * it, and tests make a fresh object where they need a fresh start. RecorderSpeedFor and
 * StepDownSpeed are free functions that get all they need as arguments. No link is opened.
 */
#include "recorder/app/LinkSpeedSearch.h"

#include <gtest/gtest.h>

#include <vector>

namespace {

using recorder::LinkSpeedSearch;
using recorder::SearchStatus;

// Runs one fresh search for the given number of steps. A step that sets no speed is written as 0,
// so it can be told from one that sets 115200 again.
std::vector<uint32_t> Speeds(int code, bool virtualCom, bool commsOverride, int steps) {
    LinkSpeedSearch search;
    std::vector<uint32_t> out;
    for (int i = 0; i < steps; ++i) out.push_back(search.Step(code, virtualCom, commsOverride).baud.value_or(0));
    return out;
}

TEST(LinkSpeedSearchTest, HostSpeedsCycleByLink) {
    using V = std::vector<uint32_t>;
    // 115200 comes back at every third step, so a recorder at that speed is found soon whatever
    // faster speeds are being tried in between.
    EXPECT_EQ(Speeds(1000, false, false, 7), (V{115200, 1000000, 1500000, 115200, 2000000, 3000000, 115200}));
    EXPECT_EQ(Speeds(2000, false, false, 6), (V{115200, 1000000, 3000000, 115200, 1000000, 3000000}));
    EXPECT_EQ(Speeds(3000, false, false, 6), (V(6, 115200)));
    EXPECT_EQ(Speeds(4000, false, false, 6), (V{115200, 300000, 115200, 750000, 115200, 1500000}));
    // Alternating steps: 115200 first, then 460800, and so on.
    EXPECT_EQ(Speeds(5000, false, false, 6), (V{0, 115200, 0, 460800, 0, 115200}));
    // The virtual flag gives a COM code the alternating pattern of code 5000. Without the flag the
    // same code never changes speed, and 8005 does not even with it.
    EXPECT_EQ(Speeds(7, true, false, 6), (V{0, 115200, 0, 460800, 0, 115200}));
    EXPECT_EQ(Speeds(7, false, false, 6), (V(6, 0)));
    EXPECT_EQ(Speeds(8005, true, false, 6), (V(6, 0)));
    EXPECT_EQ(Speeds(0, false, false, 3), (V(3, 0)));
}

TEST(LinkSpeedSearchTest, OverrideOnlyShowsTheDots) {
    LinkSpeedSearch search;
    // The dots start over after three, and each text is filled up to eight characters.
    const char* dots[] = {".       ", "..      ", "...     ", ".       ", "..      ", "...     ", ".       "};
    for (const char* d : dots) {
        const auto step = search.Step(1000, false, true);
        EXPECT_FALSE(step.baud.has_value());
        EXPECT_EQ(step.dots, d);
        EXPECT_EQ(step.status, SearchStatus::Family);
    }
}

TEST(LinkSpeedSearchTest, StatusByCodeAndUnknownCodesRestartTheSearch) {
    const struct {
        int code;
        SearchStatus status;
    } cases[] = {{1, SearchStatus::Family},     {256, SearchStatus::Family},   {257, SearchStatus::NotConnected},
                 {300, SearchStatus::NotConnected}, {1000, SearchStatus::Family}, {3000, SearchStatus::QuickUSB},
                 {5000, SearchStatus::Family},  {8001, SearchStatus::Family},  {8256, SearchStatus::NotConnected},
                 {0, SearchStatus::NotConnected}};
    for (const auto& c : cases) {
        LinkSpeedSearch search;
        EXPECT_EQ(search.Step(c.code, false, false).status, c.status) << c.code;
    }
    LinkSpeedSearch search;
    // A code that belongs to no link puts the step back to 0, so the display stays at one dot
    // however often it is called.
    for (int i = 0; i < 4; ++i) {
        EXPECT_EQ(search.Step(300, false, false).dots, ".       ");
        EXPECT_EQ(search.NextStep(), 0);
    }
}

TEST(LinkSpeedSearchTest, OnlyTheFirstUnansweredPingOfTheRunIsPingedAgain) {
    LinkSpeedSearch search;
    EXPECT_TRUE(search.TakeFirstUnansweredPing());
    EXPECT_FALSE(search.TakeFirstUnansweredPing());
    EXPECT_FALSE(search.TakeFirstUnansweredPing());
}

TEST(LinkSpeedSearchTest, RecorderSpeedByLink) {
    EXPECT_EQ(recorder::RecorderSpeedFor(1000, 2000000, false, false), 2000000u);
    EXPECT_EQ(recorder::RecorderSpeedFor(4000, 750000, false, false), 750000u);
    // At 3000000 the third argument decides for code 2000: true keeps that speed, false gives
    // 1000000. For a COM code such as 3 it is the fourth argument that decides whether there is a
    // speed at all.
    EXPECT_EQ(recorder::RecorderSpeedFor(2000, 3000000, true, false), 3000000u);
    EXPECT_EQ(recorder::RecorderSpeedFor(2000, 3000000, false, false), 1000000u);
    EXPECT_EQ(recorder::RecorderSpeedFor(5000, 115200, false, false), 460800u);
    EXPECT_EQ(recorder::RecorderSpeedFor(3, 115200, false, true), 460800u);
    EXPECT_FALSE(recorder::RecorderSpeedFor(3, 115200, false, false).has_value());
    EXPECT_FALSE(recorder::RecorderSpeedFor(3000, 115200, false, false).has_value());
}

TEST(LinkSpeedSearchTest, StepDownEndsAtTheLowestSpeed) {
    const struct {
        int code;
        uint32_t current;
        uint32_t lower;  // 0: no step
    } cases[] = {
        {1000, 3000000, 2000000}, {1000, 2000000, 1000000}, {1000, 1500000, 500000}, {1000, 1000000, 115200},
        {1000, 500000, 115200},   {1000, 115200, 0},        {2000, 3000000, 1000000}, {2000, 1000000, 115200},
        {2000, 115200, 0},        {2000, 2000000, 0},       {4000, 1500000, 0},       {3, 115200, 0},
        {5000, 460800, 0},        {8003, 115200, 0},
    };
    for (const auto& c : cases)
        EXPECT_EQ(recorder::StepDownSpeed(c.code, c.current).value_or(0), c.lower) << c.code << " " << c.current;
    // A listing failing at every speed ends after a bounded number of steps.
    uint32_t speed = 3000000;
    int steps = 0;
    // From 3000000 the loop goes to 2000000, 1000000 and 115200, three steps. The limit of 10
    // turns a cycle in the table into a failure instead of an endless loop.
    while (auto lower = recorder::StepDownSpeed(1000, speed)) {
        speed = *lower;
        ASSERT_LT(++steps, 10);
    }
    EXPECT_EQ(speed, 115200u);
}

}  // namespace
