// The third-generation cable: its frames and version rule, the pipe device
// under it, the driver's reply handling and the transport over a simulated
// cable.
#include "links/TetherDriver.h"

#include <gtest/gtest.h>

#include <cstring>
#include <filesystem>
#include <thread>
#include <unistd.h>

#include "links/ByteRing.h"
#include "links/CableOpeners.h"
#include "links/SerialTether3.h"
#include "links/UsbCableSettings.h"
#include "platform/ProfileFile.h"
#include "tests/links/CableTestHost.h"
#include "tests/sim/cables/SimTether3Cable.h"
#include "tests/sim/recorder/RecorderSim.h"

namespace {

using namespace std::chrono_literals;
using sim::Tether3FrameBytes;

// Copied with memcpy because the offset need not be aligned. It reads in the machine's own byte
// order, and the caller must make sure that four bytes exist at that place.
uint32_t U32At(const std::string& s, size_t at) {
    uint32_t v = 0;
    std::memcpy(&v, s.data() + at, 4);
    return v;
}

// Low byte first, as the cable's 16-bit values travel: 4464 is 0x1170 and becomes 0x70, 0x11.
std::string U16(uint16_t v) { return std::string{static_cast<char>(v & 0xFF), static_cast<char>(v >> 8)}; }

TEST(TetherFramesTest, PayloadsSplitIntoFramesOfAtMost504Bytes) {
    // Each frame is filled to 504 bytes before another is begun, so 505 splits into 504 and 1. An
    // empty payload still gives one frame, made of the header alone.
    const struct {
        size_t length;
        std::vector<uint32_t> pieces;
    } kCases[] = {
        {0, {0}}, {1, {1}}, {504, {504}}, {505, {504, 1}}, {1000, {504, 496}}, {1512, {504, 504, 504}},
    };
    for (const auto& c : kCases) {
        const std::string payload(c.length, 'p');
        const std::vector<std::string> frames = BuildTetherFrames(TetherCmdData, payload.data(), c.length);
        // Asserted because the loop below indexes the expected pieces by frame number.
        ASSERT_EQ(frames.size(), c.pieces.size()) << c.length;
        std::string joined;
        for (size_t i = 0; i < frames.size(); ++i) {
            EXPECT_LE(frames[i].size(), kTetherFrameBytes);
            // The header holds the command code in its first four bytes and the payload length in
            // the next four. The length is that of this piece, not of the whole payload.
            EXPECT_EQ(U32At(frames[i], 0), 8u);
            EXPECT_EQ(U32At(frames[i], 4), c.pieces[i]);
            EXPECT_EQ(frames[i].size(), kTetherHeaderBytes + c.pieces[i]);
            joined += frames[i].substr(kTetherHeaderBytes);
        }
        EXPECT_EQ(joined, payload);
    }
}

TEST(TetherFramesTest, OldFirmwareNeedsAHighSpeedPort) {
    // Versions below 1.3.0 need the fast port. Parts compare as numbers, so 1.10.0 is newer than
    // 1.3.0 although it would sort before it as text. Anything that is not exactly three numbers,
    // such as "1.2" or "1.2.x", does not restrict the port.
    const struct {
        const char* firmware;
        bool needsHighSpeed;
    } kCases[] = {
        {"1.2.7", true}, {"0.9.9", true},  {"1.0.0", true},   {"1.3.0", false}, {"2.0.1", false},
        {"1.10.0", false}, {"x", false},   {"1.2", false},    {"1.2.7.1", false}, {"1.2.x", false},
        {"", false},
    };
    for (const auto& c : kCases) EXPECT_EQ(TetherFirmwareNeedsHighSpeed(c.firmware), c.needsHighSpeed) << c.firmware;
    std::string fw, hw;
    SplitTetherVersion("1.2.7,B rev 2", &fw, &hw);
    EXPECT_EQ(fw, "1.2.7");
    EXPECT_EQ(hw, "B rev 2");
    // Without a comma the whole text is firmware, and the hardware string must be emptied: it
    // still holds "B rev 2" from the call before.
    SplitTetherVersion("1.3.0", &fw, &hw);
    EXPECT_EQ(fw, "1.3.0");
    EXPECT_EQ(hw, "");
}

TEST(TetherFramesTest, PortSpeedsThatCountAsHighSpeed) {
    using platform::UsbLinkSpeed;
    // A speed that cannot be determined counts as high, so that a working cable is not turned away
    // on a guess; a port that was not found does not count.
    const struct {
        UsbLinkSpeed speed;
        bool high;
    } kCases[] = {
        {UsbLinkSpeed::Low, false},  {UsbLinkSpeed::Full, false},     {UsbLinkSpeed::High, true},
        {UsbLinkSpeed::Super, true}, {UsbLinkSpeed::SuperPlus, true}, {UsbLinkSpeed::Unknown, true},
        {UsbLinkSpeed::NotFound, false},
    };
    for (const auto& c : kCases) EXPECT_EQ(IsHighSpeedLink(c.speed), c.high) << static_cast<int>(c.speed);
}

TEST(ByteRingTest, KeepsTheNewestBytesWhenOverwriting) {
    ByteRing ring(8);
    EXPECT_FALSE(ring.PushOverwrite(reinterpret_cast<const uint8_t*>("abcdef"), 6));
    // 6 + 4 bytes are two more than the ring holds, so the oldest two, "ab", go and the result
    // reports the loss.
    EXPECT_TRUE(ring.PushOverwrite(reinterpret_cast<const uint8_t*>("ghij"), 4));
    uint8_t out[16] = {};
    EXPECT_EQ(ring.Pop(out, sizeof out), 8u);
    EXPECT_EQ(std::string(reinterpret_cast<char*>(out), 8), "cdefghij");
    // Push, unlike PushOverwrite, keeps what is already there and takes only what fits: 8 of these
    // 10 bytes. After 3 are popped it has room for "xyz" but not for "!".
    EXPECT_EQ(ring.Push(reinterpret_cast<const uint8_t*>("0123456789"), 10), 8u);
    EXPECT_EQ(ring.Pop(out, 3), 3u);
    EXPECT_EQ(ring.Push(reinterpret_cast<const uint8_t*>("xyz!"), 4), 3u);
    EXPECT_EQ(ring.Pop(out, sizeof out), 8u);
    EXPECT_EQ(std::string(reinterpret_cast<char*>(out), 8), "34567xyz");
    // A piece longer than the whole ring leaves its own last 8 bytes, and counts as a loss even
    // though the ring was empty.
    EXPECT_TRUE(ring.PushOverwrite(reinterpret_cast<const uint8_t*>("0123456789ABCDEF"), 16));
    EXPECT_EQ(ring.Pop(out, sizeof out), 8u);
    EXPECT_EQ(std::string(reinterpret_cast<char*>(out), 8), "89ABCDEF");
}

TEST(ByteRingTest, TheCablesFullRingKeepsTheLast16MiBLess1) {
    ByteRing ring(kUsbPipeRingBytes);
    std::vector<uint8_t> chunk(1 << 20);
    uint32_t counter = 0;
    bool lost = false;
    for (int i = 0; i < 20; ++i) {
        // Multiplying by 7, an odd number, gives 256 different bytes in a row before they repeat,
        // so a surviving byte that is off by a few places is noticed.
        for (auto& b : chunk) b = static_cast<uint8_t>(counter++ * 7);
        lost |= ring.PushOverwrite(chunk.data(), chunk.size());
    }
    EXPECT_TRUE(lost);
    ASSERT_EQ(ring.Size(), kUsbPipeRingBytes);
    uint8_t first = 0;
    ring.Pop(&first, 1);
    // The oldest byte left has the index of everything pushed less the ring's size. For a ring of
    // 16 MiB less 1 that is 20971520 - 16777215 = 4194305, whose low byte is 1, so the value is 7.
    EXPECT_EQ(first, static_cast<uint8_t>((20u * (1u << 20) - kUsbPipeRingBytes) * 7));
}

class UsbPipeDeviceTest : public ::testing::Test {
protected:
    void SetUp() override {
        // Short timeouts keep the failing cases quick. The tests compare against 190 and 90 ms, 10
        // ms under these, to leave some slack in the timing.
        pipe.SetReadTimeout(200);
        pipe.SetWriteTimeout(100);
        ASSERT_TRUE(pipe.Open(platform::UsbPipeAddress{sim::kSimTether3Id}, 0));
    }
    // With no recorder behind it, the cable delivers only what a test injects. The pipe gets a
    // small ring so that overflowing it takes little data.
    sim::SimTether3Cable cable{nullptr};
    UsbPipeDevice pipe{cable, 1000};
};

TEST_F(UsbPipeDeviceTest, ReadWaitsForTheWholeLength) {
    cable.InjectRaw("12345");
    // The rest arrives after 60 ms, well within the 200 ms timeout, so a Read that returned early
    // with five bytes would be caught.
    std::thread later([&] {
        std::this_thread::sleep_for(60ms);
        cable.InjectRaw("678");
    });
    char buf[8];
    EXPECT_EQ(pipe.Read(buf, 8), UsbPipeOk);
    later.join();
    EXPECT_EQ(std::string(buf, 8), "12345678");

    const auto start = std::chrono::steady_clock::now();
    // With nothing left, the wait has to last its full time before it reports a timeout.
    EXPECT_EQ(pipe.Read(buf, 1), UsbPipeTimeout);
    EXPECT_GE(std::chrono::steady_clock::now() - start, 190ms);
}

TEST_F(UsbPipeDeviceTest, AnOverflowedRingFailsReadsUntilPurged) {
    cable.InjectRaw(std::string(2500, 'o'));
    // The overflow is found in the background, without a Read, so the status is polled for up to
    // 100 × 5 ms before the test gives up.
    ASSERT_TRUE([&] {
        for (int i = 0; i < 100 && pipe.Status() != UsbPipeOverflowed; ++i) std::this_thread::sleep_for(5ms);
        return pipe.Status() == UsbPipeOverflowed;
    }());
    char buf[4];
    EXPECT_EQ(pipe.Read(buf, 4), UsbPipeOverflow);
    // The error stays: a second Read fails like the first, because bytes have been lost and the
    // stream can no longer be trusted to start at a frame. Purge is what clears it.
    EXPECT_EQ(pipe.Read(buf, 4), UsbPipeOverflow);
    EXPECT_TRUE(pipe.Purge());
    cable.InjectRaw("fine");
    EXPECT_EQ(pipe.Read(buf, 4), UsbPipeOk);
    EXPECT_EQ(std::string(buf, 4), "fine");
}

TEST_F(UsbPipeDeviceTest, WritesAreSpacedAndAStalledOneFails) {
    const std::string a = Tether3FrameBytes(3, ""), b = Tether3FrameBytes(5, "");
    EXPECT_EQ(pipe.Write(a.data(), static_cast<int>(a.size())), UsbPipeOk);
    EXPECT_EQ(pipe.Write(b.data(), static_cast<int>(b.size())), UsbPipeOk);
    const std::vector<sim::Tether3Frame> frames = cable.HostFrames();
    ASSERT_EQ(frames.size(), 2u);
    // The gap between two writes is made by the device itself, since the test sends them back to
    // back.
    EXPECT_GE(frames[1].at - frames[0].at, 3ms);

    // A stalled write gives up after its own timeout. Unlike an overflow this leaves no lasting
    // state, and the next write goes through without a purge.
    cable.StallWrites(true);
    const auto start = std::chrono::steady_clock::now();
    EXPECT_EQ(pipe.Write(a.data(), static_cast<int>(a.size())), UsbPipeError);
    EXPECT_GE(std::chrono::steady_clock::now() - start, 90ms);
    cable.StallWrites(false);
    EXPECT_EQ(pipe.Write(a.data(), static_cast<int>(a.size())), UsbPipeOk);
}

TEST_F(UsbPipeDeviceTest, AGoneCableFailsEveryRead) {
    cable.Unplug();
    // Time for the background reading to notice the loss; the Read must then report an error, not
    // a timeout.
    std::this_thread::sleep_for(150ms);
    char buf[1];
    EXPECT_EQ(pipe.Read(buf, 1), UsbPipeError);
    EXPECT_EQ(pipe.Status(), UsbPipeReadFailed);
    pipe.Close();
    EXPECT_FALSE(pipe.IsOpen());
}

class TetherDriverTest : public ::testing::Test {
protected:
    void SetUp() override { driver.SetReadTimeout(200); }
    void TearDown() override { driver.Close(); }
    int Open() { return driver.Open(platform::UsbPipeAddress{sim::kSimTether3Id}, 0); }
    // Returns the data on success, and otherwise the length the driver reported, as decimal text,
    // so one comparison covers both. A room of 0 passes a null buffer, which asks for the length
    // of the waiting frame.
    std::string ReadData(uint16_t room, int* result) {
        std::string buf(room, '\0');
        uint16_t length = room;
        *result = driver.Read(room == 0 ? nullptr : buf.data(), &length);
        return *result == TetherOk ? buf.substr(0, length) : std::to_string(length);
    }

