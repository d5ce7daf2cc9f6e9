// The document's form in the window: the status panel, File > Encoding, Line
// Breaks and Reopen As, saving in the form (Save As too), and refusing a
// save the encoding cannot hold.

#include "TestSupport.h"
#include "WindowSupport.h"
#include "MainUnit.h"
#include "editor/Memo.h"
#include "platform/StatusBar.h"

#include <QAction>
#include <QApplication>
#include <QMenu>
#include <QTemporaryDir>
#include <QTest>

#include <string>

using cyrillic::Encoding;
using testsupport::answering;
using testsupport::readBytes;
using testsupport::ShownWindow;

namespace {

// Привет, мир in UTF-8, LF breaks.
const std::string kUtf8 = "\xD0\x9F\xD1\x80\xD0\xB8\xD0\xB2\xD0\xB5\xD1\x82,\n\xD0\xBC\xD0\xB8\xD1\x80\n";
// The same in Windows-1251 with CR LF, as the editor holds it.
const std::string kText = "\xCF\xF0\xE8\xE2\xE5\xF2,\r\n\xEC\xE8\xF0\r\n";

// Gives the text the status bar shows for the form, encoding first and line breaks after a middle
// dot, such as "866 · CR LF". The tests compare this whole string, so a change in its wording or
// spacing breaks most of them.
QString formPanel(const ShownWindow& w)
{
    return w->StatusBar->PanelText(TMainForm::FormPanel);
}

// Clicks the form panel; the menu it opens shows.
void clickFormPanel(const ShownWindow& w)
{
    // PanelRect must be in the status bar's own coordinates, since the click is sent to the bar
    // itself. The wait then gives the menu time to appear. A QTRY_VERIFY that fails here returns
    // only from this helper, so the calling test runs on with the failure recorded.
    QTest::mouseClick(w->StatusBar, Qt::LeftButton, {}, w->StatusBar->PanelRect(TMainForm::FormPanel).center());
    QTRY_VERIFY(w->FormPopupMenu->isVisible());
}

} // namespace

// The slots share nothing but the temporary directory: each one makes its own windows and writes
// its files under names no other slot uses. A new test needs a fresh file name too, or it would
// overwrite another's file.
class TestFormWindow : public QObject {
    Q_OBJECT

private slots:
    void newDocumentIsWindows1251WithCrLf();
    void openedFileShowsItsFormAndSavesInIt();
    void panelOpensTheFileMenusItems();
    void choosingAnEncodingMarksModifiedAndSavesInIt();
    void choosingLineBreaksSavesWithThem();
    void savingRefusesCharactersTheEncodingLacks();
    void saveAsKeepsTheForm();
    void reopenAsReadsInTheEncodingNamed();
    void reopenAsAsksFirstWhenModified();
    void fileReadAsBytesSaysWhy();

private:
    // Writes the bytes as given, with no conversion of text or breaks, and returns the full path
    // to open. It returns a value, so QVERIFY, which leaves by a bare return, cannot be used here;
    // a failed write ends the whole run through qFatal.
    QString file(const char* name, const std::string& bytes) const
    {
        const QString path = dir.filePath(QString::fromLatin1(name));
        if (!testsupport::writeBytes(path, bytes))
            qFatal("cannot write %s", name);
        return path;
    }
    QTemporaryDir dir;
};

void TestFormWindow::newDocumentIsWindows1251WithCrLf()
{
    ShownWindow w;
    QCOMPARE(formPanel(w), QStringLiteral("1251 \u00B7 CR LF"));
    // The items are indexed by the number of the Encoding value, so their order must stay that of
    // the enumeration.
    QVERIFY(w->EncodingItems.at(int(Encoding::Windows1251))->isChecked());
    QVERIFY(w->CrLfItem->isChecked());
    // After a UTF-8 file, New starts afresh.
    const ShownWindow other({file("utf8.txt", kUtf8)});
    QCOMPARE(formPanel(other), QStringLiteral("UTF-8 \u00B7 LF"));
    // New acts on the window that already holds the UTF-8 file, so a form left over from that file
    // would show here.
    other->NewItem->trigger();
    QCOMPARE(formPanel(other), QStringLiteral("1251 \u00B7 CR LF"));
    QCOMPARE(other->Form, cyrillic::DocumentForm{});
}

