// The main window: the keyboard hint panel and the About command.

#include "MainUnit.h"

void TMainForm::CreateKeyHints() {}
void TMainForm::ShowHintItemClick() {}
void TMainForm::AboutItemClick() {}
