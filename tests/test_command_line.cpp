// The command line: "--help", and "--" before file names that look like the
// toolkit's options. The split is checked in the window as the program
// entry builds it, and the built program is run to see which file it opens.

#include "MainUnit.h"
#include "RawFiles.h"
#include "TestSupport.h"
#include "Unprivileged.h"
#include "editor/Memo.h"
#include "files/FileNames.h"

#include <QDeadlineTimer>
#include <QDir>
#include <QProcess>
#include <QScopeGuard>
#include <QTemporaryDir>
#include <QTest>

#include <string>
#include <vector>

#include <fcntl.h>
#include <poll.h>
#include <sys/stat.h>
#include <sys/inotify.h>
#include <unistd.h>

namespace {

using rawfiles::writeRaw;

// A command line in bytes, as the program receives it, with its own copy
// of every argument.
class Argv {
public:
    explicit Argv(const QList<QByteArray>& arguments) : bytes{"talvex"}
    {
        bytes.append(arguments);
        for (QByteArray& argument : bytes)
            pointers.push_back(argument.data());
        pointers.push_back(nullptr);
    }
    int argc() const { return int(bytes.size()); }
    char** argv() { return pointers.data(); }

private:
    QList<QByteArray> bytes;
    std::vector<char*> pointers;
};

QStringList afterName(int argc, char** argv)
{
    QStringList arguments;
    for (int i = 1; i < argc; ++i)
        arguments.append(QString::fromUtf8(argv[i]));
    return arguments;
}

QList<QByteArray> bytesOf(const QStringList& arguments)
{
    QList<QByteArray> bytes;
    for (const QString& argument : arguments)
        bytes.append(argument.toUtf8());
    return bytes;
}

// Files whose names the toolkit would read as options, and one it would not.
const char* const kFiles[] = {"-reverse", "-style", "--help", "plain.txt"};

std::string contentOf(const QString& name)
{
    return "the file " + name.toStdString() + "\r\n";
}

// Reports the files read in a folder, as the kernel sees them: what the
// program did, with nothing added to the program for the test.
class ReadWatch {
public:
    explicit ReadWatch(const QString& folder)
        : fd(::inotify_init1(IN_NONBLOCK | IN_CLOEXEC))
    {
        if (fd >= 0 && ::inotify_add_watch(fd, QFile::encodeName(folder).constData(), IN_CLOSE_NOWRITE) < 0) {
            ::close(fd);
            fd = -1;
        }
    }
    ~ReadWatch()
    {
        if (fd >= 0)
            ::close(fd);
    }
    bool isValid() const { return fd >= 0; }

    // The first file in the folder opened for reading and closed again, or
    // "" when none is before the deadline or the process ends.
    QString firstRead(const QProcess& process, QDeadlineTimer deadline)
    {
        while (!deadline.hasExpired() && process.state() == QProcess::Running) {
            pollfd ready{fd, POLLIN, 0};
            if (::poll(&ready, 1, 50) <= 0)
                continue;
            alignas(inotify_event) char buffer[4096];
            const ssize_t n = ::read(fd, buffer, sizeof buffer);
            for (ssize_t at = 0; at < n;) {
                const auto* event = reinterpret_cast<const inotify_event*>(buffer + at);
                if (event->len > 0 && !(event->mask & IN_ISDIR))
                    return QFile::decodeName(event->name);
                at += ssize_t(sizeof(inotify_event) + event->len);
            }
        }
        return QString();
    }

private:
    int fd;
};

} // namespace

class TestCommandLine : public QObject {
    Q_OBJECT
    QTemporaryDir dir;
    QString folder;  // the files named on the command line
    QString program; // the built program, where the runs may reach it

private slots:
    void initTestCase();
    void helpAnswersWithoutAWindow();
    void helpFollowsTheLocale_data();
    void helpFollowsTheLocale();
    void splitsWhereOptionsEnd_data();
    void splitsWhereOptionsEnd();
    void theWindowOpensTheFileAfterOptions_data();
    void theWindowOpensTheFileAfterOptions();
    void theProgramOpensTheNamedFile_data();
    void theProgramOpensTheNamedFile();
};

