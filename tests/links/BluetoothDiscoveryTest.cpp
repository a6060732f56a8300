// The Bluetooth kind of the link catalogue against the simulated bridge
// manager: listing and probing devices, refusing what would leave the
// manager's folder or answers as another user, and moving the manager
// process along when its list pipe is missing.
#include <gtest/gtest.h>

#include <sys/stat.h>

#include <chrono>
#include <filesystem>
#include <fstream>
#include <thread>

#include "links/Connection.h"
#include "links/SerialBTPipes.h"
#include "platform/LocalSocket.h"
#include "tests/links/BridgeFixture.h"

namespace {

using bridge_test::BridgeFixture;

// The catalogue with its scan in reach.
class Catalogue : public CConnectionBluetooth {
public:
    using CConnectionBluetooth::ScanDevices;
};

// Keeps the order of the catalogue, which the tests compare as well as the content.
std::vector<std::string> Serials(const CConnectionBluetooth& k) {
    std::vector<std::string> out;
    for (int i = 0; i < k.GetDeviceCount(); ++i) out.push_back(k.GetDeviceSerial(i));
    return out;
}

// Waits in real time, for work done by another process. The condition is tried before the deadline
// is looked at, so even a limit of 0 ms gives it one chance.
bool WaitFor(const std::function<bool()>& pred, int ms) {
    const auto end = std::chrono::steady_clock::now() + std::chrono::milliseconds(ms);
    while (!pred()) {
        if (std::chrono::steady_clock::now() > end) return false;
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
    return true;
}

class BluetoothDiscoveryTest : public BridgeFixture {
protected:
    // With answersName false the device still tells its serial but leaves the question for its
    // name unanswered.
    void AddDevice(const std::string& serial, const std::string& name, bool answersName = true) {
        sim::BridgedDevice d;
        d.serial = serial;
        d.name = name;
        d.answersName = answersName;
        manager->AddDevice(d);
    }
};

TEST_F(BluetoothDiscoveryTest, TwoDevicesAreListedWithTheirPipesSerialsAndNames) {
    AddDevice("BT-1001", "Recorder one");
    AddDevice("BT-2002", "Recorder two");
    ASSERT_TRUE(manager->Start());

    Catalogue k;
    std::vector<CBTConnInfo> found;
    ASSERT_TRUE(k.ScanDevices(&found));
    ASSERT_EQ(found.size(), 2u);
    EXPECT_EQ(found[0].controlPipe, "BT-1001.ctl");
    EXPECT_EQ(found[0].dataPipe, "BT-1001.dat");
    EXPECT_EQ(found[0].serial, "BT-1001");
    EXPECT_EQ(found[0].name, "Recorder one");
    EXPECT_EQ(found[1].serial, "BT-2002");
    EXPECT_EQ(found[1].name, "Recorder two");
    // Each probe asked exactly the two questions.
    EXPECT_EQ(manager->ControlLines("BT-1001"), (std::vector<std::string>{"$PIPE,SERIAL", "$PIPE,BLUETOOTHNAME"}));

    CConnectionBluetooth catalogue;
    EXPECT_FALSE(catalogue.HasListed());
    // The result tells whether the list changed, not whether the scan worked: true for the first
    // two devices, false for the second read that finds the same ones.
    EXPECT_TRUE(catalogue.RefreshDevices());
    EXPECT_TRUE(catalogue.HasListed());
    EXPECT_EQ(Serials(catalogue), (std::vector<std::string>{"BT-1001", "BT-2002"}));
    EXPECT_FALSE(catalogue.RefreshDevices());
    // The index counts from 0, so 1 selects the second device.
    catalogue.SelectDevice(1);
    EXPECT_EQ(catalogue.GetSelectedSerial(), "BT-2002");
    EXPECT_TRUE(log.empty()) << LogText();
}

TEST_F(BluetoothDiscoveryTest, NoPipesIsAnEmptyListAndBadLinesAreSkipped) {
    AddDevice("BT-1001", "Recorder one");
    AddDevice("BT-3003", "Serial only", false);
    ASSERT_TRUE(manager->Start());
    Catalogue k;
    std::vector<CBTConnInfo> found;

    // Having no pipes is a valid answer: the scan succeeds with an empty list, unlike a scan that
    // cannot read the list at all.
    manager->SetListAnswer("nopipes");
    EXPECT_TRUE(k.ScanDevices(&found));
    EXPECT_TRUE(found.empty());

    // Lines without a colon or with an empty side, and a device that tells
    // its serial but not its name, are not listed.
    manager->SetListAnswer("garbage\r\n:BT-1001.dat\r\nBT-1001.ctl:\r\nBT-3003.ctl:BT-3003.dat\r\n"
                           "BT-1001.ctl:BT-1001.dat\r\n");
    ASSERT_TRUE(k.ScanDevices(&found));
    ASSERT_EQ(found.size(), 1u);
    EXPECT_EQ(found[0].serial, "BT-1001");
    // Both questions reached the device, so it was left out for its missing name and not skipped
    // earlier.
    EXPECT_EQ(manager->ControlLines("BT-3003"), (std::vector<std::string>{"$PIPE,SERIAL", "$PIPE,BLUETOOTHNAME"}));
}

TEST_F(BluetoothDiscoveryTest, NamesThatLeaveTheFolderAreRefusedLoggedAndNeverOpened) {
    AddDevice("BT-1001", "Recorder one");
    ASSERT_TRUE(manager->Start());
    // Sockets outside the folder, and a link inside it pointing at one.
    platform::LocalSocketListener outside, absolute;
    // The socket folder is root/bt, so ../x in the answer leads to this listener. Real sockets
    // wait at both places, which means a connection would succeed if the name were not refused
    // first.
    ASSERT_EQ(outside.Listen(root + "/x"), 0);
    ASSERT_EQ(absolute.Listen(root + "/evil"), 0);
    // This name is harmless as text and sits inside the folder, so it takes a look at the file
    // itself, without following the link, to refuse it.
    ASSERT_EQ(::symlink((root + "/x").c_str(), (folder + "/linked.ctl").c_str()), 0);
    const std::string longName(65, 'L');
    // The valid pair comes last, which shows that refused names do not end the scan.
    manager->SetListAnswer("../x:BT-1001.dat\r\n" + root + "/evil:BT-1001.dat\r\n" + longName + ":" + longName +
                           "\r\ncaf\xC3\xA9:BT-1001.dat\r\nlinked.ctl:BT-1001.dat\r\nBT-1001.ctl:BT-1001.dat\r\n");

    Catalogue k;
    std::vector<CBTConnInfo> found;
    ASSERT_TRUE(k.ScanDevices(&found));
    ASSERT_EQ(found.size(), 1u);
    EXPECT_EQ(found[0].serial, "BT-1001");
    platform::LocalSocket accepted;
    // No connection is waiting on either listener, so the names were turned down before anything
    // was opened.
    EXPECT_FALSE(outside.Accept(&accepted));
    EXPECT_FALSE(absolute.Accept(&accepted));

    EXPECT_TRUE(Logged("\"../x\" refused")) << LogText();
    EXPECT_TRUE(Logged("\"" + root + "/evil\" refused")) << LogText();
    EXPECT_TRUE(Logged("\"" + longName + "\" refused (too long)")) << LogText();
    // Bytes outside ASCII are written to the log as hexadecimal escapes, so the two bytes of the
    // accented letter appear as \xC3\xA9.
    EXPECT_TRUE(Logged("\"caf\\xC3\\xA9\" refused (not ASCII)")) << LogText();
    EXPECT_TRUE(Logged("pipe linked.ctl refused (not a socket)")) << LogText();
}

TEST_F(BluetoothDiscoveryTest, AManagerRunningAsAnotherUserOrAnOpenFolderIsRefused) {
    AddDevice("BT-1001", "Recorder one");
    ASSERT_TRUE(manager->Start());
    CConnectionBluetooth k;
    ASSERT_TRUE(k.RefreshDevices());
    ASSERT_EQ(k.GetDeviceCount(), 1);

    // The sockets answer as our user; the check expects another one here.
    SetExpectedBridgePeerUid(platform::CurrentUserId() + 1);
    // True because the list changed from one device to none: devices found earlier are not kept
    // once the manager is refused.
    EXPECT_TRUE(k.RefreshDevices());
    EXPECT_EQ(k.GetDeviceCount(), 0);
    EXPECT_TRUE(Logged("pipe Orbyx refused (its process runs as user")) << LogText();
    SetExpectedBridgePeerUid(std::nullopt);

    // Cleared so that the message checked below must come from the second refusal.
    log.clear();
    // Mode 0755 lets other users into the folder, which is enough to refuse it. The list is
    // already empty, so this time the refresh reports no change.
    ASSERT_EQ(::chmod(folder.c_str(), 0755), 0);
    EXPECT_FALSE(k.RefreshDevices());
    EXPECT_EQ(k.GetDeviceCount(), 0);
    EXPECT_TRUE(Logged("folder " + folder + " refused")) << LogText();
}

TEST_F(BluetoothDiscoveryTest, ControlCharactersInASerialKeepTheDeviceOffTheList) {
    // Written into the settings, such a serial would add a line of its own.
    sim::BridgedDevice bad;
    bad.serial = "abc\nPort=3";
    bad.name = "Recorder one";
    // The pipes are named by hand because they otherwise follow the serial, and this one holds a
    // line break.
    bad.controlPipe = "bad.ctl";
    bad.dataPipe = "bad.dat";
    manager->AddDevice(bad);
    AddDevice("BT-1001", "Recorder two");
    ASSERT_TRUE(manager->Start());
    CConnectionBluetooth k;
    ASSERT_TRUE(k.RefreshDevices());
    EXPECT_EQ(Serials(k), (std::vector<std::string>{"BT-1001"}));
    EXPECT_TRUE(Logged("device on pipe bad.ctl refused (control characters")) << LogText();
}

TEST_F(BluetoothDiscoveryTest, TheDeviceATransportHoldsIsListedAfterThoseThatAnswered) {
    AddDevice("BT-1001", "Recorder one");
    AddDevice("BT-2002", "Recorder two");
    AddDevice("BT-3003", "Recorder three");
    ASSERT_TRUE(manager->Start());
    CSerialBTPipes link;
    // The open transport occupies the device's pipes, so the scan cannot question BT-1001 while it
    // lasts.
    ASSERT_EQ(link.Open(nullptr, "BT-1001", 115200), 0);
    ASSERT_TRUE(manager->IsHeld("BT-1001"));

    CConnectionBluetooth k;
    EXPECT_TRUE(k.RefreshDevices());
    // The held device is kept in the list but moves behind the two that answered.
    EXPECT_EQ(Serials(k), (std::vector<std::string>{"BT-2002", "BT-3003", "BT-1001"}));
    link.Close(0);
    // The manager lets the device go once it has seen the pipes closed.
    const auto until = std::chrono::steady_clock::now() + std::chrono::seconds(5);
    while (manager->IsHeld("BT-1001") && std::chrono::steady_clock::now() < until)
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
    ASSERT_FALSE(manager->IsHeld("BT-1001"));
    // The same three serials count as a change because their order differs: BT-1001 answers again
    // and returns to the front.
    EXPECT_TRUE(k.RefreshDevices());
    EXPECT_EQ(Serials(k), (std::vector<std::string>{"BT-1001", "BT-2002", "BT-3003"}));
}

TEST_F(BluetoothDiscoveryTest, AnAbsentManagerIsStartedAndListsItsDevicesOnTheNextRead) {
    // Replaces the missing program set by the fixture with a real executable. The fixture's own
    // simulated manager is never started here.
    UseManager(CORVANE_BLUETOOTH_SIM);
    CConnectionBluetooth k;
    // The first read finds no list pipe, so it starts the program and returns without devices;
    // these need a later read.
    EXPECT_FALSE(k.RefreshDevices());
    EXPECT_TRUE(IsStartedBluetoothManagerRunning());
    EXPECT_TRUE(Logged("manager started")) << LogText();
    // The started manager serves in the folder it was given.
    ASSERT_TRUE(WaitFor([&] { return platform::InspectSocketFile(folder + "/Orbyx") == platform::SocketFile::Socket; },
                        5000));
    struct stat st {};
    ASSERT_EQ(::lstat(folder.c_str(), &st), 0);
    // The mask removes the file type bits. The folder must be open to its owner alone, since a
    // wider mode such as 0755 would be refused.
    EXPECT_EQ(st.st_mode & 0777, 0700u);
    EXPECT_TRUE(k.RefreshDevices());
    EXPECT_EQ(Serials(k), (std::vector<std::string>{"BT-1001", "BT-1002"}));
    EXPECT_TRUE(StopStartedBluetoothManager());
    EXPECT_FALSE(IsStartedBluetoothManagerRunning());
}

TEST_F(BluetoothDiscoveryTest, AStartedManagerWithoutAListPipeIsStoppedAtTheSeventhFailedRead) {
    const std::string stuck = root + "/stuck-manager";
    // The temporary stream closes the script at the end of this statement, before it is run. With
    // exec, sleep takes over the shell's process, so stopping the started process leaves no child
    // behind.
    std::ofstream(stuck) << "#!/bin/sh\nexec sleep 30\n";
    ::chmod(stuck.c_str(), 0700);
    UseManager(stuck);
    CConnectionBluetooth k;
    EXPECT_FALSE(k.RefreshDevices());
    ASSERT_TRUE(IsStartedBluetoothManagerRunning());
    // The read that started the manager is not counted. Six failures after it are tolerated, and
    // the seventh, below the loop, stops the process.
    for (int read = 1; read <= 6; ++read) {
        EXPECT_FALSE(k.RefreshDevices());
        EXPECT_TRUE(IsStartedBluetoothManagerRunning()) << read;
    }
    EXPECT_FALSE(k.RefreshDevices());
    EXPECT_FALSE(IsStartedBluetoothManagerRunning());
    EXPECT_TRUE(Logged("is not answering; stopped")) << LogText();
}

TEST_F(BluetoothDiscoveryTest, AMissingManagerProgramIsLoggedOnceAndNothingIsMade) {
    CConnectionBluetooth k;
    // The fixture's settings name a program that does not exist. The second read meets the same
    // condition and must not log it again.
    EXPECT_FALSE(k.RefreshDevices());
    EXPECT_FALSE(k.RefreshDevices());
    EXPECT_EQ(std::count_if(log.begin(), log.end(),
                            [](const std::string& l) { return l.find("no manager program at") != std::string::npos; }),
              1)
        << LogText();
    EXPECT_FALSE(std::filesystem::exists(folder));
    EXPECT_FALSE(IsStartedBluetoothManagerRunning());
}

}  // namespace
