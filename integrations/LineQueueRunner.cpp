/*
 * Sends command lines one at a time and moves on when a reply matches or the sends are used up.
 * Start arms the step pause or sends at once; SendCurrent hands the line to the host and arms the
 * reply timer; a matching reply or a timer tick then leads to the next line, a resend or Finish.
 * Host calls may stop or restart the queue from inside; Advance, SendCurrent and the give-up path
 * notice that by a changed m_generation and go no further.
 */
#include "integrations/LineQueueRunner.h"

#include <utility>

#include "common/TextHelpers.h"

namespace integrations {

namespace {

std::string RightTrimmed(std::string text) {
    const size_t end = text.find_last_not_of(" \t\r\n\v\f");
    text.erase(end == std::string::npos ? 0 : end + 1);
    return text;
}

std::string FromFirstDollar(const std::string& line) {
    const size_t at = line.find('$');
    return at != std::string::npos && at > 0 ? line.substr(at) : line;
}

// key occurs in text followed by a field end.
bool ContainsField(const std::string& text, const std::string& key) {
    // A hit inside a longer keyword does not count, so the search goes on one character later:
    // "$KSA,,LS" is not a field of "$KSA,,LST".
    for (size_t at = text.find(key); at != std::string::npos; at = text.find(key, at + 1)) {
        const size_t end = at + key.size();
        if (end == text.size() || text[end] == ',') return true;
    }
    return false;
}

}  // namespace

bool MatchTalkerAndKeyword(const std::string& pending, const std::string& reply) {
    std::vector<std::string> fields;
    if (SplitString(fields, FromFirstDollar(reply), ',') < 3) return false;
    const std::string& talker = fields[0];
    if (talker.size() < 4 || fields[2].empty()) return false;
    // Without the trim, a keyword at the end of the line would be followed by CR instead of a
    // field end and would not match.
    std::string line = RightTrimmed(pending);
    if (line.size() < 4) return false;
    line[3] = talker[3];
    return ContainsField(line, talker + ",," + fields[2]);
}

bool MatchKeywordInFieldThree(const std::string& pending, const std::string& reply) {
    const std::string keyword = RightTrimmed(GetField(pending, 2));
    // Fields count from 1. The empty check keeps a pending line without a keyword from matching a
    // reply whose third field is empty too.
    return !keyword.empty() && keyword == GetField(FromFirstDollar(reply), 3);
}

LineQueueRunner::LineQueueRunner(LineQueueHost& host, LineQueuePolicy policy)
    : m_host(host), m_policy(std::move(policy)) {
    if (m_policy.maxSends < 1) m_policy.maxSends = 1;
}

LineQueueRunner::~LineQueueRunner() = default;

void LineQueueRunner::Load(std::vector<std::string> lines) {
    Stop();
    m_lines = std::move(lines);
}

void LineQueueRunner::Append(std::string line) { m_lines.push_back(std::move(line)); }

void LineQueueRunner::Start() {
    KillTimers();
    ++m_generation;
    m_running = true;
    m_pos = 0;
    m_done = 0;
    m_sends = 0;
    // The total is taken once here, so lines appended during the run are sent without raising it.
    m_total = static_cast<int>(m_lines.size());
    ArmStepOrSend();
}

bool LineQueueRunner::OnReply(const std::string& reply) {
    const std::string* pending = PendingLine();
    if (!pending || !m_policy.matches || !m_policy.matches(*pending, reply)) return false;
    Advance();
    return true;
}

void LineQueueRunner::Advance() {
    if (!m_running) return;
    KillTimers();
    const uint64_t generation = m_generation;
    MoveToNext();
    if (generation == m_generation) ArmStepOrSend();
}

void LineQueueRunner::RestartTimeout() {
    if (PendingLine()) platform::GetClock().SetTimer(this, m_policy.replyTimerId, m_policy.replyTimeoutMs);
}

bool LineQueueRunner::Stop() {
    const bool cutShort = m_running || !m_lines.empty();
    KillTimers();
    ++m_generation;
    m_running = false;
    m_lines.clear();
    m_pos = 0;
    m_sends = 0;
    return cutShort;
}

const std::string* LineQueueRunner::PendingLine() const {
    return m_running && m_pos < m_lines.size() ? &m_lines[m_pos] : nullptr;
}

void LineQueueRunner::OnTimerTick(int id) {
    if (id == m_policy.stepTimerId && m_policy.stepDelayMs > 0) {
        platform::GetClock().KillTimer(this, id);
        if (m_running) SendCurrent();
        return;
    }
    if (id != m_policy.replyTimerId) return;
    platform::GetClock().KillTimer(this, id);
    if (!m_running) return;
    // With 5 sends and a 5000 ms time-out, an unanswered line goes out at about 0, 5, 10, 15 and
    // 20 s and is given up at 25 s.
    if (m_sends >= m_policy.maxSends) {
        const uint64_t generation = m_generation;
        m_host.LogStringId(kGiveUpStringId);
        if (generation != m_generation) return;
        MoveToNext();
        if (generation != m_generation) return;
    }
    SendCurrent();
}

void LineQueueRunner::KillTimers() {
    platform::Clock& clock = platform::GetClock();
    clock.KillTimer(this, m_policy.replyTimerId);
    if (m_policy.stepDelayMs > 0) clock.KillTimer(this, m_policy.stepTimerId);
}

void LineQueueRunner::ArmStepOrSend() {
    if (m_policy.stepDelayMs > 0 && m_pos < m_lines.size())
        platform::GetClock().SetTimer(this, m_policy.stepTimerId, m_policy.stepDelayMs);
    else
        SendCurrent();
}

void LineQueueRunner::SendCurrent() {
    KillTimers();
    if (m_pos >= m_lines.size() || (m_policy.cancelEndsRun && m_host.IsCancelRequested())) {
        Finish();
        return;
    }
    const uint64_t generation = m_generation;
    // A copy, because the host may stop or reload the queue during the send, which would destroy
    // the element in m_lines.
    const std::string line = m_lines[m_pos];
    ++m_sends;
    m_host.SendQueuedLine(line);
    // A failed send may have reset the session and stopped this queue.
    if (generation != m_generation) return;
    platform::GetClock().SetTimer(this, m_policy.replyTimerId, m_policy.replyTimeoutMs);
    m_host.OnLineSent(line);
}

void LineQueueRunner::Finish() {
    KillTimers();
    m_running = false;
    ++m_generation;
    // Asked again here because the queue may also have simply run out: a Cancel pressed while the
    // last line was pending still ends the run as cancelled.
    const bool cancelled = m_policy.cancelEndsRun && m_host.IsCancelRequested();
    if (cancelled) {
        m_host.LogStringId(kCancelStringId);
        m_host.ClearCancelRequest();
    }
    m_lines.clear();
    m_pos = 0;
    m_sends = 0;
    // Comes last, with the queue already reset, so the host may load and start a new run from
    // inside this call.
    m_host.OnQueueFinished(cancelled);
}

void LineQueueRunner::MoveToNext() {
    ++m_done;
    m_sends = 0;
    ++m_pos;
    m_host.OnQueueProgress(m_done, m_total);
}

}  // namespace integrations
