// The integrated devices' side of their dialects: the T2 transmitter, the
// DX10 module (with the profile files a user hands over), the W2 Plus
// receiver and the V5 switch's two dialogs, each answering with any line
// while the program reads and writes, the user types and the time-outs fall
// in between. Every line sent must stay one line of the dialect, built only
// from values the checks let through, and secrets must be masked.
#include <cstddef>
#include <cstdint>
#include <deque>
#include <optional>
#include <string>
#include <string_view>

#include "integrations/IntegrationServices.h"
#include "integrations/dx10/DX10Session.h"
#include "integrations/t2/T2Session.h"
#include "integrations/v5/V5Session.h"
#include "integrations/w2plus/W2PlusSession.h"
#include "tests/fuzz/FuzzBytes.h"
#include "tests/fuzz/FuzzStage.h"
#include "tests/fuzz/LineChecks.h"

namespace {

using namespace integrations;
using fuzz::Check;
using fuzz::CheckCommandLine;
using fuzz::CheckLogText;

// Drops the closing CR LF. Lines sent have passed CheckCommandLine first, which proves the two
// characters are there; on a shorter line the length would wrap and the text would come back
// whole.
std::string_view Body(std::string_view line) { return line.substr(0, line.size() - 2); }

// ---- T2 ----

class T2Rig : public T2Host, public T2View {
public:
    explicit T2Rig(fuzz::FuzzBytes& in) : m_in(in), session(*this) {}

    bool SendCommand(const std::string& line, bool) override {
        CheckCommandLine(line);
        return true;
    }
    // The limits are those the session holds when the line is queued, both ends included. A
    // frequency that does not parse fails too, since hz is then empty.
    void QueueTransmitterLine(const std::string& line) override {
        CheckCommandLine(line);
        // A frequency goes out only inside the transmitter's limits.
        if (line.rfind("$T2,FRQ,", 0) == 0) {
            const std::optional<int64_t> hz = t2::HzField(Body(line), 2);
            Check(hz && *hz >= session.Values().lowerHz && *hz <= session.Values().upperHz,
                  "a frequency outside the limits is written");
        }
        m_queue.push_back(line);
    }
    void ClearTransmitterQueue() override { m_queue.clear(); }
    // Nothing is transmitted here: the line was checked when it was queued, so sending it just
    // means taking it off the front. An empty queue is left alone.
    void SendNextTransmitterLine() override {
        if (!m_queue.empty()) m_queue.pop_front();
    }
    std::string FirmwareVersionText() const override { return firmware; }
    void AppendToCommsLog(const std::string& text) override { CheckLogText(text); }
    // The rig is its own dialog, so the session's view calls come back to this object and no
    // window is made.
    T2View* CreateTransmitterDialog() override { return this; }

    void RefreshControls() override {}
    // Until something has been typed, the session keeps its own text. After that the last typed
    // text is put back on each call, as an edit control would hold it.
    void TakeControls() override {
        if (m_typed) session.Values().frequencyText = *m_typed;
    }
    void ShowDialog() override { m_visible = true; }
    bool IsDialogVisible() const override { return m_visible; }
    void FocusFrequency() override {}
    std::string Title() const override { return "T2"; }

    // Values 0 to 4 of op % 8 are user or timer events; 5, 6 and 7 share the default, so replies
    // come up more often than any single event. For example op 13 gives 5 and delivers a line.
    void Step(uint8_t op, platform::VirtualClock& clock) {
        switch (op % 8) {
            case 0: session.OpenTransmitterSettings(); break;
            case 1: session.OnReplyTimeout(); break;
            case 2:
                m_typed = std::string(m_in.Piece(16));
                session.WriteTransmitter();
                break;
            case 3: m_visible = !m_visible; break;
            case 4: clock.Advance(m_in.Range(1, 5000)); break;
            default: {
                // As the dispatcher cuts it: from the first reply row's text on.
                const std::string line = fuzz::ReceivedLine(m_in);
                // The rows are tried in table order, so the first row whose text occurs anywhere
                // in the line wins, even if a later row's text stands further left. The break
                // leaves just this loop, and a line that matches no row is dropped.
                for (const t2::T2ReplyRow& row : t2::ReplyRows()) {
                    const size_t at = line.find(row.text);
                    if (at == std::string::npos) continue;
                    session.ParseT2Reply(row.kind, line.substr(at));
                    break;
                }
                break;
            }
        }
    }

