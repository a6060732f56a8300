/*
 * Carries bytes between a serial owner and a simulated device without a thread of its own: writes
 * feed the device directly, while its output waits until Serve moves it into the link's inbox,
 * from which Read takes it. The plug makes the link and keeps a plain pointer to it while the
 * caller owns it; Close or the destructor clears that pointer. Both rely on the plug's plugged
 * state, which a hang-up turns off.
 */
#include "tests/sim/SimSerialLink.h"

#include <algorithm>
#include <cstring>

namespace sim {

SimSerialLink::SimSerialLink(SimSerialPlug& plug, ISerialNotifySink* owner) : m_plug(plug), m_owner(owner) {
    m_Baud = static_cast<int>(plug.m_device.Baud());
}

SimSerialLink::~SimSerialLink() {
    // A closed link may be destroyed after a newer one has opened, so it clears the pointer only
    // if that still names itself.
    if (m_plug.m_link == this) m_plug.m_link = nullptr;
}

int SimSerialLink::Close(int) {
    m_open = 0;
    m_inbox.clear();
    if (m_plug.m_link == this) m_plug.m_link = nullptr;
    return 0;
}

int SimSerialLink::Write(const void* data, int length) {
    if (!m_open || length <= 0 || m_plug.CheckHangUp()) return 0;
    m_plug.m_device.Feed(std::string_view(static_cast<const char*>(data), static_cast<size_t>(length)));
    return length;
}

int SimSerialLink::Read(void* buffer, unsigned maxLength) {
    const size_t n = std::min<size_t>(maxLength, m_inbox.size());
    if (n == 0) return 0;
    std::memcpy(buffer, m_inbox.data(), n);
    m_inbox.erase(0, n);
    return static_cast<int>(n);
}

void SimSerialLink::Purge() {
    m_inbox.clear();
    if (m_open && m_plug.m_plugged) {
        m_plug.m_device.TakeOutput();
        m_plug.CheckHangUp();
    }
}

int SimSerialLink::SetBaud(unsigned baud) {
    m_Baud = static_cast<int>(baud);
    return 0;
}

int SimSerialLink::SetNotifyMask(int mask) {
    m_mask = mask;
    return 0;
}

bool SimSerialLink::Serve() {
    if (!m_open) return false;
    bool moved = false;
    if (m_plug.m_plugged) {
        // Output is taken before the hang-up is looked at, so the device's last bytes still reach
        // the inbox.
        const std::string bytes = m_plug.m_device.TakeOutput();
        m_plug.CheckHangUp();
        m_inbox += bytes;
        moved = !bytes.empty();
    }
    // Unread bytes are announced again on the next call, with the total waiting: 10 left and 5 new
    // give 15.
    if (!m_inbox.empty() && (m_mask & EV_RXCHAR) && m_owner) {
        m_owner->OnSerialNotify(WM_SERIAL_RXCHAR, 0, static_cast<long>(m_inbox.size()));
        moved = true;
    }
    return moved;
}

SimSerialPlug::~SimSerialPlug() {
    if (m_link) m_link->m_open = 0;
}

TransportResult SimSerialPlug::Open(const TransportRequest& request) {
    TransportResult r;
    if (!m_plugged || m_link) {
        r.error = LinkErrorFileNotFound;
        return r;
    }
    auto link = std::make_unique<SimSerialLink>(*this, request.owner);
    m_link = link.get();
    r.link = std::move(link);
    return r;
}

bool SimSerialPlug::Serve() { return m_link && m_link->Serve(); }

bool SimSerialPlug::CheckHangUp() {
    if (m_device.TakeHangUp()) Unplug();
    return !m_plugged;
}

void SimSerialPlug::Unplug() { m_plugged = false; }

void SimSerialPlug::Replug() {
    m_device.TakeOutput();
    m_device.TakeHangUp();
    m_plugged = true;
}

}  // namespace sim
