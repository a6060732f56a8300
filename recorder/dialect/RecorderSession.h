#pragma once
// The recorder family's session: the identification chain (PONG, session
// start, version, listing, type, flash, free memory, clock, then the HOLD
// poll or the VOX query), the recording listing, the small recorder
// commands and their replies, and the recorder's page transfers (download
// and preview). It runs on the link session; the main window is its host.
#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "common/DateTime.h"
#include "controls/RecordingEntry.h"
#include "platform/Clock.h"
#include "recorder/app/LinkSession.h"
#include "recorder/dialect/FormatProgress.h"
#include "recorder/dialect/TimerProgramme.h"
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

    // --- Clock, VOX, erase and format, test mode ---
    // The session calls those that open or change a window once the reply
    // handler has returned.
    // The recorder's clock (invalid when unreadable) is more than a minute
    // off; clockSetAllowed: the user may set it.
    virtual void ShowClockWarning(const DateTime& recorderClock, bool clockSetAllowed) = 0;
    // The clock dialog shows this reading of the recorder's clock.
    virtual void ShowClockDialog(const DateTime& recorderClock) = 0;
    virtual bool IsClockDialogShown() = 0;
    // Runs the VOX dialog from these values; true on OK, with the values chosen.
    virtual bool RunVoxDialog(int& level, int& durationSeconds) = 0;
    virtual void ShowEraseNotice(const std::string& text) = 0;
    virtual void CloseEraseNotice() = 0;
    // A new progress window (an older one goes) naming the recorder.
    virtual void ShowFormatProgress(const std::string& recorderId) = 0;
    // Changes the progress window, if one is shown.
    virtual void UpdateFormatProgress(const FormatProgressView& view) = 0;
    virtual void CloseFormatProgress() = 0;
    virtual void Beep() = 0;
    virtual void ShowTestModeNotice() = 0;
    // The warning before a low-level format; true on OK. Runs from the menu
    // command, not from a reply.
    virtual bool ConfirmLowLevelFormat() = 0;
    // A conversion or an enhancement runs.
    virtual bool IsConversionRunning() = 0;

    // --- Profiles, PIN and timer programme ---
    // The settings reply for the profile list: the values, or a V2U's profile name.
    virtual void SelectProfileForSettings(int32_t rate, int bits, int channels, int gain) = 0;
    virtual void SelectProfileByName(const std::string& name) = 0;
    // The free memory is known: the remaining recording time.
    virtual void ShowProfileCapacity() = 0;
    // Windows and messages open once the reply handler has returned.
    virtual void ShowPinEntry() = 0;
    virtual void ShowMessageLater(const std::string& text, unsigned style) = 0;
    // The probe's answer: asks for the new PIN; defaultPinStands when the
    // recorder still has the default PIN.
    virtual void AskForNewPin(bool defaultPinStands) = 0;
    // The programme listing begins (the schedule dialog is made on first
    // use and emptied); false when there is no dialog.
    virtual bool BeginTimerProgramme() = 0;
    // A listed slot (a row added, or updated when it exists) or an
    // acknowledged one (only an existing row is updated).
    virtual void ShowTimerSlot(const TimerSlot& slot, bool acknowledged) = 0;
    // The recorder's clock for the schedule dialog, which then shows.
    virtual void ShowTimerProgramme(const DateTime& recorderClock) = 0;
    // The recorder is in timer mode: the timer-mode options show.
    virtual void ShowTimerModeOptions() = 0;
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

    // --- Clock, VOX, erase and format, bad blocks, test mode ---
    // Menu 32777: reads the clock for the clock dialog.
    void OnRecorderClock();
    // Every valid clock reading reaches the clock dialog, or the schedule
    // dialog that asked for it, through here.
    void OnDeviceTime(const DateTime& recorderClock);
    // Sets the recorder's clock; false (with a message) for a moment it
    // cannot be set to, or when the line could not be sent.
    bool SetRecorderClock(const DateTime& when);
    // Writes Options/IgnoreRTC and keeps the copy.
    void SetIgnoreRTC(int value);
    // Menus 32821 and 32822; the dialog's OK sends SendVoxOn.
    void OnVoxOn();
    void OnVoxOff();
    void SendVoxOn(uint32_t durationSeconds, uint32_t level);
    // Button 1002 and menu 32809; menu 32787; menu 32783.
    void OnErase();
    void OnLowLevelFormat();
    void OnBadBlockReport();
    // After a download: the report is logged, not shown.
    void SendBadBlockQueryAfterDownload();
    // Menu 32815.
    void OnLeaveTestMode();
    // Every row of the recording list is on disk in full.
    bool AllRecordingsDownloaded() const;
    bool EraseRunning() const { return m_EraseRunning; }
    // 0 none, 1 asked by the user, 2 asked after a download.
    int BadBlockMode() const { return m_BadBlockMode; }
    bool ClockDialogRequested() const { return m_ClockDialogRequested; }
    bool VoxEnableRequested() const { return m_VoxEnableRequested; }
    // --- PIN (RecorderSessionPin.cpp) ---
    // Menu 32779: asks the recorder whether it still has the default PIN.
    void OnChangePin();
    // The PIN typed for the last challenge: its response is sent (never the
    // PIN); false when the challenge or the PIN cannot give one.
    bool SendPinResponse(std::string pin);
    // The change asked for after the probe.
    void SendPinChange(std::string oldPin, std::string newPin);
    const std::string& DefaultPin() const { return m_Link.Settings().defaultPin; }
    bool PinChangeRequested() const { return m_PinChangeRequested; }
    const std::string& ChallengeId() const { return m_ChallengeId; }
    const std::string& ChallengeIndex() const { return m_ChallengeIndex; }

    // --- Timer programme and timer mode (RecorderSessionTimer.cpp) ---
    // Menu 32785.
    void OnReadTimerProgram();
    // The schedule dialog's OK: every row, then timer mode, each line after
    // the previous one's acknowledgement.
    void WriteTimerProgramme(const std::vector<TimerSlot>& rows);
    // Clear All: one clearing line per slot, paced the same way.
    void ClearTimerSlots(const std::vector<unsigned>& slots);
    // Programme lines are queued or wait for their acknowledgement.
    bool TimerLinesPending() const;
    // The timer-mode options' OK.
    void LeaveTimerMode();
    void OnTimerProgramRefused();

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
    // Recording, erasing or formatting, downloading or a transfer running.
    bool IsBusy() const { return m_Recording || m_EraseRunning || m_DownloadRunning || m_PreviewRunning; }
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
    // The identification chain still owes the check of the recorder's clock.
    bool ClockCheckDue() const { return m_ClockCheckDue; }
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
    // A V2U has no device profiles: the user-rights dialog leaves their right out.
    bool ProfilesUsable() const;
    // What the type reply says the recorder records with.
    struct Format {
        std::string profileName;  // V2U recorders name a profile
        int32_t sampleRate = 0;
        int bits = 0, channels = 0, gain = 0;
    };
    const Format& RecorderFormat() const { return m_RecorderFormat; }

