// The editor control on its own: document files, the whole-text and
// selection operations, and the notifications, in Windows-1251 terms.

#include "MemoSupport.h"
#include "PdfSupport.h"
#include "TestSupport.h"
#include "editor/Memo.h"
#include "files/DocumentText.h"
#include "files/Error.h"
#include "files/ProgressWatch.h"
#include "engine/LineBreaks.h"

#include <QApplication>
#include <QClipboard>
#include <QFile>
#include <QKeySequence>
#include <QAbstractScrollArea>
#include <QPrinter>
#include <QScrollBar>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QScopeGuard>
#include <QTest>

#include <limits>
#include <string>
#include <sys/stat.h>

using editor::Memo;
using editor::MemoLines;
using testsupport::equalLines;
using testsupport::showMemo;

using testsupport::PdfLayout;
using testsupport::PdfWord;
using testsupport::pdfLayout;
using testsupport::pdfText;
using testsupport::popplerOutput;
using testsupport::readBytes;
using testsupport::typeText;

namespace {

// QVERIFY returns from this helper and not from the test that called it: a failed write marks the
// test as failed, but its remaining steps still run. The call is qualified because this function
// has the same name as the one it uses.
void writeBytes(const QString& path, const std::string& bytes)
{
    QVERIFY(testsupport::writeBytes(path, bytes));
}

// Turns an operation into the text a user would be shown, so that success and failure can be
// compared in the same way. Only files::Error is caught; any other exception passes through to
// QTest. "<no error>" is what a test sees when the operation went well.
QString errorOf(const std::function<void()>& operation)
{
    try {
        operation();
    } catch (const files::Error& e) {
        return e.message();
    }
    return QStringLiteral("<no error>");
}

// Fills in a printer the caller owns, since a QPrinter cannot be copied or returned by value. The
// 20 mm margins set here are the ones printsTheWholeTextInsideTheMargins() measures the page
// against, so the two have to change together.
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
        // The break goes before each line but the first, so the text does not end in an empty
        // line: a count of 3 gives three lines and two breaks.
        if (i > 1)
            text += "\r\n";
        text += "\xF1\xF2\xF0\xEE\xEA\xE0 " + QStringLiteral("%1").arg(i, 3, 10, QLatin1Char('0')).toStdString();
    }
    return text;
}

// The same line as numberedLines() writes, but as Unicode, to be looked up in text taken from a
// PDF. The wording and the padding must stay the same in both.
QString numberedLine(int i)
{
    return QString::fromUtf8("строка ") + QStringLiteral("%1").arg(i, 3, 10, QLatin1Char('0'));
}

// Presses keys written as in a menu, "Shift+Right" or "Ctrl+Home", one after
// another, separated by spaces; "Left*3" presses a key three times.
void pressKeys(QWidget* widget, const QString& keys)
{
    for (const QString& token : keys.split(QLatin1Char(' '), Qt::SkipEmptyParts)) {
        // "Left*3" splits into "Left" and "3"; a token without a star has one part and is pressed
        // once.
        const QStringList parts = token.split(QLatin1Char('*'));
        const QKeyCombination key = QKeySequence::fromString(parts.first(), QKeySequence::PortableText)[0];
        // A misspelt key name fails the test here. Otherwise nothing useful would be pressed and a
        // row that expects no movement would pass.
        QVERIFY2(key.key() != Qt::Key(0) && key.key() != Qt::Key_unknown, qPrintable(token));
        const int times = parts.size() > 1 ? parts.at(1).toInt() : 1;
        for (int i = 0; i < times; ++i)
            QTest::keyClick(widget, key.key(), key.keyboardModifiers());
    }
}

// Runs an editing script: characters are typed, keys in braces are pressed
// as by pressKeys, "{Paste}" pastes the clipboard and "{SetText abc}" sets
// the whole text.
void runScript(Memo& memo, const QString& script)
{
    qsizetype at = 0;
    while (at < script.size()) {
        // With "ab{Left}de" the brace is at 2, so "ab" is typed; the closing one is at 7, the
        // command is "Left", and the next round starts at 8 and types "de". If no brace is left,
        // the length -1 makes mid() take the whole rest.
        const qsizetype open = script.indexOf(QLatin1Char('{'), at);
        QTest::keyClicks(&memo, script.mid(at, open < 0 ? -1 : open - at));
        if (open < 0)
            return;
        const qsizetype close = script.indexOf(QLatin1Char('}'), open);
        // A brace that is not closed fails the script instead of being typed as text.
        QVERIFY2(close > open, qPrintable(script));
        const QString command = script.mid(open + 1, close - open - 1);
        // The two special commands are looked for first, since whatever remains is handed over as
        // key names. "SetText " is eight characters long, so mid(8) is the text to set, inner
        // spaces included.
        if (command == QLatin1String("Paste"))
            memo.PasteFromClipboard();
        else if (command.startsWith(QLatin1String("SetText ")))
            memo.SetText(command.mid(8).toStdString());
        else
            pressKeys(&memo, command);
        at = close + 1;
    }
}

// Line and column of a byte offset: what CaretPos() gives for it.
QPoint lineAndColumn(const QByteArray& text, int offset)
{
    const QByteArray before = text.left(offset);
    const qsizetype lineStart = before.lastIndexOf("\r\n");
    return QPoint(int(lineStart < 0 ? offset : offset - lineStart - 2), int(before.count("\r\n")));
}

// The navigation fixture. Lines 0, 2, 4 and 5 begin alike, so that a column
// kept over the short line 1 or the empty line 3 lands on the same
// characters in any font; line 4 is wider than the memo.
//   line 0 "first line"          bytes   0..10, break 10-11
//   line 1 "ab"                  bytes  12..14, break 14-15
//   line 2 "first line longer"   bytes  16..33, break 33-34
//   line 3 ""                    byte   35,     break 35-36
//   line 4 "first line word ..." bytes  37..248, break 248-249
//   line 5 "first"               bytes 250..255
QByteArray navigationText()
{
    QByteArray text("first line\r\nab\r\nfirst line longer\r\n\r\nfirst line ");
    for (int i = 0; i < 40; ++i)
        text += "word ";
    return text + "\r\nfirst";
}

// The word fixture: punctuation, two spaces, digits in a word, Cyrillic
// words (bytes C0-FF), a full stop inside a word and a line that starts
// with spaces.
//   "one, two  3x45 привет (мир)!" bytes 0..28, break 28-29
//   "next.line"                    bytes 30..39, break 39-40
//   "  тут"                        bytes 41..46
const QByteArray kWords("one, two  3x45 \xEF\xF0\xE8\xE2\xE5\xF2 (\xEC\xE8\xF0)!\r\nnext.line\r\n  \xF2\xF3\xF2");

// "one two, three" and "привет мир".
const QByteArray kWordsToDelete("one two, three\r\n\xEF\xF0\xE8\xE2\xE5\xF2 \xEC\xE8\xF0");

} // namespace

// Each test works on a Memo of its own. What they share is dir, where a file written again under
// the same name replaces the last one, and state of the whole process: the clipboard and
// engine::StepBytes. A test that depends on one of these sets it first, and the one that changes
// StepBytes puts it back.
class TestMemo : public QObject {
    Q_OBJECT
    QTemporaryDir dir;
    // Builds a name inside the temporary directory without creating anything, so it also serves
    // for files that are meant to be missing.
    QString path(const char* name) const { return dir.filePath(QLatin1String(name)); }

private slots:
    void everyByteSurvivesLoadAndSave();
    void lineBreaks_data();
    void lineBreaks();
    void textSetterReplacesOnlyWhenDifferent();
    void textSetterIsOneUndoStep();
    void conversionsAreOneUndoStep_data();
    void conversionsAreOneUndoStep();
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
    void aFileOpensUpToTheCapacityWithItsBreaksAsCrLf_data();
    void aFileOpensUpToTheCapacityWithItsBreaksAsCrLf();
    void readyingALongTextIsToldAndCancelled();
    void failedSaveNamesTheFile();
    void keys_data();
    void keys();
    void pageKeysMoveByAScreen_data();
    void pageKeysMoveByAScreen();
    void keysFollowWrappedRows();
    void undoSteps_data();
    void undoSteps();
    void undoAndRedoAreChangesToo();
    void undoSelectsWhatWasReplaced_data();
    void undoSelectsWhatWasReplaced();
};

void TestMemo::everyByteSurvivesLoadAndSave()
{
    // All 256 byte values in rising order, NUL included; std::string counts its length, so the NUL
    // does not end it.
    std::string all;
    for (int b = 0; b < 256; ++b)
        all.push_back(char(b));
    // CR and LF alone become CR LF; every other byte comes back as it was.
    std::string expected;
    // LF is 10 and CR is 13, so in this order they are not neighbours and each counts as a break
    // of its own. The expected text is 258 bytes long: 254 unchanged and two breaks of two bytes.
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
    // Saving writes the text as the editor holds it, so the new file has CR LF where the first had
    // a single byte.
    QCOMPARE(readBytes(path("all-out.txt")), expected);

    // Through an edit too: the whole text selected, cut and pasted back.
    memo.SelectAll();
    // Goes through the system clipboard, so control characters and bytes without a letter have to
    // survive the way out and back as well.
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
    // Only CR followed by LF is a pair. In LF CR each byte is a break of its own, while in CR CR
    // LF the first CR stands alone and the other two form one break; both give two.
    QTest::newRow("LF CR is two") << QByteArray("a\n\rb") << QByteArray("a\r\n\r\nb");
    QTest::newRow("CR CR LF") << QByteArray("a\r\r\nb") << QByteArray("a\r\n\r\nb");
    QTest::newRow("CR LF LF") << QByteArray("a\r\n\nb") << QByteArray("a\r\n\r\nb");
    QTest::newRow("trailing break kept") << QByteArray("end\r\n") << QByteArray("end\r\n");
    QTest::newRow("trailing LF") << QByteArray("end\n") << QByteArray("end\r\n");
    // Nothing is added at the end of a text without a final break, and an existing final break is
    // neither dropped nor doubled.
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
    // The text goes from file to file with no edit in between, so the result is what merely
    // opening and saving does to a document.
    memo.Lines().LoadFromFile(path("breaks.txt"));
    memo.Lines().SaveToFile(path("breaks-out.txt"));
    QCOMPARE(QByteArray::fromStdString(readBytes(path("breaks-out.txt"))), saved);
}

