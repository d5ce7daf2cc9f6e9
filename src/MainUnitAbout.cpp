// The main window: the About command.

#include "MainUnit.h"

void TMainForm::AboutItemClick() {}
