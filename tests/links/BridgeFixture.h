/*
 * Builds a temporary root for each test, with settings under etc and a path for the socket folder,
 * and undoes the process-wide changes afterwards. SetUp() redirects XDG_CONFIG_DIRS and creates
 * the simulated manager without starting it, so a test adds its devices and then calls Start().
 * UseManager() rewrites the settings to name another manager program, and Logged() searches the
 * lines gathered since the log was last cleared.
 */
#pragma once
// A scratch machine-settings folder pointing the program at a simulated
// Bluetooth bridge manager in a private socket folder, and the bridge's
// log lines collected.
#include <gtest/gtest.h>

#include <stdlib.h>
#include <unistd.h>

#include <algorithm>
#include <filesystem>
#include <optional>
#include <string>
#include <vector>

#include "links/BluetoothManager.h"
#include "links/BridgePipe.h"
#include "tests/sim/bluetooth/BluetoothManagerSim.h"
#include "tests/sim/bluetooth/BridgeSettings.h"

namespace bridge_test {

class BridgeFixture : public ::testing::Test {
protected:
    void SetUp() override {
        std::string pattern = (std::filesystem::temp_directory_path() / "corvane-bt-XXXXXX").string();
        ASSERT_NE(::mkdtemp(pattern.data()), nullptr);
        root = pattern;
        // Copied because setenv() below may invalidate the pointer. The optional stays empty for
        // an unset variable, which TearDown() must tell from an empty one.
        if (const char* old = std::getenv("XDG_CONFIG_DIRS")) oldConfigDirs = old;
        ::setenv("XDG_CONFIG_DIRS", (root + "/etc").c_str(), 1);
        folder = root + "/bt";
        UseManager(root + "/no-manager");
        SetBluetoothBridgeLog([this](const std::string& line) { log.push_back(line); });
        manager = std::make_unique<sim::BluetoothManagerSim>(folder);
    }
    void TearDown() override {
        // Both kinds of manager stop before their folder is deleted, and the log callback, which
        // captures this, is removed before the fixture goes away.
        manager.reset();
        StopStartedBluetoothManager();
        SetBluetoothBridgeLog({});
        SetExpectedBridgePeerUid(std::nullopt);
        if (oldConfigDirs)
            ::setenv("XDG_CONFIG_DIRS", oldConfigDirs->c_str(), 1);
        else
            ::unsetenv("XDG_CONFIG_DIRS");
        std::error_code ec;
        std::filesystem::remove_all(root, ec);
    }

    void UseManager(const std::string& path) {
        ASSERT_TRUE(sim::WriteBridgeMachineSettings(root + "/etc", folder, path));
    }

    bool Logged(const std::string& part) const {
        return std::any_of(log.begin(), log.end(), [&](const std::string& l) { return l.find(part) != std::string::npos; });
    }
    std::string LogText() const {
        std::string out;
        for (const auto& l : log) out += l + "\n";
        return out;
    }

    std::string root;
    std::string folder;
    std::optional<std::string> oldConfigDirs;
    std::vector<std::string> log;
    std::unique_ptr<sim::BluetoothManagerSim> manager;
};

}  // namespace bridge_test
