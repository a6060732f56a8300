#pragma once
// The receiver's downloads: the list of recordings it holds, resume counts
// from the segment files on disk, erase, and the paged download of one
// recording at a time into an IX2 segment file.
//
// A download asks for ranges of 528-byte units with "$KSC,,DNL" and takes
// the answer as raw 4224-byte pages on the link's data channel. A new
// download fetches the three index units first (the last unit, the first,
// the last again), then the whole recording; a recording with units on disk
// goes on after them. Every page's units are placed by the page's own record
// index and end, checked against its valid range and against the units
// already taken; a page that fails the check is asked for again like a page
// with an uncorrectable spare record. A range counts as complete only with
// all its units on disk; otherwise the rest is asked for again, within the
// same limit of attempts as the receiver's cancels.
//
// The downloads page (a window) shows the rows and forwards the Download
// and Erase buttons; everything else runs here, on the platform clock.
#include <array>
#include <cstdint>
#include <string>
#include <vector>

#include "platform/Clock.h"
#include "recordings/Ix2File.h"
#include "storeforward/receiver/SnfData.h"
#include "storeforward/receiver/SnfDialect.h"

namespace snf {

// What the downloads page needs of the main window and of itself.
class SnfDownloadHost {
public:
    virtual ~SnfDownloadHost() = default;
    // A command line, sent at once (the control window's SendLine).
    virtual bool SendLine(const std::string& line) = 0;
    virtual bool SendByte(uint8_t byte) = 0;
    virtual void SetLinkDataReadSize(int bytes) = 0;
    // While set, data-channel bytes reach OnData; otherwise the main window
    // drops them and notes that unexpected data came.
    virtual void SetBinaryDataExpected(bool expected) = 0;
    virtual bool HasUnexpectedData() = 0;
    virtual void ClearUnexpectedData() = 0;
    virtual void EnableLinkSerialPolling(bool enable) = 0;
    virtual std::string GetDownloadFolder() = 0;
    virtual std::string GetFilePrefix() = 0;
    // The player lets go of any file before one is written.
    virtual void ClosePlayback() = 0;
    virtual void OpenDownloadedRecording(const std::string& name, uint32_t number) = 0;
    virtual void AppendToCommsLog(const std::string& text) = 0;

    // The page's own rows.
    virtual void ItemsChanged() = 0;
    virtual void ItemProgressChanged(size_t row) = 0;
    // The Download button is released; complete: the row is deselected.
    virtual void DownloadEnded(size_t row, bool complete) = 0;
};

// SnfDownloadItem: one row of the listing.
struct SnfDownloadItem {
    std::string name;  // the receiver's name, kept whole
    int64_t number = 0;
    int64_t pagesDone = 0;  // units of the recording on disk
    int64_t length = 0;     // units of the recording

    // pagesDone x 100 / length, 0 for an empty recording.
    int64_t Percent() const { return length > 0 ? pagesDone * 100 / length : 0; }
};

enum class SnfDownloadState { None, LastRecordFirst, FirstRecord, LastRecordAgain, ResumeRange, WholeRange };

enum class SnfCancelReason { DataTimeout = 1, CommandTimeout = 2, User = 3, BadAcknowledgement = 4 };

class SnfDownloadSession : public platform::TimerHost {
public:
    static constexpr int kAckTimer = 1;       // 3000 ms for the acknowledgement
    static constexpr int kCancelTimer = 2;    // 5000 ms for the receiver to confirm a cancel
    static constexpr int kDataTimer = 3;      // 10000 ms without a page
    static constexpr int kQuietTimer = 4;     // 100 ms of quiet after "H"
    static constexpr uint32_t kAckMs = 3000;
    static constexpr uint32_t kCancelMs = 5000;
    static constexpr uint32_t kDataMs = 10000;
    static constexpr uint32_t kQuietMs = 100;
    static constexpr int kMaxBadPageRetries = 10;
    // Restarts and re-requests of one download; the fifth ends it.
    static constexpr int kMaxAttempts = 5;

    explicit SnfDownloadSession(SnfDownloadHost& host);
    ~SnfDownloadSession() override;

    // Reply handlers (see SnfReplyRouter); each answers nonzero while more
    // is to come.
    int OnLstReply(const Fields& fields, int mode);
    int OnEraseReply(const Fields& fields, int mode);
    int OnDnlReply(const Fields& fields, int mode);
    // Raw data-channel bytes in any chunking.
    bool OnData(const uint8_t* data, size_t count);

    // The Download button pressed on a row: false when nothing started.
    bool StartDownload(size_t row);
    // The Download button released by the user.
    void CancelByUser();
    // The control window stops all activity.
    void StopDownload();
    // Empties the list (a running download is stopped first).
    void ClearPage();
    // Asks whether to erase the receiver's recordings and sends the erase
    // on Yes. Refused (false, nothing asked) while a download runs.
    bool RequestErase();

    const std::vector<SnfDownloadItem>& Items() const { return m_items; }
    int CurrentRow() const { return m_currentRow; }
    // The user wants a download (between its ranges too).
    bool IsActive() const { return m_active; }
    int BusyFlags() const { return m_busy; }
    // Busy flags set or a download wanted.
    bool IsBusy() const { return m_busy != 0 || m_active || m_currentRow >= 0; }
    SnfDownloadState State() const { return m_state; }

    // "<folder>/<prefix>.<name>.<number>.001.ix2", the name made safe.
    std::string SegmentFileNameFor(const SnfDownloadItem& item);
    // Units of the recording in its segment file, 0 when none.
    int64_t UnitsOnDisk(const SnfDownloadItem& item);
    void RefreshResumeCounts();

    void OnTimerTick(int id) override;

private:
    bool StartItem();
    bool SendDnl(int64_t first, int64_t last);
    void RequestRangeEnded();
    void RetryOrGiveUp(bool afterCancel);
    void CancelDownload(SnfCancelReason reason);
    void FinishDownload(bool open);
    void TakePage(const uint8_t* page);
    // False when the page's units cannot be placed: its values point
    // outside its valid data, or it does not continue the units taken.
    // With checkOnly nothing is written.
    bool PlaceUnits(const CSnfData& page, bool checkOnly);
    bool WriteUnit(const uint8_t* unit);
    void AskAgain();
    void UpdateRowProgress();
    void Log(const std::string& text);
    void SetTimer(int id, uint32_t ms);
    void KillTimer(int id);
    bool InRange() const {
        return m_state == SnfDownloadState::ResumeRange || m_state == SnfDownloadState::WholeRange;
    }

    SnfDownloadHost& m_host;
    std::vector<SnfDownloadItem> m_items;
    int m_currentRow = -1;
    bool m_active = false;
    int m_busy = 0;
    SnfDownloadState m_state = SnfDownloadState::None;
    int m_attempts = 0;
    int m_badPageRetries = 0;

    // The current request.
    int64_t m_firstUnit = 0;
    int64_t m_requested = 0;
    int64_t m_announced = 0;
    int64_t m_received = 0;
    int64_t m_written = 0;  // units written for this request
    bool m_gotUnit = false;
    uint16_t m_pageCounter = 0;

    std::array<uint8_t, kSnfUnitSize> m_carry{};
    size_t m_carryLength = 0;
    std::vector<uint8_t> m_pending;  // the start of a page that continues in the next read
    bool m_writeFailed = false;

    recordings::Ix2SegmentWriter m_file;
};

}  // namespace snf
