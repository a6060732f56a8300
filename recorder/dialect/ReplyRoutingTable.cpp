/*
 * Maps a received line to a handler and a small argument by searching it for known texts.
 * FindReplyRoute walks the table from the top and returns the first entry whose text occurs in the
 * line; calling the handler is left to the caller. The order of the entries is therefore part of
 * the logic, not just layout.
 */
#include "recorder/dialect/ReplyRoutingTable.h"

namespace recorder {

const std::vector<ReplyRoute>& ReplyRoutingTable() {
    using H = ReplyHandler;
    // A longer text must stand before any shorter text it contains. "$V2,MSG,BAD,END" gives
    // argument 2 only because it precedes "$V2,MSG,BAD", which would match the same line with 1.
    // The REC and TMR,PGM groups depend on the same order, so place new entries with care.
    static const std::vector<ReplyRoute> table = {
        {"$V2,PONG", H::Pong, 0},
        {"$V2,ACK,LST", H::ListAck, 0},
        {"$V2,MSG,LST", H::ListEntry, 0},
        {"$V2,ACK,CHK", H::CheckReply, 0},
        {"$V2,MSG,CHK", H::CheckReply, 0},
        {"$V2,ACK,TYP", H::TypeReply, 0},
        {"$V2,ACK,FREE", H::FreeReply, 0},
        {"$V2,ACK,REC,ON", H::RecordReply, 1},
        {"$V2,NAK,REC,ON", H::RecordReply, 0},
        {"$V2,ACK,REC,OFF", H::RecordOffReply, 0},
        {"$V2,ACK,REC,", H::RecordReply, 0},
        {"$V2,MSG,REC,ON", H::RecordReply, 1},
        {"$V2,MSG,REC,OFF", H::RecordOffReply, 0},
        {"$V2,ACK,FMT", H::FormatReply, 0},
        {"$V2,MSG,FMT", H::FormatReply, 0},
        {"$V2,MSG,DNL,END,", H::DownloadEnd, 0},
        {"$V2,MSG,DNL,CANCEL,", H::DownloadCancelled, 0},
        {"$V2,MSG,DNL,TIMEOUT,", H::FinishRecordingDownload, 0},
        {"$V2,ACK,DNL,", H::DownloadAck, 0},
        {"$V2,NAK,DNL,", H::DownloadNak, 0},
        {"$V2,MSG,SMP,END,", H::PreviewEnd, 0},
        {"$V2,MSG,SMP,CANCEL,", H::PreviewCancelled, 0},
        {"$V2,ACK,SMP", H::PreviewAck, 0},
        {"$V2,ACK,PWD", H::PasswordReply, 1},
        {"$V2,NAK,PWD", H::PasswordReply, 0},
        {"$V2,ACK,LED", H::LedReply, 0},
        {"$V2,ACK,COM", H::ComReply, 0},
        {"$V2,ACK,PIN", H::BeginSession, 0},
        {"$V2,TIMER", H::TimerModeOn, 0},
        {"$V2,ACK,TMR,ON", H::TimerModeOn, 0},
        {"$V2,ACK,TMR,OFF", H::TimerModeOff, 0},
        {"$V2,ACK,TMR,PGM,START", H::TimerProgramReply, 0},
        {"$V2,MSG,TMR,PGM,END", H::TimerProgramReply, 2},
        {"$V2,MSG,TMR,PGM", H::TimerProgramReply, 1},
        {"$V2,ACK,TMR,PGM", H::TimerProgramReply, 3},
        {"$V2,ACK,TIME", H::TimeReply, 0},
        {"$V2,PASSWORD", H::PasswordChallenge, 0},
        {"$V2,ACK,VER", H::VersionReply, 0},
        {"$V2,ACK,BAD", H::BadBlockReply, 0},
        {"$V2,MSG,BAD,END", H::BadBlockReply, 2},
        {"$V2,MSG,BAD", H::BadBlockReply, 1},
        {"$V2,ACK,FLASH", H::FlashReply, 0},
        {"$V2,ACK,TST,0", H::TestModeReply, 1},
        {"$V2,ACK,TST,OFF", H::TestModeReply, 1},
        {"$V2,NAK,TST,", H::TestModeReply, 0},
        {"$V2,ACK,HSP", H::HighSpeedReply, 0},
        {"$V2,ACK,VOX", H::VoxReply, 0},
        {"$V2,NAK,VOX", H::VoxRefused, 0},
        {"$V2,READY,", H::Pong, 0},
        {"$T2,READY,", H::T2Ready, 0},
        {"$V2,ACK,HOLD", H::HoldReply, 1},
        {"$V2,NAK,HOLD", H::HoldReply, 0},
        {"$V2,NAK,TMR", H::TimerProgramRefused, 0},
    };
    // The table is built on the first call and is const from then on, so references and pointers
    // into it stay valid while the program runs.
    return table;
}

const ReplyRoute* FindReplyRoute(std::string_view line) {
    // The text may start anywhere, so characters in front of the talker do no harm. If a line
    // holds two known texts, table order decides, not their position in the line.
    for (const ReplyRoute& route : ReplyRoutingTable())
        if (line.find(route.text) != std::string_view::npos) return &route;
    return nullptr;
}

}  // namespace recorder
