/*
 * Keeps up a conversation with the receiver by a line queue and four timers. The pump sends one
 * queued line a tick, and once the queue is empty it arms the poll, which asks for the signal
 * quality. Each reply to a shown window restarts the watchdog; when that runs out, the link counts
 * as lost, the controls are disabled and the search icons run. The next reply ends this state and
 * queues the state queries anew. Timers and replies change the same values, which reach the window
 * through Refresh.
 */
#include "integrations/w2plus/W2PlusSession.h"

#include <algorithm>

#include "common/TextHelpers.h"
#include "language/ids.h"
#include "platform/Prompt.h"
#include "platform/StringTable.h"

namespace integrations {

W2PlusSession::W2PlusSession(W2PlusHost& host) : m_host(host) {}

void W2PlusSession::Refresh() {
    if (m_view) m_view->RefreshControls();
}

void W2PlusSession::Init() {
    ResetState();
    // Nothing is sent yet, since the pump starts only when the window is shown.
    m_queue.push_back(w2plus::kQueryReceiverVersion);
    m_queue.push_back(w2plus::kQueryUnitVersion);
    Refresh();
}

void W2PlusSession::ResetState() {
    m_values.channel = w2plus::kMinChannel;
    m_values.channelText = std::to_string(w2plus::kMinChannel);
    m_values.signalBar = 0;
    m_values.lnaRadio = 1;
    m_values.ledRadio = 1;
    m_values.toneRadio = 2;
    // Starting as lost makes the first reply count as the link's return, which queues the state
    // queries.
    m_linkLost = true;
    m_level = -2;
    SetSignalIcon(-2);
    EnableControls(true, -2);
}

void W2PlusSession::SetSignalIcon(int level) {
    if (level == -2)
        m_values.signalIcon = ids::IDI_W2_NO_LINK;
    else if (level >= 0 && level <= 5)
        m_values.signalIcon = ids::IDI_W2_LEVEL0 + level;
    else if (level == -1)
        m_values.signalIcon = ids::IDI_W2_NO_LEVEL;
}

void W2PlusSession::EnableControls(bool linkLost, int level) {
    // The channel can be edited only while the link is up and the level is reported as -1.
    m_values.channelEnabled = level == -1 && !linkLost;
    m_values.othersEnabled = !linkLost;
}

void W2PlusSession::QueueStateQueries() {
    for (const std::string& q : w2plus::StateQueries()) m_queue.push_back(q);
}

void W2PlusSession::OnShowWindow(bool shown) {
    platform::Clock& clock = platform::GetClock();
    m_shown = shown;
    if (shown) {
        // These lines also make the pump clear m_pollArmed, which may still be set from before a
        // hide that killed the poll timer. With an empty queue the poll would then not start
        // again.
        QueueStateQueries();
        clock.SetTimer(this, kPumpTimer, kPumpMs);
        clock.SetTimer(this, kWatchdogTimer, kWatchdogMs);
        clock.SetTimer(this, kAnimationTimer, kAnimationMs);
        return;
    }
    // The loop covers all ids from the pump to the poll, so a timer numbered outside them would
    // run on.
    for (int id = kPumpTimer; id <= kPollTimer; ++id) clock.KillTimer(this, id);
    m_host.ResumePolling();
}

void W2PlusSession::StopActivity() {
    for (int id = kPumpTimer; id <= kPollTimer; ++id) platform::GetClock().KillTimer(this, id);
    // Lines still waiting are dropped, and the pump stays off until the window is next shown.
    m_queue.clear();
    ResetState();
    Refresh();
}

bool W2PlusSession::OnApply() {
    if (m_view) m_view->TakeControls();
    int channel = 0;
    // Empty text, "0" or "7" is refused here, before the queue is touched, so waiting lines still
    // go out.
    if (!ParseInt(channel, m_values.channelText) || channel < w2plus::kMinChannel || channel > w2plus::kMaxChannel) {
        platform::ShowMessage(platform::LoadResString(ids::IDS_W2_CHANNEL_RANGE),
                              platform::LoadResString(ids::IDS_W2_TITLE), platform::MB_ICONEXCLAMATION);
        return false;
    }
    m_values.channel = channel;
    // Waiting queries give way, so the four settings are the next lines sent, one a tick.
    m_queue.clear();
    m_queue.push_back(w2plus::ChannelLine(channel));
    // Radio 0 is "on" for the amplifier and the LED; any other value, -1 included, sends OFF.
    m_queue.push_back(w2plus::LnaLine(m_values.lnaRadio == 0));
    m_queue.push_back(w2plus::ToneLine(m_values.toneRadio));
    m_queue.push_back(w2plus::LedLine(m_values.ledRadio == 0));
    return true;
}

void W2PlusSession::OnTimerTick(int id) {
    platform::Clock& clock = platform::GetClock();
    switch (id) {
        case kPumpTimer:
            if (!m_queue.empty()) {
                // A queued line puts off the poll, so that the two do not mix. The flag lets the
                // pump arm the poll once; setting the timer again on each idle tick would keep
                // pushing it back.
                m_pollArmed = false;
                clock.KillTimer(this, kPollTimer);
                const std::string line = m_queue.front();
                m_queue.pop_front();
                m_host.SendCommand(line, false);
            } else if (!m_pollArmed) {
                clock.SetTimer(this, kPollTimer, m_linkLost ? kLostPollMs : kPollMs);
                m_pollArmed = true;
            }
            break;
        case kWatchdogTimer:
            // Fires once per loss; the next reply sets it again.
            clock.KillTimer(this, kWatchdogTimer);
            m_linkLost = true;
            EnableControls(true, m_level);
            m_values.signalBar = 0;
            m_animationStep = 1;
            Refresh();
            break;
        case kAnimationTimer:
            if (m_linkLost) {
                m_values.signalIcon = ids::IDI_W2_SEARCH1 + m_animationStep - 1;
                // The step runs 1, 2, up to 6 and back to 1, as 6 % 6 + 1 is 1.
                m_animationStep = m_animationStep % 6 + 1;
                Refresh();
            }
            break;
        case kPollTimer:
            clock.KillTimer(this, kPollTimer);
            // While the link is lost the main window's reply timer watches the poll.
            if (m_queue.empty()) m_host.SendCommand(w2plus::kQuerySignal, m_linkLost);
            // Set again each time, because the link may have been lost or found since and the
            // interval depends on it.
            clock.SetTimer(this, kPollTimer, m_linkLost ? kLostPollMs : kPollMs);
            break;
        default:
            break;
    }
}

void W2PlusSession::ApplyChannelReport(const w2plus::W2Reply& reply) {
    // A field that does not read is left out; the rest of the report still counts.
    const std::optional<int16_t> channelField = w2plus::ShortField(reply, 3);
    const std::optional<int16_t> level = w2plus::ShortField(reply, 4);
    if (!level) return;
    m_level = *level;
    SetSignalIcon(m_level);
    EnableControls(m_linkLost, m_level);
    // At level -1 the channel controls are open for editing, so the reported channel must not
    // replace what the user types. Otherwise "$KRA,,CHN,2,4" gives level 4 and channel 3.
    if (m_level == -1 || !channelField) return;
    const int channel = *channelField + 1;
    if (channel < w2plus::kMinChannel || channel > w2plus::kMaxChannel) return;
    m_values.channel = channel;
    m_values.channelText = std::to_string(channel);
}

bool W2PlusSession::ParseReply(const std::string& line) {
    // The refresh at the end writes every control, so choices not yet applied have to be taken in
    // first or they would be lost.
    if (m_view) m_view->TakeControls();
    const w2plus::W2Reply reply = w2plus::SplitReply(line);
    // Hidden, the window keeps no watch and queues nothing.
    if (m_shown) platform::GetClock().SetTimer(this, kWatchdogTimer, kWatchdogMs);
    // Done before the fields are read, so that a channel report in this very line can still
    // replace the icon and enable states set here.
    if (m_linkLost) {
        SetSignalIcon(-2);
        m_linkLost = false;
        EnableControls(false, m_level);
        if (m_shown) QueueStateQueries();
    }
    bool result = false;
    const size_t n = reply.fields.size();
    if (n > 2 && reply.unit == 'P') {
        // True for an answer, message or refusal with any keyword, even one that changes no value.
        result = reply.kind == 'A' || reply.kind == 'M' || reply.kind == 'N';
        if (reply.kind == 'A' && reply.keyword == "RSQ" && n > 3)
            if (const std::optional<int16_t> q = w2plus::ShortField(reply, 3))
                m_values.signalBar = std::clamp<int>(*q, 0, 100);
    } else if (n > 2 && reply.unit == 'R') {
        result = reply.kind == 'A' || reply.kind == 'M' || reply.kind == 'N';
        const std::string& f3 = n > 3 ? reply.fields[3] : std::string();
        // Undoes the setting lines: "TON,OFF,ON" gives radio 1, as ToneLine(1) sends it. Any text
        // other than "ON" counts as off.
        if (reply.kind == 'A') {
            if (reply.keyword == "CHN" && n > 4)
                ApplyChannelReport(reply);
            else if (reply.keyword == "LNA" && n > 3)
                m_values.lnaRadio = f3 == "ON" ? 0 : 1;
            else if (reply.keyword == "TON" && n > 4)
                m_values.toneRadio = f3 == "ON" ? 0 : reply.fields[4] == "ON" ? 1 : 2;
            else if (reply.keyword == "LED" && n > 3)
                m_values.ledRadio = f3 == "ON" ? 0 : 1;
        } else if (reply.kind == 'M' && reply.keyword == "CHN" && n > 4) {
            ApplyChannelReport(reply);
        }
    }
    Refresh();
    return result;
}

}  // namespace integrations
