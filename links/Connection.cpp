/*
 * Describes the link kinds a user can choose, without opening any of them. Each kind hands its
 * name, starting speed and speed table to the CConnection constructor, and its GetSpeedOption
 * override looks the index up in that table through TableSpeedOption. The serial kinds also hold a
 * list of COM ports, read once at construction and again on RefreshDevices. GetPortFamilyName is
 * separate and works from a port code alone.
 */
#include "links/Connection.h"

#include <algorithm>
#include <stdexcept>
#include <utility>

#include "language/ids.h"
#include "links/PortCode.h"
#include "links/SerialCOM.h"
#include "platform/StringTable.h"

namespace {

constexpr size_t kMaxNameUnits = 255;

// Display names are kept to 255 UTF-16 units, cut between characters.
std::string CutName(const std::string& text) {
    size_t units = 0;
    size_t i = 0;
    while (i < text.size()) {
        const auto lead = static_cast<unsigned char>(text[i]);
        // The first byte of a UTF-8 character gives its length; a stray continuation byte counts
        // as one character of its own.
        size_t length = lead < 0x80 ? 1 : lead >= 0xF0 ? 4 : lead >= 0xE0 ? 3 : lead >= 0xC0 ? 2 : 1;
        // Four-byte characters need a surrogate pair in UTF-16, hence two units. With 254 units
        // used, such a character would make 256, so the name ends before it.
        const size_t need = length == 4 ? 2 : 1;
        if (units + need > kMaxNameUnits) break;
        units += need;
        // A character broken off at the end of the text must not carry i past the size.
        i += std::min(length, text.size() - i);
    }
    return text.substr(0, i);
}

}  // namespace

CConnection::CConnection() : m_Name("Connection") {}

// Members are initialised in the order of their declaration, so the count is taken before options
// is moved from. Declaring m_Options ahead of m_SpeedOptionCount would break this.
CConnection::CConnection(unsigned nameId, int speed, std::vector<SpeedOption> options)
    : m_Name(CutName(platform::LoadResString(nameId))),
      m_Speed(speed),
      m_SpeedOptionCount(static_cast<int>(options.size())),
      m_Options(std::move(options)) {}

void CConnection::SetSpeed(int baud) { m_Speed = baud; }
int CConnection::GetSpeed() const { return m_Speed; }
bool CConnection::HasDeviceList() const { return false; }

// The base kind has no table to offer: baud becomes 0, not the -1 of TableSpeedOption, and label
// is left as it was.
bool CConnection::GetSpeedOption(int /*index*/, int* baud, std::string* /*label*/) const {
    if (baud) *baud = 0;
    return false;
}

int CConnection::GetSpeedOptionCount() const { return m_SpeedOptionCount; }
std::string CConnection::GetName() const { return m_Name; }
bool CConnection::SupportsAcceleration() const { return false; }
bool CConnection::SupportsHiSpeed() const { return false; }
bool CConnection::RefreshDevices() { return false; }
int CConnection::GetDefaultSpeed() const { return -1; }

// Either pointer may be null. For a table of three, index 2 gives the last entry, while 3 and -1
// count as outside.
bool CConnection::TableSpeedOption(int index, int* baud, std::string* label) const {
    const bool inside = index >= 0 && index < static_cast<int>(m_Options.size());
    if (baud) *baud = inside ? m_Options[static_cast<size_t>(index)].baud : -1;
    if (label) *label = inside ? m_Options[static_cast<size_t>(index)].label : "N/A";
    return inside;
}

// With an empty table every index is outside, so GetSpeedOption returns false throughout.
CConnectionNone::CConnectionNone() : CConnection(ids::IDS_LINK_NONE, 0, {}) {}
bool CConnectionNone::GetSpeedOption(int index, int* baud, std::string* label) const {
    return TableSpeedOption(index, baud, label);
}

CConnectionTetherI::CConnectionTetherI()
    : CConnection(ids::IDS_LINK_TETHER1, 1000000, {{1000000, "Slow"}, {2000000, "Std"}, {3000000, "Fast"}}) {}
bool CConnectionTetherI::GetSpeedOption(int index, int* baud, std::string* label) const {
    return TableSpeedOption(index, baud, label);
}

CConnectionTether2::CConnectionTether2()
    : CConnection(ids::IDS_LINK_TETHER2, 1000000, {{1000000, "Slow"}, {3000000, "Fast"}}) {}
bool CConnectionTether2::GetSpeedOption(int index, int* baud, std::string* label) const {
    return TableSpeedOption(index, baud, label);
}

CConnectionTether3::CConnectionTether3()
    : CConnection(ids::IDS_LINK_TETHER3, 1125000, {{300000, "Slow"}, {750000, "Std"}, {1500000, "Fast"}}) {}
bool CConnectionTether3::GetSpeedOption(int index, int* baud, std::string* label) const {
    return TableSpeedOption(index, baud, label);
}

CConnectionSerial::CConnectionSerial() : CConnectionSerial(ids::IDS_LINK_SERIAL) {}

CConnectionSerial::CConnectionSerial(unsigned nameId) : CConnection(nameId, 115200, {{115200, "Std"}}) {
    // Virtual calls in a constructor do not reach a derived class; the qualified name makes plain
    // which version runs, also when a CConnectionPX1 is being built.
    CConnectionSerial::RefreshDevices();
}

bool CConnectionSerial::GetSpeedOption(int index, int* baud, std::string* label) const {
    return TableSpeedOption(index, baud, label);
}

bool CConnectionSerial::RefreshDevices() {
    std::vector<unsigned> ports;
    // A failed enumeration counts as no ports, so a list that had entries is emptied and reported
    // as changed.
    if (!EnumerateComPorts(&ports)) ports.clear();
    // Must be compared before the move below. The order of the ports counts too. The selected port
    // is left alone, even if it is no longer listed.
    const bool changed = ports != m_Ports;
    m_Ports = std::move(ports);
    m_PortCount = static_cast<int>(m_Ports.size());
    return changed;
}

bool CConnectionSerial::GetPort(int index, int* port) const {
    // m_PortCount is set together with m_Ports, so this check also bounds the vector access.
    if (index < 0 || index >= m_PortCount) throw std::out_of_range("COM port index outside the list");
    if (port) *port = static_cast<int>(m_Ports[static_cast<size_t>(index)]);
    return true;
}

CConnectionPX1::CConnectionPX1() : CConnectionSerial(ids::IDS_LINK_PX1) {}

std::string GetPortFamilyName(int portCode) {
    // Codes of zero or less stop here; a positive code without a case of its own gets the general
    // COM name.
    if (portCode <= 0) return "Unknown";
    switch (portCode) {
        case PortTetherI: return platform::LoadResString(ids::IDS_LINK_TETHER1);
        case PortTether2: return platform::LoadResString(ids::IDS_LINK_FAMILY_TETHER2);
        case PortQuickUSBDual: return "Store 'n' Forward";
        case PortTether3: return platform::LoadResString(ids::IDS_LINK_TETHER3);
        case PortBluetooth: return platform::LoadResString(ids::IDS_LINK_BLUETOOTH);
        default: return platform::LoadResString(ids::IDS_COM);
    }
}
