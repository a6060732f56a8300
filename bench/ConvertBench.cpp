// IX2 chain to WAV pieces with reports, against cp of the same segments in
// the same run. Usage: convert_bench [MiB, default 512] [bits 4|16, default 4]

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <random>
#include <string>
#include <vector>

#include "recorder/conversion/WavConversion.h"
#include "recordings/Ix2File.h"
#include "bench/BenchChain.h"
#include "tests/recordings/fixtures/PageFixtures.h"

using namespace recordings;
using bench::Seconds;

int main(int argc, char** argv)
{
    const uint64_t totalBytes = (argc > 1 ? std::strtoull(argv[1], nullptr, 10) : 512) << 20;
    const int bits = argc > 2 ? std::atoi(argv[2]) : 4;

    std::error_code ec;
    const auto folder =
        std::filesystem::temp_directory_path() / ("corvane-convbench-" + std::to_string(std::random_device{}()));
    std::filesystem::create_directories(folder / "copy", ec);
    std::filesystem::create_directories(folder / "wav", ec);
    if (ec) {
        std::fprintf(stderr, "cannot create %s\n", folder.c_str());
        return 1;
    }
    const std::string base = (folder / "bench.1").string();

    auto start = std::chrono::steady_clock::now();
    bench::BenchChain chain;
    if (!bench::WriteBenchChain(base, totalBytes, bits, chain)) {
        std::filesystem::remove_all(folder, ec);
        return 1;
    }
    const uint64_t segments = chain.segments;
    const uint64_t pagesPerSegment = chain.pagesPerSegment;
    const uint64_t totalPages = chain.totalPages;
    std::string cpCommand = "cp";
    cpCommand += bench::QuotedFiles(chain);
    cpCommand += " '" + (folder / "copy").string() + "/'";
    std::printf("chain: %llu segments, %llu pages, %.1f MiB, %d-bit pages, written in %.2f s\n",
                static_cast<unsigned long long>(segments), static_cast<unsigned long long>(totalPages),
                static_cast<double>(segments * (kIx2AudioOffset + pagesPerSegment * kPageSize)) / (1 << 20), bits,
                Seconds(start));

    const auto timeCp = [&] {
        std::filesystem::remove_all(folder / "copy", ec);
        std::filesystem::create_directories(folder / "copy", ec);
        const auto t = std::chrono::steady_clock::now();
        if (std::system(cpCommand.c_str()) != 0)
            std::fprintf(stderr, "cp failed\n");
        return Seconds(t);
    };
    double cpSeconds = timeCp();

    uint64_t wavBytes = 0;
    int64_t pages = 0;
    bool ok = true;
    const auto convert = [&] {
        std::filesystem::remove_all(folder / "wav", ec);
        std::filesystem::create_directories(folder / "wav", ec);
        recorder::ConversionSettings settings;  // no cut: one piece per segment
        recorder::WavConversion engine(settings, recorder::ConversionCallbacks{});
        const auto t = std::chrono::steady_clock::now();
        const std::vector<recorder::ConversionOutcome> outcomes =
            engine.ConvertSegmentChain(base, (folder / "wav" / "bench.wav").string());
        const double seconds = Seconds(t);
        wavBytes = 0;
        pages = 0;
        ok = outcomes.size() == segments;
        for (const recorder::ConversionOutcome& o : outcomes) {
            ok = ok && o.result && !o.skipped;
            pages += o.pagesConverted;
            for (const std::string& wav : o.wavFiles)
                wavBytes += std::filesystem::file_size(wav, ec);
        }
        return seconds;
    };
    double convertSeconds = convert();
    convertSeconds = std::min(convertSeconds, convert());
    cpSeconds = std::min(cpSeconds, timeCp());

    std::filesystem::remove_all(folder, ec);
    std::printf("converted: %lld pages, %.1f MiB of WAV\n", static_cast<long long>(pages),
                static_cast<double>(wavBytes) / (1 << 20));
    std::printf("IX2 -> WAV %.3f s, cp %.3f s, ratio %.2f (target <= 2)\n", convertSeconds, cpSeconds,
                convertSeconds / cpSeconds);
    return ok && pages == static_cast<int64_t>(totalPages) ? 0 : 1;
}
