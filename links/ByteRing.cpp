/*
 * Keeps bytes in a fixed buffer used as a circle, described by the index of the oldest byte and a
 * count. Both push methods first settle how many bytes will fit, then leave the copying to CopyIn,
 * which relies on that. Popping moves the head on, and an emptied ring starts again at index 0.
 */
#include "links/ByteRing.h"

#include <algorithm>
#include <cstring>

ByteRing::ByteRing(size_t capacity) : m_buf(capacity) {}

void ByteRing::CopyIn(const uint8_t* data, size_t n) {
    const size_t cap = m_buf.size();
    size_t tail = (m_head + m_size) % cap;
    while (n > 0) {
        // Copies up to the buffer's end, then wraps: with capacity 8, head 5 and size 2, three
        // bytes go to 7, 0 and 1.
        const size_t part = std::min(n, cap - tail);
        std::memcpy(m_buf.data() + tail, data, part);
        data += part;
        n -= part;
        m_size += part;
        tail = (tail + part) % cap;
    }
}

size_t ByteRing::Push(const uint8_t* data, size_t n) {
    if (m_buf.empty()) return 0;
    n = std::min(n, Room());
    CopyIn(data, n);
    return n;
}

bool ByteRing::PushOverwrite(const uint8_t* data, size_t n) {
    const size_t cap = m_buf.size();
    if (cap == 0) return n > 0;
    bool lost = false;
    if (n >= cap) {
        lost = m_size > 0 || n > cap;
        data += n - cap;
        n = cap;
        m_head = 0;
        m_size = 0;
    } else if (n > Room()) {
        // With capacity 8, 6 bytes held and 4 coming, the 2 oldest go.
        const size_t drop = n - Room();
        m_head = (m_head + drop) % cap;
        m_size -= drop;
        lost = true;
    }
    CopyIn(data, n);
    return lost;
}

size_t ByteRing::Pop(uint8_t* out, size_t max) {
    const size_t cap = m_buf.size();
    size_t n = std::min(max, m_size);
    const size_t total = n;
    while (n > 0) {
        const size_t part = std::min(n, cap - m_head);
        // A null out discards the bytes.
        if (out != nullptr) {
            std::memcpy(out, m_buf.data() + m_head, part);
            out += part;
        }
        m_head = (m_head + part) % cap;
        m_size -= part;
        n -= part;
    }
    if (m_size == 0) m_head = 0;
    return total;
}

void ByteRing::Clear() {
    m_head = 0;
    m_size = 0;
}
