#include "ByteSearch.h"

#include "LargeBytes.h"

#include "ByteClasses.h"
#include "TextBuffer.h"

#include <algorithm>
#include <array>
#include <cassert>
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#ifdef __SSE2__
#include <emmintrin.h>
#endif

namespace engine {

namespace {

using ByteTable = std::array<unsigned char, 256>;

constexpr unsigned char kSpace = 0x20;
constexpr unsigned char kNoBreakSpace = 0xA0;

constexpr ByteTable makeIdentityTable()
{
    ByteTable table{};
    for (int b = 0; b < 256; ++b)
        table[b] = static_cast<unsigned char>(b);
    return table;
}

constexpr ByteTable makeFoldCaseTable()
{
    ByteTable table = makeIdentityTable();
    for (int b = 'A'; b <= 'Z'; ++b)
        table[b] = static_cast<unsigned char>(b - 'A' + 'a');
    for (int b = 0xC0; b <= 0xDF; ++b) // А..Я
        table[b] = static_cast<unsigned char>(b + 0x20);
    for (const CasePair& pair : kOtherCyrillicPairs)
        table[pair.capital] = pair.small;
    return table;
}

// What a byte is compared as: its folded letter when the case does not
// matter, and a no-break space as a plain space in either mode, since the
// two look alike on the screen.
constexpr ByteTable makeKeyTable(bool matchCase)
{
    ByteTable table = matchCase ? makeIdentityTable() : makeFoldCaseTable();
    table[kNoBreakSpace] = kSpace;
    return table;
}

constexpr ByteTable kFoldCase = makeFoldCaseTable();
constexpr ByteTable kExactKey = makeKeyTable(true);
constexpr ByteTable kFoldedKey = makeKeyTable(false);

// The candidate scan looks for at most two bytes per pattern position.
constexpr bool keysHaveAtMostTwoBytes(const ByteTable& key)
{
    for (int k = 0; k < 256; ++k) {
        int bytes = 0;
        for (int b = 0; b < 256; ++b)
            bytes += key[b] == k;
        if (bytes > 2)
            return false;
    }
    return true;
}
static_assert(keysHaveAtMostTwoBytes(kExactKey) && keysHaveAtMostTwoBytes(kFoldedKey));

// The bytes that compare equal to `pattern` under `key`: the byte itself and
// its other case or its other space; both the same byte when it has none.
struct Variants {
    unsigned char first;
    unsigned char second;
};

Variants variantsOf(const ByteTable& key, unsigned char pattern)
{
    Variants variants{pattern, pattern};
    for (int b = 0; b < 256; ++b) {
        if (b != pattern && key[b] == key[pattern])
            variants.second = static_cast<unsigned char>(b);
    }
    return variants;
}

bool isSearchable(std::string_view pattern)
{
    return !pattern.empty() && pattern.find_first_of("\r\n") == std::string_view::npos;
}

// The pattern position checked along with the first one when looking for
// candidates: the last byte unlike the first, so that runs of one letter or
// of spaces in the text do not make every position a candidate.
size_t secondCheckOffset(std::string_view pattern, const ByteTable& key)
{
    const unsigned char first = key[static_cast<unsigned char>(pattern.front())];
    for (size_t i = pattern.size() - 1; i > 0; --i) {
        if (key[static_cast<unsigned char>(pattern[i])] != first)
            return i;
    }
    return pattern.size() - 1;
}

// How many bits of a 16-bit mask are set, in a few register steps: built for
// any x86-64, __builtin_popcount is a call into the compiler's library.
constexpr int bitsOf16(unsigned mask)
{
    mask = mask - ((mask >> 1) & 0x5555u);
    mask = (mask & 0x3333u) + ((mask >> 2) & 0x3333u);
    mask = (mask + (mask >> 4)) & 0x0F0Fu;
    return static_cast<int>((mask + (mask >> 8)) & 0x1Fu);
}
static_assert(bitsOf16(0) == 0 && bitsOf16(0xFFFF) == 16 && bitsOf16(0x8001) == 2 && bitsOf16(0x5555) == 8);

// One search of one pattern through one text. Candidates are the positions
// where two bytes fit the pattern's; each is then checked whole.
class Matcher {
public:
    // `before` and `after` are the bytes just outside the text, when it is a
    // piece of a longer one (-1 where there is none), for whole words.
    Matcher(std::string_view text, std::string_view pattern, const ByteTable& key, bool wholeWord, int before = -1,
            int after = -1)
        : m_text(reinterpret_cast<const unsigned char*>(text.data())),
          m_textSize(text.size()),
          m_pattern(reinterpret_cast<const unsigned char*>(pattern.data())),
          m_patternSize(pattern.size()),
          m_key(key),
          m_wholeWord(wholeWord),
          m_before(before),
          m_after(after),
          m_first(variantsOf(key, m_pattern[0])),
          m_secondOffset(secondCheckOffset(pattern, key)),
          m_second(variantsOf(key, m_pattern[m_secondOffset]))
    {
    }

