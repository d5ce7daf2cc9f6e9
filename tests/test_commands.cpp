// The edit, view and search commands of the main window, driven as a user
// would: keys, menu items, tool buttons and the real dialogs.

#include "MainUnit.h"
#include "PdfSupport.h"
#include "TestSupport.h"
#include "WindowSupport.h"
#include "editor/Memo.h"
#include "editor/Win1251.h"
#include "platform/Application.h"
#include "platform/FindDialog.h"
#include "platform/StatusBar.h"

#include <QAction>
#include <QApplication>
#include <QCheckBox>
#include <QClipboard>
#include <QDateTime>
#include <QFile>
#include <QFontDialog>
#include <QInputMethodEvent>
#include <QLineEdit>
#include <QMessageBox>
#include <QPrintDialog>
#include <QPrinterInfo>
#include <QPushButton>
#include <QTemporaryDir>
#include <QTest>
#include <QToolButton>

#include <string>

using platform::Application;
using testsupport::ShownWindow;
using testsupport::whenModal;

namespace {

// Russian words in Windows-1251.
const std::string kYel = "\xE5\xEB\xFC";         // ель
// One byte per letter: each ель form is 3 bytes and kPrivet is 6. The selection offsets and
// lengths in the tests below count these bytes. The three forms differ in case alone, which is
// what the search tests rely on.
const std::string kYelCapital = "\xC5\xEB\xFC";  // Ель
const std::string kYelCapitals = "\xC5\xCB\xDC"; // ЕЛЬ
const std::string kPrivet = "\xCF\xF0\xE8\xE2\xE5\xF2"; // Привет

// The nine items and buttons that need a selection.
QList<QObject*> selectionCommands(const TMainForm& form)
{
    // Returned as QObject because actions and buttons share no nearer base class. isEnabled()
    // sorts them out again, so an entry must be a QAction or a widget.
    return {form.CutItem, form.CopyItem, form.DeleteItem, form.CutPopupItem, form.CopyPopupItem,
            form.DeletePopupItem, form.CutButton, form.CopyButton, form.DeleteButton};
}

bool isEnabled(QObject* object)
{
    if (auto* action = qobject_cast<QAction*>(object))
        return action->isEnabled();
    // Whatever is not an action is taken to be a widget without a check, so an object of a third
    // kind must not be put in the lists.
    return static_cast<QWidget*>(object)->isEnabled();
}

// Checks that the selection commands are offered exactly when text is
// selected, and that the others are always offered.
QString commandStateFault(const TMainForm& form)
{
    // One expected state for all nine: any selection, even of one character, enables them, and a
    // bare caret disables them.
    const bool selected = form.Edit->SelLength() > 0;
    // The first mismatch is returned as text instead of being asserted here, because QVERIFY
    // returns without a value and so works only in a void function. Callers take an empty string
    // as "all is well".
    for (QObject* command : selectionCommands(form))
        if (isEnabled(command) != selected)
            return QStringLiteral("%1 enabled: %2 with a selection of %3")
                .arg(command->objectName().isEmpty() ? command->property("text").toString() : command->objectName())
                .arg(isEnabled(command))
                .arg(form.Edit->SelLength());
    // These five must be enabled with or without a selection; the clipboard's content is not
    // considered.
    for (QObject* command : QList<QObject*>{form.PasteItem, form.SelectAllItem, form.PastePopupItem,
                                            form.SelectAllPopupItem, form.PasteButton})
        if (!isEnabled(command))
            return QStringLiteral("paste or select all disabled");
    return {};
}

// The text F5 inserts for a locale, from the locale's own formatting.
QString stamp(const QLocale& locale, const QString& separator, const QDateTime& now)
{
    // The hour has no leading zero and the minutes have two digits: five past nine gives "9:05 "
    // and then the short date, or "9 h 05 " with the separator " h ". The time is a parameter so
    // that a test can build the stamp for moments before and after the key press.
    return QString::number(now.time().hour()) + separator + now.toString(QStringLiteral("mm")) + QLatin1Char(' ')
        + locale.toString(now.date(), QLocale::ShortFormat);
}

std::string bytes(const QString& text)
{
    // The editor's text is compared as Windows-1251 bytes, so expected Unicode text goes through
    // the same encoding first.
    return editor::Win1251::fromUnicode(text);
}

QLineEdit* findWhat(const TMainForm& form)
{
    // The field is found by its object name alone. If the dialog's name for it changes, findChild
    // returns null and the tests that type into it break.
    return form.FindDialog->findChild<QLineEdit*>(QStringLiteral("FindWhat"));
}

QPushButton* findNextButton(const TMainForm& form)
{
    return form.FindDialog->findChild<QPushButton*>(QStringLiteral("FindNext"));
}

// Enters a row's steps into a widget: "Ctrl+R" and "Ctrl+E" press those
// keys, "commit:" and a text commits the text as an input method does, and
// anything else is typed one key per character.
void enterSteps(QWidget* widget, const QStringList& steps)
{
    // The special steps are matched before plain typing, so a row cannot type the words "Ctrl+R"
    // or a text starting with "commit:" literally.
    const QString commitPrefix = QStringLiteral("commit:");
    for (const QString& step : steps) {
        if (step == QLatin1String("Ctrl+R")) {
            QTest::keyClick(widget, Qt::Key_R, Qt::ControlModifier);
        } else if (step == QLatin1String("Ctrl+E")) {
            QTest::keyClick(widget, Qt::Key_E, Qt::ControlModifier);
        } else if (step.startsWith(commitPrefix)) {
            // A commit brings a finished string without key presses, so it reaches the widget by
            // another path than typing does. "commit:kak" sends "kak" in one event. sendEvent
            // delivers it before returning, so the event may live on the stack.
            QInputMethodEvent commit;
            commit.setCommitString(step.mid(commitPrefix.size()));
            QCoreApplication::sendEvent(widget, &commit);
        } else {
            testsupport::typeText(widget, step);
        }
    }
}

// Runs a search command and says what became of it: the start of the new
// selection, or the "not found" message's text (which is closed).
struct SearchOutcome {
    // Stays -1 when a message came up, which is how callers tell "not found" from a match at
    // offset 0.
    int start = -1;
    QString message;
    QString caption;
};

// The command runs inside answerMessage, so a message box it opens is answered with OK and does
// not block the test. With no box, the selection left in the editor is the result.
SearchOutcome search(TMainForm& form, const std::function<void()>& command)
{
    SearchOutcome outcome;
    const testsupport::MessageSeen seen = testsupport::answerMessage(QMessageBox::Ok, command);
    outcome.message = seen.text;
    outcome.caption = seen.caption;
    if (!seen.shown)
        outcome.start = form.Edit->SelStart();
    return outcome;
}

} // namespace