    std::string firmware = "T2 1.01 B44";

private:
    fuzz::FuzzBytes& m_in;
    std::deque<std::string> m_queue;
    std::optional<std::string> m_typed;
    bool m_visible = false;

public:
    // Declared last, so the queue, the typed text and the firmware string are constructed before
    // the session receives the rig, and are still alive while the session is destroyed.
    T2Session session;
};

// ---- DX10 ----

// A write line "*<code>#<value>#", a query "*<code>##" or the two buttons';
// the code and the value, or none when the line has another form.
struct DX10Line {
    int code = 0;
    std::string value;
};
// For "*12#34#" the first '#' is at 3, so the code is 12 and the value has 7 - 3 - 2 = 2
// characters, "34". The query "*12##" gives 5 - 3 - 2 = 0, an empty value.
std::optional<DX10Line> SplitDX10Line(std::string_view body) {
    const size_t hash = body.find('#');
    // A first '#' at 2 to 4 means one to three digits, so the code stays at or below 999 and
    // cannot overflow. The test of hash + 1 turns away "*12#", where the only '#' is also the last
    // character and the value's length would wrap below zero.
    if (body.size() < 3 || body[0] != '*' || body.back() != '#' || hash == std::string_view::npos || hash < 2 ||
        hash > 4 || hash + 1 >= body.size() || !dx10::IsDigits(body.substr(1, hash - 1)))
        return std::nullopt;
    DX10Line out;
    for (char c : body.substr(1, hash - 1)) out.code = out.code * 10 + (c - '0');
    out.value = std::string(body.substr(hash + 1, body.size() - hash - 2));
    return out;
}

// The order matters: the line end is proven before Body cuts it, and the form before the optional
// is read. The mask is tested for secret codes that carry a value; a query has nothing to hide.
// The masked line must still have the same form, with nothing but asterisks as its value.
void CheckDX10Line(std::string_view line) {
    CheckCommandLine(line);
    const std::optional<DX10Line> sent = SplitDX10Line(Body(line));
    Check(sent.has_value(), "a DX10 line of another form");
    Check(dx10::IsDigits(sent->value), "a DX10 value that is not digits");
    if (!dx10::IsSecretCode(sent->code) || sent->value.empty()) return;
    const std::string masked = dx10::MaskSecrets(line);
    const std::optional<DX10Line> logged = SplitDX10Line(Body(masked));
    Check(logged && logged->value.find_first_not_of('*') == std::string::npos, "a secret value is logged");
}

class DX10Rig : public DX10Host, public DX10View {
public:
    // The view is set in the body, when the session member is complete. From then on commands and
    // control updates both arrive at this rig.
    explicit DX10Rig(fuzz::FuzzBytes& in) : m_in(in), session(*this) { session.SetView(this); }

    bool SendCommand(const std::string& line) override {
        CheckDX10Line(line);
        return true;
    }
    bool SendByte(char c) override {
        Check(c == '*', "a DX10 byte other than the wake-up");
        return true;
    }
    void AppendToCommsLog(const std::string& text) override { CheckLogText(text); }
    void ResumePolling() override {}
    void TakeControls() override {}
    void RefreshControls() override {}

