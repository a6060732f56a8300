#pragma once
// The owner side of a cable link in tests: takes the reader's notifications
// on the user-interface queue as the main window does (reading what each one
// announces from its channel), and the helpers that serve the queue while a
// test waits. The program's pauses run on a virtual clock meanwhile.
#include <chrono>
#include <functional>
#include <map>
#include <string>
#include <vector>

#include "links/SerialBase.h"
#include "links/SerialNotify.h"
#include "platform/Clock.h"
#include "platform/UiQueue.h"
#include "platform/VirtualClock.h"

namespace cabletest {

class LinkHost : public ISerialNotifySink {
public:
    struct Notice {
        unsigned msg;
        int channel;
        long bytes;
    };

    void OnSerialNotify(unsigned msg, int channel, long bytes) override {
        notices.push_back({msg, channel, bytes});
        if (!readOnNotify || link == nullptr || msg != WM_SERIAL_RXCHAR || bytes <= 0) return;
        std::string buf(static_cast<size_t>(bytes), '\0');
        const int n = link->ReadChannel(channel, buf.data(), static_cast<unsigned>(bytes));
        buf.resize(n > 0 ? static_cast<size_t>(n) : 0);
        received[channel] += buf;
    }

    // Serves the user-interface queue until pred holds or ms of real time pass.
    bool ServeUntil(const std::function<bool()>& pred, int ms = 3000) {
        const auto end = std::chrono::steady_clock::now() + std::chrono::milliseconds(ms);
        while (!pred()) {
            if (std::chrono::steady_clock::now() > end) return false;
            platform::WaitForUiWork(5);
            platform::DrainUiQueue();
        }
        return true;
    }
    void ServeFor(int ms) {
        ServeUntil([] { return false; }, ms);
    }

    // Writes bytes and serves until the channel has received `until`; what
    // came, taken out of the received text.
    std::string Exchange(const std::string& bytes, const std::string& until, int channel = 0, int ms = 3000) {
        if (!bytes.empty() && link->WriteChannel(channel, bytes.data(), static_cast<int>(bytes.size())) <= 0)
            return "<write failed>";
        ServeUntil([&] { return received[channel].find(until) != std::string::npos; }, ms);
        std::string got;
        got.swap(received[channel]);
        return got;
    }
    // Writes bytes and serves until `count` bytes came.
    std::string ExchangeBytes(const std::string& bytes, size_t count, int channel = 0, int ms = 5000) {
        if (!bytes.empty() && link->WriteChannel(channel, bytes.data(), static_cast<int>(bytes.size())) <= 0)
            return "<write failed>";
        ServeUntil([&] { return received[channel].size() >= count; }, ms);
        std::string got;
        got.swap(received[channel]);
        return got;
    }

    CSerialBase* link = nullptr;
    bool readOnNotify = true;
    std::vector<Notice> notices;
    std::map<int, std::string> received;
};

// A virtual clock for the program's pauses while the test runs.
class VirtualPauses {
public:
    VirtualPauses() { platform::SetClock(&clock); }
    ~VirtualPauses() { platform::SetClock(nullptr); }
    platform::VirtualClock clock;
};

}  // namespace cabletest
