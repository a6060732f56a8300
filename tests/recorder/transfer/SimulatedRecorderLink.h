#pragma once
// The simulated recorder as a transfer on the block pull meets it, in
// process: what the host writes goes to the simulator, and what the
// simulator sends comes back through a receive path like the window's
// (whole lines to the reply routes while the pull is in line mode, block
// bytes to the pull otherwise). The transfer timers run on a virtual clock
// that is the simulator's time too.
#include <algorithm>
#include <functional>
#include <set>
#include <string>
#include <string_view>
#include <vector>

#include "platform/VirtualClock.h"
#include "recorder/app/ReplyLineAssembler.h"
#include "recorder/dialect/ReplyRoutingTable.h"
#include "recorder/transfer/BlockPull.h"
#include "tests/sim/InProcessLink.h"
#include "tests/sim/recorder/RecorderSim.h"

namespace recorder::testing {

class SimulatedRecorderLink : public platform::TimerHost {
public:
    explicit SimulatedRecorderLink(BlockPull& pull, sim::RecorderSimConfig config = {})
        : m_pull(pull), m_sim(std::move(config), "", [this] { return m_clock.NowMs(); }), m_link(m_sim) {}
    ~SimulatedRecorderLink() override { m_clock.KillAllTimers(this); }

    sim::RecorderSim& Sim() { return m_sim; }
    platform::VirtualClock& Clock() { return m_clock; }

    // The host's side. While not connected, nothing written reaches the recorder.
    void Write(std::string_view bytes) {
        if (connected) m_link.Write(bytes);
    }
    // What the recorder sent and nobody has read yet is lost.
    void Purge() {
        m_link.Read();
        m_lines.Clear();
    }
    void SetTimer(int id, uint32_t ms) {
        m_ids.insert(id);
        m_clock.SetTimer(this, id, ms);
    }
    void KillTimer(int id) { m_clock.KillTimer(this, id); }

    // One chunk of what the recorder sent, as the window's receive path
    // handles it; false when the recorder had nothing to say.
    bool Deliver() {
        const std::string bytes = m_link.Read();
        if (bytes.empty()) return false;
        if (!m_pull.IsLineMode()) {
            if (m_pull.TakeBlockBytes(reinterpret_cast<const uint8_t*>(bytes.data()), bytes.size()))
                blockBytes.push_back(bytes.size());
            return true;
        }
        m_lines.Append(bytes.data(), bytes.size());
        std::string line;
        while (m_lines.TakeLine(line))
            if (const ReplyRoute* route = FindReplyRoute(line); route && onReply) onReply(route->handler, line);
        return true;
    }

    // Delivers what the recorder sends until it is quiet; with timers, the
    // earliest timer then falls due, and so on until none is left. At most
    // limit deliveries and timers.
    void Run(bool withTimers = true, int limit = 100000) {
        for (int i = 0; i < limit; ++i) {
            if (Deliver()) continue;
            if (!withTimers) return;
            uint64_t due = 0;
            for (int id : m_ids)
                if (const uint64_t d = m_clock.DueTime(this, id); d != 0 && (due == 0 || d < due)) due = d;
            if (due == 0) return;
            AdvanceTo(due);
        }
    }

    // Timer id falls due (with any timer due before it); then the recorder's
    // answers are delivered. False when the timer is not set.
    bool Fire(int id) {
        const uint64_t due = m_clock.DueTime(this, id);
        if (due == 0) return false;
        AdvanceTo(due);
        Run(false);
        return true;
    }

    std::function<void(ReplyHandler handler, const std::string& line)> onReply;
    // Sizes of the chunks the pull took.
    std::vector<size_t> blockBytes;
    bool connected = true;

private:
    void OnTimerTick(int id) override { m_pull.OnTimer(id); }

    void AdvanceTo(uint64_t due) {
        const uint64_t now = m_clock.NowMs();
        m_clock.Advance(due > now ? due - now : 0, [this] { Run(false); });
    }

    BlockPull& m_pull;
    platform::VirtualClock m_clock;
    sim::RecorderSim m_sim;
    sim::InProcessLink m_link;
    std::set<int> m_ids;
    ReplyLineAssembler m_lines;
};

}  // namespace recorder::testing
