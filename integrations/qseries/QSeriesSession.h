#pragma once
// The frame both Q-series windows run: reading the unit (after asking its
// GSM module whether it is ready), writing it, the keep-alive probe, the
// reply dispatch, the menu commands and the event download. It holds the
// settings as a form; the window shows the form in its controls.
//
// Timers by id on the platform clock: 1 probe retry (2500 ms, repeating),
// 2 wait after a not-ready answer (1500 ms), 3 the queue's reply time-out
// (5000 ms), 4 keep-alive (60 s, repeating, while shown), 5 end of an event
// download after silence (10 s), 6 time-out of the keep-alive's answer
// (5000 ms).
#include <string>
#include <vector>

#include "common/DateTime.h"
#include "integrations/LineQueueRunner.h"
#include "integrations/qseries/QSeriesDialect.h"
#include "integrations/qseries/QSeriesEventDownload.h"
#include "platform/Clock.h"

namespace qseries {

class QSeriesSessionHost {
public:
    virtual ~QSeriesSessionHost() = default;
    // Out to the unit, without the main window's reply timer.
    virtual void SendToDevice(const std::string& line) = 0;
    // " " + string + CR LF in the communications log.
    virtual void LogStringId(int id) = 0;
    virtual void AppendToCommsLog(const std::string& utf8) = 0;
    virtual void SetReplyEchoSuppressed(bool on) = 0;
    virtual void ResumePolling() = 0;
    // The main window is recording, downloading or transferring.
    virtual bool IsMainWindowBusy() = 0;

    // The progress window.
    virtual void ShowProgress(int textStringId, int total) = 0;
    virtual void SetProgressText(int stringId) = 0;
    virtual void SetProgressPos(int pos) = 0;
    virtual void HideProgress() = 0;
    virtual bool IsProgressCancelled() = 0;
    virtual void ClearProgressCancelled() = 0;

    // A read has ended: the window shows itself.
    virtual void ShowWindow() = 0;
    // The controls into the form, and the form into the controls.
    virtual void PullForm(QSeriesForm& form) = 0;
    virtual void PushForm(const QSeriesForm& form) = 0;
    // The technician must put this control right.
    virtual void FocusControl(int /*controlId*/) {}
    // An event download has ended; events oldest first.
    virtual void OnEventsDownloaded(const std::vector<QSeriesEvent>& /*events*/) {}
};

class QSeriesSession : public platform::TimerHost,
                       private integrations::LineQueueHost,
                       private EventDownloadHost {
public:
    enum Timer : int {
        TimerProbeRetry = 1,
        TimerNotReadyWait = 2,
        TimerAckTimeout = 3,
        TimerKeepAlive = 4,
        TimerEventSilence = 5,
        TimerKeepAliveAnswer = 6,
    };
    enum Mode : int { Reading = 0, Writing = 2 };

    QSeriesSession(Model model, QSeriesSessionHost& host);
    ~QSeriesSession() override;

    Model GetModel() const { return m_model; }
    const QSeriesForm& Form() const { return m_form; }
    QSeriesForm& Form() { return m_form; }

    // Integrations menu: probe the GSM module, then the read set.
    void ReadDevice();
    // The write button: a form that cannot be sent is refused with a
    // message, the Q1 asks first where its output and switch input meet;
    // true when the write set went out.
    bool WriteDevice();
    // A received line without its line end. 1 for the unit's
    // acknowledgements, messages and refusals, and for event records while
    // more are expected; 0 for the rest (the main window resumes polling).
    int ParseReply(const std::string& line);
    // Ends a read or write: timers 1-4 and 6 off, queue dropped, progress
    // window hidden; a sequence cut short is logged. The event download is
    // not touched.
    void StopActivity();
    void OnShown();
    void OnHidden();
    // Every timer off and the queue dropped, without a word to the host:
    // the window is going.
    void Detach();

    // The window's menu.
    void DownloadEvents();
    void ClearEventLog();
    void SetMicMode(int mode);
    void PowerOff();
    // The reset button.
    void ResetToDefaults(const DateTime& today);

    // A read or write is queued or running.
    bool IsSequenceActive() const { return m_queue.HasLines() || m_queue.IsRunning(); }
    int CurrentMode() const { return m_mode; }
    // The main window must not ping (its purge would cut a record) while
    // this holds.
    bool IsEventDownloadRunning() const { return m_events.IsRunning(); }
    const integrations::LineQueueRunner& Queue() const { return m_queue; }
    const QSeriesEventDownload& EventDownload() const { return m_events; }

    void OnTimerTick(int id) override;

private:
    // LineQueueHost
    void SendQueuedLine(const std::string& line) override;
    bool IsCancelRequested() override;
    void ClearCancelRequest() override;
    void OnQueueProgress(int done, int total) override;
    void OnLineSent(const std::string& line) override;
    void OnQueueFinished(bool cancelled) override;
    // EventDownloadHost
    void SendEventCommand(const std::string& line) override;
    void ArmSilenceTimer() override;
    void KillSilenceTimer() override;
    void LogEventText(const std::string& utf8) override;
    void OnBadEventIndex(const std::string& field) override;
    void OnEventsDownloaded(const std::vector<QSeriesEvent>& events) override;
    void SetReplyEchoSuppressed(bool on) override;
    void LogStringId(int id) override;

    void SendProbe();
    void OnGsmAnswer(bool ready);
    // The module answered, or will not: the queued read starts, unless a
    // queue already runs.
    void StartQueueAfterProbe();
    void EndSequenceEarly();
    void KillTimers(std::initializer_list<int> timers);
    void LogCutShort();
    bool Ask(int questionId, unsigned style);

    Model m_model;
    QSeriesSessionHost& m_host;
    QSeriesForm m_form;
    integrations::LineQueueRunner m_queue;
    QSeriesEventDownload m_events;
    int m_mode = Reading;
    uint16_t m_probeRetries = 0;
    int m_notReadyWaits = 0;
};

}  // namespace qseries