    sim::SimTether3Cable cable{nullptr};
    TetherDriver driver{cable, 1 << 16};
};

TEST_F(TetherDriverTest, OpenAsksTheVersionAndAppliesThePortRule) {
    const struct {
        const char* firmware;
        platform::UsbLinkSpeed port;
        int result;
        CableProblem problem;
    } kCases[] = {
        {"1.2.7", platform::UsbLinkSpeed::Full, TetherFailure, CableProblem::NeedsHighSpeed},
        {"1.2.7", platform::UsbLinkSpeed::High, TetherOk, CableProblem::None},
        {"1.3.0", platform::UsbLinkSpeed::Full, TetherOk, CableProblem::None},
        {"2.0.1", platform::UsbLinkSpeed::Full, TetherOk, CableProblem::None},
        {"x", platform::UsbLinkSpeed::Full, TetherOk, CableProblem::None},
    };
    for (const auto& c : kCases) {
        // Version and port speed have to be in place before Open, which asks for the one and
        // judges the other.
        cable.SetVersion(c.firmware, "B");
        cable.SetPortSpeed(c.port);
        cable.ClearHostFrames();
        EXPECT_EQ(Open(), c.result) << c.firmware;
        EXPECT_EQ(driver.LastProblem(), c.problem) << c.firmware;
        EXPECT_EQ(driver.IsOpen(), c.result == TetherOk);
        const std::vector<uint32_t> opened = {3, 5};
        const std::vector<uint32_t> refused = {3, 5, 4};
        // Code 5 is the version query and 4 the close command. A refused cable gets the 4 as well,
        // so it is not left open after the driver has turned it down.
        EXPECT_EQ(cable.HostCodes(), c.result == TetherOk ? opened : refused) << c.firmware;
        if (c.result == TetherOk) {
            EXPECT_EQ(driver.GetFirmwareVersion(), c.firmware);
        }
        // Each case needs a closed driver, or the next Open would not start from the beginning.
        driver.Close();
    }
}

TEST_F(TetherDriverTest, ACableThatDoesNotAnswerIsClosed) {
    cable.SetSilent(true);
    // A timeout is passed on as such, apart from the failure that an unsuitable port gives.
    EXPECT_EQ(Open(), TetherTimeout);
    EXPECT_FALSE(driver.IsOpen());
    // The unanswered query was asked again once before giving up.
    EXPECT_EQ(cable.HostCodes(), (std::vector<uint32_t>{3, 5, 5, 4}));
}

TEST_F(TetherDriverTest, RepliesFramesAndTheirLengths) {
    ASSERT_EQ(Open(), TetherOk);
    int r = 0;
    // A stray version reply ahead of the data is skipped.
    cable.InjectRaw(Tether3FrameBytes(5, "1.3.0,B") + Tether3FrameBytes(8, std::string(20, 'd')));
    // Asking with no room returns 20 and takes nothing, so a caller can learn the size first and
    // then bring a large enough buffer.
    EXPECT_EQ(ReadData(0, &r), "20");
    EXPECT_EQ(r, TetherTooSmall);
    // Too small a buffer leaves the frame pending.
    EXPECT_EQ(ReadData(10, &r), "20");
    EXPECT_EQ(r, TetherTooSmall);
    EXPECT_EQ(ReadData(20, &r), std::string(20, 'd'));
    EXPECT_EQ(r, TetherOk);
    // A reply of another kind is consumed.
    cable.InjectRaw(Tether3FrameBytes(7, "xy") + Tether3FrameBytes(8, "ok"));
    ReadData(10, &r);
    // The frame of code 7 is removed along with its payload. Were it left in place, each later
    // read would meet it again and "ok" would never be reached.
    EXPECT_EQ(r, TetherWrongCode);
    EXPECT_EQ(ReadData(10, &r), "ok");
}

TEST_F(TetherDriverTest, BadFramesDoNotStallTheLink) {
    ASSERT_EQ(Open(), TetherOk);
    int r = 0;
    // Length 0: an empty frame, taken and done.
    cable.InjectRaw(Tether3FrameBytes(8, "") + Tether3FrameBytes(8, "after"));
    EXPECT_EQ(ReadData(0, &r), "");
    // Success even with a null buffer, since nothing has to be copied. The empty frame must also
    // be taken, or the one behind it would stay blocked.
    EXPECT_EQ(r, TetherOk);
    EXPECT_EQ(ReadData(10, &r), "after");

    // A length above 65,535 and garbage where a header belongs: the stream
    // is purged and the next frame reads again.
    std::string huge(8, '\0');
    huge[0] = 8;
    huge[6] = 1;  // 65,536
    // The first case has a valid code and an impossible length, the second no valid header at all.
    // Both must end the same way.
    for (const std::string& bad : {huge + std::string(100, 'z'), std::string("GARBAGE!garbage!garbage!")}) {
        cable.InjectRaw(bad);
        const auto start = std::chrono::steady_clock::now();
        ReadData(100, &r);
        EXPECT_EQ(r, TetherFailure);
        // Less than the 200 ms read timeout: the driver judges the header at once and does not
        // wait for a payload that will not come.
        EXPECT_LT(std::chrono::steady_clock::now() - start, 150ms);
        // Lets the remaining bad bytes arrive, so that the Purge removes them too and they do not
        // land in front of the good frame.
        std::this_thread::sleep_for(20ms);
        driver.Purge();
        cable.InjectRaw(Tether3FrameBytes(8, "again"));
        EXPECT_EQ(ReadData(10, &r), "again");
    }
}

TEST_F(TetherDriverTest, AnIdleReadProbesOnceAndItsAnswerIsSkippedLater) {
    ASSERT_EQ(Open(), TetherOk);
    cable.ClearHostFrames();
    int r = 0;
    ReadData(10, &r);
    EXPECT_EQ(r, TetherTimeout);
    // One query for a whole idle read, not one for each internal wait.
    EXPECT_EQ(cable.HostCodes(), (std::vector<uint32_t>{5}));
    cable.InjectRaw(Tether3FrameBytes(8, "late"));
    // The answer to the probe is already waiting ahead of this frame, and the read has to pass
    // over it to reach the data.
    EXPECT_EQ(ReadData(10, &r), "late");
}

class SerialTether3Test : public ::testing::Test {
protected:
    void SetUp() override {
        platform::DrainUiQueue();
        // The process id keeps test runs going on at the same time out of each other's settings.
        dir = std::filesystem::temp_directory_path() / ("corvane-tether3-" + std::to_string(getpid()));
        std::filesystem::create_directories(dir);
        platform::SetProfilePath((dir / "settings.ini").string());
    }
    void TearDown() override {
        // The link is closed first, so its reader has ended before the queue is drained and the
        // settings directory removed.
        link.Close(0);
        platform::DrainUiQueue();
        platform::SetProfilePath("");
        std::filesystem::remove_all(dir);
    }
    void OpenWithNotices() {
        ASSERT_EQ(link.Open(&host, 0, 115200), 0);
        host.link = &link;
        link.SetNotifyMask(EV_RXCHAR | EV_ERR);
    }

