// The interface in Russian: the window under a Russian locale, the menus'
// access keys in both languages, and what stays untranslated.

#include "AboutUnit.h"
#include "MainUnit.h"
#include "Translations.h"
#include "WindowSupport.h"
#include "files/Error.h"
#include "text/recoding.h"
#include "platform/AccessKeys.h"
#include "platform/FindDialog.h"
#include "platform/GoToLineDialog.h"
#include "platform/ReplaceDialog.h"
#include "platform/StatusBar.h"

#include <QAbstractButton>
#include <QAbstractScrollArea>
#include <QContextMenuEvent>
#include <QMessageBox>
#include <QFile>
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

// The key of a Latin keyboard that reaches the access letter a text marks
// with "&" (through the phonetic key table for a Russian letter): 0 when no
// such key reaches it, -1 when the text marks none.
int latinAccessKey(const QString& text)
{
    const QKeySequence mnemonic = QKeySequence::mnemonic(text);
    return mnemonic.isEmpty() ? -1 : platform::LatinKeyOf(QChar(mnemonic[0].key()));
}

// Checks one set of items that share their access keys (a menu, the menu
// bar, a dialog): each item with an access letter has a Latin key that
// reaches it, and no two items share that key. Reports the items at fault.
class AccessKeyCheck {
public:
    AccessKeyCheck(const QString& where, bool everyItemHasOne) : m_where(where), m_everyItemHasOne(everyItemHasOne) {}

    void add(const QString& text)
    {
        const int key = latinAccessKey(text);
        if (key < 0) {
            if (m_everyItemHasOne)
                faults << QStringLiteral("%1: \"%2\" has no access key").arg(m_where, text);
        } else if (key == 0)
            faults << QStringLiteral("%1: no Latin key reaches \"%2\"").arg(m_where, text);
        else if (m_taken.contains(key))
            faults << QStringLiteral("%1: \"%2\" and \"%3\" share an access key").arg(m_where, m_taken[key], text);
        else
            m_taken.insert(key, text);
    }

    QStringList faults;

private:
    QString m_where;
    bool m_everyItemHasOne;
    QMap<int, QString> m_taken;
};

QStringList clashesIn(const QString& menuName, const QList<QAction*>& actions)
{
    AccessKeyCheck check(menuName, true);
    for (const QAction* action : actions)
        if (!action->isSeparator() && action->isVisible())
            check.add(action->menu() ? action->menu()->title() : action->text());
    return check.faults;
}

// A menu and the menus it opens.
QStringList clashesInMenu(const QString& menuName, const QMenu* menu)
{
    QStringList faults = clashesIn(menuName, menu->actions());
    for (const QAction* action : menu->actions())
        if (action->menu() && action->isVisible())
            faults << clashesInMenu(action->menu()->title(), action->menu());
    return faults;
}

// Every menu the window has: the menu bar, each of its menus with theirs,
// the context menu and the menu of the form panel, walked as they are built.
QStringList accessKeyFaults(TMainForm& form)
{
    QStringList faults = clashesIn(QStringLiteral("menu bar"), form.menuBar()->actions());
    for (const QAction* title : form.menuBar()->actions())
        if (title->menu())
            faults << clashesInMenu(title->menu()->title(), title->menu());
    faults << clashesIn(QStringLiteral("context menu"), form.EditPopupMenu->actions());
    faults << clashesIn(QStringLiteral("form menu"), form.FormPopupMenu->actions());
    return faults;
}

