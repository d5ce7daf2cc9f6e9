// The search dialogs of the main window driven as a user would: Find with
// its direction and wrapping round, Replace and Replace All, Go To Line,
// and the input language inside each of them.

#include "MainUnit.h"
#include "TestSupport.h"
#include "WindowSupport.h"
#include "editor/Memo.h"
#include "editor/Win1251.h"
#include "platform/FindDialog.h"
#include "platform/GoToLineDialog.h"
#include "platform/ReplaceDialog.h"
#include "platform/SearchField.h"
#include "platform/StatusBar.h"

#include <QAbstractScrollArea>
#include <QAction>
#include <QCheckBox>
#include <QGroupBox>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QScrollBar>
#include <QTest>

#include <string>

using testsupport::ShownWindow;

namespace {

std::string bytes(const QString& text)
{
    return editor::Win1251::fromUnicode(text);
}

template <class Widget>
Widget* child(QWidget* dialog, const char* name)
{
    auto* widget = dialog->findChild<Widget*>(QLatin1String(name));
    if (!widget)
        qFatal("no %s in %s", name, qPrintable(dialog->objectName()));
    return widget;
}

// A check box or radio button clicked on its box, as a user does.
void clickOption(QAbstractButton* option)
{
    QTest::mouseClick(option, Qt::LeftButton, {}, QPoint(8, option->height() / 2));
}

void setOption(QAbstractButton* option, bool on)
{
    if (option->isChecked() != on)
        clickOption(option);
    QCOMPARE(option->isChecked(), on);
}

void click(QWidget* dialog, const char* button)
{
    QTest::mouseClick(child<QPushButton>(dialog, button), Qt::LeftButton);
}

// The outcome of a search command: the new selection, or the text and
// caption of the message it showed (which is closed).
struct Outcome {
    int start = -1;
    int length = 0;
    QString message;
    QString caption;
};

Outcome run(TMainForm& form, const std::function<void()>& command)
{
    Outcome outcome;
    const testsupport::MessageSeen seen = testsupport::answerMessage(QMessageBox::Ok, command);
    outcome.message = seen.text;
    outcome.caption = seen.caption;
    if (!seen.shown) {
        outcome.start = form.Edit->SelStart();
        outcome.length = form.Edit->SelLength();
    }
    return outcome;
}

// The mark beside a search field.
QString languageMark(QLineEdit* field)
{
    return child<QLabel>(field->parentWidget(), "LanguageMark")->text();
}

// Whether a key is left to the window's shortcuts while `widget` has focus:
// the shortcut override that would let the field take it stays unaccepted.
bool leftToTheWindow(QWidget* widget, Qt::Key key, Qt::KeyboardModifiers modifiers)
{
    QKeyEvent override(QEvent::ShortcutOverride, key, modifiers);
    override.ignore();
    QCoreApplication::sendEvent(widget, &override);
    return !override.isAccepted();
}

// ab xAb abc / AB ab: "ab" at 0, 4, 7, 12 and 15; of the same case at 0, 7
// and 15; whole words at 0, 12 and 15.
const std::string kSearchText = "ab xAb abc\r\nAB ab";

} // namespace

class TestSearchDialogs : public QObject {
    Q_OBJECT

private slots:
    void findDialogStartsDownWithWrapping();
    void findDirectionsAndWrapping_data();
    void findDirectionsAndWrapping();
    void searchAgainAndFindPrevious();
    void replaceAll_data();
    void replaceAll();
    void replaceOneAtATime();
    void undoOfReplaceAllGivesBackThePlace_data();
    void undoOfReplaceAllGivesBackThePlace();
    void findAndReplaceShareTheirText();
    void goToLine();
    void goToLineBeyondTheText();
    void goToLineScrollsTheLineIntoView();
    void commandKeysWinOverAFieldsOwnBindings();
    void languageKeysInEveryDialog();
    void fieldsShowTheirLanguage();
};

