// Files in every form through the editor control: a table of encodings x
// line breaks x final break x lengths from nothing to a line over 1 MB, each
// opened (what is shown), saved unchanged (the same bytes) and saved with
// one letter typed (only that letter differs); files read as bytes, mixed
// line breaks, and saving refused for characters the encoding lacks.

#include "FormOracle.h"
#include "DocumentRule.h"
#include "TestSupport.h"
#include "editor/Memo.h"
#include "files/DocumentText.h"
#include "files/Error.h"

#include <QApplication>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>
#include <QTest>

#include <string>

using cyrillic::DocumentForm;
using cyrillic::Encoding;
using cyrillic::LineBreaks;
using editor::Memo;
using testsupport::readBytes;

namespace {

constexpr Encoding kAll[] = {Encoding::Windows1251, Encoding::Utf8,     Encoding::Utf8Bom,    Encoding::Koi8R,
                             Encoding::Dos866,      Encoding::Iso88595, Encoding::MacCyrillic};

// Russian prose of our own, in Windows-1251, lines joined by CR LF.
const std::string kSentence = "\xD1\xFA\xE5\xF8\xFC \xE6\xE5 \xE5\xF9\xB8 \xFD\xF2\xE8\xF5 \xEC\xFF\xE3\xEA\xE8"
                              "\xF5 \xF4\xF0\xE0\xED\xF6\xF3\xE7\xF1\xEA\xE8\xF5 \xE1\xF3\xEB\xEE\xEA, \xE4\xE0 "
                              "\xE2\xFB\xEF\xE5\xE9 \xF7\xE0\xFE.";
const std::string kSecond = "\xC2 \xF7\xE0\xF9\xE0\xF5 \xFE\xE3\xE0 \xE6\xE8\xEB \xE1\xFB \xF6\xE8\xF2\xF0\xF3\xF1? "
                            "\xC4\xE0, \xED\xEE \xF4\xE0\xEB\xFC\xF8\xE8\xE2\xFB\xE9 \xFD\xEA\xE7\xE5\xEC\xEF\xEB"
                            "\xFF\xF0!";

// The Windows-1251 text (CR LF) as a file in the form, by the converter.
std::string fileBytes(DocumentForm form, const std::string& windows)
{
    std::string text = windows;
    std::string bytes;
    if (form.encoding == Encoding::Windows1251) {
        bytes = text;
    } else {
        const testsupport::Converter toUtf8("UTF-8", "CP1251");
        std::string utf8 = toUtf8(text).value_or("<unconverted>");
        if (form.encoding == Encoding::Utf8 || form.encoding == Encoding::Utf8Bom) {
            bytes = (form.encoding == Encoding::Utf8Bom ? "\xEF\xBB\xBF" : "") + utf8;
        } else {
            const testsupport::Converter to(testsupport::converterName(form.encoding), "UTF-8");
            bytes = to(utf8).value_or("<unconverted>");
        }
    }
    if (form.breaks == LineBreaks::Lf) {
        std::string lf;
        for (const char c : bytes)
            if (c != '\r')
                lf += c;
        bytes = lf;
    }
    return bytes;
}

struct Length {
    const char* name;
    std::string text; // without a final break
};

} // namespace

class TestFileForms : public QObject {
    Q_OBJECT

private slots:
    void init() { memo = new Memo; }
    void cleanup() { delete memo; }
    void everyFormRoundTrips_data();
    void everyFormRoundTrips();
    void fileThatWouldNotSurviveOpensAsBytes_data();
    void fileThatWouldNotSurviveOpensAsBytes();
    void savingRefusesCharactersTheEncodingLacks();
    void reopeningInAnotherEncoding();
    void largeFilesReadInPieces_data();
    void largeFilesReadInPieces();
    void capacityAppliesToTheTextHeld();

private:
    QString path(const char* name) const { return dir.filePath(QString::fromLatin1(name)); }
    void write(const QString& name, const std::string& bytes) { QVERIFY(testsupport::writeBytes(name, bytes)); }

    QTemporaryDir dir;
    Memo* memo = nullptr;
};

