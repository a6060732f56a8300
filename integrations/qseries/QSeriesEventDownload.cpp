/*
 * Runs the download as a state machine: RequestIndex asks for the newest slot, OnAck turns the
 * answer into range requests, and OnRecordLine stores records while the state is Receiving. An
 * empty slot, the END of the second range, a range without records or silence leads to Finish,
 * which decodes the stored slots and hands the events to the host.
 */
#include "integrations/qseries/QSeriesEventDownload.h"

#include "common/TextHelpers.h"
#include "integrations/qseries/QSeriesDialect.h"
#include "platform/Format.h"

namespace qseries {

void QSeriesEventDownload::RequestIndex() {
    if (m_state == State::Receiving) m_host.SetReplyEchoSuppressed(false);
    m_host.KillSilenceTimer();
    m_state = State::IndexRequested;
    m_slots.clear();
    m_events.clear();
    m_host.SendEventCommand(kEventIndexLine);
}

// With newest slot 249 the calls are (0, 250) and then (250, 750). State and counters are set
// before the send, so they already hold if an answer arrives from within it.
void QSeriesEventDownload::RequestRange(int first, int count) {
    m_first = first;
    m_count = count;
    m_received = 0;
    m_state = State::RangeRequested;
    // A request the unit never answers ends like a silent pass.
    m_host.ArmSilenceTimer();
    m_host.SendEventCommand(platform::StrPrintf("$KQC,,DNL,EVT,RNG,%d,%d\r\n", first, count));
}

void QSeriesEventDownload::OnAck(const std::string& subCommand, const std::string& value) {
    if (subCommand == "IDX") {
        int newest = -1;
        if (!ParseInt(newest, value) || newest < 0 || newest >= kEventSlots) {
            m_host.OnBadEventIndex(value);
            if (m_state == State::IndexRequested) m_state = State::Idle;
            return;
        }
        m_newestSlot = newest;
        m_slots.clear();
        m_events.clear();
        RequestRange(0, newest + 1);
        return;
    }
    if (subCommand != "RNG") return;
    if (value == "END") {
        m_host.SetReplyEchoSuppressed(false);
        m_host.KillSilenceTimer();
        // The second range starts at m_newestSlot + 1, which is never 0, so m_first tells the two
        // ranges apart.
        if (m_state == State::Receiving && m_first == 0) {
            RequestRange(m_newestSlot + 1, kEventSlots - m_newestSlot - 1);
            return;
        }
        // An END that arrives when Idle or while the index is awaited must not report a result.
        if (m_state != State::Idle && m_state != State::IndexRequested) Finish();
        return;
    }
    if (m_state != State::RangeRequested) return;
    int count = 0;
    if (ParseInt(count, value) && count > 0) {
        m_host.SetReplyEchoSuppressed(true);
        m_host.ArmSilenceTimer();
        m_state = State::Receiving;
        return;
    }
    // The unit sends nothing for this range.
    m_host.KillSilenceTimer();
    Finish();
}

void QSeriesEventDownload::OnRecordLine(const std::string& line) {
    if (m_state != State::Receiving) return;
    if (IsEmptySlotLine(line)) {
        m_host.SetReplyEchoSuppressed(false);
        m_host.KillSilenceTimer();
        // Finish then sets Idle, so range answers that still come in start nothing.
        m_host.SendEventCommand("$KQC,,DNL,EVT,RNG,0,0\r\n");
        Finish();
        return;
    }
    // Lines beyond the range asked for have no slot of their own.
    if (m_received >= m_count) return;
    // With m_first 250 the third record has m_received 2 and goes to slot 252.
    m_slots[(m_first + m_received) % kEventSlots] = RecordFromLine(line);
    ++m_received;
}

void QSeriesEventDownload::OnSilence() {
    m_host.KillSilenceTimer();
    if (m_state == State::Receiving) m_host.SetReplyEchoSuppressed(false);
    // Silence during a range keeps the records received so far; silence before the index answer
    // reports no events.
    if (m_state == State::RangeRequested || m_state == State::Receiving) Finish();
    else m_state = State::Idle;
}

void QSeriesEventDownload::Finish() {
    m_state = State::Idle;
    CDownloadDataQ1Events decoder;
    m_events.clear();
    int previous = -2;
    for (int k = 1; k <= kEventSlots; ++k) {
        // With newest slot 249 the walk starts at 250, the oldest, and ends at 249.
        const int slot = (m_newestSlot + k) % kEventSlots;
        const auto it = m_slots.find(slot);
        if (it == m_slots.end()) continue;
        // Records that were not received may have held the rest of a text.
        if (previous != -2 && (previous + 1) % kEventSlots != slot) decoder.Flush(m_events);
        decoder.Decode(it->second, m_events);
        previous = slot;
    }
    decoder.Flush(m_events);
    m_slots.clear();
    for (const QSeriesEvent& e : m_events) m_host.LogEventText(FormatEventLine(e));
    m_host.OnEventsDownloaded(m_events);
}

}  // namespace qseries