void TestSearchDialogs::findDialogStartsDownWithWrapping()
{
    ShownWindow w;
    QVERIFY(w.shown());
    w.key(Qt::Key_F, Qt::ControlModifier);
    QVERIFY(w->FindDialog->isVisible());
    QWidget* dialog = w->FindDialog;
    QVERIFY(child<QRadioButton>(dialog, "Down")->isChecked());
    QVERIFY(!child<QRadioButton>(dialog, "Up")->isChecked());
    QVERIFY(child<QCheckBox>(dialog, "WrapAround")->isChecked());
    QCOMPARE(child<QRadioButton>(dialog, "Up")->text(), QStringLiteral("&Up"));
    QCOMPARE(child<QRadioButton>(dialog, "Down")->text(), QStringLiteral("&Down"));
    QCOMPARE(child<QCheckBox>(dialog, "WrapAround")->text(), QStringLiteral("Wrap ar&ound"));
    QCOMPARE(dialog->findChild<QGroupBox*>(QStringLiteral("Direction"))->title(), QStringLiteral("Direction"));
}

void TestSearchDialogs::findDirectionsAndWrapping_data()
{
    QTest::addColumn<int>("caret");
    QTest::addColumn<bool>("up");
    QTest::addColumn<bool>("wrap");
    QTest::addColumn<bool>("matchCase");
    QTest::addColumn<bool>("wholeWord");
    QTest::addColumn<int>("found"); // -1: "Cannot find"

    // Down from inside "abc": the next match starting at or after the caret.
    QTest::newRow("down") << 8 << false << true << false << false << 12;
    QTest::newRow("down, case") << 8 << false << true << true << false << 15;
    QTest::newRow("down, word") << 8 << false << true << false << true << 12;
    QTest::newRow("down, word and case") << 8 << false << false << true << true << 15;
    // Up from there: the last match ending at or before the caret.
    QTest::newRow("up") << 8 << true << true << false << false << 4;
    QTest::newRow("up, case") << 8 << true << true << true << false << 0;
    QTest::newRow("up, word") << 8 << true << false << false << true << 0;
    QTest::newRow("up, word and case") << 8 << true << true << true << true << 0;
    // At the end going down: on from the start, or nothing.
    QTest::newRow("down at the end, wrapping") << 17 << false << true << false << false << 0;
    QTest::newRow("down at the end, wrapping, word") << 17 << false << true << false << true << 0;
    QTest::newRow("down past the last word, wrapping") << 16 << false << true << true << true << 0;
    QTest::newRow("down at the end") << 17 << false << false << false << false << -1;
    QTest::newRow("down past the last case match") << 16 << false << false << true << false << -1;
    // At the start going up: on from the end, or nothing.
    QTest::newRow("up at the start, wrapping") << 1 << true << true << false << false << 15;
    QTest::newRow("up at the start, wrapping, case") << 1 << true << true << true << false << 15;
    QTest::newRow("up at the start, wrapping, word") << 1 << true << true << false << true << 15;
    QTest::newRow("up at the start") << 1 << true << false << false << false << -1;
    QTest::newRow("up at the start, word and case") << 1 << true << false << true << true << -1;
    QTest::newRow("up past the first word") << 5 << true << false << true << true << 0;
}