void TestFormWindow::openedFileShowsItsFormAndSavesInIt()
{
    const QString name = file("open.txt", kUtf8);
    ShownWindow w({name});
    QCOMPARE(w.text(), QByteArray::fromStdString(kText));
    QCOMPARE(formPanel(w), QStringLiteral("UTF-8 \u00B7 LF"));
    QVERIFY(w->EncodingItems.at(int(Encoding::Utf8))->isChecked());
    QVERIFY(w->LfItem->isChecked());
    QVERIFY2(w->StatusBar->PanelText(TMainForm::MessagePanel).isEmpty(), "no Repair hint");
    w.type(QStringLiteral("y")); // я at the start
    w->SaveItem->trigger();
    // One typed letter is one byte in the editor (FF) but two in the file (D1 8F), and the CR LF
    // pairs of the editor's text go back to the file's single LFs.
    QVERIFY(readBytes(name) == "\xD1\x8F" + kUtf8);
    QVERIFY(w.unmarked());
}

void TestFormWindow::panelOpensTheFileMenusItems()
{
    ShownWindow w;
    clickFormPanel(w);
    QMenu* menu = w->FormPopupMenu;
    // The Encoding menu's choices, without its Reopen As, and Line Breaks.
    QList<QAction*> expected;
    for (QAction* action : w->EncodingMenu->actions())
        if (!action->isSeparator() && action != w->ReopenAsMenu->menuAction())
            expected.append(action);
    QCOMPARE(expected, w->EncodingItems);
    QList<QAction*> shown;
    for (QAction* action : menu->actions())
        if (!action->isSeparator())
            shown.append(action);
    // These actions go in unfiltered while the popup's separators were skipped, so a separator
    // added to the Line Breaks menu would make the comparison fail.
    expected.append(w->LineBreaksMenu->actions());
    // Pointers are compared, not captions: the popup must hold the very same QAction objects,
    // which is why check marks and effects agree in both menus. The encodings come first, so an
    // Encoding value also serves as an index into the popup.
    QCOMPARE(shown, expected);
    QVERIFY(w->FileMenu->actions().contains(w->EncodingMenu->menuAction()));
    QVERIFY(w->FileMenu->actions().contains(w->LineBreaksMenu->menuAction()));
    // Reopen As ends the Encoding menu, past a line.
    QCOMPARE(w->EncodingMenu->actions().last(), w->ReopenAsMenu->menuAction());
    QVERIFY(w->EncodingMenu->actions().at(w->EncodingMenu->actions().size() - 2)->isSeparator());
    QVERIFY(!w->FileMenu->actions().contains(w->ReopenAsMenu->menuAction()));
    // Choosing in it is choosing in the File menu.
    menu->actions().at(int(Encoding::Koi8R))->trigger();
    // Triggering an action from code does not close the menu as a click would, so it is hidden by
    // hand.
    menu->hide();
    QCOMPARE(formPanel(w), QStringLiteral("KOI8-R \u00B7 CR LF"));
    QVERIFY(w->EncodingItems.at(int(Encoding::Koi8R))->isChecked());
}

void TestFormWindow::choosingAnEncodingMarksModifiedAndSavesInIt()
{
    const QString name = file("choose.txt", kText);
    ShownWindow w({name});
    QCOMPARE(formPanel(w), QStringLiteral("1251 \u00B7 CR LF"));
    w->EncodingItems.at(int(Encoding::Dos866))->trigger();
    QVERIFY(w.marked());
    QCOMPARE(w.text(), QByteArray::fromStdString(kText)); // the text is unchanged
    QCOMPARE(formPanel(w), QStringLiteral("866 \u00B7 CR LF"));
    w->SaveItem->trigger();
    // Only saving converts: the first letter is CF in the editor's text and 8F in the file, while
    // the comma and the breaks keep their bytes.
    QVERIFY(readBytes(name) == "\x8F\xE0\xA8\xA2\xA5\xE2,\r\n\xAC\xA8\xE0\r\n");
    QVERIFY(w.unmarked());
    // The same encoding again is no change.
    w->EncodingItems.at(int(Encoding::Dos866))->trigger();
    QVERIFY(w.unmarked());
}

