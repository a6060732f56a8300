/*
 * Converts between the values of the VOX dialog and the recorder's text lines. One table drives
 * the step functions: a duration is matched to a step, and the step gives its minutes and its
 * display text. ParseVoxReply reads the recorder's state and VoxOnLine writes the line that
 * switches it on; neither limits the level, which is the job of ClampVoxLevel.
 */
#include "recorder/dialect/VoxSettings.h"

#include <algorithm>
#include <cctype>
#include <cinttypes>
#include <vector>

#include "common/TextHelpers.h"
#include "language/ids.h"
#include "platform/Format.h"
#include "platform/StringTable.h"
#include "recorder/dialect/RecorderIdentity.h"

namespace recorder {

namespace {

struct VoxStep {
    int minutes;
    int64_t belowSeconds;  // a duration below this maps to the step
};
// The last step takes every longer duration.
constexpr VoxStep kSteps[] = {{1, 90},    {2, 210},   {5, 450},    {10, 1200},
                              {30, 2700}, {60, 5400}, {120, 10800}, {240, INT64_MAX}};

constexpr const char* kVoxReplyTalker = "$V2,ACK,VOX";

}  // namespace

int VoxStepForSeconds(int64_t seconds) {
    // Each limit lies midway between two steps, and a duration exactly on it takes the longer one:
    // 89 seconds give step 1, 90 give step 2. Negative durations give step 1. Steps count from 1,
    // so kVoxLastStep is also the number of table entries and the two must change together.
    for (int i = 0; i < kVoxLastStep; ++i)
        if (seconds < kSteps[i].belowSeconds) return i + kVoxFirstStep;
    return kVoxLastStep;
}

int VoxStepMinutes(int step) { return kSteps[std::clamp(step, kVoxFirstStep, kVoxLastStep) - kVoxFirstStep].minutes; }

std::string VoxStepText(int step) {
    const int minutes = VoxStepMinutes(step);
    if (minutes == 1) return "1 " + platform::LoadResString(ids::IDS_MINUTE);
    if (minutes < 60) return platform::StrPrintf("%d %s", minutes, platform::LoadResString(ids::IDS_MINUTES).c_str());
    if (minutes == 60) return "1 " + platform::LoadResString(ids::IDS_HOUR);
    return platform::StrPrintf("%d %s", minutes / 60, platform::LoadResString(ids::IDS_HOURS).c_str());
}

// Clamped in 64 bits before narrowing, so a huge level becomes 90 instead of wrapping to a small
// number.
int ClampVoxLevel(int64_t level) { return static_cast<int>(std::clamp<int64_t>(level, kVoxMinLevel, kVoxMaxLevel)); }

int VoxLevelIcon(int level) {
    return level <= 35 ? ids::IDI_VOX_LEVEL_LOW : level <= 65 ? ids::IDI_VOX_LEVEL_MIDDLE : ids::IDI_VOX_LEVEL_HIGH;
}

VoxReply ParseVoxReply(const std::string& line) {
    VoxReply reply;
    const size_t at = line.find(kVoxReplyTalker);
    if (at == std::string::npos) return reply;
    std::vector<std::string> fields;
    // Splitting from the talker on keeps the field numbers fixed whatever precedes it in the line.
    SplitString(fields, std::string_view(line).substr(at), ',');
    if (fields.size() > 3) {
        std::string state = fields[3];
        for (char& c : state) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
        // The whole field must match; a reply without a state field leaves on false.
        reply.on = state == "ON";
    }
    if (fields.size() > 5) {
        // Set by the field count alone, so it is true even when a value is unreadable and counts
        // as 0, and also when the state is off.
        reply.hasValues = true;
        if (!IsWholeULong(&reply.durationSeconds, fields[4])) reply.durationSeconds = 0;
        if (!IsWholeULong(&reply.level, fields[5])) reply.level = 0;
    }
    return reply;
}

std::string VoxOnLine(uint32_t durationSeconds, uint32_t level) {
    return platform::StrPrintf("$V2,VOX,ON,%" PRIu32 ",%" PRIu32 "\r\n", durationSeconds, level);
}

}  // namespace recorder
