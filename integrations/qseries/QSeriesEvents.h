#pragma once
// The event log records of the Q1 and Q2 units and their decoder.
//
// A record is 32 bytes sent as 64 hexadecimal digits, numbers
// little-endian. Byte 0's low four bits give its type: 2 starts an event
// (bytes 5-8 seconds since 2000-01-01 00:00:00 on the unit's clock, 9-10
// the event id, 11-28 text), 3 continues one (5-28 text). Bit 0 of byte 29
// says the text goes on in the next record. Text bytes are Windows-1252; a
// zero byte ends a record's text. A record beginning "FFFFFFFF" is an
// empty slot.
#include <array>
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace qseries {

inline constexpr size_t kEventRecordSize = 32;
using QSeriesEventRecord = std::array<uint8_t, kEventRecordSize>;
// Characters of one event's text at most.
inline constexpr size_t kMaxEventText = 4095;

struct QSeriesEvent {
    uint32_t seconds = 0;  // since 2000-01-01 00:00:00
    uint16_t id = 0;
    std::string text;      // UTF-8
    friend bool operator==(const QSeriesEvent&, const QSeriesEvent&) = default;
};

struct EventTimeParts {
    int second = 0, minute = 0, hour = 0;
    int day = 1, month = 1;  // 1-based
    int years = 0;           // since 2000
};
// The calendar parts of seconds since 2000-01-01 (Gregorian: 2100 is no
// leap year).
EventTimeParts SecondsToDateTime(uint32_t seconds);
// The date and the time in the user's locale ("%x", "%X").
void FormatEventTime(uint32_t seconds, std::string* date, std::string* time);
// "[<date>,<time>: ID: <id, three digits at least> Data: <text>]\r\n".
std::string FormatEventLine(const QSeriesEvent& event);

// Writes the event lines, one per event, as an 8-bit text file with CR LF
// line ends. False with the reason when the file cannot be written.
bool WriteEventExport(const std::string& path, const std::vector<QSeriesEvent>& events, std::string* error = nullptr);

// The 32 bytes of a record line: white space trimmed, two hexadecimal
// digits per byte; a pair that is not hexadecimal or is missing gives 0.
QSeriesEventRecord RecordFromLine(std::string_view line);
// An empty slot: the first eight characters are "FFFFFFFF" (either case).
bool IsEmptySlotLine(std::string_view line);

// Joins the records of an event. Control characters of the text become
// U+FFFD, so that a text cannot break or rub out log lines.
class CDownloadDataQ1Events {
public:
    CDownloadDataQ1Events() = default;
    virtual ~CDownloadDataQ1Events() = default;

    // Forgets an event in progress.
    void Reset();
    // Adds the events the record finishes to out. An event whose text was
    // to go on is finished by the next record that does not continue it,
    // with the text it has; a continuation without a start gives nothing.
    void Decode(const QSeriesEventRecord& record, std::vector<QSeriesEvent>& out);
    // Finishes an event still waiting for its continuation.
    void Flush(std::vector<QSeriesEvent>& out);
    bool IsEventPending() const { return m_pending; }

    // The event lines a record line or a record finishes; empty while an
    // event's text goes on.
    std::string DecodeLine(std::string_view line);
    std::string DecodeRecord(const QSeriesEventRecord& record);

private:
    void AppendText(const uint8_t* bytes, size_t count);

    bool m_pending = false;
    QSeriesEvent m_event;
    size_t m_textChars = 0;
};

}  // namespace qseries