void TestSearchDialogs::findDirectionsAndWrapping()
{
    QFETCH(int, caret);
    QFETCH(bool, up);
    QFETCH(bool, wrap);
    QFETCH(bool, matchCase);
    QFETCH(bool, wholeWord);
    QFETCH(int, found);
    auto w = ShownWindow::holding(kSearchText);
    QVERIFY(w.shown());
    w.key(Qt::Key_E, Qt::ControlModifier); // English: the keys type Latin letters
    w.key(Qt::Key_F, Qt::ControlModifier);
    QWidget* dialog = w->FindDialog;
    testsupport::typeText(child<QLineEdit>(dialog, "FindWhat"), QStringLiteral("ab"));
    clickOption(child<QRadioButton>(dialog, up ? "Up" : "Down"));
    setOption(child<QCheckBox>(dialog, "WrapAround"), wrap);
    setOption(child<QCheckBox>(dialog, "MatchCase"), matchCase);
    setOption(child<QCheckBox>(dialog, "WholeWord"), wholeWord);
    QCOMPARE(w->FindDialog->SearchUp(), up);
    w.select(caret, 0);

    const Outcome outcome = run(w.form(), [&] { click(dialog, "FindNext"); });
    if (found < 0) {
        QCOMPARE(outcome.message, QStringLiteral("Cannot find \"ab\""));
        QCOMPARE(outcome.caption, QStringLiteral("Talvex"));
        QCOMPARE(w->Edit->SelStart(), caret); // nothing moved
        QCOMPARE(w->Edit->SelLength(), 0);
    } else {
        QCOMPARE(outcome.message, QString());
        QCOMPARE(outcome.start, found);
        QCOMPARE(outcome.length, 2);
    }
    QCOMPARE(w->Edit->Text(), kSearchText);
    QVERIFY(w.unmarked());
}

// F3 goes the dialog's way, Shift+F3 up whatever the dialog says; both
// wrap round as the dialog says, and report only a text without any match.
void TestSearchDialogs::searchAgainAndFindPrevious()
{
    auto w = ShownWindow::holding(kSearchText);
    QVERIFY(w.shown());
    w.key(Qt::Key_E, Qt::ControlModifier);
    w.key(Qt::Key_F, Qt::ControlModifier);
    testsupport::typeText(child<QLineEdit>(w->FindDialog, "FindWhat"), QStringLiteral("ab"));
    w->FindDialog->SetWholeWord(true);
    w->FindDialog->hide();
    w.select(1, 0);

    QList<int> starts;
    for (const Qt::KeyboardModifiers modifiers : {Qt::NoModifier, Qt::NoModifier, Qt::NoModifier, Qt::ShiftModifier,
                                                  Qt::ShiftModifier, Qt::ShiftModifier, Qt::ShiftModifier})
        starts.append(run(w.form(), [&] { w.key(Qt::Key_F3, modifiers); }).start);
    QCOMPARE(starts, (QList<int>{12, 15, 0, 15, 12, 0, 15}));

    // The dialog set upwards: F3 goes up too.
    w->FindDialog->SetSearchUp(true);
    QCOMPARE(run(w.form(), [&] { w.key(Qt::Key_F3); }).start, 12);
    QCOMPARE(run(w.form(), [&] { w->FindPreviousItem->trigger(); }).start, 0);

    // A text that holds no match at all says so, wrapping or not.
    w->FindDialog->SetFindText(QStringLiteral("abd"));
    const Outcome outcome = run(w.form(), [&] { w.key(Qt::Key_F3, Qt::ShiftModifier); });
    QCOMPARE(outcome.message, QStringLiteral("Cannot find \"abd\""));
    QCOMPARE(w->Edit->SelStart(), 0);
    QCOMPARE(w->Edit->SelLength(), 2);
}

