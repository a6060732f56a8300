// corvane2-snf-sim: serves a simulated store-and-forward receiver on two
// pseudo-terminals (serial line and data channel), which the program reaches
// on its dual QuickUSB link through the stand-in module library
// (libquickusb.so of this folder, found with LD_LIBRARY_PATH and
// $CORVANE_QUICKUSB_PTYS). Prints the path file on its first line of
// output, then runs until interrupted.
#include <atomic>
#include <cstdlib>
#include <iostream>
#include <string>

#include "common/NandEcc.h"
#include "platform/ProfileFile.h"
#include "platform/TerminationSignals.h"
#include "platform/UiQueue.h"
#include "tests/sim/snf/SnfPtyRunner.h"
#include "tests/sim/snf/SnfReceiverSim.h"

// Faults are named by designated initializers; the others stay unset.
#pragma GCC diagnostic ignored "-Wmissing-field-initializers"

namespace {

// Set by the termination handler and tested by the loop at the end of main.
std::atomic<bool> g_stop{false};

// Goes to the error stream, which leaves standard output to the path line. The defaults for
// recordings, units, name, logs and come-back time repeat the initial values in main and have to
// be changed together with them.
void Usage() {
    std::cerr <<
        "usage: corvane2-snf-sim --paths FILE [options]\n"
        "  --paths FILE           write the two terminals' device paths into FILE\n"
        "  --serial TEXT          the receiver's serial (default SNF-0042)\n"
        "  --recordings N         number of recordings (default 3)\n"
        "  --units N              528-byte units of each recording (default 200)\n"
        "  --name TEXT            the first recording's name (default SNF01)\n"
        "  --logs N               entries in the receiver's log (default 12)\n"
        "  --free N               free memory in 4096-byte blocks (default 262144)\n"
        "  --offline-waits N      OFFLINE is answered WAIT N times first\n"
        "  --lose-page K          page K of a recording is left out once\n"
        "  --corrupt-once K       page K has an uncorrectable spare record once\n"
        "  --bit-error K          page K always has one correctable bit error\n"
        "  --bad-values K         page K's record end and index lie outside its data once\n"
        "  --short-page K         only 3000 bytes of page K go out once\n"
        "  --hang-up-after K      the link drops after K pages\n"
        "  --come-back-after MS   a dropped link returns after MS (default 3000)\n"
        "  --settings FILE        write Port=3000 and the folders into FILE\n"
        "  --download-folder DIR  DownloadFolder written with --settings\n"
        "  --wav-folder DIR       DecryptFolder written with --settings\n";
}

// Accepts a decimal number of 0 or more that fills the whole text: "12" passes, while "12x", "-1"
// and an empty text are refused and leave out unchanged.
bool ParseCount(const char* text, int64_t& out) {
    char* end = nullptr;
    const long long v = std::strtoll(text, &end, 10);
    if (!text[0] || *end || v < 0) return false;
    out = v;
    return true;
}

// Used in turn for the log entries. The "% 6" in main must match the number of texts here.
const char* kLogTexts[] = {"Started", "Upload done, 3 files", "Recorder connected", "Low battery",
                           "Script slot 2 executed", "FTP error 421, retrying"};

}  // namespace

