// The main window: the keyboard hint panel.

#include "MainUnit.h"

#include "cyrillic.h"
#include "platform/Win1251.h"

#include <QAction>
#include <QFrame>
#include <QLabel>

namespace {

QLabel* hintLabel(QWidget* panel, const QString& text, int left, int top)
{
    auto* label = new QLabel(text, panel);
    label->move(left, top);
    label->adjustSize();
    return label;
}

} // namespace

// One column per Russian letter: the letter on top, its key underneath.
void TMainForm::CreateKeyHints()
{
    for (int i = 1; i <= 32; ++i) {
        const auto key = static_cast<unsigned char>(cyrillic::HintKeys[i - 1]);
        const int left = 5 + (i - 1) * 20;
        const QChar letter = platform::Win1251::toChar(cyrillic::KeyMap[key - 32]);
        // The keys are Windows-1252 letters, all of them in its Latin-1 part.
        hintLabel(HintPanel, QString(letter), left, 5);
        hintLabel(HintPanel, QString(QLatin1Char(char(key))), left, 20);
    }
}

// The item's check mark has already flipped; the panel follows it.
void TMainForm::ShowHintItemClick()
{
    HintPanel->setVisible(ShowHintItem->isChecked());
}
