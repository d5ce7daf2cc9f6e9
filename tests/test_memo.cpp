// The editor control on its own: document files, the whole-text and
// selection operations, and the notifications, in Windows-1251 terms.

#include "TestSupport.h"
#include "platform/Error.h"
#include "platform/Memo.h"

#include <QApplication>
#include <QClipboard>
#include <QFile>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTest>

#include <string>
#include <sys/stat.h>

using platform::Memo;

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
    QTest::keyClick(&memo, Qt::Key_Z, Qt::ControlModifier); // not reserved: undo still works
    QCOMPARE(memo.Text(), std::string());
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
