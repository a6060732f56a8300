/*
 * Writes the entries that tie the COM1 port to a simulated device in one load, change and save of
 * the profile file.
 */
#include "tests/sim/SimSettings.h"

#include "platform/ProfileFile.h"

namespace sim {

bool WriteSimulatorSettings(const std::string& iniPath, const std::string& devicePath,
                            const std::string& downloadFolder, const std::string& wavFolder, int portCode) {
    platform::ProfileFile profile(iniPath);
    // Read first, so that saving keeps the entries not set here.
    profile.Load();
    profile.SetString("COM Ports", "COM1", devicePath);
    profile.SetInt("Options", "Port", portCode);
    if (!downloadFolder.empty()) profile.SetString("Options", "DownloadFolder", downloadFolder);
    if (!wavFolder.empty()) profile.SetString("Options", "DecryptFolder", wavFolder);
    return profile.Save();
}

}  // namespace sim
