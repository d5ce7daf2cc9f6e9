#include "LineBreaks.h"

#include <algorithm>
#include <cassert>
#include <cstring>
#include <optional>

namespace engine {

namespace {

// Walks the CR and LF bytes of [begin, end) in order with two memchr
// cursors, so that the stretches between line breaks are skipped at
// library speed.
class BreakByteCursor {
public:
    BreakByteCursor(const char* begin, const char* end)
        : m_end(end)
        , m_cr(find(begin, '\r'))
        , m_lf(find(begin, '\n'))
    {
    }

    // The next CR or LF at or after `from`, or null.
    const char* next(const char* from)
    {
        if (m_cr && m_cr < from)
            m_cr = find(from, '\r');
        if (m_lf && m_lf < from)
            m_lf = find(from, '\n');
        if (!m_cr)
            return m_lf;
        if (!m_lf)
            return m_cr;
        return std::min(m_cr, m_lf);
    }

private:
    const char* find(const char* from, char byte) const
    {
        if (from >= m_end)
            return nullptr;
        return static_cast<const char*>(std::memchr(from, byte, size_t(m_end - from)));
    }

    const char* m_end;
    const char* m_cr;
    const char* m_lf;
};

BreakCount countBreaks(const char* begin, const char* end)
{
    BreakCount count;
    BreakByteCursor cursor(begin, end);
    for (const char* p = cursor.next(begin); p; p = cursor.next(p + 1)) {
        ++count.breaks;
        if (*p == '\r' && p + 1 < end && p[1] == '\n')
            ++p; // a whole CR LF
        else
            ++count.missing;
    }
    return count;
}

#if defined(__GLIBC__)
const char* findLast(const char* begin, const char* end, char byte)
{
    return begin < end ? static_cast<const char*>(memrchr(begin, byte, size_t(end - begin))) : nullptr;
}
#else
const char* findLast(const char* begin, const char* end, char byte)
{
    for (const char* p = end; p != begin;)
        if (*--p == byte)
            return p;
    return nullptr;
}
#endif

// Walks the CR and LF bytes of [begin, end) from the back, two cursors as
// above.
class BackwardBreakByteCursor {
public:
    BackwardBreakByteCursor(const char* begin, const char* end)
        : m_begin(begin)
        , m_cr(findLast(begin, end, '\r'))
        , m_lf(findLast(begin, end, '\n'))
    {
    }