// The access keys of a dialog's labels and buttons.
QStringList accessKeyFaults(QWidget& dialog)
{
    AccessKeyCheck check(dialog.windowTitle(), false);
    for (const QLabel* label : dialog.findChildren<QLabel*>())
        check.add(label->text());
    for (const QAbstractButton* button : dialog.findChildren<QAbstractButton*>())
        check.add(button->text());
    return check.faults;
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
    void altFThenTheSaveAsLetterSavesAs_data();
    void altFThenTheSaveAsLetterSavesAs();
    void theDialogsAccessKeysDiffer_data();
    void theDialogsAccessKeysDiffer();
    void latinKeysTypeRussianAccessLetters_data();
    void latinKeysTypeRussianAccessLetters();
    void altWithALatinKeyOpensARussianMenu_data();
    void altWithALatinKeyOpensARussianMenu();
    void aLatinKeyPicksAnItemOfAnOpenRussianMenu_data();
    void aLatinKeyPicksAnItemOfAnOpenRussianMenu();
    void aLatinLetterComesFirstInAMenu_data();
    void aLatinLetterComesFirstInAMenu();
    void altWithALatinKeyPressesARussianDialogsButton();
    void altWithALatinKeyAnswersARussianQuestion();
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

// No two items of one menu share an access key, in either language, so
// that the key picks its item at once. The one pair let through is the
// English Edit menu's "&Cut" and "&Copy" (and the context menu's): the
// program has always had them so, and its users know that C there moves
// between the two. In Russian they differ («&Вырезать», «&Копировать»).
void TestTranslations::noAccessKeyClashes_data()
{
    QTest::addColumn<QLocale>("locale");
    QTest::newRow("English") << kEnglish;
    QTest::newRow("Russian") << kRussian;
}

void TestTranslations::noAccessKeyClashes()
{
    QFETCH(QLocale, locale);
    const Translations translations(locale);
    QCOMPARE(translations.Translated(), locale == kRussian);
    TMainForm form;
    QCOMPARE(form.FileMenu->title(), locale == kRussian ? QStringLiteral("&Файл") : QStringLiteral("&File"));
    QStringList faults = accessKeyFaults(form);
    if (locale == kEnglish) {
        QCOMPARE(form.CutItem->text(), QStringLiteral("&Cut"));
        QCOMPARE(form.CopyItem->text(), QStringLiteral("&Copy"));
        for (const QString& menu : {form.EditMenu->title(), QStringLiteral("context menu")}) {
            const QString cutAndCopy = QStringLiteral("%1: \"&Cut\" and \"&Copy\" share an access key").arg(menu);
            QVERIFY2(faults.removeAll(cutAndCopy) == 1, qPrintable(cutAndCopy + QStringLiteral(" was not found")));
        }
    }
    QVERIFY2(faults.isEmpty(), qPrintable(faults.join(QLatin1Char('\n'))));
}

// Alt+F, then Save As's letter in the open File menu, opens the Save As
// dialog at once, and the name chosen there is saved: A in English, and in
// Russian the Latin key that types its К.
void TestTranslations::altFThenTheSaveAsLetterSavesAs_data()
{
    QTest::addColumn<QLocale>("locale");
    QTest::addColumn<QString>("caption");
    QTest::addColumn<int>("key");
    QTest::addColumn<QString>("dialogTitle");
    QTest::newRow("English") << kEnglish << QStringLiteral("Save &As...") << int(Qt::Key_A) << QStringLiteral("Save As");
    QTest::newRow("Russian") << kRussian << QStringLiteral("Сохранить &как...") << int(Qt::Key_K)
                             << QStringLiteral("Сохранить как");
}

void TestTranslations::altFThenTheSaveAsLetterSavesAs()
{
    QFETCH(QLocale, locale);
    QFETCH(QString, caption);
    QFETCH(int, key);
    QFETCH(QString, dialogTitle);
    const Translations translations(locale);
    QTemporaryDir folder;
    QVERIFY(folder.isValid());
    const QString name = folder.filePath(QStringLiteral("saved.txt"));
    testsupport::ShownWindow w;
    QVERIFY(w.shown());
    QCOMPARE(w->SaveAsItem->text(), caption);
    w.setText("notes");
    bool dialogClosed = false;
    connect(w->SaveDialog, &QDialog::finished, this, [&] { dialogClosed = true; });
    const QMenu* opened = nullptr;
    const QStringList seen = testsupport::answering({QStringLiteral("pick ") + name}, [&] {
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_F, Qt::AltModifier);
        if (!QTest::qWaitFor([&] { return QApplication::activePopupWidget() != nullptr; }))
            return;
        opened = qobject_cast<QMenu*>(QApplication::activePopupWidget());
        QTest::keyClick(QApplication::activePopupWidget(), Qt::Key(key));
        if (!QTest::qWaitFor([&] { return dialogClosed; }) && QApplication::activePopupWidget())
            QApplication::activePopupWidget()->close(); // the key only moved in the menu
    });
    QCOMPARE(opened, w->FileMenu);
    QCOMPARE(seen.size(), 1);
    QVERIFY2(seen.first().startsWith(dialogTitle + QStringLiteral(" dialog in ")), qPrintable(seen.first()));
    QCOMPARE(w->FileName, name);
    QFile saved(name);
    QVERIFY(saved.open(QIODevice::ReadOnly));
    QCOMPARE(saved.readAll(), QByteArray("notes"));
}