void TestSearchDialogs::replaceAll_data()
{
    QTest::addColumn<QByteArray>("text");
    QTest::addColumn<QString>("find");       // typed in English
    QTest::addColumn<QString>("replacement");
    QTest::addColumn<bool>("matchCase");
    QTest::addColumn<bool>("wholeWord");
    QTest::addColumn<QByteArray>("result");
    QTest::addColumn<QString>("outcome");

    QTest::newRow("empty replacement") << QByteArray("a, b, c") << "," << "" << false << false << QByteArray("a b c")
                                       << "Replaced: 2";
    QTest::newRow("replacement holds the find text")
        << QByteArray("ab ab") << "ab" << "abab" << false << false << QByteArray("abab abab") << "Replaced: 2";
    QTest::newRow("line breaks kept") << QByteArray("one\r\none\r\n\r\none") << "one" << "two" << false << false
                                      << QByteArray("two\r\ntwo\r\n\r\ntwo") << "Replaced: 3";
    QTest::newRow("no match across a line break")
        << QByteArray("ab\r\ncd") << "bc" << "x" << false << false << QByteArray("ab\r\ncd") << "Cannot find \"bc\"";
    QTest::newRow("case") << QByteArray("Ab aB ab") << "ab" << "x" << true << false << QByteArray("Ab aB x")
                          << "Replaced: 1";
    QTest::newRow("any case") << QByteArray("Ab aB ab") << "ab" << "x" << false << false << QByteArray("x x x")
                              << "Replaced: 3";
    QTest::newRow("whole words") << QByteArray("cat catalog cat") << "cat" << "dog" << false << true
                                 << QByteArray("dog catalog dog") << "Replaced: 2";
    QTest::newRow("a space finds a no-break space")
        << QByteArray("a\xA0" "b a b") << "a b" << "-" << true << false << QByteArray("- -") << "Replaced: 2";
    QTest::newRow("the whole text") << QByteArray("ab") << "ab" << "" << false << false << QByteArray() << "Replaced: 1";
}

void TestSearchDialogs::replaceAll()
{
    QFETCH(QByteArray, text);
    QFETCH(QString, find);
    QFETCH(QString, replacement);
    QFETCH(bool, matchCase);
    QFETCH(bool, wholeWord);
    QFETCH(QByteArray, result);
    QFETCH(QString, outcome);
    auto w = ShownWindow::holding(text.toStdString());
    QVERIFY(w.shown());
    w.key(Qt::Key_E, Qt::ControlModifier);
    w.key(Qt::Key_H, Qt::ControlModifier);
    QWidget* dialog = w->ReplaceDialog;
    QVERIFY(dialog->isVisible());
    QVERIFY(!dialog->isModal());
    QCOMPARE(dialog->windowTitle(), QStringLiteral("Replace"));
    testsupport::typeText(child<QLineEdit>(dialog, "FindWhat"), find);
    auto* replaceWith = child<QLineEdit>(dialog, "ReplaceWith");
    replaceWith->setFocus();
    testsupport::typeText(replaceWith, replacement);
    setOption(child<QCheckBox>(dialog, "MatchCase"), matchCase);
    setOption(child<QCheckBox>(dialog, "WholeWord"), wholeWord);

    // Told inside the dialog, with no box to close.
    const QStringList boxes = testsupport::answering({}, [&] { click(dialog, "ReplaceAll"); });
    QCOMPARE(boxes, QStringList());
    QCOMPARE(w.text(), result);
    QCOMPARE(child<QLabel>(dialog, "Outcome")->text(), outcome);
    if (result == text) {
        QVERIFY(w.unmarked());
        return;
    }
    QVERIFY(w.marked());
    // One step undoes it all, and one redoes it.
    w.key(Qt::Key_Z, Qt::ControlModifier);
    QCOMPARE(w.text(), text);
    QVERIFY(w.unmarked());
    QVERIFY(w->RedoItem->isEnabled());
    w.key(Qt::Key_Y, Qt::ControlModifier);
    QCOMPARE(w.text(), result);
    QVERIFY(!w->RedoItem->isEnabled());
}

void TestSearchDialogs::undoOfReplaceAllGivesBackThePlace_data()
{
    QTest::addColumn<bool>("longText"); // replaced beside the window
    QTest::addColumn<int>("selected");  // bytes selected before the caret (Shift+Left)
    QTest::newRow("short text, caret") << false << 0;
    QTest::newRow("short text, selection") << false << 3;
    QTest::newRow("long text, caret") << true << 0;
    QTest::newRow("long text, selection") << true << 3;
}

