// The main window: the keyboard hint panel.

#include "MainUnit.h"

void TMainForm::CreateKeyHints() {}
void TMainForm::ShowHintItemClick() {}
