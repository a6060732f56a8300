#pragma once
// What the PX1 unit's window runs: its command queue (one line pending, an
// 8-second reply time-out on timer 3, five sends of a line), the read,
// write, format and clock sequences, the advanced settings' send and PIN
// reset, the reply dispatch, the ".set" files and the offline mode. It
// holds the settings; the window shows them in its controls.
//
// A sequence runs from start to end: a write, format, clock line or
// advanced send asked for while one runs is refused with a message, so
// that no answered line is sent again and no line waits behind a stale
// position. Lines of a loaded settings file never advance the queue.
#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include "common/DateTime.h"
#include "integrations/LineQueueRunner.h"
#include "storeforward/px1/PX1Dialect.h"
#include "storeforward/px1/PX1Settings.h"

namespace px1 {

enum PX1DialogMode : int { PX1Offline = 0, PX1Connected = 1 };

class PX1SessionHost {
public:
    virtual ~PX1SessionHost() = default;
    // Out to the unit, without the main window's reply timer.
    virtual void SendToDevice(const std::string& line) = 0;
    // " " + string + CR LF in the communications log.
    virtual void LogStringId(int id) = 0;
    virtual void ResumePolling() = 0;
    // False when the user-rights lock refuses a bit of mask.
    virtual bool IsActionAllowed(uint32_t mask) = 0;
    // The main window opens the link again 4 s from now (offline work ends).
    virtual void ScheduleReconnect() = 0;

    // The progress window.
    virtual void ShowProgress(int textStringId, int total) = 0;
    virtual void SetProgressPos(int pos) = 0;
    virtual void HideProgress() = 0;
    virtual bool IsProgressCancelled() = 0;
    virtual void ClearProgressCancelled() = 0;

    // A read has ended, or offline work starts: the window shows itself.
    virtual void ShowWindow() = 0;
    // The controls into the settings (the advanced values are no controls'),
    // and the settings into the controls.
    virtual void PullSettings(PX1Settings& settings) = 0;
    virtual void PushSettings(const PX1Settings& settings) = 0;
    // Write, format and the clock command are offered in mode 1 only.
    virtual void OnModeChanged(int /*mode*/) {}
};

class PX1Session : private integrations::LineQueueHost {
public:
    static constexpr int kReplyTimerId = 3;
    static constexpr uint32_t kReplyTimeoutMs = 8000;
    static constexpr int kMaxSends = 5;
    // What follows the end of a sequence: the window is shown after a read.
    enum EndAction : int { EndShowWindow = 0, EndLeaveWindow = 2 };

    explicit PX1Session(PX1SessionHost& host);
    ~PX1Session() override;

    // 1 connected (write, format, clock offered), 0 offline; any other value
    // is only kept.
    void SetMode(int mode);
    int GetMode() const { return m_mode; }

    // Mode 1: the query sequence (without the network queries when the lock
    // refuses network settings); a sequence still running is dropped first.
    // Mode 0: the queue is emptied, polling resumes and the window shows.
    void ReadDevice();
    // The write button: the controls' settings, checked and free of timer
    // clashes, go out as GEN, MOV, VLT, TGR 0, TGR 1, TMR 0-4. True when the
    // sequence started.
    bool WriteSettings();
    // The format button (erase right).
    bool FormatUnit();
    // The clock command with the adjust-time dialog's choice: 0 date only,
    // 1 time only, 2 both, 3 the computer's clock; value as chosen (for 3
    // the computer's time read after the dialog closed).
    bool SyncTime(int choice, const DateTime& value);
    // The advanced settings' send: the values become the window's and go out
    // as FTP, PPP, SEGSIZE, VLT, NOT.
    bool SendAdvanced(const PX1AdvancedValues& values);
    // The PIN reset: "$KSC,PWD,<pin>,<pin>".
    bool ResetPin(const std::string& pin);

    // A received line (leading blanks already removed). 1 for a line of the
    // unit's talkers ("$??S?", at least three fields), 0 for anything else
    // (the main window then re-arms its ping).
    int ParseReply(const std::string& line);

    // Ends the running sequence without a word: progress hidden, timer 3
    // off, queue emptied.
    void StopActivity();
    // The window was hidden: the activity stops and the ping resumes; after
    // offline work the link is opened again.
    void OnHidden();
    // Every timer off and the queue dropped without a word to the host: the
    // window is going.
    void Detach();

    // The defaults button: every box cleared, each row on todayUtc.
    void ResetToDefaults(const DateTime& todayUtc);
    // The enabling rules over the controls' state; a checked upload box
    // checks its notify box, which goes back into the controls.
    PX1ControlStates UpdateControls(bool fromControls);

    // The ".set" files, through the file choosers.
    bool SaveSettingsFile();
    bool LoadSettingsFile();

    const PX1Settings& Settings() const { return m_settings; }
    const PX1AdvancedValues& AdvancedValues() const { return m_settings.advanced; }
    void SetAdvancedValues(const PX1AdvancedValues& values) { m_settings.advanced = values; }
    // Lines queued or a sequence running: the main window does not ping.
    bool IsSequenceActive() const { return m_queue.HasLines() || m_queue.IsRunning(); }
    const integrations::LineQueueRunner& Queue() const { return m_queue; }
    int EndActionOfSequence() const { return m_endAction; }

    // Calendar seconds of now, for the clash check; the system clock unless
    // a test sets another source.
    void SetNowSource(std::function<int64_t()> now) { m_now = std::move(now); }

private:
    // LineQueueHost
    void SendQueuedLine(const std::string& line) override;
    void LogStringId(int id) override;
    bool IsCancelRequested() override;
    void ClearCancelRequest() override;
    void OnQueueProgress(int done, int total) override;
    void OnQueueFinished(bool cancelled) override;

    // Refuses (with a message) while a sequence runs.
    bool IdleOrTell();
    bool LinesOrTell(const PX1Lines& lines);
    void StartSequence(std::vector<std::string> lines);
    bool ClashCheckPasses();
    void ShowFileError(int titleId, int messageId, int cause);
    void Tell(const std::string& text);

    PX1SessionHost& m_host;
    PX1Settings m_settings = PX1Settings::Initial();
    integrations::LineQueueRunner m_queue;
    int m_mode = PX1Connected;
    int m_endAction = EndLeaveWindow;
    std::function<int64_t()> m_now;
};

// Whether a reply answers a queued PX1 line: the talker and keyword rule of
// the device queues, and the unit's "PWD" answer to the PIN reset (whose
// line has a single comma after its talker).
bool PX1QueueMatch(const std::string& pending, const std::string& reply);

}  // namespace px1
