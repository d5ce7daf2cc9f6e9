// The editor control on its own: document files, the whole-text and
// selection operations, and the notifications, in Windows-1251 terms.

#include "PdfSupport.h"
#include "TestSupport.h"
#include "platform/Error.h"
#include "platform/Memo.h"

#include <QApplication>
#include <QClipboard>
#include <QFile>
#include <QPlainTextEdit>
#include <QPrinter>
#include <QScrollBar>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTest>

#include <string>
#include <sys/stat.h>

using platform::Memo;

using testsupport::PdfLayout;
using testsupport::PdfWord;
using testsupport::pdfLayout;
using testsupport::pdfText;
using testsupport::popplerOutput;
using testsupport::readBytes;
using testsupport::typeText;

namespace {

void writeBytes(const QString& path, const std::string& bytes)
{
    QVERIFY(testsupport::writeBytes(path, bytes));
}

QString errorOf(const std::function<void()>& operation)
{
    try {
        operation();
    } catch (const platform::Error& e) {
        return e.message();
    }
    return QStringLiteral("<no error>");
}

void pdfPrinter(QPrinter& printer, const QString& pdf)
{
    printer.setOutputFormat(QPrinter::PdfFormat);
    printer.setOutputFileName(pdf);
    printer.setPageSize(QPageSize(QPageSize::A4));
    printer.setPageMargins(QMarginsF(20, 20, 20, 20), QPageLayout::Millimeter);
}

// Numbered lines of Russian text, each with a different number.
std::string numberedLines(int count)
{
    std::string text;
    for (int i = 1; i <= count; ++i) {
        if (i > 1)
            text += "\r\n";
        text += "\xF1\xF2\xF0\xEE\xEA\xE0 " + QStringLiteral("%1").arg(i, 3, 10, QLatin1Char('0')).toStdString();
    }
    return text;
}

QString numberedLine(int i)
{
    return QString::fromUtf8("строка ") + QStringLiteral("%1").arg(i, 3, 10, QLatin1Char('0'));
}

} // namespace

class TestMemo : public QObject {
    Q_OBJECT
    QTemporaryDir dir;
    QString path(const char* name) const { return dir.filePath(QLatin1String(name)); }

private slots:
    void everyByteSurvivesLoadAndSave();
    void lineBreaks_data();
    void lineBreaks();
    void textSetterReplacesOnlyWhenDifferent();
    void textSetterIsOneUndoStep();
    void loadingTheSameTextLeavesTheEditorAlone();
    void selectionReadAndWrite();
    void caretPosition();
    void fontAndWrapAreNoEdits();
    void clipboardKeepsEveryCharacterAndRefusesOthers();
    void typedCharactersPassTheKeyPressHandler_data();
    void typedCharactersPassTheKeyPressHandler();
    void handlerDecidesWhatIsInserted();
    void enterAndShiftEnterInsertOneLineBreak();
    void reservedKeysNeverReachTheText();
    void findNext_data();
    void findNext();
    void findNextScrollsToTheMatch();
    void selectionChangeIsAnnouncedForEveryChange();
    void printsTheWholeTextInsideTheMargins();
    void printsInTheEditorsFont();
    void printsTheChosenPagesOnly();
    void printFailureIsAnError();
    void readFailures_data();
    void readFailures();
    void oversizedFileFailsFast();
    void failedSaveNamesTheFile();
};

void TestMemo::everyByteSurvivesLoadAndSave()
{
    std::string all;
    for (int b = 0; b < 256; ++b)
        all.push_back(char(b));
    // CR and LF alone become CR LF; every other byte comes back as it was.
    std::string expected;
    for (const char c : all) {
        if (c == '\r' || c == '\n')
            expected += "\r\n";
        else
            expected.push_back(c);
    }
    writeBytes(path("all.txt"), all);
    Memo memo;
    memo.Lines().LoadFromFile(path("all.txt"));
    QCOMPARE(memo.Text(), expected);
    memo.Lines().SaveToFile(path("all-out.txt"));
    QCOMPARE(readBytes(path("all-out.txt")), expected);

    // Through an edit too: the whole text selected, cut and pasted back.
    memo.SelectAll();
    memo.CutToClipboard();
    QCOMPARE(memo.Text(), std::string());
    memo.PasteFromClipboard();
    QCOMPARE(memo.Text(), expected);
}

