// The simulated recorder over each USB cable, through the cable's transport:
// identification lines and a download's pull bytes and blocks arrive as the
// recorder sent them.
#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <string>

#include "links/SerialFTDIDirect.h"
#include "links/SerialQuickUSBDual.h"
#include "links/SerialTether2.h"
#include "links/SerialTether3.h"
#include "tests/links/CableTestHost.h"
#include "tests/sim/cables/FakeFtdiBus.h"
#include "tests/sim/cables/SimQuickUsbModule.h"
#include "tests/sim/cables/SimTether3Cable.h"
#include "tests/sim/recorder/RecorderSim.h"

namespace {

constexpr const char* kToken = "TOKEN1";

// The length is given, so zero bytes inside a page stay in the string and the comparison covers
// the whole page.
std::string PageBytes(const recordings::RecordingPage& p) {
    return std::string(reinterpret_cast<const char*>(p.data()), p.size());
}

// One recording, number 3, with 40 pages. The download test asks for blocks of 16 pages, so the
// last block is a short one: 16 + 16 + 8.
sim::RecorderSimConfig Recorder() {
    sim::RecorderSimConfig c;
    sim::SimRecording r;
    r.number = 3;
    r.pages = 40;
    r.seed = 3;
    c.recordings.push_back(r);
    return c;
}

// A recorder on a cable, the cable's transport open with the main window's
// notifications.
struct CableRig {
    // The recorder lives in the base, so it exists before a derived rig hands its address to the
    // simulated cable and outlives that cable on the way down.
    explicit CableRig(const sim::RecorderSimConfig& config) : recorder(config, kToken) {}
    virtual ~CableRig() = default;
    virtual CSerialBase& Link() = 0;
    sim::RecorderSim recorder;
};

// Members are built in the order they are declared: the link is made from the bus, so the bus must
// come first. The cable is added in the constructor body, before the test opens the link.
struct FtdiRig : CableRig {
    explicit FtdiRig(const sim::RecorderSimConfig& c) : CableRig(c), bus(&recorder) {
        bus.AddTetherCable();
    }
    CSerialBase& Link() override { return link; }
    sim::FakeFtdiBus bus;
    CSerialFTDIDirect link{bus};
};

struct Tether2Rig : CableRig {
    explicit Tether2Rig(const sim::RecorderSimConfig& c)
        : CableRig(c), module(&recorder, sim::QuickUsbFirmware::Tether2Cable) {}
    CSerialBase& Link() override { return link; }
    sim::SimQuickUsbModule module;
    CSerialTether2 link{module};
};

struct DualRig : CableRig {
    explicit DualRig(const sim::RecorderSimConfig& c) : CableRig(c), module(&recorder, sim::QuickUsbFirmware::DualLink) {}
    CSerialBase& Link() override { return link; }
    sim::SimQuickUsbModule module;
    CSerialQuickUSBDual link{module};
};

// Each layer is built from the one before it, cable, driver, then link, and they are destroyed in
// reverse. Reordering the fields would hand out references to objects not yet built.
struct Tether3Rig : CableRig {
    explicit Tether3Rig(const sim::RecorderSimConfig& c) : CableRig(c), cable(&recorder) {}
    CSerialBase& Link() override { return link; }
    sim::SimTether3Cable cable;
    TetherDriver driver{cable, 1 << 20};
    CSerialTether3 link{platform::UsbPipeAddress{sim::kSimTether3Id}, driver};
};

struct CableCase {
    const char* name;
    std::function<std::unique_ptr<CableRig>(const sim::RecorderSimConfig&)> make;
    // Opening goes through a function per row because it is called on the concrete link type,
    // while the rig shows only the common base.
    std::function<int(CableRig&, ISerialNotifySink*)> open;
    int channel;  // where the recorder's replies come
};

// The cast down is unchecked: Link must be the type that Rig really holds, so a row has to name a
// matching pair.
template <typename Rig, typename Link>
int OpenAt115200(CableRig& rig, ISerialNotifySink* owner) {
    return static_cast<Link&>(rig.Link()).Open(owner, 0, 115200);
}

const CableCase kCables[] = {
    {"FTDI", [](const sim::RecorderSimConfig& c) { return std::make_unique<FtdiRig>(c); },
     OpenAt115200<FtdiRig, CSerialFTDIDirect>, 0},
    {"Tether2", [](const sim::RecorderSimConfig& c) { return std::make_unique<Tether2Rig>(c); },
     OpenAt115200<Tether2Rig, CSerialTether2>, 0},
    {"QuickUSBDual", [](const sim::RecorderSimConfig& c) { return std::make_unique<DualRig>(c); },
     OpenAt115200<DualRig, CSerialQuickUSBDual>, DualSerialChannel},
    {"Tether3", [](const sim::RecorderSimConfig& c) { return std::make_unique<Tether3Rig>(c); },
     OpenAt115200<Tether3Rig, CSerialTether3>, 0},
};

class CableRecorderTest : public ::testing::TestWithParam<CableCase> {
protected:
    // The first drain keeps an earlier test's notifications from this one. The host gets its link
    // only after a successful open; until then it would note an announcement but read nothing. The
    // mask then asks for received characters and errors.
    void SetUp() override {
        platform::DrainUiQueue();
        rig = GetParam().make(Recorder());
        ASSERT_EQ(GetParam().open(*rig, &host), 0);
        host.link = &rig->Link();
        ASSERT_EQ(rig->Link().SetNotifyMask(EV_RXCHAR | EV_ERR), 1);
    }
    // The link is closed before the last drain, so what its reader left queued is served while the
    // host still exists.
    void TearDown() override {
        if (rig) rig->Link().Close(0);
        platform::DrainUiQueue();
    }
    // Adds the line end and waits for `until`. If that never comes, the text received so far is
    // returned and the comparison in the test shows it.
    std::string Say(const std::string& line, const std::string& until) {
        return host.Exchange(line + "\r\n", until, GetParam().channel);
    }
    std::string Pull(char b, size_t bytes) { return host.ExchangeBytes(std::string(1, b), bytes, GetParam().channel); }
    // The expected bytes come from the simulator's own first recording, with pages counted from 0.
    std::string Pages(uint32_t first, uint32_t count) {
        std::string s;
        for (uint32_t i = first; i < first + count; ++i) s += PageBytes(rig->recorder.Fixture(0).pages[i]);
        return s;
    }

