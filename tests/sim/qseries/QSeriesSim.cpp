/*
 * Plays the unit's side of a serial line: host bytes are gathered into lines, each line is noted
 * and routed to the recorder, the probe handler or the command handler, and answers wait in a
 * queue ordered by due time until they are collected. Commands read or change settings kept as
 * text, while the event log is a ring of 1000 hexadecimal records with a parallel table telling
 * which logged event owns each slot. The rule check only files a line as bad; it does not stop the
 * line from being carried out. Faults are looked at between receiving a command and answering it.
 * The public methods are mostly thin wrappers that take the mutex before they touch this state.
 */
#include "tests/sim/qseries/QSeriesSim.h"

#include <algorithm>
#include <array>
#include <cstdio>
#include <deque>
#include <mutex>

#include "platform/Clock.h"

namespace sim {

namespace {

constexpr int kSlots = 1000;
// As long as a real record, which is 32 bytes in hexadecimal, so an unwritten slot can be sent
// like a written one.
const std::string kEmptySlot(64, 'F');

// Starts with one empty field, so the result is never empty and callers may read field 0
// unchecked. Empty fields are kept: "$KQC,,VER" gives "$KQC", "" and "VER", which puts the keyword
// in field 2.
std::vector<std::string> Split(const std::string& line) {
    std::vector<std::string> out(1);
    for (char c : line) {
        if (c == ',') out.emplace_back();
        else out.back() += c;
    }
    return out;
}

// Callers rely on the length limit as well as the digits: it is checked before std::stoi runs, so
// the conversion can neither fail on text nor overflow.
bool AllDigits(const std::string& s, size_t minLen = 1, size_t maxLen = 64) {
    if (s.size() < minLen || s.size() > maxLen) return false;
    return std::all_of(s.begin(), s.end(), [](char c) { return c >= '0' && c <= '9'; });
}

bool OnOff(const std::string& s) { return s == "ON" || s == "OFF"; }

bool InSet(const std::string& s, std::initializer_list<const char*> set) {
    for (const char* v : set)
        if (s == v) return true;
    return false;
}

bool ValidDate(const std::string& s) {
    if (!AllDigits(s, 8, 8)) return false;
    const int y = std::stoi(s.substr(0, 4)), m = std::stoi(s.substr(4, 2)), d = std::stoi(s.substr(6, 2));
    // February has 29 days here whatever the year: 20240229 passes and 20240230 does not. The
    // month is tested before it indexes the table, so month 00 or 13 never reaches it.
    static const int days[] = {31, 29, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31};
    return y >= 2000 && m >= 1 && m <= 12 && d >= 1 && d <= days[m - 1];
}

bool ValidTime(const std::string& s) {
    return AllDigits(s, 6, 6) && std::stoi(s.substr(0, 2)) < 24 && std::stoi(s.substr(2, 2)) < 60 &&
           std::stoi(s.substr(4, 2)) < 60;
}

// Alert numbers as the unit takes them: "OFF", digits, or digits and ';' (call form).
bool ValidNumber(const std::string& s, bool callForm) {
    if (s == "OFF") return true;
    std::string digits = s;
    // Only the call form may lose one closing ';'. "12;" is then checked as "12", a lone ";"
    // becomes empty and fails, and in the plain form the ';' stays and fails the digit check.
    if (callForm && !digits.empty() && digits.back() == ';') digits.pop_back();
    return AllDigits(digits, 1, 30);
}

// Takes 1 to 32 printable ASCII characters. '$' is barred because it marks the start of a line,
// ',' because it separates fields.
bool ValidName(const std::string& s) {
    if (s.empty() || s.size() > 32) return false;
    return std::all_of(s.begin(), s.end(), [](char c) { return c >= 0x20 && c <= 0x7E && c != '$' && c != ','; });
}

// Writes the lowest byte first: 0x01020304 with 4 bytes is stored as 04 03 02 01. The caller must
// keep at + bytes within the 32 bytes of the record.
void PutLe(std::array<uint8_t, 32>& r, size_t at, uint32_t v, int bytes) {
    for (int i = 0; i < bytes; ++i) r[at + static_cast<size_t>(i)] = static_cast<uint8_t>(v >> (8 * i));
}

std::string Hex(const std::array<uint8_t, 32>& r) {
    static const char* digits = "0123456789ABCDEF";
    std::string out;
    for (uint8_t b : r) {
        out += digits[b >> 4];
        out += digits[b & 15];
    }
    return out;
}

}  // namespace

QSeriesSimSettings::QSeriesSimSettings() {
    // Every timer starts with a date and time that pass the rule check, so a host can send back
    // what it read without breaking a rule.
    for (auto& t : timers) t = {"20000101", "000000", "0", "0", "OFF", "OFF", "OFF"};
    triggers[0] = {"TRIGGER", "OFF", "OFF", "OFF", "OFF", "OFF", "OFF"};
    triggers[1] = triggers[0];
}

struct QSeriesSim::Impl {
    QSeriesSimConfig config;
    std::function<uint64_t()> now;
    std::unique_ptr<RecorderSim> recorder;
    QSeriesFaults faults;
    // Sends left unanswered so far for each keyword, compared with faults.answerAfter.
    std::map<std::string, int> unanswered;
    // Set by the POW command and not set back by anything here; a fresh simulator is needed to get
    // answers again.
    bool poweredOff = false;
    int probes = 0;
    int notReadyLeft = 0;

