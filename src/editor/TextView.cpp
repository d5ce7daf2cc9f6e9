#include "TextView.h"

#include "Memo.h"
#include "TextAccessible.h"
#include "Win1251.h"
#include "engine/ByteClasses.h"

#include <QApplication>
#include <QClipboard>
#include <QDrag>
#include <QInputMethodEvent>
#include <QKeyEvent>
#include <QMenu>
#include <QMimeData>
#include <QPainter>
#include <QScrollBar>
#include <QStyleHints>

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

bool isTypedText(const QKeyEvent* e)
{
    const QString text = e->text();
    if (text.isEmpty())
        return false;
    const Qt::KeyboardModifiers mods = e->modifiers() & ~Qt::KeypadModifier;
    if (mods == Qt::ControlModifier || mods == (Qt::ControlModifier | Qt::ShiftModifier))
        return false;
    const QChar first = text.front();
    return first.unicode() >= 0x20 && first.unicode() != 0x7F && first.category() != QChar::Other_Control;
}

// Alt with a key is a command chord (a menu's access key), never typing.
// Alt with Ctrl is AltGr on some keyboards, which does type.
bool isAltChord(const QKeyEvent* e)
{
    return (e->modifiers() & Qt::AltModifier) && !(e->modifiers() & Qt::ControlModifier) && !e->text().isEmpty();
}

bool isEnter(const QKeyEvent* e)
{
    return e->key() == Qt::Key_Return || e->key() == Qt::Key_Enter;
}

// Ctrl+Y and Ctrl+Shift+Z: some desktops' key schemes know only one of them.
bool isRedo(const QKeyEvent* e)
{
    const Qt::KeyboardModifiers mods = e->modifiers() & ~Qt::KeypadModifier;
    return (mods == Qt::ControlModifier && e->key() == Qt::Key_Y)
        || (mods == (Qt::ControlModifier | Qt::ShiftModifier) && e->key() == Qt::Key_Z);
}

