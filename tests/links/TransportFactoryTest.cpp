#include "links/TransportFactory.h"

#include <gtest/gtest.h>

#include "platform/ComPortMap.h"

namespace {

class StubLink : public CSerialBase {
public:
    explicit StubLink(bool open) : m_open(open) {}
    int Close(int) override { return 0; }
    int Write(const void*, int length) override { return length; }
    int Read(void*, unsigned) override { return 0; }
    int SetBaud(unsigned) override { return 0; }
    std::string GetTypeName() const override { return "Stub"; }
    int SetNotifyMask(int) override { return 1; }
    int IsOpen() const override { return m_open; }
    void Purge() override {}

private:
    bool m_open;
};

TransportRequest Request(int code) {
    TransportRequest r;
    r.portCode = code;
    return r;
}

TEST(TransportFactoryTest, KindsWithoutATransportFailLikeAnUnpluggedCable) {
    for (int code : {PortNone, PortTetherI, PortTether2, PortQuickUSBDual, PortTether3, PortBluetooth}) {
        SetTransportOpener(LinkKindOf(code), {});
        const TransportResult r = OpenTransport(Request(code));
        if (r.link) continue;  // a kind whose transport is built and found a device
        EXPECT_NE(r.error, 0) << code;
    }
}

TEST(TransportFactoryTest, AnUnmappedComPortIsNotFound) {
    platform::SetPortDiscovery({[] { return std::vector<platform::FoundPort>{}; }, {}});
    const TransportResult r = OpenTransport(Request(777));
    EXPECT_EQ(r.link, nullptr);
    EXPECT_EQ(r.error, LinkErrorFileNotFound);
    platform::SetPortDiscovery({});
}

TEST(TransportFactoryTest, AnOpenerPutInPlaceIsUsedAndAClosedLinkIsRefused) {
    int calls = 0;
    SetTransportOpener(LinkKind::TetherI, [&](const TransportRequest& request) {
        ++calls;
        EXPECT_EQ(request.baud, 921600u);
        TransportResult r;
        r.link = std::make_unique<StubLink>(calls == 1);
        return r;
    });
    TransportRequest request = Request(PortTetherI);
    request.baud = 921600;
    TransportResult first = OpenTransport(request);
    ASSERT_NE(first.link, nullptr);
    EXPECT_EQ(first.link->GetTypeName(), "Stub");

    TransportResult second = OpenTransport(request);
    EXPECT_EQ(second.link, nullptr);
    EXPECT_EQ(second.error, LinkErrorGenFailure);
    EXPECT_EQ(calls, 2);
    SetTransportOpener(LinkKind::TetherI, {});
}

}  // namespace
