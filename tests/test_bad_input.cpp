// Bad input through the real window: files that cannot be read or are too
// large, unusual bytes and a very long line, file names in any bytes, and
// saves that cannot be done. Each ends in a clear message and keeps the
// document as it was.

#include "MainUnit.h"
#include "RawFiles.h"
#include "TestSupport.h"
#include "Unprivileged.h"
#include "WindowSupport.h"
#include "editor/Memo.h"
#include "files/FileNames.h"
#include "platform/Application.h"
#include "platform/StatusBar.h"

#include <QAction>
#include <QDir>
#include <QFileDialog>
#include <QListView>
#include <QMimeData>
#include <QProcess>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTest>

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <memory>
#include <string>
#include <vector>

#include <dirent.h>
#include <fcntl.h>
#include <ftw.h>
#include <sys/mount.h>
#include <sys/stat.h>
#include <unistd.h>

using files::DecodeFileName;
using files::EncodeFileName;
using testsupport::answering;
using testsupport::ShownWindow;
using testsupport::withNames;

namespace {

using rawfiles::SmallFileSystem;
using rawfiles::writeRaw;
using rawfiles::readRaw;
using rawfiles::namesIn;

// ---- files named in bytes, as the file system spells them ----------------

// Removes a folder and everything in it; the toolkit skips names that are
// not UTF-8 and could not.
void removeTree(const QByteArray& folder)
{
    ::nftw(
        folder.constData(), [](const char* name, const struct stat*, int, FTW*) { return ::remove(name); }, 16,
        FTW_DEPTH | FTW_PHYS);
}

// A drop as a file manager sends it: the name's bytes percent-encoded.
QMimeData* uriListOf(const QByteArray& path)
{
    auto* data = new QMimeData;
    data->setData(QStringLiteral("text/uri-list"), "file://" + path.toPercentEncoding("/") + "\r\n");
    return data;
}

// Every byte value but the line break bytes, which a document holds only
// as CR LF pairs.
std::string everyByte()
{
    std::string bytes;
    for (int b = 0; b < 256; ++b)
        if (b != '\r' && b != '\n')
            bytes.push_back(char(b));
    return bytes;
}

// ---- the window ----------------------------------------------------------------

// Starts the window as the program entry does, from a command line in
// bytes; `seen` gets what the error boxes said.
ShownWindow startedWith(const QByteArray& argument, QStringList& seen)
{
    QByteArray program("talvex");
    QByteArray copy(argument);
    char* argv[] = {program.data(), copy.data(), nullptr};
    const QStringList arguments = files::CommandLineArguments(2, argv);
    std::unique_ptr<TMainForm> form;
    seen = answering({QStringLiteral("OK")}, [&] { form = std::make_unique<TMainForm>(arguments); });
    return ShownWindow(std::move(form));
}

// Runs the current case again in this program, as nobody, and checks that
// it passed there. /proc/self/exe reaches the program from any folder.
void passesAsNobody()
{
    QTemporaryDir home;
    QVERIFY(home.isValid());
    QProcess test;
    QVERIFY(unprivileged::runAsNobody(test, home.path()));
    const QString testCase = QStringLiteral("%1:%2").arg(QLatin1String(QTest::currentTestFunction()),
                                                         QLatin1String(QTest::currentDataTag()));
    test.start(QStringLiteral("/proc/self/exe"), {testCase});
    QVERIFY(test.waitForFinished(120000));
    const QByteArray output = test.readAllStandardOutput() + test.readAllStandardError();
    QVERIFY2(test.exitStatus() == QProcess::NormalExit && test.exitCode() == 0, output.constData());
    const QByteArray passed = QByteArray("PASS   : TestBadInput::") + QTest::currentTestFunction() + '('
        + QTest::currentDataTag() + ')';
    QVERIFY2(output.contains(passed), output.constData());
    QVERIFY2(output.contains(" 0 failed, 0 skipped,"), output.constData());
}

// What a failure must leave as it was.
struct Document {
    std::string text;
    QString fileName;
    QString title;
    bool modified;
    QString marker;
};

Document documentOf(const ShownWindow& w)
{
    return {w->Edit->Text(), w->FileName, w->windowTitle(), w->Edit->Modified(), w.marker()};
}

void compareDocuments(const Document& now, const Document& before)
{
    QVERIFY(now.text == before.text);
    QCOMPARE(now.fileName, before.fileName);
    QCOMPARE(now.title, before.title);
    QCOMPARE(now.modified, before.modified);
    QCOMPARE(now.marker, before.marker);
}

// The two documents' text, name, title and modified state are the same.
#define COMPARE_DOCUMENTS(now, before)               \
    do {                                             \
        compareDocuments(now, before);               \
        if (QTest::currentTestFailed())              \
            return;                                  \
    } while (false)

QString noName()
{
    return QStringLiteral("[no name] - Talvex");
}

// Takes the free room of a file system: its blocks, with one file as large
// as it will grow, or its files, with empty ones. Returns the names made.
QList<QByteArray> fill(const QByteArray& folder, bool blocks)
{
    QList<QByteArray> made;
    if (blocks) {
        const QByteArray name = folder + "/filler";
        const int fd = ::open(name.constData(), O_WRONLY | O_CREAT | O_CLOEXEC, 0644);
        const std::string chunk(4096, 'f');
        while (fd >= 0 && ::write(fd, chunk.data(), chunk.size()) > 0) {
        }
        if (fd >= 0) {
            ::close(fd);
            made.append(name);
        }
        return made;
    }
    for (int i = 0; i < 100000; ++i) {
        const QByteArray name = folder + "/filler-" + QByteArray::number(i);
        const int fd = ::open(name.constData(), O_WRONLY | O_CREAT | O_CLOEXEC, 0644);
        if (fd < 0)
            break;
        ::close(fd);
        made.append(name);
    }
    return made;
}

} // namespace

