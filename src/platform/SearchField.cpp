#include "SearchField.h"

#include "editor/Win1251.h"

#include <QCoreApplication>
#include <QHBoxLayout>
#include <QInputMethodEvent>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QValidator>

namespace platform {

namespace {

// The first line of a text, with every character the editor's text cannot
// hold turned into '?' the way a paste into the editor does.
QString searchLine(const QString& text)
{
    QString line = editor::Win1251::representable(text);
    for (qsizetype i = 0; i < line.size(); ++i)
        if (line.at(i) == QLatin1Char('\n') || line.at(i) == QLatin1Char('\r'))
            return line.left(i);
    return line;
}

class SearchLineValidator : public QValidator {
public:
    using QValidator::QValidator;
    State validate(QString& input, int& position) const override
    {
        input = searchLine(input);
        position = qMin(position, int(input.size()));
        return Acceptable;
    }
};

// A key that types text into the field, as opposed to a command chord
// (Ctrl with a key, Alt with a dialog's access key) or an editing key.
bool isTypedText(const QKeyEvent* e)
{
    const QString text = e->text();
    if (text.isEmpty())
        return false;
    const Qt::KeyboardModifiers mods = e->modifiers() & ~Qt::KeypadModifier;
    if (mods.testFlag(Qt::ControlModifier))
        return mods.testFlag(Qt::AltModifier); // AltGr on some keyboards
    if (mods.testFlag(Qt::AltModifier))
        return false;
    const QChar first = text.front();
    return first.unicode() >= 0x20 && first.unicode() != 0x7F && first.category() != QChar::Other_Control;
}

} // namespace

// ---- command keys -------------------------------------------------------

void CommandKeys::Watch(QWidget* widget)
{
    widget->installEventFilter(this);
}

// A shortcut override left unaccepted lets the shortcut run; the field
// never sees the key.
bool CommandKeys::eventFilter(QObject* watched, QEvent* event)
{
    if (event->type() == QEvent::ShortcutOverride) {
        const auto* key = static_cast<QKeyEvent*>(event);
        const QKeySequence pressed(QKeyCombination(key->modifiers() & ~Qt::KeypadModifier, Qt::Key(key->key())));
        for (const QKeySequence& command : m_keys) {
            if (command.matches(pressed) == QKeySequence::ExactMatch) {
                event->ignore();
                return true;
            }
        }
    }
    return QObject::eventFilter(watched, event);
}

// ---- the field ----------------------------------------------------------

SearchField::SearchField(const QString& objectName, QWidget* parent) : QWidget(parent)
{
    m_edit = new QLineEdit(this);
    m_edit->setObjectName(objectName);
    m_edit->setValidator(new SearchLineValidator(m_edit));
    m_edit->setMinimumWidth(220);
    m_edit->installEventFilter(this);
    setFocusProxy(m_edit);

    m_language = new QLabel(this);
    m_language->setObjectName(QStringLiteral("LanguageMark"));
    m_language->setFrameStyle(QFrame::Panel | QFrame::Sunken);
    m_language->setAlignment(Qt::AlignCenter);
    m_language->setMinimumWidth(m_language->fontMetrics().horizontalAdvance(QStringLiteral("RUS")) + 8);
    m_language->setToolTip(tr("The language typing gives: Ctrl+R Russian, Ctrl+E English"));

    auto* layout = new QHBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(4);
    layout->addWidget(m_edit, 1);
    layout->addWidget(m_language);

    connect(m_edit, &QLineEdit::textChanged, this, &SearchField::textChanged);
}

QString SearchField::Text() const { return m_edit->text(); }

void SearchField::SetText(const QString& text)
{
    const QString line = searchLine(text);
    if (line != m_edit->text())
        m_edit->setText(line);
}

void SearchField::SetLanguage(const QString& mark) { m_language->setText(mark); }
QString SearchField::Language() const { return m_language->text(); }

// Typed text goes through the key mapper before the field sees it: the
// event is sent again with the mapped text, so the field handles it exactly
// as a key or commit of its own.
bool SearchField::eventFilter(QObject* watched, QEvent* event)
{
    if (watched == m_edit && m_keyMapper && !m_retyping) {
        if (event->type() == QEvent::KeyPress)
            return retype(static_cast<QKeyEvent*>(event));
        if (event->type() == QEvent::InputMethod)
            return recommit(static_cast<QInputMethodEvent*>(event));
    }
    return QWidget::eventFilter(watched, event);
}

// The typed text one 8-bit code at a time through the mapper, as the
// editor's typing goes.
QString SearchField::mapped(const QString& typed) const
{
    QString out;
    out.reserve(typed.size());
    for (qsizetype i = 0; i < typed.size(); ++i) {
        const QChar c = typed[i];
        // A character beyond the BMP comes as two halves but is one key.
        if (c.isHighSurrogate() && i + 1 < typed.size() && typed[i + 1].isLowSurrogate())
            ++i;
        const unsigned char code = m_keyMapper(editor::Win1251::inputCode(c), c);
        if (code != 0)
            out += editor::Win1251::toChar(code);
    }
    return out;
}

bool SearchField::retype(QKeyEvent* event)
{
    if (!isTypedText(event))
        return false;
    const QString text = mapped(event->text());
    if (text == event->text())
        return false;
    QKeyEvent again(event->type(), event->key(), event->modifiers(), event->nativeScanCode(),
                    event->nativeVirtualKey(), event->nativeModifiers(), text, event->isAutoRepeat(),
                    quint16(event->count()), event->device());
    m_retyping = true;
    QCoreApplication::sendEvent(m_edit, &again);
    m_retyping = false;
    event->setAccepted(again.isAccepted());
    return true;
}

bool SearchField::recommit(QInputMethodEvent* event)
{
    if (event->commitString().isEmpty())
        return false;
    const QString text = mapped(event->commitString());
    if (text == event->commitString())
        return false;
    QInputMethodEvent again(event->preeditString(), event->attributes());
    again.setCommitString(text, event->replacementStart(), event->replacementLength());
    m_retyping = true;
    QCoreApplication::sendEvent(m_edit, &again);
    m_retyping = false;
    event->setAccepted(again.isAccepted());
    return true;
}

} // namespace platform
