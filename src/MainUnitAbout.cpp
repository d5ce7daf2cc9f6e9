// The main window: the About command.

#include "MainUnit.h"

#include "AboutUnit.h"

// Returns once the box is closed; the box keeps no state between showings.
void TMainForm::AboutItemClick()
{
    if (AboutBox)
        AboutBox->exec();
}
