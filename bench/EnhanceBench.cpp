// Enhancement (speech band and level control together) of a WAV file, as a
// whole process, against "sox in.wav out.wav sinc 300-3400", in turns.
// Usage: enhance_bench [minutes, default 10] [runs, default 7] [rate, default 8000] [channels, default 1]
// (enhance_bench --enhance <in> <out> <choice> [plain] is the enhancing child;
// "plain" runs the same loops without the vector unit.)

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <random>
#include <string>
#include <vector>

#include "bench/BenchHarness.h"
#include "recordings/EnhanceKernels.h"
#include "recordings/WavEnhancer.h"
#include "recordings/WaveHeader.h"

using namespace recordings;
namespace fs = std::filesystem;

namespace {

// Compared with our median time divided by sox's, so smaller is better: 0.4 passes and 0.6 does
// not.
constexpr double kGoalRatio = 0.5;  // at least twice as fast as sox

// Runs one enhancement and turns its outcome into the exit code, 0 for Done and 1 otherwise. The
// vector choice is made before EnhanceWav starts, so the whole pass runs under one setting.
int EnhanceChild(const char* in, const char* out, int choice, bool plain)
{
    enhance_kernels::AllowVector(!plain);
    const EnhanceOutcome o = EnhanceWav(in, out, choice);
    if (o.result != EnhanceResult::Done) {
        std::fprintf(stderr, "enhancement failed: %s\n", EnhanceResultName(o.result));
        return 1;
    }
    return 0;
}

// Writes 16-bit PCM with the channels interleaved frame by frame. Ten minutes at 8000 Hz mono is
// 4,800,000 frames, or 9,600,000 data bytes.
void WriteInput(const std::string& path, uint32_t rate, uint16_t channels, uint64_t frames)
{
    const WaveFormat format{rate, 16, channels};
    const auto data = static_cast<uint32_t>(frames * format.BlockAlign());
    // The RIFF size leaves out its own 8-byte chunk header, so a 44-byte WAV header adds 36 to the
    // data size.
    const WaveHeaderBytes h = BuildWaveHeader(format, data + 36, data);
    std::ofstream out(path, std::ios::binary);
    out.write(reinterpret_cast<const char*>(h.data()), static_cast<std::streamsize>(h.size()));
    // The fixed seed gives the same noise on each start, which keeps timings comparable between
    // runs of the program.
    std::mt19937 noise(7);
    std::vector<int16_t> block;
    block.reserve(65536);
    for (uint64_t i = 0; i < frames; ++i) {
        for (uint16_t ch = 0; ch < channels; ++ch) {
            const double t = static_cast<double>(i) / rate;
            // Speech-like levels: a loud and a quiet passage in turn, a hum below the band and an offset.
            const double loud = (i / rate) % 20 < 12 ? 1.0 : 0.15;
            // Whole seconds pick the level: 0 to 11 of each 20 are loud and 12 to 19 are at 0.15,
            // so at 8000 Hz frame 96000 is the first quiet one. The sum stays between -8500 and
            // 11500, which keeps the cast to int16_t in range. Channel 0 carries 900 Hz and
            // channel 1 carries 1200 Hz.
            const double v = loud * (6000 * std::sin(2 * M_PI * (900 + 300 * ch) * t) +
                                     static_cast<double>(noise() % 2001) - 1000.0) +
                             3000 * std::sin(2 * M_PI * 50 * t) + 1500;
            block.push_back(static_cast<int16_t>(v));
        }
        // Tested after a whole frame, so a block may pass 65536 samples slightly: three channels
        // flush at 65538. The second condition writes the remainder after the last frame.
        if (block.size() >= 65536 || i + 1 == frames) {
            out.write(reinterpret_cast<const char*>(block.data()), static_cast<std::streamsize>(block.size() * 2));
            block.clear();
        }
    }
}

}  // namespace

