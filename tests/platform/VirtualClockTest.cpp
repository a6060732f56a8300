/*
 * These tests check a clock whose time moves only when told to, and the timers that run on it.
 * Advance steps from one due time to the next, calling OnTimerTick on the host with the time
 * already set to that moment; the hosts here write each call to a shared log, which is compared
 * with the expected firings. The fixture installs its clock as the process-wide one and takes it
 * out again before it is destroyed. The last test turns to the default clock in real time.
 */
#include "platform/VirtualClock.h"

#include <atomic>
#include <functional>
#include <gtest/gtest.h>
#include <memory>
#include <thread>
#include <vector>

using namespace platform;

namespace {

struct Fired {
    std::string who;
    int id;
    uint64_t at;
    bool operator==(const Fired&) const = default;
};

// Lets a failed comparison print entries readably, such as a#1@100.
std::ostream& operator<<(std::ostream& os, const Fired& f) {
    return os << f.who << '#' << f.id << '@' << f.at;
}

class Host : public TimerHost {
public:
    Host(std::string name, std::vector<Fired>& log, VirtualClock& clock)
        : m_name(std::move(name)), m_log(log), m_clock(clock) {}
    void OnTimerTick(int id) override {
        // The entry is logged before onTick runs, because the callback may destroy this host and
        // no member may be touched afterwards.
        m_log.push_back({m_name, id, m_clock.NowMs()});
        if (onTick)
            onTick(id);
    }
    std::function<void(int)> onTick;

private:
    std::string m_name;
    std::vector<Fired>& m_log;
    VirtualClock& m_clock;
};

class VirtualClockTest : public ::testing::Test {
protected:
    void SetUp() override { SetClock(&clock); }
    void TearDown() override { SetClock(nullptr); }

