/*
 * Tests the facade that owns at most one serial link, and the mapping from port codes to
 * transports. A link enters through Attach, which takes it only if it is open; calls are then
 * forwarded until Close or the facade's destructor deletes it. FakeLink stands in for the
 * transport, recording what arrives and counting its own destruction through a pointer, since the
 * object is gone by the time a test looks.
 */
#include "links/Serial.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "language/ids.h"
#include "links/PortCode.h"
#include "platform/StringTable.h"
#include "platform/VirtualClock.h"

namespace {

// A transport that records what reaches it.
class FakeLink : public CSerialBase {
public:
    explicit FakeLink(bool open, int* destroyed = nullptr) : m_open(open), m_destroyed(destroyed) { m_Baud = 9600; }
    ~FakeLink() override {
        if (m_destroyed) ++*m_destroyed;
    }
    int Close(int afterFailure) override {
        closedWith.push_back(afterFailure);
        m_open = false;
        return 0;
    }
    int Write(const void* data, int length) override {
        // The test is on the total recorded so far, so with one-byte writes failAtByte is the
        // index of the byte refused. Nothing is appended on failure, so later writes fail too; -1
        // turns this off.
        if (failAtByte >= 0 && static_cast<int>(written.size()) == failAtByte) return 0;
        written.append(static_cast<const char*>(data), static_cast<size_t>(length));
        writeSizes.push_back(length);
        return length;
    }
    // Half the room asked for, so a forwarded count can be told from the request: 10 gives 5. The
    // buffer is left untouched.
    int Read(void*, unsigned maxLength) override { return static_cast<int>(maxLength / 2); }
    int SetBaud(unsigned baud) override {
        m_Baud = static_cast<int>(baud);
        return 0;
    }
    std::string GetTypeName() const override { return "Fake"; }
    int SetNotifyMask(int mask) override {
        lastMask = mask;
        return 1;
    }
    int IsOpen() const override { return m_open ? 1 : 0; }
    void Purge() override { ++purges; }

