#pragma once
// The W2 Plus receiver's window logic while it is shown: a queue of lines
// pumped one per 100 ms, the signal poll, a 9600 ms watchdog that marks
// the link lost, the search animation while it is lost, and the replies of
// the receiver and its second unit. No line is resent: the next show, the
// next recovery of the link or the user's Apply makes a lost one good.
#include <cstdint>
#include <deque>
#include <string>

#include "integrations/w2plus/W2PlusDialect.h"
#include "platform/Clock.h"

namespace integrations {

struct W2PlusValues {
    int channel = 1;     // 1..6, the spin control
    std::string channelText = "1";  // the edit beside it, as typed
    int lnaRadio = -1;   // 0 on, 1 off
    int ledRadio = -1;   // 0 on, 1 off
    int toneRadio = -1;  // 0 first tone on, 1 second tone on, 2 both off
    int signalBar = 0;   // 0..100
    int signalIcon = 0;
    bool channelEnabled = false;  // the channel edit, its label and spin
    bool othersEnabled = false;   // everything else that talks to the receiver
};

class W2PlusView {
public:
    virtual ~W2PlusView() = default;
    virtual void TakeControls() = 0;
    virtual void RefreshControls() = 0;
};

class W2PlusHost {
public:
    virtual ~W2PlusHost() = default;
    virtual bool SendCommand(const std::string& line, bool armReplyTimer) = 0;
    virtual void ResumePolling() = 0;
};

class W2PlusSession : public platform::TimerHost {
public:
    static constexpr int kPumpTimer = 1;
    static constexpr int kWatchdogTimer = 2;
    static constexpr int kAnimationTimer = 3;
    static constexpr int kPollTimer = 4;
    static constexpr uint32_t kPumpMs = 100;
    static constexpr uint32_t kWatchdogMs = 9600;
    static constexpr uint32_t kAnimationMs = 1000;
    static constexpr uint32_t kPollMs = 1600;
    static constexpr uint32_t kLostPollMs = 5200;

    explicit W2PlusSession(W2PlusHost& host);

    void SetView(W2PlusView* view) { m_view = view; }
    // When the window is made: reset, and the two version queries queued.
    void Init();
    void OnShowWindow(bool shown);
    // The integration base's stop: timers, queue and controls back to the start.
    void StopActivity();
    // Apply: false (and a message) when the channel is not 1..6.
    bool OnApply();
    // A line cut to begin at its talker. True when it was the receiver's.
    bool ParseReply(const std::string& line);

    const W2PlusValues& Values() const { return m_values; }
    W2PlusValues& Values() { return m_values; }
    bool LinkLost() const { return m_linkLost; }
    int Level() const { return m_level; }
    size_t QueueSize() const { return m_queue.size(); }
    bool IsShown() const { return m_shown; }

    void OnTimerTick(int id) override;

private:
    void ResetState();
    void SetSignalIcon(int level);
    void EnableControls(bool linkLost, int level);
    void QueueStateQueries();
    void ApplyChannelReport(const w2plus::W2Reply& reply);
    void Refresh();

    W2PlusHost& m_host;
    W2PlusView* m_view = nullptr;
    W2PlusValues m_values;
    std::deque<std::string> m_queue;
    bool m_linkLost = true;
    int m_level = -2;
    bool m_shown = false;
    bool m_pollArmed = false;
    int m_animationStep = 1;
};

}  // namespace integrations