void TestCommandLine::initTestCase()
{
    QVERIFY(dir.isValid());
    folder = dir.filePath(QStringLiteral("files"));
    QVERIFY(QDir().mkpath(folder));
    for (const char* file : kFiles)
        QVERIFY(testsupport::writeBytes(folder + QLatin1Char('/') + QLatin1String(file), contentOf(QLatin1String(file))));
    program = QStringLiteral(TALVEX_PROGRAM);
    if (unprivileged::runningAsRoot()) {
        // The runs drop to nobody, who may not enter the build tree.
        QCOMPARE(::chmod(QFile::encodeName(dir.path()).constData(), 0711), 0);
        program = dir.filePath(QStringLiteral("talvex"));
        QVERIFY(QFile::copy(QStringLiteral(TALVEX_PROGRAM), program));
    }
}

// No display at all: the answer comes before any window system is needed.
void TestCommandLine::helpAnswersWithoutAWindow()
{
    QProcess talvex;
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    environment.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("xcb"));
    environment.remove(QStringLiteral("DISPLAY"));
    environment.remove(QStringLiteral("WAYLAND_DISPLAY"));
    talvex.setProcessEnvironment(environment);
    talvex.start(QStringLiteral(TALVEX_PROGRAM), {QStringLiteral("--help")});
    QVERIFY(talvex.waitForFinished(30000));
    const QString out = QString::fromUtf8(talvex.readAllStandardOutput());
    const QString err = QString::fromUtf8(talvex.readAllStandardError());
    QCOMPARE(talvex.exitStatus(), QProcess::NormalExit);
    QCOMPARE(talvex.exitCode(), 0);
    QCOMPARE(err, QString());
    QVERIFY2(out.startsWith(QLatin1String("Usage: talvex [FILE]\n")), qPrintable(out));
    QVERIFY2(out.contains(QLatin1String("-- FILE")), qPrintable(out));
    QVERIFY2(out.contains(QLatin1String("--version")), qPrintable(out));
    QVERIFY(out.endsWith(QLatin1Char('\n')));
    // Every encoding a file is opened in, not Windows-1251 alone.
    QVERIFY2(out.contains(QLatin1String("Opens FILE in the Talvex editor;")), qPrintable(out));
    QVERIFY2(!out.contains(QLatin1String("a Windows-1251 text")), qPrintable(out));
}

// The help speaks Russian where the environment asks for Russian messages,
// English everywhere else; LC_ALL overrides, as for every program.
void TestCommandLine::helpFollowsTheLocale_data()
{
    QTest::addColumn<QStringList>("settings"); // NAME=value
    QTest::addColumn<QString>("firstLine");
    const QString russian = QStringLiteral("Использование: talvex [ФАЙЛ]");
    const QString english = QStringLiteral("Usage: talvex [FILE]");
    QTest::newRow("LANG ru") << QStringList{QStringLiteral("LANG=ru_RU.UTF-8")} << russian;
    QTest::newRow("LC_MESSAGES ru") << QStringList{QStringLiteral("LANG=C.UTF-8"), QStringLiteral("LC_MESSAGES=ru_RU.UTF-8")}
                                    << russian;
    QTest::newRow("LANG de") << QStringList{QStringLiteral("LANG=de_DE.UTF-8")} << english;
    QTest::newRow("LANG en") << QStringList{QStringLiteral("LANG=en_US.UTF-8")} << english;
    QTest::newRow("LC_ALL C over LANG ru") << QStringList{QStringLiteral("LANG=ru_RU.UTF-8"), QStringLiteral("LC_ALL=C.UTF-8")}
                                           << english;
    QTest::newRow("none") << QStringList() << english;
}