void TestFileForms::everyFormRoundTrips_data()
{
    QTest::addColumn<int>("encoding");
    QTest::addColumn<int>("breaks");
    QTest::addColumn<bool>("finalBreak");
    QTest::addColumn<int>("length");
    const char* lengthNames[] = {"empty", "one letter", "two lines", "a line over 1 MB"};
    for (const Encoding encoding : kAll)
        for (const LineBreaks breaks : {LineBreaks::CrLf, LineBreaks::Lf})
            for (const bool finalBreak : {false, true})
                for (int length = 0; length < 4; ++length)
                    QTest::addRow("%s enc %d %s %s", lengthNames[length], int(encoding),
                                  breaks == LineBreaks::Lf ? "LF" : "CRLF", finalBreak ? "final break" : "no final")
                        << int(encoding) << int(breaks) << finalBreak << length;
}

// A file is shown as its text in the form found (or, where its few bytes
// cannot tell, in the form asked for) and saved back byte for byte.
void TestFileForms::everyFormRoundTrips()
{
    QFETCH(int, encoding);
    QFETCH(int, breaks);
    QFETCH(bool, finalBreak);
    QFETCH(int, length);
    const DocumentForm form{Encoding(encoding), LineBreaks(breaks)};
    std::string text;
    if (length == 1)
        text = "\xE6"; // ж
    if (length == 2)
        text = kSentence + "\r\n" + kSecond;
    if (length == 3)
        while (text.size() <= 1024 * 1024)
            text += kSentence + ' ';
    if (finalBreak)
        text += "\r\n";
    const std::string bytes = fileBytes(form, text);
    const QString name = path("file.txt");
    write(name, bytes);

    // What the bytes can tell: nothing in an empty file or a lone letter of
    // a single-byte code page, whether LF or CR LF when there is no break.
    const bool hasBreak = text.find('\n') != std::string::npos;
    const bool utf8 = form.encoding == Encoding::Utf8 || form.encoding == Encoding::Utf8Bom;
    const bool telling = length >= 2 || (utf8 && !(length == 0 && form.encoding == Encoding::Utf8));
    const editor::FileForm read = telling ? memo->Lines().LoadFromFile(name)
                                          : memo->Lines().LoadFromFile(name, form.encoding);
    QVERIFY2(read.note.isEmpty(), qPrintable(read.note));
    QCOMPARE(read.form.encoding, form.encoding);
    if (hasBreak)
        QCOMPARE(read.form.breaks, form.breaks);
    else
        QCOMPARE(read.form.breaks, utf8 ? LineBreaks::Lf : LineBreaks::CrLf);
    QVERIFY(memo->Text() == text);

    const QString out = path("out.txt");
    memo->Lines().SaveToFile(out, read.form);
    const std::string saved = readBytes(out);
    if (hasBreak || form.breaks == read.form.breaks)
        QVERIFY(saved == bytes);
    else
        QVERIFY(saved == fileBytes(read.form, text));

    // One letter typed at the start: the only difference is that letter.
    memo->SetSelStart(0);
    memo->TypeCharacter(0xFF); // я
    memo->Lines().SaveToFile(out, read.form);
    QVERIFY(readBytes(out) == fileBytes(read.form, "\xFF" + text));
}

void TestFileForms::fileThatWouldNotSurviveOpensAsBytes_data()
{
    QTest::addColumn<QByteArray>("bytes");
    QTest::addColumn<QString>("note");
    QTest::addColumn<int>("breaks");
    QTest::addRow("UTF-8 with a character Windows-1251 lacks")
        << QByteArray("\xD0\x9F\xD1\x80\xD0\xB8\xD0\xB2\xD0\xB5\xD1\x82 \xE4\xB8\x96\n")
        << QStringLiteral("UTF-8 with characters Windows-1251 lacks: opened as bytes, saved unchanged.")
        << int(LineBreaks::Lf);
    QTest::addRow("UTF-8 with a BOM and a character Windows-1251 lacks")
        << QByteArray("\xEF\xBB\xBF\xD0\x9F \xF0\x9F\x98\x80")
        << QStringLiteral("UTF-8 with BOM with characters Windows-1251 lacks: opened as bytes, saved unchanged.")
        << int(LineBreaks::CrLf);
    QTest::addRow("mixed line breaks") << QByteArray("a\r\nb\nc\rd")
                                       << QStringLiteral("Mixed line breaks: opened and saved as CR LF.")
                                       << int(LineBreaks::CrLf);
}