    // The values 0 to 11 are events from the user, the clock and the raw receive path; 12 and 13
    // deliver a reply line. Prompts are answered from the script, so the path has to be queued
    // before the handler that asks for it.
    void Step(uint8_t op, platform::VirtualClock& clock, platform::ScriptedPrompt& prompt) {
        const auto& table = dx10::CommandTable();
        switch (op % 14) {
            case 0: session.OnRead(); break;
            case 1: session.OnWrite(); break;
            case 2: session.OnCheck(); break;
            case 3: session.OnCode80(); break;
            case 4: session.OnCode81(); break;
            case 5: session.OnCustomCommand(); break;
            case 6: {
                // The upper bound is the last index, which needs a table that is not empty: with
                // no entries, size() - 1 would wrap.
                const dx10::CommandEntry& e = table[m_in.Range(0, static_cast<uint32_t>(table.size() - 1))];
                // The handler gets just the control's identifier, so the new state of the box must
                // be in place before the click is reported.
                session.Control(e.checkBox).checked = m_in.Bool();
                session.OnEntryClicked(e.checkBox);
                break;
            }
            case 7: {
                // The user types into an entry's edit.
                const dx10::CommandEntry& e = table[m_in.Range(0, static_cast<uint32_t>(table.size() - 1))];
                session.Control(e.primary.control).text = std::string(m_in.Piece(24));
                break;
            }
            case 8: {
                // A profile file from elsewhere.
                prompt.QueuePath(fuzz::WriteScratchFile("profile.ini", m_in.Piece()));
                session.OnImportProfile();
                break;
            }
            case 9:
                // Queued before the export starts, so its file prompt finds an answer, and one
                // inside the scratch folder.
                prompt.QueuePath(fuzz::ScratchPath("exported.ini"));
                session.OnExportProfile();
                break;
            case 10: clock.Advance(m_in.Range(1, 25000)); break;
            case 11: {
                // Raw text skips ReceivedLine, so unlike a reply it may hold CR, LF and any other
                // byte.
                const std::string text(m_in.Piece(16));
                session.OnRawReceive(text);
                break;
            }
            default: {
                // The mask is tested before the session sees the line, on the parser's own reading
                // of it. Malformed lines, other codes and empty values skip the test, but the line
                // goes to ParseReply in each case.
                const std::string line = fuzz::ReceivedLine(m_in);
                // A received line is logged through the mask too.
                if (const std::optional<dx10::DxReply> r = dx10::ParseDxLine(line);
                    r && r->wellFormed && dx10::IsSecretCode(r->code) && !r->value.empty()) {
                    const std::optional<dx10::DxReply> masked = dx10::ParseDxLine(dx10::MaskSecrets(line));
                    Check(masked && masked->value.find_first_not_of('*') == std::string::npos,
                          "a received secret is logged");
                }
                session.ParseReply(line);
                break;
            }
        }
    }

private:
    fuzz::FuzzBytes& m_in;

public:
    DX10Session session;
};

// ---- W2 Plus ----

class W2PlusRig : public W2PlusHost, public W2PlusView {
public:
    explicit W2PlusRig(fuzz::FuzzBytes& in) : m_in(in), session(*this) { session.SetView(this); }

    bool SendCommand(const std::string& line, bool) override {
        CheckCommandLine(line);
        // The prefix is 10 characters long, so substr(10) starts at the channel. The line counts
        // from zero: channel 1 goes out as "0" and channel 6 as "5". The length test also refuses
        // "10" or an empty field.
        if (line.rfind("$KRC,,CHN,", 0) == 0) {
            const std::string_view n = Body(line).substr(10);
            Check(n.size() == 1 && n[0] >= '0' && n[0] <= '5', "a channel outside 1..6 is sent");
        }
        return true;
    }
    void ResumePolling() override {}
    void TakeControls() override {
        if (m_typed) session.Values().channelText = *m_typed;
    }
    // Checked on each refresh, so a reply that pushes the bar out of range fails as soon as the
    // session shows it.
    void RefreshControls() override {
        const W2PlusValues& v = session.Values();
        Check(v.signalBar >= 0 && v.signalBar <= 100, "a signal bar outside 0..100");
    }

    void Step(uint8_t op, platform::VirtualClock& clock) {
        switch (op % 8) {
            case 0: session.Init(); break;
            case 1: session.OnShowWindow(m_in.Bool()); break;
            case 2: session.StopActivity(); break;
            // The channel is drawn from 0 to 9, wider than the six that may be sent, and the typed
            // text is arbitrary. OnApply therefore meets values that SendCommand would refuse if
            // they got through.
            case 3:
                m_typed = std::string(m_in.Piece(12));
                session.Values().channel = static_cast<int>(m_in.Range(0, 9));
                session.OnApply();
                break;
            case 4: clock.Advance(m_in.Range(1, 12000)); break;
            default: {
                // A line from which no text can be taken is dropped here and never reaches the
                // session.
                const std::optional<std::string> text = w2plus::TextFromTalker(fuzz::ReceivedLine(m_in));
                if (text) session.ParseReply(*text);
                break;
            }
        }
    }

private:
    fuzz::FuzzBytes& m_in;
    std::optional<std::string> m_typed;

public:
    // Comes after m_in and m_typed, because the session is given the rig while the rig is still
    // being constructed.
    W2PlusSession session;
};

// ---- V5 ----

class V5Rig : public IntegrationServices, public V5View {
public:
    // Both sessions share this one object as services and view, so typed text and the cancel flag
    // are common to the two.
    explicit V5Rig(fuzz::FuzzBytes& in)
        : m_in(in), switching(V5Settings::Switching, *this), fob(V5Settings::Fob, *this) {
        switching.SetView(this);
        fob.SetView(this);
    }