    struct Out {
        uint64_t due;
        std::string text;
        // Marks the records and the END line of a range, so that a new range can withdraw them
        // from the queue.
        bool eventPass;
    };
    // Sorted by due time, with equal times in the order they were queued. TakeOutput depends on
    // this, as it looks only at the front.
    std::deque<Out> out;
    std::string lineBuffer;
    std::vector<std::string> hostLines;
    std::vector<std::string> badLines;

    std::array<std::string, kSlots> slots;
    // For each slot, the index in logged of the event whose record it holds, or -1 for an empty or
    // hand-set slot.
    std::array<int, kSlots> owner;
    int newest = 0;
    // Tells an empty ring from one whose newest record is in slot 0, since newest is 0 in both
    // cases.
    bool everWritten = false;
    struct Logged {
        QSeriesSimEvent event;
        // The slots this event's records were written to, in order. The entries stay when a slot
        // is overwritten; owner shows the loss.
        std::vector<int> slots;
    };
    std::vector<Logged> logged;

    // Mutable so that the const readers can lock it too.
    mutable std::recursive_mutex mutex;

    uint64_t Now() const { return now ? now() : platform::NowMs(); }

    // Walks back from the end past entries due later and inserts there. A probe answer due at 4000
    // thus lets a reply due at 1000 go first, while replies with the same due time keep their
    // order.
    void Enqueue(std::string text, uint64_t delayMs = 0, bool eventPass = false) {
        const uint64_t due = Now() + delayMs;
        auto at = out.end();
        while (at != out.begin() && std::prev(at)->due > due) --at;
        out.insert(at, Out{due, std::move(text), eventPass});
    }

    void Reply(const std::string& line, bool eventPass = false) {
        // Only acknowledgements get the junk, the END line of a range among them. Refusals,
        // records and the GSM module's answers go out without it.
        const std::string prefix = line.rfind("$KQA", 0) == 0 ? faults.junkPrefix : std::string();
        Enqueue(prefix + line + "\r\n", 0, eventPass);
    }

    void ClearRing() {
        slots.fill(kEmptySlot);
        owner.fill(-1);
        newest = 0;
        everWritten = false;
        // The owner table holds indexes into this list, so both must be reset together.
        logged.clear();
    }

    bool ValidOutputs(const std::string& s) const {
        return config.q2 ? InSet(s, {"OFF", "1", "2", "3"}) : InSet(s, {"OFF", "1"});
    }