// Undo of Replace All puts the caret, or the selection, back exactly where
// it stood, not at the last match at the end of the text; Redo leaves the
// caret where the Replace All did. A text of the window's threshold or more
// is replaced beside the window, a shorter one at once.
void TestSearchDialogs::undoOfReplaceAllGivesBackThePlace()
{
    QFETCH(bool, longText);
    QFETCH(int, selected);
    const std::string line = "cat and dog\r\n"; // 13 bytes
    const size_t lines = longText ? TMainForm::Sizes.workedAtOnce / line.size() + 100 : 20;
    std::string text, replaced;
    for (size_t i = 0; i < lines; ++i) {
        text += line;
        replaced += "tiger and dog\r\n";
    }
    text += "the last cat";
    replaced += "the last tiger";
    QCOMPARE(text.size() >= TMainForm::Sizes.workedAtOnce, longText);
    auto w = ShownWindow::holding(text);
    QVERIFY(w.shown());
    // Before "dog" of the middle line, "dog" selected backwards when asked.
    const int middle = int(lines / 2);
    const int caret = middle * 13 + 8;
    w.select(caret + selected, 0);
    for (int i = 0; i < selected; ++i)
        w.key(Qt::Key_Left, Qt::ShiftModifier);
    QCOMPARE(w->Edit->SelStart(), caret);
    QCOMPARE(w->Edit->SelLength(), selected);
    QCOMPARE(w->Edit->CaretPos(), QPoint(8 + selected, middle)); // the selection's end

    w->ReplaceDialog->SetFindText(QStringLiteral("cat"));
    w->ReplaceDialog->SetReplaceText(QStringLiteral("tiger"));
    w->ReplaceDialog->SetMatchCase(true);
    w->ReplaceDialog->SetWholeWord(false);
    w->ReplaceDialogReplaceAll();
    QCOMPARE(w->Work->Running(), longText);
    w->Work->Wait();
    QVERIFY(w.text().toStdString() == replaced);
    // The caret keeps its offset, the selection gone.
    QCOMPARE(w->Edit->SelStart(), caret);
    QCOMPARE(w->Edit->SelLength(), 0);

    w.key(Qt::Key_Z, Qt::ControlModifier);
    QVERIFY(w.text().toStdString() == text);
    QCOMPARE(w->Edit->SelStart(), caret);
    QCOMPARE(w->Edit->SelLength(), selected);
    // The caret is at the selection's start, as Shift+Left left it:
    // Shift+Right takes one byte off the selection (or selects one).
    w.key(Qt::Key_Right, Qt::ShiftModifier);
    QCOMPARE(w->Edit->SelStart(), selected != 0 ? caret + 1 : caret);
    QCOMPARE(w->Edit->SelLength(), selected != 0 ? selected - 1 : 1);
    w.key(Qt::Key_Left, Qt::ShiftModifier);
    w.key(Qt::Key_Y, Qt::ControlModifier);
    QVERIFY(w.text().toStdString() == replaced);
    QCOMPARE(w->Edit->SelStart(), caret);
    QCOMPARE(w->Edit->SelLength(), 0);
}

// Replace puts the replacement over a selected match and selects the next
// one; without a selected match it only finds the next.
void TestSearchDialogs::replaceOneAtATime()
{
    auto w = ShownWindow::holding("ab Ab ab");
    QVERIFY(w.shown());
    w.key(Qt::Key_E, Qt::ControlModifier);
    w.select(1, 0);
    w.key(Qt::Key_H, Qt::ControlModifier);
    QWidget* dialog = w->ReplaceDialog;
    testsupport::typeText(child<QLineEdit>(dialog, "FindWhat"), QStringLiteral("ab"));
    child<QLineEdit>(dialog, "ReplaceWith")->setFocus();
    testsupport::typeText(child<QLineEdit>(dialog, "ReplaceWith"), QStringLiteral("xy"));

    const auto replace = [&] { return run(w.form(), [&] { click(dialog, "Replace"); }); };
    Outcome outcome = replace(); // nothing selected: finds the next
    QCOMPARE(w.text(), QByteArray("ab Ab ab"));
    QCOMPARE(outcome.start, 3);
    QCOMPARE(outcome.length, 2);
    outcome = replace();
    QCOMPARE(w.text(), QByteArray("ab xy ab"));
    QCOMPARE(outcome.start, 6);
    outcome = replace(); // the last one below: on from the start
    QCOMPARE(w.text(), QByteArray("ab xy xy"));
    QCOMPARE(outcome.start, 0);
    outcome = replace(); // none left: said once the last is replaced
    QCOMPARE(w.text(), QByteArray("xy xy xy"));
    QCOMPARE(outcome.message, QStringLiteral("Cannot find \"ab\""));

    // A selection that is no match under the options is not replaced.
    setOption(child<QCheckBox>(dialog, "WholeWord"), true);
    w->Edit->SetText("abc ab");
    w.select(0, 2);
    outcome = replace();
    QCOMPARE(w.text(), QByteArray("abc ab"));
    QCOMPARE(outcome.start, 4);

    // Each replacement is a step of its own.
    w->Edit->SetText("ab ab");
    w.select(0, 2);
    replace();
    replace();
    QCOMPARE(w.text(), QByteArray("xy xy"));
    w->UndoItem->trigger();
    QCOMPARE(w.text(), QByteArray("xy ab"));
    w->UndoItem->trigger();
    QCOMPARE(w.text(), QByteArray("ab ab"));
}

