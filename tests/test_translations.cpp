// The interface in Russian: the window under a Russian locale, the menus'
// access keys in both languages, and what stays untranslated.

#include "AboutUnit.h"
#include "MainUnit.h"
#include "Translations.h"
#include "WindowSupport.h"
#include "files/Error.h"
#include "platform/FindDialog.h"
#include "platform/StatusBar.h"

#include <QAbstractButton>
#include <QFontDialog>
#include <QFontInfo>
#include <QKeySequence>
#include <QLabel>
#include <QMenu>
#include <QMenuBar>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>


namespace {

const QLocale kRussian(QLocale::Russian, QLocale::Russia);
const QLocale kEnglish(QLocale::English, QLocale::UnitedStates);

// The access key a text marks with "&", or 0 when it marks none.
int accessKey(const QString& text)
{
    const QKeySequence mnemonic = QKeySequence::mnemonic(text);
    return mnemonic.isEmpty() ? 0 : mnemonic[0].key();
}

// Checks that every item of one menu (or of the menu bar) has an access key
// and that no two share one; reports the items at fault.
QStringList clashesIn(const QString& menuName, const QList<QAction*>& actions)
{
    QStringList faults;
    QMap<int, QString> taken;
    for (const QAction* action : actions) {
        if (action->isSeparator() || !action->isVisible())
            continue;
        const QString text = action->menu() ? action->menu()->title() : action->text();
        const int key = accessKey(text);
        if (key == 0)
            faults << QStringLiteral("%1: \"%2\" has no access key").arg(menuName, text);
        else if (taken.contains(key))
            faults << QStringLiteral("%1: \"%2\" and \"%3\" share an access key").arg(menuName, taken[key], text);
        else
            taken.insert(key, text);
    }
    return faults;
}

// Every menu the window has: the menu bar, each of its menus and the
// context menu, walked as they are built.
QStringList accessKeyFaults(TMainForm& form)
{
    QStringList faults = clashesIn(QStringLiteral("menu bar"), form.menuBar()->actions());
    for (const QAction* title : form.menuBar()->actions())
        if (title->menu())
            faults << clashesIn(title->menu()->title(), title->menu()->actions());
    faults << clashesIn(QStringLiteral("context menu"), form.EditPopupMenu->actions());
    return faults;
}

// The access keys of a dialog's labels and buttons.
QStringList accessKeyFaults(QWidget& dialog)
{
    QStringList faults;
    QMap<int, QString> taken;
    QStringList texts;
    for (const QLabel* label : dialog.findChildren<QLabel*>())
        texts << label->text();
    for (const QAbstractButton* button : dialog.findChildren<QAbstractButton*>())
        texts << button->text();
    for (const QString& text : texts) {
        const int key = accessKey(text);
        if (key != 0 && taken.contains(key))
            faults << QStringLiteral("\"%1\" and \"%2\" share an access key").arg(taken[key], text);
        taken.insert(key, text);
    }
    return faults;
}

QStringList hintPanelTexts(TMainForm& form)
{
    QStringList texts;
    for (const QLabel* label : form.HintPanel->findChildren<QLabel*>())
        texts << label->text();
    return texts;
}

} // namespace

class TestTranslations : public QObject {
    Q_OBJECT
private slots:
    void cleanup();
    void theWindowFollowsARussianLocale();
    void otherLocalesKeepEnglish_data();
    void otherLocalesKeepEnglish();
    void noAccessKeyClashes_data();
    void noAccessKeyClashes();
    void theFindDialogsAccessKeysDiffer_data();
    void theFindDialogsAccessKeysDiffer();
    void messagesAndStatusAreRussian();
    void theHintPanelsLettersStay();
    void theFontDialogOpensOnTheFontsOwnStyle_data();
    void theFontDialogOpensOnTheFontsOwnStyle();
};

void TestTranslations::cleanup()
{
    QLocale::setDefault(QLocale::c());
}

// As the program starts: the locale asked for decides, and the File menu
// of the shown window is titled in Russian.
void TestTranslations::theWindowFollowsARussianLocale()
{
    QLocale::setDefault(QLocale(QStringLiteral("ru_RU")));
    const Translations translations;
    QVERIFY(translations.Translated());
    testsupport::ShownWindow w;
    QVERIFY(w.shown());
    QCOMPARE(w->FileMenu->title(), QStringLiteral("&Файл"));
    QCOMPARE(w->menuBar()->actions().first()->text(), QStringLiteral("&Файл"));
    QCOMPARE(w->OpenItem->text(), QStringLiteral("&Открыть..."));
    QCOMPARE(w->StatusBar->PanelText(TMainForm::LanguagePanel), QStringLiteral("РУС"));
    // Qt's own texts follow when the system has them.
    QCOMPARE(QCoreApplication::translate("QPlatformTheme", "Cancel"), QStringLiteral("Отмена"));
}

void TestTranslations::otherLocalesKeepEnglish_data()
{
    QTest::addColumn<QString>("locale");
    QTest::newRow("English") << QStringLiteral("en_US");
    QTest::newRow("German") << QStringLiteral("de_DE");
    QTest::newRow("Ukrainian") << QStringLiteral("uk_UA");
    QTest::newRow("C") << QStringLiteral("C");
}

