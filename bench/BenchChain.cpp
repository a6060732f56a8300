/*
 * Builds a long recording on disk from a handful of seed pages: each page of the chain is a seed
 * page given its own sequence number, its payload scrambled anew and its trailer sealed again.
 * Pages are made on demand from their index in the whole recording, so only the seed set and the
 * page in hand are in memory. The caller's BenchChain gets its counts and header before the first
 * file is opened and each file name as that segment starts.
 */
#include "bench/BenchChain.h"

#include <algorithm>
#include <cstdio>

#include "recordings/Ix2File.h"
#include "recordings/RecordingPage.h"
#include "tests/recordings/fixtures/PageFixtures.h"

namespace bench {

using namespace recordings;

namespace {

constexpr uint64_t kSegmentBytes = 64ull << 20;

// Page i of a long recording: a page of the seed set, renumbered and rescrambled.
RecordingPage Renumbered(const RecordingPage& seedPage, uint32_t sequence) {
    // The scramble seed comes from the trailer, which a new sequence changes: the payload is
    // descrambled with the old seed here and scrambled with the new one after WriteFields.
    const uint8_t oldSeed = ComputeTrailerXor(seedPage);
    const fixtures::Payload plain =
        fixtures::Descramble(std::span<const uint8_t, kPayloadSize>(seedPage.data(), kPayloadSize), oldSeed);
    RecordingPage page = seedPage;
    PageTrailer t = PageTrailer::Read(page);
    t.sequence = sequence;
    t.WriteFields(page);
    const fixtures::Payload stored = fixtures::Scramble(plain, ComputeTrailerXor(page));
    std::copy(stored.begin(), stored.end(), page.begin());
    SealPage(page);
    return page;
}

}  // namespace

bool WriteBenchChain(const std::string& base, uint64_t totalBytes, int bits, BenchChain& chain) {
    chain = BenchChain{};
    chain.pagesPerSegment = (kSegmentBytes - kIx2AudioOffset) / kPageSize;
    // Whole segments only: 200 MiB gives 3 segments of 64 MiB, and anything below 64 MiB still
    // gives one.
    chain.segments = std::max<uint64_t>(1, totalBytes / kSegmentBytes);
    chain.totalPages = chain.pagesPerSegment * chain.segments;
    const fixtures::RecordingFixture seed =
        fixtures::MakeRecordingPages(FormatByte::Make(8000, bits == 16 ? 16 : 4, 1), 6, 256, 1);
    chain.header = seed.header;
    const auto pageAt = [&](uint64_t i) {
        return Renumbered(seed.pages[i % seed.pages.size()], static_cast<uint32_t>(i));
    };
    const RecordingPage first = pageAt(0);
    const RecordingPage last = pageAt(chain.totalPages - 1);
    for (uint64_t s = 0; s < chain.segments; ++s) {
        const std::string name = SegmentFileName(base, static_cast<uint32_t>(s + 1));
        chain.files.push_back(name);
        Ix2SegmentWriter writer;
        // Page indexes run on across segments, so segment s starts at s * pagesPerSegment and the
        // sequence numbers have no gap at a file's edge.
        const uint64_t from = s * chain.pagesPerSegment;
        if (writer.Create(name) != RecordingResult::Ok ||
            writer.WriteIndexPages(pageAt(from + chain.pagesPerSegment - 1), first, last) != RecordingResult::Ok) {
            std::fprintf(stderr, "cannot write %s\n", name.c_str());
            return false;
        }
        for (uint64_t i = from; i < from + chain.pagesPerSegment; ++i) writer.WritePage(pageAt(i));
        writer.Close();
    }
    return true;
}

std::string QuotedFiles(const BenchChain& chain) {
    std::string out;
    for (const auto& f : chain.files) {
        out += " '";
        out += f;
        out += '\'';
    }
    return out;
}

}  // namespace bench