class TestBadInput : public QObject {
    Q_OBJECT
    QTemporaryDir dir;
    int serial = 0;
    QByteArray folder; // a fresh one for each test, in bytes

    QByteArray path(const QByteArray& name) const { return folder + '/' + name; }

private slots:
    void initTestCase();
    void init();
    void cleanup() { removeTree(folder); }

    void fileNamesKeepTheirBytes_data();
    void fileNamesKeepTheirBytes();
    void oddNamesFromTheCommandLineAndDrops_data();
    void oddNamesFromTheCommandLineAndDrops();
    void oddNamesThroughTheDialogs_data();
    void oddNamesThroughTheDialogs();
    void readFailures_data();
    void readFailures();
    void everyByteAndLongNulRuns();
    void tenMegabyteLine();
    void saveKeepsPermissionsAndLinks_data();
    void saveKeepsPermissionsAndLinks();
    void saveIntoAVanishedFolder_data();
    void saveIntoAVanishedFolder();
    void saveOntoAFullFileSystem_data();
    void saveOntoAFullFileSystem();
};

void TestBadInput::initTestCase()
{
    QVERIFY(dir.isValid());
    platform::Application::SetTitle(QStringLiteral("Talvex"));
    // The toolkit's own file dialogs, which the tests can drive.
    QCoreApplication::setAttribute(Qt::AA_DontUseNativeDialogs);
}

void TestBadInput::init()
{
    folder = QFile::encodeName(dir.filePath(QString::number(++serial)));
    QCOMPARE(::mkdir(folder.constData(), 0755), 0);
}

// ---- file names -----------------------------------------------------------------

void TestBadInput::fileNamesKeepTheirBytes_data()
{
    QTest::addColumn<QByteArray>("bytes");
    QTest::addColumn<bool>("utf8");
    QTest::newRow("ASCII with spaces, quotes and a newline") << QByteArray("/a b/\"q\" 'r'\n.txt") << true;
    QTest::newRow("UTF-8 Cyrillic") << QByteArray("/\xD0\x94\xD0\xBE\xD0\xBA.txt") << true;
    QTest::newRow("UTF-8 of four bytes") << QByteArray("/\xF0\x9F\x93\x84.txt") << true;
    QTest::newRow("UTF-8 whose second half is U+DC80") << QByteArray("\xF0\x90\x82\x80") << true;
    QTest::newRow("Windows-1251 Cyrillic") << QByteArray("/\xC4\xEE\xEA\xF3\xEC\xE5\xED\xF2.txt") << false;
    QTest::newRow("a lone continuation byte") << QByteArray("a\x80z") << false;
    QTest::newRow("a cut sequence at the end") << QByteArray("name\xD0") << false;
    QTest::newRow("a cut sequence before ASCII") << QByteArray("\xE2\x82z") << false;
    QTest::newRow("an overlong slash") << QByteArray("\xC0\xAF") << false;
    QTest::newRow("an encoded surrogate") << QByteArray("\xED\xA0\x80") << false;
    QTest::newRow("above U+10FFFF") << QByteArray("\xF4\x90\x80\x80") << false;
    QTest::newRow("FF and FE") << QByteArray("\xFF\xFE") << false;
    QTest::newRow("escaped-looking after valid UTF-8") << QByteArray("\xD0\x94\xDC") << false;
}

