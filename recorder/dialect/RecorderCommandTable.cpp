/*
 * Holds one constant list of line forms, built on the first call and handed out by reference. The
 * rows are descriptive: senders and handlers are named as plain text, so nothing here sends a line
 * or calls a handler, and the compiler does not notice when a name no longer fits the code. Rows
 * made from the header's constants follow those constants when they change, while the other rows
 * are literals written out here.
 */
#include "recorder/dialect/RecorderCommandTable.h"

#include <cinttypes>

namespace recorder {

// The reference and the texts in the rows stay valid until the program ends, so callers need not
// copy them. Several rows can name the same handler, as the three LED lines do, so a handler's
// name does not identify a row.
const std::vector<RecorderCommand>& RecorderCommandTable() {
    using D = LineDirection;
    // A row with % conversions is a pattern and must be filled in before it is a line; PRId64 is
    // spliced in because the conversion for 64-bit numbers differs between platforms. The guarded
    // rows hold the word <guard> in place of the token, which keeps the token out of the table,
    // and they lack the line end, so they cannot be sent as they stand. One row's text can be the
    // start of another's, as with "$V2,TIMER" and "$V2,TIME", so a search by prefix must not stop
    // at the first hit.
    static const std::vector<RecorderCommand> table = {
        {"$V2,PING\r\n", D::Sent, "ping, link supervision", "OnPong"},
        {"$KSC,,PING\r\n", D::Sent, "ping on the PX1 link", "PX1 dialog"},
        {"$V2,VER\r\n", D::Sent, "identification, link speed", "OnVersionReply"},
        {kListLine, D::Sent, "list command, identification, recorder commands, erase", "OnListAck, OnListEntry"},
        {"$V2,TYP\r\n", D::Sent, "identification", "OnTypeReply"},
        {"$V2,TYP,%ld,%d,%d,OFF,%d\r\n", D::Sent, "recording profiles", "OnTypeReply"},
        {"$V2,TYP,%s\r\n", D::Sent, "recording profiles", "OnTypeReply"},
        {"$V2,FLASH\r\n", D::Sent, "identification", "OnFlashReply"},
        {"$V2,FREE\r\n", D::Sent, "identification", "OnFreeReply"},
        {"$V2,TIME\r\n", D::Sent, "identification, timer programme, recorder clock", "OnTimeReply"},
        {"$V2,TIME,%s,%s\r\n", D::Sent, "recorder clock", "OnTimeReply"},
        {"$V2,COM,%ld\r\n", D::Sent, "link speed, configuration", "OnComReply"},
        {"$V2,HSP,%s%s\r\n", D::Sent, "link speed, configuration", "OnHighSpeedReply"},
        {"$V2,DNL,%lu,%" PRId64 ",%" PRId64 ",%ld\r\n", D::Sent, "download", "OnDownloadAck"},
        {"$V2,SMP,%lu,%ld,%u\r\n", D::Sent, "preview", "preview"},
        {"$V2,FMT\r\n", D::Sent, "erase and format", "erase and format"},
        {"$V2,CHK\r\n", D::Sent, "erase and format", "erase and format"},
        {"$V2,BAD\r\n", D::Sent, "erase and format", "erase and format"},
        {kRecordOnLine, D::Sent, "recording on", "OnRecordReply"},
        {kRecordOffLine, D::Sent, "recording off, busy reply", "OnRecordOffReply"},
        {"$V2,TMR,PGM\r\n", D::Sent, "timer programme", "timer programme"},
        {"$V2,TMR,PGM,%u,%s,%s,%lu\r\n", D::Sent, "timer programme", "timer programme"},
        {"$V2,TMR,ON\r\n", D::Sent, "timer programme", "timer programme"},
        {"$V2,TMR,OFF\r\n", D::Sent, "timer programme", "timer programme"},
        {"$V2,PWD,%s,%s\r\n", D::Sent, "device PIN", "device PIN"},
        {"$V2,PIN,%s\r\n", D::Sent, "device PIN", "BeginSession"},
        {kLedModeLines[0], D::Sent, "LED mode", "OnLedReply"},
        {kLedModeLines[1], D::Sent, "LED mode", "OnLedReply"},
        {kLedModeLines[2], D::Sent, "LED mode", "OnLedReply"},
        {kVoxQueryLine, D::Sent, "identification, hold polling, VOX", "VOX"},
        {"$V2,VOX,OFF\r\n", D::Sent, "VOX", "VOX"},
        {"$V2,VOX,ON,%u,%u\r\n", D::Sent, "VOX", "VOX"},
        {"$V2,HOLD,ON\r\n", D::Sent, "identification", "OnHoldReply"},
        {kRfSwitchModeLine, D::Sent, "RF-switch mode", "OnRfSwitchMode"},
        {"$V2,RFSWITCH,FOB\r\n", D::Sent, "V5 RF switch", "V5 RF switch"},
        {"$V2,RFSWITCH,PAIR\r\n", D::Sent, "V5 RF switch", "V5 RF switch"},
        {"$V2,RFSWITCH,PAIR,%ld\r\n", D::Sent, "V5 RF switch", "V5 RF switch"},
        {"$V2,RFSWITCH,SWITCHING,%s\r\n", D::Sent, "V5 RF switch", "V5 RF switch"},
        {"$V2,<guard>,TST,0", D::Sent, "test mode", "test mode"},
        {"$V2,<guard>,TST,OFF", D::Sent, "test mode", "test mode"},
        {"$V2,<guard>,RST", D::Sent, "shutdown", ""},
        {"$V2,PONG", D::Unasked, "recorder", "OnPong"},
        {"$V2,READY,", D::Unasked, "recorder", "OnPong"},
        {"$V2,TIMER", D::Unasked, "recorder", "timer programme"},
        {"$V2,PASSWORD", D::Unasked, "recorder", "device PIN"},
        {"$V2,MSG,BUSY", D::Unasked, "recorder", "OnBusyReply"},
    };
    return table;
}

}  // namespace recorder
