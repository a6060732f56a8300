/*
 * Collects the receiver's log entries from its replies, formats them and writes them to a file.
 * OnPrintReply passes the fields of each entry to MakeSnfLogEntry, which parses date and time
 * separately and builds the display texts; accepted entries are appended in order of arrival. Save
 * writes those same texts through FormatEntry. RequestErase only sends the command, and the list
 * is emptied later by OnDelReply.
 */
#include "storeforward/receiver/SnfLogList.h"

#include <cstdio>

#include "common/File64.h"
#include "common/TextEncoding.h"
#include "common/TextHelpers.h"
#include "platform/Prompt.h"

namespace snf {

namespace {

constexpr size_t kMaxText = 1023;
constexpr const char* kWeekdays[] = {"Sun", "Mon", "Tue", "Wed", "Thu", "Fri", "Sat"};
constexpr const char* kMonths[] = {"Jan", "Feb", "Mar", "Apr", "May", "Jun",
                                   "Jul", "Aug", "Sep", "Oct", "Nov", "Dec"};

// At most max characters, cut between characters.
std::string Truncated(std::string_view text, size_t max) {
    // pos counts bytes and n counts characters, so the result can be longer than max bytes.
    size_t pos = 0;
    for (size_t n = 0; n < max && pos < text.size(); ++n)
        text::DecodeChar8(text, pos);
    return std::string(text.substr(0, pos));
}

}  // namespace

std::string FormatLogDate(const DateTime& value) {
    if (!value.IsValid())
        return {};
    const int64_t days = DateTime::DaysFromCivil(value.Year(), value.Month(), value.Day());
    // The added 7 keeps the remainder from going negative for days before 1970: day 0 gives 11 % 7
    // = 4, "Thu", and day -5 gives 6, "Sat".
    const int64_t weekday = ((days % 7) + 7 + 4) % 7;  // 1 January 1970 was a Thursday
    char text[32];
    std::snprintf(text, sizeof text, "%s, %02d %s %04d", kWeekdays[weekday], value.Day(), kMonths[value.Month() - 1],
                  value.Year());
    return text;
}

std::string FormatLogTime(const DateTime& value) {
    if (!value.IsValid())
        return {};
    char text[16];
    std::snprintf(text, sizeof text, "%02d:%02d:%02d", value.Hour(), value.Minute(), value.Second());
    return text;
}

// out is written only when the entry is accepted; on false it keeps its old value.
bool MakeSnfLogEntry(std::string_view date, std::string_view time, std::string_view text, SnfLogEntry& out) {
    DateTime day = DateTime::Invalid();
    DateTime clock = DateTime::Invalid();
    const bool dateRead = ParseDateYMD(date, day) && day.IsValid();
    const bool timeRead = ParseTimeHMS(time, clock) && clock.IsValid();
    SnfLogEntry entry;
    // The stamp needs both halves. With only one readable, that half is still formatted for
    // display while the stamp stays invalid.
    if (dateRead && timeRead)
        entry.stamp = DateTime(day.Year(), day.Month(), day.Day(), clock.Hour(), clock.Minute(), clock.Second());
    else
        entry.stamp = DateTime::Invalid();
    // Compares year, then month, then day, so 29 December 1899 is refused and 30 December passes.
    // A date that could not be read skips this test and is listed.
    if (dateRead && (day.Year() < DateTime::kZeroYear ||
                     (day.Year() == DateTime::kZeroYear &&
                      (day.Month() < DateTime::kZeroMonth ||
                       (day.Month() == DateTime::kZeroMonth && day.Day() < DateTime::kZeroDay)))))
        return false;
    // A date or time that names no moment is shown as it came.
    entry.dateText = dateRead ? FormatLogDate(day) : std::string(date);
    entry.timeText = timeRead ? FormatLogTime(clock) : std::string(time);
    entry.text = Truncated(text, kMaxText);
    out = std::move(entry);
    return true;
}

std::string FormatEntry(const SnfLogEntry& entry) {
    return "[Date: " + entry.dateText + " Time: " + entry.timeText + "]\r\n\tEntry: \"" + entry.text + "\"\r\n";
}

int SnfLogList::OnPrintReply(const Fields& fields, int mode) {
    if (mode == 0)
        return 1;
    if (mode == 2)
        return 0;
    // An entry with fewer than three fields is dropped, yet 1 is returned so that the listing goes
    // on.
    if (fields.size() >= 3) {
        std::string text = fields[2];
        // The fields were split at commas, so pieces "a" and "b" become "a,b" again.
        for (size_t i = 3; i < fields.size(); ++i)
            text += "," + fields[i];
        SnfLogEntry entry;
        if (MakeSnfLogEntry(fields[0], fields[1], text, entry))
            m_entries.push_back(std::move(entry));
    }
    return 1;
}

int SnfLogList::OnDelReply(const Fields&) {
    Clear();
    return 0;
}

SnfLogSaveResult SnfLogList::Save(const std::string& path) const {
    CFile64 file;
    CFileException error;
    if (!file.Open(path, CFile64::genericWrite, CFile64::shareRead, CFile64::createAlways, &error))
        return {SnfLogSaveResult::OpenFailed, error.m_cause};
    try {
        for (const SnfLogEntry& entry : m_entries) {
            const std::string row = FormatEntry(entry);
            file.Write(row.data(), row.size());
        }
        // Closed inside the try, so that an error raised here is also reported as a failed write.
        file.Close();
    } catch (const CFileException& e) {
        file.Abort();
        return {SnfLogSaveResult::WriteFailed, e.m_cause};
    }
    return {};
}

bool SnfLogList::RequestErase(const std::function<bool(const std::string&)>& send) const {
    const std::string question = "Are you sure you want to clear the receiver logs?";
    const std::string text =
        m_entries.empty() ? "There are no receiver log entries to delete.\r\n\r\n" + question : question;
    // Asked even with an empty list, since the receiver may hold entries that were not listed
    // here. Any answer but Yes sends nothing.
    if (platform::ShowMessage(text, "Erase Logs", platform::MB_YESNO | platform::MB_ICONQUESTION) != platform::IDYES)
        return false;
    // False can therefore also mean that the command was not sent.
    return send(SnfCommandLine(SnfCommand::LogDelete));
}

}  // namespace snf