void TestCommandLine::helpFollowsTheLocale()
{
    QFETCH(QStringList, settings);
    QFETCH(QString, firstLine);
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    for (const char* name : {"LANGUAGE", "LC_ALL", "LC_MESSAGES", "LANG"})
        environment.remove(QString::fromLatin1(name));
    for (const QString& setting : settings)
        environment.insert(setting.section(QLatin1Char('='), 0, 0), setting.section(QLatin1Char('='), 1));
    QProcess talvex;
    talvex.setProcessEnvironment(environment);
    talvex.start(QStringLiteral(TALVEX_PROGRAM), {QStringLiteral("--help")});
    QVERIFY(talvex.waitForFinished(30000));
    QCOMPARE(talvex.exitCode(), 0);
    const QString out = QString::fromUtf8(talvex.readAllStandardOutput());
    QCOMPARE(out.section(QLatin1Char('\n'), 0, 0), firstLine);
    QVERIFY2(out.contains(QLatin1String("--version")), qPrintable(out));
    QVERIFY(out.endsWith(QLatin1Char('\n')));
    // In either language it names every encoding it opens, BOM or not.
    const QString flat = out.simplified();
    for (const char* encoding : {"Windows-1251", "UTF-8", "BOM", "KOI8-R", "DOS 866", "ISO-8859-5", "Mac"})
        QVERIFY2(flat.contains(QLatin1String(encoding)), qPrintable(QStringLiteral("%1 is not named in:\n%2").arg(QLatin1String(encoding), out)));
    QVERIFY2(!flat.contains(QLatin1String("a Windows-1251 text")) && !flat.contains(QStringLiteral("текст в Windows-1251,")),
             qPrintable(out));
}

void TestCommandLine::splitsWhereOptionsEnd_data()
{
    QTest::addColumn<QStringList>("arguments");
    QTest::addColumn<QStringList>("toolkit"); // what the toolkit sees after the program's name
    QTest::addColumn<QStringList>("files");   // before the toolkit takes its options

    const QString dashes = QStringLiteral("--");
    QTest::newRow("nothing") << QStringList() << QStringList() << QStringList();
    QTest::newRow("a file") << QStringList{QStringLiteral("a.txt")} << QStringList{QStringLiteral("a.txt")}
                            << QStringList{QStringLiteral("a.txt")};
    QTest::newRow("option and file without --")
        << QStringList{QStringLiteral("-reverse"), QStringLiteral("a.txt")}
        << QStringList{QStringLiteral("-reverse"), QStringLiteral("a.txt")}
        << QStringList{QStringLiteral("-reverse"), QStringLiteral("a.txt")};
    QTest::newRow("-- then -reverse") << QStringList{dashes, QStringLiteral("-reverse")} << QStringList()
                                      << QStringList{QStringLiteral("-reverse")};
    QTest::newRow("options, --, -style")
        << QStringList{QStringLiteral("-style"), QStringLiteral("Fusion"), dashes, QStringLiteral("-style")}
        << QStringList{QStringLiteral("-style"), QStringLiteral("Fusion")} << QStringList{QStringLiteral("-style")};
    QTest::newRow("-- alone") << QStringList{dashes} << QStringList() << QStringList();
    QTest::newRow("a second -- is a file")
        << QStringList{dashes, dashes, QStringLiteral("a.txt")} << QStringList()
        << QStringList{dashes, QStringLiteral("a.txt")};
    QTest::newRow("--help after --") << QStringList{dashes, QStringLiteral("--help")} << QStringList()
                                     << QStringList{QStringLiteral("--help")};
}

void TestCommandLine::splitsWhereOptionsEnd()
{
    QFETCH(QStringList, arguments);
    QFETCH(QStringList, toolkit);
    QFETCH(QStringList, files);
    Argv given(bytesOf(arguments));
    files::CommandLine commandLine(given.argc(), given.argv());
    QCOMPARE(QString::fromUtf8(commandLine.ToolkitArgv()[0]), QStringLiteral("talvex"));
    QCOMPARE(afterName(commandLine.ToolkitArgc(), commandLine.ToolkitArgv()), toolkit);
    QCOMPARE(commandLine.ToolkitArgv()[commandLine.ToolkitArgc()], nullptr);
    QCOMPARE(commandLine.Files(), files);
}

// A name after "--" keeps its bytes, as any name from the command line does.
void TestCommandLine::theWindowOpensTheFileAfterOptions_data()
{
    QTest::addColumn<QByteArray>("name");
    for (const char* file : kFiles)
        QTest::newRow(file) << QByteArray(file);
    QTest::newRow("a name in Windows-1251") << QByteArray("-\xEF\xF0\xE8\xE2\xE5\xF2");
}