void TestMemo::lineBreaks_data()
{
    QTest::addColumn<QByteArray>("file");
    QTest::addColumn<QByteArray>("saved");
    QTest::newRow("CR LF stays") << QByteArray("a\r\nb") << QByteArray("a\r\nb");
    QTest::newRow("LF") << QByteArray("a\nb") << QByteArray("a\r\nb");
    QTest::newRow("CR") << QByteArray("a\rb") << QByteArray("a\r\nb");
    QTest::newRow("LF CR is two") << QByteArray("a\n\rb") << QByteArray("a\r\n\r\nb");
    QTest::newRow("CR CR LF") << QByteArray("a\r\r\nb") << QByteArray("a\r\n\r\nb");
    QTest::newRow("CR LF LF") << QByteArray("a\r\n\nb") << QByteArray("a\r\n\r\nb");
    QTest::newRow("trailing break kept") << QByteArray("end\r\n") << QByteArray("end\r\n");
    QTest::newRow("trailing LF") << QByteArray("end\n") << QByteArray("end\r\n");
    QTest::newRow("none appended") << QByteArray("end") << QByteArray("end");
    QTest::newRow("empty") << QByteArray("") << QByteArray("");
    QTest::newRow("lone LF") << QByteArray("\n") << QByteArray("\r\n");
    QTest::newRow("unix lines") << QByteArray("one\ntwo\nthree\n") << QByteArray("one\r\ntwo\r\nthree\r\n");
}

void TestMemo::lineBreaks()
{
    QFETCH(QByteArray, file);
    QFETCH(QByteArray, saved);
    writeBytes(path("breaks.txt"), file.toStdString());
    Memo memo;
    memo.Lines().LoadFromFile(path("breaks.txt"));
    memo.Lines().SaveToFile(path("breaks-out.txt"));
    QCOMPARE(QByteArray::fromStdString(readBytes(path("breaks-out.txt"))), saved);
}

void TestMemo::textSetterReplacesOnlyWhenDifferent()
{
    Memo memo;
    QSignalSpy changes(&memo, &Memo::changed);
    memo.SetText("\xCF\xF0\xE8\xE2\xE5\xF2\r\nline");
    QCOMPARE(changes.count(), 1);
    QCOMPARE(memo.Text(), std::string("\xCF\xF0\xE8\xE2\xE5\xF2\r\nline"));
    QVERIFY(memo.Modified());

    memo.SetModified(false);
    memo.SetText("\xCF\xF0\xE8\xE2\xE5\xF2\r\nline");
    QCOMPARE(changes.count(), 1);
    QVERIFY(!memo.Modified());

    memo.SetText("\xCF\xF0\xE8\xE2\xE5\xF2\r\nlinE"); // same length, one byte differs
    QCOMPARE(changes.count(), 2);
    QCOMPARE(memo.Text(), std::string("\xCF\xF0\xE8\xE2\xE5\xF2\r\nlinE"));
}

void TestMemo::textSetterIsOneUndoStep()
{
    Memo memo;
    memo.SetText("abc\r\ndef");
    memo.SetModified(false);
    memo.SetText("xyz");
    memo.Undo();
    QCOMPARE(memo.Text(), std::string("abc\r\ndef"));
    memo.Redo();
    QCOMPARE(memo.Text(), std::string("xyz"));
}

void TestMemo::loadingTheSameTextLeavesTheEditorAlone()
{
    writeBytes(path("same.txt"), "one\ntwo");
    Memo memo;
    memo.Lines().LoadFromFile(path("same.txt"));
    memo.SetSelStart(5);
    QSignalSpy changes(&memo, &Memo::changed);
    writeBytes(path("same2.txt"), "one\r\ntwo");
    memo.Lines().LoadFromFile(path("same2.txt"));
    QCOMPARE(changes.count(), 0);
    QCOMPARE(memo.SelStart(), 5);

    writeBytes(path("other.txt"), "one\r\ntwO");
    memo.Lines().LoadFromFile(path("other.txt"));
    QCOMPARE(changes.count(), 1);
    QCOMPARE(memo.Text(), std::string("one\r\ntwO"));
}