class TestCommands : public QObject {
    Q_OBJECT
    QTemporaryDir dir;
    // The folder is shared by every test of the class and removed with it, so the tests use
    // different file names to keep one from finding another's output.
    QString path(const QString& name) const { return dir.filePath(name); }

private slots:
    // Qt Test runs the private slots in the order declared, with initTestCase first. A slot ending
    // in _data is not a test itself: it fills the table of rows for the slot with the same name,
    // which then runs once per row.
    void initTestCase();
    void selectionCommandsFollowTheSelection();
    void deleteWithoutSelectionDoesNothing();
    void clipboardCommands_data();
    void clipboardCommands();
    void dateTimeAtTheCaretAndOverTheSelection();
    void dateTimeInTheRegionalSettings_data();
    void dateTimeInTheRegionalSettings();
    void dateTimeFollowsALocaleChange();
    void wordWrapKeepsTheTextAndTheSavedBytes();
    void cancelledFontDialogChangesNothing();
    void chosenFontGoesToTheEditor();
    void findThroughTheDialogAndAgain();
    void findOptions_data();
    void findOptions();
    void searchAgainWithoutTextOpensTheDialog();
    void findDialogKeepsItsTextAndHoldsOnlyWindows1251();
    void findTextFollowsTheInputLanguage_data();
    void findTextFollowsTheInputLanguage();
    void findStartsFromTheSelection_data();
    void findStartsFromTheSelection();
    void printToPdfThroughThePrintDialog_data();
    void printToPdfThroughThePrintDialog();
    void cancelledPrintDialogPrintsNothing();
    void printerSetupWithoutPrinter();
    void undoAndRedoBesideTheCommandKeys();
    void undoStopsAtTheSavedText();
    void undoToTheOpenedTextLeavesNothingToSave();
    void exitClosesTheWindow();
};

void TestCommands::initTestCase()
{
    // The title must be set before any test runs, because the message captions are later compared
    // with it.
    Application::SetTitle(QStringLiteral("Talvex"));
    // The toolkit's own file dialogs, which the tests can drive.
    QCoreApplication::setAttribute(Qt::AA_DontUseNativeDialogs);
}

void TestCommands::selectionCommandsFollowTheSelection()
{
    auto w = ShownWindow::holding("one two\r\nthree");
    QVERIFY(w.shown());
    QCOMPARE(commandStateFault(w.form()), QString());
    // Fixes the starting state. commandStateFault() compares the commands with the selection, so
    // it would also be content with a document that opened selected and its commands enabled.
    QVERIFY(!w->CutItem->isEnabled());

    // Each step works on what the one before left, so the order matters: Shift+Right selects "o",
    // Right drops the selection, Ctrl+A selects the whole text and "1" replaces it. Only digits
    // are typed, because letters depend on the input language.
    const QList<QPair<const char*, std::function<void()>>> steps = {
        {"Shift+Right", [&] { w.key(Qt::Key_Right, Qt::ShiftModifier); }},
        {"Right", [&] { w.key(Qt::Key_Right); }},
        {"Ctrl+A", [&] { w.key(Qt::Key_A, Qt::ControlModifier); }},
        {"typing over it", [&] { QTest::keyClicks(w->Edit, QStringLiteral("1")); }},
        {"Select All popup item", [&] { w->SelectAllPopupItem->trigger(); }},
        {"Delete button", [&] { QTest::mouseClick(w->DeleteButton, Qt::LeftButton); }},
        {"typing", [&] { QTest::keyClicks(w->Edit, QStringLiteral("12345")); }},
        {"Shift+Home", [&] { w.key(Qt::Key_Home, Qt::ShiftModifier); }},
        {"Ctrl+X", [&] { w.key(Qt::Key_X, Qt::ControlModifier); }},
        {"Ctrl+Z", [&] { w.key(Qt::Key_Z, Qt::ControlModifier); }},
        {"Select All item", [&] { w->SelectAllItem->trigger(); }},
        {"Delete item", [&] { w->DeleteItem->trigger(); }},
    };
    for (const auto& [name, step] : steps) {
        step();
        // Checked after every step, so a command state that lags behind the selection is caught at
        // the step that caused it, and the step's name goes into the failure message.
        QVERIFY2(commandStateFault(w.form()).isEmpty(),
                 qPrintable(name + QStringLiteral(": ") + commandStateFault(w.form())));
    }
}

void TestCommands::deleteWithoutSelectionDoesNothing()
{
    auto w = ShownWindow::holding("abc");
    QVERIFY(w.shown());
    w.select(1, 0);
    // The items are disabled then; their handler alone does nothing either.
    w->DeleteItem->trigger();
    QTest::mouseClick(w->DeleteButton, Qt::LeftButton);
    // Calling the handler directly passes by the disabled item and button, so the handler's own
    // treatment of an empty selection is tested.
    w->DeleteItemClick();
    // A handler that deleted forward, as the Delete key does, would leave "ac" with the caret at
    // 1.
    QCOMPARE(w->Edit->Text(), std::string("abc"));
    QVERIFY(w.unmarked());
    QCOMPARE(w->Edit->SelStart(), 1);
}

void TestCommands::clipboardCommands_data()
{
    // The value, not the row's title, is the key looked up in the ways map of clipboardCommands(),
    // so the two must agree.
    QTest::addColumn<QString>("how");
    QTest::newRow("keys") << QStringLiteral("keys");
    QTest::newRow("menu") << QStringLiteral("menu");
    QTest::newRow("context menu") << QStringLiteral("popup");
    QTest::newRow("tool bar") << QStringLiteral("buttons");
}