    // The caller makes sure the pattern fits between `from` and the end.
    size_t findFrom(size_t from) const { return findFrom(from, m_textSize - m_patternSize); }

    // The first start in [from, lastStart], where the caller makes sure the
    // pattern fits at `lastStart`.
    size_t findFrom(size_t from, size_t lastStart) const
    {
        size_t start = from;
#ifdef __SSE2__
        const size_t found = findInBlocks(start, lastStart);
        if (found != std::string_view::npos)
            return found;
#endif
        for (; start <= lastStart; ++start) {
            if (m_key[m_text[start]] == m_key[m_pattern[0]] && isMatchAt(start))
                return start;
        }
        return std::string_view::npos;
    }

    // The last start in [firstStart, lastStart] (the caller makes sure
    // `lastStart` leaves room for the pattern), or npos.
    size_t findBackFrom(size_t lastStart, size_t firstStart = 0) const
    {
        size_t end = lastStart + 1; // positions [firstStart, end) are left to look at
#ifdef __SSE2__
        const size_t found = findInBlocksBackward(end, firstStart);
        if (found != std::string_view::npos)
            return found;
#endif
        for (; end > firstStart; --end) {
            if (m_key[m_text[end - 1]] == m_key[m_pattern[0]] && isMatchAt(end - 1))
                return end - 1;
        }
        return std::string_view::npos;
    }

    // Calls found(start) for every match starting in [from, lastStart] (the
    // caller makes sure the pattern fits at `lastStart`), in order, each at
    // or past the end of the one before: no call and no new setup per match,
    // which would cost more than the scan on a frequent pattern.
    template <class Found>
    void forEachMatch(size_t from, size_t lastStart, Found&& found) const
    {
        size_t start = from;
        size_t next = from; // the earliest start the next match may have
#ifdef __SSE2__
        const Candidates candidates(*this);
        for (; start <= lastStart && lastStart - start >= 15; start += 16) {
            for (unsigned mask = candidates.At(start); mask != 0; mask &= mask - 1) {
                const size_t candidate = start + static_cast<size_t>(__builtin_ctz(mask));
                if (candidate >= next && isMatchAt(candidate)) {
                    found(candidate);
                    next = candidate + m_patternSize;
                }
            }
        }
#endif
        for (start = std::max(start, next); start <= lastStart; ++start) {
            if (m_key[m_text[start]] == m_key[m_pattern[0]] && isMatchAt(start)) {
                found(start);
                start += m_patternSize - 1;
            }
        }
    }

    // Whether every candidate of the block scan is a match and no two
    // matches can overlap: a pattern of one byte, or of two bytes unlike
    // each other, not as whole words. The two checked bytes are then the
    // whole pattern.
    bool candidatesAreMatches() const
    {
        return !m_wholeWord
            && (m_patternSize == 1 || (m_patternSize == 2 && m_key[m_pattern[0]] != m_key[m_pattern[1]]));
    }

