#pragma once
// Takes a fuzz input apart: small numbers and choices from its front, pieces
// of text, and the rest. Past the end every read gives zeros, so a target
// never needs to check the length itself.
#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <span>
#include <string>
#include <string_view>
#include <vector>

namespace fuzz {

class FuzzBytes {
public:
    FuzzBytes(const uint8_t* data, size_t size) : m_data(data), m_size(size) {}

    bool Empty() const { return m_at >= m_size; }
    size_t Left() const { return m_size - m_at; }

    uint8_t Byte() { return m_at < m_size ? m_data[m_at++] : 0; }
    bool Bool() { return (Byte() & 1) != 0; }
    uint16_t U16() { return static_cast<uint16_t>(Byte() | (Byte() << 8)); }
    uint32_t U32() { return static_cast<uint32_t>(U16()) | (static_cast<uint32_t>(U16()) << 16); }
    // A number in [lo, hi].
    uint32_t Range(uint32_t lo, uint32_t hi) {
        const uint32_t span = hi - lo + 1;
        const uint32_t v = span <= 256 ? Byte() : span <= 65536 ? U16() : U32();
        return span == 0 ? v : lo + v % span;
    }
    template <class T, size_t N>
    const T& Pick(const T (&choices)[N]) { return choices[Range(0, N - 1)]; }

    // At most max bytes.
    std::string_view Take(size_t max) {
        const size_t n = std::min(max, Left());
        std::string_view out(reinterpret_cast<const char*>(m_data + m_at), n);
        m_at += n;
        return out;
    }
    // A piece whose length comes first (one byte, at most max).
    std::string_view Piece(size_t max = 255) { return Take(std::min<size_t>(Byte(), max)); }
    // Up to the next separator byte (not included) or the end.
    std::string_view Until(char separator) {
        const std::string_view rest(reinterpret_cast<const char*>(m_data + m_at), Left());
        const size_t at = rest.find(separator);
        const size_t n = at == std::string_view::npos ? rest.size() : at;
        m_at += at == std::string_view::npos ? n : n + 1;
        return rest.substr(0, n);
    }
    std::string_view Rest() { return Take(Left()); }
    std::span<const uint8_t> RestBytes() {
        const std::string_view r = Rest();
        return {reinterpret_cast<const uint8_t*>(r.data()), r.size()};
    }

private:
    const uint8_t* m_data;
    size_t m_size;
    size_t m_at = 0;
};

// Aborts (a finding) when a property the target checks does not hold.
[[noreturn]] void Fail(const char* what);
inline void Check(bool holds, const char* what) {
    if (!holds) Fail(what);
}

}  // namespace fuzz