    // The link refers to the driver and the driver to the cable, so they are declared in that
    // order and destroyed in the opposite one.
    std::filesystem::path dir;
    cabletest::VirtualPauses pauses;
    cabletest::LinkHost host;
    sim::RecorderSim recorder{sim::RecorderSimConfig{}, "TOKEN1"};
    sim::SimTether3Cable cable{&recorder};
    TetherDriver driver{cable, 1 << 20};
    CSerialTether3 link{platform::UsbPipeAddress{sim::kSimTether3Id}, driver};
};

TEST_F(SerialTether3Test, OpenSendsTheCablesSequence) {
    ASSERT_EQ(link.Open(&host, 0, 921600), 0);
    std::vector<std::pair<uint32_t, std::string>> got;
    // Only the first seven frames belong to Open. Once its reader is idle the link adds version
    // probes, whose number depends on timing.
    for (const auto& f : cable.HostFrames())
        if (got.size() < 7) got.emplace_back(f.code, f.payload);
    // 921600 is 0x000E1000, sent low byte first. The list of characters keeps the zero bytes,
    // which a string literal would end at.
    const std::string baud{'\x00', '\x10', '\x0E', '\x00'};  // 921600
    EXPECT_EQ(got, (std::vector<std::pair<uint32_t, std::string>>{
                       {3, ""}, {5, ""}, {6, baud}, {15, U16(4096)}, {11, U16(2)}, {10, U16(0)}, {9, U16(1)}}));
    EXPECT_EQ(cable.CableBaud(), 921600u);
    int b = 0;
    link.GetBaud(&b);
    EXPECT_EQ(b, 921600);
    EXPECT_EQ(link.GetTypeName(), "Tether3");
    EXPECT_EQ(link.IsHighSpeed(), 1);
    EXPECT_EQ(link.GetDescription(), "Description: Tether3 Device\r\n\r\nFW: 1.3.0\r\nHW: B");

    cable.ClearHostFrames();
    // Cut to 16 bits before sending, so the frame carries 70000 - 65536 = 4464.
    link.SetTxSize(70000);
    EXPECT_EQ(link.SetHighSpeedMode(true), 1);
    got.clear();
    // Leaving out the version probes of the idle reader.
    for (const auto& f : cable.HostFrames())
        if (f.code != TetherCmdVersion) got.emplace_back(f.code, f.payload);
    EXPECT_EQ(got, (std::vector<std::pair<uint32_t, std::string>>{{7, U16(4464)}, {10, U16(1)}}));

    // Closing sends the close command once the reader has ended.
    cable.ClearHostFrames();
    EXPECT_EQ(link.Close(0), 0);
    // It must be the very last frame; a probe after it would mean that the reader was still
    // running when the cable was told to close.
    EXPECT_EQ(cable.HostCodes().back(), 4u);
    EXPECT_FALSE(driver.IsOpen());
}

TEST_F(SerialTether3Test, WritesGoOutAsWholeFramesWhateverWritesAtOnce) {
    OpenWithNotices();
    cable.ClearHostFrames();
    const std::string data(1000, 'w');
    // The caller gets its full count back although the data travels as two frames, 504 and 496
    // bytes.
    EXPECT_EQ(link.Write(data.data(), 1000), 1000);
    auto dataFrames = [&] {
        std::vector<sim::Tether3Frame> frames;
        for (const auto& f : cable.HostFrames())
            if (f.code == TetherCmdData) frames.push_back(f);
        return frames;
    };
    std::vector<sim::Tether3Frame> frames = dataFrames();
    ASSERT_EQ(frames.size(), 2u);
    EXPECT_EQ(frames[0].payload.size(), 504u);
    EXPECT_EQ(frames[1].payload.size(), 496u);

    // The reader's probes and the owner's writes never split a frame.
    cable.ClearHostFrames();
    // Two threads write while the reader may probe. Each of the 20 writes of 600 bytes makes two
    // frames, 504 + 96, so 40 are expected. Their order between the threads is left open.
    std::thread other([&] {
        for (int i = 0; i < 10; ++i) link.Write(data.data(), 600);
    });
    for (int i = 0; i < 10; ++i) link.Write(data.data(), 600);
    other.join();
    EXPECT_EQ(dataFrames().size(), 40u);
    // Checks the probes as well as the data, since a frame of either kind could be broken up by
    // the other.
    for (const auto& f : cable.HostFrames()) EXPECT_TRUE(f.whole);
}

TEST_F(SerialTether3Test, BadFramesAmidTheRecordersRepliesDoNotStopTheLink) {
    OpenWithNotices();
    EXPECT_EQ(host.Exchange("$V2,PING\r\n", "\r"), "$V2,PONG,0,1,V3+\r");
    std::string huge(8, '\0');
    huge[0] = 8;
    huge[6] = 1;
    // A valid empty frame, then a header claiming 65,536 bytes, then eight bytes of rubbish: the
    // reader meets all three without any call from the owner.
    cable.InjectRaw(Tether3FrameBytes(8, "") + huge + "GARBAGE!");
    // Time for the reader to fail and purge by itself. If the command went out sooner, its reply
    // could be thrown away with the bad bytes.
    host.ServeFor(100);
    host.received.clear();
    EXPECT_EQ(host.Exchange("$V2,PING\r\n", "\r"), "$V2,PONG,0,1,V3+\r");
}

TEST_F(SerialTether3Test, APurgeDoesNotWaitForAnIdlePoll) {
    OpenWithNotices();
    // Lets the reader settle into waiting for data, which is the state in which a Purge could be
    // held up. The pause inside the loop does the same for the later rounds.
    host.ServeFor(50);
    for (int i = 0; i < 5; ++i) {
        const auto start = std::chrono::steady_clock::now();
        link.Purge();
        EXPECT_LT(std::chrono::steady_clock::now() - start, 100ms);
        std::this_thread::sleep_for(30ms);
    }
    EXPECT_EQ(host.Exchange("$V2,PING\r\n", "\r"), "$V2,PONG,0,1,V3+\r");
}

TEST_F(SerialTether3Test, OneLinkAtATimeOnTheDriver) {
    OpenWithNotices();
    CSerialTether3 second(platform::UsbPipeAddress{sim::kSimTether3Id}, driver);
    // The refusal must leave the first link alone; closing that link is what frees the driver for
    // the second.
    EXPECT_EQ(second.Open(&host, 0, 115200), 6);
    EXPECT_EQ(second.LastProblem(), CableProblem::Busy);
    link.Close(0);
    EXPECT_EQ(second.Open(&host, 0, 115200), 0);
}

TEST_F(SerialTether3Test, TheFactorysOpenerSaysWhyTheCableCannotBeUsed) {
    TransportRequest request;
    request.portCode = PortTether3;
    // No address means that no cable has been configured, and the advice names the setting to fill
    // in.
    TransportResult unset = OpenTether3Cable(request, driver, std::nullopt);
    EXPECT_EQ(unset.link, nullptr);
    EXPECT_EQ(unset.error, LinkErrorFileNotFound);
    EXPECT_NE(unset.advice.find("Tether3 Ids"), std::string::npos) << unset.advice;

    cable.Unplug();
    TransportResult absent = OpenTether3Cable(request, driver, platform::UsbPipeAddress{sim::kSimTether3Id});
    EXPECT_EQ(absent.error, LinkErrorFileNotFound);
    // The error is the same as for a missing address, but the advice is empty, as there is no
    // setting to correct.
    EXPECT_EQ(absent.advice, "");
    cable.Replug();

    cable.FailOpen(platform::UsbOpenFailure::AccessDenied);
    TransportResult denied = OpenTether3Cable(request, driver, platform::UsbPipeAddress{sim::kSimTether3Id});
    EXPECT_EQ(denied.error, LinkErrorAccessDenied);
    // A cable that is present but may not be opened gets its own error, and the advice points to
    // the rules file.
    EXPECT_NE(denied.advice.find(kCableRulesFile), std::string::npos);
    cable.FailOpen(platform::UsbOpenFailure::None);

    // The address ends up in the advice for a refused cable, so it has to be in the profile before
    // the opener runs.
    platform::WriteProfileString(kUsbCablesSection, kTether3UpdatesKey, "https://updates.example/tether3");
    cable.SetVersion("1.2.7", "B");
    cable.SetPortSpeed(platform::UsbLinkSpeed::Full);
    TransportResult slow = OpenTether3Cable(request, driver, platform::UsbPipeAddress{sim::kSimTether3Id});
    EXPECT_EQ(slow.link, nullptr);
    // Of the failures tried here, this one also asks for the program to end. The driver must be
    // closed again even so.
    EXPECT_TRUE(slow.closeProgram);
    EXPECT_EQ(slow.advice,
              "The attached Tether3 cable requires a USB2.0 High-speed connection.\n\nPlease use your Tether1 cable or "
              "contact your customer support team.\n\nFor news or updates for the Tether3, please refer to the "
              "following website:\n\nhttps://updates.example/tether3\r\nThis program will now close.");
    EXPECT_FALSE(driver.IsOpen());

    cable.SetPortSpeed(platform::UsbLinkSpeed::High);
    // The same old firmware is accepted once the port is fast, so the refusal depends on the pair
    // and leaves nothing behind in the driver.
    TransportResult fast = OpenTether3Cable(request, driver, platform::UsbPipeAddress{sim::kSimTether3Id});
    ASSERT_NE(fast.link, nullptr);
    EXPECT_FALSE(fast.closeProgram);
}

TEST_F(SerialTether3Test, AVanishedCableFailsWrites) {
    OpenWithNotices();
    EXPECT_EQ(host.Exchange("$V2,PING\r\n", "\r"), "$V2,PONG,0,1,V3+\r");
    cable.Unplug();
    // The loss shows in the very first write, with no need for the reader to report it beforehand.
    EXPECT_EQ(link.Write("N", 1), 0);
    const auto start = std::chrono::steady_clock::now();
    EXPECT_EQ(link.Close(1), 0);
    // Close has to end the reader even though the cable can no longer answer, and without waiting
    // through long timeouts.
    EXPECT_LT(std::chrono::steady_clock::now() - start, 1s);
}

}  // namespace
