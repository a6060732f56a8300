#pragma once
// The recorder's VOX: the duration steps and level icons of the VOX
// dialog, the reply to the VOX query and the line that switches VOX on.
#include <cstdint>
#include <string>

namespace recorder {

inline constexpr int kVoxFirstStep = 1;
inline constexpr int kVoxLastStep = 8;
inline constexpr int kVoxMinLevel = 10;
inline constexpr int kVoxMaxLevel = 90;

// The step (1..8) of a duration in seconds: the nearest of 1, 2, 5, 10,
// 30 minutes, 1, 2 and 4 hours.
int VoxStepForSeconds(int64_t seconds);
// The minutes of a step; a step outside 1..8 is taken as the nearest one.
int VoxStepMinutes(int step);
// "1 minute", "5 minutes", "1 hour", "2 hours".
std::string VoxStepText(int step);
int ClampVoxLevel(int64_t level);
// The icon that shows a level: 191 up to 35, 192 up to 65, 193 above.
int VoxLevelIcon(int level);

struct VoxReply {
    bool on = false;
    // The reply held a duration and a level (more than five fields).
    bool hasValues = false;
    // Fields that cannot be read count as 0.
    uint32_t durationSeconds = 0;
    uint32_t level = 0;
};
// "$V2,ACK,VOX,<state>[,<seconds>,<level>]", read from "$V2,ACK,VOX" on;
// the state counts as on when it is "ON" in any case.
VoxReply ParseVoxReply(const std::string& line);

// "$V2,VOX,ON,<seconds>,<level>\r\n".
std::string VoxOnLine(uint32_t durationSeconds, uint32_t level);

}  // namespace recorder
