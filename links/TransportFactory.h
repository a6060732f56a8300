#pragma once
// The one place that turns the settings' link code into an open transport.
// Each link kind has an opener; tests put simulated cables or bridges in
// place of a kind's opener.
#include <functional>
#include <memory>
#include <string>

#include "links/PortCode.h"
#include "links/SerialBase.h"
#include "links/SerialNotify.h"

struct TransportRequest {
    int portCode = PortNone;
    // The speed the transport opens at.
    unsigned baud = 115200;
    // The kind's own setting (the Bluetooth bridge's device serial).
    std::string portConfig;
    ISerialNotifySink* owner = nullptr;
};

struct TransportResult {
    std::unique_ptr<CSerialBase> link;  // open, or null
    int error = 0;                      // a LinkError* code when link is null
    // What the user can do about a failure (a group to join, a library to
    // install); empty when there is nothing to say beyond the code.
    std::string advice;
    // The program cannot go on with this link as it stands (the advice says
    // why): the caller shows the advice as a stop message and closes.
    bool closeProgram = false;
    // The user must act (join a group, install the udev rules) before a retry
    // can succeed: worth a message, not only a log line.
    bool tellUser = false;
};

using TransportOpener = std::function<TransportResult(const TransportRequest&)>;

// Opens the transport request.portCode names. A kind without a transport
// fails like an unplugged cable (LinkErrorFileNotFound).
TransportResult OpenTransport(const TransportRequest& request);

// Puts opener in place of the kind's own; an empty opener restores it.
void SetTransportOpener(LinkKind kind, TransportOpener opener);