    // The last CR or LF before `end`, or null.
    const char* previous(const char* end)
    {
        if (m_cr && m_cr >= end)
            m_cr = findLast(m_begin, end, '\r');
        if (m_lf && m_lf >= end)
            m_lf = findLast(m_begin, end, '\n');
        if (!m_cr)
            return m_lf;
        if (!m_lf)
            return m_cr;
        return std::max(m_cr, m_lf);
    }

private:
    const char* m_begin;
    const char* m_cr;
    const char* m_lf;
};

// Rewrites the first `size` bytes of `data` by the document rule into
// [data, data + size + missing), working from the back so that nothing is
// overwritten before it is read.
bool spreadBreaks(char* data, size_t size, size_t missing, const Steps& steps)
{
    BackwardBreakByteCursor cursor(data, data + size);
    size_t src = size;
    size_t dst = size + missing;
    size_t told = size;
    while (dst != src) {
        if (steps && told - src >= StepBytes) {
            told = src;
            if (!steps(size - src, size))
                return false;
        }
        const char* found = cursor.previous(data + src);
        assert(found);
        const size_t at = size_t(found - data);
        const size_t run = src - at - 1;
        dst -= run;
        std::memmove(data + dst, data + at + 1, run);
        // Seen from the back, the LF of a CR LF comes first and takes its CR.
        src = (*found == '\n' && at > 0 && data[at - 1] == '\r') ? at - 1 : at;
        dst -= 2;
        data[dst] = '\r';
        data[dst + 1] = '\n';
    }
    return true;
}

// `bytes` by the document rule in a string allocated once, with `spare`
// bytes of capacity beyond its size; written front to back in one pass.
// Nothing when `steps` stopped it.
std::optional<std::string> normalizedCopy(std::string_view bytes, size_t missing, size_t spare, const Steps& steps)
{
    std::string out;
    out.reserve(bytes.size() + missing + spare);
    const char* run = bytes.data();
    const char* end = run + bytes.size();
    const char* told = run;
    BreakByteCursor cursor(run, end);
    for (const char* p = missing ? cursor.next(run) : nullptr; p; p = cursor.next(p + 1)) {
        if (steps && size_t(p - told) >= StepBytes) {
            told = p;
            if (!steps(size_t(p - bytes.data()), bytes.size()))
                return std::nullopt;
        }
        out.append(run, size_t(p - run));
        out += "\r\n";
        if (*p == '\r' && p + 1 < end && p[1] == '\n')
            ++p;
        run = p + 1;
    }
    out.append(run, size_t(end - run));
    return out;
}

bool normalizeInPlace(std::string& bytes, size_t missing, size_t spare, const Steps& steps = nullptr)
{
    if (missing == 0)
        return true;
    const size_t size = bytes.size();
    if (bytes.capacity() < size + missing) {
        // Growing would copy anyway; copy once into the room wanted rather
        // than letting the string double its capacity.
        std::optional<std::string> copy = normalizedCopy(bytes, missing, spare, steps);
        if (!copy)
            return false;
        bytes = std::move(*copy);
        return true;
    }
    bytes.resize(size + missing);
    return spreadBreaks(&bytes[0], size, missing, steps);
}

// Compared a block at a time: memcmp runs at memory speed, and only the
// block that differs is walked byte by byte.
constexpr size_t kCompareBlock = 4096;

size_t commonPrefix(const char* a, const char* b, size_t limit)
{
    size_t same = 0;
    while (limit - same >= kCompareBlock && std::memcmp(a + same, b + same, kCompareBlock) == 0)
        same += kCompareBlock;
    while (same < limit && a[same] == b[same])
        ++same;
    return same;
}

// The common suffix of the texts ending at aEnd and bEnd, at most `limit`.
size_t commonSuffix(const char* aEnd, const char* bEnd, size_t limit)
{
    size_t same = 0;
    while (limit - same >= kCompareBlock
           && std::memcmp(aEnd - same - kCompareBlock, bEnd - same - kCompareBlock, kCompareBlock) == 0)
        same += kCompareBlock;
    while (same < limit && aEnd[-1 - std::ptrdiff_t(same)] == bEnd[-1 - std::ptrdiff_t(same)])
        ++same;
    return same;
}

} // namespace

BreakCount CountBreaks(std::string_view bytes)
{
    return countBreaks(bytes.data(), bytes.data() + bytes.size());
}

void NormalizeBreaksInPlace(std::string& bytes)
{
    normalizeInPlace(bytes, CountBreaks(bytes).missing, 0);
}

void NormalizeBreaksInPlace(std::string& bytes, const BreakCount& count, size_t spare)
{
    normalizeInPlace(bytes, count.missing, spare);
}

bool NormalizeBreaksInPlace(std::string& bytes, const BreakCount& count, size_t spare, const Steps& steps)
{
    return normalizeInPlace(bytes, count.missing, spare, steps);
}

bool CountBreaks(std::string_view bytes, BreakCount& count, const Steps& steps)
{
    count = BreakCount{};
    for (size_t at = 0; at < bytes.size();) {
        size_t end = std::min(bytes.size(), at + StepBytes);
        if (end < bytes.size() && bytes[end - 1] == '\r' && bytes[end] == '\n')
            ++end; // a CR LF is counted in one step
        const BreakCount part = countBreaks(bytes.data() + at, bytes.data() + end);
        count.breaks += part.breaks;
        count.missing += part.missing;
        at = end;
        if (steps && !steps(at, bytes.size()))
            return false;
    }
    return true;
}

bool FollowsBreakRule(std::string_view bytes)
{
    return CountBreaks(bytes).missing == 0;
}

std::string NormalizeBreaks(std::string_view bytes)
{
    const size_t missing = CountBreaks(bytes).missing;
    return *normalizedCopy(bytes, missing, 0, nullptr);
}

size_t HeldSize(std::string_view bytes)
{
    return bytes.size() + CountBreaks(bytes).missing;
}

bool InsideBreak(std::string_view text, size_t pos)
{
    return pos > 0 && pos < text.size() && text[pos - 1] == '\r' && text[pos] == '\n';
}

bool DifferingSpan(std::string_view oldText, std::string_view newText, size_t& prefix, size_t& oldLength,
                   size_t& newLength)
{
    const size_t shorter = std::min(oldText.size(), newText.size());
    prefix = commonPrefix(oldText.data(), newText.data(), shorter);
    size_t suffix = commonSuffix(oldText.data() + oldText.size(), newText.data() + newText.size(), shorter - prefix);

    // Keep CR LF pairs whole: the byte before a cut inside a pair is a CR, so
    // widening by one cannot land inside another pair.
    if (InsideBreak(oldText, prefix) || InsideBreak(newText, prefix))
        --prefix;
    if (InsideBreak(oldText, oldText.size() - suffix) || InsideBreak(newText, newText.size() - suffix))
        --suffix;

    oldLength = oldText.size() - prefix - suffix;
    newLength = newText.size() - prefix - suffix;
    return oldLength != 0 || newLength != 0;
}

} // namespace engine
