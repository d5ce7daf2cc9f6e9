// The editor's view, its geometry and painting: where rows, the caret and
// each character sit on screen, scrolling and the scroll bars, the caret's
// blink, painting, and what each edit repaints. Keys, the mouse, drops,
// the clipboard and input methods are in TextViewInput.cpp.

#include "TextView.h"

#include "Memo.h"
#include "TextAccessible.h"

#include <QApplication>
#include <QPaintEvent>
#include <QPainter>
#include <QScrollBar>

#include <algorithm>
#include <climits>
#include <cmath>

namespace editor {

namespace {

constexpr int kMargin = 4; // room between the frame and the text

// A distance in pixels as the scroll bars count them; a line of hundreds of
// megabytes is wider than they can.
int pixels(qreal x)
{
    return int(std::clamp<qreal>(std::ceil(x), -(INT_MAX / 4), INT_MAX / 4));
}

// The pixel column a caret at x is painted in.
int caretColumn(qreal x)
{
    return int(std::clamp<qreal>(std::floor(x), -(INT_MAX / 4), INT_MAX / 4));
}

} // namespace

TextView::TextView(Memo* memo) : QAbstractScrollArea(memo), m_memo(memo), m_layout(m_editor.Buffer())
{
    setAttribute(Qt::WA_InputMethodEnabled);
    setFocusPolicy(Qt::StrongFocus);
    viewport()->setCursor(Qt::IBeamCursor);
    viewport()->setBackgroundRole(QPalette::Base);
    viewport()->setAutoFillBackground(true);
    viewport()->setAcceptDrops(true);
    setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
    setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
    horizontalScrollBar()->setSingleStep(20);
    m_layout.SetFont(font());

    m_editor.onReplaced = [this](size_t pos, size_t removed, size_t inserted) { textReplaced(pos, removed, inserted); };
    m_editor.onReset = [this] { textReset(); };
    m_editor.onSelection = [this] { selectionMoved(); };

    // With wrapping the scroll bar counts bytes; steps still scroll rows.
    connect(verticalScrollBar(), &QAbstractSlider::actionTriggered, this, [this](int action) {
        if (!m_wrap)
            return;
        const int rows = visibleRows();
        int by = 0;
        switch (action) {
        case QAbstractSlider::SliderSingleStepAdd: by = 1; break;
        case QAbstractSlider::SliderSingleStepSub: by = -1; break;
        case QAbstractSlider::SliderPageStepAdd: by = rows; break;
        case QAbstractSlider::SliderPageStepSub: by = -rows; break;
        default: return;
        }
        scrollRows(by);
        verticalScrollBar()->setSliderPosition(int(m_top));
    });
    updateScrollBars();
    InstallTextAccessibility();
}

// ---- scrolling ----------------------------------------------------------

int TextView::visibleRows() const
{
    return std::max(1, int((viewport()->height() - kMargin) / m_layout.RowHeight()));
}

void TextView::updateScrollBars()
{
    m_settingScroll = true;
    const engine::TextBuffer& buffer = m_editor.Buffer();
    QScrollBar* vertical = verticalScrollBar();
    const int rows = visibleRows();
    if (m_wrap) {
        // The bytes on screen make a page; rows beyond are not laid out.
        TextLayout::Row row = m_layout.RowAt(m_top);
        for (int k = 1; k < rows && m_layout.NextRow(row); ++k) {
        }
        const size_t page = std::max<size_t>(1, row.end - m_top);
        vertical->setRange(0, int(buffer.Size() > page ? buffer.Size() - page : 0));
        vertical->setPageStep(int(std::min<size_t>(page, INT_MAX / 2)));
        vertical->setValue(int(m_top));
        horizontalScrollBar()->setRange(0, 0);
    } else {
        vertical->setRange(0, std::max(0, int(buffer.LineCount()) - rows));
        vertical->setPageStep(rows);
        vertical->setValue(int(buffer.LineOf(m_top)));
        const int overflow = pixels(m_widest) + 2 * kMargin + 1 - viewport()->width();
        // Never short of where the view stands: scrolled past the widest
        // row to leave room after the caret, it stays there while typing
        // at the end of a long line fills that room.
        QScrollBar* horizontal = horizontalScrollBar();
        horizontal->setRange(0, std::max({0, overflow, horizontal->value()}));
        horizontalScrollBar()->setPageStep(viewport()->width());
    }
    vertical->setSingleStep(1);
    m_settingScroll = false;
}

void TextView::setTop(size_t rowStart)
{
    m_top = rowStart;
    updateScrollBars();
    viewport()->update();
}

void TextView::scrollContentsBy(int, int)
{
    if (m_settingScroll)
        return;
    const int value = verticalScrollBar()->value();
    if (m_wrap)
        m_top = m_layout.RowAt(size_t(value)).start;
    else
        m_top = m_editor.Buffer().LineStart(std::min<size_t>(size_t(value), m_editor.Buffer().LineCount() - 1));
    viewport()->update();
}

void TextView::scrollRows(int rows)
{
    TextLayout::Row row = m_layout.RowAt(m_top);
    for (; rows > 0; --rows)
        if (!m_layout.NextRow(row))
            break;
    for (; rows < 0; ++rows)
        if (!m_layout.PrevRow(row))
            break;
    if (!m_wrap) {
        const size_t last = size_t(std::max(0, verticalScrollBar()->maximum()));
        if (row.line > last)
            row = m_layout.RowAt(m_editor.Buffer().LineStart(last));
    }
    setTop(row.start);
}

void TextView::EnsureCaretVisible()
{
    const size_t topBefore = m_top;
    const int leftBefore = horizontalScrollBar()->value();
    const size_t caret = m_editor.Caret();
    const TextLayout::Row caretRow = m_layout.RowAt(caret);
    const int rows = visibleRows();
    if (caretRow.start < m_top) {
        m_top = caretRow.start;
    } else {
        TextLayout::Row row = m_layout.RowAt(m_top);
        int seen = 0;
        while (row.start != caretRow.start && seen < rows && m_layout.NextRow(row))
            ++seen;
        if (row.start != caretRow.start || seen >= rows) {
            // Below the view: the caret's row becomes the last one shown.
            row = caretRow;
            for (int k = 1; k < rows && m_layout.PrevRow(row); ++k) {
            }
            m_top = row.start;
        }
    }
    if (!m_wrap) {
        const qreal x = m_layout.X(caretRow, caret);
        m_widest = std::max(m_widest, x);
        updateScrollBars();
        QScrollBar* horizontal = horizontalScrollBar();
        const int room = viewport()->width() - 2 * kMargin - 1;
        if (x < horizontal->value())
            horizontal->setValue(std::max(0, pixels(x) - room / 3));
        else if (x > horizontal->value() + room) {
            // A third of the view is left after the caret, past the widest
            // row when it must: typing on then repaints the row alone
            // rather than scrolling the whole view at every key.
            const int left = pixels(x) - room + room / 3;
            horizontal->setMaximum(std::max(horizontal->maximum(), left));
            horizontal->setValue(left);
        }
    }
    updateScrollBars();
    if (m_top != topBefore || horizontalScrollBar()->value() != leftBefore)
        viewport()->update();
}

// ---- where rows are shown -----------------------------------------------

TextView::RowPlace TextView::placeOf(size_t pos) const
{
    RowPlace place;
    place.row = m_layout.RowAt(pos);
    const int rows = visibleRows() + 1;
    if (!m_wrap) {
        // Each row is a line.
        place.down = qint64(place.row.line) - qint64(m_editor.Buffer().LineOf(m_top));
        place.shown = place.down >= 0 && place.down <= rows;
        return place;
    }
    place.down = -1;
    if (place.row.start < m_top)
        return place;
    TextLayout::Row row = m_layout.RowAt(m_top);
    for (int k = 0; k <= rows; ++k) {
        if (row.start == place.row.start) {
            place.down = k;
            place.shown = true;
            return place;
        }
        if (!m_layout.NextRow(row))
            break;
    }
    place.down = rows + 1;
    return place;
}

// The band of the viewport that shows the row holding pos, from that row to
// the bottom when `below`; empty when the row is not in view.
QRect TextView::rowBand(size_t pos, bool below) const
{
    const RowPlace place = placeOf(pos);
    if (place.down < 0)
        return below ? viewport()->rect() : QRect();
    if (!place.shown)
        return QRect();
    const int height = int(std::ceil(m_layout.RowHeight()));
    const int top = kMargin + int(place.down) * height;
    return QRect(0, top, viewport()->width(), below ? viewport()->height() - top : height);
}

QRect TextView::CaretRect() const
{
    const size_t caret = m_editor.Caret();
    const RowPlace place = placeOf(caret);
    const int height = int(m_layout.RowHeight());
    const int x = kMargin + caretColumn(m_layout.X(place.row, caret)) - (m_wrap ? 0 : horizontalScrollBar()->value());
    if (place.down < 0)
        return QRect(x, -height, 1, height);
    if (place.shown)
        return QRect(x, kMargin + int(place.down) * height, 1, height);
    return QRect(x, viewport()->height() + height, 1, height);
}

size_t TextView::posAt(const QPoint& point) const
{
    TextLayout::Row row = m_layout.RowAt(m_top);
    const int k = int(std::floor((point.y() - kMargin) / m_layout.RowHeight()));
    for (int i = 0; i < k && m_layout.NextRow(row); ++i) {
    }
    for (int i = 0; i > k && m_layout.PrevRow(row); --i) {
    }
    const qreal x = point.x() - kMargin + (m_wrap ? 0 : horizontalScrollBar()->value());
    return m_layout.PosAtX(row, x);
}

// ---- painting -----------------------------------------------------------

void TextView::measureRowsInView()
{
    if (m_wrap)
        return;
    TextLayout::Row row = m_layout.RowAt(m_top);
    for (int k = 0; k <= visibleRows(); ++k) {
        m_widest = std::max(m_widest, m_layout.Width(row));
        if (!m_layout.NextRow(row))
            break;
    }
    updateScrollBars();
}

void TextView::paintEvent(QPaintEvent* e)
{
    QPainter painter(viewport());
    const QRect area = e->rect();
    const QPalette& colours = palette();
    TextLayout::Paint paint;
    paint.text = colours.color(QPalette::Text);
    paint.selectionBackground = colours.color(QPalette::Highlight);
    paint.selectionText = colours.color(QPalette::HighlightedText);
    paint.selStart = m_editor.SelStart();
    paint.selEnd = m_editor.SelEnd();

    const qreal left = kMargin - (m_wrap ? 0 : horizontalScrollBar()->value());
    const size_t caret = m_editor.Caret();
    const TextLayout::Row caretRow = m_layout.RowAt(caret);
    const qreal widestBefore = m_widest;
    const bool marking = checking();
    ++m_paints;
    TextLayout::Row row = m_layout.RowAt(m_top);
    for (qreal y = kMargin; y < viewport()->height(); y += m_layout.RowHeight()) {
        if (marking && y + m_layout.RowHeight() >= area.top() && y <= area.bottom())
            paintMarks(painter, row, left, y);
        if (y + m_layout.RowHeight() >= area.top())
            m_layout.PaintRow(painter, row, left, y + m_layout.Ascent(), area.left(), area.right() + 1, paint);
        if (!m_wrap) {
            // A long line is measured when typing pauses, not on every key.
            const qreal width = m_layout.WidthIfCheap(row);
            if (width >= 0)
                m_widest = std::max(m_widest, width);
            else
                m_widthTimer.start(200, this);
        }
        if (row.start == caretRow.start) {
            const qreal x = left + m_layout.X(row, caret);
            if (!m_preedit.isEmpty()) {
                painter.setFont(m_layout.Font());
                const QRectF box = painter.boundingRect(QRectF(x, y, 10000, m_layout.RowHeight()), m_preedit);
                painter.fillRect(box, colours.color(QPalette::Base));
                painter.setPen(paint.text);
                painter.drawText(QPointF(x, y + m_layout.Ascent()), m_preedit);
                painter.drawLine(QPointF(x, y + m_layout.RowHeight() - 1), QPointF(box.right(), y + m_layout.RowHeight() - 1));
            } else if (m_caretShown && hasFocus()) {
                const QRectF bar(caretColumn(x), y, 1, m_layout.RowHeight());
                painter.fillRect(bar, paint.text);
                m_lastCaretArea = bar.adjusted(-1, 0, 1, 0).toAlignedRect();
            }
        }
        if (m_dropCaret != SIZE_MAX && m_layout.RowAt(m_dropCaret).start == row.start)
            painter.fillRect(QRectF(caretColumn(left + m_layout.X(row, m_dropCaret)), y, 1, m_layout.RowHeight()), paint.text);
        if (!m_layout.NextRow(row))
            break;
    }
    forgetUnpaintedMarks();
    if (m_widest > widestBefore)
        QMetaObject::invokeMethod(this, [this] { updateScrollBars(); }, Qt::QueuedConnection);
}

void TextView::resizeEvent(QResizeEvent* e)
{
    QAbstractScrollArea::resizeEvent(e);
    if (m_wrap) {
        m_layout.SetWrapWidth(std::max(1, viewport()->width() - 2 * kMargin));
        m_top = m_layout.RowAt(m_top).start;
    }
    updateScrollBars();
}

void TextView::changeEvent(QEvent* e)
{
    QAbstractScrollArea::changeEvent(e);
    if (e->type() == QEvent::FontChange) {
        m_layout.SetFont(font(), m_tabStop);
        m_widest = 0;
        m_top = m_layout.RowAt(m_top).start;
        updateScrollBars();
        viewport()->update();
    }
}

void TextView::SetWordWrap(bool wrap)
{
    if (wrap == m_wrap)
        return;
    m_wrap = wrap;
    m_layout.SetWrapWidth(wrap ? std::max(1, viewport()->width() - 2 * kMargin) : 0);
    setHorizontalScrollBarPolicy(wrap ? Qt::ScrollBarAsNeeded : Qt::ScrollBarAlwaysOn);
    m_top = m_layout.RowAt(m_top).start;
    horizontalScrollBar()->setValue(0);
    updateScrollBars();
    EnsureCaretVisible();
}

// ---- the document's notifications --------------------------------------

void TextView::textReplaced(size_t pos, size_t removed, size_t inserted)
{
    m_layout.Replaced(pos, removed, inserted);
    marksReplaced(pos, removed, inserted);
    const size_t topBefore = m_top;
    if (pos < m_top)
        m_top = pos + removed <= m_top ? m_top - removed + inserted : pos;
    m_top = m_layout.RowAt(m_top).start;
    m_column = -1;
    // A change of most of the text leaves little of the widths seen; the
    // rows painted next measure them again.
    const size_t oldSize = m_editor.Buffer().Size() - inserted + removed;
    if (removed > oldSize / 2)
        m_widest = 0;
    updateScrollBars();
    // An edit within one line repaints that row (and, wrapped, the rows
    // that may reflow below it); anything else the whole view.
    const engine::TextBuffer& buffer = m_editor.Buffer();
    const size_t lines = buffer.LineCount();
    // With as many lines as before, new text without a line break replaced
    // old text without one: the edit stayed within its line.
    const bool withinLine = lines == m_lineCount && buffer.LineOf(pos) == buffer.LineOf(pos + inserted);
    m_lineCount = lines;
    if (withinLine && pos >= topBefore && m_top == topBefore) {
        // Wrapped, the row before may take up what the edit made room for.
        const TextLayout::Row row = m_layout.RowAt(pos);
        const bool rowAbove = m_wrap && row.start > buffer.LineStart(row.line) && row.start > m_top;
        viewport()->update(rowBand(rowAbove ? row.start - 1 : pos, m_wrap));
    }
    else
        viewport()->update();
    emit textChanged();
    AnnounceTextReplaced(this, pos, removed, inserted);
}

void TextView::textReset()
{
    m_layout.Reset();
    m_marks.clear();
    m_lineCount = m_editor.Buffer().LineCount();
    m_top = 0;
    m_widest = 0;
    m_column = -1;
    horizontalScrollBar()->setValue(0);
    updateScrollBars();
    viewport()->update();
    emit textChanged();
    AnnounceTextReset(this);
}

void TextView::selectionMoved()
{
    const size_t start = m_editor.SelStart();
    const size_t end = m_editor.SelEnd();
    const bool selectionDiffers = start != m_lastSelStart || end != m_lastSelEnd;
    const bool hadSelection = m_lastSelStart != m_lastSelEnd;
    m_lastSelStart = start;
    m_lastSelEnd = end;
    restartBlink();
    // A caret moving without a selection repaints where its bar was drawn
    // and the row it entered; a selection the whole view.
    if (hadSelection || start != end || !m_preedit.isEmpty()) {
        viewport()->update();
    } else {
        viewport()->update(m_lastCaretArea);
        viewport()->update(rowBand(m_editor.Caret(), false));
    }
    emit caretMoved();
    if (selectionDiffers && (hadSelection || start != end))
        emit selectionChanged();
    AnnounceSelectionMoved(this);
}

void TextView::restartBlink()
{
    m_caretShown = true;
    const int flash = QApplication::cursorFlashTime();
    if (flash > 0 && hasFocus())
        m_blink.start(flash / 2, this);
    else
        m_blink.stop();
}

void TextView::timerEvent(QTimerEvent* e)
{
    if (e->timerId() == m_blink.timerId()) {
        m_caretShown = !m_caretShown;
        viewport()->update(CaretRect().adjusted(-1, 0, 1, 0));
    } else if (e->timerId() == m_scrollTimer.timerId()) {
        autoScroll();
    } else if (e->timerId() == m_widthTimer.timerId()) {
        m_widthTimer.stop();
        measureRowsInView();
    } else if (e->timerId() == m_typingPause.timerId()) {
        typingPaused();
    } else {
        QAbstractScrollArea::timerEvent(e);
    }
}

void TextView::focusInEvent(QFocusEvent* e)
{
    QAbstractScrollArea::focusInEvent(e);
    restartBlink();
    viewport()->update();
}

void TextView::focusOutEvent(QFocusEvent* e)
{
    QAbstractScrollArea::focusOutEvent(e);
    m_blink.stop();
    viewport()->update();
}

// ---- for assistive technology -------------------------------------------

QRect TextView::CharacterRect(size_t pos) const
{
    pos = m_editor.Snap(pos);
    const RowPlace place = placeOf(pos);
    const TextLayout::Row& row = place.row;
    const qreal height = m_layout.RowHeight();
    qreal top = -height; // above the view unless found below
    // Unwrapped, a row out of view still has its true place.
    if (!m_wrap || place.shown)
        top = kMargin + qreal(place.down) * height;
    else if (place.down >= 0)
        top = viewport()->height() + height;
    const qreal rowLeft = kMargin - (m_wrap ? 0 : horizontalScrollBar()->value());
    const auto inRange = [](qreal v) { return std::clamp<qreal>(v, -(INT_MAX / 4), INT_MAX / 4); };
    const qreal left = inRange(rowLeft + m_layout.X(row, pos));
    const qreal right = inRange(pos < row.end ? rowLeft + m_layout.X(row, pos + 1) : left + m_layout.Advance(' '));
    top = inRange(top);
    // Rounded edges, so that neighbours share theirs and never overlap.
    const int x1 = qRound(left);
    const int y1 = qRound(top);
    return QRect(x1, y1, std::max(1, qRound(right) - x1), std::max(1, qRound(top + height) - y1));
}

size_t TextView::PositionAt(const QPoint& viewportPoint) const
{
    const int left = kMargin - (m_wrap ? 0 : horizontalScrollBar()->value());
    const TextLayout::Row row = m_layout.RowAt(posAt(QPoint(left - 1, viewportPoint.y())));
    // posAt gives the nearest caret place; the character under the point
    // is the one before that place when the point lies left of it.
    const size_t place = posAt(viewportPoint);
    const qreal x = viewportPoint.x() - left;
    return place > row.start && m_layout.X(row, place) > x ? place - 1 : place;
}

void TextView::ShowSpan(size_t from, size_t to)
{
    const auto show = [this](size_t pos) {
        pos = m_editor.Snap(pos);
        const QRect box = CharacterRect(pos);
        if (box.top() < 0 || box.bottom() >= viewport()->height()) {
            // Its row goes a third of the way down, with context above.
            TextLayout::Row row = m_layout.RowAt(pos);
            for (int k = visibleRows() / 3; k > 0 && m_layout.PrevRow(row); --k) {
            }
            if (!m_wrap) {
                const size_t last = size_t(std::max(0, verticalScrollBar()->maximum()));
                if (row.line > last)
                    row = m_layout.RowAt(m_editor.Buffer().LineStart(last));
            }
            setTop(row.start);
        }
        if (!m_wrap) {
            const TextLayout::Row row = m_layout.RowAt(pos);
            const qreal x = m_layout.X(row, pos);
            const qreal right = m_layout.X(row, pos < row.end ? pos + 1 : pos);
            m_widest = std::max(m_widest, right);
            updateScrollBars();
            QScrollBar* horizontal = horizontalScrollBar();
            const int room = viewport()->width() - 2 * kMargin - 1;
            if (x < horizontal->value() || right > horizontal->value() + room)
                horizontal->setValue(std::max(0, pixels(x) - room / 3));
        }
    };
    if (from > to)
        std::swap(from, to);
    show(to > from ? to - 1 : to); // the span's last character
    show(from);
}

} // namespace editor
