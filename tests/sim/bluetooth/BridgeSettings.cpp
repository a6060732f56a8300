/*
 * Stores the bridge's socket folder and manager path in a machine settings file, making the file's
 * folder first and giving up if that fails.
 */
#include "tests/sim/bluetooth/BridgeSettings.h"

#include "links/BridgePipe.h"
#include "platform/Paths.h"
#include "platform/ProfileFile.h"

namespace sim {

bool WriteBridgeMachineSettings(const std::string& configDir, const std::string& socketFolder,
                                const std::string& managerPath) {
    const std::string folder = platform::JoinPath(configDir, "corvane2");
    if (!platform::MakeFolders(folder)) return false;
    platform::ProfileFile machine(platform::JoinPath(folder, "machine.ini"));
    // Loaded first so that other settings in the file survive the save.
    machine.Load();
    machine.SetString(kBridgeSettingsKey, kBridgeSocketFolderValue, socketFolder);
    machine.SetString(kBridgeSettingsKey, kBridgeManagerPathValue, managerPath);
    return machine.Save();
}

}  // namespace sim