void TestMemo::textSetterReplacesOnlyWhenDifferent()
{
    Memo memo;
    QSignalSpy changes(&memo, &Memo::changed);
    memo.SetText("\xCF\xF0\xE8\xE2\xE5\xF2\r\nline");
    // One signal for the whole replacement, and not one for removing the old text and another for
    // inserting the new.
    QCOMPARE(changes.count(), 1);
    QCOMPARE(memo.Text(), std::string("\xCF\xF0\xE8\xE2\xE5\xF2\r\nline"));
    // Setting the text from the program counts as a modification. Tests that want a clean start
    // therefore call SetModified(false) after SetText().
    QVERIFY(memo.Modified());

    memo.SetModified(false);
    // The text is the same, so there is no signal and the cleared flag stays cleared.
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
    // A single Undo must bring the old text back. If removing "abc\r\ndef" and inserting "xyz"
    // were separate steps, the text would be empty at this point.
    memo.Undo();
    QCOMPARE(memo.Text(), std::string("abc\r\ndef"));
    memo.Redo();
    QCOMPARE(memo.Text(), std::string("xyz"));
}

void TestMemo::conversionsAreOneUndoStep_data()
{
    QTest::addColumn<QByteArray>("text");
    QTest::addColumn<bool>("inPlace"); // a byte transform rather than a new text
    QTest::addColumn<QByteArray>("converted");
    // Upper case for the in-place rows, doubling for the others: the
    // unchanged beginning and end must survive undo and redo too.
    QTest::newRow("in place, middle") << QByteArray("123 abc\r\ndef 456") << true << QByteArray("123 ABC\r\nDEF 456");
    // Nothing in this text can be converted. The test then expects no signal, no modified flag and
    // no undo step.
    QTest::newRow("in place, nothing") << QByteArray("123\r\n456") << true << QByteArray("123\r\n456");
    QTest::newRow("in place, all") << QByteArray("ab") << true << QByteArray("AB");
    QTest::newRow("new text, middle") << QByteArray("12 ab\r\ncd 34") << false << QByteArray("12 aabb\r\nccdd 34");
    QTest::newRow("new text, nothing") << QByteArray("12\r\n34") << false << QByteArray("12\r\n34");
    QTest::newRow("new text, all") << QByteArray("ab") << false << QByteArray("aabb");
    // 400002 bytes on two lines, with every letter changed, so that a conversion of a long text is
    // undone and redone in full too.
    std::string large(200000, 'x');
    large += "\r\n";
    large += std::string(200000, 'y');
    QTest::newRow("in place, large") << QByteArray::fromStdString(large) << true
                                     << QByteArray::fromStdString(large).toUpper();
}

void TestMemo::conversionsAreOneUndoStep()
{
    QFETCH(QByteArray, text);
    QFETCH(bool, inPlace);
    QFETCH(QByteArray, converted);
    Memo memo;
    memo.SetText(text.toStdString());
    memo.SetModified(false);
    QSignalSpy changes(&memo, &Memo::changed);
    if (inPlace) {
        // TransformText() hands out the bytes to be changed where they are, so the length cannot
        // change. The CR LF pairs pass untouched, as the function changes nothing but small Latin
        // letters.
        memo.TransformText([](char* bytes, size_t length) {
            for (size_t i = 0; i < length; ++i)
                if (bytes[i] >= 'a' && bytes[i] <= 'z')
                    bytes[i] = char(bytes[i] - 'a' + 'A');
        });
    } else {
        // ConvertText() gives a read-only view and takes back a new text of any length: "ab" comes
        // back as "aabb".
        memo.ConvertText([](std::string_view bytes) {
            std::string out;
            for (const char c : bytes)
                out += (c >= 'a' && c <= 'z') ? std::string(2, c) : std::string(1, c);
            return out;
        });
    }
    QCOMPARE(QByteArray::fromStdString(memo.Text()), converted);
    // Whether a change is expected is worked out from the row itself, so the rows that convert
    // nothing need no flag of their own.
    const bool changed = converted != text;
    QCOMPARE(changes.count(), changed ? 1 : 0);
    QCOMPARE(memo.Modified(), changed);
    // When nothing was converted there is no step to take back: an Undo here would undo the
    // SetText() above instead.
    if (!changed)
        return;
    memo.Undo();
    QCOMPARE(QByteArray::fromStdString(memo.Text()), text);
    memo.Redo();
    QCOMPARE(QByteArray::fromStdString(memo.Text()), converted);
    memo.Undo();
    QCOMPARE(QByteArray::fromStdString(memo.Text()), text);
    // SetModified(false) was called on this text before the conversion, so coming back to it by
    // undo clears the flag again.
    QVERIFY(!memo.Modified()); // back to the text as read
}

void TestMemo::loadingTheSameTextLeavesTheEditorAlone()
{
    writeBytes(path("same.txt"), "one\ntwo");
    Memo memo;
    memo.Lines().LoadFromFile(path("same.txt"));
    // Offset 5 is the start of "two", after "one" and its two-byte break. A replaced text would be
    // likely to lose this position, which makes it a witness.
    memo.SetSelStart(5);
    QSignalSpy changes(&memo, &Memo::changed);
    // The bytes differ from the first file, but once the breaks are CR LF the text is the same.
    // The comparison that decides is between texts and not between files.
    writeBytes(path("same2.txt"), "one\r\ntwo");
    memo.Lines().LoadFromFile(path("same2.txt"));
    QCOMPARE(changes.count(), 0);
    QCOMPARE(memo.SelStart(), 5);

    // One letter differs, so this load has to replace the text and say so once.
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
    // Offsets and lengths count bytes, and a line break counts as two: from 1, five bytes are 'b',
    // CR, LF, 'c' and 'd'.
    memo.SetSelLength(5); // "b", CR LF, "cd"
    QCOMPARE(memo.SelStart(), 1);
    QCOMPARE(memo.SelLength(), 5);
    QCOMPARE(memo.SelText(), std::string("b\r\ncd"));
    // A length past the end stops at the end, however large: start plus
    // length may pass the largest int without wrapping round.
    memo.SetSelLength(std::numeric_limits<int>::max());
    QCOMPARE(memo.SelStart(), 1);
    // The text has 10 bytes and the selection starts at 1, which leaves 9.
    QCOMPARE(memo.SelLength(), 9);
    memo.SetSelLength(5);

    QSignalSpy changes(&memo, &Memo::changed);
    // Replacing the five selected bytes by two makes one change, and the caret ends up behind the
    // new text at 1 + 2 = 3 with nothing selected.
    memo.SetSelText("\xE4\xE0");
    QCOMPARE(memo.Text(), std::string("a\xE4\xE0\r\nef"));
    QCOMPARE(changes.count(), 1);
    QVERIFY(memo.Modified());
    QCOMPARE(memo.SelLength(), 0);
    QCOMPARE(memo.SelStart(), 3);

    memo.SetSelText("1\r\n2"); // inserted at the caret
    // The literal is split because a hex escape takes in every hex digit that follows: "\xE0"
    // written together with "1" would be read as one longer escape. The same holds for the other
    // split literals in these tests.
    QCOMPARE(memo.Text(), std::string("a\xE4\xE0" "1\r\n2\r\nef"));
    memo.SelectAll();
    QCOMPARE(memo.SelLength(), int(memo.Text().size()));
}

void TestMemo::caretPosition()
{
    Memo memo;
    memo.SetText("first\r\nsecond\r\nthird line");
    QSignalSpy moves(&memo, &Memo::caretMoved);
    // 7 is "first" with its break and 8 is "second" with its break, so the offset is 20.
    // CaretPos() gives the column as x and the line as y, both from 0.
    memo.SetSelStart(7 + 8 + 5); // after the fifth character of the third line
    QCOMPARE(memo.CaretPos(), QPoint(5, 2));
    // How many signals one move sends is left open; at least one has to come.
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
    // pixelSize() is -1 for a font whose size was set in points. In that case 20 is used, so that
    // a valid size is set either way.
    font.setPixelSize(font.pixelSize() > 0 ? font.pixelSize() + 5 : 20);
    memo.SetFont(font);
    QCOMPARE(memo.Font().pixelSize(), font.pixelSize());
    QVERIFY(!memo.WordWrap());
    memo.SetWordWrap(true);
    QVERIFY(memo.WordWrap());
    // Font and wrapping alter how the text looks and not what it is, so neither may mark the
    // document as modified.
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
    // Setting the start drops the selection, so the paste is added at the end and does not replace
    // the text just copied.
    memo.SetSelStart(int(memo.Text().size()));
    memo.PasteFromClipboard();
    QCOMPARE(memo.Text(), std::string("a\xA0" "b\x98\xAD" "ca\xA0" "b\x98\xAD" "c"));

    // Characters Windows-1251 cannot hold arrive as '?'; separators as breaks.
    QApplication::clipboard()->setText(QString::fromUtf8("\xE2\x82\xAC|\xE4\xB8\xAD|\xC3\xA4|x\xE2\x80\xA8y"));
    memo.Clear();
    memo.PasteFromClipboard();
    // The euro sign is 0x88 in Windows-1251, the Chinese character and the a umlaut have no place
    // there and become '?', and U+2028, the line separator, becomes CR LF.
    QCOMPARE(memo.Text(), std::string("\x88|?|?|x\r\ny"));
}