// The editor's bytes for the clipboard: line breaks as the toolkit writes
// them, every other byte as its character (a no-break space stays one).
QString exported(const std::string& bytes)
{
    QString text = Win1251::toUnicode(bytes);
    text.replace(QStringLiteral("\r\n"), QStringLiteral("\n"));
    return text;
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
        horizontalScrollBar()->setRange(0, std::max(0, overflow));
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
        else if (x > horizontal->value() + room)
            horizontal->setValue(pixels(x) - room + room / 3);
    }
    updateScrollBars();
    if (m_top != topBefore || horizontalScrollBar()->value() != leftBefore)
        viewport()->update();
}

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
    const int x = kMargin + pixels(m_layout.X(place.row, caret)) - (m_wrap ? 0 : horizontalScrollBar()->value());
    if (place.down < 0)
        return QRect(x, -height, 1, height);
    if (place.shown)
        return QRect(x, kMargin + int(place.down) * height, 1, height);
    return QRect(x, viewport()->height() + height, 1, height);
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
    TextLayout::Row row = m_layout.RowAt(m_top);
    for (qreal y = kMargin; y < viewport()->height(); y += m_layout.RowHeight()) {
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
                painter.fillRect(QRectF(std::floor(x), y, 1, m_layout.RowHeight()), paint.text);
            }
        }
        if (m_dropCaret != SIZE_MAX && m_layout.RowAt(m_dropCaret).start == row.start)
            painter.fillRect(QRectF(std::floor(left + m_layout.X(row, m_dropCaret)), y, 1, m_layout.RowHeight()), paint.text);
        if (!m_layout.NextRow(row))
            break;
    }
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
        m_layout.SetFont(font());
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
    const size_t caretBefore = m_lastCaret;
    m_lastCaret = m_editor.Caret();
    restartBlink();
    // A caret moving without a selection repaints the rows it left and
    // entered; a selection the whole view.
    if (hadSelection || start != end || !m_preedit.isEmpty()) {
        viewport()->update();
    } else {
        viewport()->update(rowBand(std::min(caretBefore, m_editor.Size()), false));
        viewport()->update(rowBand(m_lastCaret, false));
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

// ---- keys ---------------------------------------------------------------

bool TextView::event(QEvent* e)
{
    // Tab types a tab here; it never moves the focus.
    if (e->type() == QEvent::KeyPress) {
        keyPressEvent(static_cast<QKeyEvent*>(e));
        return true;
    }
    // Let the window's shortcuts win over the editor's own keys.
    if (e->type() == QEvent::ShortcutOverride) {
        auto* key = static_cast<QKeyEvent*>(e);
        if (m_memo->isReserved(key)) {
            e->ignore();
            return true;
        }
        // Keys the editor acts on itself are not shortcuts while it has
        // focus; Alt chords stay the menus' access keys.
        if ((isTypedText(key) && !isAltChord(key)) || key->matches(QKeySequence::Undo) || key->matches(QKeySequence::Copy)
            || key->matches(QKeySequence::Paste) || key->matches(QKeySequence::Cut)
            || key->matches(QKeySequence::SelectAll) || key->key() == Qt::Key_Home || key->key() == Qt::Key_End
            || key->key() == Qt::Key_Left || key->key() == Qt::Key_Right) {
            e->accept();
            return true;
        }
    }
    return QAbstractScrollArea::event(e);
}

void TextView::keyPressEvent(QKeyEvent* e)
{
    emit m_memo->keyDown(e->key(), e->modifiers());
    if (m_memo->isReserved(e)) {
        e->accept();
        return;
    }
    if (isRedo(e)) {
        m_editor.Redo();
        EnsureCaretVisible();
        e->accept();
        return;
    }
    if (isAltChord(e)) {
        e->ignore();
        return;
    }
    if (isTypedText(e)) {
        InsertTyped(m_memo->typed(e->text()));
        e->accept();
        return;
    }
    const QString text = e->text();
    if (text.size() == 1 && text.front().unicode() < 0x20) {
        controlKey(e, static_cast<unsigned char>(text.front().unicode()));
        return;
    }
    e->setAccepted(standardKey(e));
}

// Enter, Tab, Backspace, Escape and Ctrl with a letter: the handler sees
// the code; left alone, the key keeps its editing effect.
void TextView::controlKey(QKeyEvent* e, unsigned char code)
{
    const unsigned char original = code;
    emit m_memo->keyPress(code);
    if (code == 0) {
        e->accept();
    } else if (code != original) {
        InsertTyped(std::string(1, char(code)));
        e->accept();
    } else if (isEnter(e)) {
        // Shift+Enter too: one line break, never a separator of another kind.
        m_editor.ReplaceSelection("\r\n", engine::EditKind::Other);
        EnsureCaretVisible();
        e->accept();
    } else if (code == '\t' && !(e->modifiers() & Qt::ControlModifier)) {
        InsertTyped("\t");
        e->accept();
    } else {
        e->setAccepted(standardKey(e));
    }
}

void TextView::InsertTyped(const std::string& bytes)
{
    if (bytes.empty())
        return;
    if (qint64(m_editor.Size() + bytes.size()) > Memo::MaxTextBytes) {
        emit m_memo->failed(QStringLiteral("Text exceeds memo capacity"));
        return;
    }
    m_editor.ReplaceSelection(bytes, engine::EditKind::Typing);
    EnsureCaretVisible();
}

void TextView::moveTo(size_t pos, bool extend, bool keepColumn)
{
    const qreal column = m_column;
    m_editor.MoveCaret(pos, extend);
    m_column = keepColumn ? column : -1;
    EnsureCaretVisible();
}

size_t TextView::rowHome(size_t pos) const
{
    return m_layout.RowAt(pos).start;
}

// The end of the caret's row; a wrapped row that broke after a blank ends
// before that blank, so that the caret stays on the row.
size_t TextView::rowEnd(size_t pos) const
{
    const TextLayout::Row row = m_layout.RowAt(pos);
    const bool lastOfLine = row.end >= m_editor.Buffer().LineEnd(row.line);
    if (!lastOfLine && row.end > row.start && engine::IsBlank(m_editor.Buffer().At(row.end - 1)))
        return row.end - 1;
    return row.end;
}

void TextView::moveRows(int rows, bool extend)
{
    const size_t caret = m_editor.Caret();
    TextLayout::Row row = m_layout.RowAt(caret);
    if (m_column < 0)
        m_column = m_layout.X(row, caret);
    bool moved = false;
    for (; rows > 0 && m_layout.NextRow(row); --rows)
        moved = true;
    for (; rows < 0 && m_layout.PrevRow(row); ++rows)
        moved = true;
    if (!moved) {
        EnsureCaretVisible();
        return;
    }
    moveTo(m_layout.PosAtX(row, m_column), extend, true);
}

void TextView::movePage(int direction, bool extend)
{
    const int rows = std::max(1, visibleRows() - 1);
    scrollRows(direction * rows);
    moveRows(direction * rows, extend);
}

bool TextView::standardKey(QKeyEvent* e)
{
    engine::Editor& ed = m_editor;
    const size_t caret = ed.Caret();
    const bool hasSelection = ed.HasSelection();
    const auto is = [e](QKeySequence::StandardKey key) { return e->matches(key); };

    if (is(QKeySequence::Undo)) {
        ed.Undo();
    } else if (is(QKeySequence::Redo)) {
        ed.Redo();
    } else if (is(QKeySequence::Cut)) {
        Cut();
    } else if (is(QKeySequence::Copy)) {
        Copy();
    } else if (is(QKeySequence::Paste)) {
        Paste();
    } else if (is(QKeySequence::SelectAll)) {
        ed.Select(0, ed.Size());
    } else if (is(QKeySequence::DeleteStartOfWord)) {
        if (!hasSelection)
            ed.Select(caret, ed.PrevWord(caret));
        ed.ReplaceSelection({}, engine::EditKind::Other);
    } else if (is(QKeySequence::DeleteEndOfWord)) {
        if (!hasSelection)
            ed.Select(caret, ed.NextWord(caret));
        ed.ReplaceSelection({}, engine::EditKind::Other);
    } else if (is(QKeySequence::Delete)) {
        ed.DeleteForward();
    } else if (is(QKeySequence::Backspace) || e->key() == Qt::Key_Backspace) {
        ed.DeleteBackward();
    } else if (is(QKeySequence::MoveToNextChar)) {
        moveTo(hasSelection ? ed.SelEnd() : ed.NextChar(caret), false);
    } else if (is(QKeySequence::MoveToPreviousChar)) {
        moveTo(hasSelection ? ed.SelStart() : ed.PrevChar(caret), false);
    } else if (is(QKeySequence::SelectNextChar)) {
        moveTo(ed.NextChar(caret), true);
    } else if (is(QKeySequence::SelectPreviousChar)) {
        moveTo(ed.PrevChar(caret), true);
    } else if (is(QKeySequence::MoveToNextWord)) {
        moveTo(ed.NextWord(caret), false);
    } else if (is(QKeySequence::MoveToPreviousWord)) {
        moveTo(ed.PrevWord(caret), false);
    } else if (is(QKeySequence::SelectNextWord)) {
        moveTo(ed.NextWord(caret), true);
    } else if (is(QKeySequence::SelectPreviousWord)) {
        moveTo(ed.PrevWord(caret), true);
    } else if (is(QKeySequence::MoveToNextLine) || is(QKeySequence::SelectNextLine)) {
        moveRows(1, is(QKeySequence::SelectNextLine));
    } else if (is(QKeySequence::MoveToPreviousLine) || is(QKeySequence::SelectPreviousLine)) {
        moveRows(-1, is(QKeySequence::SelectPreviousLine));
    } else if (is(QKeySequence::MoveToNextPage) || is(QKeySequence::SelectNextPage)) {
        movePage(1, is(QKeySequence::SelectNextPage));
    } else if (is(QKeySequence::MoveToPreviousPage) || is(QKeySequence::SelectPreviousPage)) {
        movePage(-1, is(QKeySequence::SelectPreviousPage));
    } else if (is(QKeySequence::MoveToStartOfLine) || is(QKeySequence::SelectStartOfLine)) {
        moveTo(rowHome(caret), is(QKeySequence::SelectStartOfLine));
    } else if (is(QKeySequence::MoveToEndOfLine) || is(QKeySequence::SelectEndOfLine)) {
        moveTo(rowEnd(caret), is(QKeySequence::SelectEndOfLine));
    } else if (is(QKeySequence::MoveToStartOfDocument) || is(QKeySequence::SelectStartOfDocument)) {
        moveTo(0, is(QKeySequence::SelectStartOfDocument));
    } else if (is(QKeySequence::MoveToEndOfDocument) || is(QKeySequence::SelectEndOfDocument)) {
        moveTo(ed.Size(), is(QKeySequence::SelectEndOfDocument));
    } else {
        return false;
    }
    EnsureCaretVisible();
    return true;
}

// ---- clipboard and foreign text -----------------------------------------

void TextView::Copy() const
{
    if (!m_editor.HasSelection())
        return;
    auto* data = new QMimeData;
    data->setText(exported(m_editor.SelectedText()));
    QApplication::clipboard()->setMimeData(data);
}

void TextView::Cut()
{
    if (!m_editor.HasSelection())
        return;
    Copy();
    m_editor.ReplaceSelection({}, engine::EditKind::Other);
    EnsureCaretVisible();
}

void TextView::Paste()
{
    const QMimeData* data = QApplication::clipboard()->mimeData();
    if (data && data->hasText())
        InsertForeign(data->text());
}

void TextView::InsertForeign(const QString& text)
{
    const std::string bytes = Win1251::fromUnicode(Win1251::representable(text));
    if (bytes.empty() && !m_editor.HasSelection())
        return;
    if (qint64(m_editor.Size() + 2 * bytes.size()) > Memo::MaxTextBytes) {
        emit m_memo->failed(QStringLiteral("Text exceeds memo capacity"));
        return;
    }
    m_editor.ReplaceSelection(bytes, engine::EditKind::Other);
    EnsureCaretVisible();
}

void TextView::exportPrimarySelection()
{
    QClipboard* clipboard = QApplication::clipboard();
    if (!clipboard->supportsSelection() || !m_editor.HasSelection())
        return;
    clipboard->setText(exported(m_editor.SelectedText()), QClipboard::Selection);
}

// ---- input methods ------------------------------------------------------

void TextView::inputMethodEvent(QInputMethodEvent* e)
{
    if (!e->commitString().isEmpty())
        InsertTyped(m_memo->typed(e->commitString()));
    m_preedit = e->preeditString();
    viewport()->update();
    e->accept();
}

QVariant TextView::inputMethodQuery(Qt::InputMethodQuery query) const
{
    const engine::TextBuffer& buffer = m_editor.Buffer();
    const size_t caret = m_editor.Caret();
    // The surrounding text is the caret's line, at most this far each way.
    constexpr size_t kReach = 512;
    const size_t line = buffer.LineOf(caret);
    const size_t from = std::max(buffer.LineStart(line), caret > kReach ? caret - kReach : 0);
    const size_t to = std::min(buffer.LineEnd(line), caret + kReach);
    switch (query) {
    case Qt::ImEnabled:
        return true;
    case Qt::ImCursorRectangle:
        return QRectF(CaretRect().translated(viewport()->pos()));
    case Qt::ImFont:
        return m_layout.Font();
    case Qt::ImCursorPosition:
        return int(caret - from);
    case Qt::ImAnchorPosition:
        return int(std::clamp(m_editor.Anchor(), from, to) - from);
    case Qt::ImSurroundingText:
        return Win1251::toUnicode(buffer.Copy(from, to - from));
    case Qt::ImCurrentSelection:
        return Win1251::toUnicode(buffer.Copy(m_editor.SelStart(), std::min<size_t>(m_editor.SelEnd() - m_editor.SelStart(), 4096)));
    case Qt::ImHints:
        return int(Qt::ImhMultiLine);
    default:
        return QAbstractScrollArea::inputMethodQuery(query);
    }
}

// ---- the mouse ----------------------------------------------------------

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

void TextView::mousePressEvent(QMouseEvent* e)
{
    const size_t pos = posAt(e->position().toPoint());
    if (e->button() == Qt::MiddleButton) {
        QClipboard* clipboard = QApplication::clipboard();
        if (clipboard->supportsSelection()) {
            m_editor.Select(pos, pos);
            InsertForeign(clipboard->text(QClipboard::Selection));
        }
        return;
    }
    if (e->button() != Qt::LeftButton)
        return;
    m_wordSelecting = false;
    const bool insideSelection = m_editor.HasSelection() && pos >= m_editor.SelStart() && pos < m_editor.SelEnd();
    if (insideSelection && !(e->modifiers() & Qt::ShiftModifier)) {
        m_maybeDrag = true;
        m_dragStart = e->position().toPoint();
        return;
    }
    moveTo(pos, e->modifiers() & Qt::ShiftModifier);
    m_selecting = true;
}

void TextView::mouseDoubleClickEvent(QMouseEvent* e)
{
    if (e->button() != Qt::LeftButton)
        return;
    m_wordAnchor = m_editor.WordAt(posAt(e->position().toPoint()));
    m_editor.Select(m_wordAnchor.first, m_wordAnchor.second);
    m_selecting = true;
    m_wordSelecting = true;
    exportPrimarySelection();
}

void TextView::mouseMoveEvent(QMouseEvent* e)
{
    m_lastMouse = e->position().toPoint();
    if (m_maybeDrag) {
        if ((m_lastMouse - m_dragStart).manhattanLength() < QApplication::startDragDistance())
            return;
        m_maybeDrag = false;
        auto* drag = new QDrag(this);
        auto* data = new QMimeData;
        data->setText(exported(m_editor.SelectedText()));
        drag->setMimeData(data);
        const Qt::DropAction action = drag->exec(Qt::CopyAction | Qt::MoveAction, Qt::MoveAction);
        // A move to another program takes the text away from here.
        if (action == Qt::MoveAction && drag->target() && drag->target() != viewport())
            m_editor.ReplaceSelection({}, engine::EditKind::Other);
        return;
    }
    if (!m_selecting)
        return;
    if (viewport()->rect().contains(m_lastMouse))
        m_scrollTimer.stop();
    else if (!m_scrollTimer.isActive())
        m_scrollTimer.start(50, this);
    autoScroll();
}

// Drags past the edges keep scrolling and selecting.
void TextView::autoScroll()
{
    const QRect view = viewport()->rect();
    if (m_lastMouse.y() < view.top())
        scrollRows(-1);
    else if (m_lastMouse.y() > view.bottom())
        scrollRows(1);
    if (!m_wrap) {
        QScrollBar* horizontal = horizontalScrollBar();
        if (m_lastMouse.x() < view.left())
            horizontal->setValue(horizontal->value() - horizontal->singleStep());
        else if (m_lastMouse.x() > view.right())
            horizontal->setValue(horizontal->value() + horizontal->singleStep());
    }
    const QPoint inside(std::clamp(m_lastMouse.x(), view.left(), view.right()),
                        std::clamp(m_lastMouse.y(), view.top(), view.bottom()));
    size_t pos = posAt(inside);
    if (m_wordSelecting) {
        const auto word = m_editor.WordAt(pos);
        if (pos < m_wordAnchor.first)
            m_editor.Select(m_wordAnchor.second, word.first);
        else
            m_editor.Select(m_wordAnchor.first, std::max(word.second, m_wordAnchor.second));
    } else {
        m_editor.MoveCaret(pos, true);
    }
    m_column = -1;
    EnsureCaretVisible();
}

void TextView::mouseReleaseEvent(QMouseEvent* e)
{
    if (m_maybeDrag) {
        m_maybeDrag = false;
        moveTo(posAt(e->position().toPoint()), false);
    }
    m_scrollTimer.stop();
    if (m_selecting) {
        m_selecting = false;
        exportPrimarySelection();
    }
}

void TextView::wheelEvent(QWheelEvent* e)
{
    const QPoint angle = e->angleDelta();
    const bool sideways = angle.x() != 0 || (e->modifiers() & Qt::ShiftModifier);
    const int delta = angle.x() != 0 ? angle.x() : angle.y();
    if (sideways) {
        if (!m_wrap) {
            QScrollBar* horizontal = horizontalScrollBar();
            horizontal->setValue(horizontal->value() - delta * horizontal->singleStep() * 3 / 120);
        }
    } else {
        scrollRows(-delta * QApplication::wheelScrollLines() / 120);
    }
    e->accept();
}

void TextView::contextMenuEvent(QContextMenuEvent* e)
{
    if (m_memo->m_popup)
        m_memo->m_popup->popup(e->globalPos());
}

// ---- drops --------------------------------------------------------------

void TextView::dragEnterEvent(QDragEnterEvent* e)
{
    if (e->mimeData()->hasText())
        e->acceptProposedAction();
    else
        e->ignore();
}

void TextView::dragMoveEvent(QDragMoveEvent* e)
{
    if (!e->mimeData()->hasText()) {
        e->ignore();
        return;
    }
    m_dropCaret = posAt(e->position().toPoint());
    viewport()->update();
    e->acceptProposedAction();
}

void TextView::dragLeaveEvent(QDragLeaveEvent*)
{
    m_dropCaret = SIZE_MAX;
    viewport()->update();
}

void TextView::dropEvent(QDropEvent* e)
{
    m_dropCaret = SIZE_MAX;
    if (!e->mimeData()->hasText()) {
        e->ignore();
        return;
    }
    size_t pos = posAt(e->position().toPoint());
    const bool fromHere = e->source() == this;
    if (fromHere && pos >= m_editor.SelStart() && pos <= m_editor.SelEnd()) {
        e->ignore(); // dropped onto itself
        viewport()->update();
        return;
    }
    if (fromHere && e->dropAction() == Qt::MoveAction) {
        // Moving within the text: take the selection out, then put it in.
        const size_t length = m_editor.SelEnd() - m_editor.SelStart();
        if (pos > m_editor.SelEnd())
            pos -= length;
        const std::string moved = m_editor.SelectedText();
        m_editor.ReplaceSelection({}, engine::EditKind::Other);
        m_editor.Select(pos, pos);
        m_editor.ReplaceSelection(moved, engine::EditKind::Other);
        m_editor.Select(pos, pos + moved.size());
        e->setDropAction(Qt::CopyAction); // the source has nothing left to remove
        e->accept();
        EnsureCaretVisible();
        return;
    }
    m_editor.Select(pos, pos);
    InsertForeign(e->mimeData()->text());
    e->acceptProposedAction();
}

} // namespace editor

// ---- for assistive technology -------------------------------------------

namespace editor {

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
