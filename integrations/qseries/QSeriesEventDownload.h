#pragma once
// Empties the event log of a Q-series unit: its 1000 slots are a ring, and
// the index answer names the slot of the newest record. The slots from 0
// to that one are asked for first, then the slots after it; an empty slot,
// the end of the second range or 10 s of silence end the download. The
// records are kept by slot and decoded when the download ends, oldest slot
// first, so that an event whose records run over from slot 999 to slot 0
// keeps its text and the events come out in the order the unit logged them.
#include <cstdint>
#include <map>
#include <string>
#include <vector>

#include "integrations/qseries/QSeriesEvents.h"

namespace qseries {

inline constexpr int kEventSlots = 1000;

class EventDownloadHost {
public:
    virtual ~EventDownloadHost() = default;
    virtual void SendEventCommand(const std::string& line) = 0;
    virtual void SetReplyEchoSuppressed(bool on) = 0;
    // The silence timer: 10 s without a record ends the download.
    virtual void ArmSilenceTimer() = 0;
    virtual void KillSilenceTimer() = 0;
    // An event line or a note for the communications log.
    virtual void LogEventText(const std::string& utf8) = 0;
    // The unit named an index outside 0..999 (or none): nothing was asked.
    virtual void OnBadEventIndex(const std::string& field) = 0;
    // The download has ended; events oldest first.
    virtual void OnEventsDownloaded(const std::vector<QSeriesEvent>& events) = 0;
};

class QSeriesEventDownload {
public:
    explicit QSeriesEventDownload(EventDownloadHost& host) : m_host(host) {}

    // Asks for the index; a download in progress is given up.
    void RequestIndex();
    // A "DNL,EVT" acknowledgement: sub-command and value (fields 4 and 5).
    void OnAck(const std::string& subCommand, const std::string& value);
    // A line of fewer than three fields while records are expected.
    void OnRecordLine(const std::string& line);
    // The silence timer expired.
    void OnSilence();

    // Records are expected: the flag the receive path asks before it hands
    // over a bare line.
    bool IsReceiving() const { return m_state == State::Receiving; }
    // Asked, receiving, or between the two ranges.
    bool IsRunning() const { return m_state != State::Idle; }
    const std::vector<QSeriesEvent>& Events() const { return m_events; }

private:
    enum class State { Idle, IndexRequested, RangeRequested, Receiving };

    void RequestRange(int first, int count);
    void Finish();

    EventDownloadHost& m_host;
    State m_state = State::Idle;
    int m_newestSlot = 0;
    int m_first = 0;
    int m_count = 0;
    int m_received = 0;
    std::map<int, QSeriesEventRecord> m_slots;
    std::vector<QSeriesEvent> m_events;
};

}  // namespace qseries
