// Enhancement of a 10-minute WAV file (speech band and level) against
// "sox in.wav out.wav sinc 300-3400" in the same run.
// Usage: enhance_bench [minutes, default 10] [rate, default 8000] [channels, default 1]

#include <chrono>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <random>
#include <string>
#include <vector>

#include "recordings/WavEnhancer.h"
#include "recordings/WaveHeader.h"

using namespace recordings;

namespace {

double Seconds(std::chrono::steady_clock::time_point since)
{
    return std::chrono::duration<double>(std::chrono::steady_clock::now() - since).count();
}

}  // namespace

int main(int argc, char** argv)
{
    const int minutes = argc > 1 ? std::atoi(argv[1]) : 10;
    const uint32_t rate = argc > 2 ? static_cast<uint32_t>(std::atoi(argv[2])) : 8000;
    const uint16_t channels = argc > 3 ? static_cast<uint16_t>(std::atoi(argv[3])) : 1;
    const uint64_t frames = static_cast<uint64_t>(rate) * 60 * static_cast<uint64_t>(minutes);

    std::error_code ec;
    const auto folder =
        std::filesystem::temp_directory_path() / ("corvane-enhbench-" + std::to_string(std::random_device{}()));
    std::filesystem::create_directories(folder, ec);
    const std::string in = (folder / "in.wav").string();
    {
        const WaveFormat format{rate, 16, channels};
        const auto data = static_cast<uint32_t>(frames * format.BlockAlign());
        const WaveHeaderBytes h = BuildWaveHeader(format, data + 36, data);
        std::ofstream out(in, std::ios::binary);
        out.write(reinterpret_cast<const char*>(h.data()), static_cast<std::streamsize>(h.size()));
        std::mt19937 noise(7);
        std::vector<int16_t> block;
        block.reserve(65536);
        for (uint64_t i = 0; i < frames; ++i) {
            for (uint16_t ch = 0; ch < channels; ++ch) {
                const double t = static_cast<double>(i) / rate;
                const double v = 6000 * std::sin(2 * M_PI * 180 * t) + 4000 * std::sin(2 * M_PI * (900 + 300 * ch) * t) +
                                 static_cast<double>(noise() % 2001) - 1000.0 + 1500;
                block.push_back(static_cast<int16_t>(v));
            }
            if (block.size() >= 65536 || i + 1 == frames) {
                out.write(reinterpret_cast<const char*>(block.data()), static_cast<std::streamsize>(block.size() * 2));
                block.clear();
            }
        }
    }
    std::printf("input: %d min, %u Hz, %u channel(s), %.1f MiB\n", minutes, rate, unsigned{channels},
                static_cast<double>(std::filesystem::file_size(in, ec)) / (1 << 20));

    const auto timeOurs = [&](int choice) {
        const auto t = std::chrono::steady_clock::now();
        const EnhanceOutcome o = EnhanceWav(in, (folder / "ours.wav").string(), choice);
        const double s = Seconds(t);
        if (o.result != EnhanceResult::Done || o.frames != frames)
            std::fprintf(stderr, "enhancement failed: %s\n", EnhanceResultName(o.result));
        return s;
    };
    const std::string soxCommand = "sox '" + in + "' '" + (folder / "sox.wav").string() + "' sinc 300-3400";
    const bool haveSox = std::system("command -v sox > /dev/null 2>&1") == 0;
    const auto timeSox = [&] {
        const auto t = std::chrono::steady_clock::now();
        if (std::system(soxCommand.c_str()) != 0)
            std::fprintf(stderr, "sox failed\n");
        return Seconds(t);
    };

    const double filterOnly = std::min(timeOurs(0), timeOurs(0));
    const double withLevel = std::min(timeOurs(1), timeOurs(1));
    if (!haveSox) {
        std::printf("band-pass %.3f s, band-pass and level %.3f s; sox not installed, no ratio\n", filterOnly, withLevel);
        std::filesystem::remove_all(folder, ec);
        return 0;
    }
    const double sox = std::min(timeSox(), timeSox());
    std::filesystem::remove_all(folder, ec);
    std::printf("band-pass %.3f s, sox sinc 300-3400 %.3f s, ratio %.2f (target < 1)\n", filterOnly, sox,
                filterOnly / sox);
    std::printf("band-pass and level %.3f s, ratio to sox %.2f\n", withLevel, withLevel / sox);
    return 0;
}
