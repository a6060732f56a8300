// Whole-chain pass: IX2 segments to PCM through the recording reader, against
// reading the same bytes with cat. Usage: ix2_read_bench [MiB, default 512] [decoding threads, default one per core]

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <random>
#include <string>
#include <vector>

#include "recordings/PageBatchDecoder.h"
#include "recordings/PageDecoder.h"
#include "bench/BenchChain.h"
#include "recordings/RecordingReader.h"
#include "tests/recordings/fixtures/PageFixtures.h"

using namespace recordings;
using bench::Seconds;

// Writes a chain of segments, then times cat, a pass that only reads pages, a pass that also
// decodes them, and cat once more. The chain has to stay on disk until the second cat is done.
int main(int argc, char** argv)
{
    // The sum is done in 64 bits, so large sizes do not overflow an int; the default 512 becomes
    // 536,870,912 bytes.
    const uint64_t totalBytes = (argc > 1 ? std::strtoull(argv[1], nullptr, 10) : 512) << 20;

    std::error_code ec;
    const auto folder = std::filesystem::temp_directory_path() /
                        ("corvane-ix2bench-" + std::to_string(std::random_device{}()));
    std::filesystem::create_directories(folder, ec);
    if (ec) {
        std::fprintf(stderr, "cannot create %s\n", folder.c_str());
        return 1;
    }
    const std::string base = (folder / "bench.1").string();

    auto start = std::chrono::steady_clock::now();
    bench::BenchChain chain;
    if (!bench::WriteBenchChain(base, totalBytes, 4, chain)) {
        std::filesystem::remove_all(folder, ec);
        return 1;
    }
    const uint64_t segments = chain.segments;
    const uint64_t pagesPerSegment = chain.pagesPerSegment;
    const uint64_t totalPages = chain.totalPages;
    std::string catCommand = "cat";
    catCommand += bench::QuotedFiles(chain);
    catCommand += " > /dev/null";
    std::printf("chain: %llu segments, %llu pages, %.1f MiB, written in %.2f s\n",
                static_cast<unsigned long long>(segments), static_cast<unsigned long long>(totalPages),
                static_cast<double>(segments * (kIx2AudioOffset + pagesPerSegment * kPageSize)) / (1 << 20),
                Seconds(start));

    const auto timeCat = [&] {
        const auto t = std::chrono::steady_clock::now();
        if (std::system(catCommand.c_str()) != 0)
            std::fprintf(stderr, "cat failed\n");
        return Seconds(t);
    };
    // The first cat time is taken before our passes and another after them; the lower one is the
    // yardstick for both ratios.
    double catSeconds = timeCat();

    // Pages only, then pages to PCM: the reader's share and the decoder's.
    // Both read blocks of pages; the PCM pass decodes one block on the pool
    // while the next is read.
    constexpr std::size_t kBlockPages = 2048;
    PageBatchDecoder pool(argc > 2 ? static_cast<unsigned>(std::atoi(argv[2])) : 0);
    const std::size_t perPage = static_cast<std::size_t>(DecodedBytesPerPage(chain.header.format));
    // One unit of work for the pool. While a block is being decoded its buffers belong to the
    // pool, so the next read needs the other block.
    struct Block {
        std::vector<uint8_t> pages;
        std::vector<uint8_t> pcm;
        std::vector<PageStatus> statuses;
        std::size_t count = 0;
    };
    Block blocks[2];
    for (Block& b : blocks) {
        b.pages.resize(kBlockPages * kPageSize);
        b.pcm.resize(kBlockPages * perPage);
        b.statuses.resize(kBlockPages);
    }
    // Reads all segments once and returns the elapsed seconds. The counters are added to, not
    // reset, so the caller must zero what it wants counted afresh.
    const auto pass = [&](bool decode, uint64_t& pages, uint64_t& pcmBytes, uint64_t& badPages, uint64_t& checksum) {
        const auto t = std::chrono::steady_clock::now();
        // Call only after pool.Wait() has returned for this block, since the statuses and PCM are
        // still being written until then. The checksum takes the middle byte of each page's PCM,
        // so the decoded output is really used.
        const auto finish = [&](const Block& b, std::size_t bytes) {
            pages += b.count;
            pcmBytes += bytes;
            for (std::size_t i = 0; i < b.count; ++i) {
                badPages += b.statuses[i] != 0;
                checksum += b.pcm[i * perPage + perPage / 2];
            }
        };
        for (uint64_t s = 0; s < segments; ++s) {
            CIx2 decoder;
            RecordingReader reader(decoder);
            // Segment files are numbered from 1. Giving up here leaves the page count short, which
            // the final check turns into exit code 1 if it happens in the PCM pass.
            if (reader.Open(SegmentFileName(base, static_cast<uint32_t>(s + 1))) != RecordingResult::Ok) {
                std::fprintf(stderr, "cannot open segment %llu\n", static_cast<unsigned long long>(s + 1));
                break;
            }
            RecordingHeader header;
            if (!decode) {
                // Any result other than Ok ends the loop, whether it is the end of the segment or
                // an error.
                while (reader.ReadPages(blocks[0].pages, blocks[0].count, header) == RecordingResult::Ok) {
                    pages += blocks[0].count;
                    for (std::size_t i = 0; i < blocks[0].count; ++i)
                        checksum += blocks[0].pages[i * kPageSize + kPageSize - 1];
                }
                continue;
            }
            Block* running = nullptr;
            // The index flips between 0 and 1. For a segment of three blocks the reads go to 0, 1,
            // 0, and a fourth, unsuccessful read goes to 1 while the third block is still
            // decoding.
            for (int next = 0;; next ^= 1) {
                Block& b = blocks[next];
                const bool more = reader.ReadPages(b.pages, b.count, header) == RecordingResult::Ok;
                // Waiting comes before the break so that the last block is still counted, and
                // before Start so that the pool holds one batch at a time. On the first turn
                // nothing is running yet.
                if (running)
                    finish(*running, pool.Wait());
                if (!more)
                    break;
                // The spans are cut to the pages just read, so a short last block does not decode
                // pages left over from an earlier one.
                pool.Start(std::span(b.pages).first(b.count * kPageSize), header, b.pcm,
                           std::span(b.statuses).first(b.count));
                running = &b;
            }
        }
        return Seconds(t);
    };
    uint64_t pages = 0, pcmBytes = 0, badPages = 0, checksum = 0;
    const double pagesSeconds = pass(false, pages, pcmBytes, badPages, checksum);
    // Only the page count starts again, because the final check compares it with one full pass.
    // The checksum runs on over both passes.
    pages = 0;
    const double readSeconds = pass(true, pages, pcmBytes, badPages, checksum);
    catSeconds = std::min(catSeconds, timeCat());

    std::filesystem::remove_all(folder, ec);
    std::printf("decode: %llu pages, %llu PCM bytes, %llu bad, checksum %llu\n", static_cast<unsigned long long>(pages),
                static_cast<unsigned long long>(pcmBytes), static_cast<unsigned long long>(badPages),
                static_cast<unsigned long long>(checksum));
    std::printf("decoding threads: %u\n", pool.GetThreadCount());
    std::printf("IX2 -> pages %.3f s, cat %.3f s, ratio %.2f\n", pagesSeconds, catSeconds, pagesSeconds / catSeconds);
    std::printf("IX2 -> PCM %.3f s, cat %.3f s, ratio %.2f (target <= 2)\n", readSeconds, catSeconds,
                readSeconds / catSeconds);
    // Success means that the PCM pass delivered all pages and none was bad. The time ratios are
    // printed but do not affect the exit code.
    return pages == totalPages && badPages == 0 ? 0 : 1;
}