    std::string written;
    std::vector<int> writeSizes;
    std::vector<int> closedWith;
    int failAtByte = -1;
    int lastMask = -1;
    int purges = 0;

private:
    bool m_open;
    int* m_destroyed;
};

TEST(SerialFacade, WithNothingAttachedEveryCallIsHarmless) {
    platform::SetResString(ids::IDS_NO_LINK_DESCRIPTION, "No information");
    CSerial serial;
    char buf[4];
    // A value that GetBaud has to overwrite, which shows that it stores 0 even with no link.
    int baud = 77;
    EXPECT_EQ(serial.IsOpen(), 0);
    EXPECT_EQ(serial.Write("ab", 2), 0);
    EXPECT_EQ(serial.WritePaced("ab", 2), 0);
    EXPECT_EQ(serial.Read(buf, 4), 0);
    EXPECT_EQ(serial.ReadChannel(2, buf, 4), 0);
    EXPECT_EQ(serial.SetBaud(115200), 0);
    EXPECT_EQ(serial.SetNotifyMask(0x81), 0);
    EXPECT_EQ(serial.IsHighSpeed(), 0);
    EXPECT_EQ(serial.GetBaud(&baud), 0);
    EXPECT_EQ(baud, 0);
    serial.Purge();
    EXPECT_EQ(serial.Close(0), 6);
    EXPECT_EQ(serial.GetDescription(), "No information");
    EXPECT_EQ(serial.GetLink(), nullptr);
}

TEST(SerialFacade, AttachRefusesNullAndClosedLinks) {
    CSerial serial;
    int destroyed = 0;
    EXPECT_EQ(serial.Attach(nullptr), 6);
    // Ownership passes in with the call, so a refused link is destroyed by the time Attach
    // returns, as the counter shows.
    EXPECT_EQ(serial.Attach(std::make_unique<FakeLink>(false, &destroyed)), 6);
    EXPECT_EQ(destroyed, 1);
    EXPECT_EQ(serial.GetLink(), nullptr);
    EXPECT_EQ(serial.IsOpen(), 0);
}

TEST(SerialFacade, ForwardsToTheLinkAndDeletesItOnClose) {
    platform::SetResString(ids::IDS_NO_LINK_DESCRIPTION, "No information");
    CSerial serial;
    int destroyed = 0;
    auto owned = std::make_unique<FakeLink>(true, &destroyed);
    // Taken before the move, because owned is null afterwards. It is valid only until Close
    // deletes the link.
    FakeLink* link = owned.get();
    ASSERT_EQ(serial.Attach(std::move(owned)), 0);
    EXPECT_EQ(serial.GetLink(), link);
    EXPECT_EQ(serial.IsOpen(), 1);
    EXPECT_EQ(serial.Write("hello", 5), 5);
    char buf[10];
    EXPECT_EQ(serial.Read(buf, 10), 5);
    // FakeLink has no ReadChannel of its own; the 4 for 8 bytes of room shows that the call ends
    // in its Read.
    EXPECT_EQ(serial.ReadChannel(1, buf, 8), 4);
    EXPECT_EQ(serial.SetNotifyMask(0x81), 1);
    EXPECT_EQ(link->lastMask, 0x81);
    EXPECT_EQ(serial.SetBaud(460800), 0);
    int baud = 0;
    serial.GetBaud(&baud);
    EXPECT_EQ(baud, 460800);
    serial.Purge();
    EXPECT_EQ(link->purges, 1);
    EXPECT_EQ(serial.GetDescription(), "No information");

    EXPECT_EQ(serial.Close(1), 0);
    EXPECT_EQ(destroyed, 1);
    EXPECT_EQ(serial.GetLink(), nullptr);
    EXPECT_EQ(serial.Close(0), 6);
}

TEST(SerialFacade, DestructionClosesAnOpenLink) {
    int destroyed = 0;
    {
        // The inner scope ends the facade's life with no Close, leaving the deletion to its
        // destructor.
        CSerial serial;
        serial.Attach(std::make_unique<FakeLink>(true, &destroyed));
    }
    EXPECT_EQ(destroyed, 1);
}

TEST(SerialFacade, PacedWriteSendsByteByByteAndStopsAtTheFirstFailure) {
    platform::VirtualClock clock;
    // Virtual time lets the gaps be measured exactly. The clock is a local, so it has to be taken
    // out again before the test returns.
    platform::SetClock(&clock);
    CSerial serial;
    auto owned = std::make_unique<FakeLink>(true);
    FakeLink* link = owned.get();
    serial.Attach(std::move(owned));

    const uint64_t t0 = clock.NowMs();
    EXPECT_EQ(serial.WritePaced("$V2,PING\r\n", 10), 10);
    EXPECT_EQ(link->written, "$V2,PING\r\n");
    EXPECT_EQ(link->writeSizes, std::vector<int>(10, 1));
    // A gap follows each byte sent, the last included: 10 bytes cost 10 gaps. In the failing run
    // below the refused byte adds none, so 3 bytes cost 3.
    EXPECT_EQ(clock.NowMs() - t0, 10u * kPacedWriteGapMs);

    link->written.clear();
    link->failAtByte = 3;
    const uint64_t t1 = clock.NowMs();
    EXPECT_EQ(serial.WritePaced("0123456789", 10), 3);
    EXPECT_EQ(link->written, "012");
    EXPECT_EQ(clock.NowMs() - t1, 3u * kPacedWriteGapMs);
    platform::SetClock(nullptr);
}

TEST(PortCodes, NameTheirTransportAndPort) {
    // Only the exact codes 1000, 2000, 3000, 4000 and 5000 name a cable here; neighbours such as
    // 1500 are plain COM ports, and so is -1. Above 8000 the port number is the code less 8000, so
    // 32767 gives 24767.
    const struct { int code; LinkKind kind; int comPort; } cases[] = {
        {0, LinkKind::None, 0},         {1, LinkKind::Com, 1},
        {999, LinkKind::Com, 999},      {1000, LinkKind::TetherI, 0},
        {2000, LinkKind::Tether2, 0},   {3000, LinkKind::QuickUSBDual, 0},
        {4000, LinkKind::Tether3, 0},   {5000, LinkKind::Bluetooth, 0},
        {1500, LinkKind::Com, 1500},    {7999, LinkKind::Com, 7999},
        {8000, LinkKind::Com, 8000},    {8001, LinkKind::PX1, 1},
        {8255, LinkKind::PX1, 255},     {8300, LinkKind::PX1, 300},
        {32767, LinkKind::PX1, 24767},  {-1, LinkKind::Com, -1},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(LinkKindOf(c.code), c.kind) << c.code;
        EXPECT_EQ(ComPortNumberOf(c.code), c.comPort) << c.code;
    }
    EXPECT_EQ(PortCodeFromSetting(8003), 8003);
    // The setting is read as a signed 16-bit number: 65535 wraps to -1, and 40000 - 65536 gives
    // -25536.
    EXPECT_EQ(PortCodeFromSetting(65535), -1);
    EXPECT_EQ(PortCodeFromSetting(40000), -25536);
}

}  // namespace
