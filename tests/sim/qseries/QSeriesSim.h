#pragma once
// A simulated Q1 or Q2 tracking unit: the unit's side of the "$KQC"
// dialect, its GSM module's "$QSC,,FON,PRM" probe and its event log of 1000
// slots, for tests and for trying the program without a unit. The "$V2,"
// lines (the main window's ping and identification) go to a simulated
// recorder inside, whose PONG names the type Q1 or Q2.
//
// Lines from the host end at CR (LF dropped, text before the first '$'
// dropped). Replies end with CR LF. Thread-safe, as every simulated device.
#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <set>
#include <string>
#include <string_view>
#include <vector>

#include "tests/sim/SimulatedDevice.h"
#include "tests/sim/recorder/RecorderSim.h"

namespace sim {

// How the GSM module answers the probe.
enum class GsmBehaviour {
    Ready,         // "READY" at once
    Silent,        // never
    NotReadyFirst, // notReadyAnswers times "INIT", then "READY"
};

// One event as the unit logs it; text is Windows-1252 without zero bytes.
struct QSeriesSimEvent {
    uint32_t seconds = 0;  // since 2000-01-01 00:00:00
    uint16_t id = 0;
    std::string text;
    friend bool operator==(const QSeriesSimEvent&, const QSeriesSimEvent&) = default;
};

// The unit's settings as it keeps them: the value fields of its
// acknowledgements, as text.
struct QSeriesSimSettings {
    std::array<std::string, 3> ctl{"OFF", "OFF", "OFF"};  // A, B, C
    // date, time, duration, period, A, B, C
    std::array<std::array<std::string, 7>, 4> timers;
    std::array<std::string, 5> movement{"OFF", "OFF", "OFF", "OFF", "OFF"};  // call, plain, A, B, C
    std::string shock = "30";
    std::string voltage = "135";
    // input 1 and 2: name, call, plain, "OFF", A, C, B
    std::array<std::array<std::string, 7>, 2> triggers;
    std::string mic = "BOTH";
    QSeriesSimSettings();
    friend bool operator==(const QSeriesSimSettings&, const QSeriesSimSettings&) = default;
};

struct QSeriesSimConfig {
    bool q2 = false;
    std::string version = "2.04";
    GsmBehaviour gsm = GsmBehaviour::Ready;
    int notReadyAnswers = 3;
    // The GSM module answers this long after the probe (a late READY).
    uint32_t gsmDelayMs = 0;
    QSeriesSimSettings settings;
};

struct QSeriesFaults {
    // Keywords (field 2, e.g. "CTL", "TMR") the unit never answers.
    std::set<std::string> silent;
    // Keywords answered only after this many sends went unanswered.
    std::map<std::string, int> answerAfter;
    // Keywords refused with "$KQN".
    std::set<std::string> refused;
    // Keywords whose acknowledgement carries no value fields.
    std::set<std::string> shortAcks;
    // Put before every "$KQA" line.
    std::string junkPrefix;
    // The index acknowledgement's value instead of the newest slot.
    std::optional<std::string> indexAnswer;
    // A range sends only this many records and then nothing (no END).
    std::optional<uint32_t> recordsBeforeSilence;
};

class QSeriesSim : public SimulatedDevice {
public:
    // nowMs: the time source (the GSM module's delay); empty uses platform::NowMs.
    explicit QSeriesSim(QSeriesSimConfig config, std::function<uint64_t()> nowMs = {});
    ~QSeriesSim() override;
    QSeriesSim(const QSeriesSim&) = delete;
    QSeriesSim& operator=(const QSeriesSim&) = delete;

    void Feed(std::string_view hostBytes) override;
    std::string TakeOutput(size_t max = SIZE_MAX) override;
    void Tick() override;
    unsigned Baud() const override;
    void SetBaudListener(std::function<void(unsigned)> listener) override;

    void SetFaults(QSeriesFaults faults);
    QSeriesSimSettings Settings() const;
    void SetSettings(const QSeriesSimSettings& settings);
    bool PoweredOff() const;

    // Logs events one after the other from the slot after the newest one
    // (slot 0 on an empty log), wrapping from slot 999 to 0: a start record
    // with 18 text bytes, then continuation records of 24.
    void LogEvents(const std::vector<QSeriesSimEvent>& events);
    // The logged events whose records are all still in the ring, oldest first.
    std::vector<QSeriesSimEvent> SurvivingEvents() const;
    // Slot contents as sent (64 hexadecimal digits), and the newest slot.
    void SetSlot(int slot, const std::string& line);
    std::string Slot(int slot) const;
    void SetNewestSlot(int slot);
    // The next record goes to this slot (as if the ring had been written up
    // to the slot before it).
    void SetNextSlot(int slot);
    int NewestSlot() const;
    // Empties the ring (as "$KQC,,DNL,EVT,CLR" does).
    void ClearEventLog();

    // Host lines (without CR) in order, the recorder's included.
    std::vector<std::string> HostLines() const;
    // Host lines of the unit's dialect that break its rules (a wrong number
    // of fields, a value out of its set, a typed text with separators).
    std::vector<std::string> BadHostLines() const;
    void ClearTranscript();
    int ProbesReceived() const;

    // The record lines of one event as LogEvents writes them.
    static std::vector<std::string> EncodeEvent(const QSeriesSimEvent& event);

    RecorderSim& Recorder();

private:
    struct Impl;
    std::unique_ptr<Impl> m;
};

}  // namespace sim