void TestBadInput::fileNamesKeepTheirBytes()
{
    QFETCH(QByteArray, bytes);
    QFETCH(bool, utf8);
    const QString name = DecodeFileName(bytes);
    QCOMPARE(EncodeFileName(name), bytes);
    QCOMPARE(files::ToolkitSpells(name), utf8);
    if (utf8)
        QCOMPARE(name, QString::fromUtf8(bytes));
    else
        QVERIFY(!name.contains(QChar::ReplacementCharacter));
}

void TestBadInput::oddNamesFromTheCommandLineAndDrops_data()
{
    QTest::addColumn<QByteArray>("subfolder");
    QTest::addColumn<QByteArray>("name");
    QTest::newRow("spaces") << QByteArray("a folder") << QByteArray("  two  spaces .txt");
    QTest::newRow("quotes") << QByteArray("q") << QByteArray("it's \"quoted\".txt");
    QTest::newRow("a newline") << QByteArray("n") << QByteArray("two\nlines.txt");
    QTest::newRow("marks of addresses") << QByteArray("100%") << QByteArray("50% off #1?.txt");
    QTest::newRow("Windows-1251 bytes") << QByteArray("\xCF\xE0\xEF\xEA\xE0") // Папка
                                        << QByteArray("\xC4\xEE\xEA\xF3\xEC\xE5\xED\xF2.txt"); // Документ
    QTest::newRow("all at once") << QByteArray("\xCF \"x\"\n") << QByteArray(" \xE9 'a' \"b\"\n\xFF.txt");
}

// The name reaches the file system byte for byte: the file opens, and Save
// writes that same file and no other.
void TestBadInput::oddNamesFromTheCommandLineAndDrops()
{
    QFETCH(QByteArray, subfolder);
    QFETCH(QByteArray, name);
    const QByteArray where = path(subfolder);
    const QByteArray file = where + '/' + name;
    QCOMPARE(::mkdir(where.constData(), 0755), 0);
    const std::string text = "\xCF\xF0\xE8\xE2\xE5\xF2, text\r\n";

    for (const bool drop : {false, true}) {
        QVERIFY(writeRaw(file, text));
        QStringList seen;
        const ShownWindow w = drop ? ShownWindow() : startedWith(file, seen);
        if (drop) {
            const std::unique_ptr<QMimeData> data(uriListOf(file));
            seen = answering({}, [&] { testsupport::dropOn(w->Edit, *data); });
        }
        QCOMPARE(seen, QStringList());
        QCOMPARE(EncodeFileName(w->FileName), file);
        QCOMPARE(w->windowTitle(), DecodeFileName(name) + QStringLiteral(" - Talvex"));
        QVERIFY(w->Edit->Text() == text);
        QVERIFY(!w->Edit->Modified());

        w.key(Qt::Key_End, Qt::ControlModifier);
        QTest::keyClicks(w->Edit, QStringLiteral("!"));
        QCOMPARE(answering({}, [&] { w->SaveItem->trigger(); }), QStringList());
        QCOMPARE(readRaw(file), w->Edit->Text());
        QVERIFY(readRaw(file) != text);
        QCOMPARE(namesIn(where), QList<QByteArray>{name});
        QVERIFY(!w->Edit->Modified());
    }
}

void TestBadInput::oddNamesThroughTheDialogs_data()
{
    QTest::addColumn<QString>("name");
    QTest::addColumn<bool>("typed"); // else chosen in the dialog's list
    QTest::newRow("spaces") << QStringLiteral("  two  spaces .txt") << true;
    QTest::newRow("an apostrophe") << QStringLiteral("it's.txt") << true;
    QTest::newRow("a newline") << QStringLiteral("two\nlines.txt") << true;
    QTest::newRow("Cyrillic") << QString::fromUtf8("Документ №1.txt") << true;
    // Typed, double quotes separate several names in the toolkit's dialog.
    QTest::newRow("double quotes, chosen") << QStringLiteral("\"quoted\" name.txt") << false;
}

