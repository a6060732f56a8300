#pragma once
// One pipe of the Bluetooth bridge manager: a Unix domain socket in the
// manager's private folder, opened only when its name is a plain name, the
// folder is ours alone and the process at the other end runs as us. Also
// where the manager and its folder are, and where refusals are reported.
#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <string_view>

#include "links/PipeBridgeMessages.h"
#include "platform/LocalSocket.h"

// Machine-wide settings of the manager: the key and its values.
inline constexpr char kBridgeSettingsKey[] = "Software\\Kestravian\\Orbyx";
inline constexpr char kBridgeManagerPathValue[] = "Path";
inline constexpr char kBridgeSocketFolderValue[] = "SocketFolder";
// Where the manager is installed when the settings name no other place.
inline constexpr char kDefaultBridgeManagerPath[] = "/opt/kestravian/orbyx/OrbyxManager";
// The started manager learns its folder from this variable.
inline constexpr char kBridgeFolderVariable[] = "ORBYX_SOCKET_FOLDER";

struct BluetoothManagerSettings {
    std::string managerPath;
    std::string socketFolder;
};
// Both values with environment variables expanded; the folder defaults to
// $XDG_RUNTIME_DIR/orbyx, or /tmp/orbyx-<uid> without a runtime folder.
BluetoothManagerSettings ReadBluetoothManagerSettings();

// The user id the manager's sockets must answer as; nullopt: our own.
void SetExpectedBridgePeerUid(std::optional<uint32_t> uid);
uint32_t ExpectedBridgePeerUid();

// Receives one line of text (no line end) for each refusal and each start
// or stop of the manager; on the user-interface thread. Empty: standard error.
void SetBluetoothBridgeLog(std::function<void(const std::string&)> log);
void LogBluetoothBridge(const std::string& text);
// The log lines of the two refusals both the pipes and the manager make.
void LogRefusedPipeName(std::string_view name, PipeNameFault fault);
void LogRefusedFolder(const std::string& folder);

enum class PipeOpen {
    Opened,
    Missing,  // no folder or no socket of that name
    Refused,  // a socket no one takes clients on (gone, or held by another client)
    Busy,     // the manager's queue stayed full
    Unsafe,   // refused by a check, and logged
    Failed,
};

class BridgePipe {
public:
    BridgePipe() = default;
    ~BridgePipe() = default;
    BridgePipe(const BridgePipe&) = delete;
    BridgePipe& operator=(const BridgePipe&) = delete;

    // Opens folder/name. A pipe that refuses or is busy is tried again after
    // 100 ms, up to attempts times in all.
    PipeOpen Open(const std::string& folder, const std::string& name, int attempts = 3);
    bool IsOpen() const { return m_socket.IsOpen(); }
    void Close() { m_socket.Close(); }
    const std::string& Name() const { return m_name; }

    // The whole text, or false.
    bool WriteText(std::string_view text);
    // Gathers up to room - 1 bytes in up to tries polls of 20 ms, ending once
    // a CR LF has arrived and nothing more waits; true with the text before
    // the first CR LF in line. What follows the line is dropped.
    bool ReadLine(std::string* line, size_t room, int tries);
    // After a 50 ms pause, drops what waits; false when that cannot be done.
    bool Drain();

    platform::LocalSocket& Socket() { return m_socket; }

private:
    platform::LocalSocket m_socket;
    std::string m_name;
};
