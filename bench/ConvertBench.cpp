// IX2 chain to WAV pieces with reports, as a whole process, against cp of
// files of the WAV output's size and cp of the input, in turns; and, as the
// floor of any program that makes its output in its own memory, a process
// that only writes files of the output's sizes from one buffer.
// Usage: convert_bench [MiB, default 512] [runs, default 5] [bits 4|16 ..., default 4 16]
// (convert_bench --convert <segment base> <wav name> is the converting child;
// convert_bench --write <folder> <bytes>... is the writing child;
// convert_bench --chain <segment base> <MiB> <bits> only writes a chain, to profile with.)

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <random>
#include <string>
#include <vector>

#include "bench/BenchChain.h"
#include "bench/BenchHarness.h"
#include "platform/FileHandle.h"
#include "recorder/conversion/WavConversion.h"
#include "recordings/DecodedBlockStream.h"
#include "recordings/Ix2File.h"
#include "recordings/PageDecoder.h"
#include "recordings/WaveHeader.h"

using namespace recordings;
namespace fs = std::filesystem;

namespace {

constexpr double kGoalRatio = 1.5;
// In KiB, the unit of Contender::maxRssKiB; the peak has to stay below it, not just reach it.
constexpr int64_t kGoalPeakKiB = 64 * 1024;

// The exit status is all the parent learns of the conversion. It is 0 only when there is at least
// one outcome and each one succeeded without being skipped, so a child that found nothing to do is
// not timed as a fast conversion.
int ConvertChild(const std::string& base, const std::string& wavName)
{
    recorder::ConversionSettings settings;  // no cut: one piece per segment
    recorder::WavConversion engine(settings, recorder::ConversionCallbacks{});
    const std::vector<recorder::ConversionOutcome> outcomes = engine.ConvertSegmentChain(base, wavName);
    bool ok = !outcomes.empty();
    for (const recorder::ConversionOutcome& o : outcomes)
        ok = ok && o.result && !o.skipped;
    return ok ? 0 : 1;
}

// Files of the given sizes written from one buffer in writes as large as the
// conversion's blocks: what writing the output costs, without making it.
int WriteChild(const std::string& folder, const std::vector<uint64_t>& sizes)
{
    std::vector<uint8_t> buffer(DecodedBlockStream::kBlockPcmBytes);
    // The bytes vary instead of being all zero: 7, 138, 13 and so on. As 131 is odd, each run of
    // 256 bytes holds every value once.
    for (std::size_t i = 0; i < buffer.size(); ++i)
        buffer[i] = static_cast<uint8_t>(i * 131 + 7);
    for (std::size_t f = 0; f < sizes.size(); ++f) {
        platform::FileHandle file;
        const std::string path = folder + "/written." + std::to_string(f) + ".wav";
        if (!file.Open(path, platform::FileHandle::kWrite | platform::FileHandle::kCreate |
                                 platform::FileHandle::kTruncate, 0600))
            return 1;
        // The last write takes what is left: a size of two and a half buffers makes two full
        // writes and a half one. The minimum is taken in 64 bits before narrowing, so sizes above
        // 4 GiB are not cut. A size of 0 leaves an empty file.
        for (uint64_t left = sizes[f]; left > 0;) {
            const std::size_t n = static_cast<std::size_t>(std::min<uint64_t>(left, buffer.size()));
            if (file.Write(buffer.data(), n) != n)
                return 1;
            left -= n;
        }
        if (!file.Close())
            return 1;
    }
    return 0;
}

// Adds up the .wav files directly inside the folder, without going into subfolders. A folder that
// cannot be opened gives 0 bytes, which the caller's comparison with the expected size then
// catches.
uint64_t FolderBytes(const fs::path& folder, std::vector<std::string>* files = nullptr)
{
    std::error_code ec;
    uint64_t bytes = 0;
    for (const fs::directory_entry& e : fs::directory_iterator(folder, ec)) {
        if (e.path().extension() != ".wav")
            continue;
        bytes += e.file_size(ec);
        if (files)
            files->push_back(e.path().string());
    }
    // Directory iteration has no fixed order; sorting gives cp and the writing child their files
    // in name order.
    if (files)
        std::sort(files->begin(), files->end());
    return bytes;
}

// One kind of page: false when a goal was missed or a run failed.
bool BenchBits(const fs::path& top, uint64_t totalBytes, int runs, int bits)
{
    const fs::path folder = top / ("bits" + std::to_string(bits));
    // The chain lies in "in" and the conversion writes to "wav"; "ref" keeps the reference files
    // and "copy" takes what cp and the writing child make. The prepare steps empty "wav" and
    // "copy" before every run, so nothing that has to last may lie there.
    const fs::path in = folder / "in", wav = folder / "wav", ref = folder / "ref", copy = folder / "copy";
    for (const fs::path& p : {in, wav, ref, copy})
        bench::EmptyFolder(p.string());
    const std::string base = (in / "bench.1").string();
    const std::string wavName = (wav / "bench.wav").string();

    bench::BenchChain chain;
    if (!bench::WriteBenchChain(base, totalBytes, bits, chain))
        return false;
    uint64_t inputBytes = 0;
    for (const std::string& f : chain.files)
        inputBytes += fs::file_size(f);
    std::printf("\n%d-bit pages: %llu segments, %llu pages, %.1f MiB of IX2\n", bits,
                static_cast<unsigned long long>(chain.segments), static_cast<unsigned long long>(chain.totalPages),
                static_cast<double>(inputBytes) / (1 << 20));

    // A first conversion gives the files of the output's size for cp.
    const std::vector<std::string> convertArgs = {bench::SelfPath(), "--convert", base, wavName};
    // This run is outside the statistics; it only makes the reference files and shows that the
    // conversion works at all.
    if (!bench::RunProcess(convertArgs).ok)
        return false;
    std::vector<std::string> outputs;
    const uint64_t outputBytes = FolderBytes(wav, &outputs);
    // With no cut set, each segment becomes one WAV file, so the total is the decoded size of all
    // pages plus one header per segment. Any other total ends the bench here, since the times
    // would then compare different amounts of data.
    const uint64_t expected = chain.totalPages * static_cast<uint64_t>(DecodedBytesPerPage(chain.header.format)) +
                              chain.segments * kWaveHeaderSize;
    if (outputBytes != expected) {
        std::fprintf(stderr, "WAV output is %llu bytes, expected %llu\n", static_cast<unsigned long long>(outputBytes),
                     static_cast<unsigned long long>(expected));
        return false;
    }
    std::vector<std::string> refFiles;
    // Moving the files within the same temporary folder copies no data, and it takes them out of
    // "wav" before the timed conversions empty it.
    for (const std::string& o : outputs) {
        const fs::path to = ref / fs::path(o).filename();
        fs::rename(o, to);
        refFiles.push_back(to.string());
    }
    std::printf("WAV output: %zu files, %.1f MiB\n", refFiles.size(), static_cast<double>(outputBytes) / (1 << 20));

    // The slash at the end of the target makes cp insist on a folder, even when there is only one
    // file to copy.
    std::vector<std::string> cpOutput = {"cp"};
    cpOutput.insert(cpOutput.end(), refFiles.begin(), refFiles.end());
    cpOutput.push_back(copy.string() + "/");
    std::vector<std::string> cpInput = {"cp"};
    cpInput.insert(cpInput.end(), chain.files.begin(), chain.files.end());
    cpInput.push_back(copy.string() + "/");

    // The sizes are read from the reference files, so the writing child makes as many files as the
    // conversion, each of the same length.
    std::vector<std::string> writeOutput = {bench::SelfPath(), "--write", copy.string()};
    for (const std::string& f : refFiles)
        writeOutput.push_back(std::to_string(fs::file_size(f)));

    // The order matters: the ratios below pick contenders by index, 0 for the conversion, 1 for cp
    // of the output's size, 2 for cp of the input and 3 for plain writing. The lambdas hold
    // references to the argument lists and folders, which must outlive RunAlternating.
    std::vector<bench::Contender> contenders = {
        bench::Contender{"IX2 -> WAV", [&] { return bench::RunProcess(convertArgs); },
                         [&] { bench::EmptyFolder(wav.string()); }},
        bench::Contender{"cp, output's size", [&] { return bench::RunProcess(cpOutput); },
                         [&] { bench::EmptyFolder(copy.string()); }},
        bench::Contender{"cp, the input", [&] { return bench::RunProcess(cpInput); },
                         [&] { bench::EmptyFolder(copy.string()); }},
        bench::Contender{"write(), output's sizes", [&] { return bench::RunProcess(writeOutput); },
                         [&] { bench::EmptyFolder(copy.string()); }},
    };
    bench::RunAlternating(contenders, runs);
    bench::EmptyFolder(copy.string());
    bench::EmptyFolder(wav.string());
    // The rate column divides the output's bytes by each median, also for cp of the input, whose
    // own byte count is different.
    bench::PrintTable(contenders, outputBytes);

    const bench::Contender& convert = contenders[0];
    // A ratio of medians: 0.90 s for the conversion against 0.72 s for cp gives 1.25, within the
    // goal. The minimum ratio printed beside it is for information and decides nothing.
    const double toOutput = convert.stats.median / contenders[1].stats.median;
    const double toInput = convert.stats.median / contenders[2].stats.median;
    char text[64];
    std::snprintf(text, sizeof text, "%.2f x (min %.2f)", toOutput, convert.stats.min / contenders[1].stats.min);
    bool met = bench::PrintGoal(std::to_string(bits) + "-bit IX2 -> WAV within 1.5 x cp of the output's size",
                                text, toOutput <= kGoalRatio);
    std::snprintf(text, sizeof text, "%.1f MiB", static_cast<double>(convert.maxRssKiB) / 1024.0);
    // PrintGoal stands before "&& met" so that the memory line is printed even when the time goal
    // was missed.
    met = bench::PrintGoal("peak memory of the conversion under 64 MiB", text, convert.maxRssKiB < kGoalPeakKiB) && met;
    std::printf("(IX2 -> WAV is %.2f x cp of the input; only writing the output's bytes from memory is %.2f x cp "
                "of the output's size)\n",
                toInput, contenders[3].stats.median / contenders[1].stats.median);
    // A failed cp or writing run fails the whole kind as well, because the ratios rest on its
    // times.
    bool failed = false;
    for (const bench::Contender& c : contenders)
        failed = failed || c.failed;
    return met && !failed;
}

}  // namespace

