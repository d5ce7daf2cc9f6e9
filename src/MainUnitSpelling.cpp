// The main window: spell checking, View > Check Spelling.

#include "MainUnit.h"

#include "editor/Memo.h"
#include "spelling/SpellChecker.h"

#include <QAction>
#include <QFutureWatcher>
#include <QMenu>
#include <QtConcurrent/QtConcurrentRun>

#include <cstring>
#include <string>
#include <vector>

namespace {

// The dictionaries are read once a run, away from the window's thread: the
// Russian one takes a few tenths of a second, which the window should not
// wait for before it shows. They are read again only when the folders they
// come from, or the personal dictionary, are named differently.
QFuture<std::shared_ptr<spelling::SpellChecker>> spellCheckerLoading(const std::vector<std::string>& folders,
                                                                     const std::string& personal)
{
    static std::vector<std::string> loadedFrom;
    static std::string personalFrom;
    static QFuture<std::shared_ptr<spelling::SpellChecker>> loading;
    if (!loading.isValid() || folders != loadedFrom || personal != personalFrom) {
        loadedFrom = folders;
        personalFrom = personal;
        loading = QtConcurrent::run([folders, personal] {
            auto checker = std::make_shared<spelling::SpellChecker>(folders);
            // Reads the English dictionary here as well, rather than at the
            // first Latin word on screen.
            checker->KnowsEnglish("a");
            checker->LoadPersonalWords(personal);
            return checker;
        });
    }
    return loading;
}

QString personalWordsMessage(const spelling::SpellChecker& checker)
{
    const spelling::WordsProblem& problem = checker.PersonalWordsProblem();
    const QString file = QString::fromLocal8Bit(checker.PersonalWordsFile().c_str());
    switch (problem.kind) {
    case spelling::WordsProblem::Unreadable:
        return TMainForm::tr("The personal dictionary %1 cannot be read: %2")
            .arg(file, QString::fromLocal8Bit(std::strerror(problem.error)));
    case spelling::WordsProblem::Damaged:
        return TMainForm::tr("The personal dictionary %1 is damaged at line %2; its other words are used")
            .arg(file)
            .arg(problem.line);
    case spelling::WordsProblem::Unwritable:
    case spelling::WordsProblem::None: break;
    }
    return {};
}

} // namespace

// Without the Russian dictionary the item stays off and disabled, and its
// tool tip, shown in the menu, names the package that provides it. Nothing
// is read here: finding the dictionary only looks at the folders.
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
    m_spellingTrigger = connect(Edit, &editor::Memo::changed, this, &TMainForm::LoadSpellingWhenNeeded);
}

// The dictionaries cost a fifth of a second and tens of megabytes: they are
// read only once the window has been painted, so that it shows without
// waiting, and once the text has words to check, so that an empty new
// document starts without them. The window goes on meanwhile; the marks
// come when the reading ends.
void TMainForm::LoadSpellingWhenNeeded()
{
    if (SpellingStarted() || !m_painted || Edit->TextLength() == 0)
        return;
    disconnect(m_spellingTrigger);
    SpellCheckerLoading = spellCheckerLoading(spelling::DictionaryFolders(), spelling::PersonalWordsPath());
    auto* watcher = new QFutureWatcher<std::shared_ptr<spelling::SpellChecker>>(this);
    connect(watcher, &QFutureWatcherBase::finished, this, [this, watcher] {
        // A personal dictionary that could not all be read is told once;
        // checking goes on with what could.
        if (const QString message = personalWordsMessage(UseSpellChecker()); !message.isEmpty())
            ShowStatusMessage(message);
        watcher->deleteLater();
    });
    watcher->setFuture(SpellCheckerLoading);
}

// The loaded dictionaries. A command that needs them (Convert To Russian)
// before they are read starts the reading and waits for it.
spelling::SpellChecker& TMainForm::UseSpellChecker()
{
    if (!SpellChecker) {
        if (!SpellingStarted()) {
            disconnect(m_spellingTrigger);
            SpellCheckerLoading = spellCheckerLoading(spelling::DictionaryFolders(), spelling::PersonalWordsPath());
        }
        SpellChecker = SpellCheckerLoading.result();
        Edit->SetSpellChecker(SpellChecker.get());
        emit spellingReady();
    }
    return *SpellChecker;
}

void TMainForm::SpellingItemClick()
{
    Edit->SetSpellChecking(SpellingItem->isChecked());
}
