// The editor's view, its spelling: which words of the rows on screen are
// misspelt, kept per row until that row changes; the wavy line under them;
// and the suggestions at the top of the context menu. Only the bytes the
// screen shows are ever checked, so a long line or a long text costs no
// more than a screen of short ones.

#include "TextView.h"

#include "Memo.h"
#include "WaitCursor.h"
#include "Win1251.h"
#include "spelling/SpellChecker.h"

#include <QContextMenuEvent>
#include <QMenu>
#include <QPainter>
#include <QPolygonF>
#include <QScrollBar>

#include <algorithm>
#include <cstring>

namespace editor {

namespace {

// Longer runs of letters are not words to check; it is also how far past
// the bytes on screen a word is read to find it whole.
constexpr size_t kLongestWord = 64;
// A row this long is checked only where the screen shows it, in steps of
// kWindowStep so that scrolling a little keeps what was found.
constexpr size_t kWholeRow = 2048;
constexpr size_t kWindowStep = 1024;
// The most bytes of one row checked at once, whatever the font makes of them.
constexpr size_t kMostChecked = 16384;
// The suggestions the context menu offers.
constexpr size_t kSuggestions = 5;

const QColor kMarkColour(Qt::red);

} // namespace

void TextView::SetSpellChecker(spelling::SpellChecker* checker)
{
    m_speller = checker;
    forgetMarks();
}

void TextView::SetSpellChecking(bool on)
{
    m_spellingOn = on;
    forgetMarks();
}

void TextView::forgetMarks()
{
    m_marks.clear();
    m_typingPause.stop();
    viewport()->update();
}

// The word being typed: the one the caret ends or stands in, while typing
// has not paused. A word that merely starts at the caret is not typed yet.
bool TextView::isBeingTyped(size_t start, size_t end) const
{
    const size_t caret = m_editor.Caret();
    return m_typingPause.isActive() && start < caret && caret <= end;
}

void TextView::typingPaused()
{
    m_typingPause.stop();
    const auto provisional = [](const RowMarks& marks) { return marks.provisional; };
    m_marks.erase(std::remove_if(m_marks.begin(), m_marks.end(), provisional), m_marks.end());
    viewport()->update();
}

// Marks hold for the bytes they were read from: an edit clear of those
// bytes keeps them (moved along when it lies before); one that touches
// them, even only at an end where a word could grow, drops them.
void TextView::marksReplaced(size_t pos, size_t removed, size_t inserted)
{
    ++m_edits;
    if (m_marks.empty())
        return;
    std::vector<RowMarks> kept;
    kept.reserve(m_marks.size());
    for (RowMarks& marks : m_marks) {
        if (pos > marks.readTo) {
            kept.push_back(std::move(marks));
        } else if (pos + removed < marks.readFrom) {
            const auto shift = [&](size_t& at) { at = at - removed + inserted; };
            shift(marks.from);
            shift(marks.to);
            shift(marks.readFrom);
            shift(marks.readTo);
            for (spelling::WordSpan& word : marks.words)
                shift(word.start);
            kept.push_back(std::move(marks));
        }
    }
    m_marks = std::move(kept);
}

// The row's bytes the screen can show: all of a short row; of a long line,
// what lies between the view's edges, widened to whole steps and bounded.
const TextView::RowMarks& TextView::marksOf(const TextLayout::Row& row)
{
    size_t from = row.start;
    size_t to = row.end;
    if (to - from > kWholeRow) {
        const qreal scrolled = m_wrap ? 0 : horizontalScrollBar()->value();
        const size_t first = m_layout.PosAtX(row, scrolled) - row.start;
        from = row.start + first / kWindowStep * kWindowStep;
        const size_t last = m_layout.PosAtX(row, scrolled + viewport()->width()) - row.start;
        to = std::min(row.end, row.start + (last / kWindowStep + 1) * kWindowStep);
        to = std::min(to, from + kMostChecked);
    }
    for (RowMarks& marks : m_marks) {
        if (marks.from == from && marks.to == to) {
            marks.painted = m_paints;
            return marks;
        }
    }

    const engine::TextBuffer& buffer = m_editor.Buffer();
    const size_t lineStart = buffer.LineStart(row.line);
    const size_t lineEnd = buffer.LineEnd(row.line);
    RowMarks marks;
    marks.from = from;
    marks.to = to;
    marks.readFrom = from - std::min(from - lineStart, kLongestWord);
    marks.readTo = to + std::min(lineEnd - to, kLongestWord);
    marks.painted = m_paints;
    const std::string bytes = buffer.Copy(marks.readFrom, marks.readTo - marks.readFrom);
    for (const spelling::WordSpan& span : spelling::WordsOf(bytes)) {
        const size_t start = marks.readFrom + span.start;
        const size_t end = start + span.length;
        // Words of other rows, and words cut where reading stopped.
        if (end <= from || start >= to || span.length > kLongestWord)
            continue;
        if ((start == marks.readFrom && start != lineStart) || (end == marks.readTo && end != lineEnd))
            continue;
        if (isBeingTyped(start, end)) {
            marks.provisional = true;
            continue;
        }
        if (m_speller->IsMisspelt(std::string_view(bytes).substr(span.start, span.length)))
            marks.words.push_back({start, span.length});
    }
    m_marks.push_back(std::move(marks));
    return m_marks.back();
}

// A red wavy line along the bottom of the row under each misspelt word,
// painted before the row so that the selection covers it.
void TextView::paintMarks(QPainter& painter, const TextLayout::Row& row, qreal left, qreal top)
{
    const RowMarks& marks = marksOf(row);
    if (marks.words.empty())
        return;
    const qreal bottom = std::floor(top + m_layout.RowHeight()) - 1;
    const qreal edgeLeft = -4;
    const qreal edgeRight = viewport()->width() + 4;
    painter.save();
    painter.setRenderHint(QPainter::Antialiasing, false);
    painter.setPen(QPen(kMarkColour, 1));
    for (const spelling::WordSpan& word : marks.words) {
        const size_t start = std::max(word.start, row.start);
        const size_t end = std::min(word.start + word.length, row.end);
        if (start >= end)
            continue;
        const qreal x1 = std::max(edgeLeft, std::round(left + m_layout.X(row, start)));
        const qreal x2 = std::min(edgeRight, std::round(left + m_layout.X(row, end)) - 1);
        if (x2 <= x1)
            continue;
        QPolygonF wave;
        int k = 0;
        for (qreal x = x1; x < x2; x += 2, ++k)
            wave << QPointF(x, (k & 1) != 0 ? bottom - 2 : bottom);
        wave << QPointF(x2, (k & 1) != 0 ? bottom - 2 : bottom);
        painter.drawPolyline(wave);
    }
    painter.restore();
}

// Marks of rows no longer painted go once there are more than a screen
// holds, so that what is kept never grows with scrolling.
void TextView::forgetUnpaintedMarks()
{
    const size_t most = size_t(2 * visibleRows() + 8);
    if (m_marks.size() <= most)
        return;
    const auto unpainted = [this](const RowMarks& marks) { return marks.painted != m_paints; };
    m_marks.erase(std::remove_if(m_marks.begin(), m_marks.end(), unpainted), m_marks.end());
}

// The misspelt word holding pos (or, for the caret, ending there), read
// from its line around pos.
std::optional<TextView::Misspelt> TextView::misspeltAt(size_t pos, bool orEndingThere) const
{
    if (!checking())
        return std::nullopt;
    const engine::TextBuffer& buffer = m_editor.Buffer();
    const size_t line = buffer.LineOf(pos);
    const size_t lineStart = buffer.LineStart(line);
    const size_t lineEnd = buffer.LineEnd(line);
    const size_t readFrom = pos - std::min(pos - lineStart, kLongestWord);
    const size_t readTo = pos + std::min(lineEnd - pos, kLongestWord);
    const std::string bytes = buffer.Copy(readFrom, readTo - readFrom);
    for (const spelling::WordSpan& span : spelling::WordsOf(bytes)) {
        const size_t start = readFrom + span.start;
        const size_t end = start + span.length;
        if (start > pos || end < pos || (end == pos && !orEndingThere))
            continue;
        if ((start == readFrom && start != lineStart) || (end == readTo && end != lineEnd))
            return std::nullopt;
        std::string word = bytes.substr(span.start, span.length);
        if (span.length > kLongestWord || !m_speller->IsMisspelt(word))
            return std::nullopt;
        return Misspelt{start, std::move(word)};
    }
    return std::nullopt;
}

// The suggestions, "Ignore" and a separator, then the usual context menu.
QMenu* TextView::spellingMenu(const Misspelt& misspelt)
{
    auto* menu = new QMenu(this);
    menu->setAttribute(Qt::WA_DeleteOnClose);
    std::vector<std::string> suggestions;
    {
        const WaitCursor wait;
        suggestions = m_speller->Suggestions(misspelt.word, kSuggestions);
    }
    for (const std::string& suggestion : suggestions) {
        QAction* item = menu->addAction(Win1251::toUnicode(suggestion));
        connect(item, &QAction::triggered, this, [this, misspelt, suggestion] { replaceWord(misspelt, suggestion); });
    }
    QAction* ignore = menu->addAction(tr("&Ignore"));
    connect(ignore, &QAction::triggered, this, [this, word = misspelt.word] {
        if (!m_speller)
            return;
        m_speller->Ignore(word);
        forgetMarks();
    });
    QAction* add = menu->addAction(tr("Add &to Dictionary"));
    connect(add, &QAction::triggered, this, [this, word = misspelt.word] { addToDictionary(word); });
    menu->addSeparator();
    if (m_memo->m_popup)
        menu->addActions(m_memo->m_popup->actions());
    return menu;
}

// Known from now on; a word that cannot be kept in the file is still known
// for the run, and the failure is told.
void TextView::addToDictionary(const std::string& word)
{
    if (!m_speller)
        return;
    const spelling::WordsProblem problem = m_speller->Add(word);
    forgetMarks();
    if (problem)
        emit m_memo->failed(tr("The word cannot be kept in the personal dictionary %1:\n%2")
                                .arg(QString::fromLocal8Bit(m_speller->PersonalWordsFile().c_str()),
                                     QString::fromLocal8Bit(std::strerror(problem.error))));
}

// One undo step; nothing when the word is no longer where it was.
void TextView::replaceWord(const Misspelt& misspelt, const std::string& with)
{
    if (misspelt.start + misspelt.word.size() > m_editor.Size() || !m_editor.Buffer().Holds(misspelt.start, misspelt.word))
        return;
    m_editor.Select(misspelt.start, misspelt.start + misspelt.word.size());
    if (!fitsOrSays(with))
        return;
    m_editor.ReplaceSelection(with, engine::EditKind::Other);
    EnsureCaretVisible();
}

void TextView::contextMenuEvent(QContextMenuEvent* e)
{
    const bool byMouse = e->reason() == QContextMenuEvent::Mouse;
    const size_t pos = byMouse ? PositionAt(e->pos()) : m_editor.Caret();
    if (const std::optional<Misspelt> misspelt = misspeltAt(pos, !byMouse)) {
        spellingMenu(*misspelt)->popup(e->globalPos());
        return;
    }
    if (m_memo->m_popup)
        m_memo->m_popup->popup(e->globalPos());
}

} // namespace editor