// Cut, copy, paste and delete by every way of reaching them; cut, paste and
// delete mark the document modified, copy does not.
void TestCommands::clipboardCommands()
{
    QFETCH(QString, how);
    auto w = ShownWindow::holding(kPrivet + " world");
    QVERIFY(w.shown());
    struct Ways {
        std::function<void()> cut, copy, paste, remove;
    };
    // The "keys" row presses keys for cut, copy and paste, and removes text through the menu item.
    // The lambdas hold w by reference and are used only while it is alive.
    const QMap<QString, Ways> ways = {
        {QStringLiteral("keys"),
         {[&] { w.key(Qt::Key_X, Qt::ControlModifier); }, [&] { w.key(Qt::Key_C, Qt::ControlModifier); },
          [&] { w.key(Qt::Key_V, Qt::ControlModifier); }, [&] { w->DeleteItem->trigger(); }}},
        {QStringLiteral("menu"),
         {[&] { w->CutItem->trigger(); }, [&] { w->CopyItem->trigger(); },
          [&] { w->PasteItem->trigger(); }, [&] { w->DeleteItem->trigger(); }}},
        {QStringLiteral("popup"),
         {[&] { w->CutPopupItem->trigger(); }, [&] { w->CopyPopupItem->trigger(); },
          [&] { w->PastePopupItem->trigger(); }, [&] { w->DeletePopupItem->trigger(); }}},
        {QStringLiteral("buttons"),
         {[&] { QTest::mouseClick(w->CutButton, Qt::LeftButton); },
          [&] { QTest::mouseClick(w->CopyButton, Qt::LeftButton); },
          [&] { QTest::mouseClick(w->PasteButton, Qt::LeftButton); },
          [&] { QTest::mouseClick(w->DeleteButton, Qt::LeftButton); }}},
    };
    // Reading a const QMap by key returns a copy, whose life the reference extends. A key missing
    // from the map would give empty functions, and calling one throws std::bad_function_call.
    const Ways& way = ways[how];
    // The clipboard outlives a row, so without this the copy check could pass on text left by the
    // row before.
    QApplication::clipboard()->clear();

    w.select(0, 6);
    way.copy();
    QCOMPARE(QApplication::clipboard()->text(), QString::fromUtf8("Привет"));
    QVERIFY(w.unmarked());

    // A caret just after the first word: the paste must insert there and keep " world", giving 6 +
    // 6 + 6 = 18 bytes.
    w.select(6, 0);
    way.paste();
    QCOMPARE(w->Edit->Text(), kPrivet + kPrivet + " world");
    QVERIFY(w.marked());

    // Paste has set the modified flag and the status bar marker. Both are cleared, so that the
    // marker checked after the cut can only come from the cut; the same is done before the delete.
    w->Edit->SetModified(false);
    w->StatusBar->SetPanelText(TMainForm::ModifiedPanel, QString());
    // The two words take offsets 0 to 11, so 12 and a length of 6 is " world" with its space.
    w.select(12, 6);
    way.cut();
    QCOMPARE(w->Edit->Text(), kPrivet + kPrivet);
    QCOMPARE(QApplication::clipboard()->text(), QStringLiteral(" world"));
    QVERIFY(w.marked());

    w->Edit->SetModified(false);
    w->StatusBar->SetPanelText(TMainForm::ModifiedPanel, QString());
    w.select(0, 6);
    way.remove();
    QCOMPARE(w->Edit->Text(), kPrivet);
    QVERIFY(w.marked());
    // Delete must not touch the clipboard: it still holds what the cut put there, not the word
    // just removed.
    QCOMPARE(QApplication::clipboard()->text(), QStringLiteral(" world"));
}

void TestCommands::dateTimeAtTheCaretAndOverTheSelection()
{
    auto w = ShownWindow::holding("abcdef");
    QVERIFY(w.shown());
    const QLocale locale = QLocale::system();
    QCOMPARE(w->FormatSettings, locale);

    // F5 in the middle of a word.
    w.select(3, 0);
    // The minute, or the day, may change while the key is handled. The clock is read on both sides
    // of the key press and a stamp built from either reading is accepted.
    QDateTime before = QDateTime::currentDateTime();
    w.key(Qt::Key_F5);
    QDateTime after = QDateTime::currentDateTime();
    std::string text = w->Edit->Text();
    QVERIFY2(text == "abc" + bytes(stamp(locale, QStringLiteral(":"), before)) + "def"
                 || text == "abc" + bytes(stamp(locale, QStringLiteral(":"), after)) + "def",
             text.c_str());
    QVERIFY(w.marked());
    QCOMPARE(w->Edit->SelLength(), 0);
    QCOMPARE(w->Edit->SelStart(), int(text.size()) - 3); // the caret after the insertion

    // Over a selection, by the tool button: the selection is replaced, no
    // line break is added.
    w->Edit->SetText("abcdef");
    // Selects "bcde", so exactly "a" and "f" must remain around the stamp.
    w.select(1, 4);
    before = QDateTime::currentDateTime();
    QTest::mouseClick(w->DateTimeButton, Qt::LeftButton);
    after = QDateTime::currentDateTime();
    text = w->Edit->Text();
    QVERIFY2(text == "a" + bytes(stamp(locale, QStringLiteral(":"), before)) + "f"
                 || text == "a" + bytes(stamp(locale, QStringLiteral(":"), after)) + "f",
             text.c_str());
    QVERIFY(text.find('\n') == std::string::npos && text.find('\r') == std::string::npos);
}

void TestCommands::dateTimeInTheRegionalSettings_data()
{
    QTest::addColumn<QString>("locale");
    // The expected separators are written out here and not taken from the locale, so that the
    // program's own derivation of them is what gets tested.
    QTest::addColumn<QString>("separator"); // between hours and minutes
    QTest::newRow("C") << QStringLiteral("C") << QStringLiteral(":");
    QTest::newRow("United States") << QStringLiteral("en_US") << QStringLiteral(":");
    QTest::newRow("Russia") << QStringLiteral("ru_RU") << QStringLiteral(":");
    QTest::newRow("Finland") << QStringLiteral("fi_FI") << QStringLiteral(".");
    QTest::newRow("Denmark") << QStringLiteral("da_DK") << QStringLiteral(".");
    QTest::newRow("Canada, French") << QStringLiteral("fr_CA") << QStringLiteral(" h ");
    QTest::newRow("Bulgaria") << QStringLiteral("bg_BG") << QStringLiteral(":");
}

