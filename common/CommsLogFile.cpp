/*
 * Appends time-stamped entries to a file chosen by the local date, opening it on demand.
 * WriteLogLine restarts the close timer with each entry, and the owner's ticks reach OnTimer,
 * which closes or flushes the file. A failure drops the file and stops both timers, and the next
 * entry opens it again.
 */
#include "common/CommsLogFile.h"

#include "language/ids.h"
#include "platform/LocalTime.h"
#include "platform/Paths.h"
#include "platform/StringTable.h"

namespace {

// strftime returns 0 when the result does not fit, which gives an empty string here.
std::string FormatTime(const char* format, const std::tm& t) {
    char buf[64];
    const size_t n = std::strftime(buf, sizeof buf, format, &t);
    return std::string(buf, n);
}

}  // namespace

CommsLogFile::CommsLogFile(platform::TimerHost* host, LocalTimeSource now) : m_host(host) {
    SetLocalTimeSource(std::move(now));
}

// Both timers are stopped first, as they refer to a host that may be going away. Close can throw,
// so the destructor uses Abort.
CommsLogFile::~CommsLogFile() {
    platform::GetClock().KillTimer(m_host, kCloseTimerId);
    platform::GetClock().KillTimer(m_host, kFlushTimerId);
    m_file.Abort();
}

std::string CommsLogFile::ChooseLogFolder(const std::string& current) {
    if (platform::IsWritableFolder(current))
        return current;
    return platform::UserStateFolder();
}

void CommsLogFile::SetLocalTimeSource(LocalTimeSource now) {
    m_now = now ? std::move(now) : LocalTimeSource(platform::LocalTimeNow);
}

std::string CommsLogFile::GetLogFileName(const std::tm& day) const {
    return platform::JoinPath(m_folder, platform::LoadResString(ids::IDS_APP_NAME) + FormatTime(".%Y%m%d.log", day));
}

std::string CommsLogFile::TodaysFileName() const { return GetLogFileName(m_now()); }

bool CommsLogFile::WriteLogLine(const std::string& text) {
    platform::Clock& clock = platform::GetClock();
    // One reading of the clock serves both the file name and the stamp, so an entry at midnight
    // lands in the file of its own date.
    const std::tm now = m_now();
    const std::string name = GetLogFileName(now);
    const bool newDay = name != m_lastName;
    m_lastName = name;
    const std::string entry = FormatTime("[%H:%M:%S] - ", now) + text;

    clock.KillTimer(m_host, kCloseTimerId);
    try {
        // A changed name closes the old file; its flush timer stops with it and is started afresh
        // below.
        if (m_file.IsOpen() && newDay) {
            clock.KillTimer(m_host, kFlushTimerId);
            m_file.Close();
        }
        if (!m_file.IsOpen()) {
            const unsigned flags = CStdioFile::modeWrite | CStdioFile::modeCreate | CStdioFile::modeNoTruncate |
                                   CStdioFile::shareDenyNone | CStdioFile::modeOwnerOnly;
            // No timer is left running if this fails: the close timer was stopped above and the
            // flush timer runs only with an open file.
            if (!m_file.Open(name, flags))
                return Fail();
            // Existing entries are kept by modeNoTruncate, so writing has to start at the end.
            m_file.SeekToEnd();
            m_flushCount = 0;
            clock.SetTimer(m_host, kFlushTimerId, kFlushPeriodMs);
        }
        clock.SetTimer(m_host, kCloseTimerId, kCloseDelayMs);
        m_file.WriteText(entry, CUTF16File::unicode);
    } catch (const CFileException&) {
        clock.KillTimer(m_host, kCloseTimerId);
        clock.KillTimer(m_host, kFlushTimerId);
        m_file.Abort();
        return Fail();
    }
    m_failing = false;
    return true;
}

bool CommsLogFile::Fail() {
    // Only the step from working to failing raises the notice. Three failures in a row give one; a
    // success in between allows another.
    if (!m_failing)
        m_failureNoticePending = true;
    m_failing = true;
    return false;
}

bool CommsLogFile::TakeFailureNotice() {
    const bool pending = m_failureNoticePending;
    m_failureNoticePending = false;
    return pending;
}

bool CommsLogFile::OnTimer(int id) {
    platform::Clock& clock = platform::GetClock();
    if (id == kCloseTimerId) {
        clock.KillTimer(m_host, kCloseTimerId);
        CloseQuietly();
        clock.KillTimer(m_host, kFlushTimerId);
        return true;
    }
    if (id == kFlushTimerId) {
        // The count starts at 0, so the flush falls on ticks 4, 8 and so on: 4 times 30 s is two
        // minutes.
        if (m_flushCount % kFlushEveryTicks == kFlushEveryTicks - 1 && m_file.IsOpen()) {
            try {
                m_file.Flush();
            } catch (const CFileException&) {
                // The next write reports a file that went bad.
            }
        }
        ++m_flushCount;
        return true;
    }
    return false;
}

void CommsLogFile::Close() {
    platform::GetClock().KillTimer(m_host, kCloseTimerId);
    platform::GetClock().KillTimer(m_host, kFlushTimerId);
    CloseQuietly();
}

// For callers that have no way to report an error: if closing throws, the file is dropped with
// Abort.
void CommsLogFile::CloseQuietly() {
    try {
        m_file.Close();
    } catch (const CFileException&) {
        m_file.Abort();
    }
}
