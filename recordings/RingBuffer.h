#pragma once

// A byte ring for one thread: the carrier decoder's output waits in it until
// a whole inner page can be taken out.

#include <cstddef>
#include <memory>

namespace recordings {

class CRingBuffer {
public:
    CRingBuffer() = default;
    CRingBuffer(const CRingBuffer&) = delete;
    CRingBuffer& operator=(const CRingBuffer&) = delete;
    virtual ~CRingBuffer();

    // Allocates a zeroed ring of size bytes (it holds at most size - 1); false
    // when the allocation fails, leaving a ring that stores nothing.
    bool Init(std::size_t size);
    // Refused, storing nothing, unless len is smaller than the free space.
    bool Write(const void* src, std::size_t len);
    // Refused, taking nothing, when fewer than len bytes are stored.
    bool Read(void* dst, std::size_t len);
    bool Skip(std::size_t len);
    void Clear();

    std::size_t GetCount() const;
    std::size_t GetSize() const { return m_size; }

private:
    std::unique_ptr<unsigned char[]> m_data;
    std::size_t m_size = 0;
    std::size_t m_read = 0;
    std::size_t m_write = 0;
};

}  // namespace recordings
