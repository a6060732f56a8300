// corvane2-recorder-sim: serves a simulated recorder (or, with --type Q1 or
// Q2, a tracking unit; with --type px1 a PX1 unit) on a pseudo-terminal so
// that the program can be tried without a device. Prints the device path on
// its first line of output, then runs until interrupted.
#include <atomic>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <iostream>
#include <string>
#include <vector>

#include "platform/TerminationSignals.h"
#include "platform/UiQueue.h"
#include "tests/sim/FamilySims.h"
#include "tests/sim/PtyDeviceRunner.h"
#include "tests/sim/px1/PX1Sim.h"
#include "tests/sim/qseries/QSeriesSim.h"
#include "tests/sim/recorder/RecorderSim.h"
#include "tests/sim/SimSettings.h"

namespace {

// Goes to standard error, as all messages here do, so that standard output holds nothing but the
// device path. The defaults in the text repeat values set in main() and in the configuration
// types; change them together.
void Usage() {
    std::cerr <<
        "usage: corvane2-recorder-sim [options]\n"
        "  --type TEXT            recorder type in the PONG (default V3+); T2, V3C (with the DX10\n"
        "                         module), W2P and V5RF serve that unit, which the recorder options leave alone\n"
        "  --id TEXT              recorder id in the listing (default V3-01234)\n"
        "  --firmware TEXT        version reply (default \"V3 0.018,20100301,1200\")\n"
        "  --recordings N         number of recordings (default 3)\n"
        "  --pages N              pages of each recording (default 64)\n"
        "  --locked PIN           start locked with this PIN\n"
        "  --accept-any-pin       take any four-digit PIN response\n"
        "  --pin-table DIGITS     the PIN digit table, 100 digits (default: the build's)\n"
        "  --typ R,B,C,G          recording settings: rate, bits, channels, gain (default 8000,8,1,0)\n"
        "  --timer-slot S,D,T,N   a timer slot: slot, YYYYMMDD, HHMMSS, seconds (repeatable)\n"
        "  --timer-mode           start in timer mode\n"
        "  --silent CMD           leave lines starting $V2,CMD unanswered (e.g. TMR,PGM; repeatable)\n"
        "  --nak CMD              refuse lines starting $V2,CMD (repeatable)\n"
        "  --clock-offset S       recorder clock minus local time, seconds\n"
        "  --time-reply LINE      answer every TIME line with LINE\n"
        "  --no-vox               refuse the VOX lines\n"
        "  --vox-reply LINE       answer every VOX line with LINE\n"
        "  --test-mode            the PONG reports the factory test mode\n"
        "  --refuse-test-exit     refuse to leave test mode\n"
        "  --bad-blocks LIST      blocks marked bad, comma-separated (default 17,933; \"\" for none)\n"
        "  --bad-block-count TEXT the count the bad-block report sends\n"
        "  --format-passes N      low-level format passes (0: the short progress form)\n"
        "  --format-blocks N      blocks of the low-level format (default 3000)\n"
        "  --maintenance-line-ms MS  time between erase and format lines (default 250)\n"
        "  --silent-erase         leave the erase line unanswered\n"
        "  --silent-format        leave the low-level format line unanswered\n"
        "  --pacing               send at baud/10 bytes per second\n"
        "  --crlf                 end replies with CR LF\n"
        "  --split-crlf           end replies with CR LF, each LF sent with the next reply\n"
        "  --pull-timeout MS      transfer ends with TIMEOUT after MS without a pull (0: never)\n"
        "  --corrupt-once K       page K has bad check bytes the first time it is sent\n"
        "  --corrupt-always K     page K always has bad check bytes\n"
        "  --lose-pull K          the pull for block K is ignored once\n"
        "  --silent-from K        no block from block K on\n"
        "  --hang-up-after K      the link drops after page K was sent\n"
        "  --come-back-after MS   a dropped link returns after MS (default 3000; the device may change)\n"
        "  --settings FILE        write COM1 = the device, Port=1 and the folders into FILE\n"
        "  --download-folder DIR  DownloadFolder written with --settings\n"
        "  --wav-folder DIR       DecryptFolder written with --settings\n"
        "With --type Q1 or Q2 a tracking unit answers instead:\n"
        "  --events N             events in the unit's log (default 40; beyond 1000 slots it wraps)\n"
        "  --gsm MODE             the GSM module: ready (default), silent, not-ready (three times)\n"
        "  --gsm-delay MS         the GSM module answers MS late\n"
        "With --type px1 a PX1 store-and-forward unit answers instead, on the PX1 port\n"
        "(the settings get Port=8001).\n";
}

// "a,b,c,..." into exactly n numbers.
bool ParseCounts(const std::string& text, size_t n, std::vector<uint32_t>& out) {
    out.clear();
    // Each pass cuts out one piece between commas. An empty piece fails, so "1,,2", "1,2," and an
    // empty text are all refused.
    size_t start = 0;
    for (;;) {
        const size_t comma = text.find(',', start);
        const std::string piece = text.substr(start, comma == std::string::npos ? std::string::npos : comma - start);
        char* end = nullptr;
        const unsigned long v = std::strtoul(piece.c_str(), &end, 10);
        // strtoul takes a minus sign and wraps the value, so the sign is refused by hand. The
        // upper limit matters where unsigned long has 64 bits, since the cast below would cut the
        // value. A nonzero *end means text left over, as in "12x".
        if (piece.empty() || *end || piece[0] == '-' || v > 0xFFFFFFFFul) return false;
        out.push_back(static_cast<uint32_t>(v));
        if (comma == std::string::npos) break;
        start = comma + 1;
    }
    // The number of pieces is checked last, so out can hold values even when the result is false.
    return out.size() == n;
}

bool ParseTimerSlot(const std::string& text, sim::SimTimerSlot& slot) {
    // For "2,20240101,083000,60" the commas are at 1, 10 and 17. A missing comma gives npos, and
    // npos + 1 is 0, so the later searches start over from the beginning; their results are not
    // used, because the next line tests all three.
    const size_t a = text.find(','), b = text.find(',', a + 1), c = text.find(',', b + 1);
    if (a == std::string::npos || b == std::string::npos || c == std::string::npos) return false;
    std::vector<uint32_t> numbers;
    // The first and last fields are joined into "2,60" and parsed as exactly two numbers. A fifth
    // field would end up in the last part and make three, which is refused.
    if (!ParseCounts(text.substr(0, a) + "," + text.substr(c + 1), 2, numbers)) return false;
    slot.slot = numbers[0];
    slot.date = text.substr(a + 1, b - a - 1);
    slot.time = text.substr(b + 1, c - b - 1);
    slot.seconds = numbers[1];
    // The date and time stay text and are checked for length only. The slot is already filled in
    // at this point, so a caller must drop it on false.
    return slot.date.size() == 8 && slot.time.size() == 6;
}

// Reads one whole decimal number of at most 32 bits. On failure out keeps its old value.
bool ParseCount(const char* text, uint32_t& out) {
    char* end = nullptr;
    const unsigned long v = std::strtoul(text, &end, 10);
    if (!text[0] || *end || text[0] == '-' || v > 0xFFFFFFFFul) return false;
    out = static_cast<uint32_t>(v);
    return true;
}

// "17,933"; "" for none.
bool ParseCountList(const std::string& text, std::vector<uint32_t>& out) {
    out.clear();
    size_t start = 0;
    // Unlike ParseCounts(), this accepts an empty text as an empty list. A comma at the end passes
    // too: after "17," start is 3, the size of the text, and the loop ends. An empty item in the
    // middle, as in "17,,933", fails.
    while (start < text.size()) {
        const size_t comma = text.find(',', start);
        const std::string item = text.substr(start, comma == std::string::npos ? std::string::npos : comma - start);
        uint32_t v = 0;
        if (!ParseCount(item.c_str(), v)) return false;
        out.push_back(v);
        if (comma == std::string::npos) break;
        start = comma + 1;
    }
    return true;
}

// Recordings of different formats, every other one listed with a name and
// its first page address.
std::vector<sim::SimRecording> MakeRecordings(uint32_t count, uint32_t pages) {
    struct Format { uint32_t rate; int bits; int channels; uint8_t model; };
    static const Format formats[] = {
        {8000, 8, 1, 37}, {16000, 16, 1, 102}, {11025, 4, 2, 4}, {22050, 8, 2, 101}, {8000, 4, 1, 6},
    };
    std::vector<sim::SimRecording> out;
    uint32_t address = 4096;
    for (uint32_t i = 0; i < count; ++i) {
        // The formats repeat after the fifth recording: recording 6 has the format of recording 1.
        const Format& f = formats[i % (sizeof formats / sizeof formats[0])];
        sim::SimRecording r;
        r.number = static_cast<uint16_t>(i + 1);
        r.sampleRate = f.rate;
        r.bits = f.bits;
        r.channels = f.channels;
        r.model = f.model;
        r.pages = pages;
        // Days stay within 1 to 28, which exist in every month, and hours within 8 to 19.
        // Recording 29 is back on day 1.
        r.day = 1 + static_cast<int>(i % 28);
        r.hour = static_cast<int>(8 + i % 12);
        // A seed of its own for each recording.
        r.seed = 100 + i;
        // Index 1, 3, 5 and so on, which are the recordings numbered 2, 4, 6.
        if (i % 2 == 1) {
            r.listWithAddress = true;
            r.name = "Recording" + std::to_string(i + 1);
            r.firstPageAddress = address;
        }
        // The address moves on for recordings listed without one too, so the page ranges follow
        // each other without overlap. With 64 pages, recording 2 starts at 4096 + 64 = 4160 and
        // recording 4 at 4288.
        address += pages;
        out.push_back(r);
    }
    return out;
}

// Events of a day's work, every third one with a longer text.
std::vector<sim::QSeriesSimEvent> MakeEvents(uint32_t count) {
    static const char* texts[] = {"MOVEMENT", "INPUT 2 ON", "INPUT 2 OFF", "LOW BATTERY", "GSM CALL 0172555",
                                  "TIMER 1 START"};
    std::vector<sim::QSeriesSimEvent> out;
    uint32_t seconds = 770000000;
    for (uint32_t i = 0; i < count; ++i) {
        // The gap grows from 97 to 696 seconds and then starts over, so the times always rise: the
        // first event is at 770000097, the second 98 seconds later.
        seconds += 97 + i % 600;
        std::string text = texts[i % 6];
        // With six texts in turn, the longer form always falls on "INPUT 2 OFF" and "TIMER 1
        // START".
        if (i % 3 == 2) text += " - SMS TO 0049301234567 SENT, ANSWERED WITH CALL BACK";
        out.push_back({seconds, static_cast<uint16_t>(1 + i % 40), text});
    }
    return out;
}

// Set by the termination handler and polled by the main loop; atomic, so that the loop sees the
// change wherever the handler runs.
std::atomic<bool> g_stop{false};

}  // namespace

