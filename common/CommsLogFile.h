#pragma once
// The communications log's daily file: UTF-16LE with a byte-order mark, one
// time-stamped entry per write, named after the program and the local date.
// The file is open only while entries keep coming: it is closed five seconds
// after the last one and flushed every two minutes while open. The timers
// run on the owning window's timer host.
#include <ctime>
#include <functional>
#include <string>

#include "common/UTF16File.h"
#include "platform/Clock.h"

class CommsLogFile {
public:
    static constexpr int kCloseTimerId = 1;
    static constexpr int kFlushTimerId = 2;
    static constexpr uint32_t kCloseDelayMs = 5000;
    static constexpr uint32_t kFlushPeriodMs = 30000;
    static constexpr int kFlushEveryTicks = 4;

    using LocalTimeSource = std::function<std::tm()>;

    // now defaults to the system's local time.
    explicit CommsLogFile(platform::TimerHost* host, LocalTimeSource now = {});
    ~CommsLogFile();
    CommsLogFile(const CommsLogFile&) = delete;
    CommsLogFile& operator=(const CommsLogFile&) = delete;

    // The folder current at start when it can be written, else the user's
    // state folder.
    static std::string ChooseLogFolder(const std::string& current);

    void SetFolder(const std::string& folder) { m_folder = folder; }
    const std::string& Folder() const { return m_folder; }
    void SetLocalTimeSource(LocalTimeSource now);

    // <folder>/<program name>.YYYYMMDD.log for the local date of day.
    std::string GetLogFileName(const std::tm& day) const;
    std::string TodaysFileName() const;

    // Writes "[HH:MM:SS] - " and text. False when the entry could not be
    // written; the next entry tries again.
    bool WriteLogLine(const std::string& text);
    // True once after the first failed write of a run of failures.
    bool TakeFailureNotice();

    // The owner passes its timer ticks on; false for ids that are not ours.
    bool OnTimer(int id);
    void Close();
    bool IsOpen() const { return m_file.IsOpen(); }

private:
    void CloseQuietly();
    bool Fail();

    platform::TimerHost* m_host;
    LocalTimeSource m_now;
    std::string m_folder;
    CUTF16File m_file;
    std::string m_lastName;
    int m_flushCount = 0;
    bool m_failing = false;
    bool m_failureNoticePending = false;
};