void TestBadInput::oddNamesThroughTheDialogs()
{
    QFETCH(QString, name);
    QFETCH(bool, typed);
    const QString where = QFile::decodeName(folder);
    const QString file = where + QLatin1Char('/') + name;
    QVERIFY(testsupport::writeBytes(file, "text"));
    ShownWindow w;

    if (typed) {
        QCOMPARE(answering({QStringLiteral("pick ") + file}, [&] { w->OpenItem->trigger(); }).size(), 1);
    } else {
        const bool shown = testsupport::whenModal(
            [&](QWidget* modal) {
                auto* dialog = qobject_cast<QFileDialog*>(modal);
                QVERIFY(dialog);
                dialog->setDirectory(where);
                auto* list = dialog->findChild<QListView*>(QStringLiteral("listView"));
                QVERIFY(list);
                list->setFocus();
                // The folder is read in the background.
                QTRY_VERIFY([&] {
                    list->keyboardSearch(name);
                    return list->currentIndex().data().toString() == name;
                }());
                QTest::keyClick(list, Qt::Key_Return);
            },
            [&] { w->OpenItem->trigger(); });
        QVERIFY(shown);
    }
    QCOMPARE(w->FileName, file);
    QCOMPARE(w->windowTitle(), name + QStringLiteral(" - Talvex"));
    QCOMPARE(w->Edit->Text(), std::string("text"));

    QTest::keyClicks(w->Edit, QStringLiteral("new "));
    QVERIFY(w->Edit->Text() != "text");
    if (typed) {
        const QString saved = where + QStringLiteral("/saved ") + name;
        QCOMPARE(answering({QStringLiteral("pick ") + saved}, [&] { w->SaveAsItem->trigger(); }).size(), 1);
        QCOMPARE(w->FileName, saved);
        QCOMPARE(testsupport::readBytes(saved), w->Edit->Text());
        QStringList both{name, QStringLiteral("saved ") + name};
        both.sort();
        QCOMPARE(QDir(where).entryList(QDir::Files | QDir::Hidden, QDir::Name), both);
    } else {
        QCOMPARE(answering({}, [&] { w->SaveItem->trigger(); }), QStringList());
        QCOMPARE(testsupport::readBytes(file), w->Edit->Text());
        QCOMPARE(QDir(where).entryList(QDir::Files | QDir::Hidden), QStringList{name});
    }
}

// ---- reading ----------------------------------------------------------------------

void TestBadInput::readFailures_data()
{
    QTest::addColumn<QString>("how");
    QTest::addColumn<QString>("file");
    QTest::addColumn<QString>("message"); // %1: the file's name

    const QString readError = QStringLiteral("Stream read error\n%2: Input/output error.");
    const QString unreadable = QStringLiteral("Cannot open file %1\n%2: Permission denied.");
    const QString notRegular = QStringLiteral("Cannot open file %1\n%2: Not a regular file.");
    const QString tooLarge
        = QStringLiteral("Text exceeds memo capacity\n%2: more than 1073741824 bytes with every line break as CR LF.");
    struct Case {
        const char* file;
        QString message;
    };
    // /proc/self/mem is a regular file whose first bytes cannot be read,
    // not even by root; mem.txt links to it, for the open dialog, which
    // adds ".txt" to a name typed without an extension.
    const Case commandLine[] = {{"/proc/self/mem", readError}, {"unreadable.txt", unreadable}, {"4 GB.txt", tooLarge},
        {"folder", QStringLiteral("Cannot open file %1\n%2: Is a directory.")}, {"fifo", notRegular},
        {"/dev/zero", notRegular}};
    for (const Case& c : commandLine)
        QTest::addRow("command line: %s", c.file) << QStringLiteral("command line") << c.file << c.message;
    const Case openedOrDropped[] = {{"mem.txt", readError}, {"unreadable.txt", unreadable}, {"4 GB.txt", tooLarge}};
    for (const char* how : {"open", "drop"})
        for (const Case& c : openedOrDropped)
            QTest::addRow("%s: %s", how, c.file) << QString::fromLatin1(how) << c.file << c.message;
}