void TestMemo::typedCharactersPassTheKeyPressHandler_data()
{
    QTest::addColumn<QString>("typed");
    // The byte the keyPress handler must be given for the character typed, which is also the byte
    // that ends up in the text.
    QTest::addColumn<int>("code");
    QTest::newRow("latin") << QStringLiteral("a") << 0x61;
    // Typed characters go by Windows-1252 as well: a umlaut is 0xE4 there, the byte that Cyrillic
    // de has in Windows-1251, so both rows expect the same code. Pasting is different, as there a
    // umlaut becomes '?' and the euro sign 0x88, not 0x80.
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
    // The handler takes the key by reference and could change it. This one merely records it, so
    // the text shows what is inserted when nobody interferes.
    connect(&memo, &Memo::keyPress, &memo, [&seen](unsigned char& key) { seen.append(key); });
    typeText(&memo, typed);
    // Exactly one call for one character, however many bytes it has in UTF-8.
    QCOMPARE(seen, QList<int>{code});
    QCOMPARE(memo.Text(), std::string(1, char(code)));
    QVERIFY(memo.Modified());
}

void TestMemo::handlerDecidesWhatIsInserted()
{
    Memo memo;
    // What the handler leaves in key is what gets inserted, and 0 means nothing at all. 'c'
    // becomes 0xE0 + 2 = 0xE2, while '1' is outside the range and stays.
    connect(&memo, &Memo::keyPress, &memo, [](unsigned char& key) {
        if (key == 'x')
            key = 0; // swallowed
        else if (key >= 'a' && key <= 'z')
            key = static_cast<unsigned char>(key - 'a' + 0xE0);
    });
    // Four of the five characters arrive: 'x' is swallowed, and the letters after it are still
    // handled as usual.
    QTest::keyClicks(&memo, QStringLiteral("abxc1"));
    QCOMPARE(memo.Text(), std::string("\xE0\xE1\xE2" "1"));

    // Input methods commit text that is typed all the same.
    QInputMethodEvent commit;
    commit.setCommitString(QStringLiteral("ab"));
    // The committed "ab" must come out as 0xE0 0xE1, which proves that the handler was asked for
    // it too. Otherwise text from an input method would get round the conversion.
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
    // Shift+Enter must give the same CR LF as Enter and no separate kind of line separator.
    QTest::keyClick(&memo, Qt::Key_Return, Qt::ShiftModifier);
    // Tab is text in this editor and does not move the focus to another widget.
    QTest::keyClick(&memo, Qt::Key_Tab);
    QTest::keyClicks(&memo, QStringLiteral("cd"));
    QTest::keyClick(&memo, Qt::Key_Backspace);
    QCOMPARE(QByteArray::fromStdString(memo.Text()), QByteArray("a\r\nb\r\n\tc"));
    // The handler sees Enter as 13 and Tab as 9, so it must expect control codes among its keys
    // and let them pass if they are to work.
    QVERIFY(seen.contains(13));
    QVERIFY(seen.contains(9));
}

void TestMemo::reservedKeysNeverReachTheText()
{
    Memo memo;
    // Keys on this list are left to the window's commands. Ctrl+A stands for a chord that would
    // otherwise act on the text, and Ctrl+Z is deliberately absent so that the last step has
    // something to compare with.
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
    // The undo takes back the SetText() above, which had started from an empty text.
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
    // Offset 0 holds the word in small letters, so with case matching on it is passed over for the
    // one at 4.
    QTest::newRow("match case: capital first") << QByteArray("\xE5\xEB\xFC \xC5\xEB\xFC") << 0 << 0
        << QByteArray("\xC5\xEB\xFC") << true << false << 4;
    QTest::newRow("latin any case") << QByteArray("say HeLLo") << 0 << 0 << QByteArray("hello") << false << false << 4;
    // The first hit is the start of a six-letter word and is followed by a letter, so the search
    // goes on: six letters and a space put the whole word at 7.
    QTest::newRow("whole word passes a longer word") << QByteArray("\xE5\xEB\xFC\xED\xE8\xEA \xE5\xEB\xFC") << 0 << 0
        << QByteArray("\xE5\xEB\xFC") << false << true << 7;
    QTest::newRow("whole word: a letter before") << QByteArray("\xE4\xE5\xEB\xFC (\xE5\xEB\xFC)") << 0 << 0
        << QByteArray("\xE5\xEB\xFC") << false << true << 6;
    // A digit counts as part of a word just like a letter, so the hit with "1" right behind it is
    // refused.
    QTest::newRow("whole word: a digit after") << QByteArray("\xE5\xEB\xFC" "1 \xE5\xEB\xFC") << 0 << 0
        << QByteArray("\xE5\xEB\xFC") << false << true << 5;
    QTest::newRow("whole word, any case") << QByteArray("\xC5\xCB\xDC\xED\xE8\xEA \xC5\xEB\xFC") << 0 << 0
        << QByteArray("\xE5\xEB\xFC") << false << true << 7;
    // At 0 a letter follows and at 1 a letter comes before, so both overlapping hits are refused
    // and 4 is the answer. After a refusal the search has to move on without skipping the place
    // where a real match may start.
    QTest::newRow("whole word after a part match") << QByteArray("\xE0\xE0\xE0 \xE0\xE0") << 0 << 0
        << QByteArray("\xE0\xE0") << false << true << 4;
    QTest::newRow("whole word at the end of a line") << QByteArray("\xE5\xEB\xFC\xE5\r\n\xE5\xEB\xFC\r\nz") << 0 << 0
        << QByteArray("\xE5\xEB\xFC") << false << true << 6;
    QTest::newRow("from the caret") << QByteArray("ab ab") << 1 << 0 << QByteArray("ab") << false << false << 3;
    // With a selection the search starts behind it. That is how repeated calls step from match to
    // match and do not find the same one again.
    QTest::newRow("after the selection") << QByteArray("abab") << 0 << 2 << QByteArray("ab") << false << false << 2;
    // The caret is inside the second "ab", and no match starts at or after it. The search ends
    // there and does not begin again at the top.
    QTest::newRow("no wrapping round") << QByteArray("ab ab") << 4 << 0 << QByteArray("ab") << false << false << -1;
    QTest::newRow("not there") << QByteArray("abc") << 0 << 0 << QByteArray("abd") << false << false << -1;
    QTest::newRow("offsets count CR LF") << QByteArray("a\r\nbc\r\nbc") << 4 << 0 << QByteArray("bc") << false << false << 7;
    QTest::newRow("yo is not ye") << QByteArray("\xE5\xB8") << 0 << 0 << QByteArray("\xE5\xE5") << false << false << -1;
    // Small and capital yo are 0xB8 and 0xA8, away from the main run of Cyrillic letters, so
    // folding case by one fixed distance would not match them. The Ukrainian i below is such a
    // pair as well.
    QTest::newRow("capital yo finds small yo") << QByteArray("\xE5\xB8") << 0 << 0 << QByteArray("\xA8") << false << false << 1;
    QTest::newRow("ukrainian i, any case") << QByteArray("x\xB3") << 0 << 0 << QByteArray("\xB2") << false << false << 1;
    QTest::newRow("bytes that are no letters") << QByteArray("a\x98\xA0\x88" "b") << 0 << 0
        << QByteArray("\x98\xA0\x88") << true << false << 1;
    // The search starts at 2, past the spot that would match exactly, and has to accept the plain
    // space in "a b" at 4. Both kinds of space count as equal even with case matching on.
    QTest::newRow("no-break space finds a space") << QByteArray("a\xA0" "b a b") << 2 << 0
        << QByteArray("a\xA0" "b") << true << false << 4;
    QTest::newRow("space finds a no-break space") << QByteArray("a\xA0" "b") << 0 << 0
        << QByteArray("a b") << true << false << 0;
    // An empty pattern matches nothing. A hit of length 0 would leave the caret where it is, and
    // repeated searches would never get on.
    QTest::newRow("empty pattern") << QByteArray("abc") << 0 << 0 << QByteArray() << false << false << -1;
    // A match lies within one line, so a pattern with a break in it is not found even where the
    // text contains those very bytes.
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
    // A match is selected. Without one the selection stays as it was, so a failed search does not
    // lose the user's place.
    QCOMPARE(memo.SelStart(), found ? foundAt : selStart);
    QCOMPARE(memo.SelLength(), found ? int(pattern.size()) : selLength);
    QCOMPARE(memo.Text(), text.toStdString());
    // Searching moves the selection only: the text, the change signal and the modified flag are
    // untouched.
    QCOMPARE(changes.count(), 0);
    QVERIFY(!memo.Modified());
}

void TestMemo::findNextScrollsToTheMatch()
{
    Memo memo;
    memo.resize(300, 200);
    memo.show();
    // The scroll range and the caret rectangle depend on the layout, so the window must be on the
    // screen at its fixed small size before they are read.
    QVERIFY(QTest::qWaitForWindowExposed(&memo));
    std::string text;
    for (int i = 0; i < 3000; ++i)
        text += i == 2500 ? "the \xF6\xE5\xEB\xFC here\r\n" : "line\r\n";
    memo.SetText(text);
    memo.SetSelStart(0);
    // The memo scrolls by means of a child scroll area, whose bar tells how far down the view is.
    const auto* view = memo.findChild<QAbstractScrollArea*>();
    QVERIFY(view);
    QCOMPARE(view->verticalScrollBar()->value(), 0);

    QVERIFY(memo.FindNext("\xD6\xC5\xCB\xDC", false, false));
    // "the " is four characters and the match four more, so the caret stands behind the match at
    // column 8. The pattern is in capitals and the text is not.
    QCOMPARE(memo.CaretPos(), QPoint(8, 2500));
    // The bound leaves room for the match to land anywhere in the view. The check of the caret
    // rectangle below is the one that demands that it can be seen.
    QVERIFY(view->verticalScrollBar()->value() > 2400);
    const QRect caret = memo.inputMethodQuery(Qt::ImCursorRectangle).toRect();
    QVERIFY2(view->viewport()->geometry().contains(caret), qPrintable(QStringLiteral("%1,%2").arg(caret.x()).arg(caret.y())));
}