void TestCommandLine::theWindowOpensTheFileAfterOptions()
{
    QFETCH(QByteArray, name);
    const QByteArray inWindowFolder = QFile::encodeName(dir.filePath(QStringLiteral("window")));
    QVERIFY(QDir().mkpath(QFile::decodeName(inWindowFolder)));
    const std::string content = "the file " + name.toStdString() + "\r\n";
    const QByteArray path = inWindowFolder + '/' + name;
    QVERIFY(writeRaw(path, content));
    // The toolkit cannot remove a name that is not UTF-8 with the folder.
    const auto removeFile = qScopeGuard([&] { ::unlink(path.constData()); });

    // As the program entry does, up to the toolkit, started in the file's
    // folder with the bare name.
    const QString before = QDir::currentPath();
    QVERIFY(QDir::setCurrent(QFile::decodeName(inWindowFolder)));
    Argv given({"--", name});
    files::CommandLine commandLine(given.argc(), given.argv());
    QCOMPARE(commandLine.ToolkitArgc(), 1);
    TMainForm form(commandLine.Files());
    QVERIFY(QDir::setCurrent(before));

    QVERIFY(files::EncodeFileName(form.FileName).endsWith(name));
    QCOMPARE(form.windowTitle(), files::DecodeFileName(name) + QStringLiteral(" - Talvex"));
    QVERIFY(form.Edit->Text() == content);
    QVERIFY(!form.Edit->Modified());
}

// Each run opens one file: the first named. Without "--" the toolkit takes
// its options first, so "-reverse plain.txt" opens plain.txt; after "--"
// nothing is an option.
void TestCommandLine::theProgramOpensTheNamedFile_data()
{
    QTest::addColumn<QStringList>("arguments");
    QTest::addColumn<QString>("opened");

    const QString dashes = QStringLiteral("--");
    const QString plain = QStringLiteral("plain.txt");
    QTest::newRow("-- -reverse") << QStringList{dashes, QStringLiteral("-reverse")} << QStringLiteral("-reverse");
    QTest::newRow("-- -style") << QStringList{dashes, QStringLiteral("-style")} << QStringLiteral("-style");
    QTest::newRow("-- --help") << QStringList{dashes, QStringLiteral("--help")} << QStringLiteral("--help");
    QTest::newRow("-- -reverse plain.txt")
        << QStringList{dashes, QStringLiteral("-reverse"), plain} << QStringLiteral("-reverse");
    QTest::newRow("-reverse -- plain.txt") << QStringList{QStringLiteral("-reverse"), dashes, plain} << plain;
    QTest::newRow("plain.txt") << QStringList{plain} << plain;
    QTest::newRow("-reverse plain.txt") << QStringList{QStringLiteral("-reverse"), plain} << plain;
    QTest::newRow("-style Fusion plain.txt")
        << QStringList{QStringLiteral("-style"), QStringLiteral("Fusion"), plain} << plain;
}

void TestCommandLine::theProgramOpensTheNamedFile()
{
    QFETCH(QStringList, arguments);
    QFETCH(QString, opened);
    ReadWatch watch(folder);
    QVERIFY(watch.isValid());
    // The window's file dialogs look into every file of the folder they
    // list; a folder that can be entered but not listed leaves them
    // nothing, so that only a file opened by its name is read. Root lists
    // any folder: the run drops to nobody then.
    const QByteArray folderPath = QFile::encodeName(folder);
    QCOMPARE(::chmod(folderPath.constData(), 0311), 0);
    const auto listable = qScopeGuard([&] { ::chmod(folderPath.constData(), 0755); });
    QTemporaryDir home; // the toolkit's scratch folder, private to the run
    QVERIFY(home.isValid());

    QProcess talvex;
    talvex.setWorkingDirectory(folder);
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    environment.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("offscreen"));
    environment.insert(QStringLiteral("XDG_RUNTIME_DIR"), home.path());
    talvex.setProcessEnvironment(environment);
    if (unprivileged::runningAsRoot())
        QVERIFY(unprivileged::runAsNobody(talvex, home.path()));
    talvex.start(program, arguments);
    QVERIFY(talvex.waitForStarted(30000));
    const QString read = watch.firstRead(talvex, QDeadlineTimer(30000));
    // The editor stays open with the document.
    const bool running = talvex.state() == QProcess::Running;
    talvex.kill();
    talvex.waitForFinished(30000);
    const QByteArray err = talvex.readAllStandardError();
    QVERIFY2(running, err.constData());
    QVERIFY2(read == opened, qPrintable(QStringLiteral("read \"%1\"; stderr: %2").arg(read, QString::fromUtf8(err))));
}

QTEST_MAIN(TestCommandLine)
#include "test_command_line.moc"
