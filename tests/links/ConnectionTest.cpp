/*
 * Checks what each kind of connection reports about itself and how its list of ports or devices
 * follows the surroundings. The fixture supplies those surroundings: a settings file in a
 * temporary folder, display names in the string table, and a port discovery that answers from a
 * set of paths. COM tests map and plug paths, then refresh and read the list; Bluetooth tests
 * replace the scan by a subclass with a list of its own. Settings path, discovery and string table
 * are set through global calls, so each test puts them back at its end.
 */
#include "links/Connection.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <memory>
#include <set>
#include <stdexcept>
#include <unistd.h>

#include "language/ids.h"
#include "platform/ComPortMap.h"
#include "platform/ProfileFile.h"
#include "platform/StringTable.h"

namespace fs = std::filesystem;

namespace {

class ConnectionTest : public ::testing::Test {
protected:
    void SetUp() override {
        // The process id keeps test processes running side by side out of each other's folder; a
        // leftover from an earlier process with the same id is removed first.
        dir = fs::temp_directory_path() / ("corvane-connection-" + std::to_string(getpid()));
        fs::remove_all(dir);
        fs::create_directories(dir);
        platform::SetProfilePath((dir / "settings.ini").string());
        // Discovery finds no ports by itself; whether a mapped path is there is answered from
        // `present`, so a test plugs and unplugs by changing that set.
        platform::SetPortDiscovery({[] { return std::vector<platform::FoundPort>{}; },
                                    [this](const std::string& p) { return present.count(p) > 0; }});
        platform::ClearStringTable();
        const std::pair<unsigned, const char*> names[] = {
            {ids::IDS_LINK_NONE, "None"}, {ids::IDS_COM, "COM"}, {ids::IDS_LINK_TETHER1, "Tether I cable"},
            {ids::IDS_LINK_TETHER2, "Tether 2 cable"}, {ids::IDS_LINK_FAMILY_TETHER2, "Tether 2"},
            {ids::IDS_LINK_SERIAL, "COM port"}, {ids::IDS_LINK_TETHER3, "Tether 3 cable"},
            {ids::IDS_LINK_BLUETOOTH, "Bluetooth"}, {ids::IDS_LINK_PX1, "PX1 unit"},
        };
        for (const auto& [id, text] : names) platform::SetResString(id, text);
    }
    // The discovery callback holds a pointer to this fixture, so it must be replaced before the
    // fixture is destroyed.
    void TearDown() override {
        platform::SetPortDiscovery({});
        platform::SetProfilePath("");
        platform::ClearStringTable();
        fs::remove_all(dir);
    }
    // A port is listed only with both halves: a number mapped to a path, and that path present.
    // ComListFollowsTheMap maps port 6 without the second half.
    void Plug(int number, const std::string& path) {
        platform::MapComPort(number, path);
        present.insert(path);
    }