private:
    void OnListEnd();
    // PIN and timer programme state back to the unconnected state.
    void ResetRecorderDialogs();
    void OnPinProbeTimeout();
    void SendNextTimerLine();
    void LogTimerLine(const std::string& line);
    void DropTimerLines();
    void OnTimerLineTimeout();
    void OnProgrammeClockTimeout();
    // The schedule dialog asked for the clock: shows it with this reply.
    void TakeClockForTimerProgramme(const std::optional<DateTime>& clock);
    void SendVoxQuery();
    int32_t ReplyTimeout(int which) const;
    // Runs fn once the current handler has returned, unless the session
    // has been reset or destroyed meanwhile.
    void Later(std::function<void()> fn);
    // An erase or format refused (with a message) while something runs.
    bool RefuseMaintenanceWhileBusy();

    LinkSession& m_Link;
    RecorderSessionHost& m_Host;
    DownloadHost& m_DownloadHost;
    std::shared_ptr<int> m_Alive = std::make_shared<int>(0);
    uint32_t m_Generation = 0;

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

    bool m_EraseRunning = false;
    int m_BadBlockMode = 0;
    bool m_ClockDialogRequested = false;
    bool m_VoxEnableRequested = false;
    FormatProgress m_FormatProgress;
    // PIN and timer programme.
    std::string m_ChallengeId;
    std::string m_ChallengeIndex;
    bool m_ChallengeRefused = false;  // told once until a challenge can be answered
    bool m_PinChangeRequested = false;
    bool m_TimerListing = false;      // a programme listing began (the schedule dialog exists)
    int m_TimerSlotsRefused = 0;      // slot lines of this listing that could not be shown
    bool m_TimerDialogRequested = false;
    bool m_TimerLineSent = false;  // a programme line waits for its acknowledgement
    std::optional<TimerSlot> m_AwaitedSlot;  // the slot it sets (none for timer mode)
    bool m_TimerLinesLogged = false;  // the lines are the programme written, not a Clear All
};

}  // namespace recorder