void TestMemo::selectionReadAndWrite()
{
    Memo memo;
    memo.SetText("ab\r\ncd\r\nef");
    memo.SetModified(false);
    QCOMPARE(memo.SelText(), std::string());
    memo.SetSelStart(1);
    memo.SetSelLength(5); // "b", CR LF, "cd"
    QCOMPARE(memo.SelStart(), 1);
    QCOMPARE(memo.SelLength(), 5);
    QCOMPARE(memo.SelText(), std::string("b\r\ncd"));

    QSignalSpy changes(&memo, &Memo::changed);
    memo.SetSelText("\xE4\xE0");
    QCOMPARE(memo.Text(), std::string("a\xE4\xE0\r\nef"));
    QCOMPARE(changes.count(), 1);
    QVERIFY(memo.Modified());
    QCOMPARE(memo.SelLength(), 0);
    QCOMPARE(memo.SelStart(), 3);

    memo.SetSelText("1\r\n2"); // inserted at the caret
    QCOMPARE(memo.Text(), std::string("a\xE4\xE0" "1\r\n2\r\nef"));
    memo.SelectAll();
    QCOMPARE(memo.SelLength(), int(memo.Text().size()));
}

void TestMemo::caretPosition()
{
    Memo memo;
    memo.SetText("first\r\nsecond\r\nthird line");
    QSignalSpy moves(&memo, &Memo::caretMoved);
    memo.SetSelStart(7 + 8 + 5); // after the fifth character of the third line
    QCOMPARE(memo.CaretPos(), QPoint(5, 2));
    QVERIFY(moves.count() >= 1);
    memo.SetSelStart(0);
    memo.SetSelLength(9); // the end of the selection counts
    QCOMPARE(memo.CaretPos(), QPoint(2, 1));
}

void TestMemo::fontAndWrapAreNoEdits()
{
    Memo memo;
    memo.SetText("some text");
    memo.SetModified(false);
    QSignalSpy changes(&memo, &Memo::changed);
    QFont font = memo.Font();
    font.setPixelSize(font.pixelSize() > 0 ? font.pixelSize() + 5 : 20);
    memo.SetFont(font);
    QCOMPARE(memo.Font().pixelSize(), font.pixelSize());
    QVERIFY(!memo.WordWrap());
    memo.SetWordWrap(true);
    QVERIFY(memo.WordWrap());
    QCOMPARE(changes.count(), 0);
    QVERIFY(!memo.Modified());
    QCOMPARE(memo.Text(), std::string("some text"));
}

void TestMemo::clipboardKeepsEveryCharacterAndRefusesOthers()
{
    Memo memo;
    memo.SetText("a\xA0" "b\x98\xAD" "c"); // no-break space, 0x98, soft hyphen
    memo.SelectAll();
    memo.CopyToClipboard();
    memo.SetSelStart(int(memo.Text().size()));
    memo.PasteFromClipboard();
    QCOMPARE(memo.Text(), std::string("a\xA0" "b\x98\xAD" "ca\xA0" "b\x98\xAD" "c"));

    // Characters Windows-1251 cannot hold arrive as '?'; separators as breaks.
    QApplication::clipboard()->setText(QString::fromUtf8("\xE2\x82\xAC|\xE4\xB8\xAD|\xC3\xA4|x\xE2\x80\xA8y"));
    memo.Clear();
    memo.PasteFromClipboard();
    QCOMPARE(memo.Text(), std::string("\x88|?|?|x\r\ny"));
}