    VirtualClock clock{0};
    std::vector<Fired> log;
};

TEST_F(VirtualClockTest, PeriodicTimersFireAtTheirTimesInDueOrder) {
    Host a("a", log, clock), b("b", log, clock);
    clock.SetTimer(&a, 1, 100);
    clock.SetTimer(&b, 2, 40);
    clock.Advance(250);
    // Timer b fires every 40 ms and a every 100. At 200 both are due and a comes first: it was set
    // first, and its last firing, at 100, was before b's at 160.
    const std::vector<Fired> expected = {{"b", 2, 40}, {"b", 2, 80}, {"a", 1, 100}, {"b", 2, 120},
                                         {"b", 2, 160}, {"a", 1, 200}, {"b", 2, 200}, {"b", 2, 240}};
    EXPECT_EQ(log, expected);
    EXPECT_EQ(clock.NowMs(), 250u);
    EXPECT_EQ(clock.DueTime(&a, 1), 300u);
    // A timer that is not set has the due time 0.
    EXPECT_EQ(clock.DueTime(&b, 9), 0u);
}

TEST_F(VirtualClockTest, TiesFireInArmingOrder) {
    Host a("a", log, clock), b("b", log, clock);
    // The ids run 5, 1, 0 and b precedes a, so the expected order can come only from the order of
    // the calls.
    clock.SetTimer(&b, 5, 50);
    clock.SetTimer(&a, 1, 50);
    clock.SetTimer(&a, 0, 50);
    clock.Advance(50);
    EXPECT_EQ(log, (std::vector<Fired>{{"b", 5, 50}, {"a", 1, 50}, {"a", 0, 50}}));
}

TEST_F(VirtualClockTest, ReArmingRestartsFromNow) {
    Host a("a", log, clock);
    clock.SetTimer(&a, 1, 100);
    clock.Advance(70);
    // Setting a timer that is already running replaces it: the new due time is 70 + 100 = 170, and
    // nothing fires at 100.
    clock.SetTimer(&a, 1, 100);
    clock.Advance(100);
    EXPECT_EQ(log, (std::vector<Fired>{{"a", 1, 170}}));
    EXPECT_TRUE(clock.IsTimerSet(&a, 1));
    // The same through the free functions and GetClock.
    GetClock().KillTimer(&a, 1);
    EXPECT_FALSE(clock.IsTimerSet(&a, 1));
}

TEST_F(VirtualClockTest, CallbacksMayKillAndSetTimers) {
    Host a("a", log, clock), b("b", log, clock);
    // At 10 the first timer removes itself and b's, which was due at the same moment but had not
    // fired yet. The new timer counts from 10 with a period of 15, so it fires at 25 and 40 within
    // the same Advance.
    a.onTick = [&](int id) {
        if (id == 1) {
            clock.KillTimer(&a, 1);   // itself
            clock.KillTimer(&b, 7);   // another host's, due at the same time
            clock.SetTimer(&a, 2, 15);
        }
    };
    b.onTick = [&](int) {};
    clock.SetTimer(&a, 1, 10);
    clock.SetTimer(&b, 7, 10);
    clock.Advance(40);
    EXPECT_EQ(log, (std::vector<Fired>{{"a", 1, 10}, {"a", 2, 25}, {"a", 2, 40}}));
}

TEST_F(VirtualClockTest, HostDestroyedInACallbackLosesItsTimers) {
    auto victim = std::make_unique<Host>("victim", log, clock);
    Host killer("killer", log, clock);
    // The killer was armed first and so fires first at 10. Destroying the victim removes both its
    // timers, including the one due at that same moment.
    killer.onTick = [&](int) { victim.reset(); };
    clock.SetTimer(&killer, 1, 10);
    clock.SetTimer(victim.get(), 1, 10);
    clock.SetTimer(victim.get(), 2, 20);
    clock.Advance(30);
    EXPECT_EQ(log, (std::vector<Fired>{{"killer", 1, 10}, {"killer", 1, 20}, {"killer", 1, 30}}));

    // A host that destroys itself from its own callback.
    auto self = std::make_unique<Host>("self", log, clock);
    self->onTick = [&](int) { self.reset(); };
    // The time is 30 by now, so this is due at 35. Without the self-destruction it would fire
    // again at 40, 45 and 50.
    clock.SetTimer(self.get(), 3, 5);
    clock.KillTimer(&killer, 1);
    log.clear();
    clock.Advance(20);
    EXPECT_EQ(log, (std::vector<Fired>{{"self", 3, 35}}));
    EXPECT_EQ(self, nullptr);
}

TEST_F(VirtualClockTest, IdleRunsBetweenFiringsAndSleepDelaysTimers) {
    Host a("a", log, clock);
    int idles = 0;
    clock.SetTimer(&a, 1, 10);
    clock.Advance(30, [&] { ++idles; });
    EXPECT_EQ(idles, 4);  // after each of three firings and at the end

    // Sleeping moves the time without firing; an overdue timer fires once.
    log.clear();
    // This moves the time from 30 to 130, past the due time of 40. Advance(0) then fires the timer
    // once at 130 and sets the next due time to 140; the missed periods are not made up.
    clock.SleepMs(100);
    EXPECT_TRUE(log.empty());
    clock.Advance(0);
    EXPECT_EQ(log, (std::vector<Fired>{{"a", 1, 130}}));
    EXPECT_EQ(clock.DueTime(&a, 1), 140u);
}

TEST_F(VirtualClockTest, RunUntilStopsWhenThePredicateHolds) {
    Host a("a", log, clock);
    clock.SetTimer(&a, 1, 25);
    EXPECT_TRUE(clock.RunUntil([&] { return log.size() == 3; }, 1000));
    // The third firing is at 75, but the predicate is looked at only after each step, so it is
    // seen to hold at 80.
    EXPECT_EQ(clock.NowMs(), 80u);  // steps of 10 ms
    EXPECT_FALSE(clock.RunUntil([] { return false; }, 55, 20));
    // 80 + 55 = 135: steps of 20 would overshoot, so the last one is cut to 15.
    EXPECT_EQ(clock.NowMs(), 135u);
}

TEST_F(VirtualClockTest, TimeCanBeReadFromOtherThreads) {
    Host a("a", log, clock);
    std::atomic<bool> stop{false};
    std::atomic<uint64_t> last{0};
    std::thread reader([&] {
        while (!stop)
            last = clock.NowMs();
    });
    clock.SetTimer(&a, 1, 1);
    clock.Advance(2000);
    // The reader must be stopped and joined before its last value is checked and before the locals
    // it refers to go away.
    stop = true;
    reader.join();
    EXPECT_EQ(log.size(), 2000u);
    EXPECT_LE(last.load(), 2000u);
}

TEST(Clock, DefaultClockKeepsTimersAndRealTime) {
    struct Quiet : TimerHost {
        // A tick would fail the test: the 1 ms timer below is overdue after SleepMs(5), but
        // sleeping does not deliver ticks.
        void OnTimerTick(int) override { ADD_FAILURE(); }
    };
    const uint64_t before = GetClock().NowMs();
    SleepMs(5);
    EXPECT_GE(NowMs() - before, 5u);
    {
        // The host goes out of scope with its timer still set, which its destruction has to clear
        // from the default clock.
        Quiet q;
        GetClock().SetTimer(&q, 3, 1);
        EXPECT_TRUE(GetClock().IsTimerSet(&q, 3));
        SleepMs(5);
    }
    {
        VirtualClock scoped;
        SetClock(&scoped);
        EXPECT_EQ(&GetClock(), &scoped);
    }
    // A destroyed virtual clock uninstalls itself.
    EXPECT_EQ(dynamic_cast<VirtualClock*>(&GetClock()), nullptr);
}

}  // namespace
