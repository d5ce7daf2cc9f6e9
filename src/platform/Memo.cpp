#include "Memo.h"

#include "Application.h"
#include "DocumentFile.h"
#include "Error.h"
#include "Win1251.h"

#include <QAbstractTextDocumentLayout>
#include <QApplication>
#include <QInputMethodEvent>
#include <QKeyEvent>
#include <QMenu>
#include <QMimeData>
#include <QPainter>
#include <QPlainTextEdit>
#include <QPrinter>
#include <QScrollBar>
#include <QTextBlock>
#include <QTextDocument>
#include <QVBoxLayout>

#include <memory>

namespace platform {

namespace {

const QString kCapacityError = QStringLiteral("Text exceeds memo capacity");

// Document bytes -> editor text: CR LF, lone CR and lone LF each become one
// line break; every other byte becomes its Windows-1251 character.
QString documentText(std::string_view bytes)
{
    QString out(static_cast<qsizetype>(bytes.size()), Qt::Uninitialized);
    QChar* dst = out.data();
    const size_t n = bytes.size();
    for (size_t i = 0; i < n; ++i) {
        const auto b = static_cast<unsigned char>(bytes[i]);
        if (b == '\r') {
            if (i + 1 < n && bytes[i + 1] == '\n')
                ++i;
            *dst++ = QLatin1Char('\n');
        } else {
            *dst++ = Win1251::toChar(b);
        }
    }
    out.truncate(dst - out.constData());
    return out;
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

} // namespace

// The toolkit widget underneath. It turns typed characters into 8-bit codes
// for the key-press notification and keeps out anything Windows-1251 cannot
// hold.
class MemoView : public QPlainTextEdit {
public:
    explicit MemoView(Memo* memo) : QPlainTextEdit(memo), m_memo(memo) {}

protected:
    bool event(QEvent* e) override
    {
        // Let the window's shortcuts win over the editor's own keys.
        if (e->type() == QEvent::ShortcutOverride && m_memo->isReserved(static_cast<QKeyEvent*>(e))) {
            e->ignore();
            return true;
        }
        return QPlainTextEdit::event(e);
    }

    void keyPressEvent(QKeyEvent* e) override
    {
        emit m_memo->keyDown(e->key(), e->modifiers());
        if (m_memo->isReserved(e)) {
            e->accept();
            return;
        }
        if (isRedo(e)) {
            redo();
            e->accept();
            return;
        }
        if (isAltChord(e)) {
            e->ignore();
            return;
        }
        if (isTypedText(e)) {
            insertTyped(m_memo->typed(e->text()));
            e->accept();
            return;
        }
        const QString text = e->text();
        if (text.size() == 1 && text.front().unicode() < 0x20) {
            controlKey(e, static_cast<unsigned char>(text.front().unicode()));
            return;
        }
        QPlainTextEdit::keyPressEvent(e);
    }

    void inputMethodEvent(QInputMethodEvent* e) override
    {
        if (e->commitString().isEmpty()) {
            QPlainTextEdit::inputMethodEvent(e);
            return;
        }
        QInputMethodEvent mapped(e->preeditString(), e->attributes());
        mapped.setCommitString(m_memo->typed(e->commitString()), e->replacementStart(),
                               e->replacementLength());
        QPlainTextEdit::inputMethodEvent(&mapped);
        e->setAccepted(mapped.isAccepted());
    }

    void insertFromMimeData(const QMimeData* source) override
    {
        if (!source || !source->hasText())
            return;
        const QString text = Win1251::representable(source->text());
        if (m_memo->byteLength() + 2 * text.size() > Memo::MaxTextBytes) {
            Application::ShowException(kCapacityError);
            return;
        }
        insertTyped(text);
    }

    QMimeData* createMimeDataFromSelection() const override
    {
        // Plain text export would turn no-break spaces into spaces.
        QString text = textCursor().selectedText();
        text.replace(QChar::ParagraphSeparator, QLatin1Char('\n'));
        auto* data = new QMimeData;
        data->setText(text);
        return data;
    }

private:
    void insertTyped(const QString& text)
    {
        if (text.isEmpty())
            return;
        QTextCursor cursor = textCursor();
        cursor.insertText(text);
        setTextCursor(cursor);
        ensureCursorVisible();
    }

