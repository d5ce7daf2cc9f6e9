// The editor's view, its input: keys and moving the caret, the mouse,
// drags and drops, the clipboard and input methods, each turned into an
// edit of the document or a move of the caret. Where things sit on screen
// and how they are painted is in TextView.cpp.

#include "TextView.h"

#include "Memo.h"
#include "Win1251.h"
#include "engine/ByteClasses.h"
#include "files/Error.h"

#include <QApplication>
#include <QClipboard>
#include <QDrag>
#include <QInputMethodEvent>
#include <QKeyEvent>
#include <QMenu>
#include <QMimeData>
#include <QScrollBar>

#include <algorithm>
#include <utility>

namespace editor {

namespace {

// Judges by the text the key produced, not by its key code. Ctrl and Ctrl+Shift are compared
// exactly, so Ctrl+Alt (AltGr) gets past this test and can still type.
bool isTypedText(const QKeyEvent* e)
{
    const QString text = e->text();
    if (text.isEmpty())
        return false;
    // The keypad flag is dropped first; otherwise Ctrl with a keypad key would match neither
    // comparison below.
    const Qt::KeyboardModifiers mods = e->modifiers() & ~Qt::KeypadModifier;
    if (mods == Qt::ControlModifier || mods == (Qt::ControlModifier | Qt::ShiftModifier))
        return false;
    const QChar first = text.front();
    // Besides the codes below 0x20 and 0x7F (Delete), the category test turns away the control
    // characters from 0x80 to 0x9F. Just the first character is looked at.
    return first.unicode() >= 0x20 && first.unicode() != 0x7F && first.category() != QChar::Other_Control;
}

// Alt with a key is a command chord (a menu's access key), never typing.
// Alt with Ctrl is AltGr on some keyboards, which does type.
bool isAltChord(const QKeyEvent* e)
{
    // The text must be non-empty: Alt with an arrow produces none, so it is no chord and can still
    // reach standardKey.
    return (e->modifiers() & Qt::AltModifier) && !(e->modifiers() & Qt::ControlModifier) && !e->text().isEmpty();
}

bool isEnter(const QKeyEvent* e)
{
    return e->key() == Qt::Key_Return || e->key() == Qt::Key_Enter;
}

// Ctrl+Y and Ctrl+Shift+Z: some desktops' key schemes know only one of them.
bool isRedo(const QKeyEvent* e)
{
    // The modifiers must match exactly, so Ctrl+Shift+Y is not a redo here. Keypad state is
    // ignored.
    const Qt::KeyboardModifiers mods = e->modifiers() & ~Qt::KeypadModifier;
    return (mods == Qt::ControlModifier && e->key() == Qt::Key_Y)
        || (mods == (Qt::ControlModifier | Qt::ShiftModifier) && e->key() == Qt::Key_Z);
}

// The editor's bytes for the clipboard: line breaks as the toolkit writes
// them, every other byte as its character (a no-break space stays one).
QString exported(const std::string& bytes)
{
    // Just the pair "\r\n" is turned into "\n"; a lone "\r" or "\n" in the bytes passes through as
    // it is.
    QString text = Win1251::toUnicode(bytes);
    text.replace(QStringLiteral("\r\n"), QStringLiteral("\n"));
    return text;
}

} // namespace

// ---- keys ---------------------------------------------------------------

bool TextView::event(QEvent* e)
{
    // Tab types a tab here; it never moves the focus.
    if (e->type() == QEvent::KeyPress) {
        // Handled before the base class sees it, because QWidget::event would turn Tab into a
        // change of focus. Whether the key was used is left in the event's accepted flag.
        keyPressEvent(static_cast<QKeyEvent*>(e));
        return true;
    }
    // Let the window's shortcuts win over the editor's own keys.
    if (e->type() == QEvent::ShortcutOverride) {
        // Qt sends this event ahead of the key press. Accepting it makes the key arrive as an
        // ordinary press; ignoring it lets a matching shortcut fire instead.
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

// A key that changed the text (Backspace and Delete too) starts the typing
// pause again, as typed text does.
void TextView::keyPressEvent(QKeyEvent* e)
{
    // Edits are counted in marksReplaced. Comparing the count before and after catches a change
    // whichever branch of handleKey made it, so the branches need not report it.
    const quint64 edits = m_edits;
    handleKey(e);
    if (m_edits != edits && checking())
        m_typingPause.start(kTypingPauseMs, this);
}

// The order of the tests matters: reserved keys come before any editing, redo before the control
// codes that Ctrl+Y and Ctrl+Shift+Z may carry, and Alt chords before typed text, since their text
// would otherwise be inserted. What no test claims ends in standardKey.
void TextView::handleKey(QKeyEvent* e)
{
    // Sent ahead of the tests, so listeners hear of reserved keys and Alt chords too.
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
    // Ctrl with a letter arrives as one control character, for example Ctrl+A as code 1. Arrows
    // have no text and Delete carries 0x7F, so they go on to standardKey.
    const QString text = e->text();
    if (text.size() == 1 && text.front().unicode() < 0x20) {
        controlKey(e, static_cast<unsigned char>(text.front().unicode()));
        return;
    }
    // A key that standardKey does not know stays unaccepted and passes on to the parent widget.
    e->setAccepted(standardKey(e));
}

// Enter, Tab, Backspace, Escape and Ctrl with a letter: the handler sees
// the code; left alone, the key keeps its editing effect.
void TextView::controlKey(QKeyEvent* e, unsigned char code)
{
    // The copy is needed because a handler of keyPress can change code. Zero swallows the key, a
    // different value is inserted as that byte, and an unchanged one falls through to the usual
    // effect.
    const unsigned char original = code;
    emit m_memo->keyPress(code, QChar(code));
    if (code == 0) {
        e->accept();
    } else if (code != original) {
        InsertTyped(std::string(1, char(code)));
        e->accept();
    } else if (isEnter(e)) {
        // Shift+Enter too: one line break, never a separator of another kind.
        if (fitsOrSays("\r\n")) {
            m_editor.ReplaceSelection("\r\n", engine::EditKind::Other);
            EnsureCaretVisible();
        }
        // Accepted even when the break did not fit: the key was dealt with and must not travel on
        // to the parent.
        e->accept();
    } else if (code == '\t' && !(e->modifiers() & Qt::ControlModifier)) {
        InsertTyped("\t");
        e->accept();
    } else {
        e->setAccepted(standardKey(e));
    }
}

// Whether the bytes fit in place of the selection; if not, the editor says
// so and nothing changes.
bool TextView::fitsOrSays(std::string_view bytes)
{
    // Callers ask this right before ReplaceSelection, with the selection already set, because the
    // bytes it will replace count towards the room there is.
    if (m_editor.FitsInPlaceOfSelection(bytes))
        return true;
    emit m_memo->failed(files::CapacityMessage());
    return false;
}

void TextView::InsertTyped(const std::string& bytes)
{
    // Taken and cleared before any early return, so that what was noted for this input can't be
    // reported with a later one. It is told after the text is in.
    const QString lacked = std::exchange(m_memo->m_lacked, QString());
    if (bytes.empty())
        return;
    if (!fitsOrSays(bytes))
        return;
    m_editor.ReplaceSelection(bytes, engine::EditKind::Typing);
    // Input methods come here without passing keyPressEvent, so the pause has to be started here
    // as well. While it runs, the word at the caret is not marked as misspelt.
    if (checking())
        m_typingPause.start(kTypingPauseMs, this);
    EnsureCaretVisible();
    if (!lacked.isEmpty())
        emit m_memo->lacked(lacked);
}

// Moves the caret, extending the selection if asked. Vertical moves pass keepColumn so that a run
// of them aims at one horizontal position; other moves forget it.
void TextView::moveTo(size_t pos, bool extend, bool keepColumn)
{
    // Read before the move and written back after it, so that nothing done during the move can
    // lose it. A value of -1 means no column is remembered, and moveRows then measures a new one.
    const qreal column = m_column;
    m_editor.MoveCaret(pos, extend);
    m_column = keepColumn ? column : -1;
    EnsureCaretVisible();
}

// The start of the row on screen, so in a wrapped line Home stops at the wrap and not at the start
// of the line.
size_t TextView::rowHome(size_t pos) const
{
    return m_layout.RowAt(pos).start;
}

// The end of the caret's row; a wrapped row that broke after a blank ends
// before that blank, so that the caret stays on the row.
size_t TextView::rowEnd(size_t pos) const
{
    const TextLayout::Row row = m_layout.RowAt(pos);
    // On the last row of a line a trailing blank is ordinary text, and the caret goes after it.
    // Example for an earlier row: with bytes 0 to 9 and a blank at 9, row.end is 10, where the
    // next row starts, so 9 is returned. A row broken inside a word returns row.end.
    const bool lastOfLine = row.end >= m_editor.Buffer().LineEnd(row.line);
    if (!lastOfLine && row.end > row.start && engine::IsBlank(m_editor.Buffer().At(row.end - 1)))
        return row.end - 1;
    return row.end;
}

// Steps row by row from the caret's row, down for positive and up for negative rows, then picks
// the position nearest the remembered column there.
void TextView::moveRows(int rows, bool extend)
{
    const size_t caret = m_editor.Caret();
    TextLayout::Row row = m_layout.RowAt(caret);
    // Measured just at the start of a run of vertical moves. Passing through a short row therefore
    // doesn't pull the caret left for good: the next long row gets the old column back.
    if (m_column < 0)
        m_column = m_layout.X(row, caret);
    // NextRow and PrevRow step row in place and return false at the ends of the text. Asking for
    // 20 rows with 3 left below stops on the last row and still counts as moved.
    bool moved = false;
    for (; rows > 0 && m_layout.NextRow(row); --rows)
        moved = true;
    for (; rows < 0 && m_layout.PrevRow(row); ++rows)
        moved = true;
    // Already on the first or last row: the caret and the selection stay as they are, even when
    // extending.
    if (!moved) {
        EnsureCaretVisible();
        return;
    }
    moveTo(m_layout.PosAtX(row, m_column), extend, true);
}

void TextView::movePage(int direction, bool extend)
{
    // One row of the old page stays in sight: with 30 visible rows the step is 29. The lower bound
    // keeps a view one row high moving.
    const int rows = std::max(1, visibleRows() - 1);
    // The view scrolls by the same number of rows before the caret moves, so the caret keeps its
    // height on screen unless an end of the text is near.
    scrollRows(direction * rows);
    moveRows(direction * rows, extend);
}

// Maps the platform's standard key bindings to edits and moves. Returns false for a key it does
// not know, and then nothing has changed or scrolled.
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
        // With a selection, deleting by word removes just the selection and leaves the
        // neighbouring word alone.
        if (hasSelection)
            ed.ReplaceSelection({}, engine::EditKind::Other);
        else
            ed.Delete(ed.PrevWord(caret), caret);
    } else if (is(QKeySequence::DeleteEndOfWord)) {
        if (hasSelection)
            ed.ReplaceSelection({}, engine::EditKind::Other);
        else
            ed.Delete(caret, ed.NextWord(caret));
    } else if (is(QKeySequence::Delete)) {
        ed.DeleteForward();
    } else if (is(QKeySequence::Backspace) || e->key() == Qt::Key_Backspace) {
        // The bare key code matches Backspace with any modifiers, so the word deletions have to be
        // tested before this branch.
        ed.DeleteBackward();
    } else if (is(QKeySequence::MoveToNextChar)) {
        // With a selection, a plain step goes to its edge and not one character on: for 5 to 9,
        // Right lands on 9 and, below, Left lands on 5. Extending moves start from the caret
        // instead.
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
        // A move and its selecting twin share a branch; the second test then serves as the extend
        // flag. The branches below work the same way.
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
    // The moves have already done this, but undo, redo and the deletions above rely on it.
    EnsureCaretVisible();
    return true;
}

// ---- clipboard and foreign text -----------------------------------------

void TextView::Copy() const
{
    // Without a selection the clipboard keeps what it held.
    if (!m_editor.HasSelection())
        return;
    auto* data = new QMimeData;
    data->setText(exported(m_editor.SelectedText()));
    // The clipboard takes ownership of data, so it is not deleted here.
    QApplication::clipboard()->setMimeData(data);
}

void TextView::Cut()
{
    if (!m_editor.HasSelection())
        return;
    // Must come before the removal, since Copy reads the selected text from the editor.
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

// The way in for pasted and dropped text, which replaces the selection. Callers that want it at a
// point collapse the selection there first.
void TextView::InsertForeign(const QString& text)
{
    const std::string bytes = Win1251::fromUnicode(Win1251::representable(text));
    // Empty bytes still go ahead when there is a selection: replacing it with nothing deletes it.
    if (bytes.empty() && !m_editor.HasSelection())
        return;
    if (!fitsOrSays(bytes))
        return;
    m_editor.ReplaceSelection(bytes, engine::EditKind::Other);
    EnsureCaretVisible();
    // Worked out from the original text, because the bytes inserted no longer show which
    // characters the character set lacks.
    if (const QString lacked = Win1251::lacking(text); !lacked.isEmpty())
        emit m_memo->lacked(lacked);
}

// Offers mouse-selected text for middle-click pasting, on platforms that have such a selection. An
// empty selection leaves the earlier text on offer.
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
    // Committed text enters the document as typed text does. The preedit string is kept apart in
    // m_preedit and never inserted; each event replaces it, and an empty one clears it.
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
    // The comparison keeps the unsigned subtraction from wrapping near the start. With the caret
    // at 2000 in a line from 0 to 5000, the window is 1488 to 2512 and the cursor position
    // reported is 512.
    const size_t from = std::max(buffer.LineStart(line), caret > kReach ? caret - kReach : 0);
    const size_t to = std::min(buffer.LineEnd(line), caret + kReach);
    switch (query) {
    case Qt::ImEnabled:
        return true;
    case Qt::ImCursorRectangle:
        // The caret's rectangle is moved by the viewport's position, because input methods expect
        // the coordinates of the whole widget.
        return QRectF(CaretRect().translated(viewport()->pos()));
    case Qt::ImFont:
        return m_layout.Font();
    case Qt::ImCursorPosition:
        // Counted from the start of the surrounding text. Windows-1251 has one byte per character,
        // so byte offsets serve as character offsets.
        return int(caret - from);
    case Qt::ImAnchorPosition:
        // An anchor outside the surrounding text, on another line for instance, is reported at its
        // nearer edge so that the offset stays within the text given.
        return int(std::clamp(m_editor.Anchor(), from, to) - from);
    case Qt::ImSurroundingText:
        return Win1251::toUnicode(buffer.Copy(from, to - from));
    case Qt::ImCurrentSelection:
        // Bounded, so that selecting a huge text doesn't convert all of it for one query.
        return Win1251::toUnicode(buffer.Copy(m_editor.SelStart(), std::min<size_t>(m_editor.SelEnd() - m_editor.SelStart(), 4096)));
    case Qt::ImHints:
        return int(Qt::ImhMultiLine);
    default:
        return QAbstractScrollArea::inputMethodQuery(query);
    }
}

// ---- the mouse ----------------------------------------------------------

void TextView::mousePressEvent(QMouseEvent* e)
{
    const size_t pos = posAt(e->position().toPoint());
    if (e->button() == Qt::MiddleButton) {
        QClipboard* clipboard = QApplication::clipboard();
        if (clipboard->supportsSelection()) {
            // Collapses any selection to the clicked point first; InsertForeign would otherwise
            // replace the selected text.
            m_editor.Select(pos, pos);
            InsertForeign(clipboard->text(QClipboard::Selection));
        }
        return;
    }
    if (e->button() != Qt::LeftButton)
        return;
    m_wordSelecting = false;
    m_lineSelecting = false;
    // Qt reports the third click as an ordinary press, so it has to be recognised here, before the
    // press is taken as a caret move.
    if (isTripleClick(e)) {
        // Used up, so a fourth click is not taken for another triple click.
        m_doubleClicked = false;
        m_lineAnchor = lineAt(pos);
        m_editor.Select(m_lineAnchor.first, m_lineAnchor.second);
        m_selecting = true;
        m_lineSelecting = true;
        return;
    }
    m_doubleClicked = false;
    // The end is exclusive: for a selection of 5 to 9, a press at 9 is outside it and moves the
    // caret.
    const bool insideSelection = m_editor.HasSelection() && pos >= m_editor.SelStart() && pos < m_editor.SelEnd();
    if (insideSelection && !(e->modifiers() & Qt::ShiftModifier)) {
        // The selection is kept until it is clear what the press means: enough movement starts a
        // drag in mouseMoveEvent, while a release without it places the caret.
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
    // Kept as the anchor, so that dragging on extends the selection by whole words and never drops
    // this one.
    m_wordAnchor = m_editor.WordAt(posAt(e->position().toPoint()));
    m_editor.Select(m_wordAnchor.first, m_wordAnchor.second);
    m_selecting = true;
    m_wordSelecting = true;
    m_doubleClicked = true;
    // Time and place are kept for isTripleClick, which compares the next press with them.
    m_doubleClickTime = e->timestamp();
    m_doubleClickAt = e->position().toPoint();
    exportPrimarySelection();
}

bool TextView::isTripleClick(const QMouseEvent* e) const
{
    // The third press must come both soon enough and close enough to the double click; a quick
    // click elsewhere is an ordinary one.
    return m_doubleClicked && e->timestamp() - m_doubleClickTime < quint64(QApplication::doubleClickInterval())
        && (e->position().toPoint() - m_doubleClickAt).manhattanLength() < QApplication::startDragDistance();
}

// The line holding pos with its line break, as a triple click selects it.
std::pair<size_t, size_t> TextView::lineAt(size_t pos) const
{
    const engine::TextBuffer& buffer = m_editor.Buffer();
    const size_t line = buffer.LineOf(pos);
    // The last line has no following line to start at, so it ends with the text. In "ab\r\ncd",
    // position 1 gives 0 to 4 and position 5 gives 4 to 6.
    const size_t end = line + 1 < buffer.LineCount() ? buffer.LineStart(line + 1) : buffer.LineEnd(line);
    return {buffer.LineStart(line), end};
}

void TextView::mouseMoveEvent(QMouseEvent* e)
{
    // Stored because autoScroll works from it and takes no event, so it can run again while the
    // mouse rests outside the view.
    m_lastMouse = e->position().toPoint();
    if (m_maybeDrag) {
        // Small movements during a click don't start a drag.
        if ((m_lastMouse - m_dragStart).manhattanLength() < QApplication::startDragDistance())
            return;
        // Cleared before exec, which returns only when the drag is over.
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
    // Inside the view, mouse moves alone drive the selection. Outside, the timer takes over; it
    // isn't restarted while active, or steady movement would keep putting off its tick.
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
    // Wrapped text has nothing to the side to scroll to.
    if (!m_wrap) {
        QScrollBar* horizontal = horizontalScrollBar();
        if (m_lastMouse.x() < view.left())
            horizontal->setValue(horizontal->value() - horizontal->singleStep());
        else if (m_lastMouse.x() > view.right())
            horizontal->setValue(horizontal->value() + horizontal->singleStep());
    }
    // After scrolling, the mouse is brought back to the nearest point of the view, so the
    // selection reaches the row or column just scrolled in.
    const QPoint inside(std::clamp(m_lastMouse.x(), view.left(), view.right()),
                        std::clamp(m_lastMouse.y(), view.top(), view.bottom()));
    size_t pos = posAt(inside);
    if (m_lineSelecting) {
        const auto line = lineAt(pos);
        // The line first clicked stays selected whichever way the drag goes. With it at 4 to 8,
        // dragging up into 0 to 4 selects from 8 back to 0, and dragging down into 8 to 12 selects
        // from 4 to 12.
        if (pos < m_lineAnchor.first)
            m_editor.Select(m_lineAnchor.second, line.first);
        else
            m_editor.Select(m_lineAnchor.first, std::max(line.second, m_lineAnchor.second));
    } else if (m_wordSelecting) {
        const auto word = m_editor.WordAt(pos);
        // The same for words. The maximum below keeps the whole first word selected while the
        // mouse is still inside it.
        if (pos < m_wordAnchor.first)
            m_editor.Select(m_wordAnchor.second, word.first);
        else
            m_editor.Select(m_wordAnchor.first, std::max(word.second, m_wordAnchor.second));
    } else {
        m_editor.MoveCaret(pos, true);
    }
    // These selections don't go through moveTo, so the remembered column is dropped here; the next
    // Up or Down measures from the new caret.
    m_column = -1;
    EnsureCaretVisible();
}

void TextView::mouseReleaseEvent(QMouseEvent* e)
{
    // The press inside the selection never became a drag, so it was a plain click: the caret goes
    // there without extending the selection.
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
    // Ctrl with the wheel zooms, a step for each notch of the wheel.
    if (e->modifiers() & Qt::ControlModifier) {
        // Fine-grained wheels send parts of a notch, so angles add up until they reach 120. Three
        // turns of 50 make 150: one step, with 30 carried over. Turning back works alike, as the
        // division rounds towards zero.
        m_zoomAngle += angle.y();
        const int steps = m_zoomAngle / 120;
        m_zoomAngle -= steps * 120;
        if (steps != 0)
            m_memo->zoomBy(steps);
        e->accept();
        return;
    }
    // A sideways wheel movement wins over a vertical one; Shift turns a vertical one sideways.
    const bool sideways = angle.x() != 0 || (e->modifiers() & Qt::ShiftModifier);
    const int delta = angle.x() != 0 ? angle.x() : angle.y();
    if (sideways) {
        if (!m_wrap) {
            QScrollBar* horizontal = horizontalScrollBar();
            // Three single steps a notch: with a delta of 120 and a single step of 10, the value
            // drops by 30.
            horizontal->setValue(horizontal->value() - delta * horizontal->singleStep() * 3 / 120);
        }
    } else {
        // The sign is turned round because a positive delta means up. With three lines a notch, a
        // delta of 120 scrolls by -3 rows.
        scrollRows(-delta * QApplication::wheelScrollLines() / 120);
    }
    e->accept();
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
    // Where the text would land, updated as the drag moves. The document's own caret and selection
    // stay untouched until the drop.
    m_dropCaret = posAt(e->position().toPoint());
    viewport()->update();
    e->acceptProposedAction();
}

void TextView::dragLeaveEvent(QDragLeaveEvent*)
{
    // SIZE_MAX stands for no drop position.
    m_dropCaret = SIZE_MAX;
    viewport()->update();
}

void TextView::dropEvent(QDropEvent* e)
{
    // Cleared ahead of the early returns, so no way out of the drop leaves the position set.
    m_dropCaret = SIZE_MAX;
    if (!e->mimeData()->hasText()) {
        e->ignore();
        return;
    }
    size_t pos = posAt(e->position().toPoint());
    const bool fromHere = e->source() == this;
    // Both ends count as inside, since moving the text to either edge of itself would change
    // nothing.
    if (fromHere && pos >= m_editor.SelStart() && pos <= m_editor.SelEnd()) {
        e->ignore(); // dropped onto itself
        viewport()->update();
        return;
    }
    if (fromHere && e->dropAction() == Qt::MoveAction) {
        // Moving within the text: take the selection out, then put it in.
        const size_t length = m_editor.SelEnd() - m_editor.SelStart();
        // Removing the selection shifts what follows it. In "abcdef" with "bc" (1 to 3) dropped at
        // 5, pos becomes 3; the text is "adef" after the removal and "adebcf" after the insertion.
        if (pos > m_editor.SelEnd())
            pos -= length;
        // Copied before the removal, and as the editor's own bytes, so the move needs no
        // conversion. The text ends no longer than it was, so no check for room is made.
        const std::string moved = m_editor.SelectedText();
        m_editor.ReplaceSelection({}, engine::EditKind::Other);
        m_editor.Select(pos, pos);
        m_editor.ReplaceSelection(moved, engine::EditKind::Other);
        // The moved text stays selected in its new place.
        m_editor.Select(pos, pos + moved.size());
        e->setDropAction(Qt::CopyAction); // the source has nothing left to remove
        e->accept();
        EnsureCaretVisible();
        return;
    }
    // Text from elsewhere, or a copy of the view's own selection, goes in at the drop point.
    // Collapsing the selection first keeps InsertForeign from replacing it.
    m_editor.Select(pos, pos);
    InsertForeign(e->mimeData()->text());
    e->acceptProposedAction();
}

} // namespace editor