    // Where candidatesAreMatches(): writes the start of every match in
    // [from, lastStart], less `base`, into `out` and returns how many. `out`
    // has room for one match per pattern length of the span and sixteen
    // more. Each block of sixteen positions writes as many starts as it could
    // hold and moves on by as many as it found: no branch per match, which a
    // frequent pattern (a letter pair of every other word) would mispredict.
    size_t collectMatches(size_t from, size_t lastStart, uint32_t* out, size_t base) const
    {
        uint32_t* write = out;
        size_t start = from;
#ifdef __SSE2__
        const Candidates candidates(*this);
        for (; start <= lastStart && lastStart - start >= 15; start += 16) {
            unsigned mask = candidates.At(start);
            const auto at = static_cast<uint32_t>(start - base);
            const int count = bitsOf16(mask);
            for (int i = 0; i < 8; ++i) { // an empty mask gives 16, written past the count
                write[i] = at + static_cast<uint32_t>(__builtin_ctz(mask | 0x10000u));
                mask &= mask - 1;
            }
            if (count > 8) { // a one-byte pattern only
                for (int i = 8; i < 16; ++i) {
                    write[i] = at + static_cast<uint32_t>(__builtin_ctz(mask | 0x10000u));
                    mask &= mask - 1;
                }
            }
            write += count;
        }
#endif
        for (; start <= lastStart; ++start) {
            if (m_key[m_text[start]] == m_key[m_pattern[0]] && isMatchAt(start))
                *write++ = static_cast<uint32_t>(start - base);
        }
        return static_cast<size_t>(write - out);
    }

    bool isMatchAt(size_t start) const
    {
        const unsigned char* text = m_text + start;
        for (size_t i = 0; i < m_patternSize; ++i) {
            if (m_key[text[i]] != m_key[m_pattern[i]])
                return false;
        }
        return !m_wholeWord || isWholeWordAt(start);
    }

    bool isWholeWordAt(size_t start) const
    {
        const size_t end = start + m_patternSize;
        const int before = start == 0 ? m_before : m_text[start - 1];
        const int after = end == m_textSize ? m_after : m_text[end];
        return (before < 0 || !IsWordByte(static_cast<unsigned char>(before)))
            && (after < 0 || !IsWordByte(static_cast<unsigned char>(after)));
    }

#ifdef __SSE2__
    // The sixteen start positions from `start` whose first and second
    // checked bytes fit the pattern's, as a mask.
    class Candidates {
    public:
        explicit Candidates(const Matcher& matcher)
            : m_matcher(matcher),
              m_first1(_mm_set1_epi8(static_cast<char>(matcher.m_first.first))),
              m_first2(_mm_set1_epi8(static_cast<char>(matcher.m_first.second))),
              m_second1(_mm_set1_epi8(static_cast<char>(matcher.m_second.first))),
              m_second2(_mm_set1_epi8(static_cast<char>(matcher.m_second.second)))
        {
        }
        unsigned At(size_t start) const
        {
            const unsigned char* text = m_matcher.m_text + start;
            const __m128i heads = _mm_loadu_si128(reinterpret_cast<const __m128i*>(text));
            const __m128i seconds = _mm_loadu_si128(reinterpret_cast<const __m128i*>(text + m_matcher.m_secondOffset));
            const __m128i headFits = _mm_or_si128(_mm_cmpeq_epi8(heads, m_first1), _mm_cmpeq_epi8(heads, m_first2));
            const __m128i secondFits
                = _mm_or_si128(_mm_cmpeq_epi8(seconds, m_second1), _mm_cmpeq_epi8(seconds, m_second2));
            return static_cast<unsigned>(_mm_movemask_epi8(_mm_and_si128(headFits, secondFits)));
        }

    private:
        const Matcher& m_matcher;
        __m128i m_first1, m_first2, m_second1, m_second2;
    };

    // Checks sixteen start positions at a time while all sixteen fit before
    // `lastStart`; leaves `start` at the first position not yet looked at.
    size_t findInBlocks(size_t& start, size_t lastStart) const
    {
        const Candidates candidates(*this);
        for (; start <= lastStart && lastStart - start >= 15; start += 16) {
            unsigned mask = candidates.At(start);
            while (mask != 0) {
                const size_t candidate = start + static_cast<size_t>(__builtin_ctz(mask));
                if (isMatchAt(candidate))
                    return candidate;
                mask &= mask - 1;
            }
        }
        return std::string_view::npos;
    }

