// A PX1 unit's side of its dialect: any reply line while the program reads,
// writes, formats, sets the clock, sends the advanced settings or resets the
// PIN, with values the unit reported, a ".set" file loaded or the user typed
// going back out, and the time-outs falling in between. Every line sent must
// stay one "$KSC," line whose fields are the fields it was built from.
#include <cstddef>
#include <cstdint>
#include <string>

#include "common/DateTime.h"
#include "storeforward/px1/PX1Session.h"
#include "tests/fuzz/FuzzBytes.h"
#include "tests/fuzz/FuzzStage.h"
#include "tests/fuzz/LineChecks.h"
#include "tests/fuzz/ScratchFiles.h"

namespace {

using namespace px1;

// Plays the program's side of the session. Outgoing lines and progress totals are checked on the
// spot. Settings go round through controls, so whatever the session pushes is what it pulls again
// later, for example when it writes after a read.
class Host : public PX1SessionHost {
public:
    void SendToDevice(const std::string& line) override {
        fuzz::CheckCommandLine(line);
        // rfind with position 0 can match only at the start, so this is a prefix test that does
        // not search the rest of the line.
        fuzz::Check(line.rfind("$KSC,", 0) == 0, "a PX1 line without its talker");
    }
    void LogStringId(int) override {}
    void ResumePolling() override {}
    bool IsActionAllowed(uint32_t) override { return rights; }
    void ScheduleReconnect() override {}
    void ShowProgress(int, int total) override { fuzz::Check(total >= 0, "negative progress total"); }
    void SetProgressPos(int) override {}
    void HideProgress() override {}
    bool IsProgressCancelled() override { return cancelled; }
    void ClearProgressCancelled() override { cancelled = false; }
    void ShowWindow() override {}
    void PullSettings(PX1Settings& s) override { s = controls; }
    void PushSettings(const PX1Settings& s) override { controls = s; }

    PX1Settings controls = PX1Settings::Initial();
    bool rights = true, cancelled = false;
};

// The day stops at 28 so that any year and month drawn with it form a real date, February
// included.
DateTime SomeDate(fuzz::FuzzBytes& in) {
    return DateTime(static_cast<int>(in.Range(1990, 2100)), static_cast<int>(in.Range(1, 12)),
                    static_cast<int>(in.Range(1, 28)), static_cast<int>(in.Range(0, 23)),
                    static_cast<int>(in.Range(0, 59)), static_cast<int>(in.Range(0, 59)));
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    fuzz::Stage stage;
    fuzz::FuzzBytes in(data, size);
    {
        // The inner block destroys the session first and then the host it was built on, while the
        // stage outside is still alive.
        Host host;
        PX1Session session(host);
        // A fixed time keeps a run repeatable: the same input bytes give the same lines.
        session.SetNowSource([] { return int64_t{1715941230}; });
        while (!in.Empty()) {
            // The remainders 14 and 15 have no case of their own and fall to the default, so a
            // byte of 30 delivers a reply.
            switch (in.Byte() % 16) {
                case 0: session.SetMode(static_cast<int>(in.Range(0, 2))); break;
                case 1: session.ReadDevice(); break;
                case 2: session.WriteSettings(); break;
                case 3: session.FormatUnit(); break;
                case 4: session.SyncTime(static_cast<int>(in.Range(0, 3)), SomeDate(in)); break;
                case 5: {
                    PX1AdvancedValues values = session.AdvancedValues();
                    // Only one slot is replaced; the others go back out as the session holds them.
                    // The right side is evaluated first, so the text is taken from the input
                    // before the slot number.
                    values[in.Range(0, kPX1AdvancedSlots - 1)] = std::string(in.Piece(40));
                    session.SendAdvanced(values);
                    break;
                }
                case 6: session.ResetPin(std::string(in.Piece(8))); break;
                case 7: session.StopActivity(); break;
                case 8: session.OnHidden(); break;
                case 9: {
                    // The path has to be queued before the load, which finds its answer waiting in
                    // the prompt.
                    stage.prompt.QueuePath(fuzz::WriteScratchFile("unit.set", in.Piece()));
                    session.LoadSettingsFile();
                    break;
                }
                case 10: session.ResetToDefaults(SomeDate(in)); break;
                case 11: session.UpdateControls(in.Bool()); break;
                // The right flips between steps, so it can vanish or return while an activity is
                // under way.
                case 12: host.rights = !host.rights; break;
                // Moving the stage's clock between replies is what lets time-outs come due at
                // points the input chooses.
                case 13: stage.clock.Advance(in.Range(1, 10000)); break;
                default: {
                    const int taken = session.ParseReply(fuzz::ReceivedLine(in));
                    fuzz::Check(taken == 0 || taken == 1, "a reply is taken with another value");
                    break;
                }
            }
        }
        // Detached while the host still exists, whatever activity the last byte left unfinished.
        session.Detach();
    }
    return 0;
}