void TestCommands::dateTimeInTheRegionalSettings()
{
    QFETCH(QString, locale);
    QFETCH(QString, separator);
    ShownWindow w;
    QVERIFY(w.shown());
    // Changed after the window is built, so the command has to read FormatSettings when it inserts
    // the stamp.
    w->FormatSettings = QLocale(locale);
    const QDateTime before = QDateTime::currentDateTime();
    w->DateTimeItem->trigger();
    const QDateTime after = QDateTime::currentDateTime();
    const std::string text = w->Edit->Text();
    const std::string early = bytes(stamp(QLocale(locale), separator, before));
    const std::string late = bytes(stamp(QLocale(locale), separator, after));
    QVERIFY2(text == early || text == late, (text + " / " + early).c_str());
    // The expected stamp goes through the same encoding as the program's text. A character that
    // Windows-1251 lacks would become '?' on both sides and the comparison above would still pass,
    // so it is looked for separately.
    QVERIFY(text.find('?') == std::string::npos);
}

// A locale whose digits Windows-1251 lacks gets Latin digits; and a change
// of the regional settings announced by the system is taken up.
void TestCommands::dateTimeFollowsALocaleChange()
{
    ShownWindow w;
    QVERIFY(w.shown());
    w->FormatSettings = QLocale(QStringLiteral("ar_EG"));
    w.key(Qt::Key_F5);
    const std::string arabic = w->Edit->Text();
    QVERIFY2(arabic.find('?') == std::string::npos, arabic.c_str());
    // The year is written by std::to_string in Latin digits, so it is found only if the date has a
    // full year in those digits.
    QVERIFY2(arabic.find(std::to_string(QDate::currentDate().year())) != std::string::npos, arabic.c_str());

    w->Edit->Clear();
    // A locale set by hand gives the event something to replace. If the announcement were ignored,
    // the Finnish "." would stay between hours and minutes.
    w->FormatSettings = QLocale(QStringLiteral("fi_FI"));
    QEvent change(QEvent::LocaleChange);
    QCoreApplication::sendEvent(qApp, &change);
    QCOMPARE(w->FormatSettings, QLocale::system());
    const QDateTime before = QDateTime::currentDateTime();
    w.key(Qt::Key_F5);
    const QDateTime after = QDateTime::currentDateTime();
    const std::string text = w->Edit->Text();
    QVERIFY(text == bytes(stamp(QLocale::system(), QStringLiteral(":"), before))
            || text == bytes(stamp(QLocale::system(), QStringLiteral(":"), after)));
}

void TestCommands::wordWrapKeepsTheTextAndTheSavedBytes()
{
    // The first line is 40 times 7 = 280 characters without a line break, so that there is
    // something to wrap; the text has just two real line breaks.
    std::string text;
    for (int i = 0; i < 40; ++i)
        text += kPrivet + " ";
    text += "\r\nshort\r\n";
    auto w = ShownWindow::holding(text);
    QVERIFY(w.shown());
    QVERIFY(!w->WrapItem->isChecked());
    QVERIFY(!w->Edit->WordWrap());
    w->Edit->Lines().SaveToFile(path(QStringLiteral("unwrapped.txt")));

    w->WrapItem->trigger();
    QVERIFY(w->WrapItem->isChecked());
    QVERIFY(w->Edit->WordWrap());
    QVERIFY(w.unmarked());
    QCOMPARE(w->Edit->Text(), text);
    w->Edit->Lines().SaveToFile(path(QStringLiteral("wrapped.txt")));
    // Wrapping is a matter of display. A wrap point written out as a line break would make this
    // file differ from the text, which holds only its own two breaks.
    QCOMPARE(testsupport::readBytes(path(QStringLiteral("wrapped.txt"))), text);
    QCOMPARE(testsupport::readBytes(path(QStringLiteral("unwrapped.txt"))), text);

    w->WrapItem->trigger();
    QVERIFY(!w->WrapItem->isChecked());
    QVERIFY(!w->Edit->WordWrap());
    QVERIFY(w.unmarked());
    QCOMPARE(w->Edit->Text(), text);
}

void TestCommands::cancelledFontDialogChangesNothing()
{
    auto w = ShownWindow::holding(kPrivet);
    QVERIFY(w.shown());
    const QFont before = w->Edit->Font();
    const bool shown = whenModal(
        [](QWidget* modal) {
            // QVERIFY inside the lambda leaves only the lambda. The failure is still recorded, but
            // the test function itself goes on.
            auto* dialog = qobject_cast<QFontDialog*>(modal);
            QVERIFY(dialog);
            QFont other(QStringLiteral("DejaVu Serif"));
            other.setPointSize(30);
            // Another family and size are chosen before rejecting, so a font applied while the
            // dialog is still open would show in the comparison below.
            dialog->setCurrentFont(other);
            dialog->reject();
        },
        [&] { QTest::mouseClick(w->FontButton, Qt::LeftButton); });
    // Without this check the test would pass even if the button opened no dialog, since nothing
    // would have changed then either.
    QVERIFY(shown);
    QCOMPARE(w->Edit->Font(), before);
    QVERIFY(w.unmarked());
}