void TestBadInput::readFailures()
{
    QFETCH(QString, how);
    QFETCH(QString, file);
    QFETCH(QString, message);
    const QString where = QFile::decodeName(folder);
    QString name = file.startsWith(QLatin1Char('/')) ? file : where + QLatin1Char('/') + file;
    if (file == QLatin1String("mem.txt")) {
        QVERIFY(QFile::link(QStringLiteral("/proc/self/mem"), name));
    } else if (file == QLatin1String("unreadable.txt")) {
        if (unprivileged::runningAsRoot()) {
            // Permission bits do not stop root: the case runs as nobody.
            passesAsNobody();
            return;
        }
        QVERIFY(testsupport::writeBytes(name, "secret"));
        QCOMPARE(::chmod(QFile::encodeName(name).constData(), 0), 0);
    } else if (file == QLatin1String("4 GB.txt")) {
        QFile huge(name);
        QVERIFY(huge.open(QIODevice::WriteOnly));
        // Sparse, it takes no room; past three times the capacity, no form
        // can make it fit, and it is refused from its size alone.
        QVERIFY(huge.resize(qint64(4) * 1024 * 1024 * 1024));
    } else if (file == QLatin1String("folder")) {
        QVERIFY(QDir().mkpath(name));
    } else if (file == QLatin1String("fifo")) {
        QCOMPARE(::mkfifo(QFile::encodeName(name).constData(), 0600), 0);
    }
    const QString error = withNames(message, name);

    if (how == QLatin1String("command line")) {
        QStringList errors;
        const ShownWindow w = startedWith(QFile::encodeName(name), errors);
        QCOMPARE(errors, QStringList{error});
        // An unnamed empty document, ready for work.
        COMPARE_DOCUMENTS(documentOf(w), (Document{std::string(), QString(), noName(), false, QString()}));
        QTest::keyClicks(w->Edit, QStringLiteral("a"));
        QVERIFY(w->Edit->Modified());
        w->Edit->SetModified(false);
        return;
    }

    const QString current = where + QStringLiteral("/current.txt");
    QVERIFY(testsupport::writeBytes(current, "current"));
    QStringList errors;
    const ShownWindow w = startedWith(QFile::encodeName(current), errors);
    QCOMPARE(errors, QStringList());
    QTest::keyClicks(w->Edit, QStringLiteral("edit "));
    const Document before = documentOf(w);
    const QStringList seen = how == QLatin1String("open")
        ? answering({QStringLiteral("No"), QStringLiteral("pick ") + name, QStringLiteral("OK")},
                    [&] { w->OpenItem->trigger(); })
        : answering({QStringLiteral("No"), QStringLiteral("OK")}, [&] { testsupport::dropFiles(w->Edit, {name}); });
    QVERIFY2(seen.size() == (how == QLatin1String("drop") ? 2 : 3), qPrintable(seen.join(QStringLiteral(" | "))));
    QCOMPARE(seen.last(), error);
    COMPARE_DOCUMENTS(documentOf(w), before);
    // Save still writes the document's own file.
    QCOMPARE(answering({}, [&] { w->SaveItem->trigger(); }), QStringList());
    QCOMPARE(testsupport::readBytes(current), before.text);
}

// Every byte value and long runs of NUL, at the ends too, read from the
// command line, saved under a new name, and read back through Open.
void TestBadInput::everyByteAndLongNulRuns()
{
    const std::string bytes = std::string(100000, '\0') + everyByte() + "\r\n" + std::string(1 << 20, '\0')
        + "\r\n\xCF\xF0\xE8\xE2\xE5\xF2\r\n" + everyByte() + std::string(5000, '\0');
    const QByteArray original = path("every byte.txt");
    QVERIFY(writeRaw(original, bytes));
    QStringList errors;
    const ShownWindow w = startedWith(original, errors);
    QCOMPARE(errors, QStringList());
    QVERIFY(w->Edit->Text() == bytes);
    QVERIFY(!w->Edit->Modified());
    QCOMPARE(w->StatusBar->PanelText(TMainForm::CaretPanel), QStringLiteral("1: 1"));
    w.key(Qt::Key_End, Qt::ControlModifier);
    QCOMPARE(w->StatusBar->PanelText(TMainForm::CaretPanel), QStringLiteral("4: %1").arg(everyByte().size() + 5000 + 1));

    const QString saved = DecodeFileName(path("saved.txt"));
    QCOMPARE(answering({QStringLiteral("pick ") + saved}, [&] { w->SaveAsItem->trigger(); }).size(), 1);
    QVERIFY(readRaw(path("saved.txt")) == bytes);

    // The same bytes read back are the same text: nothing changes.
    QSignalSpy changes(w->Edit, &editor::Memo::changed);
    QCOMPARE(answering({QStringLiteral("pick ") + DecodeFileName(original)}, [&] { w->OpenItem->trigger(); }).size(), 1);
    QCOMPARE(changes.count(), 0);
    QCOMPARE(EncodeFileName(w->FileName), original);
    QVERIFY(readRaw(original) == bytes);
}

