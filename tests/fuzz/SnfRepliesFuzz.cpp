// A store-and-forward receiver's side: its replies to the start-up queries
// and to the pages' commands, and the data channel's pages of a download,
// with the time-outs falling in between. Downloads land in a scratch folder.
#include <cstddef>
#include <cstdint>
#include <string>

#include "storeforward/receiver/SnfReceiverPages.h"
#include "tests/fuzz/FuzzBytes.h"
#include "tests/fuzz/FuzzStage.h"
#include "tests/fuzz/ScratchFiles.h"

namespace {

// Turns the fuzzer's bytes into a run of events for one set of receiver pages: page actions, clock
// steps, chunks on the data channel and reply lines. The host accepts every send and never reports
// unexpected data, so the input alone steers the run, while its own checks look at each command
// line sent. The run opens with a device read and goes on until the input is used up. The activity
// is then stopped before the pages and their host go away.
class Host : public snf::SnfDownloadHost {
public:
    bool SendLine(const std::string& line) override {
        fuzz::Check(line.size() >= 2 && line.compare(line.size() - 2, 2, "\r\n") == 0, "a command without its line end");
        // The first CR or LF has to be the one at size() - 2: "AB\r\n" finds it at 2, while
        // "A\nB\r\n" finds one at 1 instead of 3. The check above comes first because size() - 2
        // would wrap for a shorter line.
        fuzz::Check(line.find_first_of("\r\n") == line.size() - 2, "a command with a line end inside");
        return true;
    }
    bool SendByte(uint8_t) override { return true; }
    void SetLinkDataReadSize(int) override {}
    void SetBinaryDataExpected(bool on) override { expected = on; }
    bool HasUnexpectedData() override { return false; }
    void ClearUnexpectedData() override {}
    void EnableLinkSerialPolling(bool) override {}
    std::string GetDownloadFolder() override { return fuzz::ScratchFolder(); }
    std::string GetFilePrefix() override { return "Site"; }
    void ClosePlayback() override {}
    void OpenDownloadedRecording(const std::string&, uint32_t) override {}
    void AppendToCommsLog(const std::string&) override {}
    void ItemsChanged() override {}
    void ItemProgressChanged(size_t) override {}
    void DownloadEnded(size_t, bool) override {}

    bool expected = false;
};

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    fuzz::Stage stage;
    fuzz::FuzzBytes in(data, size);
    {
        // Declared before the pages, so it is destroyed after them, and the inner block ends both
        // while the stage still stands.
        Host host;
        snf::SnfReceiverPages pages(host);
        pages.ReadDevice();
        while (!in.Empty()) {
            // Values 7 to 11 fall to the default, so five of twelve steps feed a reply line.
            switch (in.Byte() % 12) {
                case 0: pages.ReadDevice(); break;
                case 1: pages.Downloads().StartDownload(in.Range(0, 3)); break;
                case 2: pages.Downloads().CancelByUser(); break;
                case 3: stage.clock.Advance(in.Range(1, 11000)); break;
                case 4: {
                    const std::string_view bytes = in.Piece();
                    pages.Downloads().OnData(reinterpret_cast<const uint8_t*>(bytes.data()), bytes.size());
                    break;
                }
                case 5: pages.StopActivity(); break;
                case 6: pages.Downloads().RequestErase(); break;
                default: {
                    const snf::SnfRouteOutcome out = pages.ParseReply(in.Until('\n'));
                    // Holds as an implication: a line may be consumed without touching the queue,
                    // but not the other way round.
                    fuzz::Check(!out.queueEffect || out.consumed, "a queue effect from a line nobody took");
                    fuzz::Check(pages.Router().Serial().size() <= 127, "a serial beyond its limit");
                    break;
                }
            }
        }
        pages.StopActivity();
    }
    return 0;
}
