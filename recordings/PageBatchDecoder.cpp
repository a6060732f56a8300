#include "recordings/PageBatchDecoder.h"

#include <algorithm>

#include "recordings/PageDecoder.h"
#include "recordings/PageLaneDecoder.h"

namespace recordings {

PageBatchDecoder::PageBatchDecoder(unsigned threads)
{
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
        std::lock_guard lock(m_lock);
        m_stop = true;
    }
    m_wake.notify_all();
    for (std::thread& t : m_workers)
        t.join();
}

void PageBatchDecoder::Prepare(std::span<const uint8_t> pages, const RecordingHeader& header, std::span<uint8_t> out,
                               std::span<PageStatus> statuses)
{
    Job& j = m_job;
    j.pages = pages.data();
    j.count = std::min(pages.size() / kPageSize, statuses.size());
    j.header = header;
    j.bytesPerPage = static_cast<std::size_t>(DecodedBytesPerPage(header.format));
    j.out = out.size() >= j.count * j.bytesPerPage ? out.data() : nullptr;
    j.statuses = statuses.data();
    // Chunks small enough to even out the threads, large enough to keep the
    // hand-out cheap.
    j.chunkPages = std::clamp<std::size_t>(j.count / (m_threads * 8), 16, 1024);
    j.lanes = j.out && CanDecodeInLanes(header.format);
    if (j.lanes)
        j.chunkPages = (j.chunkPages + kLanePages - 1) / kLanePages * kLanePages;
    j.chunks = (j.count + j.chunkPages - 1) / j.chunkPages;
    m_nextChunk.store(0, std::memory_order_relaxed);
    m_chunksDone = 0;
}

void PageBatchDecoder::DecodeChunk(std::size_t chunk) const
{
    const Job& j = m_job;
    const std::size_t first = chunk * j.chunkPages;
    const std::size_t last = std::min(j.count, first + j.chunkPages);
    RecordingHeader h = j.header;
    if (j.lanes) {
        for (std::size_t i = first; i < last; i += kLanePages) {
            h.expectedSequence = j.header.expectedSequence + static_cast<uint32_t>(i);
            DecodePagesInLanes(j.pages + i * kPageSize, std::min(kLanePages, last - i), h, j.out + i * j.bytesPerPage,
                               j.statuses + i);
        }
        return;
    }
    for (std::size_t i = first; i < last; ++i) {
        h.expectedSequence = j.header.expectedSequence + static_cast<uint32_t>(i);
        const PageBytes page(j.pages + i * kPageSize, kPageSize);
        const std::span<uint8_t> pcm = j.out ? std::span<uint8_t>(j.out + i * j.bytesPerPage, j.bytesPerPage)
                                             : std::span<uint8_t>();
        uint16_t bytes = 0;
        j.statuses[i] = DecodePage(page, h, pcm, bytes);
    }
}

void PageBatchDecoder::RunChunks()
{
    std::size_t done = 0;
    for (;;) {
        const std::size_t chunk = m_nextChunk.fetch_add(1, std::memory_order_relaxed);
        if (chunk >= m_job.chunks)
            break;
        DecodeChunk(chunk);
        ++done;
    }
    std::lock_guard lock(m_lock);
    m_chunksDone += done;
    if (--m_running == 0 && m_chunksDone == m_job.chunks)
        m_idle.notify_all();
}

void PageBatchDecoder::Worker()
{
    uint64_t seen = 0;
    std::unique_lock lock(m_lock);
    for (;;) {
        m_wake.wait(lock, [&] { return m_stop || m_generation != seen; });
        if (m_stop)
            return;
        seen = m_generation;
        ++m_running;
        lock.unlock();
        RunChunks();
        lock.lock();
    }
}

void PageBatchDecoder::Start(std::span<const uint8_t> pages, const RecordingHeader& header, std::span<uint8_t> out,
                             std::span<PageStatus> statuses)
{
    std::unique_lock lock(m_lock);
    // A worker may still be on its way out of the last job.
    m_idle.wait(lock, [&] { return m_running == 0; });
    Prepare(pages, header, out, statuses);
    m_busy = true;
    if (m_workers.empty()) {
        ++m_running;
        lock.unlock();
        RunChunks();
        return;
    }
    ++m_generation;
    lock.unlock();
    m_wake.notify_all();
}

std::size_t PageBatchDecoder::Wait()
{
    std::unique_lock lock(m_lock);
    if (!m_busy)
        return 0;
    m_idle.wait(lock, [&] { return m_chunksDone == m_job.chunks && m_running == 0; });
    m_busy = false;
    return m_job.out ? m_job.count * m_job.bytesPerPage : 0;
}

std::size_t PageBatchDecoder::Decode(std::span<const uint8_t> pages, const RecordingHeader& header,
                                     std::span<uint8_t> out, std::span<PageStatus> statuses)
{
    Start(pages, header, out, statuses);
    if (!m_workers.empty()) {
        {
            std::lock_guard lock(m_lock);
            ++m_running;
        }
        RunChunks();
    }
    return Wait();
}

}  // namespace recordings
