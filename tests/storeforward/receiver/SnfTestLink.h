#pragma once
// The test's stand-in for the main window and the control window around a
// store-and-forward download: lines and bytes go to the simulated receiver,
// its lines come back through the reply router, its channel-2 bytes reach
// the download while binary data is expected (else they are dropped and
// noted as unexpected), all on a virtual clock.
#include <functional>
#include <string>
#include <vector>

#include "common/NandEcc.h"
#include "platform/Clock.h"
#include "platform/VirtualClock.h"
#include "storeforward/receiver/SnfDownloadSession.h"
#include "storeforward/receiver/SnfReceiverPages.h"
#include "tests/platform/TempFolder.h"
#include "tests/sim/snf/SnfReceiverSim.h"

namespace snf_test {

class SnfTestLink : public snf::SnfDownloadHost {
public:
    explicit SnfTestLink(sim::SnfReceiverSimConfig config) : sim(std::move(config)) {
        BuildEccTable();
        platform::SetClock(&clock);
    }
    ~SnfTestLink() override {
        session.StopDownload();
        platform::SetClock(nullptr);
    }

    // Moves bytes both ways until nothing moves.
    void Pump() {
        size_t reads = 0;
        for (bool moved = true; moved && !hungUp && (readsPerPump == 0 || reads < readsPerPump);) {
            moved = false;
            if (sim.TakeHangUp()) {
                hungUp = true;
                // The main window's lost link stops the control window's activity.
                session.StopDownload();
                return;
            }
            const std::string serial = sim.TakeOutput();
            if (!serial.empty()) {
                moved = true;
                lineBuffer += serial;
                for (size_t end; (end = lineBuffer.find("\r\n")) != std::string::npos;) {
                    const std::string line = lineBuffer.substr(0, end);
                    lineBuffer.erase(0, end + 2);
                    received.push_back(line);
                    outcomes.push_back(pages.ParseReply(line));
                }
            }
            const std::string data = sim.TakeChannelOutput(2, readSize);
            if (!data.empty()) {
                moved = true;
                ++reads;
                if (binaryExpected)
                    session.OnData(reinterpret_cast<const uint8_t*>(data.data()), data.size());
                else
                    unexpected = true;
            }
        }
    }
    // Lets ms of virtual time pass, serving the link between timers.
    void Run(uint64_t ms) {
        Pump();
        clock.Advance(ms, [this] { Pump(); });
    }
    void Reconnect() {
        hungUp = false;
        lineBuffer.clear();
    }

    // The listing as the control window reads it.
    void List() {
        SendLine("$KSC,,LST\r\n");
        Run(10);
    }

    std::string SegmentPath(size_t row) { return session.SegmentFileNameFor(session.Items()[row]); }

    // SnfDownloadHost
    bool SendLine(const std::string& line) override {
        if (hungUp)
            return false;
        sent.push_back(line);
        sim.Feed(line);
        return true;
    }
    bool SendByte(uint8_t byte) override {
        if (hungUp)
            return false;
        bytes.push_back(byte);
        sim.Feed(std::string(1, static_cast<char>(byte)));
        return true;
    }
    void SetLinkDataReadSize(int) override {}
    void SetBinaryDataExpected(bool expected) override { binaryExpected = expected; }
    bool HasUnexpectedData() override { return unexpected; }
    void ClearUnexpectedData() override { unexpected = false; }
    void EnableLinkSerialPolling(bool) override {}
    std::string GetDownloadFolder() override { return folder.Path() + "/"; }
    std::string GetFilePrefix() override { return prefix; }
    void ClosePlayback() override {}
    void OpenDownloadedRecording(const std::string& name, uint32_t number) override {
        opened.push_back(name + "." + std::to_string(number));
    }
    void AppendToCommsLog(const std::string& text) override { log += text; }
    void ItemsChanged() override {}
    void ItemProgressChanged(size_t) override {}
    void DownloadEnded(size_t row, bool complete) override { ended.push_back({row, complete}); }

    struct Ended {
        size_t row;
        bool complete;
    };

    platform::VirtualClock clock;
    sim::SnfReceiverSim sim;
    platform_test::TempFolder folder;
    snf::SnfReceiverPages pages{*this};
    snf::SnfDownloadSession& session = pages.Downloads();
    std::string prefix = "Default";
    size_t readSize = 4224;
    // Data-channel reads per pump (0: all there are), so that a transfer
    // takes time on the virtual clock.
    size_t readsPerPump = 0;
    bool binaryExpected = false;
    bool unexpected = false;
    bool hungUp = false;
    std::string lineBuffer;
    std::vector<std::string> received, sent, opened;
    std::vector<uint8_t> bytes;
    std::vector<Ended> ended;
    std::vector<snf::SnfRouteOutcome> outcomes;
    std::string log;
};

}  // namespace snf_test