    // The same going down: sixteen start positions [end - 16, end) at a time
    // while all sixteen are at or above `firstStart`; leaves `end` above the
    // positions not yet looked at.
    size_t findInBlocksBackward(size_t& end, size_t firstStart) const
    {
        const Candidates candidates(*this);
        for (; end >= firstStart + 16; end -= 16) {
            const size_t start = end - 16;
            unsigned mask = candidates.At(start);
            while (mask != 0) {
                const unsigned highest = 31u - static_cast<unsigned>(__builtin_clz(mask));
                if (isMatchAt(start + highest))
                    return start + highest;
                mask &= ~(1u << highest);
            }
        }
        return std::string_view::npos;
    }
#endif

    const unsigned char* m_text;
    size_t m_textSize;
    const unsigned char* m_pattern;
    size_t m_patternSize;
    const ByteTable& m_key;
    bool m_wholeWord;
    int m_before;
    int m_after;
    Variants m_first;
    size_t m_secondOffset;
    Variants m_second;
};

} // namespace

unsigned char FoldCase(unsigned char b)
{
    return kFoldCase[b];
}


size_t FindForward(std::string_view text, size_t from, std::string_view pattern, bool matchCase, bool wholeWord)
{
    if (!isSearchable(pattern) || from > text.size() || pattern.size() > text.size() - from)
        return std::string_view::npos;
    const Matcher matcher(text, pattern, matchCase ? kExactKey : kFoldedKey, wholeWord);
    return matcher.findFrom(from);
}

size_t FindBackward(std::string_view text, size_t to, std::string_view pattern, bool matchCase, bool wholeWord)
{
    to = std::min(to, text.size());
    if (!isSearchable(pattern) || pattern.size() > to)
        return std::string_view::npos;
    const Matcher matcher(text, pattern, matchCase ? kExactKey : kFoldedKey, wholeWord);
    return matcher.findBackFrom(to - pattern.size());
}

bool IsMatchAt(std::string_view text, size_t pos, std::string_view pattern, bool matchCase, bool wholeWord)
{
    if (!isSearchable(pattern) || pos > text.size() || pattern.size() > text.size() - pos)
        return false;
    const Matcher matcher(text, pattern, matchCase ? kExactKey : kFoldedKey, wholeWord);
    return matcher.isMatchAt(pos);
}

namespace {

// Writes `text` from `read` through the last of a slice's matches (`count`
// starts, each `slice` less) into the end of `out`, every match replaced:
// room made for just that group, no call per match. Returns where the
// text goes on.
size_t writeGroup(std::string_view text, size_t read, size_t slice, const uint32_t* found, size_t count,
                  size_t patternSize, std::string_view replacement, std::string& out)
{
    const size_t groupEnd = slice + found[count - 1] + patternSize;
    const size_t at = out.size();
    out.resize(at + groupEnd - read - count * patternSize + count * replacement.size());
    char* write = &out[at];
    for (size_t i = 0; i < count; ++i) {
        const size_t start = slice + found[i];
        write = std::copy(text.data() + read, text.data() + start, write);
        write = std::copy(replacement.begin(), replacement.end(), write);
        read = start + patternSize;
    }
    return read;
}

constexpr size_t kReplaceSlice = size_t(8) << 20;

// Replace All where each candidate is a match and the replacement is no
// longer than the pattern, so that the result fits in room the size of the
// text: each slice's matches are found into one list made once and written
// out at once, while the slice is still in the cache, and no list of every
// match is kept (a frequent letter pair is tens of millions at a gigabyte).
template <class GoOn>
size_t replaceSliceBySlice(std::string_view text, const Matcher& matcher, size_t patternSize,
                           std::string_view replacement, std::string& out, GoOn&& goOn)
{
    const size_t lastStart = text.size() - patternSize;
    // Made without zeros: only the starts written are ever touched.
    const std::unique_ptr<uint32_t[]> found(new uint32_t[kReplaceSlice / patternSize + 17]);
    ReserveLargeBytes(out, text.size());
    size_t count = 0;
    size_t read = 0; // past the last match written
    for (size_t slice = 0; slice <= lastStart; slice += kReplaceSlice) {
        const size_t sliceLast = std::min(lastStart, slice + kReplaceSlice - 1);
        const size_t from = std::max(slice, read);
        const size_t inSlice = from > sliceLast ? 0 : matcher.collectMatches(from, sliceLast, found.get(), slice);
        if (inSlice > 0)
            read = writeGroup(text, read, slice, found.get(), inSlice, patternSize, replacement, out);
        count += inSlice;
        // Told as the two halves of the general way, found and written.
        if (!goOn(2 * (sliceLast + 1))) {
            out = std::string();
            return 0;
        }
    }
    if (count == 0) {
        out = std::string();
        return 0;
    }
    out.append(text.data() + read, text.size() - read);
    return count;
}

} // namespace

// The matches are found first, so that the result is allocated once at its
// exact size and every byte of it written once. Both passes go slice by
// slice, so that progress is told, and a cancel heard, at least every slice.
size_t ReplaceEveryMatch(std::string_view text, std::string_view pattern, std::string_view replacement,
                         bool matchCase, bool wholeWord, std::string& out, const ReplaceProgress& progress)
{
    out.clear();
    if (!isSearchable(pattern) || pattern.size() > text.size())
        return 0;
    constexpr size_t kSlice = kReplaceSlice;
    // Finding counts as the first half of the work, writing as the second.
    const size_t total = 2 * text.size();
    const auto goOn = [&progress, total](size_t done) { return !progress || progress(done, total); };
    const Matcher matcher(text, pattern, matchCase ? kExactKey : kFoldedKey, wholeWord);
    if (matcher.candidatesAreMatches() && replacement.size() <= pattern.size())
        return replaceSliceBySlice(text, matcher, pattern.size(), replacement, out, goOn);
    const size_t lastStart = text.size() - pattern.size();
    // Each slice's matches as offsets in it: half the room of whole
    // offsets, and lists that grow within a slice, never one list of every
    // match copied as it grows (tens of millions of a frequent pattern).
    std::vector<std::vector<uint32_t>> matches(lastStart / kSlice + 1);
    size_t count = 0;
    size_t next = 0; // past the last match found
    for (size_t i = 0; i < matches.size(); ++i) {
        const size_t slice = i * kSlice;
        const size_t sliceLast = std::min(lastStart, slice + kSlice - 1);
        std::vector<uint32_t>& found = matches[i];
        if (i > 0)
            found.reserve(matches[i - 1].size() + matches[i - 1].size() / 8);
        matcher.forEachMatch(std::max(slice, next), sliceLast, [&](size_t start) {
            found.push_back(static_cast<uint32_t>(start - slice));
            next = start + pattern.size();
        });
        count += found.size();
        if (!goOn(sliceLast + 1))
            return 0;
    }
    if (count == 0)
        return 0;
    // Written a slice's matches at a time into room made for just them: no
    // gigabyte filled with zeros before it is written, only a few megabytes
    // at a time, while they are in the cache.
    ReserveLargeBytes(out, text.size() - count * pattern.size() + count * replacement.size());
    size_t read = 0;
    for (size_t i = 0; i < matches.size(); ++i) {
        std::vector<uint32_t>& found = matches[i];
        if (found.empty())
            continue;
        const size_t slice = i * kSlice;
        if (slice + found.front() - read >= kSlice) { // a long stretch without a match is appended as it is
            out.append(text.data() + read, slice + found.front() - read);
            read = slice + found.front();
        }
        read = writeGroup(text, read, slice, found.data(), found.size(), pattern.size(), replacement, out);
        std::vector<uint32_t>().swap(found); // its room goes as the text's grows
        if (!goOn(text.size() + read)) {
            out = std::string();
            return 0;
        }
    }
    out.append(text.data() + read, text.size() - read);
    return count;
}

namespace {

int byteBefore(const TextBuffer& text, size_t pos)
{
    return pos == 0 ? -1 : static_cast<unsigned char>(text.At(pos - 1));
}

int byteAt(const TextBuffer& text, size_t pos)
{
    return pos >= text.Size() ? -1 : static_cast<unsigned char>(text.At(pos));
}

// The first (or last) match in a copy of [windowStart, windowEnd) of the
// text, with the bytes around it as its word edges: for matches that run
// over the end of a stored piece.
size_t findInWindow(const TextBuffer& text, size_t windowStart, size_t windowEnd, std::string_view pattern,
                    const ByteTable& key, bool wholeWord, bool last)
{
    const std::string window = text.Copy(windowStart, windowEnd - windowStart);
    if (window.size() < pattern.size())
        return std::string_view::npos;
    const Matcher matcher(window, pattern, key, wholeWord, byteBefore(text, windowStart), byteAt(text, windowEnd));
    const size_t found = last ? matcher.findBackFrom(window.size() - pattern.size()) : matcher.findFrom(0);
    return found == std::string_view::npos ? found : windowStart + found;
}

// The first match starting in [from, lastStart], where the pattern fits
// at `lastStart`: piece by piece, each searched where it is stored; a match
// that runs over the end of a piece is looked for in a copy of the few
// bytes around it.
size_t findForwardIn(const TextBuffer& text, size_t from, size_t lastStart, std::string_view pattern,
                     const ByteTable& key, bool wholeWord)
{
    const size_t size = text.Size();
    const size_t length = pattern.size();
    for (size_t pos = from; pos <= lastStart;) {
        size_t pieceStart = 0;
        const std::string_view piece = text.PieceAt(pos, pieceStart);
        const size_t end = pieceStart + piece.size();
        if (end - pos >= length) {
            const Matcher within(piece, pattern, key, wholeWord, byteBefore(text, pieceStart), byteAt(text, end));
            const size_t found = within.findFrom(pos - pieceStart, std::min(end - length, lastStart) - pieceStart);
            if (found != std::string_view::npos)
                return pieceStart + found;
        }
        const size_t windowStart = std::max(pos, end - std::min(end, length - 1));
        if (end < size && length > 1 && windowStart <= lastStart) {
            const size_t windowEnd = std::min(size, end + length - 1);
            const size_t found = findInWindow(text, windowStart, windowEnd, pattern, key, wholeWord, false);
            // Only a match begun in this piece; later ones are the next piece's.
            if (found != std::string_view::npos && found < end)
                return found <= lastStart ? found : std::string_view::npos;
        }
        pos = end;
    }
    return std::string_view::npos;
}

// The last match starting in [firstStart, lastStart], where the pattern
// fits at `lastStart`: pieces from the one holding its end backwards, with
// the matches across each piece's end looked for before those within it.
size_t findBackwardIn(const TextBuffer& text, size_t firstStart, size_t lastStart, std::string_view pattern,
                      const ByteTable& key, bool wholeWord)
{
    const size_t length = pattern.size();
    const size_t to = lastStart + length;
    for (size_t pos = to; pos >= firstStart + length;) {
        size_t pieceStart = 0;
        const std::string_view piece = text.PieceAt(pos - 1, pieceStart);
        const size_t end = pieceStart + piece.size();
        if (end < to && length > 1) {
            const size_t windowStart = std::max(pieceStart, end - std::min(end, length - 1));
            const size_t windowEnd = std::min(to, end + length - 1);
            const size_t found = findInWindow(text, windowStart, windowEnd, pattern, key, wholeWord, true);
            // Only a match that runs into the next piece; earlier ones are this piece's.
            if (found != std::string_view::npos && found + length > end)
                return found >= firstStart ? found : std::string_view::npos;
        }
        const size_t within = pos - pieceStart;
        const size_t lowest = firstStart > pieceStart ? firstStart - pieceStart : 0;
        if (within >= length && within - length >= lowest) {
            const Matcher inside(piece, pattern, key, wholeWord, byteBefore(text, pieceStart), byteAt(text, end));
            const size_t found = inside.findBackFrom(within - length, lowest);
            if (found != std::string_view::npos)
                return pieceStart + found;
        }
        pos = pieceStart;
    }
    return std::string_view::npos;
}

const ByteTable& keyFor(bool matchCase)
{
    return matchCase ? kExactKey : kFoldedKey;
}

} // namespace

size_t FindForward(const TextBuffer& text, size_t from, std::string_view pattern, bool matchCase, bool wholeWord)
{
    const size_t size = text.Size();
    if (!isSearchable(pattern) || from > size || pattern.size() > size - from)
        return std::string_view::npos;
    return findForwardIn(text, from, size - pattern.size(), pattern, keyFor(matchCase), wholeWord);
}

size_t FindBackward(const TextBuffer& text, size_t to, std::string_view pattern, bool matchCase, bool wholeWord)
{
    to = std::min(to, text.Size());
    if (!isSearchable(pattern) || pattern.size() > to)
        return std::string_view::npos;
    return findBackwardIn(text, 0, to - pattern.size(), pattern, keyFor(matchCase), wholeWord);
}

// Down from the selection's end and, wrapping round, from the start to just
// before it; or up from the selection's start and then from the end down to
// just after it. A match the second range could find past where the search
// began would have been found by the first.
FindSteps::FindSteps(size_t textSize, size_t selStart, size_t selEnd, std::string pattern, FindOptions options)
    : m_pattern(std::move(pattern)), m_options(options), m_textSize(textSize)
{
    const size_t length = m_pattern.size();
    if (!isSearchable(m_pattern) || length > textSize)
        return;
    const size_t last = textSize - length;
    if (!options.up) {
        if (selEnd <= last)
            addRange(selEnd, last);
        if (options.wrap && selEnd > 0)
            addRange(0, std::min(selEnd - 1, last));
    } else {
        if (selStart >= length)
            addRange(0, std::min(selStart - length, last));
        const size_t after = selStart >= length ? selStart - length + 1 : 0;
        if (options.wrap && after <= last)
            addRange(after, last);
    }
    if (m_rangeCount > 0)
        m_next = options.up ? m_ranges[0].last : m_ranges[0].first;
}

void FindSteps::addRange(size_t first, size_t last)
{
    m_ranges[m_rangeCount++] = {first, last};
    m_total += last - first + 1;
}

bool FindSteps::Step(const TextBuffer& text, size_t bytes)
{
    assert(text.Size() == m_textSize);
    const ByteTable& key = keyFor(m_options.matchCase);
    while (!Over() && bytes > 0) {
        const Range range = m_ranges[m_range];
        // The stretch searched now: at most `bytes` start positions.
        size_t first = range.first;
        size_t last = range.last;
        if (m_options.up) {
            last = m_next;
            if (last - first >= bytes)
                first = last - (bytes - 1);
            m_found = findBackwardIn(text, first, last, m_pattern, key, m_options.wholeWord);
        } else {
            first = m_next;
            if (last - first >= bytes)
                last = first + (bytes - 1);
            m_found = findForwardIn(text, first, last, m_pattern, key, m_options.wholeWord);
        }
        const size_t searched = last - first + 1;
        m_done += searched;
        bytes -= searched;
        if (m_found != std::string_view::npos)
            return true;
        const bool rangeEnded = m_options.up ? first == range.first : last == range.last;
        if (!rangeEnded) {
            m_next = m_options.up ? first - 1 : last + 1;
        } else if (++m_range < m_rangeCount) {
            m_next = m_options.up ? m_ranges[m_range].last : m_ranges[m_range].first;
        }
    }
    return Over();
}

bool FindSteps::Over() const
{
    return m_found != std::string_view::npos || m_range >= m_rangeCount;
}

// From a copy of the few bytes the match and its word edges take.
bool IsMatchAt(const TextBuffer& text, size_t pos, std::string_view pattern, bool matchCase, bool wholeWord)
{
    if (!isSearchable(pattern) || pos > text.Size() || pattern.size() > text.Size() - pos)
        return false;
    const std::string bytes = text.Copy(pos, pattern.size());
    const Matcher matcher(bytes, pattern, matchCase ? kExactKey : kFoldedKey, wholeWord, byteBefore(text, pos),
                          byteAt(text, pos + pattern.size()));
    return matcher.isMatchAt(0);
}

} // namespace engine
