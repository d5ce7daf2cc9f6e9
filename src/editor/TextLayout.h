#pragma once
// Where the editor's bytes go on the screen. One byte is one character with
// one advance from a 256-entry table of the current font, so a row is laid
// out by adding advances: no shaping, no paragraph layout. Only the rows
// asked for are ever computed, and long lines keep running widths per block
// so that a position far along a line is found without walking all of it.

#include "engine/TextBuffer.h"

#include <QColor>
#include <QFont>
#include <QRawFont>

#include <array>
#include <cstddef>
#include <cstdint>
#include <vector>

class QPainter;

namespace editor {

class TextLayout {
public:
    // A screen row: [start, end) of one line, never holding its line break.
    // Without wrapping a row is the whole line.
    struct Row {
        size_t start = 0;
        size_t end = 0;
        size_t line = 0;
    };

    // Colours and the selected span for painting rows.
    struct Paint {
        QColor text;
        QColor selectionBackground;
        QColor selectionText;
        size_t selStart = 0;
        size_t selEnd = 0;
    };

    explicit TextLayout(const engine::TextBuffer& buffer);

    // Tab stops every tabStop pixels: kTabStop at 100 % zoom, scaled with it.
    void SetFont(const QFont& font, qreal tabStop = kTabStop);
    const QFont& Font() const { return m_font; }
    // The width rows wrap at; 0 for no wrapping.
    void SetWrapWidth(qreal width);
    bool Wrapping() const { return m_wrapWidth > 0; }
    qreal WrapWidth() const { return m_wrapWidth; }

    qreal RowHeight() const { return m_rowHeight; }
    qreal Ascent() const { return m_ascent; }
    qreal Advance(unsigned char b) const { return m_advance[b]; }
    static constexpr qreal kTabStop = 80;
    qreal TabStop() const { return m_tabStop; }
    // Bytes with no glyph of their own, shown as a box.
    static bool IsBoxed(unsigned char b) { return (b < 0x20 && b != '\t') || b == 0x7F || b == 0x98; }

    // The row holding pos; a position where a row wraps belongs to the
    // later row.
    Row RowAt(size_t pos) const;
    bool NextRow(Row& row) const;
    bool PrevRow(Row& row) const;
    // x of pos from the start of its row.
    qreal X(const Row& row, size_t pos) const;
    // The position in the row whose caret place is nearest to x.
    size_t PosAtX(const Row& row, qreal x) const;
    // The row's full width.
    qreal Width(const Row& row) const { return X(row, row.end); }
    // The row's width if it comes cheap (a short row, or a long line whose
    // running widths are all known); otherwise a negative number.
    qreal WidthIfCheap(const Row& row) const;

    // Paints the row with its first character at left and its baseline at
    // baseline, drawing only what lies within [clipLeft, clipRight).
    void PaintRow(QPainter& painter, const Row& row, qreal left, qreal baseline, qreal clipLeft,
                  qreal clipRight, const Paint& paint) const;

    // Keeps the caches in step with the text.
    void Replaced(size_t pos, size_t removed, size_t inserted);
    void Reset();

private:
    // A long line's x at the start of each block of kBlock bytes.
    struct LongLine {
        size_t start = SIZE_MAX;
        size_t length = 0;
        std::vector<qreal> blockX; // computed for blocks [0, size)
        size_t used = 0;           // when it was last asked for
        // Keeps the widths in step with an edit; false when they no longer hold.
        bool Replaced(size_t pos, size_t removed, size_t inserted, bool breakInserted);
    };
    // As many long lines as a screen has rows: every one in view keeps its
    // widths, so that no repaint measures a line again.
    static constexpr size_t kLongLines = 64;
    // The rows of one chunk of a wrapped line, found as far as asked.
    struct ChunkRows {
        size_t lineStart = SIZE_MAX;
        size_t lineEnd = 0;
        size_t chunk = 0;
        std::vector<size_t> starts; // row starts found so far, from chunk on
        bool complete = false;      // every row of the chunk is in starts
    };
    static constexpr size_t kBlock = 4096;
    // Wrapped lines longer than this wrap in independent chunks, so that
    // the rows around any position are found without the rest of the line.
    // A chunk starts after the first blank within kChunkSnap bytes of its
    // nominal start, so that the row break there falls between words.
    static constexpr size_t kChunk = 65536;
    static constexpr size_t kChunkSnap = 1024;
    struct Chunk {
        size_t start;
        size_t limit;
    };

    qreal step(unsigned char b, qreal x) const
    {
        return b == '\t' ? (std::floor(x / m_tabStop) + 1) * m_tabStop - x : m_advance[b];
    }
    qreal walk(size_t from, size_t to, qreal x) const;
    size_t rowEndFrom(size_t start, size_t lineEnd) const;
    size_t chunkBoundary(size_t lineStart, size_t lineEnd, size_t index) const;
    Chunk chunkOf(size_t lineStart, size_t lineEnd, size_t pos) const;
    ChunkRows& rowsOf(size_t lineStart, size_t lineEnd, size_t chunk) const;
    void rowsReplaced(ChunkRows& rows, size_t pos, size_t removed, size_t inserted, bool breakInserted);
    LongLine& longLine(size_t line) const;
    LongLine* cachedLongLine(size_t start, size_t length) const;
    // x at pos from its line's start, using the block cache for long lines.
    qreal lineX(size_t line, size_t lineStart, size_t pos) const;
    // The first position at or before the byte that reaches x, with its x.
    size_t seekX(const Row& row, qreal x, qreal& atX) const;

    const engine::TextBuffer& m_buffer;
    QFont m_font;
    QRawFont m_raw;
    std::array<qreal, 256> m_advance{};
    std::array<quint32, 256> m_glyph{};
    qreal m_rowHeight = 16;
    qreal m_ascent = 12;
    qreal m_tabStop = kTabStop;
    qreal m_boxWidth = 6;
    qreal m_wrapWidth = 0;
    mutable std::array<LongLine, kLongLines> m_long;
    mutable size_t m_longUses = 0;
    // Two chunks, as the view often shows the end of one and the start of
    // the next.
    mutable ChunkRows m_rows[2];
    mutable int m_rowsUsed = 0; // the one asked for last
};

} // namespace editor
