#pragma once
// Reading a simulated device's answer from the program's end of its
// pseudo-terminal, as tests of the simulators do.
#include <chrono>
#include <string>

#include "platform/SerialPort.h"

namespace sim {

// What the port brings until want has come, the link is lost or two
// seconds have passed.
inline std::string ReadUntil(platform::SerialPort& port, const std::string& want) {
    std::string got;
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(2);
    char buf[512];
    while (got.find(want) == std::string::npos && std::chrono::steady_clock::now() < deadline) {
        const platform::SerialIo io = port.Read(buf, sizeof buf, 50);
        got.append(buf, io.bytes);
        if (io.lost) break;
    }
    return got;
}

}  // namespace sim
