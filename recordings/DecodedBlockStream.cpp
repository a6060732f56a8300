/*
 * Reads and decodes a recording ahead of its caller through a ring of kSlots slots. Run, on its
 * own thread, fills slot m_produced % kSlots through Fill and Post, the pool's callback marks a
 * posted slot ready, and Next hands slots out in the order they were produced. The counters
 * m_produced, m_taken and m_returned, kept under m_lock, decide who owns a slot, so its contents
 * can be used without the lock. The destructor has to outlast both the thread and the pool's last
 * batch.
 */
#include "recordings/DecodedBlockStream.h"

#include <algorithm>

#include "recordings/PageDecoder.h"

namespace recordings {

namespace {

constexpr std::size_t kFirstBlockPages = 256;

std::size_t PagesPerBlock(std::size_t bytesPerPage)
{
    // A page of no bytes counts as one byte, which avoids dividing by zero and ends at the cap of
    // 4096. With 1000 bytes a page, 2097152 / 1000 gives 2097, cut to 2048; with 16384 bytes it
    // gives 128, raised to 256.
    const std::size_t pages = DecodedBlockStream::kBlockPcmBytes / std::max<std::size_t>(bytesPerPage, 1);
    // Whole groups of lanes, so that no block ends in a partial group.
    return std::clamp<std::size_t>(pages / 64 * 64, 256, 4096);
}

}  // namespace

DecodedBlockStream::Buffers::Buffers() : slots(kSlots) {}
DecodedBlockStream::Buffers::~Buffers() = default;

DecodedBlockStream::DecodedBlockStream(RecordingReader& reader, const RecordingFormat& format,
                                       PageBatchDecoder& pool, int64_t maxPages, Buffers& buffers)
    : m_reader(reader),
      m_pool(pool),
      m_bytesPerPage(static_cast<std::size_t>(std::max(DecodedBytesPerPage(format), 0))),
      m_blockPages(PagesPerBlock(m_bytesPerPage)),
      m_left(maxPages),
      m_slots(buffers.slots)
{
    m_slots.resize(kSlots);
    for (Slot& s : m_slots) {
        // Memory kept from an earlier file is reused: touching new memory
        // costs about as much as reading the pages.
        if (s.pages.size() < m_blockPages * kPageSize)
            s.pages.resize(m_blockPages * kPageSize);
        if (s.pcm.size() < m_blockPages * m_bytesPerPage)
            s.pcm.resize(m_blockPages * m_bytesPerPage);
        if (s.statuses.size() < m_blockPages)
            s.statuses.resize(m_blockPages);
        // An earlier stream on the same buffers can leave this set, and Next would then take the
        // slot before it is decoded.
        s.ready = false;
    }
    m_end.bytesPerPage = m_bytesPerPage;
    // Started last, because Run uses the slots and counters at once.
    m_thread = std::thread([this] { Run(); });
}

DecodedBlockStream::~DecodedBlockStream()
{
    {
        std::lock_guard lock(m_lock);
        m_stop = true;
    }
    m_freed.notify_all();
    // After the join no further batch is posted, so m_onPool can only fall.
    m_thread.join();
    // The pool may still be reading into a slot and from the file.
    std::unique_lock lock(m_lock);
    m_filled.wait(lock, [&] { return m_onPool == 0; });
}

void DecodedBlockStream::Post(Slot& slot, bool fetch)
{
    PageBatchDecoder::Batch& b = slot.batch;
    b.pages = std::span(slot.pages).first(slot.block.count * kPageSize);
    b.out = slot.pcm;
    b.statuses = std::span(slot.statuses).first(slot.block.count);
    b.fetch = nullptr;
    if (fetch)
        b.fetch = [this, &slot](std::size_t first, std::size_t count) {
            std::size_t got = 0;
            const RecordingResult r =
                m_reader.ReadPagesAt(slot.offset + first * kPageSize,
                                     std::span(slot.pages).subspan(first * kPageSize, count * kPageSize), got);
            return r == RecordingResult::Ok ? got : kFetchFailed;
        };
    b.done = [this, &slot] {
        std::lock_guard lock(m_lock);
        slot.ready = true;
        --m_onPool;
        // Notified under the lock, so that the destructor cannot wake and destroy the condition
        // variable during the call.
        m_filled.notify_all();
    };
    slot.onPool = true;
    {
        std::lock_guard lock(m_lock);
        // Counted before the batch is posted: done may run before Post returns, and the unsigned
        // count would wrap below zero.
        ++m_onPool;
    }
    m_pool.Post(b);
}

bool DecodedBlockStream::Fill(Slot& slot, std::size_t want)
{
    Block& b = slot.block;
    b = Block{};
    b.bytesPerPage = m_bytesPerPage;
    slot.onPool = false;
    if (want == 0)
        return false;  // EndOfData
    try {
        if (m_reader.CanReadPagesAt()) {
            // The range is claimed here in file order; the bytes are read later, by the fetch
            // callback, from slot.offset.
            b.result = m_reader.TakePages(want, slot.offset, b.count, slot.batch.header);
            if (b.result == RecordingResult::Ok) {
                b.firstSequence = slot.batch.header.expectedSequence;
                Post(slot, true);
                return true;
            }
        } else {
            // A carrier's inner pages come out of its ring one by one.
            b.result = m_reader.ReadPages(std::span(slot.pages).first(want * kPageSize), b.count, slot.batch.header);
            if (b.result == RecordingResult::Ok && b.count > 0) {
                b.firstSequence = slot.batch.header.expectedSequence;
                Post(slot, false);
                return true;
            }
        }
    } catch (...) {
        // An exception leaving the thread's function would end the process, so it becomes the
        // block's result.
        b.result = RecordingResult::ReadFailed;
    }
    if (b.result == RecordingResult::Ok)
        b.result = RecordingResult::EndOfData;
    b.count = 0;
    return false;
}

void DecodedBlockStream::Run()
{
    for (;;) {
        {
            std::unique_lock lock(m_lock);
            // With 5 produced and 2 returned, block 5 may go into slot 1, since block 1 has been
            // given back.
            m_freed.wait(lock, [&] { return m_stop || m_produced - m_returned < kSlots; });
            if (m_stop)
                return;
        }
        Slot& slot = m_slots[m_produced % kSlots];
        // The first blocks of a file are small, so that writing starts soon.
        std::size_t want = std::min(m_blockPages, kFirstBlockPages << std::min<std::size_t>(m_produced, 8));
        // A bound of 300 pages asks for 256, then 44, then 0, and Fill turns the 0 into the
        // EndOfData block.
        if (m_left >= 0)
            want = static_cast<std::size_t>(std::min<int64_t>(m_left, static_cast<int64_t>(want)));
        const bool onPool = Fill(slot, want);
        if (m_left >= 0)
            m_left -= static_cast<int64_t>(slot.block.count);
        // Read before m_produced goes up; from then on Next may take the slot and change its
        // result.
        const bool last = slot.block.result != RecordingResult::Ok;
        {
            std::lock_guard lock(m_lock);
            if (!onPool)
                slot.ready = true;
            ++m_produced;
        }
        m_filled.notify_all();
        if (last)
            return;
    }
}

const DecodedBlockStream::Block& DecodedBlockStream::Next()
{
    if (m_last)
        return *m_last;
    Slot* slot = nullptr;
    {
        std::unique_lock lock(m_lock);
        if (m_taken > m_returned) {
            ++m_returned;
            m_freed.notify_one();
        }
        if (!m_endAfter) {
            // Both conditions are needed: the pool can finish a slot before Run has counted it,
            // and later slots can finish before this one.
            m_filled.wait(lock, [&] { return m_produced > m_taken && m_slots[m_taken % kSlots].ready; });
            slot = &m_slots[m_taken % kSlots];
            slot->ready = false;
            ++m_taken;
        }
    }
    if (!slot) {
        // The file ended inside the block before.
        m_end.result = RecordingResult::EndOfData;
        m_last = &m_end;
        return *m_last;
    }
    Block& b = slot->block;
    if (slot->onPool && b.result == RecordingResult::Ok) {
        if (slot->batch.fetchFailed) {
            b.result = RecordingResult::ReadFailed;
            b.count = 0;
        } else if (slot->batch.filled < b.count) {
            // What came whole is the last of the file, as a short read would end it.
            b.count = slot->batch.filled;
            // With 700 of 1024 pages filled, this block comes out Ok with 700 and the next call
            // reports the end, whatever was read ahead.
            m_endAfter = true;
            if (b.count == 0)
                b.result = RecordingResult::EndOfData;
        }
    }
    if (b.result != RecordingResult::Ok) {
        // The pointer into the slot stays valid because later calls return above without giving
        // the slot back.
        m_last = &b;
        return *m_last;
    }
    b.pcm = std::span(slot->pcm).first(b.count * m_bytesPerPage);
    b.statuses = std::span(slot->statuses).first(b.count);
    return b;
}

}  // namespace recordings
