#pragma once
// A device that is found the way a recorder is ("$V2,PING" answered with a
// PONG naming its type) and then speaks a dialect of its own: the recorder
// lines go to a RecorderSim inside, the device's own lines and bytes to the
// family's handlers. Lines from the host end at CR (LF dropped); the
// family's replies end with CR LF.
//
// Thread-safe as every simulated device: the handlers run under the
// device's lock.
#include <cstdint>
#include <functional>
#include <memory>
#include <mutex>
#include <string>
#include <string_view>
#include <vector>

#include "tests/sim/SimulatedDevice.h"
#include "tests/sim/recorder/RecorderSim.h"

namespace sim {

class RecorderBackedSim : public SimulatedDevice {
public:
    // nowMs: the time source of both parts; empty uses platform::NowMs.
    RecorderBackedSim(RecorderSimConfig recorder, std::function<uint64_t()> nowMs = {});
    ~RecorderBackedSim() override;

    void Feed(std::string_view hostBytes) override;
    std::string TakeOutput(size_t max = SIZE_MAX) override;
    void Tick() override;
    unsigned Baud() const override;
    void SetBaudListener(std::function<void(unsigned)> listener) override;

    RecorderSim& Recorder() { return *m_recorder; }
    // The family's own lines from the host, in order, without CR LF.
    std::vector<std::string> OwnLines() const;
    // Everything the host sent to the family (lines with their CR LF, and
    // single bytes), in order.
    std::string OwnBytes() const;
    void ClearOwnLines();
    // The device sends this line unasked.
    void SendUnsolicited(const std::string& line);

protected:
    // A line of the family's own (text before its talker dropped by the
    // caller's rule); false hands it to the recorder.
    virtual bool TakeLine(const std::string& line) = 0;
    // A byte as it arrives, before line assembly; true when the family took it.
    virtual bool TakeByte(char /*c*/) { return false; }
    // Time-outs of the family.
    virtual void OnTick(uint64_t /*nowMs*/) {}
    // Where a line of the family's own begins in the received text; npos
    // when the line is not the family's.
    virtual size_t OwnLineStart(const std::string& text) const = 0;

    // Queues a reply line (CR LF added) or raw bytes. Call under the lock
    // only (from the handlers above).
    void Reply(const std::string& line);
    void SendRaw(const std::string& bytes);
    uint64_t Now() const;
    // Counts as an own line in OwnLines() and OwnBytes().
    void NoteOwnByte(char c);

    mutable std::recursive_mutex m_mutex;

private:
    std::unique_ptr<RecorderSim> m_recorder;
    std::function<uint64_t()> m_now;
    std::string m_line;
    std::string m_output;
    std::vector<std::string> m_ownLines;
    std::string m_ownBytes;
};

}  // namespace sim