void TestMemo::typedCharactersPassTheKeyPressHandler_data()
{
    QTest::addColumn<QString>("typed");
    QTest::addColumn<int>("code");
    QTest::newRow("latin") << QStringLiteral("a") << 0x61;
    QTest::newRow("windows-1252 a umlaut") << QString::fromUtf8("\xC3\xA4") << 0xE4;
    QTest::newRow("windows-1252 sharp s") << QString::fromUtf8("\xC3\x9F") << 0xDF;
    QTest::newRow("windows-1252 euro") << QString::fromUtf8("\xE2\x82\xAC") << 0x80;
    QTest::newRow("cyrillic de") << QString::fromUtf8("\xD0\xB4") << 0xE4;
    QTest::newRow("cyrillic yo") << QString::fromUtf8("\xD1\x91") << 0xB8;
    QTest::newRow("neither") << QString::fromUtf8("\xE4\xB8\xAD") << int('?');
}

void TestMemo::typedCharactersPassTheKeyPressHandler()
{
    QFETCH(QString, typed);
    QFETCH(int, code);
    Memo memo;
    QList<int> seen;
    connect(&memo, &Memo::keyPress, &memo, [&seen](unsigned char& key) { seen.append(key); });
    typeText(&memo, typed);
    QCOMPARE(seen, QList<int>{code});
    QCOMPARE(memo.Text(), std::string(1, char(code)));
    QVERIFY(memo.Modified());
}

void TestMemo::handlerDecidesWhatIsInserted()
{
    Memo memo;
    connect(&memo, &Memo::keyPress, &memo, [](unsigned char& key) {
        if (key == 'x')
            key = 0; // swallowed
        else if (key >= 'a' && key <= 'z')
            key = static_cast<unsigned char>(key - 'a' + 0xE0);
    });
    QTest::keyClicks(&memo, QStringLiteral("abxc1"));
    QCOMPARE(memo.Text(), std::string("\xE0\xE1\xE2" "1"));

    // Input methods commit text that is typed all the same.
    QInputMethodEvent commit;
    commit.setCommitString(QStringLiteral("ab"));
    QCoreApplication::sendEvent(&memo, &commit);
    QCOMPARE(memo.Text(), std::string("\xE0\xE1\xE2" "1\xE0\xE1"));
}

void TestMemo::enterAndShiftEnterInsertOneLineBreak()
{
    Memo memo;
    QList<int> seen;
    connect(&memo, &Memo::keyPress, &memo, [&seen](unsigned char& key) { seen.append(key); });
    QTest::keyClicks(&memo, QStringLiteral("a"));
    QTest::keyClick(&memo, Qt::Key_Return);
    QTest::keyClicks(&memo, QStringLiteral("b"));
    QTest::keyClick(&memo, Qt::Key_Return, Qt::ShiftModifier);
    QTest::keyClick(&memo, Qt::Key_Tab);
    QTest::keyClicks(&memo, QStringLiteral("cd"));
    QTest::keyClick(&memo, Qt::Key_Backspace);
    QCOMPARE(QByteArray::fromStdString(memo.Text()), QByteArray("a\r\nb\r\n\tc"));
    QVERIFY(seen.contains(13));
    QVERIFY(seen.contains(9));
}

void TestMemo::reservedKeysNeverReachTheText()
{
    Memo memo;
    memo.SetReservedKeys({QKeySequence(Qt::CTRL | Qt::Key_R), QKeySequence(Qt::CTRL | Qt::Key_A)});
    memo.SetText("abc");
    memo.SetSelStart(3);
    QTest::keyClick(&memo, Qt::Key_R, Qt::ControlModifier);
    QTest::keyClick(&memo, Qt::Key_A, Qt::ControlModifier); // would select all
    QCOMPARE(memo.Text(), std::string("abc"));
    QCOMPARE(memo.SelLength(), 0);
    QTest::keyClick(&memo, Qt::Key_Q, Qt::AltModifier); // a menu chord, not typing
    QCOMPARE(memo.Text(), std::string("abc"));
    QTest::keyClick(&memo, Qt::Key_Z, Qt::ControlModifier); // not reserved: undo still works
    QCOMPARE(memo.Text(), std::string());
}

