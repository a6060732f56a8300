// Page decoding throughput per decoder kind, in bytes of stored pages per
// second, and the goals: per core at least 400 MB/s for the slowest kind, and
// the batch path never slower than page by page for any kind. Every
// benchmark runs 5 times unless told otherwise (--benchmark_repetitions),
// the repetitions of all benchmarks shuffled together so that a machine whose
// load drifts weighs on every path alike; the goals take the medians.

#include <benchmark/benchmark.h>

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <map>
#include <optional>
#include <span>
#include <string>
#include <vector>

#include "recordings/PageBatchDecoder.h"
#include "recordings/PageDecoder.h"
#include "recordings/PageLaneDecoder.h"
#include "tests/recordings/fixtures/PageFixtures.h"

namespace {

using recordings::FormatByte;
using recordings::fixtures::kEveryKind;
using recordings::fixtures::KindCase;

// One batch iteration decodes all of these pages, while the page benchmark takes one per iteration
// and starts over after the last.
constexpr uint32_t kPages = 4096;

// The pages of a kind, made once: the benchmarks of a kind share them.
struct KindPages {
    // The pages as separate objects, for DecodePage; stored holds the same pages end to end, as
    // the batch decoder takes them.
    recordings::fixtures::RecordingFixture fx;
    std::vector<uint8_t> stored;
    // Room for the decoded audio of all kPages pages. It is overwritten again and again, so only
    // the first pass meets fresh memory.
    std::vector<uint8_t> out;
    std::vector<recordings::PageStatus> statuses;
};

KindPages& PagesOf(const KindCase& f)
{
    // The key is the address of the KindCase, not its contents: the same object finds its pages
    // again, while an equal one elsewhere gets a set of its own. A std::map does not move its
    // elements, so a returned reference stays valid when further kinds are added.
    static std::map<const KindCase*, KindPages> made;
    const auto it = made.find(&f);
    if (it != made.end())
        return it->second;
    KindPages& k = made[&f];
    k.fx = recordings::fixtures::MakeRecordingPages(FormatByte{f.format}, f.model, kPages, 1234, f.kind);
    k.stored = recordings::fixtures::Concatenate(k.fx.pages);
    // The decoded size of a page depends on the format in the header, so the fixture has to be
    // made first.
    k.out.resize(kPages * static_cast<std::size_t>(recordings::DecodedBytesPerPage(k.fx.header.format)));
    k.statuses.resize(kPages);
    return k;
}

// One page at a time, through the same pages and into the same places as
// the batches below.
void BM_DecodePage(benchmark::State& state, const KindCase& f)
{
    KindPages& k = PagesOf(f);
    recordings::RecordingHeader header = k.fx.header;
    const auto perPage = static_cast<std::size_t>(recordings::DecodedBytesPerPage(header.format));
    uint16_t n = 0;
    std::size_t i = 0;
    for (auto _ : state) {
        // The expected number follows the page index and falls back with it when i wraps from 4095
        // to 0; otherwise every page but the first would be checked against a number that is not
        // its own.
        header.expectedSequence = k.fx.header.expectedSequence + static_cast<uint32_t>(i);
        k.statuses[i] = recordings::DecodePage(k.fx.pages[i], header, std::span(k.out).subspan(i * perPage, perPage), n);
        // Makes the compiler treat the decoded bytes as read by someone, so it cannot drop the
        // stores into out.
        benchmark::ClobberMemory();
        i = (i + 1) % kPages;
    }
    // Counts the stored page and not the audio made from it, so the rate means the same for kinds
    // that expand differently.
    state.SetBytesProcessed(static_cast<int64_t>(state.iterations()) * static_cast<int64_t>(recordings::kPageSize));
    state.counters["out_bytes_per_page"] = n;
}

// A block of pages at a time on the pool, as the whole-file passes decode, or
// on the caller's thread alone; pages side by side in vector lanes or one by one.
void BM_DecodeBatch(benchmark::State& state, const KindCase& f, bool pool, bool lanes)
{
    // Static, so that a decoder is built once, ahead of the timed loop, and not again for each
    // repetition.
    static recordings::PageBatchDecoder all;
    static recordings::PageBatchDecoder alone(1);
    recordings::PageBatchDecoder& decoder = pool ? all : alone;
    // The switch lies outside the decoder and outlasts the benchmark. Repetitions with and without
    // lanes come in mixed order, so each one sets it for itself and turns it back on at the end.
    recordings::AllowLaneDecoding(lanes);
    KindPages& k = PagesOf(f);
    for (auto _ : state) {
        benchmark::DoNotOptimize(decoder.Decode(k.stored, k.fx.header, k.out, k.statuses));
        benchmark::ClobberMemory();
    }
    state.SetBytesProcessed(static_cast<int64_t>(state.iterations()) * static_cast<int64_t>(k.stored.size()));
    state.counters["threads"] = decoder.GetThreadCount();
    state.counters["lanes"] = recordings::CanDecodeInLanes(k.fx.header.format);
    // The pages in units of 1e-9, divided by the time and then inverted, come out as nanoseconds
    // per page: 1000 iterations are 4,096,000 pages, and in 2.048 s that is 0.004096 / 2.048 =
    // 0.002, inverted 500 ns.
    state.counters["ns_per_page"] = benchmark::Counter(static_cast<double>(state.iterations()) * kPages * 1e-9,
                                                       benchmark::Counter::kIsRate | benchmark::Counter::kInvert);
    recordings::AllowLaneDecoding(true);
}

// Runs during static initialisation, so the benchmarks are known before main starts them.
// PrintGoals looks the rates up by these names, so both places must change together. Real time is
// used because the CPU time of the calling thread would miss the work done on the pool.
const bool kRegistered = [] {
    for (const KindCase& f : kEveryKind)
        benchmark::RegisterBenchmark((std::string("DecodePage/") + f.name).c_str(), BM_DecodePage, f)->UseRealTime();
    for (const bool pool : {true, false})
        for (const bool lanes : {true, false})
            for (const KindCase& f : kEveryKind)
                benchmark::RegisterBenchmark((std::string(pool ? "DecodeBatch/" : "DecodeOneThread/") + f.name +
                                              (lanes ? "/lanes" : "/pages"))
                                                 .c_str(),
                                             BM_DecodeBatch, f, pool, lanes)
                    ->UseRealTime();
    return true;
}();

// The console's lines, and every run's rate kept by benchmark name.
class RateReporter : public benchmark::ConsoleReporter {
public:
    void ReportRuns(const std::vector<Run>& runs) override
    {
        for (const Run& r : runs) {
            const auto rate = r.counters.find("bytes_per_second");
            // Only single runs count: with repetitions the library also reports aggregates such as
            // mean and median, which would distort the median taken here. function_name is the
            // registered name without suffixes such as "/real_time", so Of can find it.
            if (r.run_type == Run::RT_Iteration && !r.error_occurred && rate != r.counters.end())
                m_rates[r.run_name.function_name].push_back(rate->second.value);
        }
        ConsoleReporter::ReportRuns(runs);
    }
    struct Rate {
        double median = 0.0, min = 0.0, max = 0.0;
    };
    std::optional<Rate> Of(const std::string& name) const
    {
        // A benchmark that was filtered out or only had errors has no rate, which is different
        // from a rate of 0.
        const auto it = m_rates.find(name);
        if (it == m_rates.end() || it->second.empty())
            return std::nullopt;
        std::vector<double> v = it->second;
        std::sort(v.begin(), v.end());
        const std::size_t n = v.size();
        return Rate{n % 2 ? v[n / 2] : (v[n / 2 - 1] + v[n / 2]) / 2.0, v.front(), v.back()};
    }

private:
    std::map<std::string, std::vector<double>> m_rates;
};

constexpr double kGoalPerCore = 400e6;

// Works with whatever was run: a missing rate shows as "-", and a goal line appears only if at
// least one kind has the rates it needs.
void PrintGoals(const RateReporter& rates)
{
    std::printf("\n%-26s %28s %28s %28s\n", "kind, MB/s median (min-max)", "page by page", "batch on the pool",
                "batch on one core");
    const auto cell = [](const std::optional<RateReporter::Rate>& r) {
        char text[64] = "-";
        if (r)
            std::snprintf(text, sizeof text, "%.0f (%.0f-%.0f)", r->median / 1e6, r->min / 1e6, r->max / 1e6);
        return std::string(text);
    };
    const char* slowest = nullptr;
    double slowestRate = 0.0;
    std::string slower;
    bool perCore = false, batch = false;
    for (const KindCase& f : kEveryKind) {
        const std::string kind = f.name;
        const auto page = rates.Of("DecodePage/" + kind);
        // Only the lane variants enter the table and the goals; the "/pages" rates appear in the
        // console lines alone.
        const auto pool = rates.Of("DecodeBatch/" + kind + "/lanes");
        const auto core = rates.Of("DecodeOneThread/" + kind + "/lanes");
        std::printf("%-26s %28s %28s %28s\n", f.name, cell(page).c_str(), cell(pool).c_str(), cell(core).c_str());
        if (core) {
            perCore = true;
            if (!slowest || core->median < slowestRate) {
                slowest = f.name;
                slowestRate = core->median;
            }
        }
        if (page && pool) {
            batch = true;
            // The medians are compared without any tolerance, so a batch path slower by a hair
            // already counts as slower.
            if (pool->median < page->median)
                slower += (slower.empty() ? "" : ", ") + kind;
        }
    }
    if (perCore)
        std::printf("goal: decoding per core at least 400 MB/s for the slowest kind   measured: %s %.0f MB/s   %s\n",
                    slowest, slowestRate / 1e6, slowestRate >= kGoalPerCore ? "met" : "MISSED");
    if (batch)
        std::printf("goal: the batch path never slower than page by page for any kind   measured: %s   %s\n",
                    slower.empty() ? "none slower" : ("slower: " + slower).c_str(), slower.empty() ? "met" : "MISSED");
}

}  // namespace

int main(int argc, char** argv)
{
    std::vector<char*> args(argv, argv + argc);
    std::string repetitions = "--benchmark_repetitions=5";
    // The defaults are added only when the command line does not set the flag itself. The strings
    // are locals of main because args keeps pointers into them.
    if (std::none_of(args.begin(), args.end(), [](const char* a) { return std::strstr(a, "--benchmark_repetitions"); }))
        args.push_back(repetitions.data());
    std::string interleave = "--benchmark_enable_random_interleaving=true";
    if (std::none_of(args.begin(), args.end(),
                     [](const char* a) { return std::strstr(a, "--benchmark_enable_random_interleaving"); }))
        args.push_back(interleave.data());
    int count = static_cast<int>(args.size());
    benchmark::Initialize(&count, args.data());
    // Initialize has taken out the flags it knows and lowered count, so what remains is a typing
    // error and nothing is run.
    if (benchmark::ReportUnrecognizedArguments(count, args.data()))
        return 1;
    RateReporter reporter;
    benchmark::RunSpecifiedBenchmarks(&reporter);
    benchmark::Shutdown();
    // Has to follow the runs, which fill the reporter. A missed goal shows in the text only, and
    // the exit status stays 0.
    PrintGoals(reporter);
    return 0;
}
