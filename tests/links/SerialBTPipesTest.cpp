// The Bluetooth bridge transport against the simulated manager: opening a
// device by its serial, its bytes both ways with notifications, speed
// changes, heartbeats, a held device, a manager answering as another user,
// and the manager vanishing in the middle of a transfer.
#include "links/SerialBTPipes.h"

#include <gtest/gtest.h>

#include <chrono>
#include <functional>
#include <mutex>
#include <string>
#include <vector>

#include "links/BTConnInfo.h"
#include "platform/UiQueue.h"
#include "tests/links/ServeUi.h"
#include "platform/VirtualClock.h"
#include "tests/links/BridgeFixture.h"

namespace {

using bridge_test::BridgeFixture;

// Answers every byte it is fed; on a request "BULK" sends size bytes.
class EchoDevice : public sim::SimulatedDevice {
public:
    // With the default of zero, a BULK request is swallowed and nothing comes back.
    explicit EchoDevice(size_t bulkSize = 0) : m_bulk(bulkSize) {}
    // The whole chunk is compared with "BULK", so a request split over two calls would be echoed
    // as plain bytes. The lock guards the output, which TakeOutput empties.
    void Feed(std::string_view bytes) override {
        std::lock_guard<std::mutex> lock(m_mutex);
        if (bytes == "BULK") {
            // Byte i is 'a' + i % 26, so byte 25 is 'z' and byte 26 is 'a' again. A reader can
            // work out from the index alone what it should hold, which is how a lost or repeated
            // byte is found later.
            for (size_t i = 0; i < m_bulk; ++i) m_out += static_cast<char>('a' + i % 26);
            return;
        }
        m_out.append(bytes);
    }
    // Removes exactly what it returns, so the remainder keeps its order for the next call. With
    // nothing queued it returns an empty string.
    std::string TakeOutput(size_t max) override {
        std::lock_guard<std::mutex> lock(m_mutex);
        std::string out = m_out.substr(0, max);
        m_out.erase(0, out.size());
        return out;
    }
    unsigned Baud() const override { return 115200; }

private:
    std::mutex m_mutex;
    std::string m_out;
    size_t m_bulk;
};

// Plays the main window: reads what each notification announces.
class WindowSink : public ISerialNotifySink {
public:
    // Records the message before deciding whether to read, so flag and error notices can be
    // checked too. With no link set, the announced bytes stay queued in the link.
    void OnSerialNotify(unsigned msg, int, long bytes) override {
        messages.push_back(msg);
        if (msg != WM_SERIAL_RXCHAR || link == nullptr) return;
        // Zero means no limit. With a limit of 1000 and 4096 bytes announced, 1000 are read and
        // 3096 are left in the link.
        const long want = readAtMost ? std::min(bytes, readAtMost) : bytes;
        std::string buf(static_cast<size_t>(want), '\0');
        // Read may return fewer bytes than asked for; cutting the buffer to its result keeps the
        // zero padding out of received.
        buf.resize(static_cast<size_t>(link->Read(buf.data(), static_cast<unsigned>(want))));
        received += buf;
    }
    std::vector<unsigned> messages;
    std::string received;
    long readAtMost = 0;
    CSerialBase* link = nullptr;
};

using links_test::ServeUiFor;
using links_test::ServeUiUntil;

// A virtual clock that remembers the pauses asked of it.
class PauseRecorder : public platform::VirtualClock {
public:
    // The base call moves the virtual time on, so a test sees both the list of pauses and their
    // sum in NowMs without really waiting.
    void SleepMs(uint32_t ms) override {
        std::lock_guard<std::mutex> lock(m_mutex);
        pauses.push_back(ms);
        VirtualClock::SleepMs(ms);
    }
    // Empties the list as it returns it, so each call gives the pauses since the one before.
    std::vector<uint32_t> Take() {
        std::lock_guard<std::mutex> lock(m_mutex);
        std::vector<uint32_t> out;
        out.swap(pauses);
        return out;
    }

private:
    std::mutex m_mutex;
    std::vector<uint32_t> pauses;
};

// Large enough that a sink reading 1000 bytes a notice is still far from the end when the manager
// is made to vanish.
constexpr size_t kBulk = 4000000;

class SerialBTPipesTest : public BridgeFixture {
protected:
    void SetUp() override {
        BridgeFixture::SetUp();
        platform::DrainUiQueue();
    }
    // The link is closed before the queue is drained, so that its reader can add nothing more and
    // no notice is carried over into the next test.
    void TearDown() override {
        link.Close(0);
        platform::DrainUiQueue();
        platform::SetClock(nullptr);
        BridgeFixture::TearDown();
    }
    // Registers the device by plain pointer, under the serial that a test later passes to Open.
    // The tests call it before they start the manager.
    void Serve(sim::SimulatedDevice* device, const std::string& serial = "BT-1001") {
        sim::BridgedDevice d;
        d.serial = serial;
        d.name = "Recorder";
        d.device = device;
        manager->AddDevice(d);
    }
    // rfind with position 0 matches at the start of the line and nowhere else, so this is a prefix
    // test. The lines keep the order in which the manager got them.
    std::vector<std::string> LinesLike(const std::string& serial, const std::string& prefix) const {
        std::vector<std::string> out;
        for (const auto& l : manager->ControlLines(serial))
            if (l.rfind(prefix, 0) == 0) out.push_back(l);
        return out;
    }
    // Keeps serving the UI queue while it polls. It is satisfied by count lines or more, so a test
    // that needs an exact number must check it afterwards.
    bool WaitForLines(const std::string& serial, const std::string& prefix, size_t count) {
        return ServeUiUntil([&] { return LinesLike(serial, prefix).size() >= count; }, 3000);
    }

