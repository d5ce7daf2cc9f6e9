// The main window: input language and the text conversions.

#include "MainUnit.h"

#include "platform/StatusBar.h"

#include <QAction>

void TMainForm::EditKeyPress(unsigned char&)
{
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

void TMainForm::ToLatinItemClick() {}
void TMainForm::ToDosItemClick() {}
void TMainForm::ToWinItemClick() {}
void TMainForm::Recode(bool) {}
