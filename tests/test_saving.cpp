// Saving keeps what a file is: its owner, group, permissions, extended
// attributes, ACL, inode where it must, and every other name it has; and a
// save that fails leaves the old bytes whole and says why. Run through the
// real window, as root, with the saves of an ordinary user made by this
// program run again as nobody.

#include "MainUnit.h"
#include "RawFiles.h"
#include "TestSupport.h"
#include "WindowSupport.h"
#include "editor/Memo.h"
#include "files/FileNames.h"
#include "platform/Application.h"

#include <QApplication>
#include <QProcess>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QTest>
#include <QTextStream>

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include <dirent.h>
#include <fcntl.h>
#include <grp.h>
#include <pwd.h>
#include <sys/mount.h>
#include <sys/stat.h>
#include <sys/xattr.h>
#include <unistd.h>

using files::DecodeFileName;
using testsupport::answering;

namespace {

using rawfiles::SmallFileSystem;
using rawfiles::writeRaw;
using rawfiles::readRaw;
using rawfiles::namesIn;

// What the parent tells the copy of this program that saves as nobody.
const char kChildFile[] = "TALVEX_SAVE_AS_NOBODY";
const char kChildTyped[] = "TALVEX_SAVE_TYPED";
const char kChildGroup[] = "TALVEX_SAVE_EXTRA_GROUP";
const QChar kSeparator(0x1e);

const char kAttribute[] = "user.talvex.note";

struct stat statOf(const QByteArray& path)
{
    struct stat st {};
    if (::stat(path.constData(), &st) != 0)
        st.st_ino = 0;
    return st;
}

QByteArray linkText(const QByteArray& path)
{
    char buffer[4096];
    const ssize_t n = ::readlink(path.constData(), buffer, sizeof buffer);
    return n < 0 ? QByteArray() : QByteArray(buffer, int(n));
}

bool isLink(const QByteArray& path)
{
    struct stat st {};
    return ::lstat(path.constData(), &st) == 0 && S_ISLNK(st.st_mode);
}

QByteArray attribute(const QByteArray& path)
{
    char buffer[256];
    const ssize_t n = ::getxattr(path.constData(), kAttribute, buffer, sizeof buffer);
    return n < 0 ? QByteArray("<none>") : QByteArray(buffer, int(n));
}

uid_t userId(const char* name)
{
    const passwd* user = ::getpwnam(name);
    return user ? user->pw_uid : uid_t(-1);
}

gid_t groupId(const char* name)
{
    const group* found = ::getgrnam(name);
    return found ? found->gr_gid : gid_t(-1);
}

// Runs a tool; returns its output, or nothing when it is missing or fails
// (with why in `error`).
std::optional<QString> run(const QString& program, const QStringList& arguments, QString& error)
{
    if (QStandardPaths::findExecutable(program).isEmpty()) {
        error = program + QStringLiteral(" is not installed (package acl)");
        return std::nullopt;
    }
    QProcess process;
    process.start(program, arguments);
    if (!process.waitForFinished(30000) || process.exitStatus() != QProcess::NormalExit || process.exitCode() != 0) {
        error = program + QStringLiteral(" failed: ") + QString::fromLocal8Bit(process.readAllStandardError()).trimmed();
        return std::nullopt;
    }
    return QString::fromLocal8Bit(process.readAllStandardOutput());
}

QString accessControlList(const QByteArray& path)
{
    QString error;
    return run(QStringLiteral("getfacl"), {QStringLiteral("--omit-header"), QFile::decodeName(path)}, error)
        .value_or(error);
}

// Takes all free room of the file system with one file grown until it is full.
bool fillUp(const QByteArray& name)
{
    const int fd = ::open(name.constData(), O_WRONLY | O_CREAT | O_CLOEXEC, 0644);
    if (fd < 0)
        return false;
    const std::string chunk(4096, 'f');
    while (::write(fd, chunk.data(), chunk.size()) > 0) {
    }
    const bool full = errno == ENOSPC;
    ::close(fd);
    return full;
}

// ---- saving as nobody ----------------------------------------------------------

// What the window run as nobody did: whether the document ended up saved,
// the message boxes it showed, or why it could not run at all.
struct SaveByNobody {
    QString failure;
    bool saved = false;
    QStringList seen;
};

// Runs this program again, as nobody (in one more group when given), to
// open the file in the window, type the text and Save.
SaveByNobody saveAsNobody(const QByteArray& file, const QString& typed, gid_t extraGroup)
{
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    environment.insert(QLatin1String(kChildFile), QFile::decodeName(file));
    environment.insert(QLatin1String(kChildTyped), typed);
    environment.insert(QLatin1String(kChildGroup), extraGroup == gid_t(-1) ? QString() : QString::number(extraGroup));
    environment.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("offscreen"));
    QProcess child;
    child.setProcessEnvironment(environment);
    child.start(QCoreApplication::applicationFilePath(), {});
    SaveByNobody result;
    if (!child.waitForFinished(120000) || child.exitStatus() != QProcess::NormalExit || child.exitCode() != 0) {
        result.failure = QStringLiteral("the save as nobody ended with %1: %2")
                             .arg(child.exitCode())
                             .arg(QString::fromLocal8Bit(child.readAllStandardError()));
        return result;
    }
    QStringList parts = QString::fromUtf8(child.readAllStandardOutput()).split(kSeparator);
    result.saved = parts.takeFirst() == QLatin1String("saved");
    result.seen = parts;
    return result;
}

