// The main window: edit, view and search commands.

#include "MainUnit.h"

#include "platform/Memo.h"

#include <QAction>

void TMainForm::CutItemClick() {}
void TMainForm::CopyItemClick() {}
void TMainForm::PasteItemClick() {}
void TMainForm::DeleteItemClick() {}
void TMainForm::SelectAllItemClick() {}
void TMainForm::DateTimeItemClick() {}
void TMainForm::WrapItemClick() {}
void TMainForm::FontItemClick() {}
void TMainForm::FindItemClick() {}
void TMainForm::SearchAgainItemClick() {}
void TMainForm::FindDialogFind() {}
void TMainForm::PrintItemClick() {}
void TMainForm::PrinterSetupItemClick() {}
void TMainForm::ExitItemClick() {}

// Cut, Copy and Delete are offered exactly when text is selected.
void TMainForm::EditSelectionChange()
{
    const bool enabled = Edit->SelLength() > 0;
    for (QAction* item : {CutItem, CopyItem, DeleteItem, CutPopupItem, CopyPopupItem, DeletePopupItem})
        item->setEnabled(enabled);
}
