#pragma once
// A simulated device as the main window's link sees a serial port, in
// process and on the test's clock: what the program writes reaches the
// device at once, what the device sends waits until the test serves the
// link, which then notifies the owner as a port's reader thread would. A
// device that hangs up unplugs the cable until the test plugs it in again;
// while unplugged the link does not open.
#include <cstddef>
#include <memory>
#include <string>

#include "links/SerialBase.h"
#include "links/SerialNotify.h"
#include "links/TransportFactory.h"
#include "tests/sim/SimulatedDevice.h"

namespace sim {

class SimSerialPlug;

class SimSerialLink : public CSerialBase {
public:
    SimSerialLink(SimSerialPlug& plug, ISerialNotifySink* owner);
    ~SimSerialLink() override;

    int Close(int afterFailure) override;
    // Fails (0) once the device hung up.
    int Write(const void* data, int length) override;
    int Read(void* buffer, unsigned maxLength) override;
    int SetBaud(unsigned baud) override;
    std::string GetTypeName() const override { return "Simulated"; }
    int SetNotifyMask(int mask) override;
    int IsOpen() const override { return m_open; }
    // What was received and not read is dropped, and what the device has
    // sent by now (it lies in the port's buffer).
    void Purge() override;

    // Takes what the device has sent and tells the owner; true when there
    // was something.
    bool Serve();

private:
    friend class SimSerialPlug;
    SimSerialPlug& m_plug;
    ISerialNotifySink* m_owner;
    std::string m_inbox;
    int m_mask = 0;
    int m_open = 1;
};

// The cable between the program and the device.
class SimSerialPlug {
public:
    explicit SimSerialPlug(SimulatedDevice& device) : m_device(device) {}
    ~SimSerialPlug();
    SimSerialPlug(const SimSerialPlug&) = delete;
    SimSerialPlug& operator=(const SimSerialPlug&) = delete;

    // The opener of a link kind (see SetTransportOpener).
    TransportResult Open(const TransportRequest& request);
    // Serves the open link; true when it moved bytes.
    bool Serve();

    bool Plugged() const { return m_plugged; }
    // The device hung up: the open link fails, no link opens.
    void Unplug();
    // Plugged in again; what the device had queued is lost.
    void Replug();
    bool HasOpenLink() const { return m_link != nullptr; }

private:
    friend class SimSerialLink;
    bool CheckHangUp();

    SimulatedDevice& m_device;
    SimSerialLink* m_link = nullptr;
    bool m_plugged = true;
};

}  // namespace sim