// The other side: drops to nobody before anything else runs, then opens,
// types and saves in the real window and reports.
int saveInChild()
{
    const passwd* nobody = ::getpwnam("nobody");
    std::vector<gid_t> groups;
    const QByteArray extra = qgetenv(kChildGroup);
    if (!extra.isEmpty())
        groups.push_back(gid_t(extra.toUInt()));
    if (!nobody || ::setgroups(groups.size(), groups.data()) != 0 || ::setgid(nobody->pw_gid) != 0
        || ::setuid(nobody->pw_uid) != 0) {
        std::perror("cannot become nobody");
        return 2;
    }
    // nobody keeps recovery journals in a state folder of its own.
    const QTemporaryDir state;
    qputenv("XDG_STATE_HOME", state.path().toLocal8Bit());
    int argc = 1;
    char program[] = "test_saving";
    char* argv[] = {program, nullptr};
    QApplication application(argc, argv);
    std::unique_ptr<TMainForm> form;
    const QStringList opening = answering({QStringLiteral("OK")}, [&] {
        form = std::make_unique<TMainForm>(QStringList{DecodeFileName(qgetenv(kChildFile))});
    });
    if (!opening.isEmpty()) {
        std::fprintf(stderr, "opening the file showed: %s\n", qPrintable(opening.join(QLatin1String(" | "))));
        return 3;
    }
    form->show();
    if (!QTest::qWaitForWindowExposed(form.get()))
        return 4;
    form->EnglishItem->trigger(); // the keys type Latin letters
    QTest::keyClicks(form->Edit, QString::fromUtf8(qgetenv(kChildTyped)));
    const QStringList seen = answering({QStringLiteral("OK")}, [&] { form->SaveItem->trigger(); });
    QTextStream(stdout) << (form->Edit->Modified() ? "modified" : "saved") << kSeparator << seen.join(kSeparator);
    return 0;
}

} // namespace

class TestSaving : public QObject {
    Q_OBJECT
    QTemporaryDir dir;
    int serial = 0;
    QByteArray folder; // a fresh one for each test

private slots:
    void initTestCase();
    void init();

    void saveKeepsTheFile_data();
    void saveKeepsTheFile();
    void newFiles_data();
    void newFiles();
};