// Opens, shows the caret's place at both ends, and saves back byte for
// byte. How long it takes is measured by bench_editor.
void TestBadInput::tenMegabyteLine()
{
    std::string line;
    line.reserve(10 << 20);
    while (line.size() < (10 << 20))
        line += everyByte();
    line.resize(10 << 20);
    const QByteArray original = path("line.txt");
    QVERIFY(writeRaw(original, line));
    QStringList errors;
    const ShownWindow w = startedWith(original, errors);
    QCOMPARE(errors, QStringList());
    QCOMPARE(w->Edit->Text().size(), line.size());
    QVERIFY(w->Edit->Text() == line);
    w.key(Qt::Key_End, Qt::ControlModifier);
    QCOMPARE(w->StatusBar->PanelText(TMainForm::CaretPanel), QStringLiteral("1: %1").arg(line.size() + 1));
    QCOMPARE(w->Edit->SelStart(), int(line.size()));
    w.key(Qt::Key_Home);
    QCOMPARE(w->StatusBar->PanelText(TMainForm::CaretPanel), QStringLiteral("1: 1"));

    const QString saved = DecodeFileName(path("saved.txt"));
    QCOMPARE(answering({QStringLiteral("pick ") + saved}, [&] { w->SaveAsItem->trigger(); }).size(), 1);
    QVERIFY(readRaw(path("saved.txt")) == line);
    QVERIFY(!w->Edit->Modified());
}

// ---- writing --------------------------------------------------------------------------

void TestBadInput::saveKeepsPermissionsAndLinks_data()
{
    QTest::addColumn<QByteArray>("name");
    QTest::newRow("UTF-8 name") << QByteArray("notes.txt");
    QTest::newRow("Windows-1251 name") << QByteArray("\xE7\xE0\xEC\xE5\xF2\xEA\xE8.txt"); // заметки
}

// A save replaces the file's text, not what the file is: its permissions
// stay, and a link stays a link to the file that gets the text.
void TestBadInput::saveKeepsPermissionsAndLinks()
{
    QFETCH(QByteArray, name);
    const QByteArray file = path(name);
    const QByteArray link = path("link to " + name);
    QVERIFY(writeRaw(file, "old"));
    QCOMPARE(::chmod(file.constData(), 0640), 0);
    QCOMPARE(::symlink(name.constData(), link.constData()), 0);

    for (const QByteArray& opened : {file, link}) {
        QStringList errors;
        const ShownWindow w = startedWith(opened, errors);
        QCOMPARE(errors, QStringList());
        QTest::keyClicks(w->Edit, QStringLiteral("new "));
        QCOMPARE(answering({}, [&] { w->SaveItem->trigger(); }), QStringList());
        QCOMPARE(readRaw(file), w->Edit->Text());
        struct stat st {};
        QCOMPARE(::stat(file.constData(), &st), 0);
        QCOMPARE(st.st_mode & 07777, mode_t(0640));
        QCOMPARE(::lstat(link.constData(), &st), 0);
        QVERIFY(S_ISLNK(st.st_mode));
        QCOMPARE(namesIn(folder), (QList<QByteArray>{"link to " + name, name}));
    }
}

void TestBadInput::saveIntoAVanishedFolder_data()
{
    QTest::addColumn<QByteArray>("name");
    QTest::newRow("UTF-8 name") << QByteArray("notes.txt");
    QTest::newRow("Windows-1251 name") << QByteArray("\xE7\xE0\xEC\xE5\xF2\xEA\xE8.txt"); // заметки
}

