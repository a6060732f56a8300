#pragma once
// The recorder family's session: the identification chain (PONG, session
// start, version, listing, type, flash, free memory, clock, then the HOLD
// poll or the VOX query), the recording listing, the small recorder
// commands and their replies, and the recorder's page transfers (download
// and preview). It runs on the link session; the main window is its host.
#include <cstdint>
#include <string>

#include "controls/RecordingEntry.h"
#include "platform/Clock.h"
#include "recorder/app/LinkSession.h"
#include "recorder/transfer/DownloadEngine.h"
#include "recorder/transfer/PreviewTransfer.h"

namespace recorder {

// What the recorder session needs of the main window.
class RecorderSessionHost {
public:
    virtual ~RecorderSessionHost() = default;
    // The recording list.
    virtual void ClearRecordingList() = 0;
    // The row's index; -1 when the list refused it.
    virtual int AddRecordingRow(const RecordingEntry& entry) = 0;
    virtual void SetRowDownloadProgress(int row, int64_t pages) = 0;
    virtual void SetRowSelected(int row, bool selected) = 0;
    virtual int RecordingRowCount() = 0;
    // The listing has ended: the first selected row gets the focus, or the
    // summary counts the rows.
    virtual void OnListingComplete() = 0;
    virtual void FocusRecordingList() = 0;
    virtual void ShowRecorderId(const std::string& id) = 0;
    // The file prefix as the user has it now.
    virtual std::string FilePrefix() = 0;
    // Menus.
    virtual void SetV2UMenus(bool isV2U) = 0;
    virtual void ShowVoxState(bool on) = 0;
    virtual void ShowLedMode(int mode) = 0;
    virtual void SetExtendedFirmware(bool on) = 0;
    virtual void LoadDeviceProfiles() = 0;
    // The recorder's clock is more than a minute off (or unreadable).
    virtual void ShowClockWarning() = 0;
};

// The recorder's kinds for the reply tables' type texts.
bool IsRecorderKind(int kind);

class RecorderSession : public platform::TimerHost, public BlockTransfer {
public:
    RecorderSession(LinkSession& link, RecorderSessionHost& host, DownloadHost& downloadHost, PreviewHost& previewHost);
    ~RecorderSession() override;
    RecorderSession(const RecorderSession&) = delete;
    RecorderSession& operator=(const RecorderSession&) = delete;

    void RunReplyHandler(int handler, int arg);
    void OnTimerTick(int id) override;
    // Back to the unconnected state (the link session's reset).
    void ResetSession();
    // The kind named by a PONG or by another family's identification: a
    // kind other than the V2U leaves the V2U mode.
    void OnKindShown(int kind);
    // A unit that establishes no recorder session (the store-and-forward
    // receiver) was identified.
    void OnOtherUnitIdentified();
    // A write failed during a download: keep what is needed to resume.
    void MarkDownloadInterrupted();

    // --- Identification ---
    void OnPong();
    void BeginSession();
    void OnVersionReply();
    void RequestType();
    void OnTypeReply();
    void RequestFlash();
    void OnFlashReply();
    void RequestFree();
    void OnFreeReply();
    void RequestTime();
    void OnTimeReply();
    void OnVoxReply();
    void OnVoxRefused();
    void SetV2UMode(bool isV2U, int16_t subType);

    // --- Listing ---
    void ListRecordings();
    void OnListAck();
    void OnListEntry();
    // The pages of a recording on disk under the current names.
    int64_t DownloadedPages(uint32_t number) const;

    // --- Small commands ---
    void OnRecordOn();
    void OnRecordOff();
    void OnRecordReply(bool on);
    void OnRecordOffReply();
    void OnBusyReply();
    void OnLedMode(int mode);
    void OnLedReply();
    // A "$V2,NAK,HOLD" and the end of the hold poll's wait both pass false.
    void OnHoldReply(bool acknowledged);
    // Replies that belong to the recorder's own dialogs.
    void OnPasswordChallenge();
    void OnPasswordReply(bool accepted);
    void OnTimerModeOn();
    void OnTimerModeOff();
    void OnTimerProgramReply(int step);
    void OnCheckReply();
    void OnFormatReply();
    void OnBadBlockReply(int part);
    void OnTestModeReply(bool accepted);