void TestTranslations::theDialogsAccessKeysDiffer_data()
{
    QTest::addColumn<QLocale>("locale");
    QTest::newRow("English") << kEnglish;
    QTest::newRow("Russian") << kRussian;
}

// The program's own dialogs, the Font dialog and a question with buttons
// named for what they do.
void TestTranslations::theDialogsAccessKeysDiffer()
{
    QFETCH(QLocale, locale);
    const Translations translations(locale);
    TMainForm form;
    TAboutBox about(&form);
    QVERIFY(form.FindDialog);
    QCOMPARE(form.FindDialog->windowTitle(), locale == kRussian ? QStringLiteral("Поиск") : QStringLiteral("Find"));
    QMessageBox question(QMessageBox::Question, QStringLiteral("Talvex"), QStringLiteral("?"), QMessageBox::Yes | QMessageBox::No | QMessageBox::Cancel);
    QStringList faults;
    for (QWidget* dialog : std::initializer_list<QWidget*>{form.FindDialog, form.ReplaceDialog, form.GoToLineDialog, &about,
                                                           form.FontDialog, &question})
        faults << accessKeyFaults(*dialog);
    QVERIFY2(faults.isEmpty(), qPrintable(faults.join(QLatin1Char('\n'))));
}

// The keys of the phonetic key table, as the README lists them: letters
// that sound alike, ä ö ü ß for э ы ю щ, " and ' for ъ and ь.
void TestTranslations::latinKeysTypeRussianAccessLetters_data()
{
    QTest::addColumn<int>("key");
    QTest::addColumn<QString>("letter");
    QTest::newRow("f") << int(Qt::Key_F) << QStringLiteral("Ф");
    QTest::newRow("p") << int(Qt::Key_P) << QStringLiteral("П");
    QTest::newRow("q") << int(Qt::Key_Q) << QStringLiteral("Ч");
    QTest::newRow("w") << int(Qt::Key_W) << QStringLiteral("Ш");
    QTest::newRow("x") << int(Qt::Key_X) << QStringLiteral("Ж");
    QTest::newRow("y") << int(Qt::Key_Y) << QStringLiteral("Я");
    QTest::newRow("c") << int(Qt::Key_C) << QStringLiteral("Ц");
    QTest::newRow("h") << int(Qt::Key_H) << QStringLiteral("Х");
    QTest::newRow("double quote") << int(Qt::Key_QuoteDbl) << QStringLiteral("Ъ");
    QTest::newRow("apostrophe") << int(Qt::Key_Apostrophe) << QStringLiteral("Ь");
    QTest::newRow("o umlaut") << int(Qt::Key_Odiaeresis) << QStringLiteral("Ы");
    QTest::newRow("sharp s") << int(Qt::Key_ssharp) << QStringLiteral("Щ");
    QTest::newRow("digit") << int(Qt::Key_1) << QString();
    QTest::newRow("grave accent") << int(Qt::Key_QuoteLeft) << QString();
    QTest::newRow("F1") << int(Qt::Key_F1) << QString();
}

