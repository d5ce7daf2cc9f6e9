#include "BreakIndex.h"

#include <algorithm>
#include <cassert>
#include <cstring>
#ifdef __SSE2__
#include <emmintrin.h>
#endif

namespace engine {

namespace {

// The next CR in [from, end), or `end`.
size_t nextCr(const char* bytes, size_t from, size_t end)
{
    const void* found = from < end ? std::memchr(bytes + from, '\r', end - from) : nullptr;
    return found ? size_t(static_cast<const char*>(found) - bytes) : end;
}

} // namespace

size_t BreakIndex::Nth(std::string_view bytes, size_t n) const
{
    assert(n < m_count);
    const auto mark = std::upper_bound(m_marks.begin(), m_marks.end(), n,
                                       [](size_t number, const Mark& m) { return number < m.number; }) - 1;
    size_t at = mark->offset;
    const size_t end = std::min(bytes.size(), at + kReach + 1);
    for (size_t left = n - mark->number; left > 0; --left)
        at = nextCr(bytes.data(), at + 1, end);
    return at;
}

size_t BreakIndex::CountBefore(std::string_view bytes, size_t offset) const
{
    // The last mark before offset; none means no CR lies before it.
    const auto after = std::lower_bound(m_marks.begin(), m_marks.end(), offset,
                                        [](const Mark& m, size_t at) { return m.offset < at; });
    if (after == m_marks.begin())
        return 0;
    const Mark& mark = *(after - 1);
    size_t count = size_t(mark.number) + 1;
    const size_t end = std::min({offset, bytes.size(), size_t(mark.offset) + kReach + 1});
    for (size_t at = nextCr(bytes.data(), size_t(mark.offset) + 1, end); at < end; at = nextCr(bytes.data(), at + 1, end))
        ++count;
    return count;
}

// Sixty-four bytes at a time: a call of memchr per line would cost more than
// the scan itself on lines of a few dozen bytes.
void BreakIndex::AddFrom(std::string_view bytes, size_t from)
{
    const char* begin = bytes.data();
    const size_t size = bytes.size();
    size_t at = from;
#ifdef __SSE2__
    const __m128i cr = _mm_set1_epi8('\r');
    const auto crs = [begin, cr](size_t pos) {
        const __m128i block = _mm_loadu_si128(reinterpret_cast<const __m128i*>(begin + pos));
        return uint64_t(uint32_t(_mm_movemask_epi8(_mm_cmpeq_epi8(block, cr))));
    };
    for (; at + 64 <= size; at += 64) {
        uint64_t mask = crs(at) | crs(at + 16) << 16 | crs(at + 32) << 32 | crs(at + 48) << 48;
        for (; mask != 0; mask &= mask - 1)
            add(at + size_t(__builtin_ctzll(mask)));
    }
#endif
    for (; at < size; ++at) {
        if (begin[at] == '\r')
            add(at);
    }
}

} // namespace engine