void TestSaving::initTestCase()
{
    if (::geteuid() != 0)
        QSKIP("Needs root: the cases hand files to other users and save as nobody.");
    QVERIFY(dir.isValid());
    // nobody has to reach the folders inside.
    QCOMPARE(::chmod(QFile::encodeName(dir.path()).constData(), 0755), 0);
    QVERIFY(userId("nobody") != uid_t(-1));
    platform::Application::SetTitle(QStringLiteral("Talvex"));
}

void TestSaving::init()
{
    folder = QFile::encodeName(dir.path()) + '/' + QByteArray::number(++serial);
    QCOMPARE(::mkdir(folder.constData(), 0755), 0);
}

void TestSaving::saveKeepsTheFile_data()
{
    QTest::addColumn<QString>("place");    // the file's folder: plain, read-only, sticky, setgid adm, small
    QTest::addColumn<QString>("owner");    // user:group
    QTest::addColumn<int>("mode");
    QTest::addColumn<QString>("names");    // file, hard link, symlink, chain of symlinks
    QTest::addColumn<QString>("extra");    // user xattr, acl
    QTest::addColumn<QString>("saver");    // root, nobody, nobody in adm
    QTest::addColumn<QString>("obstacle"); // full file system, file size limit
    QTest::addColumn<bool>("inPlace");     // else replaced by a new file
    QTest::addColumn<QString>("error");    // empty when the save succeeds; %1: the name opened

    const QString root = QStringLiteral("root");
    const QString nobody = QStringLiteral("nobody");
    const QString file = QStringLiteral("file");
    const QString plain = QStringLiteral("plain");
    const QString rootOwned = QStringLiteral("root:root");
    const QString none;
    QTest::newRow("mode 0600") << plain << rootOwned << 0600 << file << none << root << none << false << none;
    QTest::newRow("mode 0640") << plain << rootOwned << 0640 << file << none << root << none << false << none;
    QTest::newRow("mode 0755") << plain << rootOwned << 0755 << file << none << root << none << false << none;
    QTest::newRow("another user's file") << plain << QStringLiteral("nobody:nogroup") << 0644 << file << none << root
                                         << none << false << none;
    QTest::newRow("group-shared folder, saved by a member")
        << QStringLiteral("setgid adm") << QStringLiteral("root:adm") << 0664 << file << none
        << QStringLiteral("nobody in adm") << none << true << none;
    QTest::newRow("hard link") << plain << rootOwned << 0644 << QStringLiteral("hard link") << none << root << none
                               << true << none;
    QTest::newRow("symlink") << plain << rootOwned << 0640 << QStringLiteral("symlink") << none << root << none
                             << false << none;
    QTest::newRow("chain of two symlinks") << plain << rootOwned << 0640 << QStringLiteral("chain of symlinks")
                                           << none << root << none << false << none;
    QTest::newRow("user extended attribute") << plain << rootOwned << 0644 << file << QStringLiteral("user xattr")
                                             << root << none << false << none;
    QTest::newRow("ACL") << plain << rootOwned << 0640 << file << QStringLiteral("acl") << root << none << false
                         << none;
    QTest::newRow("read-only folder, saved by nobody") << QStringLiteral("read-only") << rootOwned << 0666 << file
                                                       << none << nobody << none << true << none;
    QTest::newRow("sticky folder, saved by nobody") << QStringLiteral("sticky") << rootOwned << 0666 << file << none
                                                    << nobody << none << true << none;
    QTest::newRow("full file system during an in-place write")
        << QStringLiteral("small") << rootOwned << 0644 << QStringLiteral("hard link") << none << root
        << QStringLiteral("full file system") << true << QStringLiteral("Stream write error\nnote.txt: No space left on device.");
    QTest::newRow("file size limit during an in-place write")
        << plain << rootOwned << 0644 << QStringLiteral("hard link") << none << root << QStringLiteral("file size limit")
        << true << QStringLiteral("Stream write error\nnote.txt: File too large.");
    QTest::newRow("read-only file in a read-only folder, saved by nobody")
        << QStringLiteral("read-only") << rootOwned << 0644 << file << none << nobody << none << true
        << QStringLiteral("Cannot create file %1\nnote.txt: Permission denied.");
}

