/*
 * These tests check the queue that carries work to the UI thread: PostToUi adds an item,
 * DrainUiQueue runs what was queued when it began and returns how many ran, and WaitForUiWork
 * blocks until there is something to drain. The queue and its wake-up hook are global, so the
 * fixture empties both around each test.
 */
#include "platform/UiQueue.h"

#include <atomic>
#include <gtest/gtest.h>
#include <stdexcept>
#include <thread>
#include <vector>

using namespace platform;

namespace {

class UiQueueTest : public ::testing::Test {
protected:
    void SetUp() override {
        // One drain is not enough, since items that post further items leave those for the next
        // one.
        while (DrainUiQueue() > 0) {
        }
    }
    void TearDown() override {
        // The hook goes first: it may refer to locals of a finished test, and a drained item that
        // posts again would call it.
        SetUiWakeup({});
        while (DrainUiQueue() > 0) {
        }
    }
};

TEST_F(UiQueueTest, RunsInOrderAndLeavesNewPostsForTheNextDrain) {
    std::vector<int> ran;
    PostToUi([&] { ran.push_back(1); });
    PostToUi([&] {
        ran.push_back(2);
        PostToUi([&] { ran.push_back(4); });
    });
    PostToUi([&] { ran.push_back(3); });
    // Item 2 posts item 4 during this drain, so three run now and the fourth waits for the next
    // call.
    EXPECT_EQ(DrainUiQueue(), 3);
    EXPECT_EQ(ran, (std::vector<int>{1, 2, 3}));
    EXPECT_EQ(DrainUiQueue(), 1);
    EXPECT_EQ(ran, (std::vector<int>{1, 2, 3, 4}));
    EXPECT_EQ(DrainUiQueue(), 0);
}

TEST_F(UiQueueTest, WakesAndWaitsAcrossThreads) {
    std::atomic<int> wakes{0};
    SetUiWakeup([&] { ++wakes; });
    EXPECT_FALSE(WaitForUiWork(10));
    std::atomic<int> sum{0};
    std::vector<std::thread> workers;
    for (int t = 0; t < 4; ++t)
        workers.emplace_back([&sum] {
            for (int i = 0; i < 250; ++i)
                PostToUi([&sum] { ++sum; });
        });
    int ran = 0;
    while (ran < 1000) {
        // Four threads post 250 items each. A drain may take any part of the 1000, hence the
        // running sum; five seconds without work ends the loop, and the workers are still joined
        // before the checks.
        if (WaitForUiWork(5000))
            ran += DrainUiQueue();
        else
            break;
    }
    for (auto& w : workers)
        w.join();
    EXPECT_EQ(ran, 1000);
    EXPECT_EQ(sum.load(), 1000);
    // The hook is called once for each post, even when others are still queued.
    EXPECT_EQ(wakes.load(), 1000);
}

TEST_F(UiQueueTest, AThrowingItemKeepsTheRestQueued) {
    std::vector<int> ran;
    PostToUi([&] { ran.push_back(1); });
    PostToUi([] { throw std::runtime_error("boom"); });
    PostToUi([&] { ran.push_back(3); });
    EXPECT_THROW(DrainUiQueue(), std::runtime_error);
    PostToUi([&] { ran.push_back(4); });
    // The throwing item was taken off the queue, so what is left is item 3 and the newly posted 4.
    EXPECT_EQ(DrainUiQueue(), 2);
    EXPECT_EQ(ran, (std::vector<int>{1, 3, 4}));
}

TEST_F(UiQueueTest, KnowsTheUiThread) {
    EXPECT_TRUE(IsUiThread());
    bool other = true;
    std::thread([&] { other = IsUiThread(); }).join();
    EXPECT_FALSE(other);
}

}  // namespace