int main(int argc, char** argv)
{
    // Must come before the positional arguments are read, because atoi would turn "--enhance" into
    // 0 minutes.
    if (argc >= 5 && std::strcmp(argv[1], "--enhance") == 0)
        return EnhanceChild(argv[2], argv[3], std::atoi(argv[4]), argc > 5 && std::strcmp(argv[5], "plain") == 0);

    const int minutes = argc > 1 ? std::atoi(argv[1]) : 10;
    const int runs = argc > 2 ? std::max(1, std::atoi(argv[2])) : 7;
    const uint32_t rate = argc > 3 ? static_cast<uint32_t>(std::atoi(argv[3])) : 8000;
    const uint16_t channels = argc > 4 ? static_cast<uint16_t>(std::atoi(argv[4])) : 1;
    const uint64_t frames = static_cast<uint64_t>(rate) * 60 * static_cast<uint64_t>(minutes);

    const fs::path folder = fs::temp_directory_path() / ("corvane-enhbench-" + std::to_string(std::random_device{}()));
    bench::EmptyFolder(folder.string());
    const std::string in = (folder / "in.wav").string();
    const std::string ours = (folder / "ours.wav").string();
    const std::string theirs = (folder / "sox.wav").string();
    WriteInput(in, rate, channels, frames);
    std::error_code ec;
    const uint64_t bytes = fs::file_size(in, ec);
    std::printf("enhancement against sox, %d runs each in turn, outputs removed and disks synced before each run\n",
                runs);
    std::printf("input: %d min, %u Hz, %u channel(s), %.1f MiB\n", minutes, rate, unsigned{channels},
                static_cast<double>(bytes) / (1 << 20));

    // Takes away both outputs, whichever contender is next, so none of them starts with an old
    // file in place. A file that is not there is no error to fs::remove.
    const auto removeOutputs = [&] {
        fs::remove(ours, ec);
        fs::remove(theirs, ec);
    };
    // The order matters: the ratios below take index 0 as vector, 1 as plain and 2 as sox. The
    // lambdas hold references to locals of main, so they must not outlive it.
    std::vector<bench::Contender> contenders = {
        bench::Contender{"band-pass and level (vector)",
                         [&] { return bench::RunProcess({bench::SelfPath(), "--enhance", in, ours, "1"}); },
                         removeOutputs},
        bench::Contender{"band-pass and level (plain)",
                         [&] { return bench::RunProcess({bench::SelfPath(), "--enhance", in, ours, "1", "plain"}); },
                         removeOutputs},
    };
    const bool haveSox = bench::HaveProgram("sox");
    if (haveSox)
        contenders.push_back(bench::Contender{
            "sox sinc 300-3400", [&] { return bench::RunProcess({"sox", in, theirs, "sinc", "300-3400"}); },
            removeOutputs});
    bench::RunAlternating(contenders, runs);
    removeOutputs();
    fs::remove_all(folder, ec);
    bench::PrintTable(contenders, bytes);

    bool failed = false;
    for (const bench::Contender& c : contenders)
        failed = failed || c.failed;
    // Without sox there is no third contender, so this returns before index 2 is read. The exit
    // code then depends only on whether our own runs failed.
    if (!haveSox) {
        std::printf("goal: enhancement at least 2 x faster than sox: sox is not installed, no ratio\n");
        return failed ? 1 : 0;
    }
    // Medians of 2 s for us and 5 s for sox give 0.4, printed as 2.50 x faster. The figure in
    // brackets compares the fastest run of each side instead.
    const double ratio = contenders[0].stats.median / contenders[2].stats.median;
    char text[64];
    std::snprintf(text, sizeof text, "%.2f x faster (min %.2f x)", 1.0 / ratio,
                  contenders[2].stats.min / contenders[0].stats.min);
    const bool met = bench::PrintGoal("enhancement at least 2 x faster than sox (whole process)", text,
                                      ratio <= kGoalRatio);
    std::printf("(the plain loops take %.2f x the vector ones)\n",
                contenders[1].stats.median / contenders[0].stats.median);
    // A failed contender makes the exit code 1 even when the ratio meets the goal.
    return met && !failed ? 0 : 1;
}
