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

// ё and Ё in Windows-1251: no key types them, so they stand on the panel
// after е with no key underneath.
constexpr unsigned char kSmallYo = 0xB8;
constexpr unsigned char kCapitalYo = 0xA8;
constexpr unsigned char kSmallIe = 0xE5;

// Windows-1251 puts the capitals А..Я 0x20 below their small letters, Ё apart.
unsigned char capitalOf(unsigned char small)
{
    return small == kSmallYo ? kCapitalYo : static_cast<unsigned char>(small - 0x20);
}

} // namespace

// One column per Russian letter: the letter on top, its key underneath
// (none under ё).
void TMainForm::CreateKeyHints()
{
    HintPanel->setToolTip(tr("Click a letter to type it; Shift+click for the capital. "
                             "Ё, ё and the capitals Щ, Ъ, Ь are typed only here."));
    const auto addLetter = [this](unsigned char code, int left) {
        auto* label = new HintLetter(QString(editor::Win1251::toChar(code)), HintPanel,
                                     [this, code](Qt::KeyboardModifiers modifiers) { HintLetterClick(code, modifiers); });
        placeHint(label, left, 5);
    };
    int left = 5;
    for (int i = 0; i < 32; ++i, left += 20) {
        const auto key = static_cast<unsigned char>(cyrillic::HintKeys[i]);
        const unsigned char code = cyrillic::KeyMap[key - 32];
        addLetter(code, left);
        // The keys are Windows-1252 letters, all of them in its Latin-1 part.
        hintLabel(HintPanel, QString(QLatin1Char(char(key))), left, 20);
        if (code == kSmallIe)
            addLetter(kSmallYo, left += 20);
    }
}

// The letter goes in as typed, unmapped whatever the language; Shift gives
// the capital.
void TMainForm::HintLetterClick(unsigned char letter, Qt::KeyboardModifiers modifiers)
{
    const unsigned char code = (modifiers & Qt::ShiftModifier) ? capitalOf(letter) : letter;
    Edit->TypeCharacter(code);
    ShowCaretPos();
    Edit->setFocus();
}

// The item's check mark has already flipped; the panel follows it.
void TMainForm::ShowHintItemClick()
{
    HintPanel->setVisible(ShowHintItem->isChecked());
}