void TestBadInput::saveIntoAVanishedFolder()
{
    QFETCH(QByteArray, name);
    const QByteArray where = path("gone");
    const QByteArray file = where + '/' + name;
    QCOMPARE(::mkdir(where.constData(), 0755), 0);
    QVERIFY(writeRaw(file, "old"));
    QStringList errors;
    const ShownWindow w = startedWith(file, errors);
    QCOMPARE(errors, QStringList());
    QTest::keyClicks(w->Edit, QStringLiteral("new "));
    const Document before = documentOf(w);
    QCOMPARE(::unlink(file.constData()), 0);
    QCOMPARE(::rmdir(where.constData()), 0);

    QCOMPARE(answering({QStringLiteral("OK")}, [&] { w.key(Qt::Key_S, Qt::ControlModifier); }),
             QStringList{withNames(QStringLiteral("Cannot create file %1\n%2: No such file or directory."),
                                   DecodeFileName(file))});
    COMPARE_DOCUMENTS(documentOf(w), before);
    QCOMPARE(namesIn(folder), QList<QByteArray>());

    // Saved elsewhere, nothing is lost.
    const QString elsewhere = DecodeFileName(path("elsewhere.txt"));
    QCOMPARE(answering({QStringLiteral("pick ") + elsewhere}, [&] { w->SaveAsItem->trigger(); }).size(), 1);
    QCOMPARE(readRaw(path("elsewhere.txt")), before.text);
    QVERIFY(!w->Edit->Modified());
}

void TestBadInput::saveOntoAFullFileSystem_data()
{
    QTest::addColumn<bool>("blocks"); // else no room for another file
    QTest::addColumn<QByteArray>("name");
    QTest::addColumn<QString>("message"); // %1: the file's name
    const QByteArray utf8("notes.txt");
    const QByteArray win1251("\xE7\xE0\xEC\xE5\xF2\xEA\xE8.txt");
    const QString writeError = QStringLiteral("Stream write error\n%2: No space left on device.");
    const QString createError = QStringLiteral("Cannot create file %1\n%2: No space left on device.");
    QTest::newRow("no room for the text, UTF-8 name") << true << utf8 << writeError;
    QTest::newRow("no room for the text, Windows-1251 name") << true << win1251 << writeError;
    QTest::newRow("no room for a new file, UTF-8 name") << false << utf8 << createError;
    QTest::newRow("no room for a new file, Windows-1251 name") << false << win1251 << createError;
}

// A real full file system, not a size limit of the process: the old file
// stays whole, no partly written file is left, and once there is room the
// same Save succeeds.
void TestBadInput::saveOntoAFullFileSystem()
{
    QFETCH(bool, blocks);
    QFETCH(QByteArray, name);
    QFETCH(QString, message);
    const QByteArray where = path("small");
    ::mkdir(where.constData(), 0755);
    const SmallFileSystem small(where, "size=512k,nr_inodes=32");
    if (!small.mounted())
        QSKIP(qPrintable(QStringLiteral("Cannot mount a small file system here (%1); the process file size "
                                        "limit in test_files stands for a full disk.").arg(small.error())));
    const QByteArray file = where + '/' + name;
    const std::string old(64 * 1024, 'o');
    QVERIFY(writeRaw(file, old));
    QStringList errors;
    const ShownWindow w = startedWith(file, errors);
    QCOMPARE(errors, QStringList());
    w.key(Qt::Key_End, Qt::ControlModifier);
    QTest::keyClicks(w->Edit, QStringLiteral(" and more"));
    const Document before = documentOf(w);
    const QList<QByteArray> fillers = fill(where, blocks);
    QVERIFY(!fillers.isEmpty());
    const QList<QByteArray> present = namesIn(where);

    QCOMPARE(answering({QStringLiteral("OK")}, [&] { w.key(Qt::Key_S, Qt::ControlModifier); }),
             QStringList{withNames(message, DecodeFileName(file))});
    COMPARE_DOCUMENTS(documentOf(w), before);
    QVERIFY(readRaw(file) == old);
    QCOMPARE(namesIn(where), present);

    for (const QByteArray& filler : fillers)
        QCOMPARE(::unlink(filler.constData()), 0);
    QCOMPARE(answering({}, [&] { w.key(Qt::Key_S, Qt::ControlModifier); }), QStringList());
    QVERIFY(readRaw(file) == before.text);
    QCOMPARE(namesIn(where), QList<QByteArray>{name});
    QVERIFY(!w->Edit->Modified());
}

QTEST_MAIN(TestBadInput)
#include "test_bad_input.moc"