void TestFormWindow::choosingLineBreaksSavesWithThem()
{
    const QString name = file("breaks.txt", kText);
    ShownWindow w({name});
    w->LfItem->trigger();
    QVERIFY(w.marked());
    QCOMPARE(formPanel(w), QStringLiteral("1251 \u00B7 LF"));
    w->SaveItem->trigger();
    QVERIFY(readBytes(name) == "\xCF\xF0\xE8\xE2\xE5\xF2,\n\xEC\xE8\xF0\n");
    // The editor's text kept its CR LF pairs while the file had bare LFs, so choosing CR LF again
    // brings back the first file byte for byte.
    w->CrLfItem->trigger();
    QVERIFY(w.marked());
    w->SaveItem->trigger();
    QVERIFY(readBytes(name) == kText);
}

// The message names the characters; nothing is written and the document
// stays modified.
void TestFormWindow::savingRefusesCharactersTheEncodingLacks()
{
    const std::string text = kText + "\xAB\xEB\xFE\xE1\xEE\xE9\xBB \x80"; // «любой» Ђ
    const QString name = file("lacks.txt", text);
    ShownWindow w({name});
    // Choosing an encoding that lacks some of the text is allowed; the refusal comes at the save.
    w->EncodingItems.at(int(Encoding::Koi8R))->trigger();
    const QStringList seen = answering({QStringLiteral("OK")}, [&] { w->SaveItem->trigger(); });
    QCOMPARE(seen.size(), 1);
    // The characters are listed in the order of their Windows-1251 bytes (80, AB, BB), not as they
    // stand in the text, where the quotes come before the 80.
    QVERIFY2(seen.at(0).contains(QStringLiteral("KOI8-R lacks these characters of the text: \u0402 \u00AB \u00BB")),
             qPrintable(seen.at(0)));
    QVERIFY(readBytes(name) == text);
    QVERIFY(w.marked());
    // UTF-8 holds them all.
    w->EncodingItems.at(int(Encoding::Utf8))->trigger();
    w->SaveItem->trigger();
    QVERIFY(w.unmarked());
    QVERIFY(readBytes(name)
            == "\xD0\x9F\xD1\x80\xD0\xB8\xD0\xB2\xD0\xB5\xD1\x82,\r\n\xD0\xBC\xD0\xB8\xD1\x80\r\n"
               "\xC2\xAB\xD0\xBB\xD1\x8E\xD0\xB1\xD0\xBE\xD0\xB9\xC2\xBB \xD0\x82");
}

void TestFormWindow::saveAsKeepsTheForm()
{
    ShownWindow w({file("as.txt", kUtf8)});
    const QString copy = dir.filePath(QStringLiteral("copy.txt"));
    // The answer beginning with "pick " carries the path for the file dialog to take.
    answering({QStringLiteral("pick ") + copy}, [&] { w->SaveAsItem->trigger(); });
    QCOMPARE(w->FileName, copy);
    QVERIFY(readBytes(copy) == kUtf8);
    QCOMPARE(formPanel(w), QStringLiteral("UTF-8 \u00B7 LF"));
}