// Returns 0 after a normal stop or --help, 1 when the terminals or a file cannot be set up, and 2
// for a bad command line.
int main(int argc, char** argv) {
    sim::SnfReceiverSimConfig config;
    sim::SnfDownloadFaults faults;
    int64_t recordings = 3, units = 200, logs = 12, comeBackMs = 3000;
    std::string name = "SNF01", paths, settings, downloadFolder, wavFolder;
    for (int i = 1; i < argc; ++i) {
        const std::string a = argv[i];
        // Takes the argument after the option and moves i onto it, so that the loop's own ++i then
        // skips it. For "--units 50" with the option at 3, it returns argument 4 and the loop goes
        // on at 5. Call it once for each option, as a second call would use up the next option.
        const auto value = [&]() -> const char* {
            if (i + 1 >= argc) {
                std::cerr << "missing value after " << a << "\n";
                std::exit(2);
            }
            return argv[++i];
        };
        // Reads its text through value(), so it also moves i on by one. Bad text ends the program
        // here, before anything has been started or written.
        const auto count = [&]() {
            int64_t v = 0;
            if (!ParseCount(value(), v)) {
                std::cerr << "not a count after " << a << "\n";
                std::exit(2);
            }
            return v;
        };
        if (a == "--paths") paths = value();
        else if (a == "--serial") config.serial = value();
        else if (a == "--recordings") recordings = count();
        else if (a == "--units") units = count();
        else if (a == "--name") name = value();
        else if (a == "--logs") logs = count();
        else if (a == "--free") config.freeBlocks = count();
        else if (a == "--offline-waits") config.offlineWaits = static_cast<int>(count());
        else if (a == "--lose-page") faults.losePageOnce = count();
        else if (a == "--corrupt-once") faults.corruptPageOnce = count();
        else if (a == "--bit-error") faults.bitErrorPage = count();
        else if (a == "--bad-values") faults.badValuesPageOnce = count();
        else if (a == "--short-page") faults.shortPageOnce = count();
        else if (a == "--hang-up-after") faults.hangUpAfterPages = count();
        else if (a == "--come-back-after") comeBackMs = count();
        else if (a == "--settings") settings = value();
        else if (a == "--download-folder") downloadFolder = value();
        else if (a == "--wav-folder") wavFolder = value();
        else if (a == "--help" || a == "-h") {
            Usage();
            return 0;
        } else {
            std::cerr << "unknown option " << a << "\n";
            Usage();
            return 2;
        }
    }
    // Checked after the whole command line has been read, so --help works without --paths.
    if (paths.empty()) {
        Usage();
        return 2;
    }
    // Only the first recording takes the name from --name. The others are numbered from their
    // index plus one, padded to two digits: index 1 gives SNF02, 8 gives SNF09 and 9 gives SNF10.
    // A unit count of 0 is raised to 1.
    for (int64_t r = 0; r < recordings; ++r)
        config.recordings.push_back({r == 0 ? name : "SNF" + std::string(r < 9 ? "0" : "") + std::to_string(r + 1),
                                     r + 1, units > 0 ? units : 1, static_cast<uint32_t>(100 + r)});
    // The remainders spread the entries while keeping every field valid: days 1 to 28, hours 8 to
    // 19, minutes and seconds below 60. Entry 13 falls on day 14 at 093149. From entry 28 on the
    // days start again at 1, so a long log is not in order of time.
    for (int64_t e = 0; e < logs; ++e) {
        char date[16], time[16];
        std::snprintf(date, sizeof date, "202405%02d", static_cast<int>(1 + e % 28));
        std::snprintf(time, sizeof time, "%02d%02d%02d", static_cast<int>(8 + e % 12), static_cast<int>(e * 7 % 60),
                      static_cast<int>(e * 13 % 60));
        config.logs.push_back({date, time, kLogTexts[e % 6]});
    }

    // Before the runner's thread starts, so that it inherits the signal mask.
    platform::InstallTerminationHandler([] { g_stop = true; });
    BuildEccTable();
    sim::SnfReceiverSim receiver(config);
    // Set before Start, so that the faults are in place when serving begins.
    receiver.SetFaults(faults);
    // Declared after the receiver it serves, so it is destroyed first.
    sim::SnfPtyRunner runner(receiver, paths, static_cast<uint32_t>(comeBackMs));
    // Comes before the settings and the path line, so a failed start neither changes the settings
    // file nor announces any terminals.
    if (!runner.Start()) {
        std::cerr << "no pseudo-terminals available, or " << paths << " could not be written\n";
        return 1;
    }
    if (!settings.empty()) {
        // Loaded before anything is set, so that the test of ProfileIni below sees what the file
        // already holds. An entry that is present is kept; NOINIT only serves to tell a missing
        // one.
        platform::ProfileFile profile(settings);
        profile.Load();
        profile.SetInt("Options", "Port", 3000);
        // No question for a profiles file at the first start.
        if (profile.GetString("Options", "ProfileIni", "NOINIT") == "NOINIT") profile.SetString("Options", "ProfileIni", "");
        // A folder not given on the command line leaves its entry alone.
        if (!downloadFolder.empty()) profile.SetString("Options", "DownloadFolder", downloadFolder);
        if (!wavFolder.empty()) profile.SetString("Options", "DecryptFolder", wavFolder);
        if (!profile.Save()) {
            std::cerr << "could not write " << settings << "\n";
            return 1;
        }
    }
    // Printed once the terminals exist and any settings are saved, so a script can wait for this
    // line before it starts the program. The flush by endl matters when output goes to a pipe,
    // where the line would otherwise stay in the buffer while the simulator runs.
    std::cout << paths << std::endl;
    std::cerr << "store-and-forward receiver simulator (" << config.recordings.size() << " recordings of " << units
              << " units) on " << runner.SerialPath() << " and " << runner.DataPath() << "; interrupt to stop\n";
    // The termination handler runs on this thread, through the queue.
    while (!g_stop) {
        // The bounded wait makes the loop come back to test g_stop even when no work arrives.
        // Draining the queue is what runs the termination handler, so without it an interrupt
        // would not end the loop.
        platform::WaitForUiWork(100);
        platform::DrainUiQueue();
    }
    // Stops the serving while the receiver still exists.
    runner.Stop();
    return 0;
}
