#pragma once
// Where the CRs of a store of bytes lie, kept sparse: a gigabyte of short
// lines is indexed in a few megabytes rather than four bytes a line. Plain
// C++, no Qt.
//
// A mark is kept at the first CR, at every 32nd CR after a mark, and at any
// CR more than kReach bytes past the last mark, so every CR between two marks
// lies within kReach bytes after the first of them: any CR is found, and the
// CRs before any offset are counted, by a scan of at most kReach bytes from
// a mark.

#include <cstddef>
#include <cstdint>
#include <string_view>
#include <vector>

namespace engine {

class BreakIndex {
public:
    static constexpr size_t kEvery = 32;
    static constexpr size_t kReach = 2048;

    // The CR last found, kept by the caller: a walk line by line (as a
    // repaint takes the rows in view) then scans a line, not from a mark.
    // It must be let go (Forget) whenever an index it names may have gone.
    struct Near {
        const BreakIndex* index = nullptr;
        size_t number = 0;
        size_t offset = 0;
        size_t mark = 0; // the last mark at or before it, as a place in the list
        void Forget() { index = nullptr; }
    };

    // How many CRs the bytes taken in hold.
    size_t Count() const { return m_count; }
    // The offset of CR number n (n < Count()) in `bytes`, the bytes indexed.
    size_t Nth(std::string_view bytes, size_t n, Near* near = nullptr) const;
    // How many CRs lie before `offset` in `bytes`.
    size_t CountBefore(std::string_view bytes, size_t offset, Near* near = nullptr) const;
    // Takes in the CRs of bytes[from, end); those before `from` were taken
    // in already. Offsets stay under 4 GiB.
    void AddFrom(std::string_view bytes, size_t from) { AddRange(bytes, from, bytes.size()); }
    // The same for bytes[from, to), a step of a long text taken in a step
    // at a time; those before `from` were taken in already.
    void AddRange(std::string_view bytes, size_t from, size_t to);
    // Room for marks enough for `breaks` CRs of short lines.
    void Reserve(size_t breaks) { m_marks.reserve(breaks / kEvery + 1); }
    // Bytes the marks take, for tests and benchmarks.
    size_t HeldBytes() const { return m_marks.capacity() * sizeof(Mark); }

private:
    struct Mark {
        uint32_t offset; // of the CR
        uint32_t number; // of the CR, from 0
    };
    // The last mark at or before CR number n, or before `offset`: near the
    // one `near` names when it is, else by a binary search.
    size_t markOfNumber(size_t n, const Near* near) const;
    size_t markBefore(size_t offset, const Near* near) const;
    bool names(const Near* near) const { return near && near->index == this; }
    void add(size_t offset)
    {
        if (m_marks.empty() || m_count - m_marks.back().number >= kEvery || offset - m_marks.back().offset > kReach)
            m_marks.push_back(Mark{uint32_t(offset), uint32_t(m_count)});
        ++m_count;
    }

    std::vector<Mark> m_marks;
    size_t m_count = 0;
};

} // namespace engine