    // ---- host lines ----

    void OnLine(std::string line) {
        const size_t dollar = line.find('$');
        if (dollar == std::string::npos) return;
        line.erase(0, dollar);
        // Noted before the power check, so the transcript also shows what the host sent to a unit
        // that is switched off.
        hostLines.push_back(line);
        if (line.rfind("$V2,", 0) == 0) {
            if (poweredOff) return;
            // The line end was stripped on the way in and is put back for the recorder. Its answer
            // is fetched at once, which keeps it in order with the unit's own replies.
            recorder->Feed(line + "\r\n");
            Enqueue(recorder->TakeOutput());
            return;
        }
        // The result does not steer what follows: "$KQC,,CTL,ON,2,OFF" sent to a Q1 is listed as
        // bad, yet still stored and acknowledged.
        if (!Validate(line)) badLines.push_back(line);
        if (poweredOff) return;
        const std::vector<std::string> f = Split(line);
        if (f[0] == "$QSC") {
            OnProbe(f);
            return;
        }
        if (f[0] != "$KQC" || f.size() < 3) return;
        const std::string& cmd = f[2];
        // The faults have a fixed precedence for one keyword: silence wins over delayed answering,
        // and that over refusal. The probe has returned by now, so none of these three touches it.
        if (faults.silent.count(cmd)) return;
        // With a count of 2 the first two sends are swallowed and the third is handled normally,
        // as is each one after it.
        if (auto it = faults.answerAfter.find(cmd); it != faults.answerAfter.end() && unanswered[cmd] < it->second) {
            ++unanswered[cmd];
            return;
        }
        if (faults.refused.count(cmd)) {
            Reply("$KQN,," + cmd);
            return;
        }
        OnCommand(f);
    }

    void OnProbe(const std::vector<std::string>& f) {
        if (f.size() != 4 || f[2] != "FON" || f[3] != "PRM") return;
        // Counted before the behaviour is chosen, so a silent GSM module still shows how often it
        // was asked. A probe with other fields is not counted.
        ++probes;
        std::string state;
        switch (config.gsm) {
            case GsmBehaviour::Silent: return;
            case GsmBehaviour::Ready: state = "READY"; break;
            case GsmBehaviour::NotReadyFirst:
                if (notReadyLeft > 0) {
                    --notReadyLeft;
                    state = "INIT";
                } else {
                    state = "READY";
                }
                break;
        }
        // The delay belongs to this one queue entry, so commands arriving meanwhile are answered
        // without waiting for it.
        Enqueue("$QSA,,FON,PRM," + state + "\r\n", config.gsmDelayMs);
    }

    void Ack(const std::string& cmd, const std::string& values) {
        if (faults.shortAcks.count(cmd)) Reply("$KQA,," + cmd);
        else Reply("$KQA,," + cmd + (values.empty() ? "" : "," + values));
    }

    static std::string Join(const std::string* begin, const std::string* end) {
        std::string s;
        for (const std::string* p = begin; p != end; ++p) s += (p == begin ? "" : ",") + *p;
        return s;
    }