// The window's Cut, Copy and Delete follow the selection through this.
void TestMemo::selectionChangeIsAnnouncedForEveryChange()
{
    writeBytes(path("other-text.txt"), "other text");
    Memo memo;
    QSignalSpy announced(&memo, &Memo::selectionChanged);
    // Each entry gets rid of the selection in a different way: by a key, by a call of the program
    // or by a file that is read. A new operation that can end a selection belongs in this list.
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
        // The spy is emptied before each step that is judged. Otherwise a signal sent by SetText()
        // or by SelectAll() would be counted for the step after it.
        announced.clear();
        memo.SelectAll();
        QVERIFY2(announced.count() >= 1 && memo.SelLength() > 0, name);
        announced.clear();
        removeSelection();
        QVERIFY2(memo.SelLength() == 0, name);
        // At least one signal is asked for, not exactly one, as an operation may announce the
        // change more than once.
        QVERIFY2(announced.count() >= 1, name);
    }
    // The last entry has left the file's text in place with nothing selected. Growing a selection
    // from nothing has to be announced as well as losing one.
    announced.clear();
    QTest::keyClick(&memo, Qt::Key_Right, Qt::ShiftModifier);
    QVERIFY(announced.count() >= 1);
    QCOMPARE(memo.SelLength(), 1);
}

void TestMemo::printsTheWholeTextInsideTheMargins()
{
    // Short lines, then long ones that wrap, enough for several pages.
    std::string text = "\xD1\xFA\xE5\xF8\xFC \xE6\xE5 \xE5\xF9\xB8 \xFD\xF2\xE8\xF5\r\n" + numberedLines(150);
    // Ten lines of sixty words, each too long for the width of the page. The number at the end of
    // each shows whether the tail of a wrapped line was printed.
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
    // The totals catch a line printed twice, for instance at the turn of a page; the loops below
    // would miss that, as they look only for the next occurrence.
    QCOMPARE(printed.count(QString::fromUtf8("строка")), 150);
    QCOMPARE(printed.count(QString::fromUtf8("слово")), 600);
    qsizetype at = 0;
    for (int i = 1; i <= 150; ++i) {
        // Each search starts where the last hit was, so the lines must come in order and not
        // merely be there.
        at = printed.indexOf(numberedLine(i), at);
        QVERIFY2(at >= 0, qPrintable(numberedLine(i)));
    }
    for (int i = 1; i <= 10; ++i) {
        const QString end = QString::fromUtf8("слово конец %1\n").arg(i);
        QCOMPARE(printed.count(end), 1);
        QVERIFY2(printed.indexOf(end, at) > at, qPrintable(end));
        at = printed.indexOf(end, at);
    }
    // Form feeds separate the pages in the extracted text. At least three of them make sure that
    // page turns are part of this test.
    QVERIFY(printed.count(QLatin1Char('\f')) >= 3);

    const PdfLayout layout = pdfLayout(pdf);
    QVERIFY(!layout.words.isEmpty());
    // About 56.7 points, the unit in which the word boxes are compared.
    const qreal margin = 20 / 25.4 * 72; // 20 mm in points
    QCOMPARE(layout.words.first().text, QString::fromUtf8("Съешь"));
    // The first word must stand in the upper left corner inside the margins. A few points are
    // allowed, because the box around a word need not begin exactly where the line does.
    QVERIFY2(qAbs(layout.words.first().box.left() - margin) < 2, qPrintable(QString::number(layout.words.first().box.left())));
    QVERIFY2(qAbs(layout.words.first().box.top() - margin) < 3, qPrintable(QString::number(layout.words.first().box.top())));
    // Goes through the words of the document one by one, with a point of tolerance: on A4, about
    // 595 points wide, they must lie between roughly 56 and 540.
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
        // PDF files name fonts by their PostScript name, which is written without spaces, hence
        // "DejaVuSerif". A substitute font would show up here under another name.
        const QString fonts = popplerOutput(QStringLiteral("pdffonts"), {pdf});
        QVERIFY2(fonts.contains(QStringLiteral("DejaVuSerif")), qPrintable(fonts));
        const PdfLayout layout = pdfLayout(pdf);
        // Two words prove that the Cyrillic and the Latin part were both printed as text that can
        // be read back.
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
    // Splitting at the form feeds gives one entry for each page, and skipping empty parts drops
    // the piece behind the last of them.
    const QStringList pages = pdfText(path("all.pdf")).split(QLatin1Char('\f'), Qt::SkipEmptyParts);
    // With three pages or more, page 2 has neighbours on both sides, so printing too much in
    // either direction would be noticed.
    QVERIFY(pages.size() >= 3);

    QPrinter second(QPrinter::HighResolution);
    pdfPrinter(second, path("second.pdf"));
    // Page numbers of a printer start at 1 and the list at 0, so page 2 is compared with
    // pages.at(1).
    second.setFromTo(2, 2);
    memo.Print(&second);
    const QStringList printed = pdfText(path("second.pdf")).split(QLatin1Char('\f'), Qt::SkipEmptyParts);
    QCOMPARE(printed.size(), 1);
    // The chosen page must be the same as in the full print: the pages are divided over the whole
    // text first and then picked, and not laid out anew from the chosen place.
    QCOMPARE(printed.first(), pages.at(1));
}

void TestMemo::printFailureIsAnError()
{
    Memo memo;
    memo.SetText("text");
    const QString pdf = path("no-such-folder/out.pdf");
    QPrinter printer(QPrinter::HighResolution);
    pdfPrinter(printer, pdf);
    // Just one line is expected here. The message for a failed SaveToFile() has a second line with
    // the reason, a print failure does not.
    QCOMPARE(errorOf([&] { memo.Print(&printer); }), QStringLiteral("Cannot create file ") + pdf);
}

void TestMemo::readFailures_data()
{
    QTest::addColumn<QString>("name");
    QTest::addColumn<QString>("reason"); // the second line: the file's name and why
    QTest::newRow("missing") << path("no-such-file.txt") << QStringLiteral("no-such-file.txt: No such file or directory");
    // The name of a temporary directory changes from run to run, so the expected text is derived
    // from it.
    QTest::newRow("directory") << dir.path() << QFileInfo(dir.path()).fileName() + QStringLiteral(": Is a directory");
    // Opening a FIFO that nobody writes to would block, and reading /dev/zero would never end, so
    // both must be refused by their type before any reading. The FIFO is made in readFailures(),
    // once for each row; from the second row on it is already there.
    QTest::newRow("fifo") << path("fifo") << QStringLiteral("fifo: Not a regular file");
    QTest::newRow("device") << QStringLiteral("/dev/zero") << QStringLiteral("zero: Not a regular file");
}

void TestMemo::readFailures()
{
    QFETCH(QString, name);
    QFETCH(QString, reason);
    ::mkfifo(QFile::encodeName(path("fifo")).constData(), 0600);
    Memo memo;
    memo.SetText("kept");
    // The flag is set by hand, so that a failed load which cleared it would be noticed at the end.
    memo.SetModified(true);
    QCOMPARE(errorOf([&] { memo.Lines().LoadFromFile(name); }),
             QStringLiteral("Cannot open file ") + name + QLatin1Char('\n') + reason);
    // A failed load must leave text and flag alone, since the user goes on with the document that
    // was open.
    QCOMPARE(memo.Text(), std::string("kept"));
    QVERIFY(memo.Modified());
}

void TestMemo::oversizedFileFailsFast()
{
    // The number is 1024 * 1024 * 1024. The same message is expected for both sizes tried below.
    const QString kHugeRefused
        = QStringLiteral("Text exceeds memo capacity\nhuge.txt: more than 1073741824 bytes with every line break as CR LF");
    const QString name = path("huge.txt");
    {
        // The inner block closes the file before it is loaded.
        QFile f(name);
        QVERIFY(f.open(QIODevice::WriteOnly));
        // Sparse, it takes no room; past three bytes a character of the
        // capacity, no form can make it fit, and its size alone refuses it.
        QVERIFY(f.resize(3 * Memo::MaxTextBytes + 6));
    }
    Memo memo;
    memo.SetText("kept");
    QCOMPARE(errorOf([&] { memo.Lines().LoadFromFile(name); }), kHugeRefused);
    QCOMPARE(memo.Text(), std::string("kept"));
    QFile f(name);
    // Now one byte past the capacity and far below the bound used above: the same file must still
    // be refused, with the same message.
    QVERIFY(f.resize(Memo::MaxTextBytes + 1));
    QCOMPARE(errorOf([&] { memo.Lines().LoadFromFile(name); }), kHugeRefused);
    f.remove();
}