    // Enter, Tab, Backspace, Escape and Ctrl with a letter: the handler sees
    // the code; left alone, the key keeps its editing effect.
    void controlKey(QKeyEvent* e, unsigned char code)
    {
        const unsigned char original = code;
        emit m_memo->keyPress(code);
        if (code == 0) {
            e->accept();
        } else if (code != original) {
            insertTyped(QString(Win1251::toChar(code)));
            e->accept();
        } else if (isEnter(e)) {
            // Shift+Enter would insert a line separator, which is no byte.
            QKeyEvent plain(e->type(), e->key(), e->modifiers() & ~Qt::ShiftModifier, e->text(),
                            e->isAutoRepeat(), e->count());
            QPlainTextEdit::keyPressEvent(&plain);
            e->setAccepted(plain.isAccepted());
        } else {
            QPlainTextEdit::keyPressEvent(e);
        }
    }

    Memo* m_memo;
};

// ---- document files -----------------------------------------------------

void MemoLines::LoadFromFile(const QString& fileName)
{
    m_memo.loadBytes(ReadDocumentFile(fileName, Memo::MaxTextBytes));
}

void MemoLines::SaveToFile(const QString& fileName) const
{
    const std::string bytes = m_memo.Text();
    WriteDocumentFile(fileName, bytes);
}

// ---- the control --------------------------------------------------------

Memo::Memo(QWidget* parent) : QWidget(parent), m_view(new MemoView(this))
{
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(m_view);
    setFocusProxy(m_view);
    setAttribute(Qt::WA_InputMethodEnabled);
    m_view->setTabChangesFocus(false);
    m_view->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
    SetWordWrap(false);

    connect(m_view, &QPlainTextEdit::textChanged, this, &Memo::changed);
    connect(m_view, &QPlainTextEdit::cursorPositionChanged, this, &Memo::caretMoved);
    connect(m_view, &QPlainTextEdit::selectionChanged, this, &Memo::selectionChanged);
}

Memo::~Memo() = default;

std::string Memo::Text() const
{
    return Win1251::fromUnicode(m_view->document()->toRawText());
}

void Memo::SetText(std::string_view text)
{
    if (static_cast<qint64>(text.size()) > MaxTextBytes)
        throw Error(kCapacityError);
    if (holdsText(text))
        return;
    const int caret = m_view->textCursor().position();
    QTextCursor all(m_view->document());
    all.beginEditBlock();
    all.select(QTextCursor::Document);
    all.insertText(Win1251::toUnicode(text));
    all.endEditBlock();
    QTextCursor cursor = m_view->textCursor();
    cursor.setPosition(qMin(caret, m_view->document()->characterCount() - 1));
    m_view->setTextCursor(cursor);
}

void Memo::Clear()
{
    m_view->setPlainText(QString());
}

void Memo::loadBytes(std::string_view bytes)
{
    const QString text = documentText(bytes);
    const QTextDocument* doc = m_view->document();
    if (doc->characterCount() - 1 == text.size()) {
        QString current = doc->toRawText();
        current.replace(QChar::ParagraphSeparator, QLatin1Char('\n'));
        if (current == text)
            return;
    }
    m_view->setPlainText(text);
}

qint64 Memo::byteLength() const
{
    const QTextDocument* doc = m_view->document();
    return qint64(doc->characterCount() - 1) + (doc->blockCount() - 1);
}

// Compares block by block, so that no copy of the whole text is made.
bool Memo::holdsText(std::string_view bytes) const
{
    if (byteLength() != static_cast<qint64>(bytes.size()))
        return false;
    size_t at = 0;
    const QTextDocument* doc = m_view->document();
    for (QTextBlock block = doc->begin(); block.isValid(); block = block.next()) {
        if (block != doc->begin()) {
            if (bytes.substr(at, 2) != "\r\n")
                return false;
            at += 2;
        }
        const QString line = block.text();
        for (const QChar c : line) {
            if (Win1251::toByte(c) != static_cast<unsigned char>(bytes[at++]))
                return false;
        }
    }
    return true;
}

std::string Memo::SelText() const
{
    return Win1251::fromUnicode(m_view->textCursor().selectedText());
}

void Memo::SetSelText(std::string_view text)
{
    if (byteLength() + static_cast<qint64>(text.size()) > MaxTextBytes)
        throw Error(kCapacityError);
    QTextCursor cursor = m_view->textCursor();
    cursor.insertText(Win1251::toUnicode(text));
    m_view->setTextCursor(cursor);
}

namespace {
// Byte offset in Text() of a document position: each earlier line break is
// two bytes there but one position in the document.
int bytesBefore(const QTextDocument* doc, int position)
{
    return position + doc->findBlock(position).blockNumber();
}

int positionOfByte(const QTextDocument* doc, int offset)
{
    int lo = 0;
    int hi = doc->blockCount() - 1;
    while (lo < hi) { // last block whose first byte is at or before offset
        const int mid = (lo + hi + 1) / 2;
        if (doc->findBlockByNumber(mid).position() + mid <= offset)
            lo = mid;
        else
            hi = mid - 1;
    }
    const QTextBlock block = doc->findBlockByNumber(lo);
    const int inBlock = qBound(0, offset - (block.position() + lo), block.length() - 1);
    return block.position() + inBlock;
}
} // namespace

int Memo::SelStart() const
{
    return bytesBefore(m_view->document(), m_view->textCursor().selectionStart());
}

int Memo::SelLength() const
{
    const QTextCursor cursor = m_view->textCursor();
    const QTextDocument* doc = m_view->document();
    return bytesBefore(doc, cursor.selectionEnd()) - bytesBefore(doc, cursor.selectionStart());
}

void Memo::SetSelStart(int start)
{
    QTextCursor cursor = m_view->textCursor();
    cursor.setPosition(positionOfByte(m_view->document(), start));
    m_view->setTextCursor(cursor);
}

void Memo::SetSelLength(int length)
{
    QTextCursor cursor = m_view->textCursor();
    const int start = cursor.selectionStart();
    const int end = positionOfByte(m_view->document(), bytesBefore(m_view->document(), start) + length);
    cursor.setPosition(start);
    cursor.setPosition(end, QTextCursor::KeepAnchor);
    m_view->setTextCursor(cursor);
}

void Memo::SelectAll() { m_view->selectAll(); }
void Memo::CutToClipboard() { m_view->cut(); }
void Memo::CopyToClipboard() { m_view->copy(); }
void Memo::PasteFromClipboard() { m_view->paste(); }
void Memo::Undo() { m_view->undo(); }
void Memo::Redo() { m_view->redo(); }

bool Memo::Modified() const { return m_view->document()->isModified(); }
void Memo::SetModified(bool modified) { m_view->document()->setModified(modified); }

QPoint Memo::CaretPos() const
{
    const int end = m_view->textCursor().selectionEnd();
    const QTextBlock block = m_view->document()->findBlock(end);
    return QPoint(end - block.position(), block.blockNumber());
}

bool Memo::WordWrap() const
{
    return m_view->lineWrapMode() != QPlainTextEdit::NoWrap;
}

void Memo::SetWordWrap(bool wrap)
{
    m_view->setLineWrapMode(wrap ? QPlainTextEdit::WidgetWidth : QPlainTextEdit::NoWrap);
    m_view->setHorizontalScrollBarPolicy(wrap ? Qt::ScrollBarAsNeeded : Qt::ScrollBarAlwaysOn);
}

QFont Memo::Font() const { return m_view->font(); }
void Memo::SetFont(const QFont& font) { m_view->setFont(font); }

// ---- searching and printing ---------------------------------------------

namespace {

// A long search or print shows the wait cursor.
class WaitCursor {
public:
    WaitCursor() { QApplication::setOverrideCursor(Qt::WaitCursor); }
    ~WaitCursor() { QApplication::restoreOverrideCursor(); }
    WaitCursor(const WaitCursor&) = delete;
    WaitCursor& operator=(const WaitCursor&) = delete;
};

QString printFailure(const QPrinter& printer)
{
    if (!printer.outputFileName().isEmpty())
        return QStringLiteral("Cannot create file %1").arg(printer.outputFileName());
    return QStringLiteral("Cannot print on %1").arg(printer.printerName());
}

} // namespace

bool Memo::FindNext(std::string_view pattern, bool matchCase, bool wholeWord)
{
    // A match never spans lines: each line is searched on its own.
    if (pattern.empty() || pattern.find_first_of("\r\n") != std::string_view::npos)
        return false;
    QTextDocument::FindFlags flags;
    if (matchCase)
        flags |= QTextDocument::FindCaseSensitively;
    if (wholeWord)
        flags |= QTextDocument::FindWholeWords;
    QTextCursor found;
    {
        const WaitCursor wait;
        // The document's search takes a no-break space for a space.
        const QString text = Win1251::toUnicode(pattern).replace(QChar::Nbsp, QLatin1Char(' '));
        found = m_view->document()->find(text, m_view->textCursor(), flags);
    }
    if (found.isNull())
        return false;
    m_view->setTextCursor(found);
    m_view->ensureCursorVisible();
    return true;
}

// The text is laid out as on the screen, in a page-sized column, and drawn
// scaled up to the printer's resolution.
void Memo::Print(QPrinter* printer) const
{
    const WaitCursor wait;
    QPainter painter;
    if (!painter.begin(printer))
        throw Error(printFailure(*printer));

    const std::unique_ptr<QTextDocument> pages(m_view->document()->clone());
    pages->setUndoRedoEnabled(false);
    pages->setUseDesignMetrics(true);
    pages->setDocumentMargin(0);
    pages->setDefaultFont(m_view->font());
    QTextOption option = m_view->document()->defaultTextOption();
    option.setWrapMode(QTextOption::WrapAtWordBoundaryOrAnywhere);
    pages->setDefaultTextOption(option);
    pages->documentLayout()->setPaintDevice(m_view);

    const qreal scaleX = qreal(printer->logicalDpiX()) / m_view->logicalDpiX();
    const qreal scaleY = qreal(printer->logicalDpiY()) / m_view->logicalDpiY();
    const QSizeF page(printer->width() / scaleX, printer->height() / scaleY);
    pages->setPageSize(page);
    painter.scale(scaleX, scaleY);

    QAbstractTextDocumentLayout::PaintContext context;
    context.palette.setColor(QPalette::Text, Qt::black);
    const QPageRanges ranges = printer->pageRanges();
    bool first = true;
    for (int number = 1; number <= pages->pageCount(); ++number) {
        if (!ranges.isEmpty() && !ranges.contains(number))
            continue;
        if (!first)
            printer->newPage();
        first = false;
        const QRectF area(QPointF(0, (number - 1) * page.height()), page);
        painter.save();
        painter.translate(0, -area.top());
        painter.setClipRect(area);
        // Lines touching the page's edges belong to the neighbouring pages:
        // drawn here they would be hidden but still be part of the page's text.
        context.clip = area.adjusted(0, 1, 0, -1);
        pages->documentLayout()->draw(&painter, context);
        painter.restore();
    }
}

void Memo::SetPopupMenu(QMenu* menu)
{
    m_popup = menu;
    m_view->setContextMenuPolicy(Qt::CustomContextMenu);
    connect(m_view, &QWidget::customContextMenuRequested, this, [this](const QPoint& pos) {
        if (m_popup)
            m_popup->popup(m_view->viewport()->mapToGlobal(pos));
    });
}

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
QString Memo::typed(const QString& text)
{
    QString out;
    out.reserve(text.size());
    for (const QChar c : text) {
        unsigned char code = Win1251::inputCode(c);
        emit keyPress(code);
        if (code != 0)
            out.append(Win1251::toChar(code));
    }
    return out;
}

// Events sent to the control itself go to the widget underneath; what that
// widget leaves unhandled comes back here and goes on to the parent.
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
    return m_view->inputMethodQuery(query);
}

} // namespace platform
