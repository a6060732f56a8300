/*
 * Checks the handshake between a link's reader thread and the user-interface thread. A reader
 * sends a notification through the shared block, which queues it and holds the reader until the
 * handler has run, the time is up or a stop is requested; a posted one does not wait. The test
 * thread plays the user interface by serving the queue, so waiting sends are made from a second
 * thread. The last tests cover ending a reader, from inside its own handler and when it does not
 * end in time.
 */
#include "links/ReaderThreadBlock.h"

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <functional>
#include <mutex>
#include <thread>
#include <vector>

#include "platform/UiQueue.h"
#include "tests/links/ServeUi.h"

namespace {

using namespace std::chrono_literals;

struct Notice {
    unsigned msg;
    int channel;
    long bytes;
    bool operator==(const Notice&) const = default;
};

// Notes each notification before calling the hook, so a hook or a waiting test already sees it in
// the list. Both happen on the thread that serves the queue.
class RecordingSink : public ISerialNotifySink {
public:
    void OnSerialNotify(unsigned msg, int channel, long bytes) override {
        notices.push_back({msg, channel, bytes});
        if (onNotify) onNotify();
    }
    std::vector<Notice> notices;
    std::function<void()> onNotify;
};

using links_test::ServeUiUntil;

class ReaderThreadBlockTest : public ::testing::Test {
protected:
    // The queue is shared by the whole process; draining it on both sides keeps one test's
    // notifications out of the next, and away from a sink that is gone.
    void SetUp() override { platform::DrainUiQueue(); }
    void TearDown() override { platform::DrainUiQueue(); }
    RecordingSink sink;
};

TEST_F(ReaderThreadBlockTest, ReaderWaitsUntilTheHandlerHasRun) {
    auto block = std::make_shared<ReaderThreadBlock>(&sink, "test");
    std::atomic<int> returned{0};
    std::atomic<bool> handled{false};
    sink.onNotify = [&] {
        // The reader is still inside its call while the handler runs.
        EXPECT_EQ(returned.load(), 0);
        handled = true;
    };
    // The two sends also check the order: the second cannot be queued before the first has been
    // handled.
    std::thread reader([&] {
        EXPECT_TRUE(block->SendNotify(WM_SERIAL_RXFLAG, 0, 5));
        EXPECT_TRUE(block->SendNotify(WM_SERIAL_RXCHAR, 0, 5));
        returned = 1;
    });
    ASSERT_TRUE(ServeUiUntil([&] { return returned.load() == 1; }, 5000));
    reader.join();
    EXPECT_EQ(sink.notices, (std::vector<Notice>{{WM_SERIAL_RXFLAG, 0, 5}, {WM_SERIAL_RXCHAR, 0, 5}}));
}

TEST_F(ReaderThreadBlockTest, AnUnservedNotificationTimesOut) {
    auto block = std::make_shared<ReaderThreadBlock>(&sink, "test");
    const auto start = std::chrono::steady_clock::now();
    bool handled = true;
    // Nobody serves the queue during the join, so the send can only end by its limit of 60 ms. The
    // check below asks for 50 to leave room for timer inaccuracy.
    std::thread reader([&] { handled = block->SendNotify(WM_SERIAL_RXCHAR, 0, 1, 60); });
    reader.join();
    EXPECT_FALSE(handled);
    EXPECT_GE(std::chrono::steady_clock::now() - start, 50ms);
    // Served late, it still reaches the handler.
    platform::DrainUiQueue();
    EXPECT_EQ(sink.notices.size(), 1u);
}

TEST_F(ReaderThreadBlockTest, StoppingWakesTheReaderAndDropsWhatIsQueued) {
    auto block = std::make_shared<ReaderThreadBlock>(&sink, "test");
    std::atomic<bool> done{false};
    bool handled = true;
    std::thread reader([&] {
        handled = block->SendNotify(WM_SERIAL_RXCHAR, 0, 3);
        done = true;
    });
    // Waits until the notification is queued. Stopping earlier could refuse the send at once, and
    // the test would not show a waiting reader being woken.
    ASSERT_TRUE(platform::WaitForUiWork(2000));
    // The generation is nonzero while the block runs and 0 once it is stopped.
    const uint64_t generation = block->Generation();
    EXPECT_NE(generation, 0u);
    const auto start = std::chrono::steady_clock::now();
    block->RequestStop();
    reader.join();
    EXPECT_LT(std::chrono::steady_clock::now() - start, 1000ms);
    EXPECT_FALSE(handled);
    EXPECT_EQ(block->Generation(), 0u);
    platform::DrainUiQueue();
    EXPECT_TRUE(sink.notices.empty());
    // A stopped block sends nothing more.
    EXPECT_FALSE(block->SendNotify(WM_SERIAL_RXCHAR, 0, 1, 10));
    block->PostNotify(WM_SERIAL_RXCHAR, 1, 1);
    platform::DrainUiQueue();
    EXPECT_TRUE(sink.notices.empty());
}

TEST_F(ReaderThreadBlockTest, PostedNotificationsDoNotWait) {
    auto block = std::make_shared<ReaderThreadBlock>(&sink, "test");
    std::thread reader([&] { block->PostNotify(WM_SERIAL_RXCHAR, 1, 10); });
    // The join comes before the queue is served, so the reader has to finish without its
    // notification being handled.
    reader.join();
    platform::DrainUiQueue();
    EXPECT_EQ(sink.notices, (std::vector<Notice>{{WM_SERIAL_RXCHAR, 1, 10}}));
}

TEST_F(ReaderThreadBlockTest, MaskChangesAndStopWakeTheReader) {
    auto block = std::make_shared<ReaderThreadBlock>(&sink, "test");
    std::atomic<int> wakes{0};
    // The waker is counted apart from the waiting reader: one call for the mask change and one for
    // the stop make the two expected below.
    block->SetWaker([&] { ++wakes; });
    std::atomic<bool> woke{false};
    std::thread reader([&] {
        block->WaitForChange(5000);
        woke = true;
    });
    std::this_thread::sleep_for(20ms);
    block->SetNotifyMask(0x81);
    reader.join();
    EXPECT_TRUE(woke);
    EXPECT_EQ(block->NotifyMask(), 0x81);
    block->RequestStop();
    EXPECT_EQ(wakes.load(), 2);
    EXPECT_TRUE(block->StopRequested());
}

TEST_F(ReaderThreadBlockTest, AHandlerMayStopTheReaderItServes) {
    auto block = std::make_shared<ReaderThreadBlock>(&sink, "test");
    ReaderThread thread;
    thread.Start(block, [block] {
        while (!block->StopRequested()) block->SendNotify(WM_SERIAL_RXCHAR, 0, 1);
    });
    bool finished = false;
    // Finish runs inside the handler for which the reader is still waiting. It has to release that
    // send, or both threads would wait for each other until the limit.
    sink.onNotify = [&] { finished = thread.Finish(5000); };
    ASSERT_TRUE(ServeUiUntil([&] { return !sink.notices.empty(); }, 5000));
    EXPECT_TRUE(finished);
    EXPECT_FALSE(thread.Running());
}

TEST_F(ReaderThreadBlockTest, ALateReaderKeepsItsStateAndFreesItItself) {
    // The buffer belongs to the state, so reading it late shows whether the state is still alive.
    struct State : ReaderThreadBlock {
        using ReaderThreadBlock::ReaderThreadBlock;
        std::vector<int> buffer = std::vector<int>(1000, 7);
    };
    auto state = std::make_shared<State>(&sink, "late");
    std::weak_ptr<State> watch = state;
    std::atomic<bool> stuck{true};
    std::atomic<long> sum{0};
    {
        ReaderThread thread;
        // The reader's function holds its own reference to the state. The two flags are only
        // borrowed from the test, which therefore must not return before the reader is done.
        thread.Start(state, [state, &stuck, &sum] {
            while (stuck) std::this_thread::sleep_for(1ms);
            long s = 0;
            for (int v : state->buffer) s += v;
            sum = s;
        });
        // Drops the test's reference, so that from here on only the reader's side keeps the state
        // alive.
        state.reset();
        const auto start = std::chrono::steady_clock::now();
        // The reader is stuck and cannot end within 30 ms. Finish gives up and lets go of the
        // thread instead of blocking its caller.
        EXPECT_FALSE(thread.Finish(30));
        EXPECT_LT(std::chrono::steady_clock::now() - start, 1000ms);
        EXPECT_FALSE(thread.Running());
    }
    EXPECT_FALSE(watch.expired());
    stuck = false;
    // Allows about a second for the released reader to end. The state goes only after the function
    // has returned, so an expired watch also means that the sum is written: 1000 times 7.
    for (int i = 0; i < 500 && !watch.expired(); ++i) std::this_thread::sleep_for(2ms);
    EXPECT_TRUE(watch.expired());
    EXPECT_EQ(sum.load(), 7000);
}

}  // namespace
