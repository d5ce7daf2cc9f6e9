// Everyday editing commands of the main window, driven as a user would:
// Undo and Redo in the menus, zoom from the menu, the keys and the wheel,
// the triple click, and the keys for New and Exit.

#include "MainUnit.h"
#include "TestSupport.h"
#include "WindowSupport.h"
#include "editor/Memo.h"
#include "platform/FindDialog.h"

#include <QAbstractScrollArea>
#include <QAction>
#include <QFontInfo>
#include <QLineEdit>
#include <QScrollBar>
#include <QTest>
#include <QWheelEvent>

#include <string>

using testsupport::ShownWindow;

namespace {

QAbstractScrollArea* textArea(const TMainForm& form)
{
    return form.Edit->findChild<QAbstractScrollArea*>();
}

// The height of the text as the editor shows it now.
int shownPixelSize(const TMainForm& form)
{
    return QFontInfo(textArea(form)->font()).pixelSize();
}

void turnWheel(QWidget* widget, int angle, Qt::KeyboardModifiers modifiers)
{
    const QPointF at = widget->rect().center();
    QWheelEvent event(at, widget->mapToGlobal(at), QPoint(), QPoint(0, angle), Qt::NoButton, modifiers,
                      Qt::NoScrollPhase, false);
    QCoreApplication::sendEvent(widget, &event);
}

// A press (and release) at a point with its own time stamp, so that the
// double click interval counts as the window system would count it.
void pressAt(QWidget* widget, QEvent::Type type, const QPoint& at, ulong time)
{
    QMouseEvent press(type, at, widget->mapToGlobal(at), Qt::LeftButton, Qt::LeftButton, Qt::NoModifier);
    press.setTimestamp(time);
    QCoreApplication::sendEvent(widget, &press);
    QMouseEvent release(QEvent::MouseButtonRelease, at, widget->mapToGlobal(at), Qt::LeftButton, Qt::NoButton,
                        Qt::NoModifier);
    release.setTimestamp(time + 1);
    QCoreApplication::sendEvent(widget, &release);
}

// Clicks `count` times at a point, `gap` milliseconds apart; the second
// click is a double click, as the window system reports it.
void clickTimes(QWidget* widget, const QPoint& at, int count, ulong gap)
{
    static ulong time = 100000;
    time += 10000;
    for (int n = 0; n < count; ++n, time += gap)
        pressAt(widget, n == 1 ? QEvent::MouseButtonDblClick : QEvent::MouseButtonPress, at, time);
}

} // namespace

class TestEverydayCommands : public QObject {
    Q_OBJECT

private slots:
    void undoAndRedoFromTheMenus();
    void undoInADialogFieldStaysThere();
    void zoomFromTheMenuAndTheKeys();
    void zoomWithTheWheel();
    void zoomKeepsTheCaretLineInView();
    void tripleClickSelectsTheLine_data();
    void tripleClickSelectsTheLine();
    void newAndExitKeys();
};

void TestEverydayCommands::undoAndRedoFromTheMenus()
{
    ShownWindow w;
    QVERIFY(w.shown());
    const QList<QAction*> undo = {w->UndoItem, w->UndoPopupItem};
    const QList<QAction*> redo = {w->RedoItem, w->RedoPopupItem};
    const auto states = [&] {
        QList<bool> out;
        for (QAction* item : undo + redo)
            out.append(item->isEnabled());
        return out;
    };
    QCOMPARE(states(), (QList<bool>{false, false, false, false}));
    w.key(Qt::Key_E, Qt::ControlModifier);
    w.type(QStringLiteral("one"));
    QCOMPARE(states(), (QList<bool>{true, true, false, false}));
    w->UndoItem->trigger();
    QCOMPARE(w.text(), QByteArray());
    QCOMPARE(states(), (QList<bool>{false, false, true, true}));
    w->RedoPopupItem->trigger();
    QCOMPARE(w.text(), QByteArray("one"));
    QCOMPARE(states(), (QList<bool>{true, true, false, false}));
    // The keys run the same commands.
    w.key(Qt::Key_Z, Qt::ControlModifier);
    QCOMPARE(w.text(), QByteArray());
    w.key(Qt::Key_Y, Qt::ControlModifier);
    QCOMPARE(w.text(), QByteArray("one"));
    // A conversion is a step too, and opening a file starts a new history.
    w->ToLatinItem->trigger();
    QVERIFY(w->UndoItem->isEnabled());
    w->NewItem->setEnabled(true);
    testsupport::answering({QStringLiteral("No")}, [&] { w->NewItem->trigger(); });
    QCOMPARE(states(), (QList<bool>{false, false, false, false}));
}