void TestSaving::saveKeepsTheFile()
{
    QFETCH(QString, place);
    QFETCH(QString, owner);
    QFETCH(int, mode);
    QFETCH(QString, names);
    QFETCH(QString, extra);
    QFETCH(QString, saver);
    QFETCH(QString, obstacle);
    QFETCH(bool, inPlace);
    QFETCH(QString, error);

    const QByteArray work = folder + "/work";
    QCOMPARE(::mkdir(work.constData(), 0755), 0);
    std::unique_ptr<SmallFileSystem> small;
    if (place == QLatin1String("small")) {
        small = std::make_unique<SmallFileSystem>(work, "size=256k,mode=0755");
        if (!small->mounted())
            QSKIP(qPrintable(QStringLiteral("Cannot mount a small file system here (%1).").arg(small->error())));
    }
    const uid_t uid = userId(qPrintable(owner.section(QLatin1Char(':'), 0, 0)));
    const gid_t gid = groupId(qPrintable(owner.section(QLatin1Char(':'), 1, 1)));
    const gid_t adm = groupId("adm");
    const bool needsAdm = place.contains(QLatin1String("adm")) || owner.contains(QLatin1String("adm"))
        || saver.contains(QLatin1String("adm"));
    if (uid == uid_t(-1) || gid == gid_t(-1) || (needsAdm && adm == gid_t(-1)))
        QSKIP("The users and groups this case needs (nobody, nogroup, adm) are not all on this system.");

    // The file, its other names, what it carries.
    const QByteArray file = work + "/note.txt";
    const std::string old = obstacle.isEmpty() ? std::string("old text\r\nsecond line\r\n") : std::string(64 * 1024, 'o');
    QVERIFY(writeRaw(file, old));
    QCOMPARE(::chown(file.constData(), uid, gid), 0);
    QCOMPARE(::chmod(file.constData(), mode_t(mode)), 0);
    QByteArray opened = file;
    QByteArray other; // the file's other name, if any
    QList<QByteArray> links;
    if (names == QLatin1String("hard link")) {
        other = work + "/other name.txt";
        QCOMPARE(::link(file.constData(), other.constData()), 0);
    } else if (names == QLatin1String("symlink")) {
        opened = work + "/link.txt";
        QCOMPARE(::symlink("note.txt", opened.constData()), 0);
        links = {opened};
    } else if (names == QLatin1String("chain of symlinks")) {
        // From another folder, by full name, to a link beside the file.
        const QByteArray middle = work + "/middle.txt";
        QCOMPARE(::symlink("note.txt", middle.constData()), 0);
        opened = folder + "/link.txt";
        QCOMPARE(::symlink(middle.constData(), opened.constData()), 0);
        links = {opened, middle};
    }
    QString acl;
    if (extra == QLatin1String("user xattr")) {
        if (::setxattr(file.constData(), kAttribute, "kept", 4, 0) != 0)
            QSKIP(qPrintable(QStringLiteral("This file system refuses user extended attributes: %1")
                                 .arg(QString::fromLocal8Bit(std::strerror(errno)))));
    } else if (extra == QLatin1String("acl")) {
        QString why;
        if (!run(QStringLiteral("setfacl"), {QStringLiteral("-m"), QStringLiteral("u:nobody:r"), QFile::decodeName(file)},
                 why))
            QSKIP(qPrintable(why));
        acl = accessControlList(file);
        QVERIFY2(acl.contains(QLatin1String("user:nobody:r--")), qPrintable(acl));
    }

    // The folder as the case has it, once the file is in it.
    if (place == QLatin1String("read-only")) {
        QCOMPARE(::chmod(work.constData(), 0555), 0);
    } else if (place == QLatin1String("sticky")) {
        QCOMPARE(::chmod(work.constData(), 01777), 0);
    } else if (place == QLatin1String("setgid adm")) {
        QCOMPARE(::chown(work.constData(), 0, adm), 0);
        QCOMPARE(::chmod(work.constData(), 02775), 0);
    }

    const struct stat before = statOf(file);
    const QString typed = QStringLiteral("new ");
    const std::string saved = typed.toStdString() + old;
    const QStringList expected = error.isEmpty()
        ? QStringList()
        : QStringList{error.contains(QLatin1String("%1")) ? error.arg(DecodeFileName(opened)) : error};
    QList<QByteArray> present;
    QStringList seen;
    bool modified = true;

    std::unique_ptr<TMainForm> window;
    const auto save = [&] { seen = answering({QStringLiteral("OK")}, [&] { window->SaveItem->trigger(); }); };
    if (saver == QLatin1String("root")) {
        window = std::make_unique<TMainForm>(QStringList{DecodeFileName(opened)});
        TMainForm& form = *window;
        form.show();
        QVERIFY(QTest::qWaitForWindowExposed(&form));
        QCOMPARE(form.Edit->Text(), old);
        form.EnglishItem->trigger(); // the keys type Latin letters
        QTest::keyClicks(form.Edit, typed);
        if (obstacle == QLatin1String("full file system")) {
            QVERIFY(fillUp(work + "/filler"));
            present = namesIn(work);
            save();
        } else if (obstacle == QLatin1String("file size limit")) {
            present = namesIn(work);
            testsupport::FileSizeLimit limit(old.size());
            if (!limit.active())
                QSKIP("This system does not let a process limit the size of the files it writes.");
            save();
        } else {
            present = namesIn(work);
            save();
        }
        QCOMPARE(QString::fromLatin1(form.Edit->Text().c_str()), QString::fromLatin1(saved.c_str()));
        modified = form.Edit->Modified();
    } else {
        present = namesIn(work);
        const SaveByNobody result = saveAsNobody(
            opened, typed, saver == QLatin1String("nobody in adm") ? adm : gid_t(-1));
        QVERIFY2(result.failure.isEmpty(), qPrintable(result.failure));
        seen = result.seen;
        modified = !result.saved;
    }

    QCOMPARE(seen.join(QLatin1String(" | ")), expected.join(QLatin1String(" | ")));
    QCOMPARE(modified, !error.isEmpty());
    QVERIFY(readRaw(file) == (error.isEmpty() ? saved : old));
    const struct stat after = statOf(file);
    QCOMPARE(after.st_uid, uid);
    QCOMPARE(after.st_gid, gid);
    QCOMPARE(after.st_mode & 07777, mode_t(mode));
    if (inPlace || !error.isEmpty())
        QCOMPARE(after.st_ino, before.st_ino);
    else
        QVERIFY(after.st_ino != before.st_ino);
    // No new file left behind, no name turned into another file.
    QCOMPARE(namesIn(work), present);
    if (!other.isEmpty()) {
        QCOMPARE(statOf(other).st_ino, after.st_ino);
        QVERIFY(readRaw(other) == readRaw(file));
    }
    for (const QByteArray& link : links) {
        QVERIFY(isLink(link));
        QVERIFY(readRaw(link) == readRaw(file));
    }
    if (names == QLatin1String("chain of symlinks"))
        QCOMPARE(linkText(opened), work + "/middle.txt");
    if (extra == QLatin1String("user xattr"))
        QCOMPARE(attribute(file), QByteArray("kept"));
    if (extra == QLatin1String("acl"))
        QCOMPARE(accessControlList(file), acl);

    // Once there is room again, the same Save writes the same file, without
    // asking whether it changed on disk: the failed write left it as it was.
    if (window && !error.isEmpty()) {
        ::unlink((work + "/filler").constData());
        save();
        QCOMPARE(seen, QStringList());
        QVERIFY(readRaw(file) == saved);
        QVERIFY(readRaw(other) == saved);
        QCOMPARE(statOf(file).st_ino, before.st_ino);
        QVERIFY(!window->Edit->Modified());
    }
}

