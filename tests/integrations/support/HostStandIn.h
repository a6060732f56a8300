#pragma once
// Plays the main window's part for a device family's session in tests: its
// services (send a line with or without the reply timer, send a byte, the
// transmitter queue, the log, resume polling) over a simulated device, in
// process or on a pseudo-terminal, and its receive path (raw text to the
// family's hook, lines cut at CR with leading blanks dropped, each handed to
// the family's router). A line sent purges the link first. Every sent and
// received line is logged as the main window logs it, through the family's
// mask for secrets, and can go to a real communications log file.
#include <cstdint>
#include <deque>
#include <functional>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "platform/Clock.h"
#include "platform/SerialPort.h"
#include "tests/sim/SimulatedDevice.h"

class CommsLogFile;

namespace testsupport {

class HostStandIn : public platform::TimerHost {
public:
    static constexpr int kReplyTimerId = 11;
    static constexpr uint32_t kReplyTimeoutMs = 1000;

    struct Routing {
        // Received text before line assembly (the DX10's wake-up echo).
        std::function<void(const std::string& text)> raw;
        // A received line, without CR; returns the parser's result.
        std::function<int(const std::string& line)> line;
        // The reply timer ran out.
        std::function<void()> replyTimeout;
        // A line as the log shows it.
        std::function<std::string(std::string_view line)> mask;
    };

    // In process: the device is fed and read directly.
    explicit HostStandIn(sim::SimulatedDevice& device);
    // On a pseudo-terminal: the device path a PtyDeviceRunner serves.
    explicit HostStandIn(const std::string& devicePath);
    ~HostStandIn() override;

    bool IsOpen() const;
    void SetRouting(Routing routing) { m_routing = std::move(routing); }
    // Writes the log to the daily file in folder as the program does.
    void LogToFile(const std::string& folder);
    std::string LogFilePath() const;

    // Finds the unit as the main window does: PING, the PONG's type text,
    // then VER; the firmware text is kept. False when it did not answer.
    bool Identify(int limitMs = 5000);
    int DeviceKind() const { return m_deviceKind; }

    // The main window's services.
    bool SendCommand(const std::string& line, bool armReplyTimer);
    bool SendByte(char c);
    void QueueTransmitterLine(const std::string& line) { m_transmitterQueue.push_back(line); }
    void ClearTransmitterQueue() { m_transmitterQueue.clear(); }
    void SendNextTransmitterLine();
    void AppendToCommsLog(const std::string& text);
    void ResumePolling() { ++m_resumes; }
    const std::string& FirmwareVersionText() const { return m_firmware; }

    // Reads what the device sent and dispatches it; true when anything came.
    bool Pump();
    // Pumps; while the link is quiet the virtual clock moves on in steps
    // (timers fire in order, what has arrived is dispatched between them, as
    // received data goes before a timer). Needs a VirtualClock installed.
    bool RunUntil(const std::function<bool()>& pred, uint64_t limitMs, uint64_t stepMs = 10);
    // Lets the device and the clock run for ms.
    void RunFor(uint64_t ms, uint64_t stepMs = 10);

    // Everything written to the device, in order.
    const std::string& Written() const { return m_written; }
    // Each single byte and each line written, with the clock's time.
    struct Write {
        uint64_t atMs;
        std::string bytes;
    };
    const std::vector<Write>& Writes() const { return m_writes; }
    // The lines sent through SendCommand, without CR LF.
    const std::vector<std::string>& SentLines() const { return m_sentLines; }
    std::vector<std::string> SentLinesStartingWith(std::string_view prefix) const;
    void ClearSent();
    const std::vector<std::string>& ReceivedLines() const { return m_receivedLines; }
    const std::string& Log() const { return m_log; }
    int Resumes() const { return m_resumes; }
    size_t TransmitterQueueSize() const { return m_transmitterQueue.size(); }
    bool ReplyTimerArmed();

    void OnTimerTick(int id) override;

private:
    void WriteBytes(const std::string& bytes);
    std::string ReadBytes();
    void Purge();
    void LogText(const std::string& text);
    std::string Masked(std::string_view line) const;

    sim::SimulatedDevice* m_device = nullptr;
    std::unique_ptr<platform::SerialPort> m_port;
    Routing m_routing;
    std::string m_lineBuffer;
    std::deque<std::string> m_transmitterQueue;
    std::string m_written;
    std::vector<Write> m_writes;
    std::vector<std::string> m_sentLines;
    std::vector<std::string> m_receivedLines;
    std::string m_log;
    std::unique_ptr<CommsLogFile> m_logFile;
    std::string m_firmware;
    int m_deviceKind = 0;
    int m_resumes = 0;
    bool m_dispatching = false;
};

// The communications log file's text (UTF-16 read back as UTF-8).
std::string ReadLogFile(const std::string& path);
// Merges language/english/<file> of the source tree into the string table.
bool LoadSourceStrings(const std::string& file);

}  // namespace testsupport
