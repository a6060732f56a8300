#pragma once
// A long IX2 chain for the whole-file benchmarks: 64 MiB segments of one
// recording, made from a seed set of fixture pages renumbered in turn.
#include <chrono>
#include <cstdint>
#include <string>
#include <vector>

#include "recordings/RecordingPage.h"

namespace bench {

inline double Seconds(std::chrono::steady_clock::time_point since) {
    return std::chrono::duration<double>(std::chrono::steady_clock::now() - since).count();
}

struct BenchChain {
    uint64_t segments = 0;
    uint64_t pagesPerSegment = 0;
    uint64_t totalPages = 0;
    std::vector<std::string> files;  // the segment files in order
    recordings::RecordingHeader header;  // of the recording's pages
};

// Writes about totalBytes of segments "<base>.001.ix2", ... with pages of
// the given bits (4: 8000 Hz kind 6 codes; 16: PCM pages). False with a
// message on standard error when a file cannot be written.
bool WriteBenchChain(const std::string& base, uint64_t totalBytes, int bits, BenchChain& chain);

// The files, quoted for a shell command line.
std::string QuotedFiles(const BenchChain& chain);

}  // namespace bench