    fs::path dir;
    std::set<std::string> present;
};

// What one kind is expected to report. A defaultSpeed of -1 stands for a kind that names no
// default, even where its GetSpeed gives a rate.
struct KindRow {
    std::unique_ptr<CConnection> kind;
    const char* name;
    int speed;
    bool devices;
    bool options;  // acceleration and high speed
    std::vector<std::pair<int, const char*>> speeds;
    int defaultSpeed;
};

TEST_F(ConnectionTest, EachKindDescribesItself) {
    // Rows hold a unique_ptr and cannot be copied, which rules out filling the vector from an
    // initializer list; they are moved in one by one.
    std::vector<KindRow> rows;
    rows.push_back({std::make_unique<CConnectionNone>(), "None", 0, false, false, {}, -1});
    rows.push_back({std::make_unique<CConnectionTetherI>(), "Tether I cable", 1000000, false, false,
                    {{1000000, "Slow"}, {2000000, "Std"}, {3000000, "Fast"}}, -1});
    rows.push_back({std::make_unique<CConnectionTether2>(), "Tether 2 cable", 1000000, false, true,
                    {{1000000, "Slow"}, {3000000, "Fast"}}, -1});
    rows.push_back({std::make_unique<CConnectionTether3>(), "Tether 3 cable", 1125000, false, true,
                    {{300000, "Slow"}, {750000, "Std"}, {1500000, "Fast"}}, -1});
    rows.push_back({std::make_unique<CConnectionSerial>(), "COM port", 115200, true, false, {{115200, "Std"}}, -1});
    rows.push_back({std::make_unique<CConnectionPX1>(), "PX1 unit", 115200, true, false, {{115200, "Std"}}, -1});
    rows.push_back(
        {std::make_unique<CConnectionBluetooth>(), "Bluetooth", 460800, true, false, {{460800, "Std"}}, 460800});
    for (const auto& row : rows) {
        SCOPED_TRACE(row.name);
        const CConnection& k = *row.kind;
        EXPECT_EQ(k.GetName(), row.name);
        EXPECT_EQ(k.GetSpeed(), row.speed);
        EXPECT_EQ(k.HasDeviceList(), row.devices);
        EXPECT_EQ(k.SupportsAcceleration(), row.options);
        EXPECT_EQ(k.SupportsHiSpeed(), row.options);
        EXPECT_EQ(k.GetDefaultSpeed(), row.defaultSpeed);
        ASSERT_EQ(k.GetSpeedOptionCount(), static_cast<int>(row.speeds.size()));
        // Runs one index past each end. With three speeds, -1 and 3 are outside and 0 to 2 inside;
        // with none, both -1 and 0 are outside.
        for (int i = -1; i <= static_cast<int>(row.speeds.size()); ++i) {
            // Starting values that no row expects, so the checks show that a refused index also
            // writes its outputs: -1 and "N/A".
            int baud = 12345;
            std::string label = "x";
            const bool inside = i >= 0 && i < static_cast<int>(row.speeds.size());
            EXPECT_EQ(k.GetSpeedOption(i, &baud, &label), inside) << i;
            EXPECT_EQ(baud, inside ? row.speeds[static_cast<size_t>(i)].first : -1) << i;
            EXPECT_EQ(label, inside ? row.speeds[static_cast<size_t>(i)].second : "N/A") << i;
        }
    }
}

TEST_F(ConnectionTest, SpeedIsStoredAsGiven) {
    CConnectionTether3 k;
    k.SetSpeed(750000);
    EXPECT_EQ(k.GetSpeed(), 750000);
}

// The limit counts characters, not bytes. Each é takes two bytes in UTF-8, so the 300 make 600
// bytes and the cut after 255 leaves 510. A cut at 255 bytes would split a character.
TEST_F(ConnectionTest, NamesAreCutTo255Characters) {
    std::string longName;
    for (int i = 0; i < 300; ++i) longName += "\xc3\xa9";  // é
    platform::SetResString(ids::IDS_LINK_SERIAL, longName);
    CConnectionSerial k;
    EXPECT_EQ(k.GetName(), longName.substr(0, 510));
}

// Ports 2 and 5 are listed in that order, so index 1 is port 5. Port 6 is mapped, but its path is
// absent and it is left out. An index outside the list throws.
TEST_F(ConnectionTest, ComListFollowsTheMap) {
    Plug(2, "/dev/fake-two");
    Plug(5, "/dev/fake-five");
    platform::MapComPort(6, "/dev/fake-absent");
    CConnectionSerial k;
    ASSERT_EQ(k.GetPortCount(), 2);
    int port = 0;
    EXPECT_TRUE(k.GetPort(1, &port));
    EXPECT_EQ(port, 5);
    EXPECT_EQ(k.GetSelectedPort(), 1);
    EXPECT_THROW(k.GetPort(2, &port), std::out_of_range);
    EXPECT_THROW(k.GetPort(-1, &port), std::out_of_range);

    EXPECT_FALSE(k.RefreshDevices());  // nothing changed
    Plug(9, "/dev/fake-nine");
    EXPECT_TRUE(k.RefreshDevices());
    ASSERT_EQ(k.GetPortCount(), 3);
    k.GetPort(2, &port);
    EXPECT_EQ(port, 9);
    // Same length, another port.
    present.erase("/dev/fake-two");
    // The list goes from 2, 5, 9 to 3, 5, 9. The count stays at three, so a refresh that compared
    // only lengths would miss the change.
    Plug(3, "/dev/fake-three");
    EXPECT_TRUE(k.RefreshDevices());
    k.GetPort(0, &port);
    EXPECT_EQ(port, 3);
}

// Refreshing an empty list that stays empty is no change. The selected port is not checked against
// the list: 7 is kept although nothing is listed.
TEST_F(ConnectionTest, EmptyComListStaysUnchanged) {
    CConnectionPX1 k;
    EXPECT_EQ(k.GetPortCount(), 0);
    EXPECT_FALSE(k.RefreshDevices());
    k.SetSelectedPort(7);
    EXPECT_EQ(k.GetSelectedPort(), 7);
}

// Stands in for the scan. It hands over its devices even when it reports failure, so a test can
// tell that a failed scan's findings are not used.
class FakeBridge : public CConnectionBluetooth {
public:
    std::vector<CBTConnInfo> devices;
    bool reachable = true;

protected:
    bool ScanDevices(std::vector<CBTConnInfo>* found) override {
        *found = devices;
        return reachable;
    }
};

// HasListed tells that a refresh has taken place, not that it found anything: it turns true here
// with the list still empty.
TEST_F(ConnectionTest, BluetoothWithoutBridgeListsNothing) {
    CConnectionBluetooth k;
    EXPECT_FALSE(k.HasListed());
    EXPECT_FALSE(k.RefreshDevices());
    EXPECT_TRUE(k.HasListed());
    EXPECT_EQ(k.GetDeviceCount(), 0);
    EXPECT_THROW(k.SelectDevice(0), std::out_of_range);
    EXPECT_THROW(k.GetDeviceSerial(0), std::out_of_range);
    EXPECT_EQ(k.GetSelectedSerial(), "");
}

TEST_F(ConnectionTest, BluetoothListChangesAndChoice) {
    FakeBridge k;
    k.devices = {{"c1", "d1", "SN-1", "one"}, {"c2", "d2", "SN-2", "two"}};
    EXPECT_TRUE(k.RefreshDevices());
    EXPECT_FALSE(k.RefreshDevices());
    k.SelectDevice(1);
    EXPECT_EQ(k.GetSelectedSerial(), "SN-2");
    // -1 is accepted and clears the choice, which leaves an empty serial; 2 is one past the last
    // device and throws.
    k.SelectDevice(-1);
    EXPECT_EQ(k.GetSelectedSerial(), "");
    EXPECT_THROW(k.SelectDevice(2), std::out_of_range);
    // The same two devices in the other order count as a change, since indexes now lead to other
    // devices.
    k.devices = {{"c2", "d2", "SN-2", "two"}, {"c1", "d1", "SN-1", "one"}};
    EXPECT_TRUE(k.RefreshDevices());
    EXPECT_EQ(k.GetDeviceSerial(0), "SN-2");
    // A bridge that cannot be reached empties the list.
    k.reachable = false;
    // The first failed scan takes the list from two devices to none, which is a change; the second
    // finds it already empty.
    EXPECT_TRUE(k.RefreshDevices());
    EXPECT_EQ(k.GetDeviceCount(), 0);
    EXPECT_FALSE(k.RefreshDevices());
}

TEST_F(ConnectionTest, FamilyNames) {
    // Code 2000 gives the family text "Tether 2", not the cable's own "Tether 2 cable". Both 8005
    // and 3 come out as COM, while zero and the negative code are unknown.
    const struct { int code; const char* name; } cases[] = {
        {1000, "Tether I cable"}, {2000, "Tether 2"}, {3000, "Store 'n' Forward"}, {4000, "Tether 3 cable"},
        {5000, "Bluetooth"}, {8005, "COM"}, {3, "COM"}, {0, "Unknown"}, {-1, "Unknown"},
    };
    for (const auto& c : cases) EXPECT_EQ(GetPortFamilyName(c.code), c.name) << c.code;
}

}  // namespace
