// The main window: spell checking, View > Check Spelling.

#include "MainUnit.h"

#include "editor/Memo.h"
#include "spelling/SpellChecker.h"

#include <QAction>
#include <QFutureWatcher>
#include <QMenu>
#include <QtConcurrent/QtConcurrentRun>

#include <string>
#include <vector>

namespace {

// The dictionaries are read once a run, away from the window's thread: the
// Russian one takes a few tenths of a second, which the window should not
// wait for before it shows. They are read again only when the folders they
// come from are named differently.
QFuture<std::shared_ptr<spelling::SpellChecker>> spellCheckerLoading(const std::vector<std::string>& folders)
{
    static std::vector<std::string> loadedFrom;
    static QFuture<std::shared_ptr<spelling::SpellChecker>> loading;
    if (!loading.isValid() || folders != loadedFrom) {
        loadedFrom = folders;
        loading = QtConcurrent::run([folders] {
            auto checker = std::make_shared<spelling::SpellChecker>(folders);
            // Reads the English dictionary here as well, rather than at the
            // first Latin word on screen.
            checker->KnowsEnglish("a");
            return checker;
        });
    }
    return loading;
}

} // namespace

// Without the Russian dictionary the item stays off and disabled, and its
// tool tip, shown in the menu, names the package that provides it. The
// dictionaries load meanwhile either way: Convert To Russian reads with the
// English one too.
void TMainForm::StartSpelling()
{
    const std::vector<std::string> folders = spelling::DictionaryFolders();
    const bool found = spelling::RussianDictionaryFound(folders);
    SpellingItem->setEnabled(found);
    SpellingItem->setChecked(found);
    if (!found) {
        SpellingItem->setToolTip(tr("The Russian dictionary is not installed (Debian package %1)")
                                     .arg(QLatin1String(spelling::kRussianDictionaryPackage)));
        ViewMenu->setToolTipsVisible(true);
    }
    Edit->SetSpellChecking(found);
    SpellCheckerLoading = spellCheckerLoading(folders);
    auto* watcher = new QFutureWatcher<std::shared_ptr<spelling::SpellChecker>>(this);
    connect(watcher, &QFutureWatcherBase::finished, this, [this, watcher] {
        UseSpellChecker();
        watcher->deleteLater();
    });
    watcher->setFuture(SpellCheckerLoading);
}

// The loaded dictionaries, waiting for them if they are still being read.
spelling::SpellChecker& TMainForm::UseSpellChecker()
{
    if (!SpellChecker) {
        SpellChecker = SpellCheckerLoading.result();
        Edit->SetSpellChecker(SpellChecker.get());
    }
    return *SpellChecker;
}

void TMainForm::SpellingItemClick()
{
    Edit->SetSpellChecking(SpellingItem->isChecked());
}