// Reads the options, builds the simulators, serves one of them and then watches the link until
// interrupted. The exit code is 0 after an interrupt or --help, 1 when the pseudo-terminal or the
// settings file fails, and 2 for bad arguments.
int main(int argc, char** argv) {
    sim::RecorderSimConfig config;
    // By hand, an erase and a format take long enough to watch.
    config.maintenanceLineMs = 250;
    // The program built here answers challenges with this table.
    config.pinDigitTable = CORVANE_PIN_DIGIT_TABLE_TEXT;
    // Collected apart from config and handed to the recorder through SetFaults() once it exists.
    sim::DownloadFaults faults;
    uint32_t recordings = 3, pages = 64, comeBackMs = 3000, events = 40, gsmDelay = 0;
    std::string gsm = "ready";
    std::string settings, downloadFolder, wavFolder;
    for (int i = 1; i < argc; ++i) {
        const std::string a = argv[i];
        // Takes the next argument and moves i past it, so a branch must call it exactly once.
        // Whatever follows is taken, even another option: "--id --pacing" sets the id to
        // "--pacing". It exits directly because a lambda cannot return from main().
        const auto value = [&]() -> const char* {
            if (i + 1 >= argc) {
                std::cerr << "missing value after " << a << "\n";
                std::exit(2);
            }
            return argv[++i];
        };
        // For options that need a number; it calls value() itself, so a branch uses one or the
        // other.
        const auto count = [&]() {
            uint32_t v = 0;
            if (!ParseCount(value(), v)) {
                std::cerr << "not a count after " << a << "\n";
                std::exit(2);
            }
            return v;
        };
        // Options are handled in the order given. A repeated option replaces its earlier value,
        // except --timer-slot, --silent and --nak, which add an entry each time.
        if (a == "--type") config.type = value();
        else if (a == "--id") config.recorderId = value();
        else if (a == "--firmware") config.firmware = value();
        else if (a == "--recordings") recordings = count();
        else if (a == "--pages") pages = count();
        else if (a == "--locked") {
            config.pin = value();
            config.startLocked = true;
        } else if (a == "--accept-any-pin") config.acceptAnyPin = true;
        else if (a == "--pin-table") {
            config.pinDigitTable = value();
            // The length and the characters are both checked here, so a wrong table stops the
            // program before any device is offered.
            if (config.pinDigitTable.size() != 100 ||
                config.pinDigitTable.find_first_not_of("0123456789") != std::string::npos) {
                std::cerr << "--pin-table takes 100 digits\n";
                return 2;
            }
        } else if (a == "--typ") {
            std::vector<uint32_t> v;
            if (!ParseCounts(value(), 4, v)) {
                std::cerr << "--typ takes rate,bits,channels,gain\n";
                return 2;
            }
            config.typRate = v[0];
            config.typBits = static_cast<int>(v[1]);
            config.typChannels = static_cast<int>(v[2]);
            config.typGain = static_cast<int>(v[3]);
        } else if (a == "--timer-slot") {
            sim::SimTimerSlot slot;
            if (!ParseTimerSlot(value(), slot)) {
                std::cerr << "--timer-slot takes slot,YYYYMMDD,HHMMSS,seconds\n";
                return 2;
            }
            config.timerSlots.push_back(slot);
        } else if (a == "--timer-mode") config.timerMode = true;
        else if (a == "--silent") config.lineFaults.push_back({value(), sim::LineFault::Kind::Silent, -1});
        else if (a == "--nak") config.lineFaults.push_back({value(), sim::LineFault::Kind::Nak, -1});
        else if (a == "--clock-offset") config.clockOffsetSeconds = std::strtoll(value(), nullptr, 10);
        else if (a == "--time-reply") config.timeReplyOverride = value();
        else if (a == "--no-vox") config.voxAnswer = sim::VoxAnswer::Nak;
        else if (a == "--vox-reply") config.voxReplyOverride = value();
        else if (a == "--test-mode") config.testMode = 1;
        else if (a == "--refuse-test-exit") config.refuseTestModeExit = true;
        else if (a == "--bad-blocks") {
            // The list replaces the default blocks, so an empty argument leaves none.
            if (!ParseCountList(value(), config.badBlocks)) {
                std::cerr << "not a list of counts after " << a << "\n";
                std::exit(2);
            }
        } else if (a == "--bad-block-count") config.badBlockCountText = value();
        else if (a == "--format-passes") config.formatPasses = count();
        else if (a == "--format-blocks") config.formatBlocks = count();
        else if (a == "--maintenance-line-ms") config.maintenanceLineMs = count();
        else if (a == "--silent-erase") config.eraseSilent = true;
        else if (a == "--silent-format") config.formatSilent = true;
        else if (a == "--pacing") config.pacing = true;
        else if (a == "--crlf") config.crLf = true;
        else if (a == "--split-crlf") config.crLf = config.lineFeedWithNextReply = true;
        else if (a == "--pull-timeout") config.pullTimeoutMs = count();
        else if (a == "--corrupt-once") faults.corruptPageOnce = count();
        else if (a == "--corrupt-always") faults.corruptPageAlways = count();
        else if (a == "--lose-pull") faults.losePullForBlock = count();
        else if (a == "--silent-from") faults.silentFromBlock = count();
        else if (a == "--hang-up-after") faults.hangUpAfterPage = count();
        else if (a == "--come-back-after") comeBackMs = count();
        else if (a == "--settings") settings = value();
        else if (a == "--download-folder") downloadFolder = value();
        else if (a == "--wav-folder") wavFolder = value();
        else if (a == "--events") events = count();
        else if (a == "--gsm") gsm = value();
        else if (a == "--gsm-delay") gsmDelay = count();
        else if (a == "--help" || a == "-h") {
            Usage();
            return 0;
        } else {
            std::cerr << "unknown option " << a << "\n";
            Usage();
            return 2;
        }
    }
    // A recording has at least one page, so --pages 0 acts as --pages 1.
    if (pages == 0) pages = 1;
    // Made after the loop, so that --recordings and --pages can come in either order.
    config.recordings = MakeRecordings(recordings, pages);

    // Before the runner's thread starts, so that it inherits the signal mask.
    platform::InstallTerminationHandler([] { g_stop = true; });

    // The type text alone selects the kind of unit. It must match exactly: "px1" and "PX1" are
    // accepted, "Px1" is not.
    const bool trackingUnit = config.type == "Q1" || config.type == "Q2";
    const bool px1Unit = config.type == "px1" || config.type == "PX1";
    // Goes into the settings file as the port, both now and after a link that came back.
    const int portCode = px1Unit ? 8001 : 1;
    // Checked for every type, so a wrong --gsm stops a plain recorder as well.
    if (gsm != "ready" && gsm != "silent" && gsm != "not-ready") {
        std::cerr << "--gsm takes ready, silent or not-ready\n";
        return 2;
    }
    // The recorder, the tracking unit and the PX1 unit are built whatever the type is; only the
    // one chosen below is connected to the terminal.
    sim::RecorderSim recorder(config, CORVANE_GUARD_TOKEN_TEXT);
    recorder.SetFaults(faults);
    // The pages are made before the first request asks for them.
    if (!trackingUnit && !px1Unit)
        for (size_t i = 0; i < config.recordings.size(); ++i) recorder.Fixture(i);
    sim::QSeriesSimConfig unitConfig;
    unitConfig.q2 = config.type == "Q2";
    unitConfig.gsm = gsm == "silent"      ? sim::GsmBehaviour::Silent
                     : gsm == "not-ready" ? sim::GsmBehaviour::NotReadyFirst
                                          : sim::GsmBehaviour::Ready;
    unitConfig.gsmDelayMs = gsmDelay;
    sim::QSeriesSim unit(unitConfig);
    // The log is filled before the runner's thread starts, so the first request already finds the
    // events.
    unit.LogEvents(MakeEvents(events));

    // The braces make this an object; with empty parentheses the line would declare a function.
    sim::PX1Sim px1Sim(sim::PX1SimConfig{});
    const std::unique_ptr<sim::SimulatedDevice> family = sim::MakeFamilySim(config.type);
    // The order decides: PX1 first, then a family simulator, then the tracking unit, with the
    // recorder for any other type. The casts give the branches one common type, so the reference
    // binds to the simulator itself.
    sim::SimulatedDevice& served = px1Unit        ? static_cast<sim::SimulatedDevice&>(px1Sim)
                                   : family       ? *family
                                   : trackingUnit ? static_cast<sim::SimulatedDevice&>(unit)
                                                  : recorder;
    // Declared after the simulators and so destroyed before them: on an early return its
    // destructor joins the thread while the served device still exists.
    sim::PtyDeviceRunner runner(served);
    // Has to come before the path is used, since the pseudo-terminal is opened here.
    if (!runner.Start()) {
        std::cerr << "no pseudo-terminal available\n";
        return 1;
    }
    // The path is printed after the settings are written: a script that waits for it can start the program.
    if (!settings.empty() && !sim::WriteSimulatorSettings(settings, runner.DevicePath(), downloadFolder, wavFolder, portCode)) {
        std::cerr << "could not write " << settings << "\n";
        return 1;
    }
    // std::endl also flushes, so a script reading through a pipe gets the path at once.
    std::cout << runner.DevicePath() << std::endl;
    if (px1Unit)
        std::cerr << "PX1 unit simulator on " << runner.DevicePath() << " (PX1 port 8001); interrupt to stop\n";
    else if (trackingUnit)
        std::cerr << "tracking unit simulator (" << config.type << ", " << events << " events) on "
                  << runner.DevicePath() << "; interrupt to stop\n";
    else
        std::cerr << "recorder simulator (" << config.type << ", " << config.recordings.size()
                  << " recordings) on " << runner.DevicePath() << "; interrupt to stop\n";
    // Time without a link, counted in passes of 100 and not read from a clock: the default of 3000
    // is reached on the 30th pass.
    uint32_t downForMs = 0;
    while (!g_stop) {
        // Each pass waits for queued work, nominally up to 100 ms, and runs it on this thread. An
        // interrupt is noticed when the loop condition is tested again.
        platform::WaitForUiWork(100);
        platform::DrainUiQueue();
        if (runner.IsConnected()) {
            // Starts the count afresh, so that every drop gets the full waiting time.
            downForMs = 0;
            continue;
        }
        downForMs += 100;
        // ComeBack() is tried only once the time is up. If it fails, the count stays above the
        // limit and the next pass tries again.
        if (downForMs >= comeBackMs && runner.ComeBack()) {
            std::cerr << "link dropped and back on " << runner.DevicePath() << "\n";
            // The new pseudo-terminal may have another path, so the settings are written again for
            // a program that reads them later.
            if (!settings.empty())
                sim::WriteSimulatorSettings(settings, runner.DevicePath(), downloadFolder, wavFolder, portCode);
        }
    }
    // Ends the runner's thread and closes the terminal before the simulators go out of scope.
    runner.Stop();
    return 0;
}
