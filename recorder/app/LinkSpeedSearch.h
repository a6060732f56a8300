#pragma once
// Link speeds: the host-side search while pings go unanswered, the
// recorder speed asked for when a session begins, and the step down after
// a listing with errors.
#include <array>
#include <cstdint>
#include <optional>
#include <string>

namespace recorder {

// Entries of a search row besides a speed.
inline constexpr uint32_t kSearchKeepSpeed = 0;
inline constexpr uint32_t kSearchAlternate = 1;
inline constexpr uint32_t kAlternateLowSpeed = 115200;
inline constexpr uint32_t kAlternateHighSpeed = 460800;
inline constexpr int kSearchSteps = 6;

using SpeedSearchRow = std::array<uint32_t, kSearchSteps>;

// The host speeds the search steps through on a link; virtualCom counts for
// COM codes 1 to 999 only.
const SpeedSearchRow& SpeedSearchRowFor(int portCode, bool virtualCom);

enum class SearchStatus {
    Family,        // "searching" with the link's family name and the dots
    QuickUSB,      // the dual cable's own text with the dots
    NotConnected,  // no known link: the step starts again at 0
};

struct SpeedSearchStep {
    std::optional<uint32_t> baud;  // the host speed to set
    std::string dots;              // eight characters, one to three dots first
    SearchStatus status = SearchStatus::NotConnected;
};

// The search state; one per process.
class LinkSpeedSearch {
public:
    // True for the first unanswered ping of the run, which is only pinged
    // again; counts it.
    bool TakeFirstUnansweredPing();
    SpeedSearchStep Step(int portCode, bool virtualCom, bool commsOverride);
    int NextStep() const { return m_step; }
    void Reset() { *this = LinkSpeedSearch(); }

private:
    uint8_t m_step = 0;
    bool m_alternate = false;
    int m_unansweredPings = 0;
};

LinkSpeedSearch& ProcessLinkSpeedSearch();

// The speed the recorder is asked to switch to when a session begins, by
// link; none when the link takes no "$V2,COM" line. For the Bluetooth
// bridge the host's Baud becomes that speed too.
std::optional<uint32_t> RecorderSpeedFor(int portCode, uint32_t baud, bool deviceIsV2Plus, bool virtualCom);

// The lower speed a listing with errors steps down to from the speed in
// use; none at the lowest speed of the link and on links without steps.
std::optional<uint32_t> StepDownSpeed(int portCode, uint32_t current);

}  // namespace recorder
