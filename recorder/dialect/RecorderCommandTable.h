#pragma once
// Every line of the recorder dialect: what the program sends, who sends it,
// and which handler takes the reply. Lines the recorder sends unasked are
// listed too.
#include <vector>

namespace recorder {

// Lines sent by the small recorder commands of the main window.
inline constexpr const char* kRecordOnLine = "$V2,REC,ON\r\n";
inline constexpr const char* kRecordOffLine = "$V2,REC,OFF\r\n";
inline constexpr const char* kLedModeLines[3] = {"$V2,LED,1\r\n", "$V2,LED,2\r\n", "$V2,LED,3\r\n"};
inline constexpr const char* kVoxQueryLine = "$V2,VOX\r\n";
inline constexpr const char* kRfSwitchModeLine = "$V2,RFSWITCH,MODE\r\n";
inline constexpr const char* kListLine = "$V2,LST\r\n";

enum class LineDirection {
    Sent,       // a command line (printf form where it carries values)
    Unasked,    // a line the recorder sends without being asked
};

struct RecorderCommand {
    const char* line;      // without "\r\n" for unasked lines and guarded lines
    LineDirection direction;
    const char* sentBy;    // the window or role that sends it
    const char* replyBy;   // the handler of its reply; empty when none
};

// The test-mode and reset lines carry the build's guard token and are
// listed by their form only.
const std::vector<RecorderCommand>& RecorderCommandTable();

}  // namespace recorder