void TestTranslations::latinKeysTypeRussianAccessLetters()
{
    QFETCH(int, key);
    QFETCH(QString, letter);
    const QChar typed = platform::RussianLetterOfKey(key);
    QCOMPARE(typed.isNull() ? QString() : QString(typed), letter);
    if (letter.isEmpty())
        return;
    // Back from the letter: a key of an ASCII keyboard, or none.
    const int latin = platform::LatinKeyOf(letter.front());
    QCOMPARE(latin, key < 0x7F ? key : 0);
    QCOMPARE(platform::LatinKeyOf(letter.front().toLower()), latin);
}

// Alt with the Latin key of a Russian menu title opens that menu, from the
// editor, and types nothing.
void TestTranslations::altWithALatinKeyOpensARussianMenu_data()
{
    QTest::addColumn<int>("key");
    QTest::addColumn<QString>("title");
    QTest::newRow("Файл") << int(Qt::Key_F) << QStringLiteral("&Файл");
    QTest::newRow("Правка") << int(Qt::Key_P) << QStringLiteral("&Правка");
    QTest::newRow("Языки") << int(Qt::Key_Y) << QStringLiteral("&Языки");
    QTest::newRow("Поиск") << int(Qt::Key_O) << QStringLiteral("П&оиск");
    QTest::newRow("Вид") << int(Qt::Key_V) << QStringLiteral("&Вид");
}

void TestTranslations::altWithALatinKeyOpensARussianMenu()
{
    QFETCH(int, key);
    QFETCH(QString, title);
    const Translations translations(kRussian);
    testsupport::ShownWindow w;
    QVERIFY(w.shown());
    QTest::keyClick(QApplication::focusWidget(), Qt::Key(key), Qt::AltModifier);
    QTRY_VERIFY(QApplication::activePopupWidget() != nullptr);
    auto* menu = qobject_cast<QMenu*>(QApplication::activePopupWidget());
    QVERIFY(menu != nullptr);
    QCOMPARE(menu->title(), title);
    QTest::keyClick(menu, Qt::Key_Escape);
    QTRY_COMPARE(QApplication::activePopupWidget(), nullptr);
    QCOMPARE(w->Edit->Text(), std::string());
}

// In an open Russian menu a plain Latin key picks the item whose letter it
// types: e picks «Выд&елить всё», in the Edit menu and in the context menu.
// Typing into the editor stays as the input language makes it.
void TestTranslations::aLatinKeyPicksAnItemOfAnOpenRussianMenu_data()
{
    QTest::addColumn<bool>("contextMenu");
    QTest::newRow("Правка") << false;
    QTest::newRow("context menu") << true;
}

void TestTranslations::aLatinKeyPicksAnItemOfAnOpenRussianMenu()
{
    QFETCH(bool, contextMenu);
    const Translations translations(kRussian);
    testsupport::ShownWindow w;
    QVERIFY(w.shown());
    QTest::keyClicks(w->Edit, QStringLiteral("fajl"));
    QCOMPARE(QString::fromStdString(cyrillic::WindowsToUtf8(w->Edit->Text())), QStringLiteral("файл"));
    QCOMPARE(w->Edit->SelLength(), 0);
    if (contextMenu) {
        QWidget* viewport = w->Edit->findChild<QAbstractScrollArea*>()->viewport();
        QContextMenuEvent event(QContextMenuEvent::Keyboard, QPoint(5, 5), viewport->mapToGlobal(QPoint(5, 5)));
        QCoreApplication::sendEvent(viewport, &event);
    } else {
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_P, Qt::AltModifier);
    }
    QTRY_VERIFY(QApplication::activePopupWidget() != nullptr);
    auto* menu = qobject_cast<QMenu*>(QApplication::activePopupWidget());
    QVERIFY(menu != nullptr);
    QVERIFY(menu->actions().contains(contextMenu ? w->SelectAllPopupItem : w->SelectAllItem));
    QTest::keyClick(menu, Qt::Key_E);
    QTRY_COMPARE(QApplication::activePopupWidget(), nullptr);
    QCOMPARE(w->Edit->SelLength(), 4);
    QCOMPARE(QString::fromStdString(cyrillic::WindowsToUtf8(w->Edit->Text())), QStringLiteral("файл"));
}

