// corvane2-bluetooth-sim: a simulated Bluetooth bridge manager with
// simulated recorders behind it, so that the Bluetooth link can be tried
// without a bridge. Serves its pipes in the folder given with --folder or
// in $ORBYX_SOCKET_FOLDER (as the program sets it when it starts the
// manager); other arguments a manager is started with are ignored. Prints
// the folder and the devices, then runs until interrupted.
#include <atomic>
#include <cstdlib>
#include <iostream>
#include <memory>
#include <string>
#include <vector>

#include "platform/Environment.h"
#include "platform/TerminationSignals.h"
#include "platform/UiQueue.h"
#include "tests/sim/bluetooth/BluetoothManagerSim.h"
#include "tests/sim/recorder/RecorderSim.h"

namespace {

std::atomic<bool> g_stop{false};

void Usage() {
    std::cerr << "usage: corvane2-bluetooth-sim [--folder DIR] [--devices N] [--recordings N] [--pages N]\n"
                 "  --folder DIR      the manager's socket folder (default $ORBYX_SOCKET_FOLDER)\n"
                 "  --devices N       simulated recorders behind the bridge, 1 to 9 (default 2)\n"
                 "  --recordings N    recordings on each (default 2)\n"
                 "  --pages N         pages of each recording (default 64)\n";
}

}  // namespace

int main(int argc, char** argv) {
    std::string folder = platform::GetEnvironmentVariable("ORBYX_SOCKET_FOLDER").value_or("");
    int devices = 2;
    uint32_t recordings = 2, pages = 64;
    for (int i = 1; i < argc; ++i) {
        const std::string a = argv[i];
        const bool hasValue = i + 1 < argc;
        if (a == "--folder" && hasValue) folder = argv[++i];
        else if (a == "--devices" && hasValue) devices = std::atoi(argv[++i]);
        else if (a == "--recordings" && hasValue) recordings = static_cast<uint32_t>(std::atoi(argv[++i]));
        else if (a == "--pages" && hasValue) pages = static_cast<uint32_t>(std::atoi(argv[++i]));
        else if (a == "--help" || a == "-h") {
            Usage();
            return 0;
        }
    }
    if (folder.empty() || devices < 1 || devices > 9 || pages == 0) {
        Usage();
        return 2;
    }

    platform::InstallTerminationHandler([] { g_stop = true; });

    std::vector<std::unique_ptr<sim::RecorderSim>> recorders;
    sim::BluetoothManagerSim manager(folder);
    for (int n = 1; n <= devices; ++n) {
        sim::RecorderSimConfig config;
        config.recorderId = "V3-0" + std::to_string(1000 + n);
        config.serial = static_cast<uint16_t>(1000 + n);
        for (uint32_t r = 1; r <= recordings; ++r) {
            sim::SimRecording rec;
            rec.number = static_cast<uint16_t>(r);
            rec.pages = pages;
            rec.seed = 10 * static_cast<uint32_t>(n) + r;
            config.recordings.push_back(rec);
        }
        recorders.push_back(std::make_unique<sim::RecorderSim>(config, CORVANE_GUARD_TOKEN_TEXT));
        sim::BridgedDevice device;
        device.serial = "BT-" + std::to_string(1000 + n);
        device.name = "Recorder " + std::to_string(n);
        device.device = recorders.back().get();
        manager.AddDevice(device);
        std::cout << device.serial << " " << device.name << " " << config.recorderId << "\n";
    }
    if (!manager.Start()) {
        std::cerr << "cannot serve in " << folder << "\n";
        return 1;
    }
    std::cout << folder << std::endl;
    while (!g_stop) {
        platform::WaitForUiWork(100);
        platform::DrainUiQueue();
    }
    manager.Stop();
    return 0;
}
