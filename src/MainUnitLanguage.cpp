// The main window: input language and the text conversions.

#include "MainUnit.h"

#include "cyrillic.h"
#include "platform/Application.h"
#include "platform/Memo.h"
#include "platform/StatusBar.h"

#include <QAction>

// In Russian mode every typed character becomes its phonetic letter.
void TMainForm::EditKeyPress(unsigned char& Key)
{
    if (Language == 1)
        return;
    Key = cyrillic::MapKey(Key);
}

void TMainForm::RussianItemClick()
{
    Language = 0;
    StatusBar->SetPanelText(2, QStringLiteral("RUS"));
    RussianItem->setChecked(true);
}

void TMainForm::EnglishItemClick()
{
    Language = 1;
    StatusBar->SetPanelText(2, QStringLiteral("ENG"));
    EnglishItem->setChecked(true);
}

void TMainForm::ToLatinItemClick()
{
    const platform::WaitCursor wait;
    Edit->ConvertText([](std::string_view text) { return cyrillic::Transliterate(text); });
    ShowCaretPos();
}

void TMainForm::ToDosItemClick()
{
    Recode(true);
}

void TMainForm::ToWinItemClick()
{
    Recode(false);
}

void TMainForm::Recode(bool ToDos)
{
    const platform::WaitCursor wait;
    Edit->TransformText([ToDos](char* text, size_t length) { cyrillic::Recode(text, length, ToDos); });
    ShowCaretPos();
}