// One text to find for both dialogs (and one set of options), cleared by
// New as before.
void TestSearchDialogs::findAndReplaceShareTheirText()
{
    auto w = ShownWindow::holding("text");
    QVERIFY(w.shown());
    w.key(Qt::Key_F, Qt::ControlModifier);
    testsupport::typeText(child<QLineEdit>(w->FindDialog, "FindWhat"), QStringLiteral("mir"));
    setOption(child<QCheckBox>(w->FindDialog, "MatchCase"), true);
    w.key(Qt::Key_H, Qt::ControlModifier);
    QCOMPARE(w->ReplaceDialog->FindText(), QString::fromUtf8("мир"));
    QVERIFY(w->ReplaceDialog->MatchCase());
    QCOMPARE(child<QLineEdit>(w->ReplaceDialog, "FindWhat")->selectedText(), QString::fromUtf8("мир"));
    testsupport::typeText(child<QLineEdit>(w->ReplaceDialog, "FindWhat"), QStringLiteral("dom"));
    setOption(child<QCheckBox>(w->ReplaceDialog, "WrapAround"), false);
    QCOMPARE(w->FindDialog->FindText(), QString::fromUtf8("дом"));
    QVERIFY(!w->FindDialog->WrapAround());

    w->NewItem->trigger();
    QCOMPARE(w->FindDialog->FindText(), QString());
    QCOMPARE(w->ReplaceDialog->FindText(), QString());
}

void TestSearchDialogs::goToLine()
{
    auto w = ShownWindow::holding("one\r\ntwo\r\nthree\r\nfour\r\n");
    QVERIFY(w.shown());
    w.select(6, 0); // line 2
    w.key(Qt::Key_G, Qt::ControlModifier);
    QWidget* dialog = w->GoToLineDialog;
    QVERIFY(dialog->isVisible());
    QCOMPARE(dialog->windowTitle(), QStringLiteral("Go To Line"));
    auto* number = child<QLineEdit>(dialog, "LineNumber");
    QCOMPARE(number->text(), QStringLiteral("2"));
    QCOMPARE(number->selectedText(), QStringLiteral("2"));
    QCOMPARE(dialog->focusWidget(), number);
    testsupport::typeText(number, QStringLiteral("4"));
    QCOMPARE(number->text(), QStringLiteral("4"));
    QTest::keyClick(number, Qt::Key_Return);
    QVERIFY(!dialog->isVisible());
    QCOMPARE(w->Edit->SelStart(), 17);
    QCOMPARE(w->Edit->SelLength(), 0);
    QCOMPARE(w->Edit->CaretPos(), QPoint(0, 3));

    // The last line, empty, after the final line break; and the first.
    w.key(Qt::Key_G, Qt::ControlModifier);
    QCOMPARE(number->text(), QStringLiteral("4"));
    testsupport::typeText(number, QStringLiteral("5"));
    click(dialog, "OK");
    QCOMPARE(w->Edit->SelStart(), 23);
    w.key(Qt::Key_G, Qt::ControlModifier);
    testsupport::typeText(number, QStringLiteral("1"));
    click(dialog, "OK");
    QCOMPARE(w->Edit->SelStart(), 0);

    // No number, or none of a line: OK waits.
    w.key(Qt::Key_G, Qt::ControlModifier);
    testsupport::typeText(number, QStringLiteral("x0"));
    QVERIFY(!number->text().contains(QLatin1Char('x')));
    QVERIFY(!child<QPushButton>(dialog, "OK")->isEnabled());
    click(dialog, "Cancel");
    QVERIFY(!dialog->isVisible());
    QCOMPARE(w->Edit->SelStart(), 0);
    QVERIFY(w.unmarked());
}