void TestFileForms::fileThatWouldNotSurviveOpensAsBytes()
{
    QFETCH(QByteArray, bytes);
    QFETCH(QString, note);
    QFETCH(int, breaks);
    const std::string file = bytes.toStdString();
    const QString name = path("odd.txt");
    write(name, file);
    const editor::FileForm read = memo->Lines().LoadFromFile(name);
    QCOMPARE(read.note, note);
    QCOMPARE(read.form.encoding, Encoding::Windows1251);
    QCOMPARE(int(read.form.breaks), breaks);
    std::string shown;
    for (size_t i = 0; i < file.size(); ++i) {
        const bool lone = (file[i] == '\n' && (i == 0 || file[i - 1] != '\r'))
            || (file[i] == '\r' && (i + 1 == file.size() || file[i + 1] != '\n'));
        shown += lone ? std::string("\r\n") : std::string(1, file[i]);
    }
    QVERIFY(memo->Text() == shown);
    const QString out = path("odd-out.txt");
    memo->Lines().SaveToFile(out, read.form);
    const bool mixed = note.startsWith(QStringLiteral("Mixed"));
    QVERIFY(readBytes(out) == (mixed ? shown : file));
}

// Nothing is written, an old file stays as it was, and the message names
// the characters.
void TestFileForms::savingRefusesCharactersTheEncodingLacks()
{
    memo->SetText("\xEF\xF0\xE8\xE2\xE5\xF2 \x80\xAB\x80\xBB");
    const QString old = path("old.txt");
    write(old, "old bytes");
    QString message;
    try {
        memo->Lines().SaveToFile(old, {Encoding::Koi8R, LineBreaks::CrLf});
    } catch (const files::Error& e) {
        message = e.message();
    }
    QCOMPARE(message, QStringLiteral("KOI8-R lacks these characters of the text: \u0402 \u00AB \u00BB\n%1: not saved")
                          .arg(old));
    QVERIFY(readBytes(old) == "old bytes");
    const QString fresh = path("fresh.txt");
    QVERIFY_THROWS_EXCEPTION(files::Error, memo->Lines().SaveToFile(fresh, {Encoding::Dos866, LineBreaks::Lf}));
    QVERIFY(!QFile::exists(fresh));
    memo->Lines().SaveToFile(fresh, {Encoding::Utf8, LineBreaks::Lf}); // UTF-8 has every character
    QVERIFY(QFile::exists(fresh));
}

void TestFileForms::reopeningInAnotherEncoding()
{
    const std::string utf8 = fileBytes({Encoding::Utf8, LineBreaks::Lf}, kSentence + "\r\n");
    const QString name = path("reopen.txt");
    write(name, utf8);
    QCOMPARE(memo->Lines().LoadFromFile(name).form.encoding, Encoding::Utf8);
    const editor::FileForm asWindows = memo->Lines().LoadFromFile(name, Encoding::Windows1251);
    QCOMPARE(asWindows.form.encoding, Encoding::Windows1251);
    QVERIFY(asWindows.note.isEmpty());
    QVERIFY(memo->Text() == utf8.substr(0, utf8.size() - 1) + "\r\n"); // the bytes, breaks CR LF
    // Windows-1251 asked for as UTF-8: not UTF-8, read as bytes.
    const QString windows = path("windows.txt");
    write(windows, kSentence);
    const editor::FileForm asUtf8 = memo->Lines().LoadFromFile(windows, Encoding::Utf8);
    QCOMPARE(asUtf8.note, QStringLiteral("Not UTF-8: opened as bytes, saved unchanged."));
    QCOMPARE(asUtf8.form.encoding, Encoding::Windows1251);
    QVERIFY(memo->Text() == kSentence);
}