// The capacity counts the text with every line break as CR LF, so a file
// of bare LFs or CRs holds half as many breaks as its bytes could: it
// opens at the capacity to the byte and is refused one break past it. The
// same code as opening in the window, at a capacity small enough to build.
void TestMemo::aFileOpensUpToTheCapacityWithItsBreaksAsCrLf_data()
{
    QTest::addColumn<QByteArray>("bytes");
    // A text that was loaded has at least one line, even when it is empty, so 0 is free to mean
    // refusal.
    QTest::addColumn<int>("lines"); // 0: refused
    constexpr int kCapacity = 768 * 1024; // a multiple of 2 and 3
    const auto repeated = [](const char* unit, int times) {
        QByteArray bytes;
        for (int i = 0; i < times; ++i)
            bytes += unit;
        return bytes;
    };
    // The capacity is 786432 bytes, so 393216 LFs become exactly that many bytes as CR LF and make
    // 393217 lines. One LF more gives 786434 and is refused, though the file itself has only
    // 393217 bytes.
    QTest::newRow("LFs at the capacity") << repeated("\n", kCapacity / 2) << kCapacity / 2 + 1;
    QTest::newRow("LFs one over") << repeated("\n", kCapacity / 2 + 1) << 0;
    QTest::newRow("CRs at the capacity") << repeated("\r", kCapacity / 2) << kCapacity / 2 + 1;
    QTest::newRow("CRs one over") << repeated("\r", kCapacity / 2 + 1) << 0;
    // "a\n" is two bytes in the file and three in the editor: 262144 of them fill the 786432
    // bytes. This is why the capacity has to divide by 3 as well.
    QTest::newRow("letter and LF at the capacity") << repeated("a\n", kCapacity / 3) << kCapacity / 3 + 1;
    QTest::newRow("letter and LF one over") << repeated("a\n", kCapacity / 3) + "\n" << 0;
    QTest::newRow("CR LF at the capacity") << repeated("\r\n", kCapacity / 2) << kCapacity / 2 + 1;
    // The breaks fill the capacity exactly, so a single letter is enough to go over it.
    QTest::newRow("CR LF and a letter over") << repeated("\r\n", kCapacity / 2) + "a" << 0;
}

void TestMemo::aFileOpensUpToTheCapacityWithItsBreaksAsCrLf()
{
    QFETCH(QByteArray, bytes);
    QFETCH(int, lines);
    // Must stay the same as kCapacity in the data function, whose repeat counts are worked out
    // from it, and as the 786432 in the expected message.
    constexpr qint64 kCapacity = 768 * 1024;
    const QString name = path("edge.txt");
    {
        QFile f(name);
        QVERIFY(f.open(QIODevice::WriteOnly));
        QCOMPARE(f.write(bytes), qint64(bytes.size()));
    }
    Memo memo;
    memo.SetText("kept");
    const QString error = errorOf([&] {
        // The limit goes to both steps, reading the file and preparing its lines, and Load() then
        // puts the prepared lines into the memo. An error in either of the first two leaves the
        // memo untouched.
        memo.Lines().Load(MemoLines::Ready(files::ReadDocument(name, kCapacity), kCapacity));
    });
    if (lines == 0) {
        QCOMPARE(error, QStringLiteral("Text exceeds memo capacity\nedge.txt: more than 786432 bytes with every line "
                                       "break as CR LF"));
        QCOMPARE(memo.Text(), std::string("kept"));
        // After a refusal the memo holds the old text, so the checks below do not apply.
        return;
    }
    QCOMPARE(error, QStringLiteral("<no error>"));
    // The length is that of the finished text with its CR LF breaks, and it fills the limit to the
    // last byte.
    QCOMPARE(memo.TextLength(), size_t(kCapacity));
    QCOMPARE(memo.LineCount(), lines);
    QVERIFY(memo.Text() == engine::NormalizeBreaks(bytes.toStdString()));
}

// Once the file is read, making its breaks CR LF and indexing its lines
// go on telling the progress watch, a step of a few megabytes at a time,
// and end as soon as it says stop.
void TestMemo::readyingALongTextIsToldAndCancelled()
{
    // Steps of 64 KiB take the roads that steps of megabytes take in a
    // long file.
    const size_t usualStep = engine::StepBytes;
    engine::StepBytes = 64 * 1024;
    // StepBytes is a global. The guard puts the old value back even when a failed check returns
    // early, which would otherwise leave the small step to the tests that follow.
    const auto restore = qScopeGuard([usualStep] { engine::StepBytes = usualStep; });
    const QString name = path("breaks.txt");
    // Three steps of 65536 bytes, 196608 LFs in all. As CR LF they take 393216 bytes, or six
    // steps.
    const std::string lfs(3 * engine::StepBytes, '\n');
    {
        QFile f(name);
        QVERIFY(f.open(QIODevice::WriteOnly));
        QCOMPARE(f.write(lfs.data(), qint64(lfs.size())), qint64(lfs.size()));
    }
    // The file is read before there is a watch, so the calls counted below come from preparing the
    // text and not from reading it.
    files::DocumentText document = files::ReadDocument(name, Memo::MaxTextBytes);
    const size_t text = 2 * lfs.size();
    // Counts the calls to the watch. The least accepted number is 3 - 1 + 6 = 8: the three steps
    // of the file's bytes, with one to spare, and the six steps of the finished text.
    size_t told = 0;
    {
        // A watch is in force for as long as the object lives, which is why it sits in a block of
        // its own. Returning true lets the work go on.
        const files::ProgressWatch watch([&told](size_t done, size_t total) {
            // QVERIFY cannot be used here: it returns without a value, and this lambda has to
            // return a bool. So the failure is reported by a direct call.
            if (done > total)
                QTest::qFail("told more done than there is", __FILE__, __LINE__);
            ++told;
            return true;
        });
        Memo memo;
        // A copy is passed because the document is needed again in the loop below.
        memo.Lines().Load(MemoLines::Ready(files::DocumentText(document)));
        QCOMPARE(memo.TextLength(), text);
        QCOMPARE(memo.LineCount(), int(lfs.size()) + 1);
    }
    // Both the breaks made whole and the index built are told.
    QVERIFY2(told >= lfs.size() / engine::StepBytes - 1 + text / engine::StepBytes, qPrintable(QString::number(told)));
    // Stops at the first call, in the middle and at the last. The total counted above serves as
    // the last call because preparing the text makes all of those calls and Load() adds none.
    for (const size_t stopAt : {size_t(1), told / 2, told}) {
        size_t asked = 0;
        // Says stop at call number stopAt: with 1 the first call already returns false, as 1 < 1
        // does not hold.
        const files::ProgressWatch watch([&asked, stopAt](size_t, size_t) { return ++asked < stopAt; });
        QCOMPARE(errorOf([&] { MemoLines::Ready(files::DocumentText(document)); }), QStringLiteral("Stream read error"));
        // No call may follow the one that said stop, so the work really ended there.
        QCOMPARE(asked, stopAt);
    }
}

void TestMemo::failedSaveNamesTheFile()
{
    writeBytes(path("plain"), "x");
    const QString inside = path("plain") + QStringLiteral("/sub.txt"); // parent is a file
    Memo memo;
    memo.SetText("text");
    // The first line of the message gives the whole path and the second the bare file name with
    // the system's reason.
    QCOMPARE(errorOf([&] { memo.Lines().SaveToFile(inside); }),
             QStringLiteral("Cannot create file ") + inside + QStringLiteral("\nsub.txt: Not a directory"));
    // Saving does not create the directories on the way; a missing one is an error like any other.
    const QString missing = path("gone/dir/file.txt");
    QCOMPARE(errorOf([&] { memo.Lines().SaveToFile(missing); }),
             QStringLiteral("Cannot create file ") + missing + QStringLiteral("\nfile.txt: No such file or directory"));
}

