// The main window: input language and the text conversions.

#include "MainUnit.h"

#include "editor/Memo.h"
#include "editor/WaitCursor.h"
#include "editor/Win1251.h"
#include "platform/Application.h"
#include "platform/FindDialog.h"
#include "platform/ReplaceDialog.h"
#include "platform/StatusBar.h"
#include "text/cyrillic.h"
#include "text/recoding.h"
#include "text/repair.h"

#include <QAction>

// In Russian mode every typed character becomes the phonetic letter of its
// keyboard code; in English mode it becomes its own Windows-1251 byte, '?'
// when the code page lacks it (the keyboard code of a Latin-1 letter would
// be a Cyrillic one).
void TMainForm::EditKeyPress(unsigned char& Key, QChar Typed)
{
    if (Language == English) {
        const int own = editor::Win1251::toByte(Typed);
        Key = own >= 0 ? static_cast<unsigned char>(own) : '?';
        return;
    }
    Key = cyrillic::MapKey(Key);
}

void TMainForm::RussianItemClick()
{
    Language = Russian;
    ShowLanguage();
    RussianItem->setChecked(true);
    Edit->EndTypingRun(); // what is typed in the other language undoes on its own
}

void TMainForm::EnglishItemClick()
{
    Language = English;
    ShowLanguage();
    EnglishItem->setChecked(true);
    Edit->EndTypingRun(); // what is typed in the other language undoes on its own
}

void TMainForm::ShowLanguage()
{
    const QString mark = Language == Russian ? tr("RUS") : tr("ENG");
    StatusBar->SetPanelText(LanguagePanel, mark);
    FindDialog->SetLanguage(mark);
    ReplaceDialog->SetLanguage(mark);
}

// The language panel of the status bar switches the language on a click.
void TMainForm::connectLanguagePanel()
{
    StatusBar->SetPanelToolTip(LanguagePanel, tr("Click to switch between Russian and English"));
    connect(StatusBar, &platform::StatusBar::panelClicked, this, &TMainForm::StatusBarPanelClick);
}

void TMainForm::StatusBarPanelClick(int index)
{
    if (index == LanguagePanel)
        (Language == Russian ? EnglishItem : RussianItem)->trigger();
}

void TMainForm::ToLatinItemClick()
{
    const editor::WaitCursor wait;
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
    const editor::WaitCursor wait;
    Edit->TransformText([ToDos](char* text, size_t length) { cyrillic::Recode(text, length, ToDos); });
    ShowCaretPos();
}

void TMainForm::KoiToWinItemClick()
{
    const editor::WaitCursor wait;
    Edit->TransformText([](char* text, size_t length) { cyrillic::RecodeKoi8(text, length); });
    ShowCaretPos();
}

void TMainForm::UtfToWinItemClick()
{
    const editor::WaitCursor wait;
    Edit->ConvertText([](std::string_view text) { return cyrillic::Utf8ToWindows(text); });
    ShowCaretPos();
}

void TMainForm::WinToUtfItemClick()
{
    const editor::WaitCursor wait;
    Edit->ConvertText([](std::string_view text) { return cyrillic::WindowsToUtf8(text); });
    ShowCaretPos();
}

// Undoes the mix-up of code pages that garbled the text, when one is
// recognised; a repair that keeps the length works in place.
void TMainForm::RepairItemClick()
{
    cyrillic::Repair repair;
    Edit->ReadText([&repair](std::string_view text) { repair = cyrillic::ChooseRepair(text); });
    if (repair.steps == 0) {
        platform::ShowMessage(this, QMessageBox::Information, QStringLiteral("Talvex"),
                              tr("The text already reads as Russian."));
        return;
    }
    const editor::WaitCursor wait;
    if (cyrillic::KeepsLength(repair)) {
        Edit->TransformText(
            [&repair](char* text, size_t length) { cyrillic::ApplyRepairInPlace(repair, text, length); });
    } else {
        Edit->ConvertText([&repair](std::string_view text) { return cyrillic::ApplyRepair(repair, text); });
    }
    ShowCaretPos();
}