void TestFileForms::largeFilesReadInPieces_data()
{
    // Lines of prose well past the first megabyte, which is read before
    // the rest and tells the encoding.
    std::string windows;
    while (windows.size() < 3 * 1024 * 1024)
        windows += kSentence + "\r\n" + kSecond + "\r\n\r\n";
    const std::string utf8 = fileBytes({Encoding::Utf8, LineBreaks::Lf}, windows);
    QTest::addColumn<QByteArray>("bytes");
    QTest::addColumn<int>("encoding");
    QTest::addColumn<int>("breaks");
    QTest::addColumn<QByteArray>("shown");
    QTest::addColumn<QString>("note");
    const auto bytes = [](const std::string& b) { return QByteArray::fromStdString(b); };
    QTest::addRow("UTF-8, LF") << bytes(utf8) << int(Encoding::Utf8) << int(LineBreaks::Lf) << bytes(windows)
                               << QString();
    QTest::addRow("UTF-8, CR LF, a BOM")
        << bytes(fileBytes({Encoding::Utf8Bom, LineBreaks::CrLf}, windows)) << int(Encoding::Utf8Bom)
        << int(LineBreaks::CrLf) << bytes(windows) << QString();
    const std::string ascii(1536 * 1024, 'a');
    QTest::addRow("UTF-8 after more than a megabyte of ASCII")
        << bytes(ascii + utf8) << int(Encoding::Utf8) << int(LineBreaks::Lf) << bytes(ascii + windows) << QString();
    // Found wrong far from the head: the file is read as its bytes.
    const std::string broken = utf8 + "\xFF";
    QTest::addRow("UTF-8 broken at the end") << bytes(broken) << int(Encoding::Windows1251) << int(LineBreaks::Lf)
                                             << bytes(testsupport::documentText(broken)) << QString();
    const std::string lacking = utf8 + "\xE4\xB8\x96";
    QTest::addRow("UTF-8 with a character Windows-1251 lacks at the end")
        << bytes(lacking) << int(Encoding::Windows1251) << int(LineBreaks::Lf)
        << bytes(testsupport::documentText(lacking))
        << QStringLiteral("UTF-8 with characters Windows-1251 lacks: opened as bytes, saved unchanged.");
}

void TestFileForms::largeFilesReadInPieces()
{
    QFETCH(QByteArray, bytes);
    QFETCH(int, encoding);
    QFETCH(int, breaks);
    QFETCH(QByteArray, shown);
    QFETCH(QString, note);
    const QString name = path("large.txt");
    write(name, bytes.toStdString());
    const editor::FileForm read = memo->Lines().LoadFromFile(name);
    QCOMPARE(read.note, note);
    QCOMPARE(int(read.form.encoding), encoding);
    QCOMPARE(int(read.form.breaks), breaks);
    QVERIFY(memo->Text() == shown.toStdString());
    const QString out = path("large-out.txt");
    memo->Lines().SaveToFile(out, read.form);
    QVERIFY(readBytes(out) == bytes.toStdString());
}

// A UTF-8 file of Russian takes about twice its text: it opens when its
// text fits, however big the file; a file in a single-byte code page is
// its text.
void TestFileForms::capacityAppliesToTheTextHeld()
{
    std::string windows;
    while (windows.size() < 2 * 1024 * 1024)
        windows += kSentence + "\r\n";
    const QString utf8 = path("utf8.txt");
    write(utf8, fileBytes({Encoding::Utf8, LineBreaks::CrLf}, windows));
    const qint64 fits = qint64(windows.size()) + 1024;
    QVERIFY(QFileInfo(utf8).size() > 3 * fits / 2);
    const files::DocumentText document = files::ReadDocument(utf8, fits);
    QCOMPARE(document.form.encoding, Encoding::Utf8);
    QVERIFY(document.text == windows);
    QVERIFY_THROWS_EXCEPTION(files::Error, files::ReadDocument(utf8, qint64(windows.size()) - 1));
    const QString single = path("windows.txt");
    write(single, windows);
    QVERIFY_THROWS_EXCEPTION(files::Error, files::ReadDocument(single, qint64(windows.size()) - 1));
    QVERIFY(files::ReadDocument(single, qint64(windows.size())).text == windows);
    // Lone LFs made CR LF count against the capacity too.
    const QString lf = path("lf.txt");
    write(lf, fileBytes({Encoding::Utf8, LineBreaks::Lf}, windows));
    QVERIFY_THROWS_EXCEPTION(files::Error, files::ReadDocument(lf, qint64(windows.size()) - 1));
}

QTEST_MAIN(TestFileForms)
#include "test_file_forms.moc"
