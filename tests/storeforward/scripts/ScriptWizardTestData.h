#pragma once
// The script of the golden file data/wizard-script.sfs as the wizard's
// pages choose it: two assigned commands, two recorder timers, the four
// link timers.
#include <array>
#include <cstdlib>
#include <string>
#include <vector>

#include "common/DateTime.h"
#include "storeforward/scripts/RecTimerList.h"
#include "storeforward/scripts/ScriptWizardWords.h"
#include "tests/recordings/RecordingTestFiles.h"

namespace scripts_test {

struct GoldenTimer {
    DateTime date;
    DateTime time;
    int hours, minutes, seconds;
};

// In list order; the second lasts 25 hours (90000 s, two words).
inline const std::array<GoldenTimer, 2> kGoldenTimers = {{
    {DateTime(2024, 6, 1), DateTime::TimeOfDay(8, 0, 0), 1, 30, 0},
    {DateTime(2024, 6, 2), DateTime::TimeOfDay(20, 15, 30), 25, 0, 0},
}};

// Time of day and duration step (index into kLinkDurations) of each link row.
struct GoldenLinkRow {
    int hour, minute, second, step;
};
inline const std::array<GoldenLinkRow, 4> kGoldenLinkRows = {{
    {6, 0, 0, 1},
    {12, 30, 0, 4},
    {18, 45, 15, 7},
    {23, 59, 59, 0},
}};

inline std::string GoldenPath() {
    const char* dir = std::getenv("CORVANE_SOURCE_DIR");
    return std::string(dir ? dir : ".") + "/tests/storeforward/scripts/data/wizard-script.sfs";
}

inline std::string GoldenText() {
    const std::vector<uint8_t> bytes = recordings::test::ReadBytes(GoldenPath());
    return std::string(bytes.begin(), bytes.end());
}

inline std::string FileText(const std::string& path) {
    const std::vector<uint8_t> bytes = recordings::test::ReadBytes(path);
    return std::string(bytes.begin(), bytes.end());
}

}  // namespace scripts_test