    // --- Transfers ---
    DownloadEngine& Download() { return m_Download; }
    const DownloadEngine& Download() const { return m_Download; }
    PreviewTransfer& Preview() { return m_Preview; }
    const PreviewTransfer& Preview() const { return m_Preview; }
    // The block pull of both; it owns the receive mode.
    BlockPull& Pull() { return m_Pull; }
    bool IsLineMode() const override { return m_Pull.IsLineMode(); }
    bool OnBlockBytes(const uint8_t* data, size_t length) override { return m_Pull.TakeBlockBytes(data, length); }
    void ResetToLineMode() override;
    uint16_t ReceiveMode() const { return m_Pull.Mode(); }
    void SetReceiveMode(uint16_t mode) { m_Pull.SetMode(mode); }
    bool IsDownloadRunning() const { return m_DownloadRunning; }
    void SetDownloadRunning(bool on) { m_DownloadRunning = on; }
    bool IsPreviewRunning() const { return m_PreviewRunning; }
    void SetPreviewRunning(bool on) { m_PreviewRunning = on; }
    // The link failed under a transfer (of a pull byte when rawByte).
    void OnLinkLost(bool rawByte);
    // Recording, downloading or a transfer running.
    bool IsBusy() const { return m_Recording || m_DownloadRunning || m_PreviewRunning; }
    // A transfer is still sending its cancel bytes.
    bool CancelInProgress() const { return m_Pull.CancelTries() > 0; }

    // --- State ---
    bool RecorderIdentified() const { return m_RecorderIdentified; }
    bool RecorderLocked() const { return m_RecorderLocked; }
    bool TestMode() const { return m_TestMode; }
    bool ChainComplete() const { return m_ChainComplete; }
    bool Recording() const { return m_Recording; }
    bool VoxSupported() const { return m_VoxSupported; }
    bool VoxQueryPending() const { return m_VoxQueryPending; }
    int64_t FreePages() const { return m_FreePages; }
    uint32_t TotalEraseBlocks() const { return m_TotalEraseBlocks; }
    const std::string& FirmwareText() const { return m_FirmwareText; }
    const std::string& MemoryText() const { return m_MemoryText; }
    // The connected recorder's id as shown in control 1145, safe for file names.
    const std::string& RecorderId() const { return m_RecorderId; }
    int RecorderFamily() const { return m_RecorderFamily; }
    int16_t V2USubType() const { return m_V2USubType; }
    // A V2+ takes other speeds on the QuickUSB-based cable.
    bool IsV2Plus() const;
    // What the type reply says the recorder records with.
    struct Format {
        std::string profileName;  // V2U recorders name a profile
        int32_t sampleRate = 0;
        int bits = 0, channels = 0, gain = 0;
    };
    const Format& RecorderFormat() const { return m_RecorderFormat; }

private:
    void OnListEnd();
    void SendVoxQuery();
    int32_t ReplyTimeout(int which) const;

    LinkSession& m_Link;
    RecorderSessionHost& m_Host;

    BlockPull m_Pull;
    bool m_DownloadRunning = false;
    bool m_PreviewRunning = false;
    DownloadEngine m_Download;
    PreviewTransfer m_Preview;

    bool m_RecorderIdentified = false;
    bool m_RecorderLocked = false;
    bool m_TestMode = false;
    bool m_ChainComplete = false;
    bool m_Recording = false;
    bool m_ClockCheckDue = false;
    bool m_VoxQueryPending = false;
    bool m_VoxSupported = false;
    bool m_HandlingFirstPong = false;
    int64_t m_FreePages = 0;
    uint32_t m_TotalEraseBlocks = 0;
    std::string m_FirmwareText;  // the version reply from its 12th character
    std::string m_MemoryText;    // shown by the memory information box
    std::string m_RecorderId;
    int m_RecorderFamily = 0;
    int16_t m_V2USubType = 0;
    Format m_RecorderFormat;
};

}  // namespace recorder
