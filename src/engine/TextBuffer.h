#pragma once
// The document's bytes as a table of pieces, with an index of its line
// breaks. The text is Windows-1251 with CR LF line breaks: every CR is
// followed by LF and every LF follows a CR, so a line break is always two
// bytes and no edit may leave half of one. Plain C++, no Qt.
//
// Each piece is a span of one store: the text as it was loaded, a block of
// typed or pasted bytes, or a whole new text. An edit splits or trims the
// pieces it touches and appends what it inserts, so that its cost follows
// the edit and the number of pieces, never the size of the text: the first
// key typed at the start of a gigabyte moves nothing.

#include "BreakIndex.h"

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

namespace engine {

class TextBuffer {
public:
    TextBuffer();
    ~TextBuffer();
    TextBuffer(TextBuffer&&) noexcept;
    TextBuffer& operator=(TextBuffer&&) noexcept;

    // Takes `bytes` over as the whole text, normalising its line breaks in
    // place and building the line index in one pass.
    void Load(std::string bytes);
    // The same for bytes that already follow the line break rule, with
    // their number of line breaks: one pass fewer over a big file.
    void LoadNormalized(std::string bytes, size_t breaks);
    // The same telling `steps` as the line index is built; false, with the
    // buffer left empty, when it stopped.
    bool LoadNormalized(std::string bytes, size_t breaks, const std::function<bool(size_t, size_t)>& steps);

    size_t Size() const { return m_size; }
    bool Empty() const { return m_size == 0; }
    char At(size_t pos) const;
    // A copy of [pos, pos + length), clipped to the text.
    std::string Copy(size_t pos, size_t length) const;
    void CopyTo(size_t pos, size_t length, char* out) const;
    // Whether [pos, pos + bytes.size()) holds exactly `bytes`.
    bool Holds(size_t pos, std::string_view bytes) const;

    // Calls read(piece) for the stored pieces of [pos, pos + length), in
    // order, without copying or moving anything; `read` returns false to
    // stop early.
    template <class Read>
    void ForEachPiece(size_t pos, size_t length, Read&& read) const;
    // The whole text as its stored pieces, in order: for readers such as
    // saving.
    std::vector<std::string_view> Pieces() const;
    // The piece holding pos and the offset it starts at: for readers that
    // walk the text byte by byte (pos < Size()).
    std::string_view PieceAt(size_t pos, size_t& pieceStart) const;
    // The whole text as one piece (joins the pieces into one once).
    std::string_view Contiguous();
    // A copy of the text as one piece, with its line index, leaving this
    // one as it is: for joining a snapshot on another thread.
    TextBuffer Joined() const;
    // Gives the whole text away as one string and leaves the buffer empty.
    std::string Take();
    // The text as it is now, sharing this buffer's stores: costs what the
    // table of pieces costs, whatever the size of the text. Neither buffer
    // sees the other's later edits.
    TextBuffer Snapshot() const;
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
    // The offset of the line's first byte. O(log pieces).
    size_t LineStart(size_t line) const;
    // The offset just past the line's last byte, where its CR LF starts (or
    // the end of the text for the last line). O(log pieces).
    size_t LineEnd(size_t line) const;
    size_t LineLength(size_t line) const { return LineEnd(line) - LineStart(line); }
    // The line holding offset pos (an offset inside a break belongs to the
    // line the break ends). O(log lines).
    size_t LineOf(size_t pos) const;

    // How many pieces the text is held in (for tests and benchmarks).
    size_t PieceCount() const { return m_pieces.size(); }

private:
    struct Store;
    struct Piece {
        std::shared_ptr<Store> store;
        size_t start = 0;    // in the store
        size_t length = 0;
        size_t firstBreak = 0; // index of the piece's first CR in the store's list
        size_t breaks = 0;     // CRs in the piece
    };

    std::string_view bytesOf(const Piece& piece) const;
    // The piece holding pos (pos < Size()), or the count of pieces at the end.
    size_t pieceAt(size_t pos) const;
    // Makes pos a boundary between pieces and returns the index of the piece
    // that starts there (or the count of pieces when pos is the end).
    size_t splitAt(size_t pos);
    Piece makePiece(const std::shared_ptr<Store>& store, size_t start, size_t length) const;
    // Whether a store is also held outside this buffer (by a snapshot), so
    // that its bytes must not be written in place.
    bool sharedElsewhere(const std::shared_ptr<Store>& store) const;
    // Appends bytes to the block of typed bytes, or gives them a store of
    // their own when large; returns the piece that holds them.
    Piece appendBytes(std::string_view bytes);
    // Whether piece `index` ends where the block of typed bytes ends, so
    // that bytes typed after it can simply extend it.
    bool extendsAppendBlock(size_t index, size_t length) const;
    void extendPiece(size_t index, std::string_view bytes);
    // Merges small neighbouring pieces around `index` so that a long
    // session of scattered edits keeps the table short.
    void mergeSmallAround(size_t index);
    // Recomputes the starts and break counts of the pieces from `index` on.
    void updateFrom(size_t index);
    void setWhole(std::shared_ptr<Store> store);
    std::shared_ptr<Store> joinedStore() const; // the whole text copied into one store, indexed
    size_t breaksBefore(size_t pos) const; // how many CRs lie before pos

    std::vector<Piece> m_pieces;
    std::vector<size_t> m_starts;       // text offset of each piece
    std::vector<size_t> m_breaksBefore; // CRs in the pieces before each piece
    std::shared_ptr<Store> m_append;    // where typed bytes go
    size_t m_size = 0;
    size_t m_breakCount = 0;
    mutable size_t m_hint = 0; // the piece last looked up, for walks
    // The CRs last looked up by line and by offset, for walks (a repaint's
    // rows, the caret's line); forgotten at every change.
    mutable BreakIndex::Near m_nearByLine;
    mutable BreakIndex::Near m_nearByOffset;
};

// A read-only store of bytes and where their CRs lie.
struct TextBuffer::Store {
    std::string bytes;
    BreakIndex breaks;            // stores stay under 4 GiB
    void indexFrom(size_t from) { breaks.AddFrom(bytes, from); } // takes in the CRs of bytes[from, end)
};

template <class Read>
void TextBuffer::ForEachPiece(size_t pos, size_t length, Read&& read) const
{
    if (pos >= m_size || length == 0)
        return;
    length = std::min(length, m_size - pos);
    for (size_t i = pieceAt(pos); length > 0; ++i) {
        const std::string_view bytes = bytesOf(m_pieces[i]);
        const size_t skip = pos - m_starts[i];
        const size_t take = std::min(length, bytes.size() - skip);
        if (!read(bytes.substr(skip, take)))
            return;
        pos += take;
        length -= take;
    }
}

} // namespace engine
