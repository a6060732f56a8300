#pragma once
// What a user can do when a port does not open: a text from the language
// library that names the port, its device node and, for a refusal, the
// remedy the node's group points to (join it, log in again, install the
// udev rules).
#include <string>

#include "platform/DeviceNodeAccess.h"

enum class PortOpenProblem {
    None,
    Missing,       // the node is not there (cable unplugged, no such UART)
    NotPermitted,  // the node is there but the user may not open it
    InUse,         // another program holds it
    NotSerial,     // the node is no terminal
    Other,
};

PortOpenProblem ClassifyPortOpenErrno(int err);

// port: the name the user knows ("COM3"); node: the device path it maps to,
// empty when none; err: the errno of the failed open. access tells the
// remedy for a refusal.
std::string PortOpenAdvice(const std::string& port, const std::string& node, int err,
                           const platform::DeviceNodeAccess& access);
