#pragma once
// A simulated Bluetooth bridge manager: the list pipe, and for each device
// a control pipe that answers the serial and name requests and a data pipe
// that carries the bytes of a simulated device, all as Unix domain sockets
// in one folder. A pipe held by a client refuses every other client until
// it is let go, as a busy pipe does. Vanish() drops everything as a
// manager that died does, leaving its socket files behind.
//
// One thread serves every pipe; all members are thread-safe.
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "tests/sim/SimulatedDevice.h"

namespace sim {

struct BridgedDevice {
    std::string serial;
    std::string name;
    std::string controlPipe;  // empty: "<serial>.ctl"
    std::string dataPipe;     // empty: "<serial>.dat"
    bool answersSerial = true;
    bool answersName = true;
    // The device behind the data pipe (not owned); none: its bytes are dropped.
    SimulatedDevice* device = nullptr;
    // The device's hang-up fault takes the whole manager down.
    bool vanishOnHangUp = false;
};

class BluetoothManagerSim {
public:
    explicit BluetoothManagerSim(std::string folder);
    ~BluetoothManagerSim();
    BluetoothManagerSim(const BluetoothManagerSim&) = delete;
    BluetoothManagerSim& operator=(const BluetoothManagerSim&) = delete;

    // Before Start.
    void AddDevice(BridgedDevice device);
    // The list answer in place of the one the devices make; nullopt: theirs.
    void SetListAnswer(std::optional<std::string> answer);

    // Makes the folder (owner-only) and serves; false when a pipe cannot listen.
    bool Start();
    // Ends serving as a manager that died: clients are dropped, sockets
    // stay and refuse. Start() serves again.
    void Vanish();
    // Ends serving and removes the socket files.
    void Stop();
    bool IsRunning() const;

    // Sends count heartbeats to the client of the device's control pipe, in
    // one write.
    void SendHeartbeat(const std::string& serial, int count = 1);
    // Lines the device's control pipe received, in order.
    std::vector<std::string> ControlLines(const std::string& serial) const;
    // A client holds the device's data pipe.
    bool IsHeld(const std::string& serial) const;
    int ListReads() const;
    const std::string& Folder() const { return m_folder; }

private:
    struct Impl;
    const std::string m_folder;
    std::unique_ptr<Impl> m;
};

}  // namespace sim
