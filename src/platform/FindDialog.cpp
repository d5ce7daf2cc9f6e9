#include "FindDialog.h"

#include "editor/Win1251.h"

#include <QCheckBox>
#include <QCoreApplication>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QInputMethodEvent>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>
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

FindDialog::FindDialog(QWidget* parent) : QDialog(parent)
{
    setObjectName(QStringLiteral("FindDialog"));
    setWindowTitle(tr("Find"));
    setModal(false);

    auto* label = new QLabel(tr("Fi&nd what:"), this);
    m_findEdit = new QLineEdit(this);
    m_findEdit->setObjectName(QStringLiteral("FindWhat"));
    m_findEdit->setValidator(new SearchLineValidator(m_findEdit));
    m_findEdit->setMinimumWidth(220);
    label->setBuddy(m_findEdit);
    m_findEdit->installEventFilter(this);

    m_matchCase = new QCheckBox(tr("Match &case"), this);
    m_matchCase->setObjectName(QStringLiteral("MatchCase"));
    m_wholeWord = new QCheckBox(tr("Match &whole word only"), this);
    m_wholeWord->setObjectName(QStringLiteral("WholeWord"));

    m_findButton = new QPushButton(tr("&Find Next"), this);
    m_findButton->setObjectName(QStringLiteral("FindNext"));
    m_findButton->setDefault(true);
    auto* cancelButton = new QPushButton(tr("Cancel"), this);
    cancelButton->setObjectName(QStringLiteral("Cancel"));

    auto* fields = new QGridLayout;
    fields->addWidget(label, 0, 0);
    fields->addWidget(m_findEdit, 0, 1);
    auto* options = new QVBoxLayout;
    options->addWidget(m_wholeWord);
    options->addWidget(m_matchCase);
    options->addStretch();
    fields->addLayout(options, 1, 0, 1, 2);

    auto* buttons = new QVBoxLayout;
    buttons->addWidget(m_findButton);
    buttons->addWidget(cancelButton);
    buttons->addStretch();

    auto* layout = new QHBoxLayout(this);
    layout->addLayout(fields, 1);
    layout->addLayout(buttons);
    layout->setSizeConstraint(QLayout::SetFixedSize);

    connect(m_findEdit, &QLineEdit::textChanged, this, &FindDialog::updateFindButton);
    connect(m_findButton, &QPushButton::clicked, this, &FindDialog::findNext);
    connect(cancelButton, &QPushButton::clicked, this, &FindDialog::reject);
    updateFindButton();
}

QString FindDialog::FindText() const { return m_findEdit->text(); }

void FindDialog::SetFindText(const QString& text)
{
    m_findEdit->setText(searchLine(text));
}

void FindDialog::SetKeyMapper(KeyMapper mapper)
{
    m_keyMapper = std::move(mapper);
}

bool FindDialog::MatchCase() const { return m_matchCase->isChecked(); }
void FindDialog::SetMatchCase(bool on) { m_matchCase->setChecked(on); }
bool FindDialog::WholeWord() const { return m_wholeWord->isChecked(); }
void FindDialog::SetWholeWord(bool on) { m_wholeWord->setChecked(on); }

void FindDialog::Execute()
{
    show();
    raise();
    activateWindow();
    m_findEdit->selectAll();
    m_findEdit->setFocus();
}

// There is nothing to look for in an empty text.
void FindDialog::updateFindButton()
{
    m_findButton->setEnabled(!m_findEdit->text().isEmpty());
}

// Typed text goes through the key mapper before the field sees it: the
// event is sent again with the mapped text, so the field handles it exactly
// as a key or commit of its own.
bool FindDialog::eventFilter(QObject* watched, QEvent* event)
{
    if (watched == m_findEdit && m_keyMapper && !m_retyping) {
        if (event->type() == QEvent::KeyPress)
            return retype(static_cast<QKeyEvent*>(event));
        if (event->type() == QEvent::InputMethod)
            return recommit(static_cast<QInputMethodEvent*>(event));
    }
    return QDialog::eventFilter(watched, event);
}

// The typed text one 8-bit code at a time through the mapper, as the
// editor's typing goes.
QString FindDialog::mapped(const QString& typed) const
{
    QString out;
    out.reserve(typed.size());
    for (qsizetype i = 0; i < typed.size(); ++i) {
        const QChar c = typed[i];
        // A character beyond the BMP comes as two halves but is one key.
        if (c.isHighSurrogate() && i + 1 < typed.size() && typed[i + 1].isLowSurrogate())
            ++i;
        const unsigned char code = m_keyMapper(editor::Win1251::inputCode(c));
        if (code != 0)
            out += editor::Win1251::toChar(code);
    }
    return out;
}

bool FindDialog::retype(QKeyEvent* event)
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
    QCoreApplication::sendEvent(m_findEdit, &again);
    m_retyping = false;
    event->setAccepted(again.isAccepted());
    return true;
}

bool FindDialog::recommit(QInputMethodEvent* event)
{
    if (event->commitString().isEmpty())
        return false;
    const QString text = mapped(event->commitString());
    if (text == event->commitString())
        return false;
    QInputMethodEvent again(event->preeditString(), event->attributes());
    again.setCommitString(text, event->replacementStart(), event->replacementLength());
    m_retyping = true;
    QCoreApplication::sendEvent(m_findEdit, &again);
    m_retyping = false;
    event->setAccepted(again.isAccepted());
    return true;
}

} // namespace platform
