#pragma once
// The store-and-forward receiver's line dialect: the commands the program
// sends ("$KSC,,..."), the replies it understands ("$KSA"/"$KSM"/"$KSN",
// the receiver's serial in field 1, then a keyword), the routing of each
// reply to the page that handles it, and the script slot states.
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "common/TextHelpers.h"

namespace snf {

using Fields = std::vector<std::string>;

// SnfReceiverCommands: every command line has an empty serial field and ends
// in CR LF.
enum class SnfCommand {
    Offline,       // "$KSC,,OFFLINE"
    ScriptList,    // "$KSC,,SCRIPT,LST"
    ScriptReset,   // "$KSC,,SCRIPT,RES,%d"
    ScriptDelete,  // "$KSC,,SCRIPT,DEL,%d"
    ScriptSave,    // "$KSC,,SCRIPT,SAV,,%s,%s"
    LogPrint,      // "$KSC,,LOG,PRINT"
    LogDelete,     // "$KSC,,LOG,DEL"
    List,          // "$KSC,,LST"
    Version,       // "$KSC,,VER"
    Free,          // "$KSC,,FREE"
    Erase,         // "$KSC,,ERASE"
    Download,      // "$KSC,,DNL,%s,%I64d,%I64d,%I64d"
};

// A command that takes no value.
std::string SnfCommandLine(SnfCommand command);
// The queries the control window sends each time it reads a receiver, in
// order: OFFLINE, SCRIPT,LST, LOG,PRINT, LST, VER, FREE.
std::vector<std::string> SnfStartupQueries();

std::string SnfScriptResetLine(int slot);
std::string SnfScriptDeleteLine(int slot);
// The target addresses in their formatted forms ("%d.%d.%d.%d" and
// "%02X:..."), whatever form they were given in.
std::string SnfScriptSaveLine(const IPv4Bytes& ip, const MacBytes& mac);
// None when the name could end its field or the line (see
// common/CommandText.h): such a request is never sent.
std::optional<std::string> SnfDownloadLine(std::string_view name, int64_t number, int64_t first, int64_t last);

// The reply type: the fourth character of the talker.
enum class SnfReplyType { Acknowledgement, Message, Refusal, Other };
SnfReplyType SnfReplyTypeOf(std::string_view talker);

// SnfBusyFlags, set and cleared by the downloads page.
enum SnfBusyFlags : int {
    SnfEraseRunning = 0x1,
    SnfDownloadRunning = 0x2,
};

// The page operation a reply reaches. Listing handlers take a mode:
// 0 start of the listing, 1 one item, 2 end of the listing.
enum class SnfHandler {
    None,
    ScriptList,
    ScriptReset,
    ScriptDelete,
    ScriptSave,
    LogPrint,
    LogDelete,
    RecordingList,
    Version,
    FreeMemory,
    Erase,
    Download,
};

// What a reply tells the queue of start-up queries once its route ran.
enum class SnfRouteResult {
    Handler,   // whatever the page handler answered
    More,      // more is to come (the reply time-out restarts)
    Complete,  // the exchange is complete (the pending entry may be answered)
    NoEffect,  // the queue is not touched
};

struct SnfRoute {
    bool acknowledgement;  // taken from "$KSA" lines
    bool message;          // taken from "$KSM" lines
    // The keyword and the sub-words that must follow it.
    std::vector<std::string_view> words;
    // Fields the line needs, the talker counted.
    size_t minFields;
    SnfHandler handler;
    int mode;
    SnfRouteResult result;
};

// The routes in the order they are tried; the first whose reply type and
// words match decides, even when the line has too few fields for it.
const std::vector<SnfRoute>& SnfRoutes();

// A received line taken apart.
struct SnfLine {
    std::string talker;   // from the '$' on
    SnfReplyType type = SnfReplyType::Other;
    Fields fields;        // all fields, the talker first
};
// None when the line is no "$??S?" line with at least 3 fields; text before
// the first '$' is dropped.
std::optional<SnfLine> SplitSnfLine(std::string_view line);

// The route a line takes, or none.
const SnfRoute* FindSnfRoute(const SnfLine& line);
// The fields after the words the route consumed.
Fields RouteArguments(const SnfLine& line, const SnfRoute& route);

// Whether a reply answers a queued command line: the entry, right-trimmed,
// with its fourth character replaced by the reply's type letter, must hold
// "<talker>,,<keyword>" ("$KSC,,LST" is answered by "$KSM,<sn>,LST,...").
bool SnfReplyAnswers(std::string_view entryLine, std::string_view talker, std::string_view keyword);

// ScriptExecState: the tokens a slot's state travels as.
enum class ScriptExecState : int {
    Empty = 0,
    NotExecuted = 1,
    CurrentlyExecuting = 2,
    PartlyExecuted = 3,
    FullyExecuted = 4,
    Unknown = 5,
};
// False (and Unknown) for any other token.
bool ParseScriptExecState(std::string_view token, ScriptExecState& state);
std::string ScriptExecStateText(ScriptExecState state);
std::string_view ScriptExecStateToken(ScriptExecState state);

}  // namespace snf
