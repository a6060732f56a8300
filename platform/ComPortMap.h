#pragma once
// COM port numbers on a system that names serial devices by path. The
// settings section "COM Ports" maps "COM<n>" to a device path. A serial
// device found without an entry gets one: /dev/ttyS<k> becomes COM k+1 (when
// that number is free), any other device the lowest free number from 1,
// stored under its /dev/serial/by-id/ name where it has one so that a
// re-plugged adapter keeps its number. Entries stay while the device is
// absent; any path may be mapped by hand (a pseudo-terminal for a simulator).
// User-interface thread only, like the settings functions.
#include <functional>
#include <map>
#include <string>
#include <vector>

namespace platform {

inline constexpr const char* kComPortsSection = "COM Ports";
inline constexpr int kHighestListedComPort = 255;

enum class PortTransport { Native, Usb, Bluetooth, Unknown };

struct FoundPort {
    std::string path;      // /dev/ttyUSB0
    std::string byIdPath;  // /dev/serial/by-id/..., empty when none
    PortTransport transport = PortTransport::Unknown;
};

// Where ports are found and how presence is told; tests install fakes.
struct PortDiscovery {
    std::function<std::vector<FoundPort>()> list;
    std::function<bool(const std::string& path)> exists;
};
// Installs d; a member left empty (or a default PortDiscovery) uses the system.
void SetPortDiscovery(PortDiscovery d);

// The system's serial ports (libserialport's list).
std::vector<FoundPort> ListSystemSerialPorts();
// True when path (after links) is a character device now.
bool SerialDeviceExists(const std::string& path);

// "COM3" (any case) gives 3; anything else 0.
int ParseComPortName(const std::string& name);
// The device mapped to COM<number>; empty when none.
std::string ComPortDevice(int number);
bool MapComPort(int number, const std::string& path);
// Every well-formed entry, by number.
std::map<int, std::string> ComPortEntries();
// Gives each found port without an entry its number; the numbers added.
std::vector<int> RefreshComPortMap();
// Mapped numbers in [1, kHighestListedComPort] whose device is present.
std::vector<int> PresentComPorts();

// A USB-serial converter's port (ttyUSB*) or a Bluetooth RFCOMM port
// (rfcomm*), after following links; CDC-ACM, native ports and
// pseudo-terminals are not virtual.
bool IsVirtualSerialDevice(const std::string& path);
// The same for a port name such as "COM3", through the map.
bool IsVirtualComPortName(const std::string& name);

}  // namespace platform