void TestMemo::findNext_data()
{
    QTest::addColumn<QByteArray>("text");
    QTest::addColumn<int>("selStart");
    QTest::addColumn<int>("selLength");
    QTest::addColumn<QByteArray>("pattern");
    QTest::addColumn<bool>("matchCase");
    QTest::addColumn<bool>("wholeWord");
    QTest::addColumn<int>("foundAt"); // -1: no match
    // Cyrillic in Windows-1251: "ель" E5 EB FC, "Ель" C5 EB FC, "ЕЛЬ" C5 CB DC.
    QTest::newRow("any case: capitals find small letters") << QByteArray("x \xE5\xEB\xFC") << 0 << 0
        << QByteArray("\xC5\xCB\xDC") << false << false << 2;
    QTest::newRow("any case: small letters find capitals") << QByteArray("\xC5\xCB\xDC") << 0 << 0
        << QByteArray("\xE5\xEB\xFC") << false << false << 0;
    QTest::newRow("match case passes other cases") << QByteArray("\xC5\xEB\xFC \xC5\xCB\xDC \xE5\xEB\xFC") << 0 << 0
        << QByteArray("\xE5\xEB\xFC") << true << false << 8;
    QTest::newRow("match case: capital first") << QByteArray("\xE5\xEB\xFC \xC5\xEB\xFC") << 0 << 0
        << QByteArray("\xC5\xEB\xFC") << true << false << 4;
    QTest::newRow("latin any case") << QByteArray("say HeLLo") << 0 << 0 << QByteArray("hello") << false << false << 4;
    QTest::newRow("whole word passes a longer word") << QByteArray("\xE5\xEB\xFC\xED\xE8\xEA \xE5\xEB\xFC") << 0 << 0
        << QByteArray("\xE5\xEB\xFC") << false << true << 7;
    QTest::newRow("whole word: a letter before") << QByteArray("\xE4\xE5\xEB\xFC (\xE5\xEB\xFC)") << 0 << 0
        << QByteArray("\xE5\xEB\xFC") << false << true << 6;
    QTest::newRow("whole word: a digit after") << QByteArray("\xE5\xEB\xFC" "1 \xE5\xEB\xFC") << 0 << 0
        << QByteArray("\xE5\xEB\xFC") << false << true << 5;
    QTest::newRow("whole word, any case") << QByteArray("\xC5\xCB\xDC\xED\xE8\xEA \xC5\xEB\xFC") << 0 << 0
        << QByteArray("\xE5\xEB\xFC") << false << true << 7;
    QTest::newRow("whole word after a part match") << QByteArray("\xE0\xE0\xE0 \xE0\xE0") << 0 << 0
        << QByteArray("\xE0\xE0") << false << true << 4;
    QTest::newRow("whole word at the end of a line") << QByteArray("\xE5\xEB\xFC\xE5\r\n\xE5\xEB\xFC\r\nz") << 0 << 0
        << QByteArray("\xE5\xEB\xFC") << false << true << 6;
    QTest::newRow("from the caret") << QByteArray("ab ab") << 1 << 0 << QByteArray("ab") << false << false << 3;
    QTest::newRow("after the selection") << QByteArray("abab") << 0 << 2 << QByteArray("ab") << false << false << 2;
    QTest::newRow("no wrapping round") << QByteArray("ab ab") << 4 << 0 << QByteArray("ab") << false << false << -1;
    QTest::newRow("not there") << QByteArray("abc") << 0 << 0 << QByteArray("abd") << false << false << -1;
    QTest::newRow("offsets count CR LF") << QByteArray("a\r\nbc\r\nbc") << 4 << 0 << QByteArray("bc") << false << false << 7;
    QTest::newRow("yo is not ye") << QByteArray("\xE5\xB8") << 0 << 0 << QByteArray("\xE5\xE5") << false << false << -1;
    QTest::newRow("capital yo finds small yo") << QByteArray("\xE5\xB8") << 0 << 0 << QByteArray("\xA8") << false << false << 1;
    QTest::newRow("ukrainian i, any case") << QByteArray("x\xB3") << 0 << 0 << QByteArray("\xB2") << false << false << 1;
    QTest::newRow("bytes that are no letters") << QByteArray("a\x98\xA0\x88" "b") << 0 << 0
        << QByteArray("\x98\xA0\x88") << true << false << 1;
    QTest::newRow("no-break space finds a space") << QByteArray("a\xA0" "b a b") << 2 << 0
        << QByteArray("a\xA0" "b") << true << false << 4;
    QTest::newRow("space finds a no-break space") << QByteArray("a\xA0" "b") << 0 << 0
        << QByteArray("a b") << true << false << 0;
    QTest::newRow("empty pattern") << QByteArray("abc") << 0 << 0 << QByteArray() << false << false << -1;
    QTest::newRow("line break in the pattern") << QByteArray("a\r\nb") << 0 << 0 << QByteArray("a\r\nb") << false << false << -1;
}

