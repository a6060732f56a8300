/*
 * Turns record lines into events and events into text. RecordFromLine makes bytes of a line,
 * Decode collects start and continuation records into one pending event, and Flush moves that
 * event to the output. The log, the export and DecodeRecord share FormatEventLine, so their lines
 * look the same. Records must reach one decoder in logged order, because a continuation carries no
 * id or time of its own.
 */
#include "integrations/qseries/QSeriesEvents.h"

#include <cstdio>
#include <ctime>

#include "common/DateTime.h"
#include "common/StdioFile.h"
#include "common/TextEncoding.h"

namespace qseries {

namespace {

int HexValue(char c) {
    if (c >= '0' && c <= '9') return c - '0';
    if (c >= 'a' && c <= 'f') return c - 'a' + 10;
    if (c >= 'A' && c <= 'F') return c - 'A' + 10;
    return -1;
}

// The lowest byte comes first: 80 51 01 00 gives 0x00015180, which is 86400, one day. Widening
// each byte to uint32_t first keeps the shift by 24 out of the sign bit of an int.
uint32_t Le32(const QSeriesEventRecord& r, size_t at) {
    return uint32_t{r[at]} | uint32_t{r[at + 1]} << 8 | uint32_t{r[at + 2]} << 16 | uint32_t{r[at + 3]} << 24;
}

uint16_t Le16(const QSeriesEventRecord& r, size_t at) { return static_cast<uint16_t>(r[at] | r[at + 1] << 8); }

// Both text areas end just before the flag byte: 11 + 18 and 5 + 24 are both 29.
constexpr size_t kStartTextAt = 11, kStartTextBytes = 18;
constexpr size_t kMoreTextAt = 5, kMoreTextBytes = 24;
constexpr size_t kFlagsAt = 29;

}  // namespace

// For example, 90061 is one day and 3661 seconds, which gives 2000-01-02 01:01:01. The day count
// is added to that of 2000-01-01, so leap years are left to CivilFromDays.
EventTimeParts SecondsToDateTime(uint32_t seconds) {
    EventTimeParts p;
    const uint32_t inDay = seconds % 86400;
    p.hour = static_cast<int>(inDay / 3600);
    p.minute = static_cast<int>(inDay / 60 % 60);
    p.second = static_cast<int>(inDay % 60);
    int year = 0;
    DateTime::CivilFromDays(DateTime::DaysFromCivil(2000, 1, 1) + seconds / 86400, year, p.month, p.day);
    p.years = year - 2000;
    return p;
}

void FormatEventTime(uint32_t seconds, std::string* date, std::string* time) {
    const EventTimeParts p = SecondsToDateTime(seconds);
    std::tm tm{};
    // tm_year counts from 1900 and tm_mon from 0, hence the 100 and the minus 1.
    tm.tm_year = 100 + p.years;
    tm.tm_mon = p.month - 1;
    tm.tm_mday = p.day;
    tm.tm_hour = p.hour;
    tm.tm_min = p.minute;
    tm.tm_sec = p.second;
    tm.tm_isdst = -1;
    char buf[128];
    // strftime returns 0 when the result does not fit, and the buffer is then unspecified, so an
    // empty string is used instead. A null pointer skips that half.
    if (date) *date = std::strftime(buf, sizeof buf, "%x", &tm) ? buf : "";
    if (time) *time = std::strftime(buf, sizeof buf, "%X", &tm) ? buf : "";
}

std::string FormatEventLine(const QSeriesEvent& event) {
    std::string date, time;
    FormatEventTime(event.seconds, &date, &time);
    char id[16];
    // Id 7 becomes "007", while 1234 keeps its four digits.
    std::snprintf(id, sizeof id, "%03u", static_cast<unsigned>(event.id));
    return "[" + date + "," + time + ": ID: " + id + " Data: " + event.text + "]\r\n";
}

bool WriteEventExport(const std::string& path, const std::vector<QSeriesEvent>& events, std::string* error) {
    CStdioFile file;
    CFileException failure;
    if (!file.Open(path, CStdioFile::modeCreate | CStdioFile::modeWrite | CStdioFile::typeText, &failure)) {
        if (error) *error = failure.what();
        return false;
    }
    try {
        for (const QSeriesEvent& e : events) file.WriteString(FormatEventLine(e));
        // Close is inside the try so that a failure it throws also makes the export fail.
        file.Close();
    } catch (const CFileException& e) {
        if (error) *error = e.what();
        file.Abort();
        return false;
    }
    return true;
}

QSeriesEventRecord RecordFromLine(std::string_view line) {
    const size_t begin = line.find_first_not_of(" \t\r\n\v\f");
    line = begin == std::string_view::npos ? std::string_view() : line.substr(begin);
    QSeriesEventRecord record{};
    // A last digit without a partner is dropped. A bad pair leaves its byte 0 without shifting the
    // rest: "1G03" gives 00 03.
    for (size_t i = 0; i < kEventRecordSize && 2 * i + 1 < line.size(); ++i) {
        const int hi = HexValue(line[2 * i]), lo = HexValue(line[2 * i + 1]);
        if (hi >= 0 && lo >= 0) record[i] = static_cast<uint8_t>(hi << 4 | lo);
    }
    return record;
}

bool IsEmptySlotLine(std::string_view line) {
    const size_t begin = line.find_first_not_of(" \t\r\n\v\f");
    // Fewer than eight characters cannot show the mark, so a cut-off line counts as a record.
    if (begin == std::string_view::npos || line.size() - begin < 8) return false;
    for (char c : line.substr(begin, 8))
        if (c != 'F' && c != 'f') return false;
    return true;
}

void CDownloadDataQ1Events::Reset() {
    m_pending = false;
    m_event = QSeriesEvent{};
    m_textChars = 0;
}

// A zero byte ends only this record's part; the next continuation still appends. m_textChars runs
// on across records and counts characters, not UTF-8 bytes, and text beyond the limit is dropped.
void CDownloadDataQ1Events::AppendText(const uint8_t* bytes, size_t count) {
    for (size_t i = 0; i < count && bytes[i] != 0; ++i) {
        if (m_textChars >= kMaxEventText) return;
        char32_t c = text::FromCp1252(bytes[i]);
        // The test is on the converted character, so byte 0x80, the euro sign U+20AC, passes,
        // while a tab or line feed is replaced.
        if (c < 0x20 || c == 0x7F || (c >= 0x80 && c < 0xA0)) c = 0xFFFD;
        text::AppendUtf8(m_event.text, c);
        ++m_textChars;
    }
}

void CDownloadDataQ1Events::Decode(const QSeriesEventRecord& record, std::vector<QSeriesEvent>& out) {
    const int type = record[0] & 0x0F;
    const bool more = (record[kFlagsAt] & 1) != 0;
    if (type == 3) {
        if (!m_pending) return;
        AppendText(&record[kMoreTextAt], kMoreTextBytes);
        if (!more) Flush(out);
        return;
    }
    // A record of another type ends the pending event, even if it starts none itself. Flush also
    // clears the text and its count, so a new start begins empty.
    Flush(out);
    if (type != 2) return;
    m_event.seconds = Le32(record, 5);
    m_event.id = Le16(record, 9);
    AppendText(&record[kStartTextAt], kStartTextBytes);
    m_pending = true;
    if (!more) Flush(out);
}

void CDownloadDataQ1Events::Flush(std::vector<QSeriesEvent>& out) {
    if (m_pending) out.push_back(std::move(m_event));
    // Reset gives m_event a fresh value after the move and must run even when nothing was pending.
    Reset();
}

std::string CDownloadDataQ1Events::DecodeLine(std::string_view line) { return DecodeRecord(RecordFromLine(line)); }

// One record can finish two events: a start without the continuation bit, arriving while another
// event is pending, gives two lines.
std::string CDownloadDataQ1Events::DecodeRecord(const QSeriesEventRecord& record) {
    std::vector<QSeriesEvent> finished;
    Decode(record, finished);
    std::string lines;
    for (const QSeriesEvent& e : finished) lines += FormatEventLine(e);
    return lines;
}

}  // namespace qseries