void TestSaving::newFiles_data()
{
    QTest::addColumn<int>("umask");
    QTest::addColumn<QByteArray>("name");   // what is saved to, in the test's folder
    QTest::addColumn<QByteArray>("created"); // the file that appears
    QTest::addColumn<int>("mode");
    QTest::addColumn<bool>("setgidFolder"); // the folder's group is adm, passed on to new files
    QTest::addColumn<int>("lines");          // of the text saved

    QTest::newRow("umask 022") << 022 << QByteArray("new.txt") << QByteArray("new.txt") << 0644 << false << 1;
    QTest::newRow("umask 077") << 077 << QByteArray("new.txt") << QByteArray("new.txt") << 0600 << false << 1;
    QTest::newRow("umask 002") << 002 << QByteArray("new.txt") << QByteArray("new.txt") << 0664 << false << 1;
    QTest::newRow("link to a file not there yet") << 022 << QByteArray("link.txt") << QByteArray("made.txt") << 0644
                                                  << false << 1;
    QTest::newRow("setgid folder") << 022 << QByteArray("new.txt") << QByteArray("new.txt") << 0644 << true << 1;
    // Megabytes go to the disk past the page cache, the last part block the
    // usual way: the file is the same.
    QTest::newRow("a long text, umask 077") << 077 << QByteArray("new.txt") << QByteArray("new.txt") << 0600 << false
                                            << 500001;
}