void TestMemo::findNext()
{
    QFETCH(QByteArray, text);
    QFETCH(int, selStart);
    QFETCH(int, selLength);
    QFETCH(QByteArray, pattern);
    QFETCH(bool, matchCase);
    QFETCH(bool, wholeWord);
    QFETCH(int, foundAt);
    Memo memo;
    memo.SetText(text.toStdString());
    memo.SetModified(false);
    memo.SetSelStart(selStart);
    memo.SetSelLength(selLength);
    QSignalSpy changes(&memo, &Memo::changed);

    const bool found = memo.FindNext(pattern.toStdString(), matchCase, wholeWord);
    QCOMPARE(found, foundAt >= 0);
    QCOMPARE(memo.SelStart(), found ? foundAt : selStart);
    QCOMPARE(memo.SelLength(), found ? int(pattern.size()) : selLength);
    QCOMPARE(memo.Text(), text.toStdString());
    QCOMPARE(changes.count(), 0);
    QVERIFY(!memo.Modified());
}

void TestMemo::findNextScrollsToTheMatch()
{
    Memo memo;
    memo.resize(300, 200);
    memo.show();
    QVERIFY(QTest::qWaitForWindowExposed(&memo));
    std::string text;
    for (int i = 0; i < 3000; ++i)
        text += i == 2500 ? "the \xF6\xE5\xEB\xFC here\r\n" : "line\r\n";
    memo.SetText(text);
    memo.SetSelStart(0);
    const auto* view = memo.findChild<QPlainTextEdit*>();
    QCOMPARE(view->verticalScrollBar()->value(), 0);

    QVERIFY(memo.FindNext("\xD6\xC5\xCB\xDC", false, false));
    QCOMPARE(memo.CaretPos(), QPoint(8, 2500));
    QVERIFY(view->verticalScrollBar()->value() > 2400);
    QVERIFY(view->viewport()->rect().contains(view->cursorRect()));
}

// The window's Cut, Copy and Delete follow the selection through this.
void TestMemo::selectionChangeIsAnnouncedForEveryChange()
{
    writeBytes(path("other-text.txt"), "other text");
    Memo memo;
    QSignalSpy announced(&memo, &Memo::selectionChanged);
    const QList<QPair<const char*, std::function<void()>>> removals = {
        {"typing over it", [&] { QTest::keyClicks(&memo, QStringLiteral("x")); }},
        {"Delete key", [&] { QTest::keyClick(&memo, Qt::Key_Delete); }},
        {"caret moved", [&] { QTest::keyClick(&memo, Qt::Key_Right); }},
        {"replaced", [&] { memo.SetSelText("y"); }},
        {"cut", [&] { memo.CutToClipboard(); }},
        {"caret set", [&] { memo.SetSelStart(1); }},
        {"whole text set", [&] { memo.SetText("new text"); }},
        {"cleared", [&] { memo.Clear(); }},
        {"file read", [&] { memo.Lines().LoadFromFile(path("other-text.txt")); }},
    };
    for (const auto& [name, removeSelection] : removals) {
        memo.SetText("some text here");
        announced.clear();
        memo.SelectAll();
        QVERIFY2(announced.count() >= 1 && memo.SelLength() > 0, name);
        announced.clear();
        removeSelection();
        QVERIFY2(memo.SelLength() == 0, name);
        QVERIFY2(announced.count() >= 1, name);
    }
    announced.clear();
    QTest::keyClick(&memo, Qt::Key_Right, Qt::ShiftModifier);
    QVERIFY(announced.count() >= 1);
    QCOMPARE(memo.SelLength(), 1);
}