void TestCommands::chosenFontGoesToTheEditor()
{
    auto w = ShownWindow::holding(kPrivet);
    QVERIFY(w.shown());
    const QFont before = w->Edit->Font();
    QFont shownFont;
    const bool shown = whenModal(
        [&](QWidget* modal) {
            auto* dialog = qobject_cast<QFontDialog*>(modal);
            QVERIFY(dialog);
            shownFont = dialog->currentFont();
            QFont other(QStringLiteral("DejaVu Serif"));
            other.setPointSize(30);
            dialog->setCurrentFont(other);
            dialog->accept();
        },
        [&] { w->FontItem->trigger(); });
    QVERIFY(shown);
    // The dialog opened on the editor's font.
    QCOMPARE(QFontInfo(shownFont).family(), QFontInfo(before).family());
    QCOMPARE(QFontInfo(shownFont).pixelSize(), 12);
    // QFontInfo tells which font is really used, not which was asked for, so this passes only
    // where DejaVu Serif is installed. The line below reads the size requested.
    QCOMPARE(QFontInfo(w->Edit->Font()).family(), QStringLiteral("DejaVu Serif"));
    QCOMPARE(w->Edit->Font().pointSize(), 30);
    QCOMPARE(w->Edit->Text(), kPrivet);
    QVERIFY(w.unmarked());
}

// The offsets in this text: ель at 0, Ель at 4, the line break at 7 and 8, ЕЛЬ at 9 and ельник at
// 13. By default case is ignored and part of a word counts, so all four are matches.
void TestCommands::findThroughTheDialogAndAgain()
{
    // ель, Ель, ЕЛЬ, ельник on two lines.
    auto w = ShownWindow::holding(kYel + " " + kYelCapital + "\r\n" + kYelCapitals + " " + kYel + "\xED\xE8\xEA");
    QVERIFY(w.shown());
    QVERIFY(!w->FindDialog->isVisible());
    w.key(Qt::Key_F, Qt::ControlModifier);
    QVERIFY(w->FindDialog->isVisible());
    // The dialog must not be modal: further down F3 and menu commands are used in the editor while
    // it stays open.
    QVERIFY(!w->FindDialog->isModal());
    QVERIFY(QApplication::activeModalWidget() == nullptr);
    // With no text to look for there is nothing to search, so the button is offered only once
    // something has been typed.
    QVERIFY(!findNextButton(w.form())->isEnabled());

    testsupport::typeText(findWhat(w.form()), QStringLiteral("el'")); // Russian keys
    QCOMPARE(w->FindDialog->FindText(), QString::fromUtf8("ель"));
    QVERIFY(findNextButton(w.form())->isEnabled());

    w.select(1, 0); // downward from the caret: the first one is passed
    auto outcome = search(w.form(), [&] { QTest::mouseClick(findNextButton(w.form()), Qt::LeftButton); });
    QCOMPARE(outcome.start, 4);
    QCOMPARE(w->Edit->SelText(), kYelCapital);
    // F3, from the dialog and from the editor.
    outcome = search(w.form(), [&] { QTest::keyClick(findWhat(w.form()), Qt::Key_F3); });
    QCOMPARE(outcome.start, 9);
    outcome = search(w.form(), [&] { w.key(Qt::Key_F3); });
    QCOMPARE(outcome.start, 13);
    // Only the three letters of ель are selected, not the whole word ельник.
    QCOMPARE(w->Edit->SelLength(), 3);

    // No more below, with wrapping round turned off: a message, and the
    // selection stays.
    auto* wrapBox = w->FindDialog->findChild<QCheckBox*>(QStringLiteral("WrapAround"));
    QVERIFY(wrapBox->isChecked());
    // A check box reacts only over its mark and label. The click goes 8 pixels from the left edge,
    // since the middle of a box stretched by the layout may be empty space.
    QTest::mouseClick(wrapBox, Qt::LeftButton, {}, QPoint(8, wrapBox->height() / 2));
    QVERIFY(!w->FindDialog->WrapAround());
    // Done twice, because a failed search must leave its starting point alone: the second one
    // fails the same way and the selection is still at 13.
    for (int i = 0; i < 2; ++i) {
        outcome = search(w.form(), [&] { w->SearchAgainItem->trigger(); });
        QCOMPARE(outcome.message, QString::fromUtf8("Cannot find \"ель\""));
        // The program's name, not the window's title with the file name.
        QCOMPARE(outcome.caption, QStringLiteral("Talvex"));
        QVERIFY(w->windowTitle() != outcome.caption);
        QCOMPARE(w->Edit->SelStart(), 13);
        QCOMPARE(w->Edit->SelLength(), 3);
    }
    QVERIFY(w.unmarked());
    QVERIFY(w->FindDialog->isVisible());

    QTest::mouseClick(w->FindDialog->findChild<QPushButton*>(QStringLiteral("Cancel")), Qt::LeftButton);
    QVERIFY(!w->FindDialog->isVisible());
}

void TestCommands::findOptions_data()
{
    QTest::addColumn<bool>("matchCase");
    QTest::addColumn<bool>("wholeWord");
    QTest::addColumn<QList<int>>("starts");
    // "Ель ель ЕЛЬ ельник ель", looking for "ель".
    QTest::newRow("neither") << false << false << QList<int>{0, 4, 8, 12, 19};
    // Matching case drops the capitalised words at 0 and 8. The match at 12 is the start of
    // ельник, which takes 12 to 17, so the last word stands at 19.
    QTest::newRow("match case") << true << false << QList<int>{4, 12, 19};
    // Whole words drop only the match at 12, because letters follow it there.
    QTest::newRow("whole word") << false << true << QList<int>{0, 4, 8, 19};
    QTest::newRow("both") << true << true << QList<int>{4, 19};
}

void TestCommands::findOptions()
{
    QFETCH(bool, matchCase);
    QFETCH(bool, wholeWord);
    QFETCH(QList<int>, starts);
    auto w = ShownWindow::holding(kYelCapital + " " + kYel + " " + kYelCapitals + " " + kYel + "\xED\xE8\xEA " + kYel);
    QVERIFY(w.shown());
    w->FindItem->trigger();
    testsupport::typeText(findWhat(w.form()), QStringLiteral("el'")); // Russian keys
    auto* caseBox = w->FindDialog->findChild<QCheckBox*>(QStringLiteral("MatchCase"));
    auto* wordBox = w->FindDialog->findChild<QCheckBox*>(QStringLiteral("WholeWord"));
    if (matchCase)
        QTest::mouseClick(caseBox, Qt::LeftButton, {}, QPoint(8, caseBox->height() / 2));
    if (wholeWord)
        QTest::mouseClick(wordBox, Qt::LeftButton, {}, QPoint(8, wordBox->height() / 2));
    // A box is clicked only when its option is wanted, so these two lines also prove that both
    // options start turned off.
    QCOMPARE(w->FindDialog->MatchCase(), matchCase);
    QCOMPARE(w->FindDialog->WholeWord(), wholeWord);
    w->FindDialog->SetWrapAround(false); // each match once

    QList<int> found;
    // At most five matches are expected, so ten tries are enough to reach the message that ends
    // the loop and still stop if the search never ends.
    for (int i = 0; i < 10; ++i) {
        const SearchOutcome outcome = search(w.form(), [&] { w.key(Qt::Key_F3); });
        if (outcome.start < 0)
            break;
        found.append(outcome.start);
    }
    QCOMPARE(found, starts);
}

