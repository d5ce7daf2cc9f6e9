// The main window: spell checking, View > Check Spelling.

#include "MainUnit.h"

#include "editor/Memo.h"
#include "spelling/SpellChecker.h"

#include <QAction>
#include <QMenu>

#include <string>
#include <vector>

namespace {

// The dictionaries are read once a run (the Russian one takes a tenth of a
// second or more), again only when the folders they come from are named
// differently.
std::shared_ptr<spelling::SpellChecker> loadedSpellChecker()
{
    static std::vector<std::string> folders;
    static std::shared_ptr<spelling::SpellChecker> checker;
    const std::vector<std::string> now = spelling::DictionaryFolders();
    if (!checker || now != folders) {
        folders = now;
        checker = std::make_shared<spelling::SpellChecker>(now);
    }
    return checker;
}

} // namespace

// Without the Russian dictionary the item stays off and disabled, and its
// tool tip, shown in the menu, names the package that provides it.
void TMainForm::StartSpelling()
{
    SpellChecker = loadedSpellChecker();
    const bool found = SpellChecker->HasRussian();
    SpellingItem->setEnabled(found);
    SpellingItem->setChecked(found);
    if (!found) {
        SpellingItem->setToolTip(tr("The Russian dictionary is not installed (Debian package %1)")
                                     .arg(QLatin1String(spelling::kRussianDictionaryPackage)));
        ViewMenu->setToolTipsVisible(true);
        return;
    }
    Edit->SetSpellChecker(SpellChecker.get());
    Edit->SetSpellChecking(true);
}

void TMainForm::SpellingItemClick()
{
    Edit->SetSpellChecking(SpellingItem->isChecked());
}