void TestMemo::keys_data()
{
    QTest::addColumn<QByteArray>("text");
    QTest::addColumn<bool>("wrap");
    QTest::addColumn<int>("selStart");
    QTest::addColumn<int>("selLength");
    QTest::addColumn<QString>("keys");
    QTest::addColumn<QByteArray>("result");
    QTest::addColumn<int>("start");  // SelStart afterwards
    QTest::addColumn<int>("length"); // SelLength afterwards

    // The offsets in the rows below are those listed above navigationText().
    const QByteArray lines = navigationText();
    const auto row = [](const char* name, const QByteArray& text, bool wrap, int selStart, int selLength,
                        const char* keys, const QByteArray& result, int start, int length) {
        // Adding the wrapping to the name keeps the two rows that both() makes from one name apart
        // in the test output.
        QTest::addRow("%s%s", name, wrap ? ", wrapped" : "")
            << text << wrap << selStart << selLength << QString::fromLatin1(keys) << result << start << length;
    };
    // Short lines move the same with wrapping on.
    const auto both = [&](const char* name, int selStart, int selLength, const char* keys, int start, int length) {
        row(name, lines, false, selStart, selLength, keys, lines, start, length);
        row(name, lines, true, selStart, selLength, keys, lines, start, length);
    };
    // For keys that only move the caret: the text must come back unchanged and nothing may be
    // selected afterwards.
    const auto move = [&](const char* name, const QByteArray& text, int from, const char* keys, int to) {
        row(name, text, false, from, 0, keys, text, to, 0);
    };
    // For keys that change the text. They leave a caret without a selection, so the length
    // afterwards is 0.
    const auto edit = [&](const char* name, const QByteArray& text, int selStart, int selLength, const char* keys,
                          const QByteArray& result, int caret) {
        row(name, text, false, selStart, selLength, keys, result, caret, 0);
    };

    // Left and Right step over a line break at once, never between CR and LF.
    both("Right at a line end goes over the break", 10, 0, "Right", 12, 0);
    both("Left at a line start goes back over the break", 12, 0, "Left", 10, 0);
    both("Left over an empty line", 37, 0, "Left*2", 33, 0);
    both("Left at the start stays", 0, 0, "Left", 0, 0);
    both("Right at the end stays", 255, 0, "Right", 255, 0);
    both("Right ends a selection at its end", 3, 4, "Right", 7, 0);
    both("Left ends a selection at its start", 3, 4, "Left", 3, 0);
    both("Shift+Right over a break", 9, 0, "Shift+Right*2", 9, 3);
    // Extending backwards: the caret is at the start, CaretPos() still
    // tells the end of the selection, where it began.
    both("Shift+Left over a break", 13, 0, "Shift+Left*2", 10, 3);
    // From 9 the caret goes to 10 and over the break to 12. Shift+Left takes it back to 10, so the
    // one byte from 9 to 10 stays selected.
    both("Shift+Left after Shift+Right shrinks back", 9, 0, "Shift+Right*2 Shift+Left", 9, 1);
    // From 12 three steps back lead over 10 and 9 to 8. The fixed end stays at 9, so the selection
    // now lies on its other side.
    both("Shift+Left back past where it began", 9, 0, "Shift+Right*2 Shift+Left*3", 8, 1);
    both("Shift+Right after Shift+Left shrinks back", 13, 0, "Shift+Left*2 Shift+Right", 12, 1);

    // Up and Down keep the column they started from over shorter lines.
    both("Down to a shorter line stops at its end", 8, 0, "Down", 14, 0);
    both("Down past a shorter line takes the column up again", 8, 0, "Down*2", 24, 0);
    both("Up past a shorter line takes the column up again", 24, 0, "Up*2", 8, 0);
    both("Down past an empty line", 24, 0, "Down*2", 45, 0);
    both("Up on the first line stays", 3, 0, "Up", 3, 0);
    both("Down on the last line stays", 251, 0, "Down", 251, 0);
    both("Down from a selection goes from its end", 3, 4, "Down", 14, 0);
    // From 8 by way of the short line to 24: 16 bytes, two breaks included.
    both("Shift+Down", 8, 0, "Shift+Down*2", 8, 16);
    both("Shift+Up", 24, 0, "Shift+Up*2", 8, 16);
    row("Up from a short line to a long one", lines, false, 253, 0, "Up", lines, 40, 0);

    both("Home", 24, 0, "Home", 16, 0);
    both("End", 18, 0, "End", 33, 0);
    both("Shift+Home", 24, 0, "Shift+Home", 16, 8);
    both("Shift+End", 18, 0, "Shift+End", 18, 15);
    row("End of a line wider than the memo", lines, false, 40, 0, "End", lines, 248, 0);
    row("Home from the end of a line wider than the memo", lines, false, 248, 0, "Home", lines, 37, 0);
    both("Ctrl+Home", 24, 0, "Ctrl+Home", 0, 0);
    both("Ctrl+End", 5, 0, "Ctrl+End", 255, 0);
    both("Shift+Ctrl+Home", 24, 0, "Shift+Ctrl+Home", 0, 24);
    both("Shift+Ctrl+End", 5, 0, "Shift+Ctrl+End", 5, 250);

    // Ctrl+Right goes to the start of the next word; punctuation counts as
    // a word of its own, the spaces after a word belong to it, and line
    // ends and line starts are stops.
    move("Ctrl+Right stops at a comma", kWords, 0, "Ctrl+Right", 3);
    move("Ctrl+Right from inside a word", kWords, 1, "Ctrl+Right", 3);
    move("Ctrl+Right over a comma and a space", kWords, 3, "Ctrl+Right", 5);
    // The two spaces belong to the word before them, so from 5 the next stop is the digit at 10.
    move("Ctrl+Right over two spaces", kWords, 5, "Ctrl+Right", 10);
    move("Ctrl+Right: digits and letters are one word", kWords, 10, "Ctrl+Right", 15);
    move("Ctrl+Right over a Cyrillic word", kWords, 15, "Ctrl+Right", 22);
    move("Ctrl+Right from inside a Cyrillic word", kWords, 17, "Ctrl+Right", 22);
    move("Ctrl+Right stops after a bracket", kWords, 22, "Ctrl+Right", 23);
    // The bracket at 26 and the exclamation mark at 27 count as one run of punctuation, so there
    // is no stop between them.
    move("Ctrl+Right stops at the line end", kWords, 26, "Ctrl+Right", 28);
    move("Ctrl+Right from a line end to the next line", kWords, 28, "Ctrl+Right", 30);
    move("Ctrl+Right stops at a full stop in a word", kWords, 30, "Ctrl+Right", 34);
    move("Ctrl+Right stops at a line start before spaces", kWords, 39, "Ctrl+Right", 41);
    move("Ctrl+Right over leading spaces", kWords, 41, "Ctrl+Right", 43);
    move("Ctrl+Right at the end stays", kWords, 46, "Ctrl+Right", 46);
    move("Ctrl+Left to the start of a Cyrillic word", kWords, 46, "Ctrl+Left", 43);
    move("Ctrl+Left stops at a line start", kWords, 43, "Ctrl+Left", 41);
    // From 41 to 39: the step over a break is a stop of its own and does not run on into the word
    // of the line above.
    move("Ctrl+Left from a line start to the line end above", kWords, 41, "Ctrl+Left", 39);
    move("Ctrl+Left over a line break", kWords, 30, "Ctrl+Left", 28);
    move("Ctrl+Left from a line end", kWords, 28, "Ctrl+Left", 26);
    move("Ctrl+Left from inside a Cyrillic word", kWords, 18, "Ctrl+Left", 15);
    move("Ctrl+Left over a bracket and a space", kWords, 22, "Ctrl+Left", 15);
    move("Ctrl+Left from between two spaces", kWords, 9, "Ctrl+Left", 5);
    move("Ctrl+Left stops at a comma", kWords, 5, "Ctrl+Left", 3);
    move("Ctrl+Left at the start stays", kWords, 0, "Ctrl+Left", 0);
    row("Shift+Ctrl+Right", kWords, false, 0, 0, "Shift+Ctrl+Right*2", kWords, 0, 5);
    row("Shift+Ctrl+Left", kWords, false, 9, 0, "Shift+Ctrl+Left", kWords, 5, 4);
    // The stops are 3, 5 and 10, and the step back leads to 5, so the five bytes from 0 stay
    // selected.
    row("Shift+Ctrl+Left after Shift+Ctrl+Right shrinks back", kWords, false, 0, 0,
        "Shift+Ctrl+Right*3 Shift+Ctrl+Left", kWords, 0, 5);

    // Backspace and Delete take a whole line break.
    const QByteArray breaks("ab\r\ncd\r\n\r\nef");
    edit("Backspace at a line start", breaks, 4, 0, "Backspace", "abcd\r\n\r\nef", 2);
    edit("Delete at a line end", breaks, 2, 0, "Delete", "abcd\r\n\r\nef", 2);
    // The caret is at 10, behind the break at 8 and 9. Both bytes go and the caret lands at 8;
    // Delete pressed at 8 in the next row takes the same two bytes.
    edit("Backspace after an empty line", breaks, 10, 0, "Backspace", "ab\r\ncd\r\nef", 8);
    edit("Delete on an empty line", breaks, 8, 0, "Delete", "ab\r\ncd\r\nef", 8);
    edit("Backspace at the start does nothing", breaks, 0, 0, "Backspace", breaks, 0);
    edit("Delete at the end does nothing", breaks, 12, 0, "Delete", breaks, 12);
    // Bytes 1 to 4 are 'b', CR, LF and 'c', so a break inside the selection goes with it and the
    // two lines join to "ad".
    edit("Backspace takes the selection only", breaks, 1, 4, "Backspace", "ad\r\n\r\nef", 1);
    edit("Delete takes the selection only", breaks, 1, 4, "Delete", "ad\r\n\r\nef", 1);

    // Ctrl+Backspace takes back to the start of the word, Ctrl+Delete on to
    // the start of the next one, as Ctrl+Left and Ctrl+Right move.
    const QByteArray& words = kWordsToDelete;
    edit("Ctrl+Backspace inside a word", words, 6, 0, "Ctrl+Backspace",
         "one o, three\r\n\xEF\xF0\xE8\xE2\xE5\xF2 \xEC\xE8\xF0", 4);
    edit("Ctrl+Backspace after a space", words, 4, 0, "Ctrl+Backspace",
         "two, three\r\n\xEF\xF0\xE8\xE2\xE5\xF2 \xEC\xE8\xF0", 0);
    edit("Ctrl+Backspace at a word's end", words, 7, 0, "Ctrl+Backspace",
         "one , three\r\n\xEF\xF0\xE8\xE2\xE5\xF2 \xEC\xE8\xF0", 4);
    edit("Ctrl+Backspace after a comma", words, 8, 0, "Ctrl+Backspace",
         "one two three\r\n\xEF\xF0\xE8\xE2\xE5\xF2 \xEC\xE8\xF0", 7);
    // At a line start the break alone is taken, and the last word of the line above stays.
    edit("Ctrl+Backspace at a line start", words, 16, 0, "Ctrl+Backspace",
         "one two, three\xEF\xF0\xE8\xE2\xE5\xF2 \xEC\xE8\xF0", 14);
    edit("Ctrl+Backspace after a Cyrillic word", words, 26, 0, "Ctrl+Backspace",
         "one two, three\r\n\xEF\xF0\xE8\xE2\xE5\xF2 ", 23);
    // A selection goes first: its five bytes are removed and the word rule is not applied.
    edit("Ctrl+Backspace takes the selection only", words, 1, 5, "Ctrl+Backspace",
         "oo, three\r\n\xEF\xF0\xE8\xE2\xE5\xF2 \xEC\xE8\xF0", 1);
    edit("Ctrl+Delete at a word's start", words, 0, 0, "Ctrl+Delete",
         "two, three\r\n\xEF\xF0\xE8\xE2\xE5\xF2 \xEC\xE8\xF0", 0);
    edit("Ctrl+Delete inside a word", words, 1, 0, "Ctrl+Delete",
         "otwo, three\r\n\xEF\xF0\xE8\xE2\xE5\xF2 \xEC\xE8\xF0", 1);
    edit("Ctrl+Delete before a space", words, 3, 0, "Ctrl+Delete",
         "onetwo, three\r\n\xEF\xF0\xE8\xE2\xE5\xF2 \xEC\xE8\xF0", 3);
    // The comma and the space behind it form one stop, so both go and the words join.
    edit("Ctrl+Delete before a comma", words, 7, 0, "Ctrl+Delete",
         "one twothree\r\n\xEF\xF0\xE8\xE2\xE5\xF2 \xEC\xE8\xF0", 7);
    edit("Ctrl+Delete at a line end", words, 14, 0, "Ctrl+Delete",
         "one two, three\xEF\xF0\xE8\xE2\xE5\xF2 \xEC\xE8\xF0", 14);
    edit("Ctrl+Delete before a Cyrillic word", words, 16, 0, "Ctrl+Delete",
         "one two, three\r\n\xEC\xE8\xF0", 16);
    edit("Ctrl+Delete takes the selection only", words, 1, 5, "Ctrl+Delete",
         "oo, three\r\n\xEF\xF0\xE8\xE2\xE5\xF2 \xEC\xE8\xF0", 1);
}

