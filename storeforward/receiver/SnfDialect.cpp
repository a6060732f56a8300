/*
 * Builds the command lines sent to the receiver and takes its comma-separated replies apart.
 * Commands without a value come from a fixed table; those with values are put together by their
 * own functions. A received line goes through SplitSnfLine, then FindSnfRoute picks a route by
 * reply type and words, and RouteArguments hands on the fields behind those words. SnfReplyAnswers
 * separately ties a reply to the queued command it belongs to. The tables are constant and no
 * other state is kept between calls, so nothing has to be set up first.
 */
#include "storeforward/receiver/SnfDialect.h"

#include <cinttypes>
#include <cstdio>

#include "common/CommandText.h"

namespace snf {

namespace {

struct CommandForm {
    SnfCommand command;
    const char* text;
};

// ScriptReset, ScriptDelete, ScriptSave and Download have no entry because they need values;
// SnfCommandLine gives an empty string for them.
constexpr CommandForm kPlainCommands[] = {
    {SnfCommand::Offline, "$KSC,,OFFLINE\r\n"},  {SnfCommand::ScriptList, "$KSC,,SCRIPT,LST\r\n"},
    {SnfCommand::LogPrint, "$KSC,,LOG,PRINT\r\n"}, {SnfCommand::LogDelete, "$KSC,,LOG,DEL\r\n"},
    {SnfCommand::List, "$KSC,,LST\r\n"},          {SnfCommand::Version, "$KSC,,VER\r\n"},
    {SnfCommand::Free, "$KSC,,FREE\r\n"},         {SnfCommand::Erase, "$KSC,,ERASE\r\n"},
};

struct StateForm {
    ScriptExecState state;
    std::string_view token;
    const char* text;
};

// Unknown has no entry, so both lookups by state fall through to their own fixed word for it.
constexpr StateForm kStates[] = {
    {ScriptExecState::Empty, "EMPTY", "Empty"},
    {ScriptExecState::NotExecuted, "NOT_EXEC", "Not Executed"},
    {ScriptExecState::CurrentlyExecuting, "CURRENT_EXEC", "Currently being executed"},
    {ScriptExecState::PartlyExecuted, "PART_EXEC", "Partially executed"},
    {ScriptExecState::FullyExecuted, "FULL_EXEC", "Fully executed"},
};

bool IsSpace(char c) { return c == ' ' || c == '\t' || c == '\r' || c == '\n' || c == '\v' || c == '\f'; }

std::string_view RightTrimmed(std::string_view text) {
    while (!text.empty() && IsSpace(text.back()))
        text.remove_suffix(1);
    return text;
}

}  // namespace

std::string SnfCommandLine(SnfCommand command) {
    for (const CommandForm& form : kPlainCommands)
        if (form.command == command)
            return form.text;
    return {};
}

std::vector<std::string> SnfStartupQueries() {
    std::vector<std::string> lines;
    for (SnfCommand c : {SnfCommand::Offline, SnfCommand::ScriptList, SnfCommand::LogPrint, SnfCommand::List,
                         SnfCommand::Version, SnfCommand::Free})
        lines.push_back(SnfCommandLine(c));
    return lines;
}

std::string SnfScriptResetLine(int slot) { return "$KSC,,SCRIPT,RES," + std::to_string(slot) + "\r\n"; }

std::string SnfScriptDeleteLine(int slot) { return "$KSC,,SCRIPT,DEL," + std::to_string(slot) + "\r\n"; }

std::string SnfScriptSaveLine(const IPv4Bytes& ip, const MacBytes& mac) {
    std::string ipText, macText;
    FormatIPv4(ip, ipText);
    FormatMAC(mac, macText);
    return "$KSC,,SCRIPT,SAV,," + ipText + "," + macText + "\r\n";
}

std::optional<std::string> SnfDownloadLine(std::string_view name, int64_t number, int64_t first, int64_t last) {
    // The name is the one free text in the line: a separator inside it would shift the numbers
    // behind it into other fields.
    if (name.empty() || !IsSafeCommandText(name, kDollarDialectSeparators))
        return std::nullopt;
    // Three 64-bit numbers take at most 20 characters each, so with three commas, CR LF and the
    // closing zero the text needs 66 of the 80 bytes.
    char numbers[80];
    std::snprintf(numbers, sizeof numbers, ",%" PRId64 ",%" PRId64 ",%" PRId64 "\r\n", number, first, last);
    return "$KSC,,DNL," + std::string(name) + numbers;
}

SnfReplyType SnfReplyTypeOf(std::string_view talker) {
    if (talker.size() < 4)
        return SnfReplyType::Other;
    switch (talker[3]) {
        case 'A': return SnfReplyType::Acknowledgement;
        case 'M': return SnfReplyType::Message;
        case 'N': return SnfReplyType::Refusal;
        default: return SnfReplyType::Other;
    }
}

// Built once and kept until the program ends, so the pointers FindSnfRoute gives out stay valid.
// If the plain LST entry stood first, "$KSM,<sn>,LST,END" would be taken as a list item.
const std::vector<SnfRoute>& SnfRoutes() {
    using H = SnfHandler;
    using R = SnfRouteResult;
    // Longer word lists stand before the shorter ones they extend.
    static const std::vector<SnfRoute> routes = {
        {true, false, {"SCRIPT", "LST", "START"}, 5, H::ScriptList, 0, R::Handler},
        {true, false, {"SCRIPT", "RES"}, 5, H::ScriptReset, 0, R::Handler},
        {true, false, {"SCRIPT", "DEL"}, 5, H::ScriptDelete, 0, R::Handler},
        {true, false, {"SCRIPT", "SAV"}, 5, H::ScriptSave, 0, R::Handler},
        {false, true, {"SCRIPT", "LST", "END"}, 5, H::ScriptList, 2, R::Handler},
        {false, true, {"SCRIPT", "LST"}, 5, H::ScriptList, 1, R::Handler},
        {false, true, {"SCRIPT", "SAV"}, 5, H::ScriptSave, 0, R::Handler},
        {true, false, {"LOG", "PRINT", "START"}, 5, H::LogPrint, 0, R::More},
        {true, false, {"LOG", "DEL"}, 4, H::LogDelete, 0, R::Complete},
        {false, true, {"LOG", "PRINT", "ENTRY"}, 5, H::LogPrint, 1, R::More},
        {false, true, {"LOG", "PRINT", "END"}, 5, H::LogPrint, 2, R::Complete},
        {true, false, {"LST", "START"}, 4, H::RecordingList, 0, R::More},
        {false, true, {"LST", "END"}, 4, H::RecordingList, 2, R::Complete},
        {false, true, {"LST"}, 4, H::RecordingList, 1, R::More},
        {true, false, {"VER"}, 7, H::Version, 0, R::Complete},
        {true, false, {"FREE"}, 4, H::FreeMemory, 0, R::Complete},
        {true, false, {"ERASE", "START"}, 4, H::Erase, 0, R::More},
        {false, true, {"ERASE", "END"}, 4, H::Erase, 2, R::Complete},
        {false, true, {"ERASE"}, 4, H::Erase, 1, R::More},
        {true, true, {"OFFLINE", "READY"}, 4, H::None, 0, R::Complete},
        {true, true, {"OFFLINE", "WAIT"}, 4, H::None, 0, R::More},
        {false, true, {"DEVICE"}, 3, H::None, 0, R::NoEffect},
        {true, false, {"DNL"}, 8, H::Download, 0, R::More},
        {false, true, {"DNL"}, 4, H::Download, 2, R::Complete},
    };
    return routes;
}

std::optional<SnfLine> SplitSnfLine(std::string_view line) {
    // Leftover text ahead of the '$' would otherwise become part of the talker and move its type
    // letter away from index 3.
    if (const size_t dollar = line.find('$'); dollar != std::string_view::npos && dollar > 0)
        line.remove_prefix(dollar);
    SnfLine out;
    if (SplitString(out.fields, line, ',') < 3)
        return std::nullopt;
    out.talker = out.fields[0];
    if (out.talker.size() < 4)
        return std::nullopt;
    out.type = SnfReplyTypeOf(out.talker);
    return out;
}

// Words are compared from field 2 on, behind the talker and the serial. minFields is not looked at
// here, so a match alone does not promise that the arguments are there.
const SnfRoute* FindSnfRoute(const SnfLine& line) {
    const bool ack = line.type == SnfReplyType::Acknowledgement;
    const bool msg = line.type == SnfReplyType::Message;
    if (!ack && !msg)
        return nullptr;
    for (const SnfRoute& route : SnfRoutes()) {
        if ((ack && !route.acknowledgement) || (msg && !route.message))
            continue;
        bool match = true;
        // The bounds test comes first, so a line that ends before the route's words do is a
        // mismatch and no field past the end is read.
        for (size_t w = 0; match && w < route.words.size(); ++w)
            match = 2 + w < line.fields.size() && line.fields[2 + w] == route.words[w];
        if (match)
            return &route;
    }
    return nullptr;
}

Fields RouteArguments(const SnfLine& line, const SnfRoute& route) {
    // For "$KSA,<sn>,SCRIPT,LST,START,a" the three words give a skip of 5, and the result holds
    // just "a".
    const size_t skip = 2 + route.words.size();
    if (line.fields.size() <= skip)
        return {};
    return Fields(line.fields.begin() + static_cast<std::ptrdiff_t>(skip), line.fields.end());
}

bool SnfReplyAnswers(std::string_view entryLine, std::string_view talker, std::string_view keyword) {
    std::string entry(RightTrimmed(entryLine));
    const SnfReplyType type = SnfReplyTypeOf(talker);
    // The letter swap below needs four characters on both sides: the entry is measured here, and a
    // talker of these two types has them by SnfReplyTypeOf.
    if (entry.size() < 4 || (type != SnfReplyType::Acknowledgement && type != SnfReplyType::Message))
        return false;
    entry[3] = talker[3];
    const std::string wanted = std::string(talker) + ",," + std::string(keyword);
    // The serial is empty in the queued line, hence the two commas. This is a search, not a
    // comparison, so words behind the keyword do not matter: SCRIPT is also found in
    // "$KSA,,SCRIPT,LST".
    return entry.find(wanted) != std::string::npos;
}

bool ParseScriptExecState(std::string_view token, ScriptExecState& state) {
    for (const StateForm& form : kStates)
        if (form.token == token) {
            state = form.state;
            return true;
        }
    // Written on failure too, so the caller's earlier value does not survive.
    state = ScriptExecState::Unknown;
    return false;
}

std::string ScriptExecStateText(ScriptExecState state) {
    for (const StateForm& form : kStates)
        if (form.state == state)
            return form.text;
    return "Unknown";
}

std::string_view ScriptExecStateToken(ScriptExecState state) {
    for (const StateForm& form : kStates)
        if (form.state == state)
            return form.token;
    return "UNKNOWN";
}

}  // namespace snf
