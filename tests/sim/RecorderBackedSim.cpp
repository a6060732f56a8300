/*
 * Splits one stream of host bytes between a device family and the recorder inside it, and joins
 * their output again. Feed() offers a byte to TakeByte() only between lines, gathers the others up
 * to CR, and lets OwnLineStart() and TakeLine() decide who gets the line. The family's state is
 * guarded by m_mutex, which is recursive so that handlers running under it can call public methods
 * that lock it again.
 */
#include "tests/sim/RecorderBackedSim.h"

#include "platform/Clock.h"

namespace sim {
namespace {

constexpr size_t kMaxLine = 4096;

}  // namespace

// The recorder gets its copy of nowMs before the move into m_now. This order holds because
// m_recorder is declared before m_now.
RecorderBackedSim::RecorderBackedSim(RecorderSimConfig recorder, std::function<uint64_t()> nowMs)
    : m_recorder(std::make_unique<RecorderSim>(std::move(recorder), CORVANE_GUARD_TOKEN_TEXT, nowMs)), m_now(std::move(nowMs)) {}

RecorderBackedSim::~RecorderBackedSim() = default;

uint64_t RecorderBackedSim::Now() const { return m_now ? m_now() : platform::NowMs(); }

void RecorderBackedSim::Feed(std::string_view hostBytes) {
    std::string toRecorder;
    {
        std::lock_guard<std::recursive_mutex> lock(m_mutex);
        OnTick(Now());
        for (char c : hostBytes) {
            if (m_line.empty() && TakeByte(c)) continue;
            if (c == '\n') continue;
            if (c != '\r') {
                // Characters beyond kMaxLine are dropped, but the line still ends at its CR.
                if (m_line.size() < kMaxLine) m_line += c;
                continue;
            }
            std::string line;
            line.swap(m_line);
            const size_t start = OwnLineStart(line);
            if (start != std::string::npos) {
                line.erase(0, start);
                m_ownLines.push_back(line);
                m_ownBytes += line + "\r\n";
                if (TakeLine(line)) continue;
                m_ownLines.pop_back();
            }
            toRecorder += line + "\r\n";
        }
    }
    // Outside the lock: the recorder may call its speed listener.
    if (!toRecorder.empty()) m_recorder->Feed(toRecorder);
}

std::string RecorderBackedSim::TakeOutput(size_t max) {
    std::string out = m_recorder->TakeOutput(max);
    std::lock_guard<std::recursive_mutex> lock(m_mutex);
    OnTick(Now());
    // Recorder output goes first and the family's fills the rest: with max 10 and 6 recorder
    // bytes, at most 4 are taken here and the others wait for the next call.
    const size_t n = std::min(max - out.size(), m_output.size());
    out += m_output.substr(0, n);
    m_output.erase(0, n);
    return out;
}

void RecorderBackedSim::Tick() {
    m_recorder->Tick();
    std::lock_guard<std::recursive_mutex> lock(m_mutex);
    OnTick(Now());
}

unsigned RecorderBackedSim::Baud() const { return m_recorder->Baud(); }

void RecorderBackedSim::SetBaudListener(std::function<void(unsigned)> listener) {
    m_recorder->SetBaudListener(std::move(listener));
}

std::vector<std::string> RecorderBackedSim::OwnLines() const {
    std::lock_guard<std::recursive_mutex> lock(m_mutex);
    return m_ownLines;
}

std::string RecorderBackedSim::OwnBytes() const {
    std::lock_guard<std::recursive_mutex> lock(m_mutex);
    return m_ownBytes;
}

void RecorderBackedSim::ClearOwnLines() {
    std::lock_guard<std::recursive_mutex> lock(m_mutex);
    m_ownLines.clear();
    m_ownBytes.clear();
}

void RecorderBackedSim::SendUnsolicited(const std::string& line) {
    std::lock_guard<std::recursive_mutex> lock(m_mutex);
    Reply(line);
}

void RecorderBackedSim::Reply(const std::string& line) { m_output += line + "\r\n"; }

void RecorderBackedSim::SendRaw(const std::string& bytes) { m_output += bytes; }

void RecorderBackedSim::NoteOwnByte(char c) { m_ownBytes += c; }

}  // namespace sim