void TestSaving::newFiles()
{
    QFETCH(int, umask);
    QFETCH(QByteArray, name);
    QFETCH(QByteArray, created);
    QFETCH(int, mode);
    QFETCH(bool, setgidFolder);
    QFETCH(int, lines);
    const gid_t adm = groupId("adm");
    if (setgidFolder) {
        if (adm == gid_t(-1))
            QSKIP("There is no group adm here.");
        QCOMPARE(::chown(folder.constData(), 0, adm), 0);
        QCOMPARE(::chmod(folder.constData(), 02775), 0);
    }
    if (name != created)
        QCOMPARE(::symlink(created.constData(), (folder + '/' + name).constData()), 0);
    std::string text;
    for (int line = 0; line < lines; ++line)
        text += "\xCD\xEE\xE2\xFB\xE9 \xF4\xE0\xE9\xEB " + std::to_string(line) + "\r\n"; // Новый файл

    editor::Memo memo;
    memo.SetText(text);
    const mode_t previous = ::umask(mode_t(umask));
    memo.Lines().SaveToFile(DecodeFileName(folder + '/' + name));
    ::umask(previous);

    const QByteArray file = folder + '/' + created;
    QVERIFY(readRaw(file) == text);
    const struct stat st = statOf(file);
    QCOMPARE(st.st_mode & 07777, mode_t(mode));
    QCOMPARE(st.st_uid, ::geteuid());
    QCOMPARE(st.st_gid, setgidFolder ? adm : ::getegid());
    QList<QByteArray> expected{created};
    if (name != created) {
        expected.append(name);
        QVERIFY(isLink(folder + '/' + name));
    }
    std::sort(expected.begin(), expected.end());
    QCOMPARE(namesIn(folder), expected);
}

int main(int argc, char* argv[])
{
    if (qEnvironmentVariableIsSet(kChildFile))
        return saveInChild();
    QApplication application(argc, argv);
    // The toolkit's own file dialogs, which the tests can drive.
    QCoreApplication::setAttribute(Qt::AA_DontUseNativeDialogs);
    TestSaving test;
    return QTest::qExec(&test, argc, argv);
}

#include "test_saving.moc"