// Ctrl+Z in a dialog's field undoes the field, not the document.
void TestEverydayCommands::undoInADialogFieldStaysThere()
{
    auto w = ShownWindow::holding("text");
    QVERIFY(w.shown());
    w.type(QStringLiteral("a"));
    QCOMPARE(w.text().size(), 5);
    w.key(Qt::Key_F, Qt::ControlModifier);
    auto* field = w->FindDialog->findChild<QLineEdit*>(QStringLiteral("FindWhat"));
    testsupport::typeText(field, QStringLiteral("b"));
    QTest::keyClick(field, Qt::Key_Z, Qt::ControlModifier);
    QCOMPARE(field->text(), QString());
    QCOMPARE(w.text().size(), 5);
}

void TestEverydayCommands::zoomFromTheMenuAndTheKeys()
{
    ShownWindow w;
    QVERIFY(w.shown());
    const QFont font = w->Edit->Font();
    const int size = shownPixelSize(w.form());
    QCOMPARE(w->Edit->ZoomPercent(), 100);

    w.key(Qt::Key_Plus, Qt::ControlModifier);
    QCOMPARE(w->Edit->ZoomPercent(), 110);
    w.key(Qt::Key_Equal, Qt::ControlModifier);
    QCOMPARE(w->Edit->ZoomPercent(), 125);
    QVERIFY(shownPixelSize(w.form()) > size);
    QCOMPARE(w->Edit->Font(), font); // the font itself stays
    w->ZoomInItem->trigger();
    QCOMPARE(w->Edit->ZoomPercent(), 150);
    w.key(Qt::Key_0, Qt::ControlModifier);
    QCOMPARE(w->Edit->ZoomPercent(), 100);
    QCOMPARE(shownPixelSize(w.form()), size);
    w.key(Qt::Key_Minus, Qt::ControlModifier);
    w->ZoomOutItem->trigger();
    QCOMPARE(w->Edit->ZoomPercent(), 80);
    QVERIFY(shownPixelSize(w.form()) < size);
    // The steps end somewhere on both sides.
    for (int i = 0; i < 30; ++i)
        w->ZoomOutItem->trigger();
    const int smallest = w->Edit->ZoomPercent();
    QVERIFY(smallest > 0 && smallest < 80);
    QVERIFY(shownPixelSize(w.form()) >= 1);
    for (int i = 0; i < 30; ++i)
        w->ZoomInItem->trigger();
    QVERIFY(w->Edit->ZoomPercent() > 150);
    w->DefaultSizeItem->trigger();
    QCOMPARE(shownPixelSize(w.form()), size);
    // Typing is untouched by any of it.
    QCOMPARE(w.text(), QByteArray());
    QVERIFY(w.unmarked());

    // A new font keeps the zoom on top of its own size.
    w->ZoomInItem->trigger();
    QFont bigger = font;
    bigger.setPixelSize(20);
    w->Edit->SetFont(bigger);
    QCOMPARE(shownPixelSize(w.form()), 22);
    QCOMPARE(w->Edit->Font().pixelSize(), 20);
}

void TestEverydayCommands::zoomWithTheWheel()
{
    auto w = ShownWindow::holding("text");
    QVERIFY(w.shown());
    QWidget* viewport = textArea(w.form())->viewport();
    turnWheel(viewport, 120, Qt::ControlModifier);
    QCOMPARE(w->Edit->ZoomPercent(), 110);
    turnWheel(viewport, 60, Qt::ControlModifier); // half a notch: not yet
    QCOMPARE(w->Edit->ZoomPercent(), 110);
    turnWheel(viewport, 60, Qt::ControlModifier);
    QCOMPARE(w->Edit->ZoomPercent(), 125);
    turnWheel(viewport, -240, Qt::ControlModifier);
    QCOMPARE(w->Edit->ZoomPercent(), 100);
    // Without Ctrl the wheel scrolls as before.
    turnWheel(viewport, -120, Qt::NoModifier);
    QCOMPARE(w->Edit->ZoomPercent(), 100);
}

