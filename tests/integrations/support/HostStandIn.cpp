/*
 * Carries lines between a test and a device, either a simulated device object or a serial port,
 * and hands what comes back to the hooks in m_routing. SendCommand clears old input, writes the
 * line byte by byte and can arm the reply timer. Pump reads, cuts lines at CR, stops that timer
 * and calls the line hook, which may send again. RunUntil alternates Pump with small clock steps,
 * and a reply timer that runs out reaches the replyTimeout hook through OnTimerTick.
 */
#include "tests/integrations/support/HostStandIn.h"

#include <chrono>
#include <cstdlib>
#include <fstream>
#include <iterator>
#include <thread>

#include "common/CommsLogFile.h"
#include "common/TextHelpers.h"
#include "platform/StringTable.h"
#include "platform/VirtualClock.h"
#include "recorder/dialect/RecorderIdentity.h"

namespace testsupport {
namespace {

// Pause after each byte of a line, so the 10 bytes of "$V2,PING\r\n" take 140 ms of the platform
// clock.
constexpr uint32_t kBytePauseMs = 14;

bool Contains(std::string_view text, std::string_view part) { return text.find(part) != std::string_view::npos; }

}  // namespace

HostStandIn::HostStandIn(sim::SimulatedDevice& device) : m_device(&device) {}

// A port that cannot be opened or configured is closed again, so failure shows only as IsOpen()
// returning false.
HostStandIn::HostStandIn(const std::string& devicePath) : m_port(std::make_unique<platform::SerialPort>()) {
    if (m_port->Open(devicePath) != 0 || m_port->Configure(115200) != 0) m_port->Close();
}

// The clock refers to this object as timer host, so its timers must go before the object does.
HostStandIn::~HostStandIn() {
    platform::GetClock().KillAllTimers(this);
    if (m_logFile) m_logFile->Close();
}

bool HostStandIn::IsOpen() const { return m_device || (m_port && m_port->IsOpen()); }

void HostStandIn::LogToFile(const std::string& folder) {
    m_logFile = std::make_unique<CommsLogFile>(this);
    m_logFile->SetFolder(folder);
}

std::string HostStandIn::LogFilePath() const { return m_logFile ? m_logFile->TodaysFileName() : std::string(); }

void HostStandIn::WriteBytes(const std::string& bytes) {
    m_written += bytes;
    if (m_device) {
        m_device->Feed(bytes);
    } else if (m_port && m_port->IsOpen()) {
        m_port->Write(bytes.data(), bytes.size(), 1000);
    }
}

// Drains everything that has arrived, in pieces of up to 4096 bytes, until a read brings nothing.
std::string HostStandIn::ReadBytes() {
    if (m_device) return m_device->TakeOutput();
    std::string out;
    if (!m_port || !m_port->IsOpen()) return out;
    char buf[4096];
    for (;;) {
        const platform::SerialIo io = m_port->Read(buf, sizeof buf, 0);
        if (io.bytes == 0) return out;
        out.append(buf, io.bytes);
    }
}

// Drops the half-received line as well as unread input, so the next reply is not joined to
// leftovers.
void HostStandIn::Purge() {
    m_lineBuffer.clear();
    if (m_device)
        m_device->TakeOutput();
    else if (m_port && m_port->IsOpen())
        m_port->Purge(true, false);
}

std::string HostStandIn::Masked(std::string_view line) const {
    return m_routing.mask ? m_routing.mask(line) : std::string(line);
}

void HostStandIn::LogText(const std::string& text) {
    m_log += text;
    if (m_logFile) m_logFile->WriteLogLine(text);
}

void HostStandIn::AppendToCommsLog(const std::string& text) { LogText(text); }

// Returns false before anything is purged, logged or written if the text holds a CR, LF or NUL
// other than one closing CR LF. That ending is not added when absent. "$T2,TX\r\n" has 8
// characters, so end is 6 and "$T2,TX" is what m_sentLines keeps.
bool HostStandIn::SendCommand(const std::string& line, bool armReplyTimer) {
    const size_t end = line.size() >= 2 && line.ends_with("\r\n") ? line.size() - 2 : line.size();
    // The length 3 is given because the NUL would otherwise end the set of characters after CR LF.
    if (line.substr(0, end).find_first_of(std::string("\r\n\0", 3)) != std::string::npos) return false;
    Purge();
    if (!Contains(line, "PING") && !Contains(line, "PWD")) LogText("<< " + Masked(line));
    m_sentLines.push_back(line.substr(0, end));
    m_writes.push_back({platform::NowMs(), line});
    for (char c : line) {
        WriteBytes(std::string(1, c));
        platform::SleepMs(kBytePauseMs);
    }
    // Armed after the last byte, so the time spent writing the line does not count against the
    // reply.
    if (armReplyTimer)
        platform::GetClock().SetTimer(this, kReplyTimerId, kReplyTimeoutMs);
    return true;
}

// Unlike SendCommand this neither purges nor logs, and the byte appears in Writes() but not in
// SentLines().
bool HostStandIn::SendByte(char c) {
    m_writes.push_back({platform::NowMs(), std::string(1, c)});
    WriteBytes(std::string(1, c));
    return true;
}

// Queued lines go out without the reply timer. The line leaves the queue before it is sent, even
// if SendCommand then refuses it.
void HostStandIn::SendNextTransmitterLine() {
    if (m_transmitterQueue.empty()) return;
    const std::string line = m_transmitterQueue.front();
    m_transmitterQueue.pop_front();
    SendCommand(line, false);
}

bool HostStandIn::Pump() {
    // A hook may run the clock and so come back here. The nested call leaves the input unread for
    // a later Pump, which keeps lines in order.
    if (m_dispatching) return false;
    const std::string text = ReadBytes();
    if (text.empty()) return false;
    m_dispatching = true;
    if (m_routing.raw) m_routing.raw(text);
    m_lineBuffer += text;
    size_t cr;
    while ((cr = m_lineBuffer.find('\r')) != std::string::npos) {
        const std::string line = m_lineBuffer.substr(0, cr);
        const size_t next = m_lineBuffer.find_first_not_of(" \t\r\n\v\f", cr + 1);
        // The line is removed before its hook runs, because a hook that sends a command empties
        // m_lineBuffer through Purge. The loop then finds no further CR and ends.
        m_lineBuffer.erase(0, next == std::string::npos ? m_lineBuffer.size() : next);
        // Stopped before the hook is called, since the hook may send the next query and arm the
        // timer anew.
        platform::GetClock().KillTimer(this, kReplyTimerId);
        m_receivedLines.push_back(line);
        if (!Contains(line, "$V2,PONG")) LogText(">> " + Masked(line) + "\r\n");
        if (m_routing.line) m_routing.line(line);
    }
    m_dispatching = false;
    return true;
}

// The limit counts on the platform clock, with a cap of 30 real seconds besides. The condition is
// tested once more at the end, so one met in the last step still counts.
bool HostStandIn::RunUntil(const std::function<bool()>& pred, uint64_t limitMs, uint64_t stepMs) {
    auto* clock = dynamic_cast<platform::VirtualClock*>(&platform::GetClock());
    const auto realEnd = std::chrono::steady_clock::now() + std::chrono::seconds(30);
    const uint64_t start = platform::NowMs();
    int quiet = 0;
    while (platform::NowMs() - start <= limitMs && std::chrono::steady_clock::now() < realEnd) {
        if (pred()) return true;
        if (Pump()) {
            quiet = 0;
            continue;
        }
        // On a pseudo-terminal a reply takes a moment of real time.
        if (m_port && ++quiet < 4) {
            std::this_thread::sleep_for(std::chrono::milliseconds(3));
            continue;
        }
        quiet = 0;
        if (clock)
            clock->Advance(stepMs, [this] { Pump(); });
        else
            std::this_thread::sleep_for(std::chrono::milliseconds(stepMs));
    }
    return pred();
}

void HostStandIn::RunFor(uint64_t ms, uint64_t stepMs) {
    const uint64_t end = platform::NowMs() + ms;
    // The extra step lets the condition end the run and not the limit: 25 ms in steps of 10 stops
    // at 30, within 35.
    RunUntil([end] { return platform::NowMs() >= end; }, ms + stepMs, stepMs);
}

// Borrows the routing for its own two queries. The hook refers to local strings, so the saved
// routing must be back before returning. The limit holds for each query separately.
bool HostStandIn::Identify(int limitMs) {
    Routing saved = std::move(m_routing);
    m_routing = {};
    std::string pong, version;
    m_routing.line = [&](const std::string& line) {
        if (Contains(line, "$V2,PONG")) pong = line;
        if (Contains(line, "$V2,ACK,VER")) version = line;
        return 0;
    };
    SendCommand("$V2,PING\r\n", false);
    bool ok = RunUntil([&] { return !pong.empty(); }, static_cast<uint64_t>(limitMs));
    if (ok) {
        m_deviceKind = recorder::DeviceKindFromTypeText(GetField(pong, 4));
        SendCommand("$V2,VER\r\n", false);
        ok = RunUntil([&] { return !version.empty(); }, static_cast<uint64_t>(limitMs));
        // "$V2,ACK,VER," is 12 characters long, so "$V2,ACK,VER,T2 1.01 B44" gives "T2 1.01 B44";
        // a reply without text gives an empty version.
        if (ok) m_firmware = version.size() > 12 ? version.substr(12) : std::string();
    }
    m_routing = std::move(saved);
    return ok;
}

std::vector<std::string> HostStandIn::SentLinesStartingWith(std::string_view prefix) const {
    std::vector<std::string> out;
    for (const std::string& l : m_sentLines)
        if (l.starts_with(prefix)) out.push_back(l);
    return out;
}

// Forgets received lines too, but keeps the log and the transmitter queue.
void HostStandIn::ClearSent() {
    m_sentLines.clear();
    m_written.clear();
    m_writes.clear();
    m_receivedLines.clear();
}

bool HostStandIn::ReplyTimerArmed() { return platform::GetClock().IsTimerSet(this, kReplyTimerId); }

void HostStandIn::OnTimerTick(int id) {
    // The log file was given this object as its host, so its ticks arrive here and it is asked
    // first.
    if (m_logFile && m_logFile->OnTimer(id)) return;
    if (id != kReplyTimerId) return;
    platform::GetClock().KillTimer(this, kReplyTimerId);
    if (m_routing.replyTimeout) m_routing.replyTimeout();
}

std::string ReadLogFile(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    const std::string bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    std::string out;
    // Starts after the two bytes of the byte order mark and reads each unit low byte first: 41 00
    // becomes "A", while units from 0x80 up become "?". An unreadable file gives an empty text.
    for (size_t i = 2; i + 1 < bytes.size(); i += 2) {
        const unsigned unit = static_cast<unsigned char>(bytes[i]) | (static_cast<unsigned char>(bytes[i + 1]) << 8);
        out += unit < 0x80 ? static_cast<char>(unit) : '?';
    }
    return out;
}

bool LoadSourceStrings(const std::string& file) {
    const char* root = std::getenv("CORVANE_SOURCE_DIR");
    std::ifstream in(std::string(root ? root : ".") + "/language/english/" + file, std::ios::binary);
    const std::string xml((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    return !xml.empty() && platform::LoadStringTableXml(xml);
}

}  // namespace testsupport