void TestCommands::searchAgainWithoutTextOpensTheDialog()
{
    auto w = ShownWindow::holding("text");
    QVERIFY(w.shown());
    // F3 repeats the last search. With an empty text there is none to repeat, so the dialog must
    // open instead, and no text gets selected.
    w->FindDialog->SetFindText(QString());
    w.key(Qt::Key_F3);
    QVERIFY(w->FindDialog->isVisible());
    QCOMPARE(w->Edit->SelLength(), 0);

    w->FindDialog->hide();
    QTest::mouseClick(w->FindButton, Qt::LeftButton);
    QVERIFY(w->FindDialog->isVisible());
}

void TestCommands::findDialogKeepsItsTextAndHoldsOnlyWindows1251()
{
    auto w = ShownWindow::holding("a?b");
    QVERIFY(w.shown());
    w->EnglishItem->trigger(); // Latin letters as typed
    w->FindItem->trigger();
    // A character Windows-1251 lacks is a '?' there, as in the editor.
    testsupport::typeText(findWhat(w.form()), QString::fromUtf8("a\xE4\xB8\xAD"));
    QCOMPARE(w->FindDialog->FindText(), QStringLiteral("a?"));
    // The text is a euro sign, a Chinese character, a line break and a second line. Windows-1251
    // has the euro sign, so it stays; the Chinese character becomes '?'; everything from the line
    // break on is dropped.
    w->FindDialog->SetFindText(QString::fromUtf8("\xE2\x82\xAC\xE4\xB8\xAD\nsecond line"));
    QCOMPARE(w->FindDialog->FindText(), QString::fromUtf8("\xE2\x82\xAC?"));
    w->FindDialog->SetFindText(QStringLiteral("a?"));

    w->FindDialog->reject(); // Escape or Cancel
    QVERIFY(!w->FindDialog->isVisible());
    w->FindItem->trigger();
    // The editor has no selection here, so opening the dialog again must bring back the old text
    // and not replace it.
    QCOMPARE(w->FindDialog->FindText(), QStringLiteral("a?"));
    QCOMPARE(search(w.form(), [&] { w.key(Qt::Key_F3); }).start, 0);
    QCOMPARE(w->Edit->SelText(), std::string("a?"));
}

void TestCommands::findTextFollowsTheInputLanguage_data()
{
    // The language in force before the first step; the steps may switch it on the way.
    QTest::addColumn<bool>("english");
    QTest::addColumn<QStringList>("steps");
    QTest::addColumn<QString>("text");
    // In Russian these stand for э, ы, ю and щ. The sharp s is missing from the capitals in the
    // row below because QString::toUpper() turns it into the two letters "SS".
    const QString aUmlaut(QChar(0xE4)), oUmlaut(QChar(0xF6)), uUmlaut(QChar(0xFC)), sharpS(QChar(0xDF));
    QTest::newRow("russian word") << false << QStringList{"tekst"} << QString::fromUtf8("текст");
    QTest::newRow("english word") << true << QStringList{"tekst"} << QStringLiteral("tekst");
    QTest::newRow("russian capitals") << false << QStringList{"MOSKVA"} << QString::fromUtf8("МОСКВА");
    // The double quote gives the hard sign and the apostrophe the soft sign: S"ezd becomes Съезд
    // and sol' becomes соль. In English both stay quotes, as the next row shows.
    QTest::newRow("hard and soft sign") << false << QStringList{"S\"ezd sol'"}
                                        << QString::fromUtf8("Съезд соль");
    QTest::newRow("quotes in english") << true << QStringList{"\"'"} << QStringLiteral("\"'");
    QTest::newRow("umlauts and sharp s") << false
                                         << QStringList{aUmlaut + oUmlaut + uUmlaut + sharpS
                                                        + aUmlaut.toUpper() + oUmlaut.toUpper() + uUmlaut.toUpper()}
                                         << QString::fromUtf8("эыющЭЫЮ");
    QTest::newRow("digits, signs, grave accent") << false << QStringList{"2+2=4`?"} << QStringLiteral("2+2=4 ?");
    // The switch affects only what is typed afterwards: the first "da" stays да, the second is
    // Latin and the third is Russian again.
    QTest::newRow("english while open") << false << QStringList{"da", "Ctrl+E", "da", "Ctrl+R", "da"}
                                        << QString::fromUtf8("даdaда");
    QTest::newRow("russian while open") << true << QStringList{"net", "Ctrl+R", "net"}
                                        << QString::fromUtf8("netнет");
    // Committed text is converted like typed text: "kak" becomes как, and a-umlaut becomes э.
    QTest::newRow("input method commit") << false << QStringList{"commit:kak", "commit:" + aUmlaut}
                                         << QString::fromUtf8("какэ");
    QTest::newRow("input method in english") << true << QStringList{"commit:kak"} << QStringLiteral("kak");
}

// The find text gets what the same keys give in the editor.
void TestCommands::findTextFollowsTheInputLanguage()
{
    QFETCH(bool, english);
    QFETCH(QStringList, steps);
    QFETCH(QString, text);
    ShownWindow w;
    QVERIFY(w.shown());
    QAction* startLanguage = english ? w->EnglishItem : w->RussianItem;
    startLanguage->trigger();
    w->FindItem->trigger();
    enterSteps(findWhat(w.form()), steps);
    QCOMPARE(w->FindDialog->FindText(), text);

    w->FindDialog->hide();
    // The steps may have ended in the other language, so the starting one is set again before they
    // are repeated in the editor.
    startLanguage->trigger();
    w->Edit->setFocus();
    enterSteps(w->Edit, steps);
    QCOMPARE(w->Edit->Text(), bytes(text));
}

