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

size_t BreakIndex::markOfNumber(size_t n, const Near* near) const
{
    if (names(near) && m_marks[near->mark].number <= n) {
        // A walk moves on by a line or two: the same mark or the next.
        for (size_t k = near->mark; k < m_marks.size() && k <= near->mark + 1; ++k)
            if (k + 1 == m_marks.size() || m_marks[k + 1].number > n)
                return k;
    }
    return size_t(std::upper_bound(m_marks.begin(), m_marks.end(), n,
                                   [](size_t number, const Mark& m) { return number < m.number; })
                  - m_marks.begin()) - 1;
}

size_t BreakIndex::markBefore(size_t offset, const Near* near) const
{
    if (names(near) && m_marks[near->mark].offset < offset) {
        for (size_t k = near->mark; k < m_marks.size() && k <= near->mark + 1; ++k)
            if (k + 1 == m_marks.size() || m_marks[k + 1].offset >= offset)
                return k;
    }
    return size_t(std::lower_bound(m_marks.begin(), m_marks.end(), offset,
                                   [](const Mark& m, size_t at) { return m.offset < at; })
                  - m_marks.begin()) - 1;
}

size_t BreakIndex::Nth(std::string_view bytes, size_t n, Near* near) const
{
    assert(n < m_count);
    const size_t k = markOfNumber(n, near);
    const Mark& mark = m_marks[k];
    size_t number = mark.number, at = mark.offset;
    if (names(near) && near->mark == k && near->number <= n) { // on from the CR found last
        number = near->number;
        at = near->offset;
    }
    const size_t end = std::min(bytes.size(), size_t(mark.offset) + kReach + 1);
    for (; number < n; ++number)
        at = nextCr(bytes.data(), at + 1, end);
    if (near)
        *near = Near{this, n, at, k};
    return at;
}

size_t BreakIndex::CountBefore(std::string_view bytes, size_t offset, Near* near) const
{
    // No mark before offset means no CR lies before it.
    if (m_marks.empty() || m_marks.front().offset >= offset)
        return 0;
    const size_t k = markBefore(offset, near);
    const Mark& mark = m_marks[k];
    size_t number = mark.number, at = mark.offset;
    if (names(near) && near->mark == k && near->offset < offset) { // on from the CR found last
        number = near->number;
        at = near->offset;
    }
    const size_t end = std::min({offset, bytes.size(), size_t(mark.offset) + kReach + 1});
    for (size_t next = nextCr(bytes.data(), at + 1, end); next < end; next = nextCr(bytes.data(), next + 1, end)) {
        ++number;
        at = next;
    }
    if (near)
        *near = Near{this, number, at, k};
    return number + 1;
}

// Sixty-four bytes at a time: a call of memchr per line would cost more than
// the scan itself on lines of a few dozen bytes.
void BreakIndex::AddRange(std::string_view bytes, size_t from, size_t to)
{
    const char* begin = bytes.data();
    const size_t size = std::min(to, bytes.size());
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