    bool SendCommand(const std::string& line, bool) override {
        CheckCommandLine(line);
        // The prefix is 18 characters long, so substr(18) is the bare code. The masked line is
        // compared as a whole: it must show four asterisks whatever the code's length, so the log
        // does not give away the number of digits either.
        if (line.rfind("$V2,RFSWITCH,PAIR,", 0) == 0) {
            const std::string_view code = Body(line).substr(18);
            Check(v5::ParsePairCode(code).has_value(), "a pairing code outside 0..2147483647 is sent");
            Check(v5::MaskSecrets(line) == "$V2,RFSWITCH,PAIR,****\r\n", "a pairing code is logged");
        }
        return true;
    }
    void ResumePolling() override {}
    bool IsBusy() const override { return false; }
    void AppendToCommsLog(const std::string& text) override { CheckLogText(text); }
    void LogStringId(int) override {}
    void SetReplyEchoSuppressed(bool) override {}
    bool IsActionAllowed(uint32_t) const override { return true; }

    // The typed code goes into the fob session's values, whichever of the two sessions asked for
    // the controls.
    void TakeControls() override {
        if (m_typed) fob.Values().newPairCode = *m_typed;
    }
    void RefreshControls() override {}
    void ShowDialog() override {}
    void ShowProgress(int, int total) override { Check(total >= 0, "negative progress total"); }
    void SetProgressPos(int) override {}
    void HideProgress() override {}
    // Step 4 raises the flag at any time, even with no progress shown. It stays up until the
    // session clears it, so a cancel can be waiting when the next operation begins.
    bool IsProgressCancelled() override { return m_cancelled; }
    void ClearProgressCancelled() override { m_cancelled = false; }

    // The session is drawn before the switch for each op, even where it goes unused, so a step
    // always reads its bytes in the same order. The values 6, 7 and 8 of op % 9 deliver a reply.
    void Step(uint8_t op, platform::VirtualClock& clock) {
        V5Session& s = m_in.Bool() ? fob : switching;
        switch (op % 9) {
            case 0: s.ReadDevice(); break;
            case 1:
                m_typed = std::string(m_in.Piece(14));
                s.Values().chosen = static_cast<int>(m_in.Range(0, 3));
                s.OnApply();
                break;
            case 2: s.StopActivity(); break;
            case 3: s.OnShowWindow(m_in.Bool()); break;
            case 4: m_cancelled = true; break;
            case 5: clock.Advance(m_in.Range(1, 4000)); break;
            default: {
                // As the family routes it.
                const std::string line = fuzz::ReceivedLine(m_in);
                // The line's own route decides who parses it, not the session drawn above. A line
                // with no route is dropped.
                switch (v5::RouteOf(line)) {
                    case v5::V5Route::Fob: fob.ParseReply(line); break;
                    case v5::V5Route::Switching: switching.ParseReply(line); break;
                    case v5::V5Route::None: break;
                }
                break;
            }
        }
    }

private:
    fuzz::FuzzBytes& m_in;
    std::optional<std::string> m_typed;
    bool m_cancelled = false;

public:
    // Declared after the input, the typed text and the cancel flag, since both constructors
    // receive the rig. The initialiser list follows the same order.
    V5Session switching, fob;
};

}  // namespace

// The stage is declared before the rigs and so outlives them: a session is destroyed while its
// clock still exists, and the queue is emptied after that. The first value picks one of four rigs,
// and the remaining bytes are steps with their operands. Each pass takes at least the op byte,
// which brings the loop to its end.
extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    fuzz::Stage stage;
    platform::VirtualClock& clock = stage.clock;
    fuzz::FuzzBytes in(data, size);
    switch (in.Range(0, 3)) {
        case 0: {
            T2Rig rig(in);
            // Set before the first step, so each version query in the run sees the same text.
            rig.firmware = std::string(in.Piece(24));
            while (!in.Empty()) rig.Step(in.Byte(), clock);
            break;
        }
        case 1: {
            DX10Rig rig(in);
            rig.session.Init();
            while (!in.Empty()) rig.Step(in.Byte(), clock, stage.prompt);
            break;
        }
        case 2: {
            W2PlusRig rig(in);
            rig.session.Init();
            while (!in.Empty()) rig.Step(in.Byte(), clock);
            // Called while the rig is whole, so whatever the session still reports or sends on
            // stopping reaches a live host and view.
            rig.session.StopActivity();
            break;
        }
        default: {
            V5Rig rig(in);
            while (!in.Empty()) rig.Step(in.Byte(), clock);
            rig.switching.StopActivity();
            rig.fob.StopActivity();
            break;
        }
    }
    return 0;
}