    // A setting is stored only when the field count is exactly that of a full write; with another
    // count the command acts as a read. Either way the acknowledgement is built from the stored
    // values, so a write echoes what was kept. The values themselves are not checked here.
    void OnCommand(const std::vector<std::string>& f) {
        QSeriesSimSettings& s = config.settings;
        const std::string& cmd = f[2];
        const size_t n = f.size();
        if (cmd == "VER") {
            Ack(cmd, (config.q2 ? "Q2 " : "Q1 ") + config.version);
        } else if (cmd == "CTL") {
            if (n == 6) std::copy(f.begin() + 3, f.end(), s.ctl.begin());
            Ack(cmd, Join(s.ctl.data(), s.ctl.data() + 3));
        } else if (cmd == "TMR") {
            // The digit check guarantees exactly one character from '0' to '9', so after the
            // comparison with '3' the index below stays within the four timers.
            if (n < 5 || f[3] != "PGM" || !AllDigits(f[4], 1, 1) || f[4][0] > '3') {
                Reply("$KQN,,TMR");
                return;
            }
            auto& t = s.timers[static_cast<size_t>(f[4][0] - '0')];
            if (n == 12) std::copy(f.begin() + 5, f.end(), t.begin());
            Ack(cmd, "PGM," + f[4] + "," + Join(t.data(), t.data() + 7));
        } else if (cmd == "MOV") {
            if (n == 8) std::copy(f.begin() + 3, f.end(), s.movement.begin());
            Ack(cmd, Join(s.movement.data(), s.movement.data() + 5));
        } else if (cmd == "SHK") {
            if (n == 4) s.shock = f[3];
            Ack(cmd, s.shock);
        } else if (cmd == "VLT") {
            if (n == 5) s.voltage = f[4];
            // The leading comma produces the empty field 3 of this command: a voltage of 99 is
            // acknowledged as "$KQA,,VLT,,99".
            Ack(cmd, "," + s.voltage);
        } else if (cmd == "TRG") {
            const int input = n >= 4 && AllDigits(f[3], 1, 1) ? f[3][0] - '0' : 0;
            if (input < 1 || input > 2) {
                Reply("$KQN,,TRG");
                return;
            }
            auto& t = s.triggers[static_cast<size_t>(input - 1)];
            if (n == 11) std::copy(f.begin() + 4, f.end(), t.begin());
            Ack(cmd, f[3] + "," + Join(t.data(), t.data() + 7));
        } else if (cmd == "MIC") {
            if (n == 4) s.mic = f[3];
            Ack(cmd, s.mic);
        } else if (cmd == "POW") {
            Ack(cmd, "0");
            // The acknowledgement is already queued and is still delivered; only lines that arrive
            // later go unanswered.
            poweredOff = true;
        } else if (cmd == "DNL" && n >= 5 && f[3] == "EVT") {
            OnEvents(f);
        } else {
            Reply("$KQN,," + cmd);
        }
    }

    void OnEvents(const std::vector<std::string>& f) {
        const std::string& sub = f[4];
        if (sub == "IDX") {
            Reply("$KQA,,DNL,EVT,IDX," + faults.indexAnswer.value_or(std::to_string(newest)));
        } else if (sub == "CLR") {
            ClearRing();
            Reply("$KQA,,DNL,EVT,CLR");
        } else if (sub == "RNG" && f.size() == 7 && AllDigits(f[5], 1, 4) && AllDigits(f[6], 1, 4)) {
            // A new range stops the records of the last one.
            out.erase(std::remove_if(out.begin(), out.end(), [](const Out& o) { return o.eventPass; }), out.end());
            const int first = std::stoi(f[5]);
            // Capped at the ring size, so no slot is sent twice in one range. The acknowledgement
            // gives the capped count.
            const int count = std::min(std::stoi(f[6]), kSlots);
            Reply("$KQA,,DNL,EVT,RNG," + std::to_string(count));
            // An empty range is complete with its acknowledgement; no END line follows.
            if (count == 0) return;
            const uint32_t limit = faults.recordsBeforeSilence.value_or(UINT32_MAX);
            for (int k = 0; k < count; ++k) {
                // With a limit of 2 and a count of 10, two records are queued and the return also
                // skips END. A limit equal to the count lets the loop finish, and END is sent.
                if (static_cast<uint32_t>(k) >= limit) return;
                // Slots are taken modulo 1000: a range from 998 with 4 records sends 998, 999, 0
                // and 1.
                Enqueue(slots[static_cast<size_t>((first + k) % kSlots)] + "\r\n", 0, true);
            }
            Reply("$KQA,,DNL,EVT,RNG,END", true);
        } else {
            Reply("$KQN,,DNL");
        }
    }

