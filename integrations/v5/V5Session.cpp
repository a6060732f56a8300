/*
 * Reads and writes one of the V5 switch's two groups of settings, chosen by m_which for the life
 * of the session. ReadDevice and OnApply hand their lines to Start, which loads and starts
 * m_queue; the queue calls back here to send lines, report progress and finish. ParseReply stores
 * each acknowledged value and tells the queue that its line was answered. m_state records whether
 * a read or a write is under way and so whether an answer may replace the user's choice.
 */
#include "integrations/v5/V5Session.h"

#include "common/TextHelpers.h"
#include "language/ids.h"
#include "platform/Prompt.h"
#include "platform/StringTable.h"

namespace integrations {
namespace {

LineQueuePolicy V5Policy() {
    LineQueuePolicy p;
    p.replyTimerId = V5Session::kReplyTimerId;
    p.replyTimeoutMs = V5Session::kReplyTimeoutMs;
    p.maxSends = V5Session::kMaxSends;
    p.matches = MatchKeywordInFieldThree;
    return p;
}

// Missing and unreadable text both give none, which the dialect's converters turn into radio 0.
std::optional<int> IntValue(const std::optional<std::string>& text) {
    int value = 0;
    if (!text || !ParseInt(value, *text)) return std::nullopt;
    return value;
}

}  // namespace

V5Session::V5Session(V5Settings which, IntegrationServices& services)
    : m_which(which), m_services(services), m_queue(*this, V5Policy()) {}

void V5Session::TakeControls() {
    if (m_view) m_view->TakeControls();
}

void V5Session::Refresh() {
    if (m_view) m_view->RefreshControls();
}

void V5Session::ReadDevice() {
    if (m_which == V5Settings::Switching)
        Start(Reading, {v5::kQuerySwitching});
    else
        Start(Reading, {v5::kQueryPair, v5::kQueryFob});
}

bool V5Session::OnApply() {
    // A second Apply would restart the queue at its head under the first.
    if (m_queue.IsRunning()) return false;
    TakeControls();
    std::vector<std::string> lines;
    if (m_which == V5Settings::Switching) {
        lines.push_back(v5::SwitchingLine(m_values.chosen));
    } else {
        // The code is sent only when the paired mode is chosen, ahead of the line that selects
        // this mode. It is checked before Start, so a bad code sends nothing and leaves the queue
        // as it was.
        if (m_values.chosen == v5::kFobPaired) {
            const std::optional<int32_t> code = v5::ParsePairCode(m_values.newPairCode);
            if (!code) {
                platform::ShowMessage(platform::LoadResString(ids::IDS_V5_PAIR_CODE_RANGE),
                                      platform::LoadResString(ids::IDS_APP_NAME), platform::MB_ICONEXCLAMATION);
                return false;
            }
            lines.push_back(v5::PairLine(*code));
        }
        lines.push_back(v5::FobLine(m_values.chosen));
    }
    Start(Writing, std::move(lines));
    return true;
}

void V5Session::Start(State state, std::vector<std::string> lines) {
    // Set before the queue starts, because ParseReply and OnQueueFinished both depend on it.
    m_state = state;
    // Counted before the move, after which the vector's contents can no longer be relied on.
    const int total = static_cast<int>(lines.size());
    m_queue.Load(std::move(lines));
    if (m_view) m_view->ShowProgress(state == Reading ? ids::IDS_INTEG_READING : ids::IDS_INTEG_WRITING, total);
    m_queue.Start();
}

bool V5Session::ParseReply(const std::string& line) {
    const std::optional<v5::V5Reply> reply = v5::ParseReply(line);
    // A refusal leaves the pending line to its time-out.
    if (!reply || !reply->acknowledged) return false;
    // The refresh further down rewrites the controls, so edits not yet applied are taken in first
    // or they would be lost.
    TakeControls();
    const bool reading = m_state == Reading;
    bool ours = false;
    // An acknowledgement without its value advances the queue and changes nothing.
    if (m_which == V5Settings::Switching && reply->keyword == "SWITCHING") {
        ours = true;
        if (reply->value) {
            m_values.device = v5::SwitchingRadio(IntValue(reply->value));
            // A read makes the user's choice follow the device; a write updates only the device's
            // value. With "$V2,ACK,RFSWITCH,SWITCHING,1" device becomes 1 in both cases, chosen
            // only in a read.
            if (reading) m_values.chosen = m_values.device;
        }
    } else if (m_which == V5Settings::Fob && reply->keyword == "PAIR") {
        ours = true;
        if (reply->value) {
            // An unreadable or negative code is shown as 0.
            m_values.pairShown = v5::ParsePairCode(*reply->value).value_or(0);
            if (reading) m_values.newPairCode = std::to_string(m_values.pairShown);
        }
    } else if (m_which == V5Settings::Fob && reply->keyword == "FOB") {
        ours = true;
        if (reply->value) {
            m_values.device = v5::FobRadio(IntValue(reply->value));
            if (reading) m_values.chosen = m_values.device;
        }
    }
    Refresh();
    // An acknowledgement meant for the other dialog's settings must not advance this queue, so it
    // is passed on only when the keyword matched.
    if (ours) m_queue.OnReply(line);
    return ours;
}

void V5Session::StopActivity() {
    if (m_view) m_view->HideProgress();
    // The cancel message is logged only when Stop reports true, so closing an idle dialog adds no
    // such line.
    if (m_queue.Stop()) m_services.LogStringId(ids::IDS_INTEG_CANCELLED);
}

void V5Session::OnShowWindow(bool shown) {
    if (shown) return;
    // The queue is stopped before polling resumes, so that polling does not start in the middle of
    // a queued exchange.
    StopActivity();
    m_services.ResumePolling();
}

void V5Session::SendQueuedLine(const std::string& line) { m_services.SendCommand(line, false); }

void V5Session::LogStringId(int id) { m_services.LogStringId(id); }

// Without a view there is no progress display to cancel from, so the answer is false.
bool V5Session::IsCancelRequested() { return m_view && m_view->IsProgressCancelled(); }

void V5Session::ClearCancelRequest() {
    if (m_view) m_view->ClearProgressCancelled();
}

void V5Session::OnQueueProgress(int done, int /*total*/) {
    if (m_view) m_view->SetProgressPos(done);
}

// Runs for reads and writes alike, but only a read brings up the dialog. The cancelled flag is not
// consulted, so a cancelled read reported here shows it too, with the values received until then.
void V5Session::OnQueueFinished(bool /*cancelled*/) {
    if (m_view) m_view->HideProgress();
    m_services.ResumePolling();
    if (m_state == Reading && m_view) m_view->ShowDialog();
}

}  // namespace integrations
