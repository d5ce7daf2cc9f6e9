#include "TextBuffer.h"

#include "LineBreaks.h"

#include <algorithm>
#include <cassert>
#include <cstring>
#include <functional>

namespace engine {

namespace {

// The gap never grows by less than this, so that typing reallocates rarely.
constexpr size_t kMinGapGrowth = 64 * 1024;
// The line index grows by at least this many entries at a time.
constexpr size_t kMinBreakGrowth = 256;

// Room added to the gap when it runs out: an eighth of the text, so that
// growing costs amortised constant time per byte.
size_t gapGrowth(size_t textSize)
{
    return std::max(kMinGapGrowth, textSize / 8);
}

size_t breakGapGrowth(size_t entries)
{
    return std::max(kMinBreakGrowth, entries / 2);
}

} // namespace

TextBuffer::TextBuffer() = default;

void TextBuffer::Load(std::string bytes)
{
    const BreakCount count = CountBreaks(bytes);
    NormalizeBreaksInPlace(bytes, count, gapGrowth(bytes.size()));
    const size_t size = bytes.size();
    m_data = std::move(bytes);
    // Spare capacity beyond the text becomes the gap, so that the first edit
    // need not copy the whole text; only as much as a grown gap would hold,
    // since filling it commits the memory.
    m_data.resize(std::min(m_data.capacity(), size + gapGrowth(size)));
    m_gapStart = size;
    m_gapEnd = m_data.size();
    rebuildIndex(count.breaks);
}

void TextBuffer::CopyTo(size_t pos, size_t length, char* out) const
{
    const size_t size = Size();
    if (pos >= size)
        return;
    length = std::min(length, size - pos);
    const auto [before, after] = Pieces();
    if (pos < before.size()) {
        const size_t head = std::min(length, before.size() - pos);
        std::memcpy(out, before.data() + pos, head);
        out += head;
        length -= head;
        pos = before.size();
    }
    if (length > 0)
        std::memcpy(out, after.data() + (pos - before.size()), length);
}

std::string TextBuffer::Copy(size_t pos, size_t length) const
{
    const size_t size = Size();
    if (pos >= size)
        return {};
    std::string out(std::min(length, size - pos), '\0');
    CopyTo(pos, out.size(), &out[0]);
    return out;
}

bool TextBuffer::Holds(size_t pos, std::string_view bytes) const
{
    const size_t size = Size();
    if (pos > size || bytes.size() > size - pos)
        return false;
    const auto [before, after] = Pieces();
    size_t checked = 0;
    if (pos < before.size()) {
        const size_t head = std::min(bytes.size(), before.size() - pos);
        if (std::memcmp(before.data() + pos, bytes.data(), head) != 0)
            return false;
        checked = head;
    }
    const size_t rest = bytes.size() - checked;
    return rest == 0 || std::memcmp(after.data() + (pos + checked - before.size()), bytes.data() + checked, rest) == 0;
}

std::pair<std::string_view, std::string_view> TextBuffer::Pieces() const
{
    return { std::string_view(m_data.data(), m_gapStart),
             std::string_view(m_data.data() + m_gapEnd, m_data.size() - m_gapEnd) };
}

std::string_view TextBuffer::Contiguous()
{
    moveGap(Size());
    return std::string_view(m_data.data(), m_gapStart);
}

std::string TextBuffer::Take()
{
    moveGap(Size());
    m_data.resize(m_gapStart);
    std::string text;
    text.swap(m_data);
    Load(std::string());
    return text;
}

// The line index stays valid only while the caller keeps every CR and LF
// where it is; the code page tables map both to themselves.
char* TextBuffer::MutableSpan(size_t pos, size_t length)
{
    assert(pos <= Size() && length <= Size() - pos);
    if (pos < m_gapStart && pos + length > m_gapStart) {
        // The span straddles the gap: move the gap off whichever side is nearer.
        if (m_gapStart - pos <= pos + length - m_gapStart)
            moveGap(pos);
        else
            moveGap(pos + length);
    }
    return &m_data[0] + (pos < m_gapStart ? pos : pos + gapLength());
}

void TextBuffer::Replace(size_t pos, size_t length, std::string_view bytes)
{
    assert(pos <= Size() && length <= Size() - pos);
    assert(!InsideBreak(pos) && !InsideBreak(pos + length));
    if (length == 0 && bytes.empty())
        return;
    if (holdsPointer(bytes.data())) {
        // The bytes are the buffer's own (a duplicated line, say): moving or
        // growing the gap would shift them, so work from a copy.
        const std::string copy(bytes);
        Replace(pos, length, copy);
        return;
    }

    // The index first, while its entries still describe the old text: the
    // breaks of the replaced span leave, those of the new bytes come in.
    const size_t first = breaksBefore(pos);
    const size_t last = breaksBefore(pos + length);
    const size_t added = size_t(std::count(bytes.begin(), bytes.end(), '\r'));
    moveBreakGap(first);
    m_breakCount -= last - first; // the entries right after the index gap
    reserveBreakGap(added);

    removeSpan(pos, length);
    reserveGap(bytes.size());
    if (!bytes.empty())
        std::memcpy(&m_data[m_gapStart], bytes.data(), bytes.size());
    m_gapStart += bytes.size();

    if (bytes.empty())
        return;
    for (const char* p = bytes.data(), *end = p + bytes.size();
         p < end && (p = static_cast<const char*>(std::memchr(p, '\r', size_t(end - p)))) != nullptr; ++p) {
        m_breaks[m_breakGapStart++] = pos + size_t(p - bytes.data());
        ++m_breakCount;
    }
}

size_t TextBuffer::LineStart(size_t line) const
{
    assert(line < LineCount());
    return line == 0 ? 0 : breakAt(line - 1) + 2;
}

size_t TextBuffer::LineEnd(size_t line) const
{
    assert(line < LineCount());
    return line < m_breakCount ? breakAt(line) : Size();
}

size_t TextBuffer::LineOf(size_t pos) const
{
    // A line starts two bytes past the CR before it, so pos lies on the line
    // after every break whose CR is at most pos - 2.
    return pos < 2 ? 0 : breaksBefore(pos - 1);
}

bool TextBuffer::holdsPointer(const char* p) const
{
    const std::less<const char*> before;
    return !before(p, m_data.data()) && before(p, m_data.data() + m_data.size());
}

void TextBuffer::moveGap(size_t pos)
{
    assert(pos <= Size());
    char* data = &m_data[0];
    if (pos < m_gapStart) {
        const size_t count = m_gapStart - pos;
        std::memmove(data + m_gapEnd - count, data + pos, count);
        m_gapStart -= count;
        m_gapEnd -= count;
    } else if (pos > m_gapStart) {
        const size_t count = pos - m_gapStart;
        std::memmove(data + m_gapStart, data + m_gapEnd, count);
        m_gapStart += count;
        m_gapEnd += count;
    }
}

void TextBuffer::removeSpan(size_t pos, size_t length)
{
    if (m_gapStart >= pos && m_gapStart <= pos + length) {
        // The gap already touches the span: widen it over both sides.
        m_gapEnd += pos + length - m_gapStart;
        m_gapStart = pos;
    } else {
        moveGap(pos);
        m_gapEnd += length;
    }
}

void TextBuffer::reserveGap(size_t needed)
{
    if (gapLength() >= needed)
        return;
    const size_t gap = needed + gapGrowth(Size());
    const auto [before, after] = Pieces();
    // A fresh string sized exactly, rather than letting the old one double.
    std::string grown;
    grown.reserve(before.size() + gap + after.size());
    grown.append(before);
    grown.append(gap, '\0');
    grown.append(after);
    m_gapStart = before.size();
    m_gapEnd = before.size() + gap;
    m_data.swap(grown);
}

size_t TextBuffer::breakAt(size_t index) const
{
    assert(index < m_breakCount);
    if (index < m_breakGapStart)
        return m_breaks[index];
    return Size() - m_breaks[index + breakGapLength()];
}

size_t TextBuffer::breaksBefore(size_t pos) const
{
    if (pos > Size())
        return m_breakCount;
    const size_t* stored = m_breaks.data();
    const size_t head = m_breakGapStart;
    if (head > 0 && stored[head - 1] >= pos)
        return size_t(std::lower_bound(stored, stored + head, pos) - stored);
    // Past the gap the entries are distances from the end, falling as the
    // offsets rise: a CR lies before pos when its distance exceeds this.
    const size_t distance = Size() - pos;
    const size_t* tail = stored + head + breakGapLength();
    const size_t* tailEnd = stored + m_breaks.size();
    return head + size_t(std::partition_point(tail, tailEnd, [distance](size_t d) { return d > distance; }) - tail);
}

void TextBuffer::moveBreakGap(size_t index)
{
    assert(index <= m_breakCount);
    const size_t gap = breakGapLength();
    const size_t size = Size();
    size_t* stored = m_breaks.data();
    while (m_breakGapStart > index) {
        --m_breakGapStart;
        stored[m_breakGapStart + gap] = size - stored[m_breakGapStart];
    }
    while (m_breakGapStart < index) {
        stored[m_breakGapStart] = size - stored[m_breakGapStart + gap];
        ++m_breakGapStart;
    }
}

void TextBuffer::reserveBreakGap(size_t needed)
{
    const size_t gap = breakGapLength();
    if (gap >= needed)
        return;
    const size_t capacity = std::max(m_breakCount + needed, m_breaks.size() + breakGapGrowth(m_breaks.size()));
    const size_t tail = m_breaks.size() - m_breakGapStart - gap;
    std::vector<size_t> grown(capacity);
    std::copy(m_breaks.begin(), m_breaks.begin() + m_breakGapStart, grown.begin());
    std::copy(m_breaks.end() - tail, m_breaks.end(), grown.end() - tail);
    m_breaks.swap(grown);
}

// All `breaks` line breaks before the index gap, as offsets from the start;
// the text is normalised, so every CR begins one.
void TextBuffer::rebuildIndex(size_t breaks)
{
    std::vector<size_t>().swap(m_breaks); // give back an old document's index
    // A modest gap: the spare entries are written now, and most documents
    // gain few lines compared with those they have.
    m_breaks.reserve(breaks + std::max(kMinBreakGrowth, breaks / 8));
    size_t base = 0;
    for (std::string_view piece : { Pieces().first, Pieces().second }) {
        const char* begin = piece.data();
        const char* end = begin + piece.size();
        for (const char* p = begin; p < end; ++p) {
            p = static_cast<const char*>(std::memchr(p, '\r', size_t(end - p)));
            if (!p)
                break;
            m_breaks.push_back(base + size_t(p - begin));
        }
        base += piece.size();
    }
    assert(m_breaks.size() == breaks);
    m_breakCount = m_breaks.size();
    m_breakGapStart = m_breakCount;
    m_breaks.resize(m_breaks.capacity()); // the rest is the index gap
}

} // namespace engine