void TestMemo::keys()
{
    QFETCH(QByteArray, text);
    QFETCH(bool, wrap);
    QFETCH(int, selStart);
    QFETCH(int, selLength);
    QFETCH(QString, keys);
    QFETCH(QByteArray, result);
    QFETCH(int, start);
    QFETCH(int, length);
    Memo memo;
    memo.SetWordWrap(wrap);
    // Moving by rows needs a layout, so the memo is shown at a fixed size before the text and the
    // keys arrive.
    QVERIFY(showMemo(memo, QSize(300, 200)));
    memo.SetText(text.toStdString());
    memo.SetSelStart(selStart);
    memo.SetSelLength(selLength);
    // Confirms the starting point, so that a row with a wrong offset fails here and not as a wrong
    // movement.
    QCOMPARE(memo.SelStart(), selStart);
    QCOMPARE(memo.SelLength(), selLength);

    pressKeys(&memo, keys);
    QCOMPARE(QByteArray::fromStdString(memo.Text()), result);
    QCOMPARE(memo.SelStart(), start);
    QCOMPARE(memo.SelLength(), length);
    // The expected position is worked out from the result by lineAndColumn(). It is that of the
    // end of the selection even where the caret itself is at the start.
    QCOMPARE(memo.CaretPos(), lineAndColumn(result, start + length));
}

void TestMemo::pageKeysMoveByAScreen_data()
{
    QTest::addColumn<int>("line");
    QTest::newRow("from the top") << 0;
    QTest::newRow("from the middle") << 100;
}

// A page is a screenful: more than a few lines, less than the whole text,
// and Page Up comes back to where Page Down started. The column is kept.
void TestMemo::pageKeysMoveByAScreen()
{
    QFETCH(int, line);
    const int lines = 200;
    const int from = line * 10 + 3;
    Memo memo;
    QVERIFY(showMemo(memo, QSize(300, 200)));
    memo.SetText(equalLines(lines));
    memo.SetSelStart(from);

    QTest::keyClick(&memo, Qt::Key_PageDown);
    const QPoint down = memo.CaretPos();
    // How many lines make a page depends on the font, so just the bounds are checked: more than
    // five lines on, and not yet at the last one.
    QVERIFY2(down.y() > line + 5 && down.y() < lines - 1, qPrintable(QString::number(down.y())));
    QCOMPARE(down.x(), 3);
    QCOMPARE(memo.SelLength(), 0);
    QTest::keyClick(&memo, Qt::Key_PageUp);
    QCOMPARE(memo.SelStart(), from);

    QTest::keyClick(&memo, Qt::Key_PageDown, Qt::ShiftModifier);
    QCOMPARE(memo.SelStart(), from);
    // Shift+Page Down must come to the same place as the plain key did; it differs only in what is
    // selected.
    QCOMPARE(memo.CaretPos(), down);
    QTest::keyClick(&memo, Qt::Key_PageUp, Qt::ShiftModifier);
    QCOMPARE(memo.SelStart(), from);
    // Going back with Shift held shrinks the selection to nothing instead of starting a second
    // one.
    QCOMPARE(memo.SelLength(), 0);
}

// With wrapping on, Up, Down, Home and End go by the rows on the screen.
void TestMemo::keysFollowWrappedRows()
{
    std::string text;
    for (int i = 0; i < 60; ++i)
        text += "ab ";
    // 180 bytes of "ab " and three of "end" make 183. No row of this line can reach past that
    // column.
    const int lineLength = int(text.size()) + 3;
    text += "end\r\nnext";
    Memo memo;
    memo.SetWordWrap(true);
    QVERIFY(showMemo(memo, QSize(200, 200)));
    memo.SetText(text);
    memo.SetSelStart(0);

    // Down goes to the next row of the same line.
    QTest::keyClick(&memo, Qt::Key_Down);
    const QPoint secondRow = memo.CaretPos();
    QCOMPARE(secondRow.y(), 0);
    // Where the row breaks depends on the font, so the test takes over the position it finds and
    // measures the later steps against it.
    QVERIFY2(secondRow.x() > 0 && secondRow.x() < lineLength, qPrintable(QString::number(secondRow.x())));
    QTest::keyClick(&memo, Qt::Key_Up);
    QCOMPARE(memo.CaretPos(), QPoint(0, 0));

    // End stops at the end of the row, before the space it breaks at.
    QTest::keyClick(&memo, Qt::Key_End);
    // The row breaks behind a space, which is its last character. If the second row starts at 27,
    // End stops at 26.
    QCOMPARE(memo.CaretPos(), QPoint(secondRow.x() - 1, 0));
    QTest::keyClick(&memo, Qt::Key_End);
    // A second End stays put and does not go on to the next row.
    QCOMPARE(memo.CaretPos(), QPoint(secondRow.x() - 1, 0));
    QTest::keyClick(&memo, Qt::Key_Home);
    QCOMPARE(memo.CaretPos(), QPoint(0, 0));

    // On the second row, Home and End keep to that row.
    QTest::keyClick(&memo, Qt::Key_Down);
    QTest::keyClick(&memo, Qt::Key_End);
    const QPoint rowEnd = memo.CaretPos();
    QCOMPARE(rowEnd.y(), 0);
    QVERIFY2(rowEnd.x() > secondRow.x() && rowEnd.x() < lineLength, qPrintable(QString::number(rowEnd.x())));
    QTest::keyClick(&memo, Qt::Key_Home);
    // Home goes back to where Down had arrived, the start of the second row, and not to the start
    // of the line.
    QCOMPARE(memo.CaretPos(), secondRow);

    memo.SetSelStart(0);
    QTest::keyClick(&memo, Qt::Key_End, Qt::ShiftModifier);
    QCOMPARE(memo.SelStart(), 0);
    QCOMPARE(memo.SelLength(), secondRow.x() - 1);
}

void TestMemo::undoSteps_data()
{
    QTest::addColumn<QByteArray>("text"); // as read from a file: nothing to undo yet
    QTest::addColumn<int>("selStart");
    QTest::addColumn<int>("selLength");
    QTest::addColumn<QString>("script");
    QTest::addColumn<QByteArrayList>("undone"); // the text after each Ctrl+Z
    QTest::addColumn<int>("caret");             // SelStart after the first Ctrl+Z; -1: not pinned

    QTest::newRow("typed letters and spaces are one step") << QByteArray() << 0 << 0 << QStringLiteral("ab cd ef")
        << QByteArrayList{""} << 0;
    // Enter is a step of its own: taken back are first "cd", then the break, then "ab". After the
    // first undo the caret is at 4, behind the two letters and the two bytes of the break.
    QTest::newRow("Enter divides typing") << QByteArray() << 0 << 0 << QStringLiteral("ab{Return}cd")
        << QByteArrayList{"ab\r\n", "ab", ""} << 4;
    // "de" goes in at 2, between 'b' and 'c'. The moved caret ends the first step, so one undo
    // removes just these two letters.
    QTest::newRow("typing elsewhere is a new step") << QByteArray() << 0 << 0 << QStringLiteral("abc{Left}de")
        << QByteArrayList{"abc", ""} << 2;
    // The caret is back where the typing stopped, so the position alone does not tell the steps
    // apart: the movement itself ends a step.
    QTest::newRow("typing after the caret went away and back is a new step") << QByteArray() << 0 << 0
        << QStringLiteral("ab{Left Right}c") << QByteArrayList{"ab", ""} << 2;
    QTest::newRow("Backspace after the caret went away and back is a new step") << QByteArray("abcd") << 4 << 0
        << QStringLiteral("{Backspace}{Left Right}{Backspace}") << QByteArrayList{"abc", "abcd"} << 3;
    // The second Delete is pressed at 0 and takes the 'b'. Undoing it puts the caret behind the
    // letter that came back, at 1.
    QTest::newRow("Delete after the caret went away and back is a new step") << QByteArray("abcd") << 0 << 0
        << QStringLiteral("{Delete}{Right Left}{Delete}") << QByteArrayList{"bcd", "abcd"} << 1;
    QTest::newRow("typing after Home is a new step") << QByteArray("xy") << 2 << 0
        << QStringLiteral("ab{Home}c") << QByteArrayList{"xyab", "xy"} << 0;
    // Three steps: typing "abc", the Backspace, and typing 'd'. A change from typing to deleting,
    // or the other way round, starts a new one.
    QTest::newRow("Backspace after typing is a new step") << QByteArray() << 0 << 0
        << QStringLiteral("abc{Backspace}d") << QByteArrayList{"ab", "abc", ""} << 2;
    QTest::newRow("a Backspace run is one step") << QByteArray("abcdef") << 6 << 0 << QStringLiteral("{Backspace*3}")
        << QByteArrayList{"abcdef"} << 6;
    QTest::newRow("typing after Backspace is a new step") << QByteArray("abcdef") << 6 << 0
        << QStringLiteral("{Backspace*3}xy") << QByteArrayList{"abc", "abcdef"} << 3;
    QTest::newRow("a Delete run is one step") << QByteArray("abcdef") << 0 << 0 << QStringLiteral("{Delete*3}")
        << QByteArrayList{"abcdef"} << -1;
    QTest::newRow("Backspace over a line break") << QByteArray("ab\r\ncd") << 4 << 0 << QStringLiteral("{Backspace}")
        << QByteArrayList{"ab\r\ncd"} << 4;
    QTest::newRow("Delete over a line break") << QByteArray("ab\r\ncd") << 2 << 0 << QStringLiteral("{Delete}")
        << QByteArrayList{"ab\r\ncd"} << -1;
    // Removing the selection and typing both letters count together, so one undo gives back the
    // full text and never a state with the selection merely gone.
    QTest::newRow("typing over a selection is one step") << QByteArray("abcdef") << 1 << 3 << QStringLiteral("xy")
        << QByteArrayList{"abcdef"} << -1;
    // Unlike a run of plain Backspace, each of these is a step of its own.
    QTest::newRow("each Ctrl+Backspace is a step") << QByteArray("one two") << 7 << 0
        << QStringLiteral("{Ctrl+Backspace Ctrl+Backspace}") << QByteArrayList{"one ", "one two"} << 4;
    QTest::newRow("each Ctrl+Delete is a step") << QByteArray("one two") << 0 << 0
        << QStringLiteral("{Ctrl+Delete Ctrl+Delete}") << QByteArrayList{"two", "one two"} << -1;
    QTest::newRow("a paste is one step") << QByteArray("xy") << 1 << 0 << QStringLiteral("{Paste}")
        << QByteArrayList{"xy"} << 1;
    QTest::newRow("cutting is one step") << QByteArray("abcdef") << 1 << 2 << QStringLiteral("{Ctrl+X}")
        << QByteArrayList{"abcdef"} << -1;
    // Text set by the program stands between two typed steps and joins neither.
    QTest::newRow("setting the text is one step") << QByteArray() << 0 << 0 << QStringLiteral("ab{SetText xyz}cd")
        << QByteArrayList{"xyz", "ab", ""} << -1;
    // The typed "ab" was undone before "cd" came, so it is no longer in the history: one undo
    // leads straight to the empty text.
    QTest::newRow("typing after an undo drops the redo") << QByteArray() << 0 << 0 << QStringLiteral("ab{Ctrl+Z}cd")
        << QByteArrayList{""} << 0;
}

