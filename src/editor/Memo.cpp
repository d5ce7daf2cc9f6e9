#include "Memo.h"

#include "TextView.h"
#include "Win1251.h"
#include "engine/LineBreaks.h"
#include "files/DocumentText.h"
#include "files/Error.h"
#include "files/ProgressWatch.h"

#include <QApplication>
#include <QKeyEvent>
#include <QVBoxLayout>

#include <algorithm>
#include <iterator>

namespace editor {

namespace {

size_t clampedOffset(int64_t offset, size_t size)
{
    return std::min(size_t(std::max<int64_t>(0, offset)), size);
}

} // namespace

// ---- document files -----------------------------------------------------

FileForm MemoLines::LoadFromFile(const QString& fileName, std::optional<cyrillic::Encoding> encoding)
{
    return Load(Ready(encoding ? files::ReadDocumentAs(fileName, Memo::MaxTextBytes, *encoding)
                               : files::ReadDocument(fileName, Memo::MaxTextBytes)));
}

MemoLines::Readied MemoLines::Ready(files::DocumentText&& document)
{
    return Ready(std::move(document), Memo::MaxTextBytes);
}

// The line breaks made whole and the line index built are told to the
// progress watch as the read was, and stop when it says so.
MemoLines::Readied MemoLines::Ready(files::DocumentText&& document, qint64 maxBytes)
{
    if (document.text.size() + document.count.missing > size_t(maxBytes))
        throw files::Error(files::CapacityMessage());
    Readied readied{engine::TextBuffer(), FileForm{document.form, files::ReadNote(document)}};
    const engine::Steps steps = files::ProgressWatch::Tell;
    if (!engine::NormalizeBreaksInPlace(document.text, document.count, 0, steps)
        || !readied.text.LoadNormalized(std::move(document.text), document.count.breaks, steps))
        throw files::Error(QCoreApplication::translate("files", "Stream read error"));
    return readied;
}

// Reading a file whose text is the editor's already leaves the editor alone:
// caret, selection and history included.
FileForm MemoLines::Load(Readied&& document)
{
    const engine::TextBuffer& now = m_memo.m_view->Document().Buffer();
    const engine::TextBuffer& read = document.text;
    bool same = read.Size() == now.Size();
    size_t at = 0;
    for (const std::string_view piece : read.Pieces()) {
        same = same && now.Holds(at, piece);
        at += piece.size();
    }
    if (!same)
        m_memo.m_view->Document().Load(std::move(document.text));
    return document.form;
}

// Straight from the buffer's pieces: in Windows-1251 with CR LF the text is
// never copied whole.
void MemoLines::SaveToFile(const QString& fileName, cyrillic::DocumentForm form) const
{
    files::WriteDocument(fileName, m_memo.m_view->Document().Buffer().Pieces(), form);
}

// ---- the control --------------------------------------------------------

Memo::Memo(QWidget* parent) : QWidget(parent), m_view(new TextView(this))
{
    m_font = m_view->font();
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(m_view);
    setFocusProxy(m_view);
    setAttribute(Qt::WA_InputMethodEnabled);

    connect(m_view, &TextView::textChanged, this, &Memo::changed);
    connect(m_view, &TextView::caretMoved, this, &Memo::caretMoved);
    connect(m_view, &TextView::selectionChanged, this, &Memo::selectionChanged);
}

Memo::~Memo() = default;

std::string Memo::Text() const
{
    const engine::TextBuffer& buffer = m_view->Document().Buffer();
    return buffer.Copy(0, buffer.Size());
}

void Memo::SetText(std::string_view text)
{
    const engine::BreakCount breaks = engine::CountBreaks(text);
    if (!m_view->Document().FitsHeldSize(text.size() + breaks.missing))
        throw files::Error(files::CapacityMessage());
    // A converted text follows the line break rule already: no copy of it.
    std::string normalized;
    if (breaks.missing != 0) {
        normalized = engine::NormalizeBreaks(text);
        text = normalized;
    }
    if (m_view->Document().ReplaceAll(text))
        m_view->EnsureCaretVisible();
}

void Memo::TransformText(const std::function<void(char*, size_t)>& transform)
{
    m_view->Document().TransformInPlace(transform);
}

void Memo::ConvertText(const std::function<std::string(std::string_view)>& convert)
{
    engine::Editor& document = m_view->Document();
    const std::string_view held = document.ContiguousText();
    PutWholeText(ReadyWholeText(held, convert(held)));
}

engine::WholeText Memo::ReadyWholeText(std::string_view held, std::string text, size_t breaks)
{
    if (breaks != engine::WholeText::kUncounted) {
        if (text.size() > size_t(MaxTextBytes))
            throw files::Error(files::CapacityMessage());
        return engine::WholeText(held, std::move(text), breaks);
    }
    const size_t counted = normalizeWithin(text);
    return ReadyWholeText(held, std::move(text), counted);
}

// Puts a whole new text under the line break rule, counting its breaks
// once; a text that would not fit is refused before the breaks grow it,
// which could double it.
size_t Memo::normalizeWithin(std::string& text)
{
    const engine::BreakCount breaks = engine::CountBreaks(text);
    if (text.size() + breaks.missing > size_t(MaxTextBytes))
        throw files::Error(files::CapacityMessage());
    engine::NormalizeBreaksInPlace(text, breaks, 0);
    return breaks.breaks;
}

void Memo::PutWholeText(engine::WholeText&& text)
{
    if (m_view->Document().ReplaceAll(std::move(text)))
        m_view->EnsureCaretVisible();
}

void Memo::ReadText(const std::function<void(std::string_view)>& read) const
{
    read(m_view->Document().ContiguousText());
}

std::string_view Memo::HeldText()
{
    return m_view->Document().ContiguousText();
}

bool Memo::HeldWhole() const
{
    return m_view->Document().Buffer().PieceCount() <= 1;
}

void Memo::TakeJoined(engine::TextBuffer&& joined)
{
    m_view->Document().TakeJoined(std::move(joined));
}

void Memo::ReadPieces(const std::function<void(std::string_view piece)>& read) const
{
    const engine::TextBuffer& buffer = m_view->Document().Buffer();
    buffer.ForEachPiece(0, buffer.Size(), [&read](std::string_view piece) {
        read(piece);
        return true;
    });
}

void Memo::Clear()
{
    m_view->Document().Load(std::string());
}

size_t Memo::TextLength() const
{
    return m_view->Document().Size();
}

std::string Memo::TextAt(size_t pos, size_t length) const
{
    return m_view->Document().Buffer().Copy(pos, length);
}

std::shared_ptr<const engine::TextBuffer> Memo::Snapshot() const
{
    return std::make_shared<const engine::TextBuffer>(m_view->Document().Buffer().Snapshot());
}

// The observer is told before the view repaints, so that what it keeps
// never lags behind what is shown.
void Memo::SetEditObserver(EditObserver observer)
{
    engine::Editor& document = m_view->Document();
    const bool first = !m_observer;
    m_observer = std::move(observer);
    if (!first)
        return;
    document.onReplaced = [this, &document, view = std::move(document.onReplaced)](size_t pos, size_t removed,
                                                                                   size_t inserted) {
        if (m_observer)
            m_observer(pos, removed, inserted);
        if (view)
            view(pos, removed, inserted);
    };
}

std::string Memo::SelText() const
{
    return m_view->Document().SelectedText();
}

void Memo::SetSelText(std::string_view text)
{
    if (!m_view->Document().FitsInPlaceOfSelection(text))
        throw files::Error(files::CapacityMessage());
    m_view->Document().ReplaceSelection(text, engine::EditKind::Other);
    m_view->EnsureCaretVisible();
}

void Memo::TypeCharacter(unsigned char code)
{
    m_view->InsertTyped(std::string(1, char(code)));
}

int Memo::SelStart() const
{
    return int(m_view->Document().SelStart());
}

int Memo::SelLength() const
{
    const engine::Editor& document = m_view->Document();
    return int(document.SelEnd() - document.SelStart());
}

void Memo::SetSelStart(int start)
{
    engine::Editor& document = m_view->Document();
    const size_t at = clampedOffset(start, document.Size());
    document.Select(at, at);
    m_view->EnsureCaretVisible();
}

void Memo::SetSelLength(int length)
{
    engine::Editor& document = m_view->Document();
    const size_t start = document.SelStart();
    // In 64 bits: a start near the top of int plus a length must not wrap.
    document.Select(start, clampedOffset(int64_t(start) + length, document.Size()));
    m_view->EnsureCaretVisible();
}

void Memo::SelectAll()
{
    engine::Editor& document = m_view->Document();
    document.Select(0, document.Size());
}

void Memo::CutToClipboard() { m_view->Cut(); }
void Memo::CopyToClipboard() { m_view->Copy(); }
void Memo::PasteFromClipboard() { m_view->Paste(); }

void Memo::Undo()
{
    m_view->Document().Undo();
    m_view->EnsureCaretVisible();
}

void Memo::Redo()
{
    m_view->Document().Redo();
    m_view->EnsureCaretVisible();
}

bool Memo::Modified() const { return m_view->Document().Modified(); }
void Memo::SetModified(bool modified) { m_view->Document().SetModified(modified); }
uint64_t Memo::TextState() const { return m_view->Document().TextState(); }
void Memo::EndTypingRun() { m_view->Document().EndTypingRun(); }

QPoint Memo::CaretPos() const
{
    const engine::Editor& document = m_view->Document();
    const size_t end = document.SelEnd();
    const size_t line = document.Buffer().LineOf(end);
    return QPoint(int(end - document.Buffer().LineStart(line)), int(line));
}

bool Memo::WordWrap() const { return m_view->WordWrap(); }
void Memo::SetWordWrap(bool wrap) { m_view->SetWordWrap(wrap); }
QFont Memo::Font() const { return m_font; }

void Memo::SetFont(const QFont& font)
{
    m_font = font;
    showZoomedFont();
}

namespace {

// Zoom in percent of the font's own size, in the steps desktop programs use.
constexpr int kZoomSteps[] = {30, 50, 67, 80, 90, 100, 110, 125, 150, 175, 200, 250, 300, 400, 500};
constexpr int kUnzoomed = 5; // the index of 100 %

QFont zoomed(const QFont& font, int percent)
{
    QFont out = font;
    if (font.pixelSize() > 0)
        out.setPixelSize(std::max(1, (font.pixelSize() * percent + 50) / 100));
    else if (font.pointSizeF() > 0)
        out.setPointSizeF(std::max(1.0, font.pointSizeF() * percent / 100));
    return out;
}

} // namespace

int Memo::ZoomPercent() const { return kZoomSteps[kUnzoomed + m_zoomStep]; }
void Memo::ZoomIn() { zoomBy(1); }
void Memo::ZoomOut() { zoomBy(-1); }
void Memo::ResetZoom() { zoomBy(-m_zoomStep); }

void Memo::zoomBy(int steps)
{
    const int lowest = -kUnzoomed;
    const int highest = int(std::size(kZoomSteps)) - 1 - kUnzoomed;
    const int step = std::clamp(m_zoomStep + steps, lowest, highest);
    if (step == m_zoomStep)
        return;
    m_zoomStep = step;
    showZoomedFont();
}

// Rows change height: the caret's line is brought back into view.
void Memo::showZoomedFont()
{
    // Tab stops scale with the text, so that columns stay columns.
    m_view->m_tabStop = TextLayout::kTabStop * ZoomPercent() / 100;
    m_view->setFont(zoomed(m_font, ZoomPercent()));
    m_view->EnsureCaretVisible();
    emit zoomChanged(ZoomPercent());
}

int Memo::LineCount() const
{
    return int(m_view->Document().Buffer().LineCount());
}

// The line index gives the line's start directly.
void Memo::GoToLine(int line)
{
    engine::Editor& document = m_view->Document();
    const size_t index = std::min(size_t(std::max(0, line)), document.Buffer().LineCount() - 1);
    const size_t start = document.Buffer().LineStart(index);
    document.Select(start, start);
    m_view->EnsureCaretVisible();
}

bool Memo::CanUndo() const { return m_view->Document().CanUndo(); }
void Memo::DropRedo() { m_view->Document().DropRedo(); }
bool Memo::CanRedo() const { return m_view->Document().CanRedo(); }

void Memo::SetPopupMenu(QMenu* menu)
{
    m_popup = menu;
}

void Memo::SetSpellChecker(spelling::SpellChecker* checker) { m_view->SetSpellChecker(checker); }
void Memo::SetSpellChecking(bool on) { m_view->SetSpellChecking(on); }
bool Memo::SpellChecking() const { return m_view->SpellChecking(); }

void Memo::SetReservedKeys(const QList<QKeySequence>& keys) { m_reserved = keys; }

bool Memo::isReserved(const QKeyEvent* event) const
{
    const QKeySequence pressed(QKeyCombination(event->modifiers() & ~Qt::KeypadModifier,
                                               Qt::Key(event->key())));
    for (const QKeySequence& key : m_reserved)
        if (key.matches(pressed) == QKeySequence::ExactMatch)
            return true;
    return false;
}

// Typed characters pass the key-press notification one 8-bit code at a time;
// what the handler leaves is what goes in.
std::string Memo::typed(const QString& text)
{
    std::string out;
    out.reserve(size_t(text.size()));
    m_lacked.clear();
    for (qsizetype i = 0; i < text.size(); ++i) {
        const QChar c = text[i];
        qsizetype length = 1;
        // A character beyond the BMP comes as two halves but is one key.
        if (c.isHighSurrogate() && i + 1 < text.size() && text[i + 1].isLowSurrogate())
            length = 2;
        unsigned char code = Win1251::inputCode(c);
        emit keyPress(code, c);
        if (code != 0)
            out.push_back(char(code));
        // What the handler made '?' of a character that is no '?'.
        if (code == '?' && c != QLatin1Char('?'))
            m_lacked.append(text.mid(i, length));
        i += length - 1;
    }
    return out;
}

// Events sent to the control itself go to the view underneath; what the
// view leaves unhandled comes back here and goes on to the parent.
void Memo::forward(QEvent* event)
{
    if (m_forwarding) {
        event->ignore();
        return;
    }
    m_forwarding = true;
    QCoreApplication::sendEvent(m_view, event);
    m_forwarding = false;
}

bool Memo::event(QEvent* event)
{
    switch (event->type()) {
    case QEvent::KeyPress: // before Tab could move the focus
    case QEvent::KeyRelease:
    case QEvent::InputMethod:
        forward(event);
        return true;
    default:
        return QWidget::event(event);
    }
}

QVariant Memo::inputMethodQuery(Qt::InputMethodQuery query) const
{
    const QVariant answer = m_view->inputMethodQuery(query);
    if (query == Qt::ImCursorRectangle)
        return answer.toRectF().translated(m_view->pos());
    return answer;
}

} // namespace editor
