#include "TextAccessible.h"

#include "TextView.h"
#include "Win1251.h"
#include "engine/ByteClasses.h"

#include <QAccessible>
#include <QTextBoundaryFinder>

#include <algorithm>

namespace editor {

namespace {

// Long lines are handed out in pieces of this many bytes, so that no line,
// word or sentence asked for copies more than this, however long the line.
constexpr size_t kPiece = 16384;
// An announced change carries at most this much of its text.
constexpr size_t kAnnounced = 4096;
// How much text on each side of the caret is kept to tell what a change
// removed: enough for typing, deleting and undoing at the caret.
constexpr size_t kNearby = 1024;

QAccessibleInterface* textViewInterface(const QString&, QObject* object)
{
    if (auto* view = qobject_cast<TextView*>(object))
        return new TextAccessible(view);
    return nullptr;
}

TextAccessible* accessibleOf(TextView* view)
{
    return dynamic_cast<TextAccessible*>(QAccessible::queryAccessibleInterface(view));
}

} // namespace

void InstallTextAccessibility()
{
    static bool installed = false;
    if (installed)
        return;
    installed = true;
    QAccessible::installFactory(textViewInterface);
}

void AnnounceTextReplaced(TextView* view, size_t pos, size_t removed, size_t inserted)
{
    if (!QAccessible::isActive())
        return;
    if (TextAccessible* accessible = accessibleOf(view))
        accessible->textReplaced(pos, removed, inserted);
}

void AnnounceTextReset(TextView* view)
{
    if (!QAccessible::isActive())
        return;
    if (TextAccessible* accessible = accessibleOf(view))
        accessible->textReset();
}

void AnnounceSelectionMoved(TextView* view)
{
    if (!QAccessible::isActive())
        return;
    if (TextAccessible* accessible = accessibleOf(view))
        accessible->selectionMoved();
}

TextAccessible::TextAccessible(TextView* view) : QAccessibleWidget(view, QAccessible::EditableText)
{
    const engine::Editor& editor = view->Document();
    m_lastCaret = editor.Caret();
    m_lastSelStart = editor.SelStart();
    m_lastSelEnd = editor.SelEnd();
    remember();
}

TextView* TextAccessible::view() const
{
    return static_cast<TextView*>(widget());
}

size_t TextAccessible::size() const
{
    return view()->Document().Size();
}

size_t TextAccessible::clamped(int offset) const
{
    return std::min(size_t(std::max(0, offset)), size());
}

QAccessible::State TextAccessible::state() const
{
    QAccessible::State s = QAccessibleWidget::state();
    s.multiLine = true;
    s.editable = true;
    s.selectableText = true;
    s.focusable = true;
    return s;
}

// The editor itself rarely has a name of its own; the control around it may.
QString TextAccessible::text(QAccessible::Text t) const
{
    QString answer = QAccessibleWidget::text(t);
    if (answer.isEmpty() && (t == QAccessible::Name || t == QAccessible::Description) && view()->parentWidget()) {
        const QWidget* memo = view()->parentWidget();
        answer = t == QAccessible::Name ? memo->accessibleName() : memo->accessibleDescription();
    }
    return answer;
}

void* TextAccessible::interface_cast(QAccessible::InterfaceType type)
{
    if (type == QAccessible::TextInterface)
        return static_cast<QAccessibleTextInterface*>(this);
    if (type == QAccessible::EditableTextInterface)
        return static_cast<QAccessibleEditableTextInterface*>(this);
    return QAccessibleWidget::interface_cast(type);
}

// ---- selection and caret ------------------------------------------------

void TextAccessible::selection(int selectionIndex, int* startOffset, int* endOffset) const
{
    *startOffset = *endOffset = 0;
    const engine::Editor& editor = view()->Document();
    if (selectionIndex != 0 || !editor.HasSelection())
        return;
    *startOffset = int(editor.SelStart());
    *endOffset = int(editor.SelEnd());
}

int TextAccessible::selectionCount() const
{
    return view()->Document().HasSelection() ? 1 : 0;
}

// The editor holds one selection: adding one replaces it.
void TextAccessible::addSelection(int startOffset, int endOffset)
{
    setSelection(0, startOffset, endOffset);
}

void TextAccessible::removeSelection(int selectionIndex)
{
    if (selectionIndex != 0)
        return;
    const size_t caret = view()->Document().Caret();
    selectAndShow(caret, caret);
}

void TextAccessible::setSelection(int selectionIndex, int startOffset, int endOffset)
{
    if (selectionIndex != 0)
        return;
    selectAndShow(clamped(startOffset), clamped(endOffset));
}

int TextAccessible::cursorPosition() const
{
    return int(view()->Document().Caret());
}

void TextAccessible::setCursorPosition(int position)
{
    const size_t at = clamped(position);
    selectAndShow(at, at);
}

void TextAccessible::selectAndShow(size_t anchor, size_t caret)
{
    view()->Document().Select(anchor, caret);
    view()->EnsureCaretVisible();
}

// ---- text ---------------------------------------------------------------

QString TextAccessible::textOf(Span span) const
{
    return Win1251::toUnicode(view()->Document().Buffer().Copy(span.start, span.end - span.start));
}

QString TextAccessible::answer(Span span, int* startOffset, int* endOffset) const
{
    *startOffset = int(span.start);
    *endOffset = int(span.end);
    return textOf(span);
}

// An end of -1 stands for the end of the text.
QString TextAccessible::text(int startOffset, int endOffset) const
{
    const size_t from = clamped(startOffset);
    const size_t to = endOffset < 0 ? size() : clamped(endOffset);
    return from < to ? textOf({from, to}) : QString();
}

int TextAccessible::characterCount() const
{
    return int(size());
}

// The piece of its line, line break included, that holds offset: the whole
// line unless it is longer than kPiece. Pieces never split a line break.
TextAccessible::Span TextAccessible::pieceAt(size_t offset) const
{
    const engine::TextBuffer& buffer = view()->Document().Buffer();
    const size_t line = buffer.LineOf(offset);
    const size_t start = buffer.LineStart(line);
    const size_t next = line + 1 < buffer.LineCount() ? buffer.LineStart(line + 1) : buffer.Size();
    const auto boundary = [&](size_t k) {
        const size_t at = std::min(start + k * kPiece, next);
        return buffer.InsideBreak(at) ? at + 1 : at;
    };
    size_t k = (offset - start) / kPiece;
    if (k > 0 && boundary(k) > offset)
        --k;
    return {boundary(k), boundary(k + 1)};
}

// A line break is one character on screen and one unit here.
TextAccessible::Span TextAccessible::characterAt(size_t offset) const
{
    const engine::TextBuffer& buffer = view()->Document().Buffer();
    if (buffer.InsideBreak(offset))
        return {offset - 1, offset + 1};
    if (buffer.At(offset) == '\r' && offset + 1 < buffer.Size())
        return {offset, offset + 2};
    return {offset, offset + 1};
}

// A run of letters and digits, a run of blanks, a line break, or any other
// single character.
TextAccessible::Span TextAccessible::wordAt(size_t offset) const
{
    const engine::TextBuffer& buffer = view()->Document().Buffer();
    const engine::ByteClass kind = engine::ClassOf(buffer.At(offset));
    if (kind == engine::ByteClass::Break)
        return characterAt(offset);
    if (kind == engine::ByteClass::Other)
        return {offset, offset + 1};
    const Span piece = pieceAt(offset);
    Span word{offset, offset + 1};
    while (word.start > piece.start && engine::ClassOf(buffer.At(word.start - 1)) == kind)
        --word.start;
    while (word.end < piece.end && engine::ClassOf(buffer.At(word.end)) == kind)
        ++word.end;
    return word;
}

// Sentences as the toolkit finds them, within the line's piece.
TextAccessible::Span TextAccessible::sentenceAt(size_t offset) const
{
    const Span piece = pieceAt(offset);
    const QString text = textOf(piece);
    const int at = int(offset - piece.start);
    QTextBoundaryFinder finder(QTextBoundaryFinder::Sentence, text);
    finder.setPosition(at);
    const qsizetype start = finder.isAtBoundary() ? at : finder.toPreviousBoundary();
    finder.setPosition(at);
    const qsizetype end = finder.toNextBoundary();
    return {piece.start + size_t(std::max<qsizetype>(0, start)),
            end < 0 ? piece.end : piece.start + size_t(end)};
}

// The unit of the given kind holding offset (< size). A paragraph is a line.
TextAccessible::Span TextAccessible::segmentAt(size_t offset, QAccessible::TextBoundaryType type) const
{
    switch (type) {
    case QAccessible::CharBoundary:
        return characterAt(offset);
    case QAccessible::WordBoundary:
        return wordAt(offset);
    case QAccessible::SentenceBoundary:
        return sentenceAt(offset);
    case QAccessible::NoBoundary:
        return {0, size()};
    case QAccessible::ParagraphBoundary:
    case QAccessible::LineBoundary:
    default:
        return pieceAt(offset);
    }
}

// As segmentAt, for any offset up to the end of the text: at the end the
// unit is the one the text ends with, unless that is a character or the
// text ends with a line break; then it is empty.
TextAccessible::Span TextAccessible::unitAt(size_t offset, QAccessible::TextBoundaryType type) const
{
    const engine::TextBuffer& buffer = view()->Document().Buffer();
    const size_t end = buffer.Size();
    if (type == QAccessible::NoBoundary)
        return {0, end};
    if (offset < end)
        return segmentAt(offset, type);
    const bool lastLineEmpty = buffer.LineStart(buffer.LineCount() - 1) == end;
    if (type == QAccessible::CharBoundary || lastLineEmpty)
        return {end, end};
    return segmentAt(end - 1, type);
}

QString TextAccessible::textAtOffset(int offset, QAccessible::TextBoundaryType boundaryType, int* startOffset,
                                     int* endOffset) const
{
    *startOffset = *endOffset = -1;
    if (offset < 0 || size_t(offset) > size())
        return QString();
    return answer(unitAt(size_t(offset), boundaryType), startOffset, endOffset);
}

QString TextAccessible::textBeforeOffset(int offset, QAccessible::TextBoundaryType boundaryType, int* startOffset,
                                         int* endOffset) const
{
    *startOffset = *endOffset = -1;
    if (offset < 0 || size_t(offset) > size() || boundaryType == QAccessible::NoBoundary)
        return QString();
    const Span at = unitAt(size_t(offset), boundaryType);
    if (at.start == 0)
        return QString();
    return answer(segmentAt(at.start - 1, boundaryType), startOffset, endOffset);
}

// After the last line comes the empty line a final line break starts; after
// the last unit of any other kind comes nothing.
QString TextAccessible::textAfterOffset(int offset, QAccessible::TextBoundaryType boundaryType, int* startOffset,
                                        int* endOffset) const
{
    *startOffset = *endOffset = -1;
    if (offset < 0 || size_t(offset) > size() || boundaryType == QAccessible::NoBoundary)
        return QString();
    const Span at = unitAt(size_t(offset), boundaryType);
    if (at.start == at.end)
        return QString();
    const Span next = unitAt(at.end, boundaryType);
    const bool lines = boundaryType == QAccessible::LineBoundary || boundaryType == QAccessible::ParagraphBoundary;
    if (next.start < at.end || next == at || (next.start == next.end && !lines))
        return QString();
    return answer(next, startOffset, endOffset);
}

// ---- geometry -----------------------------------------------------------

QRect TextAccessible::characterRect(int offset) const
{
    if (offset < 0 || size_t(offset) > size())
        return QRect();
    const QRect box = view()->CharacterRect(size_t(offset));
    return QRect(view()->viewport()->mapToGlobal(box.topLeft()), box.size());
}

int TextAccessible::offsetAtPoint(const QPoint& point) const
{
    const QWidget* viewport = view()->viewport();
    const QPoint inside = viewport->mapFromGlobal(point);
    if (!viewport->rect().contains(inside))
        return -1;
    return int(view()->PositionAt(inside));
}

void TextAccessible::scrollToSubstring(int startIndex, int endIndex)
{
    view()->ShowSpan(clamped(startIndex), clamped(endIndex));
}

// Plain text: one run without attributes over the whole text.
QString TextAccessible::attributes(int offset, int* startOffset, int* endOffset) const
{
    *startOffset = *endOffset = -1;
    if (offset < 0 || size_t(offset) > size())
        return QString();
    *startOffset = 0;
    *endOffset = int(size());
    return QString();
}

// ---- editing ------------------------------------------------------------
// Edits go through the editor's own operations: one undo step each, the
// modified flag, the change notifications, and foreign text restricted to
// what the document can hold.

void TextAccessible::deleteText(int startOffset, int endOffset)
{
    const size_t from = clamped(startOffset);
    const size_t to = clamped(endOffset);
    if (from == to)
        return;
    engine::Editor& editor = view()->Document();
    editor.Select(std::min(from, to), std::max(from, to));
    editor.ReplaceSelection({}, engine::EditKind::Other);
    view()->EnsureCaretVisible();
}

void TextAccessible::insertText(int offset, const QString& text)
{
    const size_t at = clamped(offset);
    view()->Document().Select(at, at);
    view()->InsertForeign(text);
}

void TextAccessible::replaceText(int startOffset, int endOffset, const QString& text)
{
    const size_t from = clamped(startOffset);
    const size_t to = clamped(endOffset);
    view()->Document().Select(std::min(from, to), std::max(from, to));
    view()->InsertForeign(text);
}

// ---- announcements ------------------------------------------------------

void TextAccessible::send(QAccessibleEvent& event)
{
    QAccessible::updateAccessibility(&event);
}

// The copy covers the selection, or as much of its start as an announcement
// carries, with room on either side for edits at the caret.
void TextAccessible::remember()
{
    const engine::Editor& editor = view()->Document();
    const size_t end = editor.Size();
    size_t from = std::min(editor.SelStart(), end);
    size_t to = std::min({editor.SelEnd(), from + kAnnounced, end});
    from = from > kNearby ? from - kNearby : 0;
    to = std::min(end, to + kNearby);
    m_nearbyStart = from;
    m_nearby = editor.Buffer().Copy(from, to - from);
    m_nearbyOfSize = end;
}

// What the change at pos took away (as much of it as an announcement
// carries), when the copy taken before the change holds that and the text
// around the change still matches the copy; otherwise nothing.
QString TextAccessible::recalledRemoval(size_t pos, size_t removed, size_t inserted) const
{
    const engine::TextBuffer& buffer = view()->Document().Buffer();
    const size_t told = std::min(removed, kAnnounced);
    if (removed == 0 || m_nearbyOfSize + inserted != buffer.Size() + removed || pos < m_nearbyStart
        || pos + told > m_nearbyStart + m_nearby.size())
        return QString();
    const std::string_view copy(m_nearby);
    const size_t head = pos - m_nearbyStart;
    if (!buffer.Holds(m_nearbyStart, copy.substr(0, head)))
        return QString();
    // The copy may end inside a long removal; what it holds after one must
    // follow the change.
    if (head + removed < copy.size() && !buffer.Holds(pos + inserted, copy.substr(head + removed)))
        return QString();
    return Win1251::toUnicode(copy.substr(head, told));
}

void TextAccessible::textReplaced(size_t pos, size_t removed, size_t inserted)
{
    TextView* target = view();
    const QString gone = recalledRemoval(pos, removed, inserted);
    const QString added = textOf({pos, pos + std::min(inserted, kAnnounced)});
    if (removed > 0 && inserted > 0) {
        QAccessibleTextUpdateEvent event(target, int(pos), gone, added);
        send(event);
    } else if (removed > 0) {
        QAccessibleTextRemoveEvent event(target, int(pos), gone);
        send(event);
    } else if (inserted > 0) {
        QAccessibleTextInsertEvent event(target, int(pos), added);
        send(event);
    }
    remember();
}

// All of the old text went and all of the new one came, each told by its
// start as far as it is known.
void TextAccessible::textReset()
{
    textReplaced(0, m_nearbyOfSize, view()->Document().Size());
}

void TextAccessible::selectionMoved()
{
    TextView* target = view();
    const engine::Editor& editor = target->Document();
    const size_t caret = editor.Caret();
    const size_t start = editor.SelStart();
    const size_t end = editor.SelEnd();
    if (caret != m_lastCaret) {
        QAccessibleTextCursorEvent event(target, int(caret));
        send(event);
    }
    const bool selectionDiffers = start != m_lastSelStart || end != m_lastSelEnd;
    if (selectionDiffers && (m_lastSelStart != m_lastSelEnd || start != end)) {
        QAccessibleTextSelectionEvent event(target, int(start), int(end));
        send(event);
    }
    m_lastCaret = caret;
    m_lastSelStart = start;
    m_lastSelEnd = end;
    remember();
}

} // namespace editor
