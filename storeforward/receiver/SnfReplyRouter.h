#pragma once
// Takes every line the link delivers while a store-and-forward receiver is
// connected and hands it to the page that handles it: the receiver's serial
// from the first line after each read, then the route of the dialect's
// table. The queue of start-up queries (resends, reply time-out, progress)
// is the control window's; the outcome tells it what the line meant.
#include <string>
#include <string_view>

#include "storeforward/receiver/SnfDialect.h"

namespace snf {

// The pages' handlers. Each answers nonzero when more is to come; routes
// with a fixed result ignore the answer.
class SnfReplyHandlers {
public:
    virtual ~SnfReplyHandlers() = default;
    virtual void SetSerial(const std::string& serial) = 0;
    virtual int OnScriptList(const Fields& fields, int mode) = 0;
    virtual int OnScriptReset(const Fields& fields) = 0;
    virtual int OnScriptDelete(const Fields& fields) = 0;
    virtual int OnScriptSave(const Fields& fields) = 0;
    virtual int OnLogPrint(const Fields& fields, int mode) = 0;
    virtual int OnLogDelete(const Fields& fields) = 0;
    virtual int OnRecordingList(const Fields& fields, int mode) = 0;
    virtual int OnVersion(const Fields& fields) = 0;
    virtual int OnFreeMemory(const Fields& fields) = 0;
    virtual int OnErase(const Fields& fields, int mode) = 0;
    virtual int OnDownload(const Fields& fields, int mode) = 0;
};

struct SnfRouteOutcome {
    // A store-and-forward line: the main window's own handling stops here.
    bool consumed = false;
    // A route with a queue effect ran: `more` says whether the exchange
    // goes on (restart the reply time-out) or is complete (the pending
    // entry is answered when SnfReplyAnswers holds for talker and keyword).
    bool queueEffect = false;
    bool more = false;
    std::string talker;
    std::string keyword;
};

class SnfReplyRouter {
public:
    explicit SnfReplyRouter(SnfReplyHandlers& handlers) : m_handlers(handlers) {}

    // The next line's serial is taken again (each read of the receiver).
    void ForgetSerial();
    bool SerialKnown() const { return m_serialKnown; }
    // At most 127 characters of the first line's field 1.
    const std::string& Serial() const { return m_serial; }

    SnfRouteOutcome Route(std::string_view line);

    // Whether an outcome answers a queued command line.
    static bool Answers(const SnfRouteOutcome& outcome, std::string_view entryLine);

private:
    int Call(SnfHandler handler, const Fields& args, int mode);

    SnfReplyHandlers& m_handlers;
    bool m_serialKnown = false;
    std::string m_serial;
};

}  // namespace snf