void TestMemo::printsTheWholeTextInsideTheMargins()
{
    // Short lines, then long ones that wrap, enough for several pages.
    std::string text = "\xD1\xFA\xE5\xF8\xFC \xE6\xE5 \xE5\xF9\xB8 \xFD\xF2\xE8\xF5\r\n" + numberedLines(150);
    for (int i = 1; i <= 10; ++i) {
        text += "\r\n";
        for (int word = 0; word < 60; ++word)
            text += "\xF1\xEB\xEE\xE2\xEE "; // слово
        text += "\xEA\xEE\xED\xE5\xF6 " + std::to_string(i); // конец
    }
    Memo memo;
    memo.SetText(text);
    QVERIFY(!memo.WordWrap()); // printing wraps all the same
    const QString pdf = path("whole.pdf");
    QPrinter printer(QPrinter::HighResolution);
    pdfPrinter(printer, pdf);
    memo.Print(&printer);

    // Every line once, in order, none cut off at the right.
    const QString printed = pdfText(pdf);
    QVERIFY2(printed.startsWith(QString::fromUtf8("Съешь же ещё этих\n")), qPrintable(printed.left(200)));
    QCOMPARE(printed.count(QString::fromUtf8("строка")), 150);
    QCOMPARE(printed.count(QString::fromUtf8("слово")), 600);
    qsizetype at = 0;
    for (int i = 1; i <= 150; ++i) {
        at = printed.indexOf(numberedLine(i), at);
        QVERIFY2(at >= 0, qPrintable(numberedLine(i)));
    }
    for (int i = 1; i <= 10; ++i) {
        const QString end = QString::fromUtf8("слово конец %1\n").arg(i);
        QCOMPARE(printed.count(end), 1);
        QVERIFY2(printed.indexOf(end, at) > at, qPrintable(end));
        at = printed.indexOf(end, at);
    }
    QVERIFY(printed.count(QLatin1Char('\f')) >= 3);

    const PdfLayout layout = pdfLayout(pdf);
    QVERIFY(!layout.words.isEmpty());
    const qreal margin = 20 / 25.4 * 72; // 20 mm in points
    QCOMPARE(layout.words.first().text, QString::fromUtf8("Съешь"));
    QVERIFY2(qAbs(layout.words.first().box.left() - margin) < 2, qPrintable(QString::number(layout.words.first().box.left())));
    QVERIFY2(qAbs(layout.words.first().box.top() - margin) < 3, qPrintable(QString::number(layout.words.first().box.top())));
    for (const PdfWord& word : layout.words) {
        QVERIFY2(word.box.left() >= margin - 1 && word.box.right() <= layout.page.width() - margin + 1,
                 qPrintable(word.text));
        QVERIFY2(word.box.top() >= margin - 1 && word.box.bottom() <= layout.page.height() - margin + 1,
                 qPrintable(word.text));
    }
}

void TestMemo::printsInTheEditorsFont()
{
    Memo memo;
    memo.SetText("\xCF\xF0\xE8\xE2\xE5\xF2 Hello");
    QMap<int, qreal> heights;
    for (const int pixels : {12, 24}) {
        QFont font(QStringLiteral("DejaVu Serif"));
        font.setPixelSize(pixels);
        memo.SetFont(font);
        const QString pdf = path("font.pdf");
        QPrinter printer(QPrinter::HighResolution);
        pdfPrinter(printer, pdf);
        memo.Print(&printer);
        const QString fonts = popplerOutput(QStringLiteral("pdffonts"), {pdf});
        QVERIFY2(fonts.contains(QStringLiteral("DejaVuSerif")), qPrintable(fonts));
        const PdfLayout layout = pdfLayout(pdf);
        QCOMPARE(layout.words.size(), 2);
        QCOMPARE(layout.words.first().text, QString::fromUtf8("Привет"));
        heights[pixels] = layout.words.first().box.height();
    }
    // Twice the size on the screen, twice the size on paper; 12 pixels are
    // 9 points, and a word's box is a little taller than the font size.
    QVERIFY2(qAbs(heights[24] / heights[12] - 2) < 0.1, qPrintable(QString::number(heights[24] / heights[12])));
    QVERIFY2(heights[12] > 9 && heights[12] < 12, qPrintable(QString::number(heights[12])));
}