void TestCommands::findStartsFromTheSelection_data()
{
    QTest::addColumn<int>("start");
    QTest::addColumn<int>("length");
    QTest::addColumn<QString>("text");
    // "Привет ель\r\nель" with "old" found before.
    QTest::newRow("a word") << 7 << 3 << QString::fromUtf8("ель");
    // In "Привет ель\r\nель" the first line takes offsets 0 to 9, the line break 10 and 11, and
    // the second line starts at 12.
    QTest::newRow("the whole line") << 0 << 10 << QString::fromUtf8("Привет ель");
    // Offsets 7 to 12 cover ель, the line break and one letter of the next line. The find text is
    // a single line, so a selection with a break in it leaves the earlier text alone.
    QTest::newRow("across the line break") << 7 << 6 << QStringLiteral("old");
    QTest::newRow("the line break alone") << 10 << 2 << QStringLiteral("old");
    QTest::newRow("nothing selected") << 4 << 0 << QStringLiteral("old");
}

void TestCommands::findStartsFromTheSelection()
{
    QFETCH(int, start);
    QFETCH(int, length);
    QFETCH(QString, text);
    auto w = ShownWindow::holding(kPrivet + " " + kYel + "\r\n" + kYel);
    QVERIFY(w.shown());
    // Set before the dialog opens, so that a row whose selection must not be taken over can be
    // told from one that leaves the field empty.
    w->FindDialog->SetFindText(QStringLiteral("old"));
    w.select(start, length);
    w.key(Qt::Key_F, Qt::ControlModifier);
    QVERIFY(w->FindDialog->isVisible());
    QCOMPARE(w->FindDialog->FindText(), text);
    // The whole field is selected, which is what lets the typing at the end replace the text
    // instead of adding to it.
    QCOMPARE(findWhat(w.form())->selectedText(), text);
    QCOMPARE(w->Edit->SelStart(), start); // the editor's selection stays
    QCOMPARE(w->Edit->SelLength(), length);

    // Typing replaces it.
    testsupport::typeText(findWhat(w.form()), QStringLiteral("mir"));
    QCOMPARE(w->FindDialog->FindText(), QString::fromUtf8("мир"));
}

void TestCommands::printToPdfThroughThePrintDialog_data()
{
    QTest::addColumn<QString>("how");
    QTest::newRow("Ctrl+P") << QStringLiteral("key");
    QTest::newRow("File menu") << QStringLiteral("menu");
    QTest::newRow("tool button") << QStringLiteral("button");
}

// With no printer on the machine, the dialog offers printing to a PDF file.
void TestCommands::printToPdfThroughThePrintDialog()
{
    QFETCH(QString, how);
    auto w = ShownWindow::holding("\xD1\xFA\xE5\xF8\xFC \xE6\xE5 \xE5\xF9\xB8\r\n" + kPrivet + ", " + kYel);
    QVERIFY(w.shown());
    // Each row prints to its own file, such as printed-key.pdf, so a file left by an earlier row
    // cannot satisfy the check that it exists.
    const QString pdf = path(QStringLiteral("printed-%1.pdf").arg(how));
    QString printerName;
    const bool shown = whenModal(
        [&](QWidget* modal) {
            auto* dialog = qobject_cast<QPrintDialog*>(modal);
            QVERIFY(dialog);
            // "filename" is the object name inside the toolkit's own print dialog, not one the
            // program gives, so the test depends on that dialog being used and keeping the name.
            auto* fileName = dialog->findChild<QLineEdit*>(QStringLiteral("filename"));
            QVERIFY(fileName);
            fileName->setText(pdf);
            dialog->accept();
        },
        [&] {
            if (how == QStringLiteral("key"))
                w.key(Qt::Key_P, Qt::ControlModifier);
            else if (how == QStringLiteral("menu"))
                w->PrintItem->trigger();
            else
                QTest::mouseClick(w->PrintButton, Qt::LeftButton);
        });
    QVERIFY(shown);
    QVERIFY(QFile::exists(pdf));
    const QString text = testsupport::pdfText(pdf);
    // Only the beginning is compared, so whatever the text extraction adds after the last line
    // does not matter. The text's CR LF is read back as a single line feed.
    QVERIFY2(text.startsWith(QString::fromUtf8("Съешь же ещё\nПривет, ель")), qPrintable(text));
    QVERIFY(w.unmarked());
}

void TestCommands::cancelledPrintDialogPrintsNothing()
{
    auto w = ShownWindow::holding(kPrivet);
    QVERIFY(w.shown());
    const QString pdf = path(QStringLiteral("cancelled.pdf"));
    const bool shown = whenModal(
        [&](QWidget* modal) {
            // The file name is filled in before rejecting, so a program that printed regardless
            // would create exactly the file looked for below.
            modal->findChild<QLineEdit*>(QStringLiteral("filename"))->setText(pdf);
            static_cast<QDialog*>(modal)->reject();
        },
        [&] { w->PrintItem->trigger(); });
    QVERIFY(shown);
    QVERIFY(!QFile::exists(pdf));
}

void TestCommands::printerSetupWithoutPrinter()
{
    // The message is expected only when no default printer is set, so on a machine that has one
    // the test is skipped, not failed.
    if (!QPrinterInfo::defaultPrinterName().isEmpty())
        QSKIP("this machine has a default printer");
    ShownWindow w;
    QVERIFY(w.shown());
    const testsupport::MessageSeen seen
        = testsupport::answerMessage(QMessageBox::Ok, [&] { w->PrinterSetupItem->trigger(); });
    QVERIFY(seen.shown);
    QCOMPARE(seen.text, QStringLiteral("There is no default printer currently selected."));
    QCOMPARE(seen.caption, Application::Title());
    QCOMPARE(seen.icon, QMessageBox::Critical);
}

