#pragma once
// The T2 transmitter's read chain and writes. The main window owns the
// exchange: it sends each read query with its reply timer, hands every T2
// answer over (ParseT2Reply) and carries the write lines in its transmitter
// queue, one line per answer. The values live here; the dialog shows them
// and hands the user's changes back (T2View).
#include <cstdint>
#include <string>

#include "integrations/t2/T2Dialect.h"

namespace integrations {

// What the dialog shows: the frequency text in MHz, the radio choices (-1
// none) and the limits in Hz.
struct T2Values {
    std::string frequencyText;
    int powerRadio = -1;      // 0 high, 1 low
    int scramblerRadio = -1;  // 0 on, 1 off
    bool scramblerEnabled = true;
    double secondValue = 0;   // the FRQ answer's second field / 1000
    int64_t lowerHz = t2::kDefaultLowerHz;
    int64_t upperHz = t2::kDefaultUpperHz;
};

class T2View {
public:
    virtual ~T2View() = default;
    // Controls from the values.
    virtual void RefreshControls() = 0;
    // The values from the controls.
    virtual void TakeControls() = 0;
    virtual void ShowDialog() = 0;
    virtual bool IsDialogVisible() const = 0;
    virtual void FocusFrequency() = 0;
    virtual std::string Title() const = 0;
};

// The main window's services the transmitter needs.
class T2Host {
public:
    virtual ~T2Host() = default;
    virtual bool SendCommand(const std::string& line, bool armReplyTimer) = 0;
    virtual void QueueTransmitterLine(const std::string& line) = 0;
    virtual void ClearTransmitterQueue() = 0;
    // Sends the head of the transmitter queue, if any, without the reply timer.
    virtual void SendNextTransmitterLine() = 0;
    // The version text the identification chain stored.
    virtual std::string FirmwareVersionText() const = 0;
    virtual void AppendToCommsLog(const std::string& text) = 0;
    // Made on first use; null when the window could not be made (the host
    // has told the user).
    virtual T2View* CreateTransmitterDialog() = 0;
};

class T2Session {
public:
    explicit T2Session(T2Host& host) : m_host(host) {}

    // The Integrations command: a fresh read of the transmitter.
    void OpenTransmitterSettings();
    // Every T2 answer the dispatcher recognised, with its line. Nonzero when
    // a further line went out.
    int ParseT2Reply(T2ReplyKind kind, const std::string& line);
    // The main window's reply timer ran out: true when a read was running
    // (it ends here).
    bool OnReplyTimeout();
    // The Write button and the Enter key: false when the frequency was
    // refused and nothing was sent.
    bool WriteTransmitter();

    void Reset();
    // A limit of -1 takes its default; a lower limit above the upper one
    // keeps both defaults.
    void SetRange(int64_t lowerHz, int64_t upperHz);
    bool IsFrequencyInRange(const std::string& mhz) const;

    T2Values& Values() { return m_values; }
    const T2Values& Values() const { return m_values; }
    bool ReadRunning() const { return m_reading; }
    T2View* View() const { return m_view; }

private:
    void ReadStep(T2ReplyKind kind, const std::string& line);
    void OnTransmitterReply(T2ReplyKind kind, const std::string& line);
    void ApplyFrequencyFields(const std::string& line);
    void EndRead(bool defaultLimits);
    void RefuseFrequency();
    void LogString(uint32_t id);

    T2Host& m_host;
    T2View* m_view = nullptr;
    T2Values m_values;
    bool m_reading = false;
};

}  // namespace integrations
