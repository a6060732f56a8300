#pragma once
// The PX1 unit's settings as its dialog holds them: the general group, five
// recording timers, motion and voltage, two input triggers and the sixteen
// advanced values; their defaults and the rules that enable the dialog's
// boxes.
#include <array>
#include <cstdint>
#include <string>

#include "common/DateTime.h"

namespace px1 {

// One group's check boxes.
struct PX1Group {
    bool upload = false;
    bool record = false;
    bool notify = false;
    friend bool operator==(const PX1Group&, const PX1Group&) = default;
};

struct PX1TimerRow {
    PX1Group group;
    DateTime date{2000, 1, 1};           // the date picker (its time part unused)
    DateTime time = DateTime::TimeOfDay(0, 0, 0);  // the time picker (on the zero date)
    int intervalIndex = 0;               // the duration spin's position, 0-8
    uint32_t repeatSeconds = 0;          // the selected repeat entry: 0, 3600, 86400 or 604800
    friend bool operator==(const PX1TimerRow&, const PX1TimerRow&) = default;
};

inline constexpr int kPX1TimerRows = 5;
inline constexpr int kPX1AdvancedSlots = 16;

// PX1AdvancedValues: the texts the advanced dialog edits, carried by the
// FTP, PPP, SEGSIZE, NOT and VLT lines; empty means "not set".
using PX1AdvancedValues = std::array<std::string, kPX1AdvancedSlots>;

// Slots that hold passwords: never logged.
inline constexpr int kPX1FtpPasswordSlot = 2;
inline constexpr int kPX1PppPasswordSlot = 7;

struct PX1Settings {
    PX1Group general;
    std::array<PX1TimerRow, kPX1TimerRows> timers{};
    // The motion and voltage lines share one group of boxes.
    PX1Group motion;
    std::string motionValue = "30";    // integer 1-255
    std::string voltageValue = "13.5"; // volts 0-25.5, "%2.1f"
    std::array<PX1Group, 2> triggers{};
    PX1AdvancedValues advanced{};

    // What the dialog shows when it is created.
    static PX1Settings Initial();
    // The reset button: every box cleared, each row's date `today`, time
    // 00:00:00, no duration, no repeat; motion 10, voltage 25.5. The
    // advanced values stay.
    void ResetToDefaults(const DateTime& today);

    friend bool operator==(const PX1Settings&, const PX1Settings&) = default;
};

// Enabled states of one group's boxes.
struct PX1GroupEnabled {
    bool upload = true;
    bool record = true;
    bool notify = true;
    friend bool operator==(const PX1GroupEnabled&, const PX1GroupEnabled&) = default;
};

struct PX1ControlStates {
    PX1GroupEnabled general;
    std::array<PX1GroupEnabled, kPX1TimerRows> timers{};
    PX1GroupEnabled motion;
    std::array<PX1GroupEnabled, 2> triggers{};
};

// The enabling rules; a checked upload box also checks its notify box (so
// settings may change).
PX1ControlStates ApplyControlRules(PX1Settings& settings);

}  // namespace px1