    // Members, so that they outlive the manager's thread.
    EchoDevice device{kBulk};
    EchoDevice other;
    CSerialBTPipes link;
    WindowSink sink;
};

TEST_F(SerialBTPipesTest, OpensTheDeviceBySerialAndCarriesItsBytes) {
    // The device that is not wanted is registered first, so a link that simply took the first one
    // would be caught.
    Serve(&other, "BT-1001");
    Serve(&device, "BT-2002");
    ASSERT_TRUE(manager->Start());
    sink.link = &link;
    ASSERT_EQ(link.Open(&sink, "BT-2002", 921600), 0);
    EXPECT_TRUE(link.IsOpen());
    EXPECT_TRUE(manager->IsHeld("BT-2002"));
    EXPECT_FALSE(manager->IsHeld("BT-1001"));
    ASSERT_TRUE(CurrentBTDevice());
    EXPECT_EQ(CurrentBTDevice()->serial, "BT-2002");
    EXPECT_EQ(link.DeviceName(), "Orbyx Pipes BT-2002");
    EXPECT_EQ(link.GetTypeName(), "Orbyx Pipes");
    EXPECT_EQ(link.GetDescription(), "Orbyx Pipe Connection to Bluetooth Device");
    EXPECT_EQ(link.IsHighSpeed(), 0);
    // The serial was asked for, and the link opened at 115,200 whatever was asked.
    ASSERT_TRUE(WaitForLines("BT-2002", "$PIPE,BAUD", 1));
    // The whole list is compared: the serial is asked for before the speed is told, and the
    // requested 921600 never reaches the manager.
    EXPECT_EQ(manager->ControlLines("BT-2002"), (std::vector<std::string>{"$PIPE,SERIAL", "$PIPE,BAUD,115200"}));
    int baud = 0;
    link.GetBaud(&baud);
    EXPECT_EQ(baud, 115200);

    // Nothing is told before the owner sets a mask.
    EXPECT_EQ(link.Write("early", 5), 5);
    ServeUiFor(100);
    EXPECT_TRUE(sink.messages.empty());
    EXPECT_EQ(link.SetNotifyMask(EV_RXFLAG | EV_RXCHAR | EV_ERR), 1);
    ASSERT_TRUE(ServeUiUntil([&] { return sink.received == "early"; }, 3000)) << sink.received;
    ASSERT_GE(sink.messages.size(), 2u);
    // With both events in the mask, the flag notice comes before the character notice. The sink
    // reads on the second one.
    EXPECT_EQ(sink.messages[0], unsigned{WM_SERIAL_RXFLAG});
    EXPECT_EQ(sink.messages[1], unsigned{WM_SERIAL_RXCHAR});
    EXPECT_EQ(link.Write("$V2,PING\r\n", 10), 10);
    ASSERT_TRUE(ServeUiUntil([&] { return sink.received == "early$V2,PING\r\n"; }, 3000)) << sink.received;

    EXPECT_EQ(link.Close(0), 0);
    EXPECT_FALSE(link.IsOpen());
    EXPECT_FALSE(CurrentBTDevice());
    // The manager notices the hang-up in its own time, so the release is polled for, not checked
    // at once.
    EXPECT_TRUE(ServeUiUntil([&] { return !manager->IsHeld("BT-2002"); }, 3000));
    EXPECT_EQ(link.Write("x", 1), 0);
}

TEST_F(SerialBTPipesTest, AnUnknownSerialOrAnAbsentManagerFailsWithSix) {
    Serve(&device);
    // The device is registered but the manager is not started yet, and the result is the same as
    // for a serial nobody has.
    EXPECT_EQ(link.Open(&sink, "BT-1001", 115200), LinkErrorInvalidHandle);
    ASSERT_TRUE(manager->Start());
    EXPECT_EQ(link.Open(&sink, "BT-9999", 115200), LinkErrorInvalidHandle);
    // The serial must match exactly.
    EXPECT_EQ(link.Open(&sink, "bt-1001", 115200), LinkErrorInvalidHandle);
    EXPECT_FALSE(link.IsOpen());
    EXPECT_FALSE(CurrentBTDevice());
    // The tries asked the device for its serial; the manager lets it go
    // when they hang up, in its own time.
    ASSERT_TRUE(ServeUiUntil([&] { return !manager->IsHeld("BT-1001"); }, 3000));
    // Had the wait above been left out, the device might still be held by the failed tries and
    // refuse this open.
    EXPECT_EQ(link.Open(&sink, "BT-1001", 115200), 0);
}

TEST_F(SerialBTPipesTest, AHeldDeviceRefusesASecondLink) {
    Serve(&device);
    ASSERT_TRUE(manager->Start());
    ASSERT_EQ(link.Open(&sink, "BT-1001", 115200), 0);
    CSerialBTPipes second;
    // Three attempts have two gaps between them, so the refusal takes at least 2 x 100 = 200 ms.
    const auto start = std::chrono::steady_clock::now();
    EXPECT_EQ(second.Open(&sink, "BT-1001", 115200), LinkErrorInvalidHandle);
    // Three attempts, 100 ms apart.
    EXPECT_GE(std::chrono::steady_clock::now() - start, std::chrono::milliseconds(200));
    EXPECT_TRUE(link.IsOpen());
}

TEST_F(SerialBTPipesTest, AManagerAnsweringAsAnotherUserIsToldNothing) {
    Serve(&device);
    ASSERT_TRUE(manager->Start());
    // The manager runs as the current user, so expecting the next user id makes it look like
    // somebody else's process.
    SetExpectedBridgePeerUid(platform::CurrentUserId() + 1);
    EXPECT_EQ(link.Open(&sink, "BT-1001", 115200), LinkErrorInvalidHandle);
    EXPECT_TRUE(Logged("refused (its process runs as user")) << LogText();
    // No control line arrived and the device is not held, so the check of the user comes before
    // the first line is sent.
    EXPECT_TRUE(manager->ControlLines("BT-1001").empty());
    EXPECT_FALSE(manager->IsHeld("BT-1001"));
}

TEST_F(SerialBTPipesTest, HeartbeatsAreAnsweredEachAlsoWhenTheyArriveTogether) {
    Serve(&device);
    ASSERT_TRUE(manager->Start());
    ASSERT_EQ(link.Open(&sink, "BT-1001", 115200), 0);
    manager->SendHeartbeat("BT-1001");
    ASSERT_TRUE(WaitForLines("BT-1001", "$KBT,ACK,HEARTBEAT", 1));
    // Three heartbeats go out together. One answer from before and three now make four; a link
    // that answered once per read would stop short.
    manager->SendHeartbeat("BT-1001", 3);
    ASSERT_TRUE(WaitForLines("BT-1001", "$KBT,ACK,HEARTBEAT", 4));
    // WaitForLines also accepts too many answers, so a little more time is given for a surplus one
    // to show up before the exact count.
    ServeUiFor(50);
    EXPECT_EQ(LinesLike("BT-1001", "$KBT").size(), 4u);
    EXPECT_EQ(LinesLike("BT-1001", "$KBT")[0], "$KBT,ACK,HEARTBEAT");
}

TEST_F(SerialBTPipesTest, SpeedChangesAreToldTwiceAboveTheOpeningSpeed) {
    Serve(&device);
    ASSERT_TRUE(manager->Start());
    PauseRecorder clock;
    platform::SetClock(&clock);
    ASSERT_EQ(link.Open(&sink, "BT-1001", 115200), 0);
    // Throws away the pauses made by Open, so that the lists below hold those of SetBaud alone.
    clock.Take();

    const uint64_t before = clock.NowMs();
    // This link reports success as 1, where the FTDI link's SetBaud gives 0.
    EXPECT_EQ(link.SetBaud(460800), 1);
    // One pause of 20 ms, then 500 ms for each time the speed is told: 20 + 2 x 500 = 1020 for
    // 460800, and 20 + 500 = 520 for 115200.
    EXPECT_EQ(clock.Take(), (std::vector<uint32_t>{20, 500, 500}));
    EXPECT_EQ(clock.NowMs() - before, 1020u);
    int baud = 0;
    link.GetBaud(&baud);
    EXPECT_EQ(baud, 460800);
    ASSERT_TRUE(WaitForLines("BT-1001", "$PIPE,BAUD,460800", 2));

    EXPECT_EQ(link.SetBaud(115200), 1);
    EXPECT_EQ(clock.Take(), (std::vector<uint32_t>{20, 500}));
    // The line sent on opening counts as the first of the two, so the change back to 115200 adds
    // just one.
    ASSERT_TRUE(WaitForLines("BT-1001", "$PIPE,BAUD,115200", 2));
    EXPECT_EQ(LinesLike("BT-1001", "$PIPE,BAUD"),
              (std::vector<std::string>{"$PIPE,BAUD,115200", "$PIPE,BAUD,460800", "$PIPE,BAUD,460800",
                                        "$PIPE,BAUD,115200"}));
}

TEST_F(SerialBTPipesTest, TheManagerVanishingMidTransferLosesTheLink) {
    Serve(&device);
    ASSERT_TRUE(manager->Start());
    sink.link = &link;
    // Reading at most 1000 bytes a notice keeps the owner behind the device, so at 20000 received
    // bytes the transfer is still under way.
    sink.readAtMost = 1000;
    ASSERT_EQ(link.Open(&sink, "BT-1001", 115200), 0);
    link.SetNotifyMask(EV_RXCHAR | EV_ERR);
    ASSERT_EQ(link.Write("BULK", 4), 4);
    ASSERT_TRUE(ServeUiUntil([&] { return sink.received.size() >= 20000; }, 5000));
    manager->Vanish();
    ASSERT_TRUE(ServeUiUntil([&] { return link.IsLinkLost(); }, 5000)) << sink.received.size();
    // What came before is intact, and no more than the device sent.
    ASSERT_LT(sink.received.size(), kBulk);
    for (size_t i = 0; i < sink.received.size(); ++i)
        ASSERT_EQ(sink.received[i], static_cast<char>('a' + i % 26)) << i;
    // A lost link takes no more bytes but still counts as open. The owner has to call Close before
    // it can open the device again.
    EXPECT_EQ(link.Write("$V2,PING\r\n", 10), 0);
    EXPECT_TRUE(link.IsOpen());
    link.Close(1);
    EXPECT_FALSE(CurrentBTDevice());

    // The manager back, the device opens again.
    ASSERT_TRUE(manager->Start());
    sink.received.clear();
    ASSERT_EQ(link.Open(&sink, "BT-1001", 115200), 0);
    link.SetNotifyMask(EV_RXCHAR);
    EXPECT_EQ(link.Write("again", 5), 5);
    EXPECT_TRUE(ServeUiUntil([&] { return sink.received == "again"; }, 3000)) << sink.received;
}

}  // namespace
