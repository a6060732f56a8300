#pragma once
// A command queue of complete lines for a device dialog: one line is
// pending at a time, its reply timer runs on the platform clock, and a line
// that stays unanswered is sent again until it has gone out maxSends times;
// then the give-up note is logged and the next line follows. The progress
// window's Cancel is seen at the next send: the run ends and the cancel note
// is logged. Which reply answers the pending line is the policy's matcher.
#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include "language/ids.h"
#include "platform/Clock.h"

namespace integrations {

class LineQueueHost {
public:
    virtual ~LineQueueHost() = default;
    // One complete line (with its CR LF), without the main window's reply timer.
    virtual void SendQueuedLine(const std::string& line) = 0;
    // " " + the string + CR LF in the communications log.
    virtual void LogStringId(int id) = 0;
    // The progress window's Cancel was pressed (and not yet cleared).
    virtual bool IsCancelRequested() = 0;
    virtual void ClearCancelRequest() = 0;
    // done lines answered or given up, of total.
    virtual void OnQueueProgress(int done, int total) = 0;
    // After every send of a line, resends included.
    virtual void OnLineSent(const std::string& /*line*/) {}
    // The queue ran out, or Cancel ended it (the cancel note already logged).
    // Not called after Stop.
    virtual void OnQueueFinished(bool cancelled) = 0;
};

// True when reply answers pending.
using LineMatcher = std::function<bool(const std::string& pending, const std::string& reply)>;

struct LineQueuePolicy {
    int replyTimerId = 3;
    uint32_t replyTimeoutMs = 5000;
    int maxSends = 5;
    // A pause before the first line and after each answered one (a line that
    // follows a give-up goes at once); none while stepDelayMs is 0.
    int stepTimerId = 2;
    uint32_t stepDelayMs = 0;
    // False: Cancel does not end the run.
    bool cancelEndsRun = true;
    LineMatcher matches;
};

// The talker and keyword of reply ("%s,,%s", text before a '$' that is not
// the first character dropped) occur in pending, right-trimmed and with its
// fourth character made the reply's kind letter, as a whole field:
// "$KQA,,TMR,PGM,2" answers "$KQC,,TMR,PGM,0\r\n", "$KSM,,LST" answers
// "$KSC,,LST\r\n". Replies of fewer than three fields or with a talker
// shorter than four characters answer nothing.
bool MatchTalkerAndKeyword(const std::string& pending, const std::string& reply);
// Field 2 of pending, right-trimmed, equals field 3 of reply (text before
// the reply's "$" dropped): "$V2,ACK,RFSWITCH,FOB,2" answers
// "$V2,RFSWITCH,FOB,PAIRED\r\n".
bool MatchKeywordInFieldThree(const std::string& pending, const std::string& reply);

class LineQueueRunner : public platform::TimerHost {
public:
    // The string ids logged on a give-up and on a cancel.
    static constexpr int kGiveUpStringId = ids::IDS_INTEG_COMMAND_GIVEN_UP;
    static constexpr int kCancelStringId = ids::IDS_INTEG_CANCELLED;

    LineQueueRunner(LineQueueHost& host, LineQueuePolicy policy);
    ~LineQueueRunner() override;
    LineQueueRunner(const LineQueueRunner&) = delete;
    LineQueueRunner& operator=(const LineQueueRunner&) = delete;

    // Replaces the lines (a run in progress is stopped first); nothing is
    // sent before Start.
    void Load(std::vector<std::string> lines);
    void Append(std::string line);
    // The first line becomes pending and goes out (after the step pause);
    // the counts start from 0. An empty queue or a pressed Cancel ends at once.
    void Start();
    // When the matcher says reply answers the pending line: Advance. True
    // when it did.
    bool OnReply(const std::string& reply);
    // The pending line counts as answered; the next one follows.
    void Advance();
    // The device is still at work on the pending line: its reply time-out
    // starts again, its sends are not counted again.
    void RestartTimeout();
    // Ends the run without a word: timers off, lines dropped, nothing
    // pending. True when lines were waiting (a run cut short).
    bool Stop();

    bool IsRunning() const { return m_running; }
    bool HasLines() const { return !m_lines.empty(); }
    // The pending line; null when none.
    const std::string* PendingLine() const;
    int Done() const { return m_done; }
    int Total() const { return m_total; }
    // How often the pending line has gone out.
    int SendsOfPending() const { return m_sends; }
    const std::vector<std::string>& Lines() const { return m_lines; }
    const LineQueuePolicy& Policy() const { return m_policy; }

    void OnTimerTick(int id) override;

private:
    void KillTimers();
    void ArmStepOrSend();
    void SendCurrent();
    void Finish();
    void MoveToNext();

    LineQueueHost& m_host;
    LineQueuePolicy m_policy;
    std::vector<std::string> m_lines;
    size_t m_pos = 0;
    bool m_running = false;
    int m_done = 0;
    int m_total = 0;
    int m_sends = 0;
    // Changes whenever the run is replaced, so that a host call that stops
    // or restarts the queue is noticed on return.
    uint64_t m_generation = 0;
};

}  // namespace integrations
