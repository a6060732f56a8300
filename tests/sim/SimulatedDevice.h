#pragma once
// What every simulated device offers its transports: the bytes the host
// writes go in, the bytes the device sends come out, time moves its
// time-outs on, and a fault may drop the link. The in-process link and the
// pseudo-terminal runner carry any simulated device this way.
//
// Implementations are thread-safe: a runner thread feeds the device while a
// test reads its transcript or changes its faults.
#include <cstddef>
#include <cstdint>
#include <functional>
#include <string>
#include <string_view>

namespace sim {

class SimulatedDevice {
public:
    virtual ~SimulatedDevice() = default;

    // Bytes from the host, in any chunking.
    virtual void Feed(std::string_view hostBytes) = 0;
    // Device bytes ready to go out now, at most max.
    virtual std::string TakeOutput(size_t max = SIZE_MAX) = 0;
    // Runs the device's time-outs; Feed and TakeOutput may call it too.
    virtual void Tick() {}
    // True once when a hang-up fault was reached (the transport drops the link).
    virtual bool TakeHangUp() { return false; }
    // The device's line speed.
    virtual unsigned Baud() const = 0;
    // Called (on the feeding thread, without the device's lock) whenever
    // the speed changes.
    virtual void SetBaudListener(std::function<void(unsigned)> /*listener*/) {}
    // Bytes of a second channel (the dual link's data channel); none by default.
    virtual std::string TakeChannelOutput(int /*channel*/, size_t /*max*/ = SIZE_MAX) { return {}; }
};

}  // namespace sim