    // Checks a line against the dialect without changing anything. The field count is tested
    // before fields are read and digits before std::stoi, so the order within each condition
    // matters.
    bool Validate(const std::string& line) const {
        for (char c : line)
            if (static_cast<unsigned char>(c) < 0x20 || static_cast<unsigned char>(c) > 0x7E) return false;
        const std::vector<std::string> f = Split(line);
        const size_t n = f.size();
        if (f[0] == "$QSC") return line == "$QSC,,FON,PRM";
        if (f[0] != "$KQC" || n < 3 || !f[1].empty()) return false;
        const std::string& cmd = f[2];
        if (cmd == "VER") return n == 3;
        if (cmd == "CTL") return n == 3 || (n == 6 && OnOff(f[3]) && ValidOutputs(f[4]) && OnOff(f[5]));
        if (cmd == "TMR") {
            if (n < 5 || f[3] != "PGM" || !AllDigits(f[4], 1, 1) || f[4][0] > '3') return false;
            if (n == 5) return true;
            static const char* durations[] = {"0", "900", "1800", "2700", "3600", "7200", "14400", "28800", "86400"};
            bool durationOk = false;
            for (const char* d : durations) durationOk = durationOk || f[7] == d;
            return n == 12 && ValidDate(f[5]) && ValidTime(f[6]) && durationOk &&
                   InSet(f[8], {"0", "3600", "86400", "604800"}) && OnOff(f[9]) && ValidOutputs(f[10]) && OnOff(f[11]);
        }
        if (cmd == "MOV")
            return n == 3 || (n == 8 && ValidNumber(f[3], true) && ValidNumber(f[4], false) && OnOff(f[5]) &&
                              ValidOutputs(f[6]) && OnOff(f[7]));
        if (cmd == "SHK") return n == 3 || (n == 4 && AllDigits(f[3], 1, 3) && std::stoi(f[3]) >= 1 && std::stoi(f[3]) <= 255);
        // Field 3 must be present but empty. The value may be empty as well, otherwise it runs
        // from 0 to 250.
        if (cmd == "VLT")
            return n == 3 || (n == 5 && f[3].empty() && (f[4].empty() || (AllDigits(f[4], 1, 3) && std::stoi(f[4]) <= 250)));
        // Stricter than OnCommand, which also answers for input 1: here only input 2 counts as
        // correct.
        if (cmd == "TRG")
            return (n == 4 && f[3] == "2") ||
                   (n == 11 && f[3] == "2" && ValidName(f[4]) && ValidNumber(f[5], true) && ValidNumber(f[6], false) &&
                    f[7] == "OFF" && OnOff(f[8]) && OnOff(f[9]) && ValidOutputs(f[10]));
        if (cmd == "MIC") return n == 3 || (n == 4 && InSet(f[3], {"EXT", "INT", "BOTH"}));
        if (cmd == "POW") return n == 4 && f[3] == "0";
        if (cmd == "DNL") {
            if (n == 5 && f[3] == "EVT") return f[4] == "IDX" || f[4] == "CLR";
            return n == 7 && f[3] == "EVT" && f[4] == "RNG" && AllDigits(f[5], 1, 4) && AllDigits(f[6], 1, 4) &&
                   std::stoi(f[5]) <= kSlots && std::stoi(f[6]) <= kSlots;
        }
        return false;
    }

