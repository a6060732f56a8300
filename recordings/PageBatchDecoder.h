#pragma once

// Decodes many consecutive pages of one recording at once on a small pool of
// threads. Every page decodes by itself (its predictor state starts afresh),
// so the pages are shared out among the threads; the output is what decoding
// them one by one in order gives.

#include <atomic>
#include <condition_variable>
#include <cstdint>
#include <mutex>
#include <span>
#include <thread>
#include <vector>

#include "recordings/RecordingPage.h"

namespace recordings {

class PageBatchDecoder {
public:
    static constexpr unsigned kMaxThreads = 16;

    // threads 0: one per core, at most kMaxThreads. With 1 every batch is
    // decoded on the caller's thread.
    explicit PageBatchDecoder(unsigned threads = 0);
    PageBatchDecoder(const PageBatchDecoder&) = delete;
    PageBatchDecoder& operator=(const PageBatchDecoder&) = delete;
    ~PageBatchDecoder();

    unsigned GetThreadCount() const { return m_threads; }

    // Decodes the whole pages in pages (back to back), page i checked against
    // header with the expected sequence header.expectedSequence + i. Page i's
    // PCM goes to out at i × DecodedBytesPerPage(header.format) and its status
    // to statuses[i]. Returns the PCM bytes written; when out cannot hold them
    // all, nothing is written (0) and the statuses are still set. statuses
    // must hold an entry per page.
    std::size_t Decode(std::span<const uint8_t> pages, const RecordingHeader& header, std::span<uint8_t> out,
                       std::span<PageStatus> statuses);

    // Decode, left running on the pool while the caller goes on (the caller's
    // thread takes no part). The buffers must stay untouched until Wait,
    // which returns what Decode would. One batch at a time.
    void Start(std::span<const uint8_t> pages, const RecordingHeader& header, std::span<uint8_t> out,
               std::span<PageStatus> statuses);
    std::size_t Wait();

private:
    struct Job {
        const uint8_t* pages = nullptr;
        std::size_t count = 0;
        RecordingHeader header;
        uint8_t* out = nullptr;  // null when out is too short
        std::size_t bytesPerPage = 0;
        PageStatus* statuses = nullptr;
        std::size_t chunkPages = 1;
        std::size_t chunks = 0;
        bool lanes = false;  // groups of pages side by side
    };

    void Prepare(std::span<const uint8_t> pages, const RecordingHeader& header, std::span<uint8_t> out,
                 std::span<PageStatus> statuses);
    void Worker();
    // Decodes chunks of the current job until none is left.
    void RunChunks();
    void DecodeChunk(std::size_t chunk) const;

    unsigned m_threads = 1;
    Job m_job;
    std::atomic<std::size_t> m_nextChunk{0};
    std::mutex m_lock;
    std::condition_variable m_wake;  // a job was posted, or the pool stops
    std::condition_variable m_idle;  // the last chunk is done and every runner has left
    uint64_t m_generation = 0;
    std::size_t m_chunksDone = 0;
    unsigned m_running = 0;
    bool m_busy = false;
    bool m_stop = false;
    std::vector<std::thread> m_workers;
};

}  // namespace recordings
