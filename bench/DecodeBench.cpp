// Page decoding throughput per decoder kind, in bytes of stored pages per second.

#include <benchmark/benchmark.h>

#include <optional>
#include <string>
#include <vector>

#include "recordings/PageBatchDecoder.h"
#include "recordings/PageDecoder.h"
#include "recordings/PageLaneDecoder.h"
#include "tests/recordings/fixtures/PageFixtures.h"

namespace {

using recordings::DecoderKind;
using recordings::FormatByte;

struct BenchFormat {
    const char* name;
    uint8_t format;
    uint8_t model;
    std::optional<DecoderKind> kind;
};

const BenchFormat kFormats[] = {
    {"16bit_mono", 0x08, 4, std::nullopt},
    {"16bit_stereo", 0x2B, 37, std::nullopt},
    {"kind5_8bit_pcm", 0x04, 37, std::nullopt},
    {"carrier_8bit", 0x04, 31, std::nullopt},
    {"kind3_8bit_codes", 0x04, 0, DecoderKind::Kind3},
    {"kind4_8bit_codes", 0x04, 4, std::nullopt},
    {"kind6_8bit_codes", 0x04, 6, std::nullopt},
    {"kind6_8bit_codes_stereo", 0x24, 6, std::nullopt},
    {"kind5_4bit", 0x00, 37, std::nullopt},
    {"kind5_4bit_stereo", 0x20, 37, std::nullopt},
    {"kind3_4bit", 0x00, 0, DecoderKind::Kind3},
    {"kind4_4bit", 0x00, 4, std::nullopt},
    {"kind4_4bit_stereo", 0x20, 4, std::nullopt},
    {"kind6_4bit", 0x00, 6, std::nullopt},
    {"kind6_4bit_stereo", 0x20, 103, std::nullopt},
};

void BM_DecodePage(benchmark::State& state, const BenchFormat& f)
{
    constexpr uint32_t kPages = 64;
    const auto fx = recordings::fixtures::MakeRecordingPages(FormatByte{f.format}, f.model, kPages, 1234, f.kind);
    recordings::RecordingHeader header = fx.header;
    std::array<uint8_t, recordings::kMaxDecodedBytes> out{};
    uint16_t n = 0;
    std::size_t i = 0;
    for (auto _ : state) {
        header.expectedSequence = static_cast<uint32_t>(i);
        const recordings::PageStatus s = recordings::DecodePage(fx.pages[i], header, out, n);
        benchmark::DoNotOptimize(s);
        benchmark::DoNotOptimize(out.data());
        benchmark::ClobberMemory();
        i = (i + 1) % kPages;
    }
    state.SetBytesProcessed(static_cast<int64_t>(state.iterations()) * static_cast<int64_t>(recordings::kPageSize));
    state.counters["out_bytes_per_page"] = n;
}

// A block of pages at a time on the pool, as the whole-file passes decode, or
// on the caller's thread alone; pages side by side in vector lanes or one by one.
void BM_DecodeBatch(benchmark::State& state, const BenchFormat& f, bool pool, bool lanes)
{
    constexpr uint32_t kPages = 4096;
    static recordings::PageBatchDecoder all;
    static recordings::PageBatchDecoder alone(1);
    recordings::PageBatchDecoder& decoder = pool ? all : alone;
    recordings::AllowLaneDecoding(lanes);
    const auto fx = recordings::fixtures::MakeRecordingPages(FormatByte{f.format}, f.model, kPages, 1234, f.kind);
    const std::vector<uint8_t> stored = recordings::fixtures::Concatenate(fx.pages);
    std::vector<uint8_t> out(kPages * static_cast<std::size_t>(recordings::DecodedBytesPerPage(fx.header.format)));
    std::vector<recordings::PageStatus> statuses(kPages);
    for (auto _ : state) {
        benchmark::DoNotOptimize(decoder.Decode(stored, fx.header, out, statuses));
        benchmark::ClobberMemory();
    }
    state.SetBytesProcessed(static_cast<int64_t>(state.iterations()) * static_cast<int64_t>(stored.size()));
    state.counters["threads"] = decoder.GetThreadCount();
    state.counters["lanes"] = recordings::CanDecodeInLanes(fx.header.format);
    state.counters["ns_per_page"] = benchmark::Counter(static_cast<double>(state.iterations()) * kPages * 1e-9,
                                                       benchmark::Counter::kIsRate | benchmark::Counter::kInvert);
    recordings::AllowLaneDecoding(true);
}

const bool kRegistered = [] {
    for (const BenchFormat& f : kFormats)
        benchmark::RegisterBenchmark((std::string("DecodePage/") + f.name).c_str(), BM_DecodePage, f);
    for (const bool pool : {true, false})
        for (const bool lanes : {true, false})
            for (const BenchFormat& f : kFormats)
                benchmark::RegisterBenchmark((std::string(pool ? "DecodeBatch/" : "DecodeOneThread/") + f.name +
                                              (lanes ? "/lanes" : "/pages"))
                                                 .c_str(),
                                             BM_DecodeBatch, f, pool, lanes)
                    ->UseRealTime();
    return true;
}();

}  // namespace

BENCHMARK_MAIN();
