#pragma once
// The document's bytes in a gap buffer, with an index of its line breaks.
// The text is Windows-1251 with CR LF line breaks: every CR is followed by
// LF and every LF follows a CR, so a line break is always two bytes and no
// edit may leave half of one. Plain C++, no Qt.

#include <cstddef>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace engine {

class TextBuffer {
public:
    TextBuffer();

    // Takes `bytes` over as the whole text, normalising its line breaks in
    // place and building the line index in one pass. Spare capacity of
    // `bytes` becomes room for edits.
    void Load(std::string bytes);

    size_t Size() const { return m_data.size() - gapLength(); }
    bool Empty() const { return Size() == 0; }
    char At(size_t pos) const
    {
        return pos < m_gapStart ? m_data[pos] : m_data[pos + gapLength()];
    }
    // A copy of [pos, pos + length), clipped to the text.
    std::string Copy(size_t pos, size_t length) const;
    void CopyTo(size_t pos, size_t length, char* out) const;
    // Whether [pos, pos + bytes.size()) holds exactly `bytes`.
    bool Holds(size_t pos, std::string_view bytes) const;

    // The text as two stored pieces, in order, without moving anything:
    // for readers such as saving.
    std::pair<std::string_view, std::string_view> Pieces() const;
    // The whole text as one piece (moves the gap to the end once).
    std::string_view Contiguous();
    // Gives the whole text away as one string and leaves the buffer empty.
    std::string Take();
    // A writable contiguous span [pos, pos + length) for transforms that keep
    // the length; the caller must not create or break up CR LF pairs. The
    // line index stays valid only while every CR and LF byte is left as it
    // is (the code page tables map both to themselves).
    char* MutableSpan(size_t pos, size_t length);

    // Replaces [pos, pos + length) by `bytes`. `bytes` must already follow
    // the line break rule, and neither end of the span may fall between the
    // CR and the LF of a line break (see InsideBreak).
    void Replace(size_t pos, size_t length, std::string_view bytes);

    // Whether pos falls between the CR and the LF of a line break.
    bool InsideBreak(size_t pos) const
    {
        return pos > 0 && pos < Size() && At(pos - 1) == '\r' && At(pos) == '\n';
    }

    // Lines are numbered from 0; a text of n line breaks has n + 1 lines.
    size_t LineCount() const { return m_breakCount + 1; }
    // The offset of the line's first byte. O(1).
    size_t LineStart(size_t line) const;
    // The offset just past the line's last byte, where its CR LF starts (or
    // the end of the text for the last line). O(1).
    size_t LineEnd(size_t line) const;
    size_t LineLength(size_t line) const { return LineEnd(line) - LineStart(line); }
    // The line holding offset pos (an offset inside a break belongs to the
    // line the break ends). O(log lines).
    size_t LineOf(size_t pos) const;

private:
    size_t gapLength() const { return m_gapEnd - m_gapStart; }
    bool holdsPointer(const char* p) const; // whether p points into m_data
    void moveGap(size_t pos);
    void removeSpan(size_t pos, size_t length); // takes the span into the gap
    void reserveGap(size_t needed);
    // Line index: the offsets of the CRs of all line breaks, kept as a gap
    // array too. Breaks before the index's gap are stored as offsets from
    // the start of the text, breaks after it as distances from the end, so
    // an edit touches only the entries near it.
    size_t breakAt(size_t index) const; // offset of the index-th CR
    size_t breaksBefore(size_t pos) const; // how many CRs lie before pos
    size_t breakGapLength() const { return m_breaks.size() - m_breakCount; }
    void moveBreakGap(size_t index);
    void reserveBreakGap(size_t needed);
    void rebuildIndex(size_t breaks);

    std::string m_data;
    size_t m_gapStart = 0;
    size_t m_gapEnd = 0;

    std::vector<size_t> m_breaks;
    size_t m_breakCount = 0;     // live entries
    size_t m_breakGapStart = 0;  // entries [m_breakGapStart, +gap) are unused
};

} // namespace engine