void TestSearchDialogs::goToLineBeyondTheText()
{
    auto w = ShownWindow::holding("one\r\ntwo");
    QVERIFY(w.shown());
    w.select(5, 1);
    w.key(Qt::Key_G, Qt::ControlModifier);
    QWidget* dialog = w->GoToLineDialog;
    auto* number = child<QLineEdit>(dialog, "LineNumber");
    testsupport::typeText(number, QStringLiteral("3"));
    const testsupport::MessageSeen seen
        = testsupport::answerMessage(QMessageBox::Ok, [&] { click(dialog, "OK"); });
    QVERIFY(seen.shown);
    QCOMPARE(seen.text, QStringLiteral("The line number is beyond the total number of lines (2)"));
    QCOMPARE(seen.caption, QStringLiteral("Talvex"));
    QVERIFY(dialog->isVisible()); // for another number
    QCOMPARE(w->Edit->SelStart(), 5);
    QCOMPARE(w->Edit->SelLength(), 1);
    number->selectAll();
    testsupport::typeText(number, QStringLiteral("2"));
    click(dialog, "OK");
    QVERIFY(!dialog->isVisible());
    QCOMPARE(w->Edit->SelStart(), 5);
    QCOMPARE(w->Edit->SelLength(), 0);
}

void TestSearchDialogs::goToLineScrollsTheLineIntoView()
{
    std::string text;
    for (int line = 1; line <= 3000; ++line)
        text += "line " + std::to_string(line) + "\r\n";
    auto w = ShownWindow::holding(text);
    QVERIFY(w.shown());
    auto* view = w->Edit->findChild<QAbstractScrollArea*>();
    QCOMPARE(view->verticalScrollBar()->value(), 0);
    w.key(Qt::Key_G, Qt::ControlModifier);
    testsupport::typeText(child<QLineEdit>(w->GoToLineDialog, "LineNumber"), QStringLiteral("2500"));
    click(w->GoToLineDialog, "OK");
    QCOMPARE(w->Edit->CaretPos(), QPoint(0, 2499));
    // The line is among those shown.
    const int top = view->verticalScrollBar()->value();
    const int rows = view->viewport()->height() / view->fontMetrics().lineSpacing();
    QVERIFY2(top <= 2499 && 2499 < top + rows, qPrintable(QStringLiteral("top %1, rows %2").arg(top).arg(rows)));
}

// A line edit takes its own keys before any shortcut (on some desktops
// Ctrl+E is its end of the line); the keys it is told of go to the window.
// Shown here with Ctrl+A, which a line edit takes on every desktop.
void TestSearchDialogs::commandKeysWinOverAFieldsOwnBindings()
{
    QLineEdit field;
    QVERIFY(!leftToTheWindow(&field, Qt::Key_A, Qt::ControlModifier));
    platform::CommandKeys keys;
    keys.SetKeys({QKeySequence(Qt::CTRL | Qt::Key_A)});
    keys.Watch(&field);
    QVERIFY(leftToTheWindow(&field, Qt::Key_A, Qt::ControlModifier));
    QVERIFY(!leftToTheWindow(&field, Qt::Key_Home, Qt::NoModifier));
}