// Ctrl+Z takes the steps back one at a time down to the text as read;
// Ctrl+Y and Ctrl+Shift+Z take them forward again.
void TestMemo::undoSteps()
{
    QFETCH(QByteArray, text);
    QFETCH(int, selStart);
    QFETCH(int, selLength);
    QFETCH(QString, script);
    QFETCH(QByteArrayList, undone);
    QFETCH(int, caret);
    // Checks the row itself: the undo steps have to end at the text the test started from.
    QCOMPARE(undone.last(), text);
    writeBytes(path("undo.txt"), text.toStdString());
    // Set anew for each row, because rows that cut put their own text on the clipboard.
    QApplication::clipboard()->setText(QStringLiteral("<clip>"));
    Memo memo;
    // Loaded from a file and not set with SetText(), as that would itself be a step that can be
    // undone.
    memo.Lines().LoadFromFile(path("undo.txt"));
    memo.SetSelStart(selStart);
    memo.SetSelLength(selLength);
    runScript(memo, script);
    // The edited text is not in the table. It is read here to be the goal of the last redo.
    const QByteArray edited = QByteArray::fromStdString(memo.Text());

    for (qsizetype i = 0; i < undone.size(); ++i) {
        QTest::keyClick(&memo, Qt::Key_Z, Qt::ControlModifier);
        QCOMPARE(QByteArray::fromStdString(memo.Text()), undone.at(i));
        if (i == 0 && caret >= 0) {
            QCOMPARE(memo.SelStart(), caret);
            QCOMPARE(memo.SelLength(), 0);
        }
    }
    // One undo more than there are steps must do nothing.
    QTest::keyClick(&memo, Qt::Key_Z, Qt::ControlModifier);
    QCOMPARE(QByteArray::fromStdString(memo.Text()), text);

    // The undone texts in reverse, without the starting text, then the edited one. From "ab\r\n",
    // "ab" and "" come "ab", "ab\r\n" and the full text.
    const QByteArrayList redone = QByteArrayList(undone.rbegin() + 1, undone.rend()) << edited;
    for (qsizetype i = 0; i < redone.size(); ++i) {
        // The two redo chords take turns, so both are tested and also that they work on the same
        // history.
        if (i % 2 == 0)
            QTest::keyClick(&memo, Qt::Key_Y, Qt::ControlModifier);
        else
            QTest::keyClick(&memo, Qt::Key_Z, Qt::ControlModifier | Qt::ShiftModifier);
        QCOMPARE(QByteArray::fromStdString(memo.Text()), redone.at(i));
    }
    // One redo more than there are steps must do nothing either.
    QTest::keyClick(&memo, Qt::Key_Y, Qt::ControlModifier);
    QCOMPARE(QByteArray::fromStdString(memo.Text()), edited);
}

// Every change of the text sets the modified flag, undo and redo included;
// an undo or redo that comes back to the saved text clears it, unless the
// program said the file does not hold that text.
void TestMemo::undoAndRedoAreChangesToo()
{
    Memo memo;
    memo.SetText("saved");
    // Makes "saved" the text the file holds. From now on the flag tells whether the history stands
    // at this point.
    memo.SetModified(false);
    memo.SetSelStart(5);
    QTest::keyClicks(&memo, QStringLiteral("x"));
    QCOMPARE(memo.Text(), std::string("savedx"));
    QVERIFY(memo.Modified());

    QSignalSpy changes(&memo, &Memo::changed);
    QTest::keyClick(&memo, Qt::Key_Z, Qt::ControlModifier);
    QCOMPARE(memo.Text(), std::string("saved"));
    // An undo sends one change signal, just as an edit does, even though it clears the flag.
    QCOMPARE(changes.count(), 1);
    QVERIFY(!memo.Modified());

    QTest::keyClick(&memo, Qt::Key_Y, Qt::ControlModifier);
    QCOMPARE(memo.Text(), std::string("savedx"));
    QCOMPARE(changes.count(), 2);
    QVERIFY(memo.Modified());

    // Saved here: undo leaves the saved text, redo comes back to it.
    memo.SetModified(false);
    QVERIFY(!memo.Modified());
    QTest::keyClick(&memo, Qt::Key_Z, Qt::ControlModifier);
    // Undo has now led away from the saved "savedx", so the document is modified although no new
    // text was typed.
    QVERIFY(memo.Modified());
    QTest::keyClick(&memo, Qt::Key_Y, Qt::ControlModifier);
    QVERIFY(!memo.Modified());

    // A file that does not hold the text (a write failed): no point of the
    // history is the saved text any more.
    memo.SetModified(true);
    // After SetModified(true) neither undo nor redo may clear the flag, not even on reaching a
    // text that was saved before.
    QTest::keyClick(&memo, Qt::Key_Z, Qt::ControlModifier);
    QVERIFY(memo.Modified());
    QTest::keyClick(&memo, Qt::Key_Y, Qt::ControlModifier);
    QVERIFY(memo.Modified());

    // Undone past the saved point and edited anew: the saved text is gone
    // from the history.
    memo.SetModified(false);
    // Here "savedx" is the saved text. The undo steps back to "saved", and typing 'y' drops the
    // redo branch that "savedx" was on.
    QTest::keyClick(&memo, Qt::Key_Z, Qt::ControlModifier);
    QTest::keyClicks(&memo, QStringLiteral("y"));
    QCOMPARE(memo.Text(), std::string("savedy"));
    QTest::keyClick(&memo, Qt::Key_Z, Qt::ControlModifier);
    QCOMPARE(memo.Text(), std::string("saved"));
    // The flag follows the place in the history and not the wording: "saved" was the saved text
    // once, but the last one marked as saved was "savedx".
    QVERIFY(memo.Modified());
}

void TestMemo::undoSelectsWhatWasReplaced_data()
{
    QTest::addColumn<QString>("script");
    // The rows give just the way the selected word is replaced or removed. The text, the selection
    // and the expected result are the same for all.
    QTest::newRow("typed over") << QStringLiteral("X");
    QTest::newRow("pasted over") << QStringLiteral("{Paste}");
    QTest::newRow("deleted") << QStringLiteral("{Delete}");
    QTest::newRow("deleted by Backspace") << QStringLiteral("{Backspace}");
    QTest::newRow("deleted by Ctrl+Backspace") << QStringLiteral("{Ctrl+Backspace}");
    QTest::newRow("cut") << QStringLiteral("{Ctrl+X}");
}

// Undo gives back the text a selection held, selected as it was.
void TestMemo::undoSelectsWhatWasReplaced()
{
    QFETCH(QString, script);
    QApplication::clipboard()->setText(QStringLiteral("<clip>"));
    Memo memo;
    memo.SetText("hello world");
    // Selects "world", the five bytes from 6 to the end.
    memo.SetSelStart(6);
    memo.SetSelLength(5);
    runScript(memo, script);
    // Guards against a script that does nothing, after which the undo would not be taking back the
    // step meant here.
    QVERIFY(memo.Text() != std::string("hello world"));
    // A single undo, so the replacement and the text put in its place must form one step.
    QTest::keyClick(&memo, Qt::Key_Z, Qt::ControlModifier);
    QCOMPARE(memo.Text(), std::string("hello world"));
    // The selection is back as well as the text, where a plain undo of typing would leave only a
    // caret.
    QCOMPARE(memo.SelStart(), 6);
    QCOMPARE(memo.SelLength(), 5);
    QCOMPARE(memo.SelText(), std::string("world"));
}

// QTEST_MAIN sets up the QApplication that the memo, the clipboard and the printer need before the
// first test runs.
QTEST_MAIN(TestMemo)
#include "test_memo.moc"
