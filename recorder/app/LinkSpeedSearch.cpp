/*
 * Searches for a working host speed on a silent link, and picks the speed for a session and the
 * next lower one after errors. Step walks a six-entry row chosen by port code, one entry per call,
 * and returns the baud to set, a dot text and a status. Its position and alternation flag live in
 * the object that ProcessLinkSpeedSearch shares, so they carry over between calls.
 * RecorderSpeedFor and StepDownSpeed keep no state.
 */
#include "recorder/app/LinkSpeedSearch.h"

#include "links/PortCode.h"

namespace recorder {

namespace {

// 0 and 1 are markers, not bauds, so Step has to test an entry against both before using it as a
// speed.
constexpr uint32_t K = kSearchKeepSpeed;
constexpr uint32_t A = kSearchAlternate;

constexpr SpeedSearchRow kTetherIRow = {115200, 1000000, 1500000, 115200, 2000000, 3000000};
constexpr SpeedSearchRow kTether2Row = {115200, 1000000, 3000000, 115200, 1000000, 3000000};
constexpr SpeedSearchRow kQuickUSBRow = {115200, 115200, 115200, 115200, 115200, 115200};
constexpr SpeedSearchRow kTether3Row = {115200, 300000, 115200, 750000, 115200, 1500000};
constexpr SpeedSearchRow kAlternatingRow = {K, A, K, A, K, A};
constexpr SpeedSearchRow kFixedRow = {K, K, K, K, K, K};

bool IsComCode(int code) { return code >= PortComFirst && code <= PortComLast; }
bool IsPX1Code(int code) { return code > PortPX1Base && code <= PortPX1Base + 255; }

SearchStatus StatusFor(int code) {
    if ((code >= 1 && code <= 256) || IsPX1Code(code)) return SearchStatus::Family;
    switch (code) {
        case PortTetherI:
        case PortTether2:
        case PortTether3:
        case PortBluetooth:
            return SearchStatus::Family;
        case PortQuickUSBDual:
            return SearchStatus::QuickUSB;
        default:
            return SearchStatus::NotConnected;
    }
}

}  // namespace

const SpeedSearchRow& SpeedSearchRowFor(int portCode, bool virtualCom) {
    switch (portCode) {
        case PortTetherI: return kTetherIRow;
        case PortTether2: return kTether2Row;
        case PortQuickUSBDual: return kQuickUSBRow;
        case PortTether3: return kTether3Row;
        case PortBluetooth: return kAlternatingRow;
        default: return IsComCode(portCode) && virtualCom ? kAlternatingRow : kFixedRow;
    }
}

bool LinkSpeedSearch::TakeFirstUnansweredPing() {
    if (m_unansweredPings > 0) return false;
    ++m_unansweredPings;
    return true;
}

SpeedSearchStep LinkSpeedSearch::Step(int portCode, bool virtualCom, bool commsOverride) {
    // Wrapping here rather than at the increment means NextStep can return 6 after the last entry;
    // the next call then starts again at 0.
    if (m_step >= kSearchSteps) m_step = 0;
    const int s = m_step;
    SpeedSearchStep result;
    if (!commsOverride) {
        const uint32_t entry = SpeedSearchRowFor(portCode, virtualCom)[s];
        if (entry == kSearchAlternate) {
            // An alternating row holds three such entries, so the flag ends a pass inverted:
            // 115200, 460800, 115200, then 460800 first on the next pass.
            result.baud = m_alternate ? kAlternateHighSpeed : kAlternateLowSpeed;
            m_alternate = !m_alternate;
        } else if (entry != kSearchKeepSpeed) {
            result.baud = entry;
        }
    }
    result.dots = std::string(8, ' ');
    // Step 4 gives 4 % 3 + 1 = 2 dots; the padding keeps the text eight characters long.
    for (int i = 0; i < s % 3 + 1; ++i) result.dots[i] = '.';
    ++m_step;
    result.status = StatusFor(portCode);
    if (result.status == SearchStatus::NotConnected) m_step = 0;
    return result;
}

LinkSpeedSearch& ProcessLinkSpeedSearch() {
    static LinkSpeedSearch search;
    return search;
}

std::optional<uint32_t> RecorderSpeedFor(int portCode, uint32_t baud, bool deviceIsV2Plus, bool virtualCom) {
    switch (portCode) {
        case PortTetherI:
        case PortTether3:
            return baud;
        case PortTether2:
            return deviceIsV2Plus ? baud : 1000000u;
        case PortBluetooth:
            return kAlternateHighSpeed;
        default:
            if (virtualCom) return kAlternateHighSpeed;
            return std::nullopt;
    }
}

std::optional<uint32_t> StepDownSpeed(int portCode, uint32_t current) {
    switch (portCode) {
        case PortTetherI:
            // From 3000000 the steps are 2000000, 1000000, 115200, then none.
            if (current > 1000000) return current - 1000000;
            if (current > 115200) return 115200u;
            return std::nullopt;
        case PortTether2:
            // Only exact matches step down; another current speed yields none.
            if (current == 3000000) return 1000000u;
            if (current == 1000000) return 115200u;
            return std::nullopt;
        default:
            // Other links have one speed: listing again at it would fail the
            // same way for ever.
            return std::nullopt;
    }
}

}  // namespace recorder
