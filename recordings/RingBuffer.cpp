/*
 * Keeps bytes in first-in, first-out order in a fixed array, with read and write positions that
 * wrap at its end. Init must succeed before anything can be stored, and a refused call changes
 * nothing.
 */
#include "recordings/RingBuffer.h"

#include <algorithm>
#include <cstring>
#include <new>

namespace recordings {

CRingBuffer::~CRingBuffer() = default;

bool CRingBuffer::Init(std::size_t size)
{
    m_data.reset();
    m_size = m_read = m_write = 0;
    if (size == 0)
        return false;
    m_data.reset(new (std::nothrow) unsigned char[size]());
    if (!m_data)
        return false;
    m_size = size;
    return true;
}

std::size_t CRingBuffer::GetCount() const
{
    // Once the write position has wrapped, the size is added: size 10, write 2 and read 7 give 5.
    return m_write >= m_read ? m_write - m_read : m_write + m_size - m_read;
}

bool CRingBuffer::Write(const void* src, std::size_t len)
{
    // An exact fit is refused too, because equal positions mean empty.
    if (m_size == 0 || len >= m_size - GetCount())
        return false;
    const auto* from = static_cast<const unsigned char*>(src);
    const std::size_t first = std::min(len, m_size - m_write);
    std::memcpy(m_data.get() + m_write, from, first);
    std::memcpy(m_data.get(), from + first, len - first);
    m_write = (m_write + len) % m_size;
    return true;
}

bool CRingBuffer::Read(void* dst, std::size_t len)
{
    if (len > GetCount())
        return false;
    auto* to = static_cast<unsigned char*>(dst);
    const std::size_t first = std::min(len, m_size - m_read);
    // Skipping zero lengths avoids a modulo by zero on a ring without storage.
    if (len > 0) {
        std::memcpy(to, m_data.get() + m_read, first);
        std::memcpy(to + first, m_data.get(), len - first);
        m_read = (m_read + len) % m_size;
    }
    return true;
}

bool CRingBuffer::Skip(std::size_t len)
{
    if (len > GetCount())
        return false;
    if (len > 0)
        m_read = (m_read + len) % m_size;
    return true;
}

void CRingBuffer::Clear() { m_read = m_write = 0; }

}  // namespace recordings
