#pragma once
// A fixed-size ring of received bytes. Not thread-safe: its owner guards it.
#include <cstddef>
#include <cstdint>
#include <vector>

class ByteRing {
public:
    explicit ByteRing(size_t capacity);

    size_t Capacity() const { return m_buf.size(); }
    size_t Size() const { return m_size; }
    size_t Room() const { return m_buf.size() - m_size; }
    bool Empty() const { return m_size == 0; }

    // Appends what fits; returns how many bytes were taken.
    size_t Push(const uint8_t* data, size_t n);
    // Appends all of data; when the ring is full the oldest bytes give way,
    // so it keeps the newest Capacity() bytes. True when bytes were lost.
    bool PushOverwrite(const uint8_t* data, size_t n);
    // Moves at most max of the oldest bytes out; returns how many.
    size_t Pop(uint8_t* out, size_t max);
    void Clear();

private:
    void CopyIn(const uint8_t* data, size_t n);

    std::vector<uint8_t> m_buf;
    size_t m_head = 0;  // the oldest byte
    size_t m_size = 0;
};