void TestEverydayCommands::zoomKeepsTheCaretLineInView()
{
    std::string text;
    for (int line = 1; line <= 2000; ++line)
        text += "line " + std::to_string(line) + "\r\n";
    auto w = ShownWindow::holding(text);
    QVERIFY(w.shown());
    QAbstractScrollArea* area = textArea(w.form());
    const auto caretLineShown = [&] {
        const int top = area->verticalScrollBar()->value();
        const int rows = area->viewport()->height() / QFontMetrics(area->font()).lineSpacing();
        const int line = w->Edit->CaretPos().y();
        return top <= line && line < top + rows;
    };
    w->Edit->GoToLine(1000);
    QVERIFY(caretLineShown());
    for (int i = 0; i < 4; ++i) {
        w->ZoomInItem->trigger();
        QVERIFY2(caretLineShown(), qPrintable(QString::number(w->Edit->ZoomPercent())));
    }
    for (int i = 0; i < 8; ++i) {
        w->ZoomOutItem->trigger();
        QVERIFY2(caretLineShown(), qPrintable(QString::number(w->Edit->ZoomPercent())));
    }
}

void TestEverydayCommands::tripleClickSelectsTheLine_data()
{
    QTest::addColumn<QByteArray>("text");
    QTest::addColumn<int>("clicks");
    QTest::addColumn<int>("gap");
    QTest::addColumn<int>("start");
    QTest::addColumn<int>("length");
    // The click falls on the first row, on "two" or "one".
    QTest::newRow("triple: the line and its break") << QByteArray("one two\r\nthree") << 3 << 50 << 0 << 9;
    QTest::newRow("triple on the last line") << QByteArray("one two") << 3 << 50 << 0 << 7;
    QTest::newRow("double: the word") << QByteArray("one two\r\nthree") << 2 << 50 << -1 << 3;
    QTest::newRow("third click too late: the caret") << QByteArray("one two\r\nthree") << 3 << 5000 << -1 << 0;
}

void TestEverydayCommands::tripleClickSelectsTheLine()
{
    QFETCH(QByteArray, text);
    QFETCH(int, clicks);
    QFETCH(int, gap);
    QFETCH(int, start);
    QFETCH(int, length);
    auto w = ShownWindow::holding(text.toStdString());
    QVERIFY(w.shown());
    QWidget* viewport = textArea(w.form())->viewport();
    const QPoint onTheFirstRow(20, QFontMetrics(textArea(w.form())->font()).height() / 2 + 1);
    clickTimes(viewport, onTheFirstRow, clicks, ulong(gap));
    if (start >= 0)
        QCOMPARE(w->Edit->SelStart(), start);
    QCOMPARE(w->Edit->SelLength(), length);
    QCOMPARE(w.text(), text);
}

void TestEverydayCommands::newAndExitKeys()
{
    auto w = ShownWindow::holding("text");
    QVERIFY(w.shown());
    w.type(QStringLiteral("x"));
    QVERIFY(w.marked());
    // Ctrl+N asks about the changes first, as New does.
    const QStringList seen = testsupport::answering({QStringLiteral("No")}, [&] { w.key(Qt::Key_N, Qt::ControlModifier); });
    QCOMPARE(seen.size(), 1);
    QCOMPARE(w.text(), QByteArray());
    QVERIFY(w.unmarked());
    // Ctrl+Q closes the window.
    QVERIFY(w->isVisible());
    QCOMPARE(testsupport::answering({}, [&] { w.key(Qt::Key_Q, Qt::ControlModifier); }), QStringList());
    QVERIFY(!w->isVisible());
}

QTEST_MAIN(TestEverydayCommands)
#include "test_everyday_commands.moc"
