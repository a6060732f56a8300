/*
 * Checks the table that ties COM numbers to device paths: parsing names, numbering found ports,
 * keeping entries, listing present ports and telling virtual ones. The fixture replaces discovery
 * with its own members, so a test plugs and unplugs ports by changing found and present.
 * RefreshComPortMap then adds entries for new ports, and the other calls read the table, which is
 * kept in a settings file in a temporary folder.
 */
#include "platform/ComPortMap.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <set>
#include <unistd.h>

#include "platform/ProfileFile.h"

namespace fs = std::filesystem;
using platform::FoundPort;
using platform::PortTransport;

namespace {

class ComPortMapTest : public ::testing::Test {
protected:
    void SetUp() override {
        dir = fs::temp_directory_path() / ("corvane-link-map-" + std::to_string(getpid()));
        fs::remove_all(dir);
        fs::create_directories(dir);
        platform::SetProfilePath((dir / "settings.ini").string());
        // Both functions read the fixture through this, so later changes to found and present take
        // effect at once. TearDown must remove them before the fixture is destroyed.
        platform::SetPortDiscovery({[this] { return found; }, [this](const std::string& p) { return present.count(p) > 0; }});
    }
    void TearDown() override {
        platform::SetPortDiscovery({});
        platform::SetProfilePath("");
        fs::remove_all(dir);
    }

