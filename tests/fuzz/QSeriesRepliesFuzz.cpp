// A Q1 or Q2 unit's side of its dialect: replies, messages, refusals and
// event records while the program reads, writes and empties the event
// log, with the time-outs falling in between; and record lines decoded on
// their own.
#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

#include "common/DateTime.h"
#include "integrations/qseries/QSeriesEvents.h"
#include "integrations/qseries/QSeriesSession.h"
#include "tests/fuzz/FuzzBytes.h"
#include "tests/fuzz/FuzzStage.h"

namespace {

using namespace qseries;

// Feeds the session's requests back to it: the form it pushes is the form it pulls later, and busy
// and cancelled answer as the input last set them. Downloaded events are checked as they arrive;
// of the lines sent only the total size is kept.
class Host : public QSeriesSessionHost {
public:
    void SendToDevice(const std::string& line) override { sent += line.size(); }
    void LogStringId(int) override {}
    void AppendToCommsLog(const std::string&) override {}
    void SetReplyEchoSuppressed(bool) override {}
    void ResumePolling() override {}
    bool IsMainWindowBusy() override { return busy; }
    void ShowProgress(int, int total) override { fuzz::Check(total >= 0, "negative progress total"); }
    void SetProgressText(int) override {}
    void SetProgressPos(int) override {}
    void HideProgress() override {}
    bool IsProgressCancelled() override { return cancelled; }
    void ClearProgressCancelled() override { cancelled = false; }
    void ShowWindow() override {}
    void PullForm(QSeriesForm& f) override { f = form; }
    void PushForm(const QSeriesForm& f) override { form = f; }
    void OnEventsDownloaded(const std::vector<QSeriesEvent>& events) override {
        for (const QSeriesEvent& e : events) {
            fuzz::Check(e.text.size() <= 4 * kMaxEventText, "event text beyond its limit");
            CheckLogText(e.text);
        }
    }

    // Event text reaches the log without the control characters that could
    // break or rub out its lines.
    static void CheckLogText(const std::string& text) {
        for (size_t i = 0; i < text.size(); ++i) {
            // Where plain char is signed, a byte such as 0xC3 would be negative and fail the
            // comparison with 0x20, so it is made unsigned first.
            const auto c = static_cast<unsigned char>(text[i]);
            const bool lineEnd = (c == '\r' || c == '\n');
            fuzz::Check(lineEnd || c >= 0x20 || c == '\t', "a control character reaches the log");
            // 0x7F is above 0x20 and passes the check before, so it needs this one.
            fuzz::Check(c != 0x7F && c != 0x1B, "an escape reaches the log");
        }
    }

    QSeriesForm form;
    size_t sent = 0;
    bool busy = false, cancelled = false;
};

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    fuzz::Stage stage;
    fuzz::FuzzBytes in(data, size);
    {
        // Leaving the block destroys the session before the host it refers to, and both before the
        // stage.
        Host host;
        QSeriesSession session(in.Bool() ? Model::Q2 : Model::Q1, host);
        // This decoder is separate from whatever the session uses; its events collect here and are
        // checked at the end.
        CDownloadDataQ1Events decoder;
        std::vector<QSeriesEvent> events;
        // The session is shown once before any operation, so the input starts from an open window.
        session.OnShown();
        while (!in.Empty()) {
            const uint8_t op = in.Byte();
            // Remainders 10 to 15 reach the default, so six byte values in sixteen deliver a
            // reply: 42 leaves 10 and is one of them.
            switch (op % 16) {
                case 0: session.ReadDevice(); break;
                case 1: session.DownloadEvents(); break;
                case 2: session.WriteDevice(); break;
                // Steps of the stage's clock, mixed in with the replies, let time-outs fall at
                // points the input chooses.
                case 3: stage.clock.Advance(in.Range(1, 12000)); break;
                case 4: session.StopActivity(); break;
                // The flag stays set until the session clears it through ClearProgressCancelled,
                // so a cancel can be waiting before an activity starts.
                case 5: host.cancelled = true; break;
                case 6: host.busy = !host.busy; break;
                case 7: {
                    const std::string line(in.Until('\n'));
                    // The same line goes through all three entry points. The results of the last
                    // two are dropped: they only have to cope with any text.
                    decoder.Decode(RecordFromLine(line), events);
                    IsEmptySlotLine(line);
                    decoder.DecodeLine(line);
                    break;
                }
                case 8: session.ResetToDefaults(DateTime(2024, 5, 17, 10, 20, 30)); break;
                case 9: session.SetMicMode(in.Range(0, 3)); break;
                default: {
                    const std::string line(in.Until('\n'));
                    const int taken = session.ParseReply(line);
                    // Any line at all may be refused or taken, but the answer must be 0 or 1.
                    fuzz::Check(taken == 0 || taken == 1, "a reply is taken with another value");
                    break;
                }
            }
        }
        // Flushing comes before the check so that events the decoder still holds are looked at
        // too; none of these pass through OnEventsDownloaded.
        decoder.Flush(events);
        for (const QSeriesEvent& e : events) Host::CheckLogText(e.text);
        session.Detach();
    }
    return 0;
}
