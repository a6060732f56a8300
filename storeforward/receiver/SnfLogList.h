#pragma once
// The receiver's log as the logs page lists it, and the ".sfl" file it is
// saved as: one entry per "LOG,PRINT,ENTRY" message, each with its time
// stamp and text.
#include <functional>
#include <string>
#include <string_view>
#include <vector>

#include "common/DateTime.h"
#include "storeforward/receiver/SnfDialect.h"

namespace snf {

// SnfLogEntry: the texts are kept as the receiver sent them.
struct SnfLogEntry {
    DateTime stamp;       // invalid when the fields name no date or time
    std::string dateText;  // "%a, %d %b %Y", or the date field as it came
    std::string timeText;  // "%H:%M:%S", or the time field as it came
    std::string text;      // at most 1023 characters
};

// An entry from its fields: date "YYYYMMDD", time "HHMMSS" (a month or day of
// 0 counts as 1). False for a date before 30 December 1899: such an entry is
// not listed.
bool MakeSnfLogEntry(std::string_view date, std::string_view time, std::string_view text, SnfLogEntry& out);
// "%a, %d %b %Y" and "%H:%M:%S" in English, whatever the locale.
std::string FormatLogDate(const DateTime& value);
std::string FormatLogTime(const DateTime& value);
// One row of the file: "[Date: <date> Time: <time>]\r\n\tEntry: \"<text>\"\r\n".
std::string FormatEntry(const SnfLogEntry& entry);

struct SnfLogSaveResult {
    enum Kind { Saved, OpenFailed, WriteFailed } kind = Saved;
    int cause = 0;  // the file error's cause code
};

class SnfLogList {
public:
    // The reply handlers: 0 start of the listing (1), 1 one entry (1), 2
    // the end (0). A text that held commas arrived split: its pieces are
    // joined again.
    int OnPrintReply(const Fields& fields, int mode);
    // The receiver erased its log.
    int OnDelReply(const Fields& fields);
    void Clear() { m_entries.clear(); }

    const std::vector<SnfLogEntry>& Entries() const { return m_entries; }

    // The ".sfl" file: every entry in list order, its bytes as they are; an
    // existing file is replaced. No entries: an empty file.
    SnfLogSaveResult Save(const std::string& path) const;

    // Asks whether to erase the receiver's log ("Erase Logs", Yes/No);
    // Yes sends "$KSC,,LOG,DEL" through send. The list empties when the
    // receiver confirms.
    bool RequestErase(const std::function<bool(const std::string&)>& send) const;

private:
    std::vector<SnfLogEntry> m_entries;
};

}  // namespace snf