    // Declared first so that the virtual clock is in place before a rig is made and is taken away
    // only after the rig is gone. The rig goes before the host, which its link was given as owner.
    cabletest::VirtualPauses pauses;
    cabletest::LinkHost host;
    std::unique_ptr<CableRig> rig;
};

TEST_P(CableRecorderTest, IdentificationLinesCrossTheCable) {
    EXPECT_EQ(Say("$V2,PING", "\r"), "$V2,PONG,0,1,V3+\r");
    EXPECT_EQ(Say("$V2,VER", "\r"), "$V2,ACK,VER,V3 0.018,20100301,1200\r");
    // The list answer has several lines, so the wait is for its closing END and not for the first
    // CR.
    const std::string list = Say("$V2,LST", "END\r");
    EXPECT_EQ(list.rfind("$V2,ACK,LST,V3-01234,1\r", 0), 0u) << list;
    EXPECT_NE(list.find("$V2,MSG,LST,END\r"), std::string::npos);
    const std::vector<std::string> lines = rig->recorder.HostLines();
    EXPECT_EQ(lines, (std::vector<std::string>{"$V2,PING", "$V2,VER", "$V2,LST"}));
}

// The request names recording 3, pages 0 to 39, 16 pages a block. With 528 bytes a page, a full
// block is 8448 bytes.
TEST_P(CableRecorderTest, ADownloadsPullBytesAndBlocksCrossTheCable) {
    EXPECT_EQ(Say("$V2,DNL,3,0,39,16", "\r"), "$V2,ACK,DNL,3,0,39,16\r");
    EXPECT_EQ(Pull('N', 16 * 528), Pages(0, 16));
    // R brings the block just sent once more and does not advance: the N after it starts at page
    // 16.
    EXPECT_EQ(Pull('R', 16 * 528), Pages(0, 16));
    EXPECT_EQ(Pull('N', 16 * 528), Pages(16, 16));
    EXPECT_EQ(Pull('N', 8 * 528), Pages(32, 8));
    // With all 40 pages sent, one more N brings the end message in place of a block.
    EXPECT_EQ(host.Exchange("N", "\r", GetParam().channel), "$V2,MSG,DNL,END,3\r");
}

INSTANTIATE_TEST_SUITE_P(EveryCable, CableRecorderTest, ::testing::ValuesIn(kCables),
                         [](const ::testing::TestParamInfo<CableCase>& info) { return std::string(info.param.name); });

}  // namespace
