/*
 * Picks an opener by link kind, an override first and the built-in one otherwise, runs it and
 * evens out its result. The openers here either open a port class directly or hand the request,
 * with the system bus or library, to a cable opener. The override table is the only shared state,
 * and g_mutex guards it.
 */
#include "links/TransportFactory.h"

#include <map>
#include <mutex>

#include "links/CableOpeners.h"
#include "links/PortAccessAdvice.h"
#include "links/SerialBTPipes.h"
#include "links/SerialCOM.h"
#include "links/UsbCableSettings.h"
#include "platform/Format.h"

namespace {

// Serves both port classes, which share the Open and LastOpenFailure calls used here. On failure
// the object is kept until its path and error number have been turned into advice; only a missing
// permission sets tellUser, so other failures carry advice without asking for a message.
template <typename Com>
TransportResult OpenComPort(const TransportRequest& request) {
    TransportResult result;
    auto com = std::make_unique<Com>();
    const int port = ComPortNumberOf(request.portCode);
    result.error = com->Open(request.owner, port, request.baud, 0, 0);
    if (result.error == 0) {
        result.link = std::move(com);
        return result;
    }
    const auto& failure = com->LastOpenFailure();
    const platform::DeviceNodeAccess access = platform::InspectDeviceNodeAccess(failure.path);
    result.advice = PortOpenAdvice(platform::StrPrintf("COM%d", port), failure.path, failure.err, access);
    result.tellUser = ClassifyPortOpenErrno(failure.err) == PortOpenProblem::NotPermitted;
    return result;
}

// The device serial comes from the kind's setting.
TransportResult OpenBluetoothBridge(const TransportRequest& request) {
    TransportResult result;
    auto bridge = std::make_unique<CSerialBTPipes>();
    result.error = bridge->Open(request.owner, request.portConfig, request.baud);
    if (result.error == 0) result.link = std::move(bridge);
    return result;
}

TransportResult NoTransport(const TransportRequest&) {
    TransportResult result;
    result.error = LinkErrorFileNotFound;
    return result;
}

// Makes no check of its own: the library pointer and the reason text both go on to the cable
// opener, which decides what to report.
TransportResult OpenQuickUsb(const TransportRequest& request, bool dual) {
    std::string why;
    platform::QuickUsbLibrary* lib = platform::SystemQuickUsbLibrary(&why);
    return dual ? OpenQuickUsbDual(request, lib, why) : OpenTether2Cable(request, lib, why);
}

// Choosing an opener touches no hardware. Buses, the library and the Tether3 address are looked up
// when the opener runs, so each attempt asks for the settings again.
TransportOpener BuiltInOpener(LinkKind kind) {
    switch (kind) {
        case LinkKind::Com: return OpenComPort<CSerialCOM>;
        case LinkKind::PX1: return OpenComPort<CSerialPX1>;
        case LinkKind::Bluetooth: return OpenBluetoothBridge;
        case LinkKind::TetherI:
            return [](const TransportRequest& r) { return OpenFtdiCable(r, platform::SystemFtdiBus()); };
        case LinkKind::Tether2: return [](const TransportRequest& r) { return OpenQuickUsb(r, false); };
        case LinkKind::QuickUSBDual: return [](const TransportRequest& r) { return OpenQuickUsb(r, true); };
        case LinkKind::Tether3:
            return [](const TransportRequest& r) { return OpenTether3Cable(r, GlobalTetherDriver(), Tether3PipeAddress()); };
        default: return NoTransport;
    }
}

std::mutex g_mutex;
std::map<LinkKind, TransportOpener> g_overrides;

}  // namespace

TransportResult OpenTransport(const TransportRequest& request) {
    const LinkKind kind = LinkKindOf(request.portCode);
    TransportOpener opener;
    {
        std::lock_guard<std::mutex> lock(g_mutex);
        // Copied, not referenced, so that replacing the override during the open cannot destroy
        // the opener being run.
        if (auto it = g_overrides.find(kind); it != g_overrides.end()) opener = it->second;
    }
    if (!opener) opener = BuiltInOpener(kind);
    // Runs outside the lock: opening can take long, and an opener that called SetTransportOpener
    // would otherwise deadlock on g_mutex.
    TransportResult result = opener(request);
    // After these two lines a link that is returned is open, and a null link has a nonzero error,
    // whatever the opener filled in.
    if (result.link && !result.link->IsOpen()) result.link.reset();
    if (!result.link && result.error == 0) result.error = LinkErrorGenFailure;
    return result;
}

void SetTransportOpener(LinkKind kind, TransportOpener opener) {
    std::lock_guard<std::mutex> lock(g_mutex);
    // Affects later OpenTransport calls only; links already open keep running.
    if (opener)
        g_overrides[kind] = std::move(opener);
    else
        g_overrides.erase(kind);
}
