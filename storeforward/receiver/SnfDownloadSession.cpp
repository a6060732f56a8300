/*
 * Downloads recordings from the receiver into segment files, one at a time, and keeps the list
 * they are chosen from. StartDownload picks a row, StartItem chooses between a new file and
 * resuming one on disk, and SendDnl asks for a range of units. The acknowledgement opens the data
 * phase, OnData cuts the bytes into pages, TakePage and PlaceUnits write the units, and the
 * closing DNL message moves m_state to the next request or ends the download. Timers bound the
 * waits. m_currentRow is -1 while no download is on, which is how late replies and data are
 * recognised.
 */
#include "storeforward/receiver/SnfDownloadSession.h"

#include <cstring>

#include "common/File64.h"
#include "common/SafeFileName.h"
#include "platform/Prompt.h"

namespace snf {

namespace {

constexpr uint64_t kHeaderBytes = recordings::kIx2AudioOffset;  // 128 zero bytes and the three index units
constexpr int64_t kUnit = kSnfUnitSize;

struct CancelText {
    SnfCancelReason reason;
    const char* text;
};

constexpr CancelText kCancelTexts[] = {
    {SnfCancelReason::DataTimeout, " Timeout waiting for data - Cancelling...\r\n"},
    {SnfCancelReason::CommandTimeout, " Timeout waiting for command response - Cancelling...\r\n"},
    {SnfCancelReason::User, " User-received cancel request - Cancelling...\r\n"},
    {SnfCancelReason::BadAcknowledgement, " Invalid download command received - Cancelling...\r\n"},
};

constexpr const char* kTooManyAttempts =
    " Note: Exceeded maximum retry attempts. The download attempt has been cancelled.\r\n";
constexpr const char* kCancelNotConfirmed =
    " Note: Store 'n' Forward unit failed to cancel the download. The download will not be retried.\r\n";
constexpr const char* kBadBlock = " Download bad block error occurred.\r\n";
constexpr const char* kIncomplete = " Note: The download ended with units missing; the file is incomplete.\r\n";
constexpr const char* kFileFailed = " Note: The download file could not be written. The download has been stopped.\r\n";
constexpr const char* kNameRefused =
    " Note: The receiver's recording name cannot be sent back in a command. The download has not been started.\r\n";

}  // namespace

SnfDownloadSession::SnfDownloadSession(SnfDownloadHost& host) : m_host(host) {}

SnfDownloadSession::~SnfDownloadSession() {
    // The loop runs over consecutive ids, so a new timer has to be numbered between these two to
    // be stopped here and in StopDownload.
    for (int id = kAckTimer; id <= kQuietTimer; ++id)
        KillTimer(id);
    if (m_file.IsOpen())
        m_file.Close();
}

// --- listing and erase ---------------------------------------------------

int SnfDownloadSession::OnLstReply(const Fields& fields, int mode) {
    // The return value is 1 while more of the exchange is to come and 0 at its end; OnEraseReply
    // and OnDnlReply answer the same way.
    if (mode == 0)
        return 1;
    if (mode == 2) {
        RefreshResumeCounts();
        return 0;
    }
    SnfDownloadItem item;
    // A line without two readable numbers is dropped and the listing goes on. A length of 0 is
    // listed, though StartItem refuses to download it.
    if (fields.size() >= 3 && ParseInt64(item.number, fields[1]) && ParseInt64(item.length, fields[2]) &&
        item.length >= 0) {
        item.name = fields[0];
        m_items.push_back(std::move(item));
        m_host.ItemsChanged();
    }
    return 1;
}

int SnfDownloadSession::OnEraseReply(const Fields&, int mode) {
    if (mode == 0) {
        m_busy |= SnfEraseRunning;
        return 1;
    }
    if (mode == 1)
        return 1;
    m_busy &= ~SnfEraseRunning;
    ClearPage();
    return 0;
}

bool SnfDownloadSession::RequestErase() {
    if (IsBusy())
        return false;
    std::string text = m_items.empty() ? "There are no receiver downloaded files to delete.\r\n\r\n" : "";
    text += "Are you sure you want to clear the downloaded files?";
    if (platform::ShowMessage(text, "Erase Downloaded Recordings", platform::MB_YESNO | platform::MB_ICONQUESTION) !=
        platform::IDYES)
        return false;
    return m_host.SendLine(SnfCommandLine(SnfCommand::Erase));
}

void SnfDownloadSession::ClearPage() {
    // m_currentRow indexes m_items, so the download has to be stopped before the rows go.
    if (m_currentRow >= 0 || m_active)
        StopDownload();
    m_items.clear();
    m_host.ItemsChanged();
}

// Resuming depends on this path: with another folder or prefix the earlier file is not found and
// the download starts from nothing.
std::string SnfDownloadSession::SegmentFileNameFor(const SnfDownloadItem& item) {
    std::string folder = m_host.GetDownloadFolder();
    // One character is kept so that a folder of just "/" does not become empty. Folder "/data/",
    // prefix "A", name part "rec" and number 7 give the base "/data/A.rec.7".
    while (folder.size() > 1 && (folder.back() == '/' || folder.back() == '\\'))
        folder.pop_back();
    std::string prefix = m_host.GetFilePrefix();
    if (!prefix.empty())
        prefix += '.';
    const std::string base = folder + "/" + prefix + SafeFileNamePart(item.name) + "." +
                             std::to_string(static_cast<uint32_t>(item.number));
    return recordings::SegmentFileName(base, 1);
}

int64_t SnfDownloadSession::UnitsOnDisk(const SnfDownloadItem& item) {
    CFile64 file;
    if (!file.Open(SegmentFileNameFor(item), CFile64::genericRead, CFile64::shareRead | CFile64::shareWrite,
                   CFile64::openExisting))
        return 0;
    try {
        const uint64_t size = file.GetLength();
        // The division drops an unfinished unit: a header plus three and a half units counts as 3.
        // A file shorter than its header counts as 0, which makes StartItem create it anew.
        return size >= kHeaderBytes ? static_cast<int64_t>((size - kHeaderBytes) / kUnit) : 0;
    } catch (const CFileException&) {
        return 0;
    }
}

void SnfDownloadSession::RefreshResumeCounts() {
    for (size_t row = 0; row < m_items.size(); ++row) {
        SnfDownloadItem& item = m_items[row];
        const int64_t units = UnitsOnDisk(item);
        item.pagesDone = units < item.length ? units : item.length;
        m_host.ItemProgressChanged(row);
    }
}

// --- starting and ending ---------------------------------------------------

bool SnfDownloadSession::StartDownload(size_t row) {
    // After this test a false return has already gone through FinishDownload, so the host knows
    // the download ended. True can also mean that the file was already complete and the download
    // is over.
    if (row >= m_items.size() || m_currentRow >= 0 || m_active)
        return false;
    // A cancel of an earlier download that was never confirmed must not end this one.
    KillTimer(kCancelTimer);
    m_currentRow = static_cast<int>(row);
    // StartItem leaves this count alone, so restarts through RetryOrGiveUp add up and come to an
    // end.
    m_attempts = 0;
    m_badPageRetries = 0;
    m_active = true;
    m_state = SnfDownloadState::None;
    if (StartItem())
        return true;
    FinishDownload(false);
    return false;
}

// Every (re)start takes the units on disk as they stand: the file is cut
// back to its whole units and the download goes on after them.
bool SnfDownloadSession::StartItem() {
    SnfDownloadItem& item = m_items[static_cast<size_t>(m_currentRow)];
    // Player and session let go of their files first, so that UnitsOnDisk measures what has really
    // been written and the file can be opened for writing.
    m_host.ClosePlayback();
    if (m_file.IsOpen())
        m_file.Close();
    m_pending.clear();
    m_carryLength = 0;
    m_pageCounter = 0;
    m_writeFailed = false;
    if (item.length <= 0)
        return false;
    // The 0, 0 range is just a trial of the name. It comes before Create, so a refused name leaves
    // no new file behind.
    if (!SnfDownloadLine(item.name, item.number, 0, 0)) {
        Log(kNameRefused);
        return false;
    }
    const std::string path = SegmentFileNameFor(item);
    int64_t done = UnitsOnDisk(item);
    if (done > item.length)
        done = item.length;
    item.pagesDone = done;
    if (done > 0) {
        if (m_file.Reopen(path, kHeaderBytes + static_cast<uint64_t>(done * kUnit)) != recordings::RecordingResult::Ok)
            return false;
        if (done == item.length) {
            // Nothing is left to ask for. State and m_firstUnit are set because FinishDownload
            // calls UpdateRowProgress, which then reports done + 0 units.
            m_state = SnfDownloadState::WholeRange;
            m_firstUnit = done;
            m_written = 0;
            FinishDownload(true);
            return true;
        }
        m_state = SnfDownloadState::ResumeRange;
        return SendDnl(done, item.length - 1);
    }
    if (m_file.Create(path) != recordings::RecordingResult::Ok)
        return false;
    // A new file begins with three single units, written ahead of the recording and accounted for
    // in kHeaderBytes. With length 10 the requests are 9 to 9, 0 to 0, 9 to 9 and then 0 to 9.
    m_state = SnfDownloadState::LastRecordFirst;
    return SendDnl(item.length - 1, item.length - 1);
}

bool SnfDownloadSession::SendDnl(int64_t first, int64_t last) {
    const SnfDownloadItem& item = m_items[static_cast<size_t>(m_currentRow)];
    // Counters and leftovers belong to one request. Resuming a 10-unit recording at 4 asks for 4
    // to 9, so m_requested is 6 and m_written counts from unit 4.
    m_carryLength = 0;
    m_pending.clear();
    m_firstUnit = first;
    m_requested = last - first + 1;
    m_written = 0;
    m_received = 0;
    m_announced = 0;
    m_gotUnit = false;
    const std::optional<std::string> line = SnfDownloadLine(item.name, item.number, first, last);
    if (!line)
        return false;
    m_host.SetLinkDataReadSize(kSnfPageSize);
    if (!m_host.SendLine(*line))
        return false;
    SetTimer(kAckTimer, kAckMs);
    return true;
}

void SnfDownloadSession::RequestRangeEnded() {
    const int64_t length = m_items[static_cast<size_t>(m_currentRow)].length;
    bool sent = true;
    switch (m_state) {
        case SnfDownloadState::LastRecordFirst:
            if (!m_gotUnit)
                return RetryOrGiveUp(false);
            m_state = SnfDownloadState::FirstRecord;
            sent = SendDnl(0, 0);
            break;
        case SnfDownloadState::FirstRecord:
            if (!m_gotUnit)
                return RetryOrGiveUp(false);
            m_state = SnfDownloadState::LastRecordAgain;
            sent = SendDnl(length - 1, length - 1);
            break;
        case SnfDownloadState::LastRecordAgain:
            if (!m_gotUnit)
                return RetryOrGiveUp(false);
            m_state = SnfDownloadState::WholeRange;
            sent = SendDnl(0, length - 1);
            break;
        case SnfDownloadState::ResumeRange:
        case SnfDownloadState::WholeRange:
            // Resumed at 4 with 6 units written, 4 + 6 reaches a length of 10 and the file is
            // complete; with 5 written it is one short and the rest is asked for again.
            if (m_firstUnit + m_written < length)
                return RetryOrGiveUp(false);
            FinishDownload(true);
            return;
        case SnfDownloadState::None:
            return;
    }
    if (!sent)
        FinishDownload(false);
}

// A header unit that did not come is asked for again as it was; a range
// with units missing, or a transfer the receiver cancelled, starts again
// from the units on disk.
void SnfDownloadSession::RetryOrGiveUp(bool afterCancel) {
    if (++m_attempts >= kMaxAttempts) {
        Log(kTooManyAttempts);
        if (!afterCancel)
            Log(kIncomplete);
        FinishDownload(false);
        return;
    }
    bool sent = false;
    // StartItem counts the units on disk and asks for the rest. If the file holds none past its
    // header, it is created again and the three single requests are repeated.
    if (afterCancel || InRange()) {
        sent = StartItem();
    } else {
        const int64_t length = m_items[static_cast<size_t>(m_currentRow)].length;
        sent = m_state == SnfDownloadState::FirstRecord ? SendDnl(0, 0) : SendDnl(length - 1, length - 1);
    }
    if (!sent && m_currentRow >= 0)
        FinishDownload(false);
}

void SnfDownloadSession::CancelByUser() {
    if (m_currentRow < 0)
        return;
    // Cleared first so that CancelDownload ends the download at once; otherwise it would wait for
    // the receiver's confirmation and then try again.
    m_active = false;
    CancelDownload(SnfCancelReason::User);
}

// While m_active holds, the row stays current: a CANCELLED or TIMEOUT message then leads to
// RetryOrGiveUp, and if no closing message comes, the cancel timer gives up.
void SnfDownloadSession::CancelDownload(SnfCancelReason reason) {
    KillTimer(kAckTimer);
    KillTimer(kDataTimer);
    KillTimer(kQuietTimer);
    UpdateRowProgress();
    m_host.SendByte('C');
    SetTimer(kCancelTimer, kCancelMs);
    m_host.EnableLinkSerialPolling(true);
    // Pages still under way once the receiver was told to stop are not taken.
    m_host.SetBinaryDataExpected(false);
    m_pending.clear();
    for (const CancelText& c : kCancelTexts)
        if (c.reason == reason)
            Log(c.text);
    if (!m_active)
        FinishDownload(false);
}

void SnfDownloadSession::FinishDownload(bool open) {
    // Progress comes first because it needs m_currentRow and m_state, both reset below.
    // kCancelTimer is left running: after a user's cancel it still reports a receiver that does
    // not confirm.
    UpdateRowProgress();
    m_busy &= ~SnfDownloadRunning;
    m_host.EnableLinkSerialPolling(true);
    m_host.SetBinaryDataExpected(false);
    KillTimer(kAckTimer);
    KillTimer(kDataTimer);
    KillTimer(kQuietTimer);
    if (m_file.IsOpen() && m_file.Close() != recordings::RecordingResult::Ok) {
        Log(kFileFailed);
        open = false;
    }
    m_pending.clear();
    m_carryLength = 0;
    // The session is idle again before the host is called, so DownloadEnded may start another
    // download. The item is read after that call, so with open set the host must leave the list as
    // it is.
    const int row = m_currentRow;
    m_currentRow = -1;
    m_active = false;
    m_state = SnfDownloadState::None;
    if (row < 0)
        return;
    m_host.DownloadEnded(static_cast<size_t>(row), open);
    if (open) {
        const SnfDownloadItem& item = m_items[static_cast<size_t>(row)];
        m_host.OpenDownloadedRecording(item.name, static_cast<uint32_t>(item.number));
    }
}

// Ends without a 'C' to the receiver, a log text or a progress update.
void SnfDownloadSession::StopDownload() {
    for (int id = kAckTimer; id <= kQuietTimer; ++id)
        KillTimer(id);
    m_busy &= ~SnfDownloadRunning;
    const int row = m_currentRow;
    m_currentRow = -1;
    m_active = false;
    m_state = SnfDownloadState::None;
    m_host.SetBinaryDataExpected(false);
    m_pending.clear();
    m_carryLength = 0;
    if (m_file.IsOpen())
        m_file.Close();
    if (row >= 0)
        m_host.DownloadEnded(static_cast<size_t>(row), false);
}

// --- replies and data ------------------------------------------------------

int SnfDownloadSession::OnDnlReply(const Fields& fields, int mode) {
    if (mode == 0) {
        KillTimer(kAckTimer);
        if (m_currentRow < 0 || m_state == SnfDownloadState::None)
            return 1;
        if (!m_active) {
            CancelDownload(SnfCancelReason::User);
            return 1;
        }
        int64_t pages = 0;
        // The page count is the fifth argument, field 7 of the line, which is why the DNL
        // acknowledgement route asks for 8 fields.
        if (fields.size() < 5 || !ParseInt64(pages, fields[4]) || pages <= 0) {
            CancelDownload(SnfCancelReason::BadAcknowledgement);
            return 1;
        }
        m_announced = pages;
        m_received = 0;
        m_host.EnableLinkSerialPolling(false);
        m_host.SetBinaryDataExpected(true);
        m_busy |= SnfDownloadRunning;
        SetTimer(kDataTimer, kDataMs);
        return 1;
    }
    // Stopped even when no download is on: after CancelByUser this message is the confirmation the
    // cancel timer was waiting for.
    KillTimer(kCancelTimer);
    KillTimer(kDataTimer);
    KillTimer(kQuietTimer);
    m_busy &= ~SnfDownloadRunning;
    m_host.SetBinaryDataExpected(false);
    m_pending.clear();
    const bool cancelled = fields.size() >= 2 && (fields[1] == "CANCELLED" || fields[1] == "TIMEOUT");
    if (m_currentRow < 0)
        return 0;
    if (cancelled && m_active)
        RetryOrGiveUp(true);
    else if (m_active)
        RequestRangeEnded();
    return 0;
}

bool SnfDownloadSession::OnData(const uint8_t* data, size_t count) {
    KillTimer(kDataTimer);
    if (m_currentRow < 0 || m_state == SnfDownloadState::None || count == 0)
        return false;
    m_pending.insert(m_pending.end(), data, data + count);
    size_t offset = 0;
    while (m_pending.size() - offset >= static_cast<size_t>(kSnfPageSize)) {
        TakePage(m_pending.data() + offset);
        offset += kSnfPageSize;
        // In both cases the rest of the buffer is useless: the download is over, or AskAgain is
        // waiting for silence. This test must stay ahead of the loop condition, because
        // FinishDownload empties m_pending and size() - offset would then wrap around.
        if (m_currentRow < 0 || platform::GetClock().IsTimerSet(this, kQuietTimer)) {
            m_pending.clear();
            return true;
        }
    }
    m_pending.erase(m_pending.begin(), m_pending.begin() + static_cast<std::ptrdiff_t>(offset));
    SetTimer(kDataTimer, kDataMs);
    return true;
}

void SnfDownloadSession::TakePage(const uint8_t* bytes) {
    // Surplus pages are dropped. The range ends with the receiver's closing message, not with its
    // last page.
    if (m_received >= m_announced || m_written >= m_requested) {
        UpdateRowProgress();
        m_host.EnableLinkSerialPolling(true);
        return;
    }
    CSnfData page;
    const bool clean = page.SetPage(bytes, true);
    // A trial run: nothing is written or carried until the page is known to fit, so a page that is
    // asked for again leaves no trace in the file.
    const bool fits = PlaceUnits(page, true);
    if (!clean || !fits) {
        if (m_badPageRetries < kMaxBadPageRetries) {
            UpdateRowProgress();
            AskAgain();
            return;
        }
        Log(kBadBlock);
        // Taken as it is: placed when its values fit, else skipped, and the
        // next pages are placed by their own values.
        if (!fits) {
            m_carryLength = 0;
            ++m_received;
            return;
        }
    }
    const int64_t writtenBefore = m_written;
    PlaceUnits(page, false);
    if (m_writeFailed) {
        Log(kFileFailed);
        FinishDownload(false);
        return;
    }
    // A page that only carries the beginning of a unit comes again after
    // every "H" and so proves nothing about the bad page behind it.
    if (m_written > writtenBefore)
        m_badPageRetries = 0;
    ++m_received;
    if (m_written < m_requested) {
        // True on the 16th such page, the 32nd and so on, counted since StartItem.
        if ((m_pageCounter++ & 0x0F) == 0x0F)
            UpdateRowProgress();
    } else {
        UpdateRowProgress();
        m_host.EnableLinkSerialPolling(true);
    }
}

// Finds where the next wanted unit begins by counting back from the last unit ending in the page,
// then writes whole units and carries the tail over. False means a misfit or a failed write;
// m_writeFailed tells them apart.
bool SnfDownloadSession::PlaceUnits(const CSnfData& page, bool checkOnly) {
    int first = 0, last = 0;
    page.GetDataRange(&first, &last);
    if (!page.HasSaneRange())
        return false;
    const int64_t end = page.GetRecordEnd() & 0xFFFF;
    // The unit that ends at `end` is the last one ending in this page.
    if (end > kSnfDataSize || end > last + 1 || end + kUnit <= last + 1)
        return false;
    const int64_t next = m_firstUnit + m_written;
    // Counts the units from the next wanted one through the one ending at `end`. Next 4 and index
    // 6 give 3, so unit 4 begins three units before `end`; index 3 gives 0, and unit 4 begins at
    // `end` itself.
    const int64_t ahead = static_cast<int64_t>(page.GetRecordIndex()) - next + 1;
    int64_t pos = 0;
    if (m_carryLength > 0) {
        // The carried unit must end in this page, right after the carry.
        if (ahead < 1 || end - kUnit * ahead != first - static_cast<int64_t>(m_carryLength))
            return false;
        // Say a unit had 100 bytes: with first 0, a carry of 30, `end` 170 and ahead 2, both sides
        // of the test are -30. The carried unit takes 70 more bytes, so the next one begins at 70.
        pos = first + kUnit - static_cast<int64_t>(m_carryLength);
    } else {
        if (ahead < 0)
            return true;  // an earlier page: nothing of the units wanted
        pos = end - kUnit * ahead;
        if (pos < first)
            return false;
    }
    if (checkOnly)
        return true;
    const uint8_t* data = page.GetData(0);
    if (m_carryLength > 0) {
        std::memcpy(m_carry.data() + m_carryLength, data + first, kSnfUnitSize - m_carryLength);
        m_carryLength = 0;
        if (!WriteUnit(m_carry.data()))
            return false;
    }
    while (m_written < m_requested && pos + kUnit <= last + 1) {
        if (!WriteUnit(data + pos))
            return false;
        pos += kUnit;
    }
    if (m_written < m_requested && pos <= last) {
        // Shorter than a unit, or the loop above would have written it.
        m_carryLength = static_cast<size_t>(last + 1 - pos);
        std::memcpy(m_carry.data(), data + pos, m_carryLength);
    }
    if (m_state == SnfDownloadState::ResumeRange)
        m_state = SnfDownloadState::WholeRange;
    return true;
}

bool SnfDownloadSession::WriteUnit(const uint8_t* unit) {
    if (m_file.WritePage(recordings::PageBytes(unit, kSnfUnitSize)) != recordings::RecordingResult::Ok) {
        m_writeFailed = true;
        return false;
    }
    // Counted after the write, so a failed unit enters neither the progress nor the count sent to
    // the receiver.
    ++m_written;
    if (!InRange())
        m_gotUnit = true;
    return true;
}

// The receiver starts the request again at the unit the count names, from
// the page in which that unit begins: a carried beginning comes again.
void SnfDownloadSession::AskAgain() {
    // First half of a repeat: arriving bytes are now noted as unexpected, and the quiet timer's
    // tick sends the unit count once they have stopped.
    m_host.SendByte('H');
    m_host.SetBinaryDataExpected(false);
    m_host.ClearUnexpectedData();
    // The page that brought the carried beginning was already counted and comes again; without
    // this m_received would reach m_announced too early.
    if (m_carryLength > 0 && m_received > 0)
        --m_received;
    m_carryLength = 0;
    SetTimer(kQuietTimer, kQuietMs);
}

void SnfDownloadSession::UpdateRowProgress() {
    if (m_currentRow < 0 || !InRange())
        return;
    SnfDownloadItem& item = m_items[static_cast<size_t>(m_currentRow)];
    item.pagesDone = m_firstUnit + m_written;
    m_host.ItemProgressChanged(static_cast<size_t>(m_currentRow));
}

void SnfDownloadSession::OnTimerTick(int id) {
    // Makes each timer one-shot. It must come before the switch, since the quiet case sets the
    // same timer again.
    KillTimer(id);
    switch (id) {
        case kAckTimer:
            CancelDownload(SnfCancelReason::CommandTimeout);
            break;
        case kCancelTimer:
            Log(kCancelNotConfirmed);
            m_active = false;
            FinishDownload(false);
            break;
        case kDataTimer:
            CancelDownload(SnfCancelReason::DataTimeout);
            break;
        case kQuietTimer:
            // Old pages were still arriving, so another quiet period is waited out; otherwise
            // their bytes could be taken for the start of the repeated ones.
            if (m_host.HasUnexpectedData()) {
                m_host.ClearUnexpectedData();
                SetTimer(kQuietTimer, kQuietMs);
                break;
            }
            // Switched on before the count goes out, so the first bytes of the answer are not
            // dropped.
            m_host.SetBinaryDataExpected(true);
            UpdateRowProgress();
            ++m_badPageRetries;
            SetTimer(kDataTimer, kDataMs);
            // Low byte first, counted from the start of the current request: 300 units go out as
            // 2C 01 00 00.
            for (int shift = 0; shift < 32; shift += 8)
                m_host.SendByte(static_cast<uint8_t>((m_written >> shift) & 0xFF));
            break;
        default:
            break;
    }
}

void SnfDownloadSession::Log(const std::string& text) { m_host.AppendToCommsLog(text); }

void SnfDownloadSession::SetTimer(int id, uint32_t ms) { platform::GetClock().SetTimer(this, id, ms); }

void SnfDownloadSession::KillTimer(int id) { platform::GetClock().KillTimer(this, id); }

}  // namespace snf
