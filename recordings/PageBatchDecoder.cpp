/*
 * Splits a batch of pages into chunks and decodes them on pool threads, on the caller's thread, or
 * on both. Prepare sizes the chunks, Enqueue queues the batch, and workers (Claim) or the waiting
 * caller (Help) take chunks by advancing m_nextChunk. Each chunk goes through RunChunk without the
 * lock, since chunks write to separate ranges of out and statuses; Merge and ChunkDone then record
 * the result under m_lock. The last chunk to finish, not the last one claimed, completes the
 * batch.
 */
#include "recordings/PageBatchDecoder.h"

#include <algorithm>

#include "recordings/PageDecoder.h"
#include "recordings/PageLaneDecoder.h"

namespace recordings {

PageBatchDecoder::PageBatchDecoder(unsigned threads)
{
    // hardware_concurrency may return 0 when the count is unknown, hence the lower bound of 1.
    if (threads == 0)
        threads = std::max(1u, std::thread::hardware_concurrency());
    m_threads = std::min(threads, kMaxThreads);
    // With one thread the caller decodes alone; otherwise every thread of the
    // pool decodes, and the caller helps in Decode.
    if (m_threads > 1)
        for (unsigned i = 0; i < m_threads; ++i)
            m_workers.emplace_back([this] { Worker(); });
}

PageBatchDecoder::~PageBatchDecoder()
{
    {
        std::unique_lock lock(m_lock);
        // Workers quit on m_stop even if chunks are queued, so the stop has to wait until no batch
        // is open.
        m_done.wait(lock, [&] { return m_open == 0; });
        m_stop = true;
    }
    m_wake.notify_all();
    for (std::thread& t : m_workers)
        t.join();
}

void PageBatchDecoder::Prepare(Batch& b, unsigned threads)
{
    b.m_pages = b.pages.data();
    // Only whole pages that also have a status entry are counted; a trailing partial page is
    // ignored.
    b.m_count = std::min(b.pages.size() / kPageSize, b.statuses.size());
    b.m_bytesPerPage = static_cast<std::size_t>(DecodedBytesPerPage(b.header.format));
    b.m_out = b.out.size() >= b.m_count * b.m_bytesPerPage ? b.out.data() : nullptr;
    // Chunks small enough to even out the threads, large enough to keep the
    // hand-out cheap.
    b.m_chunkPages = std::clamp<std::size_t>(b.m_count / (threads * 4), 16, 1024);
    // Pages that only need descrambling go faster on one thread than they
    // could be handed out, unless their reading is shared out too.
    if (!b.fetch && DecodesByDescramblingAlone(b.header.format))
        b.m_chunkPages = std::max<std::size_t>(b.m_count, 1);
    b.m_lanes = b.m_out && CanDecodeInLanes(b.header.format);
    // Rounded up to whole lane groups, so that only the batch's last group can be partly filled.
    if (b.m_lanes)
        b.m_chunkPages = (b.m_chunkPages + kLanePages - 1) / kLanePages * kLanePages;
    b.m_chunks = (b.m_count + b.m_chunkPages - 1) / b.m_chunkPages;
    b.m_nextChunk = 0;
    b.m_chunksLeft = b.m_chunks;
    b.bytes = b.m_out ? b.m_count * b.m_bytesPerPage : 0;
    b.filled = b.m_count;
    b.fetchFailed = false;
}

void PageBatchDecoder::DecodeRange(const Batch& b, std::size_t first, std::size_t last)
{
    // A private copy, because other threads read the batch's header while this one changes the
    // expected sequence.
    RecordingHeader h = b.header;
    if (b.m_lanes) {
        for (std::size_t i = first; i < last; i += kLanePages) {
            h.expectedSequence = b.header.expectedSequence + static_cast<uint32_t>(i);
            DecodePagesInLanes(b.m_pages + i * kPageSize, std::min(kLanePages, last - i), h,
                               b.m_out + i * b.m_bytesPerPage, b.statuses.data() + i);
        }
        return;
    }
    for (std::size_t i = first; i < last; ++i) {
        h.expectedSequence = b.header.expectedSequence + static_cast<uint32_t>(i);
        const PageBytes page(b.m_pages + i * kPageSize, kPageSize);
        // Without an output buffer the page is still decoded into an empty span, for its status.
        const std::span<uint8_t> pcm = b.m_out ? std::span<uint8_t>(b.m_out + i * b.m_bytesPerPage, b.m_bytesPerPage)
                                               : std::span<uint8_t>();
        uint16_t bytes = 0;
        b.statuses[i] = DecodePage(page, h, pcm, bytes);
    }
}

PageBatchDecoder::ChunkOutcome PageBatchDecoder::RunChunk(const Batch& b, std::size_t chunk)
{
    ChunkOutcome o;
    o.first = chunk * b.m_chunkPages;
    const std::size_t last = std::min(b.m_count, o.first + b.m_chunkPages);
    o.got = last - o.first;
    if (b.fetch) {
        const std::size_t got = b.fetch(o.first, o.got);
        // kFetchFailed is the largest size_t, so it must be told apart before the min below, which
        // would turn it into a full chunk.
        if (got == kFetchFailed)
            o.failed = true;
        else if (got < o.got)
            o.isShort = true;
        o.got = o.failed ? 0 : std::min(got, o.got);
    }
    if (!o.failed)
        DecodeRange(b, o.first, o.first + o.got);
    return o;
}

void PageBatchDecoder::Merge(Batch& b, const ChunkOutcome& o)
{
    if (o.failed)
        b.fetchFailed = true;
    else if (o.isShort)
        b.filled = std::min(b.filled, o.first + o.got);
}

void PageBatchDecoder::ChunkDone(Batch& b, std::unique_lock<std::mutex>& lock)
{
    if (--b.m_chunksLeft != 0)
        return;
    --m_open;
    if (b.done) {
        // The batch may be gone once done has run.
        std::function<void()> done = std::move(b.done);
        b.done = nullptr;
        // Enqueue takes this same lock, so a done that posts another batch would deadlock if it
        // were still held.
        lock.unlock();
        done();
        lock.lock();
    }
    // Wakes all waiters, because the destructor, RunHere and Wait share this condition with
    // different predicates.
    m_done.notify_all();
}

PageBatchDecoder::Batch* PageBatchDecoder::Claim(std::size_t& chunk)
{
    Batch* b = m_queue.front();
    chunk = b->m_nextChunk++;
    // A batch leaves the queue with its last claim, so whatever is queued has a chunk to give.
    if (b->m_nextChunk == b->m_chunks)
        m_queue.pop_front();
    return b;
}

void PageBatchDecoder::Worker()
{
    std::unique_lock lock(m_lock);
    for (;;) {
        m_wake.wait(lock, [&] { return m_stop || !m_queue.empty(); });
        if (m_stop)
            return;
        std::size_t chunk = 0;
        Batch* b = Claim(chunk);
        lock.unlock();
        const ChunkOutcome o = RunChunk(*b, chunk);
        lock.lock();
        Merge(*b, o);
        ChunkDone(*b, lock);
    }
}

void PageBatchDecoder::Help(Batch& b)
{
    std::unique_lock lock(m_lock);
    while (b.m_nextChunk < b.m_chunks) {
        const std::size_t chunk = b.m_nextChunk++;
        // The batch may stand behind others, so it is searched for; it is still queued, as only
        // the claim of its last chunk removes it.
        if (b.m_nextChunk == b.m_chunks)
            m_queue.erase(std::find(m_queue.begin(), m_queue.end(), &b));
        lock.unlock();
        const ChunkOutcome o = RunChunk(b, chunk);
        lock.lock();
        Merge(b, o);
        ChunkDone(b, lock);
    }
}

void PageBatchDecoder::RunInline(Batch& b)
{
    // No lock is needed, as the batch was never queued and no other thread knows of it.
    for (std::size_t c = 0; c < b.m_chunks; ++c)
        Merge(b, RunChunk(b, c));
    b.m_nextChunk = b.m_chunks;
    b.m_chunksLeft = 0;
    if (b.done) {
        std::function<void()> done = std::move(b.done);
        b.done = nullptr;
        done();
    }
}

void PageBatchDecoder::Enqueue(Batch& b, std::size_t helpers)
{
    {
        std::lock_guard lock(m_lock);
        // Queued and counted under one lock, so that no worker can finish the batch before m_open
        // includes it.
        m_queue.push_back(&b);
        ++m_open;
    }
    // As many threads as there are chunks for them: a wake-up costs more than
    // a small chunk.
    const std::size_t wake = std::min<std::size_t>(b.m_chunks - helpers, m_workers.size());
    if (wake == m_workers.size())
        m_wake.notify_all();
    else
        for (std::size_t i = 0; i < wake; ++i)
            m_wake.notify_one();
}

void PageBatchDecoder::Post(Batch& b)
{
    Prepare(b, m_threads);
    // A batch without chunks must not be queued: Claim would move m_nextChunk to 1, never meet
    // m_chunks at 0, and leave it there.
    if (m_workers.empty() || b.m_chunks == 0)
        RunInline(b);
    else
        Enqueue(b, 0);
}

void PageBatchDecoder::RunHere(Batch& b)
{
    b.done = nullptr;
    Prepare(b, m_threads);
    if (m_workers.empty() || b.m_chunks <= 1) {
        RunInline(b);
        return;
    }
    // At least two chunks exist here, so one is left for the pool after the caller's own.
    Enqueue(b, 1);
    Help(b);
    std::unique_lock lock(m_lock);
    // Help returns once every chunk is claimed, but workers may still be decoding theirs into the
    // caller's buffers.
    m_done.wait(lock, [&] { return b.m_chunksLeft == 0; });
}

std::size_t PageBatchDecoder::Decode(std::span<const uint8_t> pages, const RecordingHeader& header,
                                     std::span<uint8_t> out, std::span<PageStatus> statuses)
{
    Batch b;
    b.pages = pages;
    b.header = header;
    b.out = out;
    b.statuses = statuses;
    RunHere(b);
    return b.bytes;
}

void PageBatchDecoder::Start(std::span<const uint8_t> pages, const RecordingHeader& header, std::span<uint8_t> out,
                             std::span<PageStatus> statuses)
{
    // One started batch at a time: the last one is waited for first.
    Wait();
    // The reset also clears fetch and done, so completion shows only in m_chunksLeft, which Wait
    // watches.
    m_started = Batch{};
    m_started.pages = pages;
    m_started.header = header;
    m_started.out = out;
    m_started.statuses = statuses;
    m_startedBusy = true;
    Post(m_started);
}

std::size_t PageBatchDecoder::Wait()
{
    // Nothing started, or its result was already collected by an earlier Wait.
    if (!m_startedBusy)
        return 0;
    {
        std::unique_lock lock(m_lock);
        m_done.wait(lock, [&] { return m_started.m_chunksLeft == 0; });
    }
    m_startedBusy = false;
    return m_started.bytes;
}

}  // namespace recordings