// The command keys are taken from the editor; its own undo and redo keys
// are not.
void TestCommands::undoAndRedoBesideTheCommandKeys()
{
    ShownWindow w;
    QVERIFY(w.shown());
    // The five characters, space included, form one typing run: a single Ctrl+Z takes them all
    // away. Ctrl+Shift+Z and Ctrl+Y must both bring them back.
    QTest::keyClicks(w->Edit, QStringLiteral("12 34"));
    QCOMPARE(w->Edit->Text(), std::string("12 34"));
    w.key(Qt::Key_Z, Qt::ControlModifier);
    QCOMPARE(w->Edit->Text(), std::string());
    w.key(Qt::Key_Z, Qt::ControlModifier | Qt::ShiftModifier);
    QCOMPARE(w->Edit->Text(), std::string("12 34"));
    w.key(Qt::Key_Z, Qt::ControlModifier);
    QCOMPARE(w->Edit->Text(), std::string());
    w.key(Qt::Key_Y, Qt::ControlModifier);
    QCOMPARE(w->Edit->Text(), std::string("12 34"));

    // Commands are undone like typing.
    w.key(Qt::Key_A, Qt::ControlModifier);
    w.key(Qt::Key_X, Qt::ControlModifier);
    QCOMPARE(w->Edit->Text(), std::string());
    w.key(Qt::Key_Z, Qt::ControlModifier);
    QCOMPARE(w->Edit->Text(), std::string("12 34"));
    w.select(2, 0);
    w.key(Qt::Key_F5);
    // The stamp's text varies, so only growth beyond the five characters of "12 34" is checked.
    // One undo must then remove the whole stamp.
    QVERIFY(w->Edit->Text().size() > 5);
    w.key(Qt::Key_Z, Qt::ControlModifier);
    QCOMPARE(w->Edit->Text(), std::string("12 34"));
}

// The saved text is a point in the history: undo or redo that comes back to
// it takes the marker away and closing asks nothing; leaving it marks the
// document again. A save also ends the typing run, so undo stops there.
void TestCommands::undoStopsAtTheSavedText()
{
    const QString name = path(QStringLiteral("abc.txt"));
    QVERIFY(testsupport::writeBytes(name, "abc"));
    ShownWindow w;
    QVERIFY(w.shown());
    // The answer picks the file in the dialog. A single entry coming back means that no other
    // question was asked on the way.
    QCOMPARE(testsupport::answering({QStringLiteral("pick ") + name}, [&] { w->OpenItem->trigger(); }).size(), 1);
    // In Russian the x and y typed below would not reach the file as these Latin letters.
    w->EnglishItem->trigger();
    w.select(3, 0);
    QTest::keyClicks(w->Edit, QStringLiteral("x"));
    w.key(Qt::Key_S, Qt::ControlModifier);
    QCOMPARE(testsupport::readBytes(name), std::string("abcx"));
    QVERIFY(w.unmarked());
    QTest::keyClicks(w->Edit, QStringLiteral("y"));
    QVERIFY(w.marked());

    // Removes "y" alone, because the save closed the run that "x" belongs to. If both were in one
    // run, this undo would go straight to "abc" and skip the saved text.
    w.key(Qt::Key_Z, Qt::ControlModifier);
    QCOMPARE(w->Edit->Text(), std::string("abcx"));
    QVERIFY(w.unmarked());
    // Going back past the save leaves the text different from the file, so the document is
    // modified again although it equals what was first opened.
    w.key(Qt::Key_Z, Qt::ControlModifier);
    QCOMPARE(w->Edit->Text(), std::string("abc"));
    QVERIFY(w.marked());
    w.key(Qt::Key_Y, Qt::ControlModifier);
    QCOMPARE(w->Edit->Text(), std::string("abcx"));
    QVERIFY(w.unmarked());

    bool closed = false;
    // No answers are supplied and none may be needed: an empty list means that closing asked
    // nothing.
    QCOMPARE(testsupport::answering({}, [&] { closed = w->close(); }), QStringList());
    QVERIFY(closed);
    QCOMPARE(testsupport::readBytes(name), std::string("abcx"));
}

// Undo back to the text as opened leaves nothing to save.
void TestCommands::undoToTheOpenedTextLeavesNothingToSave()
{
    const QString name = path(QStringLiteral("saved.txt"));
    QVERIFY(testsupport::writeBytes(name, "saved text"));
    ShownWindow w;
    QVERIFY(w.shown());
    QCOMPARE(testsupport::answering({QStringLiteral("pick ") + name}, [&] { w->OpenItem->trigger(); }).size(), 1);
    QCOMPARE(w->Edit->Text(), std::string("saved text"));
    QVERIFY(w.unmarked());

    w.select(5, 0);
    QTest::keyClicks(w->Edit, QStringLiteral("x"));
    // The input language is not set in this test, so which letter the key gives is left open; it
    // only matters that the text changed.
    QVERIFY(w->Edit->Text() != std::string("saved text"));
    QVERIFY(w.marked());
    w.key(Qt::Key_Z, Qt::ControlModifier);
    QCOMPARE(w->Edit->Text(), std::string("saved text"));
    QCOMPARE(w->StatusBar->PanelText(TMainForm::ModifiedPanel), QString());
    QVERIFY(!w->Edit->Modified());

    bool closed = false;
    QCOMPARE(testsupport::answering({}, [&] { closed = w->close(); }), QStringList());
    QVERIFY(closed);
    QCOMPARE(testsupport::readBytes(name), std::string("saved text"));
}

// Whether a modified document asks to be saved first is the close query's
// business; here the window simply closes.
void TestCommands::exitClosesTheWindow()
{
    auto w = ShownWindow::holding("text");
    QVERIFY(w.shown());
    // The Find dialog is opened first, so that leaving the program is tested with a second window
    // still on screen.
    w->FindItem->trigger();
    QVERIFY(w->FindDialog->isVisible());
    w->ExitItem->trigger();
    QVERIFY(!w->isVisible());
}

// Supplies main(), which creates the application object the widgets need and runs the slots. The
// include after it brings in the meta-object code, needed because the Q_OBJECT class is declared
// in a source file; it has to come after the class.
QTEST_MAIN(TestCommands)
#include "test_commands.moc"