    void WriteRecord(const std::string& line, int eventIndex) {
        // The first record of an empty ring goes to slot 0, later ones to the slot after the
        // newest, with 999 followed by 0.
        const int slot = everWritten ? (newest + 1) % kSlots : 0;
        everWritten = true;
        newest = slot;
        slots[static_cast<size_t>(slot)] = line;
        // Taking over the slot is what marks the previous owner as no longer complete.
        owner[static_cast<size_t>(slot)] = eventIndex;
        if (eventIndex >= 0) logged[static_cast<size_t>(eventIndex)].slots.push_back(slot);
    }
};

QSeriesSim::QSeriesSim(QSeriesSimConfig config, std::function<uint64_t()> nowMs) : m(std::make_unique<Impl>()) {
    m->config = std::move(config);
    m->now = nowMs;
    // Read from the stored config, because the parameter has been moved from by now.
    m->notReadyLeft = m->config.notReadyAnswers;
    RecorderSimConfig recorder;
    recorder.type = m->config.q2 ? "Q2" : "Q1";
    m->recorder = std::make_unique<RecorderSim>(recorder, CORVANE_GUARD_TOKEN_TEXT, nowMs);
    // Needed before first use: it fills the slots with the empty pattern and sets every owner to
    // -1, where default values would name event 0.
    m->ClearRing();
}

QSeriesSim::~QSeriesSim() = default;

// A line may arrive spread over several calls, since the buffer outlives each one. Characters
// beyond 4096 are dropped until the next CR, and the shortened line is then handled.
void QSeriesSim::Feed(std::string_view hostBytes) {
    std::lock_guard lock(m->mutex);
    for (char c : hostBytes) {
        if (c == '\n') continue;
        if (c == '\r') {
            std::string line;
            line.swap(m->lineBuffer);
            m->OnLine(std::move(line));
        } else if (m->lineBuffer.size() < 4096) {
            m->lineBuffer += c;
        }
    }
}

std::string QSeriesSim::TakeOutput(size_t max) {
    std::lock_guard lock(m->mutex);
    // Collects what the recorder has produced outside a host line, for example during Tick.
    m->Enqueue(m->recorder->TakeOutput());
    const uint64_t now = m->Now();
    std::string bytes;
    while (!m->out.empty() && m->out.front().due <= now && bytes.size() < max) {
        Impl::Out& o = m->out.front();
        const size_t room = max - bytes.size();
        if (o.text.size() <= room) {
            bytes += o.text;
            m->out.pop_front();
        } else {
            // Splits an entry that does not fit: with max 10, a record of 66 bytes gives 10 now
            // and leaves 56 at the front for the next call.
            bytes += o.text.substr(0, room);
            o.text.erase(0, room);
        }
    }
    return bytes;
}

void QSeriesSim::Tick() {
    std::lock_guard lock(m->mutex);
    m->recorder->Tick();
}

unsigned QSeriesSim::Baud() const { return m->recorder->Baud(); }
void QSeriesSim::SetBaudListener(std::function<void(unsigned)> listener) {
    m->recorder->SetBaudListener(std::move(listener));
}

void QSeriesSim::SetFaults(QSeriesFaults faults) {
    std::lock_guard lock(m->mutex);
    m->faults = std::move(faults);
    // The counts belong to the previous faults; without this a new answerAfter would start partly
    // used up.
    m->unanswered.clear();
}

QSeriesSimSettings QSeriesSim::Settings() const {
    std::lock_guard lock(m->mutex);
    return m->config.settings;
}

void QSeriesSim::SetSettings(const QSeriesSimSettings& settings) {
    std::lock_guard lock(m->mutex);
    m->config.settings = settings;
}

bool QSeriesSim::PoweredOff() const {
    std::lock_guard lock(m->mutex);
    return m->poweredOff;
}

// Each record is 32 bytes. The first holds seconds in bytes 5 to 8, the id in 9 and 10 and up to
// 18 text bytes from 11; the others hold up to 24 from byte 5. Text of 20 bytes gives two records,
// an empty text one.
std::vector<std::string> QSeriesSim::EncodeEvent(const QSeriesSimEvent& event) {
    std::vector<std::string> lines;
    std::array<uint8_t, 32> r{};
    // Bits and bytes the host must not read carry noise.
    r[0] = 0x52;
    PutLe(r, 1, 0xA5C3E1F0u, 4);
    PutLe(r, 5, event.seconds, 4);
    PutLe(r, 9, event.id, 2);
    const std::string& text = event.text;
    size_t at = 0;
    for (size_t i = 0; i < 18 && at < text.size(); ++i) r[11 + i] = static_cast<uint8_t>(text[at++]);
    r[30] = 0x7E;
    r[31] = 0x81;
    for (;;) {
        const bool more = at < text.size();
        // Bit 0 tells that another record follows. It is worked out after the text was copied, so
        // a text of exactly 18 bytes ends in its first record.
        r[29] = static_cast<uint8_t>(0x80 | (more ? 1 : 0));
        lines.push_back(Hex(r));
        if (!more) break;
        // Clears the previous record, so that text bytes left unused in a short last one are zero.
        r = {};
        r[0] = 0xA3;
        PutLe(r, 1, 0x01020304u, 4);
        for (size_t i = 0; i < 24 && at < text.size(); ++i) r[5 + i] = static_cast<uint8_t>(text[at++]);
        r[30] = 0x55;
    }
    return lines;
}

void QSeriesSim::LogEvents(const std::vector<QSeriesSimEvent>& events) {
    std::lock_guard lock(m->mutex);
    for (const QSeriesSimEvent& e : events) {
        const int index = static_cast<int>(m->logged.size());
        // The entry must exist before its records are written, because WriteRecord adds each slot
        // to it.
        m->logged.push_back({e, {}});
        for (const std::string& line : EncodeEvent(e)) m->WriteRecord(line, index);
    }
}

std::vector<QSeriesSimEvent> QSeriesSim::SurvivingEvents() const {
    std::lock_guard lock(m->mutex);
    std::vector<QSeriesSimEvent> out;
    for (size_t i = 0; i < m->logged.size(); ++i) {
        const auto& l = m->logged[i];
        // An event counts as lost once a single one of its slots has another owner, even if its
        // other records are still in the ring.
        if (std::all_of(l.slots.begin(), l.slots.end(),
                        [&](int s) { return m->owner[static_cast<size_t>(s)] == static_cast<int>(i); }))
            out.push_back(l.event);
    }
    return out;
}

// Puts any text in a slot without moving the newest position. The slot then belongs to no event,
// so an event that had a record there no longer survives. The slot number must not be negative,
// since the remainder is used as an index.
void QSeriesSim::SetSlot(int slot, const std::string& line) {
    std::lock_guard lock(m->mutex);
    const size_t s = static_cast<size_t>(slot % kSlots);
    m->slots[s] = line;
    m->owner[s] = -1;
    m->everWritten = true;
}

std::string QSeriesSim::Slot(int slot) const {
    std::lock_guard lock(m->mutex);
    return m->slots[static_cast<size_t>(slot % kSlots)];
}

void QSeriesSim::SetNewestSlot(int slot) {
    std::lock_guard lock(m->mutex);
    m->newest = slot % kSlots;
    m->everWritten = true;
}

void QSeriesSim::SetNextSlot(int slot) {
    std::lock_guard lock(m->mutex);
    // Adding the ring size before the remainder keeps slot 0 from giving -1: it yields 999, after
    // which the next record goes to 0.
    m->newest = (slot + kSlots - 1) % kSlots;
    m->everWritten = true;
}

int QSeriesSim::NewestSlot() const {
    std::lock_guard lock(m->mutex);
    return m->newest;
}

void QSeriesSim::ClearEventLog() {
    std::lock_guard lock(m->mutex);
    m->ClearRing();
}

std::vector<std::string> QSeriesSim::HostLines() const {
    std::lock_guard lock(m->mutex);
    return m->hostLines;
}

std::vector<std::string> QSeriesSim::BadHostLines() const {
    std::lock_guard lock(m->mutex);
    return m->badLines;
}

// Empties both lists but leaves the probe count as it is.
void QSeriesSim::ClearTranscript() {
    std::lock_guard lock(m->mutex);
    m->hostLines.clear();
    m->badLines.clear();
}

int QSeriesSim::ProbesReceived() const {
    std::lock_guard lock(m->mutex);
    return m->probes;
}

RecorderSim& QSeriesSim::Recorder() { return *m->recorder; }

}  // namespace sim