int main(int argc, char** argv)
{
    // The child modes are tested first: BenchBits starts this same program with them, and a child
    // must do its one job without setting up a benchmark.
    if (argc == 4 && std::strcmp(argv[1], "--convert") == 0)
        return ConvertChild(argv[2], argv[3]);
    if (argc >= 3 && std::strcmp(argv[1], "--write") == 0) {
        std::vector<uint64_t> sizes;
        for (int i = 3; i < argc; ++i)
            sizes.push_back(std::strtoull(argv[i], nullptr, 10));
        return WriteChild(argv[2], sizes);
    }
    if (argc == 5 && std::strcmp(argv[1], "--chain") == 0) {
        bench::BenchChain chain;
        return bench::WriteBenchChain(argv[2], std::strtoull(argv[3], nullptr, 10) << 20, std::atoi(argv[4]), chain) ? 0 : 1;
    }

    // The shift turns MiB into bytes for both the argument and the default. Text that is not a
    // number reads as 0, which still makes a chain of one segment.
    const uint64_t totalBytes = (argc > 1 ? std::strtoull(argv[1], nullptr, 10) : 512) << 20;
    const int runs = argc > 2 ? std::max(1, std::atoi(argv[2])) : 5;
    std::vector<int> kinds;
    for (int i = 3; i < argc; ++i)
        kinds.push_back(std::atoi(argv[i]));
    if (kinds.empty())
        kinds = {4, 16};

    // The random number keeps two benches started at the same time out of each other's folders.
    const fs::path top = fs::temp_directory_path() / ("corvane-convbench-" + std::to_string(std::random_device{}()));
    bench::EmptyFolder(top.string());
    std::printf("IX2 -> WAV against cp, %d runs each in turn, outputs removed and disks synced before each run\n",
                runs);
    bool ok = true;
    // BenchBits stands before "&& ok", so the remaining kinds still run after one has missed a
    // goal.
    for (const int bits : kinds)
        ok = BenchBits(top, totalBytes, runs, bits) && ok;
    std::error_code ec;
    fs::remove_all(top, ec);
    return ok ? 0 : 1;
}