// Ctrl+R and Ctrl+E switch the language from inside every dialog's field:
// the status bar and the fields' marks follow, and so does what the keys
// type. The keys never go to the field's own bindings.
void TestSearchDialogs::languageKeysInEveryDialog()
{
    ShownWindow w;
    QVERIFY(w.shown());
    w.key(Qt::Key_F, Qt::ControlModifier);
    w.key(Qt::Key_H, Qt::ControlModifier);
    w.key(Qt::Key_G, Qt::ControlModifier);
    QList<QLineEdit*> fields = {child<QLineEdit>(w->FindDialog, "FindWhat"),
                                child<QLineEdit>(w->ReplaceDialog, "FindWhat"),
                                child<QLineEdit>(w->ReplaceDialog, "ReplaceWith"),
                                child<QLineEdit>(w->GoToLineDialog, "LineNumber")};
    for (QLineEdit* field : fields) {
        const QString where = field->window()->objectName() + QLatin1Char('/') + field->objectName();
        field->window()->activateWindow();
        field->setFocus();
        for (const Qt::Key key : {Qt::Key_E, Qt::Key_R})
            QVERIFY2(leftToTheWindow(field, key, Qt::ControlModifier), qPrintable(where));
        QTest::keyClick(field, Qt::Key_E, Qt::ControlModifier);
        QVERIFY2(w->EnglishItem->isChecked(), qPrintable(where));
        QCOMPARE(w->StatusBar->PanelText(TMainForm::LanguagePanel), QStringLiteral("ENG"));
        QTest::keyClick(field, Qt::Key_R, Qt::ControlModifier);
        QVERIFY2(w->RussianItem->isChecked(), qPrintable(where));
        QCOMPARE(w->StatusBar->PanelText(TMainForm::LanguagePanel), QStringLiteral("RUS"));
    }

    // What the text fields type follows at once.
    for (QLineEdit* field : fields.mid(0, 3)) {
        const QString where = field->window()->objectName() + QLatin1Char('/') + field->objectName();
        field->window()->activateWindow();
        field->setFocus();
        field->clear();
        testsupport::typeText(field, QStringLiteral("da"));
        QTest::keyClick(field, Qt::Key_E, Qt::ControlModifier);
        testsupport::typeText(field, QStringLiteral("da"));
        QTest::keyClick(field, Qt::Key_R, Qt::ControlModifier);
        testsupport::typeText(field, QStringLiteral("da"));
        QVERIFY2(field->text() == QString::fromUtf8("даdaда"), qPrintable(where + QLatin1String(": ") + field->text()));
    }
}

void TestSearchDialogs::fieldsShowTheirLanguage()
{
    ShownWindow w;
    QVERIFY(w.shown());
    w.key(Qt::Key_F, Qt::ControlModifier);
    w.key(Qt::Key_H, Qt::ControlModifier);
    const QList<QLineEdit*> fields = {child<QLineEdit>(w->FindDialog, "FindWhat"),
                                      child<QLineEdit>(w->ReplaceDialog, "FindWhat"),
                                      child<QLineEdit>(w->ReplaceDialog, "ReplaceWith")};
    for (QLineEdit* field : fields) {
        QCOMPARE(languageMark(field), QStringLiteral("RUS"));
        QVERIFY(child<QLabel>(field->parentWidget(), "LanguageMark")->isVisible());
    }
    // Switched from the editor or the status bar: the marks follow.
    w.key(Qt::Key_E, Qt::ControlModifier);
    for (QLineEdit* field : fields)
        QCOMPARE(languageMark(field), QStringLiteral("ENG"));
    w->StatusBarPanelClick(TMainForm::LanguagePanel);
    for (QLineEdit* field : fields)
        QCOMPARE(languageMark(field), QStringLiteral("RUS"));
}

QTEST_MAIN(TestSearchDialogs)
#include "test_search_dialogs.moc"