void TestTranslations::otherLocalesKeepEnglish()
{
    QFETCH(QString, locale);
    QLocale::setDefault(QLocale(locale));
    const Translations translations;
    QVERIFY(!translations.Translated());
    TMainForm form;
    QCOMPARE(form.FileMenu->title(), QStringLiteral("&File"));
    QCOMPARE(form.SaveAsItem->text(), QStringLiteral("Save &As..."));
    QCOMPARE(form.StatusBar->PanelText(TMainForm::LanguagePanel), QStringLiteral("RUS"));
    QCOMPARE(QCoreApplication::translate("QPlatformTheme", "Cancel"), QStringLiteral("Cancel"));
}

// English keeps the captions of the command table, whose "&Cut" and
// "&Copy" share C, "Save &As..." and "Reopen &As" A, and "&Russian" and
// "Convert To &Russian" R (a second Alt+C, Alt+A or Alt+R moves on to the
// next item); nothing else may clash, and in Russian nothing at all.
void TestTranslations::noAccessKeyClashes_data()
{
    QTest::addColumn<QLocale>("locale");
    QTest::addColumn<QStringList>("knownClashes");
    QTest::newRow("English") << kEnglish
                             << QStringList{QStringLiteral("&File: \"Save &As...\" and \"Reopen &As\" share an access key"),
                                            QStringLiteral("&Edit: \"&Cut\" and \"&Copy\" share an access key"),
                                            QStringLiteral("&Languges: \"&Russian\" and \"Convert To &Russian\" share an access key"),
                                            QStringLiteral("context menu: \"&Cut\" and \"&Copy\" share an access key")};
    QTest::newRow("Russian") << kRussian << QStringList();
}

void TestTranslations::noAccessKeyClashes()
{
    QFETCH(QLocale, locale);
    QFETCH(QStringList, knownClashes);
    const Translations translations(locale);
    QCOMPARE(translations.Translated(), locale == kRussian);
    TMainForm form;
    QCOMPARE(form.FileMenu->title(), locale == kRussian ? QStringLiteral("&Файл") : QStringLiteral("&File"));
    const QStringList faults = accessKeyFaults(form);
    QVERIFY2(faults == knownClashes, qPrintable(faults.join(QLatin1Char('\n'))));
}

void TestTranslations::theFindDialogsAccessKeysDiffer_data()
{
    QTest::addColumn<QLocale>("locale");
    QTest::newRow("English") << kEnglish;
    QTest::newRow("Russian") << kRussian;
}

void TestTranslations::theFindDialogsAccessKeysDiffer()
{
    QFETCH(QLocale, locale);
    const Translations translations(locale);
    TMainForm form;
    QVERIFY(form.FindDialog);
    QCOMPARE(form.FindDialog->windowTitle(), locale == kRussian ? QStringLiteral("Поиск") : QStringLiteral("Find"));
    const QStringList faults = accessKeyFaults(*form.FindDialog);
    QVERIFY2(faults.isEmpty(), qPrintable(faults.join(QLatin1Char('\n'))));
}

// Messages made below the window (file errors) and the status bar's texts.
void TestTranslations::messagesAndStatusAreRussian()
{
    const Translations translations(kRussian);
    testsupport::ShownWindow w;
    QTest::keyClicks(w->Edit, QStringLiteral("a"));
    QCOMPARE(w->StatusBar->PanelText(TMainForm::ModifiedPanel), QStringLiteral("Изменён"));
    w->EnglishItem->trigger();
    QCOMPARE(w->StatusBar->PanelText(TMainForm::LanguagePanel), QStringLiteral("АНГ"));
    QCOMPARE(w->windowTitle(), QStringLiteral("[без имени] - Talvex"));
    QTemporaryDir folder;
    QVERIFY(folder.isValid());
    try {
        w->Edit->Lines().LoadFromFile(folder.path());
        QFAIL("a folder opened as a document");
    } catch (const files::Error& error) {
        QVERIFY2(error.message().startsWith(QStringLiteral("Не удаётся открыть файл ")), qPrintable(error.message()));
    }
}

// The letters and keys of the hint panel are the same in both languages.
void TestTranslations::theHintPanelsLettersStay()
{
    TMainForm english;
    const QStringList letters = hintPanelTexts(english);
    QCOMPARE(letters.size(), 65);
    const Translations translations(kRussian);
    TMainForm russian;
    QCOMPARE(hintPanelTexts(russian), letters);
}

// OK in the Font dialog without a change keeps the font as it was, in
// either language: the dialog opens on the font's own style.
void TestTranslations::theFontDialogOpensOnTheFontsOwnStyle_data()
{
    QTest::addColumn<QLocale>("locale");
    QTest::newRow("Russian") << kRussian;
    QTest::newRow("English") << kEnglish;
}

void TestTranslations::theFontDialogOpensOnTheFontsOwnStyle()
{
    QFETCH(QLocale, locale);
    QLocale::setDefault(locale);
    const Translations translations(locale);
    testsupport::ShownWindow w;
    QVERIFY(w.shown());
    const QFont before = w->Edit->Font();
    QVERIFY(!QFontInfo(before).bold());
    QFont chosen;
    QTimer::singleShot(0, w.operator->(), [&] {
        chosen = w->FontDialog->currentFont();
        w->FontDialog->accept();
    });
    w->FontItemClick();
    QCOMPARE(chosen.weight(), QFontInfo(before).weight());
    QCOMPARE(chosen.italic(), QFontInfo(before).italic());
    QCOMPARE(QFontInfo(w->Edit->Font()).weight(), QFontInfo(before).weight());
    QCOMPARE(QFontInfo(w->Edit->Font()).pixelSize(), QFontInfo(before).pixelSize());
}

QTEST_MAIN(TestTranslations)
#include "test_translations.moc"