    fs::path dir;
    std::vector<FoundPort> found;
    // Device paths that the replaced existence check reports as being there.
    std::set<std::string> present;
};

TEST_F(ComPortMapTest, ParsesComPortNames) {
    // 0 stands for a name that is not a COM port. Case is ignored, but a leading zero, trailing
    // text, a sign or too many digits are refused.
    const struct { const char* name; int number; } cases[] = {
        {"COM1", 1}, {"com7", 7}, {"COM255", 255}, {"COM1000", 1000}, {"COM0", 0}, {"COM01", 0},
        {"COM", 0}, {"COM3x", 0}, {"LPT1", 0}, {"", 0}, {"COM-1", 0}, {"COM123456", 0},
    };
    for (const auto& c : cases) EXPECT_EQ(platform::ParseComPortName(c.name), c.number) << c.name;
}

TEST_F(ComPortMapTest, FoundPortsGetTheirNumbers) {
    found = {
        {"/dev/ttyUSB0", "/dev/serial/by-id/usb-Maker_Cable_A1-if00-port0", PortTransport::Usb},
        {"/dev/ttyS0", "", PortTransport::Native},
        {"/dev/ttyACM0", "", PortTransport::Usb},
        {"/dev/ttyS3", "", PortTransport::Native},
    };
    // Only newly added numbers are returned, in the order they were given. Native ports come first
    // with their own number plus one: ttyS0 gets 1 and ttyS3 gets 4. The USB ports then fill the
    // lowest gaps, ttyACM0 taking 2 and ttyUSB0 taking 3. The by-id path is stored where there is
    // one, since a ttyUSB number can change on replugging.
    EXPECT_EQ(platform::RefreshComPortMap(), (std::vector<int>{1, 4, 2, 3}));
    const std::map<int, std::string> want = {
        {1, "/dev/ttyS0"},
        {2, "/dev/ttyACM0"},
        {3, "/dev/serial/by-id/usb-Maker_Cable_A1-if00-port0"},
        {4, "/dev/ttyS3"},
    };
    EXPECT_EQ(platform::ComPortEntries(), want);

    // Unplugged and plugged back: same numbers, nothing added, nothing lost.
    found.clear();
    EXPECT_TRUE(platform::RefreshComPortMap().empty());
    EXPECT_EQ(platform::ComPortEntries(), want);
    found = {{"/dev/ttyUSB0", "/dev/serial/by-id/usb-Maker_Cable_A1-if00-port0", PortTransport::Usb}};
    EXPECT_TRUE(platform::RefreshComPortMap().empty());

    // The entries went to the settings file.
    platform::ProfileFile file((dir / "settings.ini").string());
    // A separate ProfileFile reads the entry from disk, so this does not depend on what the map
    // holds in memory.
    ASSERT_TRUE(file.Load());
    EXPECT_EQ(file.GetString("COM Ports", "COM3"), "/dev/serial/by-id/usb-Maker_Cable_A1-if00-port0");
}

TEST_F(ComPortMapTest, HandMappedEntriesAreKeptAndSkipped) {
    ASSERT_TRUE(platform::MapComPort(1, "/dev/pts/7"));
    ASSERT_TRUE(platform::MapComPort(3, "/dev/ttyUSB4"));
    found = {{"/dev/ttyS0", "", PortTransport::Native}, {"/dev/ttyUSB4", "", PortTransport::Usb}, {"/dev/ttyUSB5", "", PortTransport::Usb}};
    // ttyS0's own number is taken, so it gets the lowest free one.
    EXPECT_EQ(platform::RefreshComPortMap(), (std::vector<int>{2, 4}));
    // The entries made by hand are unchanged. ttyUSB4 already has number 3 and gets no second one,
    // so ttyUSB5 takes 4. A number without an entry, zero and a negative number all give an empty
    // path.
    EXPECT_EQ(platform::ComPortDevice(1), "/dev/pts/7");
    EXPECT_EQ(platform::ComPortDevice(2), "/dev/ttyS0");
    EXPECT_EQ(platform::ComPortDevice(3), "/dev/ttyUSB4");
    EXPECT_EQ(platform::ComPortDevice(4), "/dev/ttyUSB5");
    EXPECT_EQ(platform::ComPortDevice(5), "");
    EXPECT_EQ(platform::ComPortDevice(0), "");
    EXPECT_EQ(platform::ComPortDevice(-3), "");
}

TEST_F(ComPortMapTest, PresentPortsAreTheMappedOnesThatExist) {
    platform::MapComPort(1, "/dev/ttyS0");
    platform::MapComPort(7, "/dev/pts/4");
    platform::MapComPort(9, "/dev/ttyUSB9");
    platform::MapComPort(300, "/dev/pts/5");
    present = {"/dev/ttyS0", "/dev/pts/4", "/dev/pts/5"};
    // COM9 is mapped but its device is absent. COM300 is left out although its device is present,
    // so a mapped, existing port is not enough when its number is that high.
    EXPECT_EQ(platform::PresentComPorts(), (std::vector<int>{1, 7}));
}

TEST_F(ComPortMapTest, VirtualPortsByTheirDriver) {
    // The links' targets need not exist on the machine, because the verdict rests on the device
    // name at the end of the chain. second-hop needs two steps to reach ttyUSB3.
    fs::create_symlink("/dev/ttyUSB3", dir / "usb-Maker_Cable-if00-port0");
    fs::create_symlink("../../ttyACM0", dir / "usb-Modem-if00");
    fs::create_symlink("usb-Maker_Cable-if00-port0", dir / "second-hop");
    // Being on USB does not make a port virtual: ttyUSB and rfcomm names count, ttyACM names do
    // not.
    const struct { std::string path; bool isVirtual; } cases[] = {
        {"/dev/ttyUSB0", true},
        {"/dev/rfcomm0", true},
        {"/dev/ttyACM0", false},
        {"/dev/ttyS0", false},
        {"/dev/pts/3", false},
        {"", false},
        {(dir / "usb-Maker_Cable-if00-port0").string(), true},
        {(dir / "second-hop").string(), true},
        {(dir / "usb-Modem-if00").string(), false},
    };
    for (const auto& c : cases) EXPECT_EQ(platform::IsVirtualSerialDevice(c.path), c.isVirtual) << c.path;

    // The same verdict is now reached from a COM name through the map. A name without an entry,
    // such as COM5 or COM8003, is not virtual.
    platform::MapComPort(3, (dir / "usb-Maker_Cable-if00-port0").string());
    platform::MapComPort(4, "/dev/ttyS0");
    EXPECT_TRUE(platform::IsVirtualComPortName("COM3"));
    EXPECT_FALSE(platform::IsVirtualComPortName("COM4"));
    EXPECT_FALSE(platform::IsVirtualComPortName("COM5"));
    EXPECT_FALSE(platform::IsVirtualComPortName("COM8003"));
}

}  // namespace
