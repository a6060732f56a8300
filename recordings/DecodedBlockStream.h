#pragma once

// A recording's pages read and decoded ahead of the caller, in blocks: while
// the caller writes the PCM of one block, the pool's threads read the pages
// of the next ones from the file side by side and decode them. Blocks come
// out in file order, with the PCM, statuses and sequence numbers that reading
// and decoding page by page would give. Even pages that need only
// descrambling go to the pool: the caller's thread, which writes, is the one
// that sets the pace.
//
// While the stream runs, its thread owns the reader and the decoder's current
// page and expected sequence; the caller may read the decoder's header fields
// (format, identity, start time, counts), which nothing changes meanwhile.

#include <condition_variable>
#include <cstdint>
#include <mutex>
#include <span>
#include <thread>
#include <vector>

#include "recordings/PageBatchDecoder.h"
#include "recordings/RecordingReader.h"

namespace recordings {

class DecodedBlockStream {
public:
    struct Block {
        // Ok for a block of count pages; EndOfData after the last one; any
        // other result when reading failed. Only an Ok block holds pages.
        RecordingResult result = RecordingResult::EndOfData;
        std::size_t count = 0;
        uint32_t firstSequence = 0;  // the expected sequence of its first page
        std::size_t bytesPerPage = 0;
        std::span<const uint8_t> pcm;  // page i at i × bytesPerPage
        std::span<const PageStatus> statuses;
    };

    static constexpr std::size_t kSlots = 4;
    // PCM per block: writes of this size cost the same per byte as larger ones.
    static constexpr std::size_t kBlockPcmBytes = 2u << 20;

    // The blocks' memory, kept by a caller that reads several files in turn.
    struct Slot;
    struct Buffers {
        Buffers();
        ~Buffers();
        std::vector<Slot> slots;
    };

    // Starts reading at the reader's next page. maxPages bounds the pages
    // read in all (below 0: to the end of the file).
    DecodedBlockStream(RecordingReader& reader, const RecordingFormat& format, PageBatchDecoder& pool,
                       int64_t maxPages, Buffers& buffers);
    DecodedBlockStream(const DecodedBlockStream&) = delete;
    DecodedBlockStream& operator=(const DecodedBlockStream&) = delete;
    // Stops reading ahead and waits for the thread.
    ~DecodedBlockStream();

    // The next block; the one returned before is given back and may be
    // overwritten. Once a block that is not Ok came, every call returns it.
    const Block& Next();

    std::size_t BlockPages() const { return m_blockPages; }

    struct Slot {
        std::vector<uint8_t> pages;
        std::vector<uint8_t> pcm;
        std::vector<PageStatus> statuses;
        Block block;
        PageBatchDecoder::Batch batch;
        uint64_t offset = 0;      // of the pages in the file
        bool onPool = false;  // the batch went to the pool
        bool ready = false;
    };

private:
    void Run();
    // Reads the slot's pages, or has the pool read them; true when it went to the pool.
    bool Fill(Slot& slot, std::size_t want);
    void Post(Slot& slot, bool fetch);

    RecordingReader& m_reader;
    PageBatchDecoder& m_pool;
    const std::size_t m_bytesPerPage;
    const std::size_t m_blockPages;
    int64_t m_left;  // pages still to read; below 0 without a bound
    std::vector<Slot>& m_slots;

    std::mutex m_lock;
    std::condition_variable m_filled;  // a slot is ready, or the pool finished one
    std::condition_variable m_freed;   // a slot was given back, or the stream stops
    std::size_t m_produced = 0;        // slots filled so far
    std::size_t m_taken = 0;           // slots handed to the caller so far
    std::size_t m_returned = 0;        // slots given back so far
    std::size_t m_onPool = 0;          // slots the pool has not finished
    bool m_stop = false;
    bool m_endAfter = false;           // the block handed out was the last the file held
    Block m_end;
    const Block* m_last = nullptr;     // the block not Ok, once it came
    std::thread m_thread;
};

}  // namespace recordings