void TestMemo::printsTheChosenPagesOnly()
{
    Memo memo;
    memo.SetText(numberedLines(200));
    QPrinter all(QPrinter::HighResolution);
    pdfPrinter(all, path("all.pdf"));
    memo.Print(&all);
    const QStringList pages = pdfText(path("all.pdf")).split(QLatin1Char('\f'), Qt::SkipEmptyParts);
    QVERIFY(pages.size() >= 3);

    QPrinter second(QPrinter::HighResolution);
    pdfPrinter(second, path("second.pdf"));
    second.setFromTo(2, 2);
    memo.Print(&second);
    const QStringList printed = pdfText(path("second.pdf")).split(QLatin1Char('\f'), Qt::SkipEmptyParts);
    QCOMPARE(printed.size(), 1);
    QCOMPARE(printed.first(), pages.at(1));
}

void TestMemo::printFailureIsAnError()
{
    Memo memo;
    memo.SetText("text");
    const QString pdf = path("no-such-folder/out.pdf");
    QPrinter printer(QPrinter::HighResolution);
    pdfPrinter(printer, pdf);
    QCOMPARE(errorOf([&] { memo.Print(&printer); }), QStringLiteral("Cannot create file ") + pdf);
}

void TestMemo::readFailures_data()
{
    QTest::addColumn<QString>("name");
    QTest::newRow("missing") << path("no-such-file.txt");
    QTest::newRow("directory") << dir.path();
    QTest::newRow("fifo") << path("fifo");
    QTest::newRow("device") << QStringLiteral("/dev/zero");
}

void TestMemo::readFailures()
{
    QFETCH(QString, name);
    ::mkfifo(QFile::encodeName(path("fifo")).constData(), 0600);
    Memo memo;
    memo.SetText("kept");
    memo.SetModified(true);
    QCOMPARE(errorOf([&] { memo.Lines().LoadFromFile(name); }), QStringLiteral("Cannot open file ") + name);
    QCOMPARE(memo.Text(), std::string("kept"));
    QVERIFY(memo.Modified());
}

void TestMemo::oversizedFileFailsFast()
{
    const QString name = path("huge.txt");
    {
        QFile f(name);
        QVERIFY(f.open(QIODevice::WriteOnly));
        QVERIFY(f.resize(qint64(3) * 1024 * 1024 * 1024)); // sparse: takes no room
    }
    Memo memo;
    memo.SetText("kept");
    QCOMPARE(errorOf([&] { memo.Lines().LoadFromFile(name); }), QStringLiteral("Text exceeds memo capacity"));
    QCOMPARE(memo.Text(), std::string("kept"));
    QFile f(name);
    QVERIFY(f.resize(Memo::MaxTextBytes + 1));
    QCOMPARE(errorOf([&] { memo.Lines().LoadFromFile(name); }), QStringLiteral("Text exceeds memo capacity"));
    f.remove();
}

void TestMemo::failedSaveNamesTheFile()
{
    writeBytes(path("plain"), "x");
    const QString inside = path("plain") + QStringLiteral("/sub.txt"); // parent is a file
    Memo memo;
    memo.SetText("text");
    QCOMPARE(errorOf([&] { memo.Lines().SaveToFile(inside); }), QStringLiteral("Cannot create file ") + inside);
    const QString missing = path("gone/dir/file.txt");
    QCOMPARE(errorOf([&] { memo.Lines().SaveToFile(missing); }), QStringLiteral("Cannot create file ") + missing);
}

QTEST_MAIN(TestMemo)
#include "test_memo.moc"
