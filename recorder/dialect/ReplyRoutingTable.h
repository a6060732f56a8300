#pragma once
// Which handler a received line belongs to: plain substring tests in a
// fixed order, the first match wins.
#include <cstdint>
#include <string_view>
#include <vector>

namespace recorder {

enum class ReplyHandler : uint8_t {
    Pong,
    ListAck,
    ListEntry,
    CheckReply,
    TypeReply,
    FreeReply,
    RecordReply,       // arg 1: on, 0: off
    RecordOffReply,
    FormatReply,
    DownloadEnd,
    DownloadCancelled,
    FinishRecordingDownload,
    DownloadAck,
    DownloadNak,
    PreviewEnd,
    PreviewCancelled,
    PreviewAck,
    PasswordReply,     // arg 1: accepted
    LedReply,
    ComReply,
    BeginSession,
    TimerModeOn,
    TimerModeOff,
    TimerProgramReply, // arg: the programme step
    TimeReply,
    PasswordChallenge,
    VersionReply,
    BadBlockReply,     // arg: 0 start, 1 entry, 2 end
    FlashReply,
    TestModeReply,     // arg 1: accepted
    HighSpeedReply,
    VoxReply,
    VoxRefused,
    T2Ready,           // a PONG once ",1,T2" is appended
    HoldReply,         // arg 1: acknowledged
    TimerProgramRefused,
};

struct ReplyRoute {
    const char* text;
    ReplyHandler handler;
    int arg;
};

const std::vector<ReplyRoute>& ReplyRoutingTable();
// The first entry whose text the line contains; null when none does.
const ReplyRoute* FindReplyRoute(std::string_view line);

}  // namespace recorder
