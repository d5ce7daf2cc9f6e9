// The main window: the keyboard hint panel.

#include "MainUnit.h"

#include "editor/Memo.h"
#include "editor/Win1251.h"
#include "text/cyrillic.h"

#include <QAction>
#include <QFrame>
#include <QLabel>
#include <QMouseEvent>

#include <functional>

namespace {

// A letter of the hint panel that types itself when clicked: the way to
// the letters the phonetic keys cannot reach.
class HintLetter : public QLabel {
public:
    using Click = std::function<void(Qt::KeyboardModifiers)>;
    HintLetter(const QString& text, QWidget* parent, Click click)
        : QLabel(text, parent), m_click(std::move(click))
    {
        setCursor(Qt::PointingHandCursor);
    }

protected:
    void mousePressEvent(QMouseEvent* event) override
    {
        if (event->button() != Qt::LeftButton) {
            QLabel::mousePressEvent(event);
            return;
        }
        m_click(event->modifiers());
        event->accept();
    }

private:
    Click m_click;
};

void placeHint(QLabel* label, int left, int top)
{
    label->move(left, top);
    label->adjustSize();
}

QLabel* hintLabel(QWidget* panel, const QString& text, int left, int top)
{
    auto* label = new QLabel(text, panel);
    placeHint(label, left, top);
    return label;
}

} // namespace

// One column per Russian letter: the letter on top, its key underneath.
void TMainForm::CreateKeyHints()
{
    HintPanel->setToolTip(tr("Click a letter to type it; Shift+click for the capital"));
    for (int i = 1; i <= 32; ++i) {
        const auto key = static_cast<unsigned char>(cyrillic::HintKeys[i - 1]);
        const int left = 5 + (i - 1) * 20;
        const unsigned char code = cyrillic::KeyMap[key - 32];
        const QChar letter = editor::Win1251::toChar(code);
        auto* letterLabel = new HintLetter(QString(letter), HintPanel,
                                           [this, code](Qt::KeyboardModifiers modifiers) { HintLetterClick(code, modifiers); });
        placeHint(letterLabel, left, 5);
        // The keys are Windows-1252 letters, all of them in its Latin-1 part.
        hintLabel(HintPanel, QString(QLatin1Char(char(key))), left, 20);
    }
}

// The letter goes in as typed, unmapped whatever the language; Shift gives
// the capital, which in Windows-1251 stands 0x20 below the small letter.
void TMainForm::HintLetterClick(unsigned char letter, Qt::KeyboardModifiers modifiers)
{
    const unsigned char code = (modifiers & Qt::ShiftModifier) ? letter - 0x20 : letter;
    Edit->TypeCharacter(code);
    ShowCaretPos();
    Edit->setFocus();
}

// The item's check mark has already flipped; the panel follows it.
void TMainForm::ShowHintItemClick()
{
    HintPanel->setVisible(ShowHintItem->isChecked());
}
