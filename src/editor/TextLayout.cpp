/*
 * Turns the bytes of a text buffer into rows on screen, mapping positions to x and back and
 * painting a row in its normal and selected colours. A per-byte table of advances, filled from the
 * font, underlies the measuring. Two small caches save repeated work: row starts for recently used
 * chunks of wrapped lines, and running widths at block steps for long unwrapped lines. Const
 * queries fill these caches as they go, so they must be told of edits through Replaced, after the
 * buffer has changed, or emptied with Reset.
 */
#include "TextLayout.h"

#include "Win1251.h"
#include "engine/ByteClasses.h"

#include <QFontMetricsF>
#include <QGlyphRun>
#include <QPainter>
#include <QVarLengthArray>

#include <algorithm>
#include <cmath>
#include <cstring>

namespace editor {

TextLayout::TextLayout(const engine::TextBuffer& buffer) : m_buffer(buffer)
{
    SetFont(QFont());
}

// Each byte's advance comes from the font's own glyph where it has one; a
// character the font lacks takes the advance of the fallback the toolkit
// would draw it with.
void TextLayout::SetFont(const QFont& font, qreal tabStop)
{
    m_tabStop = tabStop;
    m_font = font;
    // Widths are plain sums of per-byte advances, which holds only if a character's advance does
    // not depend on its neighbours.
    m_font.setKerning(false);
    m_raw = QRawFont::fromFont(m_font);
    const QFontMetricsF metrics(m_font);
    m_ascent = std::ceil(metrics.ascent());
    m_rowHeight = std::ceil(metrics.ascent()) + std::ceil(metrics.descent());
    // A zero 8 wide gives 6.4, rounded to 6; the floor of 4 keeps the box visible in tiny fonts.
    m_boxWidth = std::max<qreal>(4, std::round(metrics.horizontalAdvance(QLatin1Char('0')) * 0.8));
    for (int b = 0; b < 256; ++b) {
        const auto byte = static_cast<unsigned char>(b);
        // Glyph 0 stands for "no glyph here"; PaintRow relies on it to choose another way of
        // drawing the byte.
        m_glyph[b] = 0;
        if (IsBoxed(byte)) {
            m_advance[b] = m_boxWidth;
            continue;
        }
        if (byte == '\t') {
            // A tab's width depends on the x it starts at, so the table cannot hold it; walk goes
            // through step when a stretch contains one.
            m_advance[b] = 0;
            continue;
        }
        const QChar c = Win1251::toChar(byte);
        const QList<quint32> glyphs = m_raw.isValid() ? m_raw.glyphIndexesForString(QString(c)) : QList<quint32>();
        if (glyphs.size() == 1 && glyphs.front() != 0) {
            m_glyph[b] = glyphs.front();
            m_advance[b] = m_raw.advancesForGlyphIndexes(glyphs).front().x();
        } else {
            m_advance[b] = metrics.horizontalAdvance(c);
        }
    }
    // Cached rows and block widths were measured with the old advances.
    Reset();
}

void TextLayout::SetWrapWidth(qreal width)
{
    m_wrapWidth = std::max<qreal>(0, width);
    // Only the wrapped rows depend on this width; the block widths of unwrapped lines stay valid.
    m_rows[0] = m_rows[1] = ChunkRows{};
}

// Straight over the buffer's stored pieces; a stretch without tabs is a
// plain sum of advances.
qreal TextLayout::walk(size_t from, size_t to, qreal x) const
{
    // x is captured by reference, so a piece continues where the one before it ended and tabs fall
    // in the right place across pieces. The result is the x reached at `to`, not the width walked.
    const auto walkSpan = [this, &x](const char* bytes, size_t length) {
        const auto* b = reinterpret_cast<const unsigned char*>(bytes);
        if (std::memchr(bytes, '\t', length)) {
            for (size_t i = 0; i < length; ++i)
                x += step(b[i], x);
            return;
        }
        // Four separate sums spare each addition from waiting for the one before it; without tabs
        // the order of adding does not matter to the layout.
        qreal sums[4] = {0, 0, 0, 0};
        size_t i = 0;
        for (; i + 4 <= length; i += 4) {
            sums[0] += m_advance[b[i]];
            sums[1] += m_advance[b[i + 1]];
            sums[2] += m_advance[b[i + 2]];
            sums[3] += m_advance[b[i + 3]];
        }
        for (; i < length; ++i)
            sums[0] += m_advance[b[i]];
        x += (sums[0] + sums[1]) + (sums[2] + sums[3]);
    };
    if (from >= to)
        return x;
    m_buffer.ForEachPiece(from, to - from, [&walkSpan](std::string_view piece) {
        walkSpan(piece.data(), piece.size());
        return true;
    });
    return x;
}

// Where chunk `index` of a line starts: after the first blank from its
// nominal start on, or at the nominal start in a run without blanks.
size_t TextLayout::chunkBoundary(size_t lineStart, size_t lineEnd, size_t index) const
{
    const size_t nominal = lineStart + index * kChunk;
    if (index == 0 || nominal >= lineEnd)
        return std::min(nominal, lineEnd);
    // The search starts at the byte before the nominal start, so a blank just there leaves the
    // boundary at the nominal place. The answer depends only on nearby bytes, which lets a
    // position deep in a line find its chunk without laying out what precedes it.
    const size_t last = std::min(lineEnd, nominal + kChunkSnap);
    for (size_t p = nominal; p < last; ++p)
        if (engine::IsBlank(static_cast<unsigned char>(m_buffer.At(p - 1))))
            return p;
    return nominal;
}

TextLayout::Chunk TextLayout::chunkOf(size_t lineStart, size_t lineEnd, size_t pos) const
{
    size_t index = (pos - lineStart) / kChunk;
    size_t start = chunkBoundary(lineStart, lineEnd, index);
    // The boundary may have snapped forward past pos, which then still belongs to the chunk
    // before. One step back is enough as long as kChunkSnap is no larger than kChunk.
    if (start > pos)
        start = chunkBoundary(lineStart, lineEnd, --index);
    return Chunk{start, chunkBoundary(lineStart, lineEnd, index + 1)};
}

// Breaks after blanks where it can, anywhere inside a word that is wider
// than the row; blanks at a row's end may hang past the edge.
size_t TextLayout::rowEndFrom(size_t start, size_t lineEnd) const
{
    const size_t lineStart = m_buffer.LineStart(m_buffer.LineOf(start));
    // A row never crosses into the next chunk, so chunks can be laid out independently of each
    // other.
    const size_t limit = chunkOf(lineStart, lineEnd, start).limit;
    qreal x = 0;
    size_t lastBreak = 0;
    for (size_t p = start; p < limit; ++p) {
        const auto b = static_cast<unsigned char>(m_buffer.At(p));
        const qreal w = step(b, x);
        // With a width of 50 and advances of 10, "abc defg" overflows at the e and breaks at 4,
        // after the blank, while "abcdefgh" has no blank and breaks at 5. Requiring p > start
        // gives a row at least one byte however narrow the width, so layout always moves forward.
        if (x + w > m_wrapWidth && p > start && !engine::IsBlank(b))
            return lastBreak > start ? lastBreak : p;
        x += w;
        if (engine::IsBlank(b))
            lastBreak = p + 1;
    }
    return limit;
}

TextLayout::Row TextLayout::RowAt(size_t pos) const
{
    pos = std::min(pos, m_buffer.Size());
    const size_t line = m_buffer.LineOf(pos);
    const size_t lineStart = m_buffer.LineStart(line);
    const size_t lineEnd = m_buffer.LineEnd(line);
    if (!Wrapping() || lineStart == lineEnd)
        return Row{lineStart, lineEnd, line};
    // A position within the line break counts as the line's end.
    pos = std::min(pos, lineEnd);
    // The line's end belongs to its last chunk; asked for directly, it could yield an empty chunk
    // starting there.
    const auto [chunk, limit] = chunkOf(lineStart, lineEnd, pos == lineEnd ? pos - 1 : pos);
    ChunkRows& rows = rowsOf(lineStart, lineEnd, chunk);
    // Rows are found only as far as needed. For pos 100 and rows breaking at 80 and 160, the loop
    // stops once 160 is known, and the row is 80 to 160. If it stops because the chunk is
    // complete, the last row ends at the chunk's limit.
    while (!rows.complete && rows.starts.back() <= pos) {
        const size_t end = rowEndFrom(rows.starts.back(), lineEnd);
        if (end >= limit)
            rows.complete = true;
        else
            rows.starts.push_back(end);
    }
    const auto after = std::upper_bound(rows.starts.begin(), rows.starts.end(), pos);
    // There is always an element before `after`: the first start is the chunk's own, which is not
    // beyond pos. A position where a row starts belongs to that row, not to the end of the one
    // above.
    const size_t start = *(after - 1);
    const size_t end = after != rows.starts.end() ? *after : limit;
    return Row{start, end, line};
}

TextLayout::ChunkRows& TextLayout::rowsOf(size_t lineStart, size_t lineEnd, size_t chunk) const
{
    for (int k = 0; k < 2; ++k) {
        ChunkRows& rows = m_rows[k];
        if (rows.lineStart == lineStart && rows.lineEnd == lineEnd && rows.chunk == chunk) {
            m_rowsUsed = k;
            return rows;
        }
    }
    m_rowsUsed = 1 - m_rowsUsed; // the one asked for less recently
    ChunkRows& rows = m_rows[m_rowsUsed];
    rows.lineStart = lineStart;
    rows.lineEnd = lineEnd;
    rows.chunk = chunk;
    // The list always holds at least the chunk's start; RowAt reads its last element without
    // checking.
    rows.starts.assign(1, chunk);
    rows.complete = false;
    return rows;
}

// Rows that end before an edit keep their places; the row before the
// edit's row is found again, as what follows it may now fit on it.
void TextLayout::rowsReplaced(ChunkRows& rows, size_t pos, size_t removed, size_t inserted, bool breakInserted)
{
    if (rows.lineStart == SIZE_MAX || pos > rows.lineEnd)
        return;
    if (pos + removed < rows.lineStart) {
        // With 5 removed and 2 inserted the shift is SIZE_MAX - 2, and adding it to 100 gives 97.
        const size_t shift = inserted - removed; // wraps round for a removal
        rows.lineStart += shift;
        rows.lineEnd += shift;
        rows.chunk += shift;
        for (size_t& start : rows.starts)
            start += shift;
        return;
    }
    // An edit that reaches outside the line, splits it or starts before the chunk may move the
    // chunk's own start, so nothing here can be kept.
    if (breakInserted || pos < rows.chunk || pos < rows.lineStart || pos + removed > rows.lineEnd) {
        rows = ChunkRows{};
        return;
    }
    // With starts 0, 80 and 160 and an edit at 100, only 0 is kept: the row at 80 is found again
    // because the row above may now end elsewhere. The first start stays in any case.
    const auto after = std::upper_bound(rows.starts.begin(), rows.starts.end(), pos);
    const size_t keep = std::max<ptrdiff_t>(1, (after - rows.starts.begin()) - 1);
    rows.starts.resize(keep);
    rows.complete = false;
    rows.lineEnd = rows.lineEnd - removed + inserted;
}

bool TextLayout::NextRow(Row& row) const
{
    const size_t lineEnd = m_buffer.LineEnd(row.line);
    // Going down needs no cache, as the next row starts where this one ends and only its own bytes
    // are measured. When there is no next row, `row` is left unchanged.
    if (Wrapping() && row.end < lineEnd) {
        row = Row{row.end, rowEndFrom(row.end, lineEnd), row.line};
        return true;
    }
    if (row.line + 1 >= m_buffer.LineCount())
        return false;
    row = RowAt(m_buffer.LineStart(row.line + 1));
    return true;
}

bool TextLayout::PrevRow(Row& row) const
{
    // Row starts can only be found forwards from a chunk's start, so going up asks RowAt for the
    // row holding the byte before this one.
    if (Wrapping() && row.start > m_buffer.LineStart(row.line)) {
        row = RowAt(row.start - 1);
        return true;
    }
    if (row.line == 0)
        return false;
    row = RowAt(m_buffer.LineEnd(row.line - 1));
    return true;
}

// Looks up without creating an entry, but a hit counts as a use and delays the entry's
// replacement. Start and length alone identify a line, which is right only while Replaced hears of
// every edit.
TextLayout::LongLine* TextLayout::cachedLongLine(size_t start, size_t length) const
{
    for (LongLine& cache : m_long) {
        if (cache.start == start && cache.length == length) {
            cache.used = ++m_longUses;
            return &cache;
        }
    }
    return nullptr;
}

TextLayout::LongLine& TextLayout::longLine(size_t line) const
{
    const size_t start = m_buffer.LineStart(line);
    const size_t length = m_buffer.LineLength(line);
    if (LongLine* cache = cachedLongLine(start, length))
        return *cache;
    LongLine& oldest = *std::min_element(m_long.begin(), m_long.end(),
                                         [](const LongLine& a, const LongLine& b) { return a.used < b.used; });
    oldest.start = start;
    oldest.length = length;
    // Element k is the x at k * kBlock bytes into the line, so the list begins with 0 and is never
    // empty.
    oldest.blockX.assign(1, 0);
    oldest.used = ++m_longUses;
    return oldest;
}

qreal TextLayout::lineX(size_t line, size_t lineStart, size_t pos) const
{
    // Short distances are walked directly and do not push a long line out of the cache.
    if (pos - lineStart <= kBlock)
        return walk(lineStart, pos, 0);
    LongLine& cache = longLine(line);
    const size_t block = (pos - lineStart) / kBlock;
    // For a position 2 * kBlock + 5 bytes in, this makes sure of elements 1 and 2, and the walk
    // below covers the last 5 bytes.
    while (cache.blockX.size() <= block) {
        const size_t k = cache.blockX.size();
        cache.blockX.push_back(walk(lineStart + (k - 1) * kBlock, lineStart + k * kBlock, cache.blockX.back()));
    }
    return walk(lineStart + block * kBlock, pos, cache.blockX[block]);
}

qreal TextLayout::X(const Row& row, size_t pos) const
{
    // In a wrapped row x counts from the row's start, otherwise from the line's start, which is
    // the same place as the row's.
    pos = std::clamp(pos, row.start, row.end);
    if (Wrapping())
        return walk(row.start, pos, 0);
    return lineX(row.line, row.start, pos);
}

qreal TextLayout::WidthIfCheap(const Row& row) const
{
    const size_t length = row.end - row.start;
    if (Wrapping() || length <= kBlock)
        return Width(row);
    const LongLine* cache = cachedLongLine(row.start, length);
    // The width needs the x of the last whole block; -1 says it is not measured yet and that
    // asking for it would mean walking much of the line.
    if (!cache || cache->blockX.size() <= length / kBlock)
        return -1;
    return Width(row);
}

size_t TextLayout::seekX(const Row& row, qreal x, qreal& atX) const
{
    size_t p = row.start;
    qreal px = 0;
    if (!Wrapping() && row.end - row.start > kBlock && x > 0) {
        // Whole blocks first, by their running widths.
        LongLine& cache = longLine(row.line);
        const size_t blocks = (row.end - row.start) / kBlock;
        // Measuring stops at the first block beyond x, so a seek near the line's start stays
        // cheap.
        while (cache.blockX.size() <= blocks && cache.blockX.back() <= x) {
            const size_t k = cache.blockX.size();
            cache.blockX.push_back(walk(row.start + (k - 1) * kBlock, row.start + k * kBlock, cache.blockX.back()));
        }
        // The first element is 0 and x is positive here, so a block at or before x always exists.
        const auto it = std::upper_bound(cache.blockX.begin(), cache.blockX.end(), x);
        const size_t block = size_t(it - cache.blockX.begin()) - 1;
        p = row.start + block * kBlock;
        px = cache.blockX[block];
    }
    // Stops at the byte whose right edge lies beyond x. With advances of 10 and x of 25 that is
    // the third byte, with atX 20.
    while (p < row.end) {
        const qreal w = step(static_cast<unsigned char>(m_buffer.At(p)), px);
        if (px + w > x)
            break;
        px += w;
        ++p;
    }
    atX = px;
    return p;
}

size_t TextLayout::PosAtX(const Row& row, qreal x) const
{
    qreal px = 0;
    size_t p = seekX(row, x, px);
    if (p < row.end) {
        const qreal w = step(static_cast<unsigned char>(m_buffer.At(p)), px);
        // The nearer edge wins: for a byte spanning 20 to 30, x 26 gives the position after it and
        // x 24 the one before.
        if (x > px + w / 2)
            ++p;
    }
    // Past a wrapped row's end the caret stays on the row, before the
    // blank the row broke at.
    if (p == row.end && Wrapping() && row.end < m_buffer.LineEnd(row.line) && p > row.start
        && engine::IsBlank(static_cast<unsigned char>(m_buffer.At(p - 1))))
        --p;
    return p;
}

void TextLayout::PaintRow(QPainter& painter, const Row& row, qreal left, qreal baseline, qreal clipLeft,
                          qreal clipRight, const Paint& paint) const
{
    const qreal top = baseline - m_ascent;
    const size_t selFrom = std::clamp(paint.selStart, row.start, row.end);
    const size_t selTo = std::clamp(paint.selEnd, row.start, row.end);
    // The background goes first so that the characters are drawn over it.
    if (selFrom < selTo) {
        const qreal x1 = left + X(row, selFrom);
        const qreal x2 = left + X(row, selTo);
        painter.fillRect(QRectF(x1, top, x2 - x1, m_rowHeight), paint.selectionBackground);
    }

    qreal x = 0;
    // Starts at the byte under the left clip edge, so a partly visible character is still drawn
    // and hidden ones before it are skipped.
    size_t p = seekX(row, clipLeft - left, x);
    // Glyphs are gathered by colour, 0 for plain and 1 for selected, so the row needs at most two
    // glyph runs.
    QVarLengthArray<quint32, 256> glyphs[2];
    QVarLengthArray<QPointF, 256> positions[2];
    const QColor colours[2] = {paint.text, paint.selectionText};
    for (; p < row.end && left + x < clipRight; ++p) {
        const auto b = static_cast<unsigned char>(m_buffer.At(p));
        const qreal w = step(b, x);
        const int selected = p >= paint.selStart && p < paint.selEnd ? 1 : 0;
        if (IsBoxed(b)) {
            painter.setPen(colours[selected]);
            painter.drawRect(QRectF(left + x + 1, top + 2, w - 3, m_ascent - 3));
        } else if (m_glyph[b] != 0) {
            glyphs[selected].append(m_glyph[b]);
            positions[selected].append(QPointF(left + x, baseline));
        } else if (b != '\t') {
            // The raw font lacks this character, so it is drawn as text, where the toolkit can
            // substitute a font; its advance was measured the same way.
            painter.setPen(colours[selected]);
            painter.setFont(m_font);
            painter.drawText(QPointF(left + x, baseline), QString(Win1251::toChar(b)));
        }
        x += w;
    }
    for (int k = 0; k < 2; ++k) {
        if (glyphs[k].isEmpty())
            continue;
        QGlyphRun run;
        run.setRawFont(m_raw);
        run.setGlyphIndexes(QList<quint32>(glyphs[k].begin(), glyphs[k].end()));
        run.setPositions(QList<QPointF>(positions[k].begin(), positions[k].end()));
        painter.setPen(colours[k]);
        // The positions already include left and baseline, hence the zero origin.
        painter.drawGlyphRun(QPointF(0, 0), run);
    }
}

void TextLayout::Replaced(size_t pos, size_t removed, size_t inserted)
{
    if (inserted > kBlock) { // a large change: measuring again is cheaper
        Reset();
        return;
    }
    bool breakInserted = false;
    // Reads the inserted bytes from the buffer, which must therefore already hold the new text.
    for (size_t p = pos; p < pos + inserted && !breakInserted; ++p)
        breakInserted = m_buffer.At(p) == '\r';
    for (ChunkRows& rows : m_rows)
        rowsReplaced(rows, pos, removed, inserted, breakInserted);
    for (LongLine& cache : m_long) {
        if (cache.start != SIZE_MAX && !cache.Replaced(pos, removed, inserted, breakInserted))
            cache = LongLine{};
    }
}

// The widths depend only on the line's own bytes: an edit after the line,
// or before it and clear of the break that ends the line before, only
// moves them.
bool TextLayout::LongLine::Replaced(size_t pos, size_t removed, size_t inserted, bool breakInserted)
{
    const size_t end = start + length;
    if (pos > end)
        return true;
    // The 2 is the CR LF before the line. For a start of 100 the break occupies 98 and 99: an edit
    // ending at 98 only moves the line, one ending at 99 touches the break.
    if (pos + removed + 2 <= start) {
        start = start - removed + inserted;
        return true;
    }
    if (!breakInserted && pos >= start && pos + removed <= end) {
        // Blocks that start at or before the edit keep their x.
        length = length - removed + inserted;
        // An edit in block 3 keeps elements 0 to 3, as element 3 is the x where that block starts;
        // later ones are measured again on demand.
        blockX.resize(std::min(blockX.size(), (pos - start) / kBlock + 1));
        return true;
    }
    // The edit touches a break or crosses the line's bounds, and the caller drops the entry.
    return false;
}

void TextLayout::Reset()
{
    m_long.fill(LongLine{});
    m_rows[0] = m_rows[1] = ChunkRows{};
}

} // namespace editor
