#pragma once

// Decodes many consecutive pages of one recording at once on a small pool of
// threads. Every page decodes by itself (its predictor state starts afresh),
// so the pages are shared out among the threads; the output is what decoding
// them one by one in order gives. Batches queue up: the threads finish one
// and go on with the next while its poster uses the first.

#include <condition_variable>
#include <cstdint>
#include <deque>
#include <functional>
#include <mutex>
#include <span>
#include <thread>
#include <vector>

#include "recordings/RecordingPage.h"

namespace recordings {

// Fills pages [first, first + count) of a batch, on the thread about to
// decode them; returns how many it filled whole (fewer where the data ends),
// or kFetchFailed.
using PageFetch = std::function<std::size_t(std::size_t first, std::size_t count)>;
inline constexpr std::size_t kFetchFailed = SIZE_MAX;

class PageBatchDecoder {
public:
    static constexpr unsigned kMaxThreads = 16;

    // One batch on its way through the pool. The poster fills the request
    // and keeps the batch and its buffers untouched until done is called.
    struct Batch {
        std::span<const uint8_t> pages;
        RecordingHeader header;
        std::span<uint8_t> out;
        std::span<PageStatus> statuses;
        // When set, brings pages into the memory of pages before they are
        // decoded, so that reading them runs side by side too.
        PageFetch fetch;
        // Called once, on whichever thread finished the batch; the batch is
        // not touched by the pool afterwards.
        std::function<void()> done;

        // Results: the PCM bytes written (0 when out is too short); the
        // pages up to the first that a fetch did not bring whole, the only
        // ones to use; whether a fetch failed.
        std::size_t bytes = 0;
        std::size_t filled = 0;
        bool fetchFailed = false;

    private:
        friend class PageBatchDecoder;
        const uint8_t* m_pages = nullptr;
        std::size_t m_count = 0;
        uint8_t* m_out = nullptr;  // null when out is too short
        std::size_t m_bytesPerPage = 0;
        std::size_t m_chunkPages = 1;
        std::size_t m_chunks = 0;
        std::size_t m_nextChunk = 0;
        std::size_t m_chunksLeft = 0;
        bool m_lanes = false;  // groups of pages side by side
    };

    // threads 0: one per core, at most kMaxThreads. With 1 every batch is
    // decoded on the caller's thread.
    explicit PageBatchDecoder(unsigned threads = 0);
    PageBatchDecoder(const PageBatchDecoder&) = delete;
    PageBatchDecoder& operator=(const PageBatchDecoder&) = delete;
    // Waits for the batches posted.
    ~PageBatchDecoder();

    unsigned GetThreadCount() const { return m_threads; }

    // Queues the batch behind those posted before and returns; without
    // threads of its own the pool decodes it here and then calls done.
    void Post(Batch& batch);

    // Decodes the whole pages in pages (back to back), page i checked against
    // header with the expected sequence header.expectedSequence + i. Page i's
    // PCM goes to out at i × DecodedBytesPerPage(header.format) and its status
    // to statuses[i]. Returns the PCM bytes written; when out cannot hold them
    // all, nothing is written (0) and the statuses are still set. statuses
    // must hold an entry per page. The caller's thread helps.
    std::size_t Decode(std::span<const uint8_t> pages, const RecordingHeader& header, std::span<uint8_t> out,
                       std::span<PageStatus> statuses);

    // Decode, left running on the pool while the caller goes on (the caller's
    // thread takes no part). The buffers must stay untouched until Wait,
    // which returns what Decode would. One such batch at a time.
    void Start(std::span<const uint8_t> pages, const RecordingHeader& header, std::span<uint8_t> out,
               std::span<PageStatus> statuses);
    std::size_t Wait();

private:
    // What a chunk's fetch brought.
    struct ChunkOutcome {
        std::size_t first = 0;
        std::size_t got = 0;
        bool isShort = false;
        bool failed = false;
    };

    static void Prepare(Batch& batch, unsigned threads);
    static void DecodeRange(const Batch& batch, std::size_t first, std::size_t last);
    // Fetches (when asked), then decodes what came.
    static ChunkOutcome RunChunk(const Batch& batch, std::size_t chunk);
    // The lock is held.
    static void Merge(Batch& batch, const ChunkOutcome& outcome);
    // Runs chunks of batch on this thread while any is left unclaimed.
    void Help(Batch& batch);
    // Claims the next chunk of the first queued batch; the lock is held.
    Batch* Claim(std::size_t& chunk);
    // The lock is held on entry and on return; done runs outside it.
    void ChunkDone(Batch& batch, std::unique_lock<std::mutex>& lock);
    void Worker();
    // Posts and waits, the caller's thread helping; a batch of one chunk is
    // decoded here alone.
    void RunHere(Batch& batch);
    // Every chunk on this thread, then done.
    static void RunInline(Batch& batch);
    // Queues the batch and wakes threads for its chunks less those that
    // helpers (the caller) will take.
    void Enqueue(Batch& batch, std::size_t helpers);

    unsigned m_threads = 1;
    std::mutex m_lock;
    std::condition_variable m_wake;  // a batch was posted, or the pool stops
    std::condition_variable m_done;  // a batch the poster waits for is done
    std::deque<Batch*> m_queue;      // batches with chunks not yet claimed
    std::size_t m_open = 0;          // batches posted and not done
    bool m_stop = false;
    Batch m_started;                 // the batch of Start and Wait
    bool m_startedBusy = false;
    std::vector<std::thread> m_workers;
};

}  // namespace recordings