void TestFormWindow::reopenAsReadsInTheEncodingNamed()
{
    const QString name = file("reopen.txt", kUtf8);
    ShownWindow w({name});
    // The File menu is opened before the item's state is read, here and after New below. popup
    // returns at once, where exec would block the test.
    w->FileMenu->popup(QPoint());
    QVERIFY(w->ReopenAsMenu->menuAction()->isEnabled());
    w->FileMenu->hide();
    w->ReopenAsItems.at(int(Encoding::Windows1251))->trigger();
    std::string bytes; // the file's bytes with its breaks made CR LF
    for (const char c : kUtf8)
        bytes += c == '\n' ? std::string("\r\n") : std::string(1, c);
    QCOMPARE(w.text(), QByteArray::fromStdString(bytes));
    // The encoding is the one asked for, but the line breaks still come from the file, which has
    // LF.
    QCOMPARE(formPanel(w), QStringLiteral("1251 \u00B7 LF"));
    QVERIFY(w.unmarked());
    w->SaveItem->trigger();
    QVERIFY(readBytes(name) == kUtf8);
    w->ReopenAsItems.at(int(Encoding::Utf8))->trigger();
    QCOMPARE(w.text(), QByteArray::fromStdString(kText));

    // A document without a file has nothing to reopen.
    w->NewItem->trigger();
    w->FileMenu->popup(QPoint());
    QVERIFY(!w->ReopenAsMenu->menuAction()->isEnabled());
    w->FileMenu->hide();
}

void TestFormWindow::reopenAsAsksFirstWhenModified()
{
    const QString name = file("asks.txt", kUtf8);
    ShownWindow w({name});
    w.type(QStringLiteral("y"));
    QStringList seen = answering({QStringLiteral("No")},
                                 [&] { w->ReopenAsItems.at(int(Encoding::Windows1251))->trigger(); });
    QCOMPARE(seen, QStringList{QStringLiteral("Reopening %1 discards your changes. Reopen it?").arg(name)});
    // After No the typed letter (FF), the modified mark and the form must all be as they were.
    QCOMPARE(w.text(), QByteArray::fromStdString("\xFF" + kText));
    QVERIFY(w.marked());
    QCOMPARE(formPanel(w), QStringLiteral("UTF-8 \u00B7 LF"));
    seen = answering({QStringLiteral("Yes")}, [&] { w->ReopenAsItems.at(int(Encoding::Windows1251))->trigger(); });
    QCOMPARE(seen.size(), 1);
    QVERIFY(w.unmarked());
    QCOMPARE(formPanel(w), QStringLiteral("1251 \u00B7 LF"));
    // Bytes that are not text in the encoding named open as bytes.
    w->ReopenAsItems.at(int(Encoding::Koi8R))->trigger();
    // The letter D1 80 shows why KOI8-R fails: its byte 80 is a box-drawing line there, which
    // Windows-1251 has no place for. The form falls back to 1251.
    QCOMPARE(formPanel(w), QStringLiteral("1251 \u00B7 LF"));
    QVERIFY(w->StatusBar->PanelText(TMainForm::MessagePanel)
                .startsWith(QStringLiteral("KOI8-R with characters Windows-1251 lacks: opened as bytes, saved unchanged.")));
}

void TestFormWindow::fileReadAsBytesSaysWhy()
{
    const std::string bytes = kUtf8 + "\xE4\xB8\x96\n"; // and a character Windows-1251 lacks
    const QString name = file("bytes.txt", bytes);
    ShownWindow w({name});
    // Why, and what the text then looks like.
    QCOMPARE(w->StatusBar->PanelText(TMainForm::MessagePanel),
             QStringLiteral("UTF-8 with characters Windows-1251 lacks: opened as bytes, saved unchanged. "
                            "This text looks like UTF-8 read as Windows-1251: Repair Russian Text (Ctrl+Shift+R)"));
    // A file opened as bytes counts as Windows-1251, one character to a byte, and keeps the LF
    // breaks found in it.
    QCOMPARE(formPanel(w), QStringLiteral("1251 \u00B7 LF"));
    w->SaveItem->trigger();
    QVERIFY(readBytes(name) == bytes);
}

// Makes the QApplication the windows need and runs the private slots in the order they are
// declared. The moc output is included after it because the Q_OBJECT class lives in a .cpp file.
QTEST_MAIN(TestFormWindow)
#include "test_form_window.moc"