// A Latin access letter answers to its own key before a Russian letter that
// the same key types; a key that reaches no item picks nothing.
void TestTranslations::aLatinLetterComesFirstInAMenu_data()
{
    QTest::addColumn<QStringList>("items");
    QTest::addColumn<int>("key");
    QTest::addColumn<int>("picked");
    QTest::newRow("Russian only") << QStringList{QStringLiteral("&Копировать"), QStringLiteral("&Вставить")} << int(Qt::Key_K) << 0;
    QTest::newRow("Latin first") << QStringList{QStringLiteral("&Копировать"), QStringLiteral("&KOI8-R")} << int(Qt::Key_K) << 1;
    QTest::newRow("second item") << QStringList{QStringLiteral("&Копировать"), QStringLiteral("&Вставить")} << int(Qt::Key_V) << 1;
    QTest::newRow("no item") << QStringList{QStringLiteral("&Копировать"), QStringLiteral("&Вставить")} << int(Qt::Key_Z) << -1;
}

void TestTranslations::aLatinLetterComesFirstInAMenu()
{
    QFETCH(QStringList, items);
    QFETCH(int, key);
    QFETCH(int, picked);
    TMainForm form; // installs the access keys, as the program does
    QMenu menu;
    QList<QAction*> actions;
    for (const QString& item : items)
        actions << menu.addAction(item);
    int triggered = -1;
    QObject::connect(&menu, &QMenu::triggered, [&](QAction* action) { triggered = int(actions.indexOf(action)); });
    menu.popup(QPoint(100, 100));
    QVERIFY(QTest::qWaitForWindowExposed(&menu));
    QTest::keyClick(&menu, Qt::Key(key));
    QCOMPARE(triggered, picked);
    menu.close();
}

// Alt with a Latin key presses the button or checks the box of a Russian
// dialog whose letter it types: «&Учитывать регистр» with u, «Найти &далее»
// with d.
void TestTranslations::altWithALatinKeyPressesARussianDialogsButton()
{
    const Translations translations(kRussian);
    testsupport::ShownWindow w;
    QVERIFY(w.shown());
    QTest::keyClicks(w->Edit, QStringLiteral("da Da"));
    w->Edit->SetSelStart(0);
    w->FindItemClick();
    QTRY_VERIFY(w->FindDialog->isActiveWindow());
    w->FindDialog->SetFindText(QStringLiteral("Да"));
    QVERIFY(!w->FindDialog->MatchCase());
    // An access key clicks as the mouse would, the release a moment later.
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_U, Qt::AltModifier);
    QTRY_VERIFY(w->FindDialog->MatchCase());
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_D, Qt::AltModifier);
    QTRY_COMPARE(w->Edit->SelStart(), 3);
    QCOMPARE(w->Edit->SelLength(), 2);
    QCOMPARE(w->FindDialog->FindText(), QStringLiteral("Да"));
}

// A question's buttons as Qt names them in Russian: Alt with n answers «&Нет».
void TestTranslations::altWithALatinKeyAnswersARussianQuestion()
{
    const Translations translations(kRussian);
    testsupport::ShownWindow w;
    QVERIFY(w.shown());
    QTest::keyClicks(w->Edit, QStringLiteral("da"));
    QVERIFY(w->Edit->Modified());
    QString asked;
    bool answered = false;
    QTimer::singleShot(0, w.operator->(), [&] {
        QMessageBox* box = nullptr;
        const bool active = QTest::qWaitFor([&] {
            box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget());
            return box && box->isActiveWindow();
        });
        if (!active) {
            if (box)
                QTest::keyClick(box, Qt::Key_Escape);
            return;
        }
        asked = box->button(QMessageBox::No)->text();
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_N, Qt::AltModifier);
        answered = QTest::qWaitFor([&] { return !box->isVisible(); });
        // Left open, the box would hold the test: Escape cancels.
        if (!answered)
            QTest::keyClick(box, Qt::Key_Escape);
    });
    w->NewItemClick();
    QCOMPARE(asked, QStringLiteral("&Нет"));
    QVERIFY(answered);
    QCOMPARE(w->Edit->Text(), std::string());
    QVERIFY(!w->Edit->Modified());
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
