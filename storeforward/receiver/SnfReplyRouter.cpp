/*
 * Turns one received line into handler calls and an outcome for the start-up queue. Route splits
 * the line, notes the serial if none is known, looks up the line's route and passes the arguments
 * to a page handler through Call. The outcome it returns can then be given to Answers with a
 * queued command line to see whether that entry is done. ForgetSerial makes the next line that
 * splits supply the serial again.
 */
#include "storeforward/receiver/SnfReplyRouter.h"

namespace snf {

namespace {

constexpr size_t kMaxSerial = 127;

}  // namespace

void SnfReplyRouter::ForgetSerial() {
    m_serialKnown = false;
    m_serial.clear();
}

SnfRouteOutcome SnfReplyRouter::Route(std::string_view text) {
    SnfRouteOutcome outcome;
    const std::optional<SnfLine> line = SplitSnfLine(text);
    if (!line)
        return outcome;
    if (!m_serialKnown) {
        m_serialKnown = true;
        // Done before the talker check below, so a line that ends up not consumed can still supply
        // the serial. The stored copy is cut to 127 characters, while SetSerial gets the whole
        // field.
        m_serial = line->fields[1].substr(0, kMaxSerial);
        m_handlers.SetSerial(line->fields[1]);
    }
    if (line->talker[2] != 'S' || line->type == SnfReplyType::Other)
        return outcome;
    outcome.consumed = true;
    outcome.talker = line->talker;
    outcome.keyword = line->fields[2];
    const SnfRoute* route = FindSnfRoute(*line);
    // The line stays consumed here, but queueEffect stays false, so Answers is false for it and no
    // queued entry is completed.
    if (!route || line->fields.size() < route->minFields || route->result == SnfRouteResult::NoEffect)
        return outcome;
    int answer = 0;
    if (route->handler != SnfHandler::None)
        answer = Call(route->handler, RouteArguments(*line, *route), route->mode);
    outcome.queueEffect = true;
    switch (route->result) {
        // Only this result uses the handler's answer: 1 leaves the exchange open, 0 completes it.
        case SnfRouteResult::Handler: outcome.more = answer != 0; break;
        case SnfRouteResult::More: outcome.more = true; break;
        default: outcome.more = false; break;
    }
    return outcome;
}

bool SnfReplyRouter::Answers(const SnfRouteOutcome& outcome, std::string_view entryLine) {
    return outcome.queueEffect && !outcome.more && SnfReplyAnswers(entryLine, outcome.talker, outcome.keyword);
}

int SnfReplyRouter::Call(SnfHandler handler, const Fields& args, int mode) {
    switch (handler) {
        case SnfHandler::ScriptList: return m_handlers.OnScriptList(args, mode);
        case SnfHandler::ScriptReset: return m_handlers.OnScriptReset(args);
        case SnfHandler::ScriptDelete: return m_handlers.OnScriptDelete(args);
        case SnfHandler::ScriptSave: return m_handlers.OnScriptSave(args);
        case SnfHandler::LogPrint: return m_handlers.OnLogPrint(args, mode);
        case SnfHandler::LogDelete: return m_handlers.OnLogDelete(args);
        case SnfHandler::RecordingList: return m_handlers.OnRecordingList(args, mode);
        case SnfHandler::Version: return m_handlers.OnVersion(args);
        case SnfHandler::FreeMemory: return m_handlers.OnFreeMemory(args);
        case SnfHandler::Erase: return m_handlers.OnErase(args, mode);
        case SnfHandler::Download: return m_handlers.OnDownload(args, mode);
        case SnfHandler::None: break;
    }
    return 0;
}

}  // namespace snf
