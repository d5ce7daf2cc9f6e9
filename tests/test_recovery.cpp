// Never losing typing: the journal the window keeps of unsaved edits, what
// is offered back at the next start, the real program killed at chosen
// points, and the notice of a file changed on disk by another program.

#include "WindowSupport.h"

#include "files/JournalFolder.h"
#include "files/JournalFormat.h"
#include "files/RecoveryJournal.h"
#include "text/cyrillic.h"

#include <QDir>
#include <QPushButton>
#include <QFile>
#include <QProcess>
#include <QSet>
#include <QTemporaryDir>
#include <QtTest>

#include <csignal>
#include <string>

#include <fcntl.h>
#include <sys/file.h>
#include <unistd.h>

using testsupport::answering;
using testsupport::ShownWindow;
namespace journal = files::journal;

namespace {

const QString kRecover = QStringLiteral("Talvex was closed without saving changes to %1 (last kept at ");

QByteArray readBytes(const QString& path)
{
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray("<unreadable>");
}

void writeBytes(const QString& path, const QByteArray& bytes)
{
    QFile f(path);
    QVERIFY(f.open(QIODevice::WriteOnly | QIODevice::Truncate));
    QCOMPARE(f.write(bytes), qint64(bytes.size()));
}

QStringList journalFiles()
{
    const QDir folder(QString::fromLocal8Bit(journal::Folder()));
    QStringList names;
    for (const QString& name : folder.entryList({QStringLiteral("*.journal")}, QDir::Files))
        names.append(folder.filePath(name));
    return names;
}

// The header a program that has gone would have written for `path` as it
// is now on disk.
journal::Header goneHeader(const QString& path, const std::string& text)
{
    journal::Header header;
    header.name = QFileInfo(path).absoluteFilePath().toStdString();
    header.host = "another-host";
    header.pid = 1;
    const files::FileIdentity identity = files::IdentityOf(path);
    header.hasBase = identity.exists;
    header.baseSize = uint64_t(identity.size);
    header.baseSeconds = identity.modified.tv_sec;
    header.baseNanoseconds = uint32_t(identity.modified.tv_nsec);
    header.baseHash = journal::HashOf(text);
    return header;
}

void leaveJournal(const QByteArray& bytes, const QString& fileName = QStringLiteral("gone.journal"))
{
    journal::MakeFolder();
    writeBytes(QString::fromLocal8Bit(journal::Folder()) + QLatin1Char('/') + fileName, bytes);
}

} // namespace

class TestRecovery : public QObject {
    Q_OBJECT

private:
    QTemporaryDir m_dir;
    QString m_state;
    QString path(const QString& name) const { return m_dir.filePath(name); }
    // The real program in a process of its own, with the test's state folder.
    void startChild(QProcess& child, const QString& file, const QStringList& steps) const;
    void waitForLine(QProcess& child, const QByteArray& line) const;
    static void kill9(QProcess& child);

private slots:
    void init();

    // The journal the window keeps.
    void typingIsKeptInTheJournal();
    void theJournalGoesWhenTheChangesAreSavedOrGivenUp_data();
    void theJournalGoesWhenTheChangesAreSavedOrGivenUp();
    void anUnfoldableFolderTurnsRecoveryOffWithOneMessage();

    // Recovery at start.
    void aLeftJournalIsOfferedAndReplayed_data();
    void aLeftJournalIsOfferedAndReplayed();
    void anUnnamedDocumentIsRecoveredAtAStartWithoutFile();
    void aChangedBaseIsNeverMixedWithTheEdits_data();
    void aChangedBaseIsNeverMixedWithTheEdits();
    void theJournalOfARunningProgramIsNeverOffered();

    // The real program killed.
    void killedAtACrashPoint_data();
    void killedAtACrashPoint();
    void aJournalCutAtEveryLengthGivesATextTheUserHad();
    void killedInTheMiddleOfALargeConversion();
    void terminatedTheJournalIsSyncedFirst();
    void twoProgramsOnOneFile();

    // The file on disk.
    void aFileChangedOnDiskIsNoticedOnActivation_data();
    void aFileChangedOnDiskIsNoticedOnActivation();
    void enterTakesTheSafeAnswer_data();
    void enterTakesTheSafeAnswer();
    void aDeletedFileIsReportedOnce();
    void nothingIsAskedWhileTheWindowStaysInactive();
};

void TestRecovery::init()
{
    QVERIFY(m_dir.isValid());
    // A fresh state folder for every case.
    static int serial = 0;
    m_state = m_dir.filePath(QStringLiteral("state%1").arg(++serial));
    QVERIFY(QDir().mkpath(m_state));
    qputenv("XDG_STATE_HOME", m_state.toLocal8Bit());
}

void TestRecovery::startChild(QProcess& child, const QString& file, const QStringList& steps) const
{
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    environment.insert(QStringLiteral("XDG_STATE_HOME"), m_state);
    environment.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("offscreen"));
    child.setProcessEnvironment(environment);
    child.setProcessChannelMode(QProcess::ForwardedErrorChannel);
    child.start(QStringLiteral(RECOVERY_CHILD), QStringList{file} + steps);
    QVERIFY2(child.waitForStarted(10000), qPrintable(child.errorString()));
}

void TestRecovery::waitForLine(QProcess& child, const QByteArray& line) const
{
    QDeadlineTimer deadline(120000);
    while (!deadline.hasExpired()) {
        if (child.canReadLine()) {
            const QByteArray got = child.readLine().trimmed();
            if (got == line)
                return;
            QFAIL(qPrintable(QStringLiteral("child said %1").arg(QString::fromLatin1(got))));
        }
        if (child.state() != QProcess::Running) {
            QFAIL("child ended early");
            return;
        }
        child.waitForReadyRead(100);
    }
    QFAIL("child never said it");
}

void TestRecovery::kill9(QProcess& child)
{
    ::kill(pid_t(child.processId()), SIGKILL);
    child.waitForFinished(30000);
}

// ---- the journal the window keeps -------------------------------------------

void TestRecovery::typingIsKeptInTheJournal()
{
    writeBytes(path(QStringLiteral("note.txt")), "hello");
    ShownWindow w({path(QStringLiteral("note.txt"))});
    QVERIFY(!w->Journal->Active()); // nothing to keep yet
    w->Edit->SetSelStart(5);
    w.type(QStringLiteral("ab"));
    w->Edit->Undo();
    w.type(QStringLiteral("c"));
    QVERIFY(w->Journal->Active());
    w->Journal->Sync();
    const journal::Contents contents = journal::Read(readBytes(w->Journal->FileName()).toStdString());
    QVERIFY(contents.valid);
    QCOMPARE(QString::fromStdString(contents.header.name), path(QStringLiteral("note.txt")));
    QCOMPARE(contents.header.pid, journal::ThisProcess());
    std::string text = "hello";
    journal::Replay(contents, text);
    QCOMPARE(QByteArray::fromStdString(text), w.text());
    QCOMPARE(w.text(), QByteArray("hello\xf6", 6)); // Russian mode: c is ц
}

void TestRecovery::theJournalGoesWhenTheChangesAreSavedOrGivenUp_data()
{
    QTest::addColumn<QString>("how");
    QTest::addColumn<QStringList>("answers");
    QTest::newRow("saved") << "save" << QStringList{};
    QTest::newRow("undone to the saved text") << "undo" << QStringList{};
    QTest::newRow("New, not saved") << "new" << QStringList{QStringLiteral("No")};
    QTest::newRow("Open, not saved") << "open" << QStringList{QStringLiteral("No"), QStringLiteral("pick ") + path(QStringLiteral("other.txt"))};
    QTest::newRow("dropped file") << "drop" << QStringList{QStringLiteral("No")};
    QTest::newRow("closed, not saved") << "close" << QStringList{QStringLiteral("No")};
}

void TestRecovery::theJournalGoesWhenTheChangesAreSavedOrGivenUp()
{
    QFETCH(QString, how);
    QFETCH(QStringList, answers);
    writeBytes(path(QStringLiteral("doc.txt")), "text");
    writeBytes(path(QStringLiteral("other.txt")), "other");
    ShownWindow w({path(QStringLiteral("doc.txt"))});
    w.type(QStringLiteral("x"));
    w->Journal->Sync();
    QCOMPARE(journalFiles().size(), 1);
    const QStringList seen = answering(answers, [&] {
        if (how == QLatin1String("save"))
            w->SaveItemClick();
        else if (how == QLatin1String("undo"))
            w->Edit->Undo();
        else if (how == QLatin1String("new"))
            w->NewItemClick();
        else if (how == QLatin1String("open"))
            w->OpenItemClick();
        else if (how == QLatin1String("drop"))
            w->WMDropFiles({path(QStringLiteral("other.txt"))});
        else
            w->close();
    });
    QCOMPARE(seen.size(), answers.size());
    w->Journal->Sync();
    QCOMPARE(journalFiles(), QStringList());
}

void TestRecovery::anUnfoldableFolderTurnsRecoveryOffWithOneMessage()
{
    writeBytes(path(QStringLiteral("in-the-way")), "a file");
    qputenv("XDG_STATE_HOME", path(QStringLiteral("in-the-way/state")).toLocal8Bit());
    ShownWindow w;
    const QStringList seen = answering({QStringLiteral("OK")}, [&] {
        w.type(QStringLiteral("ab"));
        QTest::qWait(100);
        w.type(QStringLiteral("v"));
        QTest::qWait(100);
    });
    QCOMPARE(seen.size(), 1);
    QVERIFY2(seen[0].startsWith(QLatin1String("Unsaved changes cannot be kept for recovery after a crash:\n"
                                              "Cannot create folder ")), qPrintable(seen[0]));
    QVERIFY2(seen[0].endsWith(QLatin1String("Not a directory")), qPrintable(seen[0]));
    QCOMPARE(w.text(), QByteArray("\xe0\xe1\xe2")); // editing went on
    QVERIFY(w.marked());
}

// ---- recovery at start ------------------------------------------------------

void TestRecovery::aLeftJournalIsOfferedAndReplayed_data()
{
    QTest::addColumn<QString>("answer");
    QTest::addColumn<bool>("wholeText"); // the journal holds the text whole
    QTest::newRow("Yes, edits of the file") << "Yes" << false;
    QTest::newRow("Yes, the whole text") << "Yes" << true;
    QTest::newRow("No") << "No" << false;
}

void TestRecovery::aLeftJournalIsOfferedAndReplayed()
{
    QFETCH(QString, answer);
    QFETCH(bool, wholeText);
    const QString file = path(QStringLiteral("letter.txt"));
    writeBytes(file, "Dear Sir\r\n");
    std::string kept = journal::HeaderRecord(goneHeader(file, "Dear Sir\r\n"));
    if (wholeText)
        kept += journal::TextRecord("Dear Sir\r\n");
    kept += journal::EditRecord(5, 3, "Madam") + journal::EditRecord(12, 0, "Thanks");
    leaveJournal(QByteArray::fromStdString(kept));

    std::unique_ptr<TMainForm> form;
    const QStringList seen = answering({answer}, [&] { form = std::make_unique<TMainForm>(QStringList{file}); });
    QCOMPARE(seen.size(), 1);
    QVERIFY2(seen[0].startsWith(kRecover.arg(file)), qPrintable(seen[0]));
    QVERIFY2(seen[0].endsWith(QLatin1String("). Recover them?")), qPrintable(seen[0]));
    ShownWindow w(std::move(form));
    QCOMPARE(readBytes(file), QByteArray("Dear Sir\r\n")); // nothing saved yet
    if (answer == QLatin1String("Yes")) {
        QCOMPARE(w.text(), QByteArray("Dear Madam\r\nThanks"));
        QVERIFY(w.marked());
        QCOMPARE(journalFiles().size(), 1); // this program's own now
        QVERIFY(journalFiles().first() == w->Journal->FileName());
    } else {
        QCOMPARE(w.text(), QByteArray("Dear Sir\r\n"));
        QVERIFY(w.unmarked());
        QCOMPARE(journalFiles(), QStringList());
    }
}

void TestRecovery::anUnnamedDocumentIsRecoveredAtAStartWithoutFile()
{
    journal::Header header;
    header.host = "another-host";
    header.pid = 1;
    leaveJournal(QByteArray::fromStdString(journal::HeaderRecord(header) + journal::TextRecord("draft")
                                           + journal::EditRecord(5, 0, "!")));
    // A start with a file leaves an unnamed journal alone.
    writeBytes(path(QStringLiteral("a.txt")), "a");
    QCOMPARE(answering({}, [&] { ShownWindow named({path(QStringLiteral("a.txt"))}); }), QStringList());

    std::unique_ptr<TMainForm> form;
    const QStringList seen = answering({QStringLiteral("Yes")}, [&] { form = std::make_unique<TMainForm>(); });
    QCOMPARE(seen.size(), 1);
    QVERIFY2(seen[0].startsWith(kRecover.arg(QStringLiteral("[no name]"))), qPrintable(seen[0]));
    ShownWindow w(std::move(form));
    QCOMPARE(w.text(), QByteArray("draft!"));
    QVERIFY(w.marked());
    QVERIFY(w->FileName.isEmpty());
}

void TestRecovery::aChangedBaseIsNeverMixedWithTheEdits_data()
{
    QTest::addColumn<bool>("wholeText");
    QTest::newRow("the journal holds the whole text") << true;
    QTest::newRow("the journal holds edits only") << false;
}

void TestRecovery::aChangedBaseIsNeverMixedWithTheEdits()
{
    QFETCH(bool, wholeText);
    const QString file = path(QStringLiteral("base.txt"));
    writeBytes(file, "one two");
    std::string kept = journal::HeaderRecord(goneHeader(file, "one two"));
    if (wholeText)
        kept += journal::TextRecord("one two");
    kept += journal::EditRecord(3, 0, ",");
    leaveJournal(QByteArray::fromStdString(kept));
    writeBytes(file, "ONE TWO THREE"); // another program meanwhile

    std::unique_ptr<TMainForm> form;
    const QStringList seen = answering({wholeText ? QStringLiteral("Yes") : QStringLiteral("OK")},
                                       [&] { form = std::make_unique<TMainForm>(QStringList{file}); });
    QCOMPARE(seen.size(), 1);
    ShownWindow w(std::move(form));
    if (wholeText) {
        QVERIFY2(seen[0].startsWith(kRecover.arg(file)), qPrintable(seen[0]));
        QCOMPARE(w.text(), QByteArray("one, two"));
        QVERIFY(w.marked());
    } else {
        QVERIFY2(seen[0].startsWith(QStringLiteral("The changes to %1 kept at ").arg(file)), qPrintable(seen[0]));
        QVERIFY2(seen[0].endsWith(QLatin1String("cannot be recovered: the file has been changed since. "
                                                "They are kept for later.")), qPrintable(seen[0]));
        QCOMPARE(w.text(), QByteArray("ONE TWO THREE"));
        QVERIFY(w.unmarked());
        QCOMPARE(journalFiles().size(), 1); // kept
    }
}

void TestRecovery::theJournalOfARunningProgramIsNeverOffered()
{
    const QString file = path(QStringLiteral("busy.txt"));
    writeBytes(file, "busy");
    const QByteArray kept = QByteArray::fromStdString(journal::HeaderRecord(goneHeader(file, "busy"))
                                                      + journal::EditRecord(0, 0, "very "));
    leaveJournal(kept, QStringLiteral("running.journal"));
    const QString journalFile = journalFiles().first();
    // Its program holds the lock.
    const int held = ::open(journalFile.toLocal8Bit().constData(), O_RDONLY);
    QVERIFY(held >= 0);
    QCOMPARE(::flock(held, LOCK_EX | LOCK_NB), 0);
    QCOMPARE(answering({}, [&] { ShownWindow w({file}); }), QStringList());
    QCOMPARE(readBytes(journalFile), kept); // untouched
    ::close(held);
    QCOMPARE(answering({QStringLiteral("No")}, [&] { ShownWindow w({file}); }).size(), 1);
}

// ---- the real program killed ------------------------------------------------

void TestRecovery::killedAtACrashPoint_data()
{
    QTest::addColumn<QStringList>("steps");
    QTest::addColumn<QByteArrayList>("texts"); // what the user had; the recovered text is one of them
    const QByteArrayList typed{"old text", " newold text"}; // typed at the start
    QTest::newRow("after typing and the sync") << QStringList{"type: new", "wait:2000", "say:ready", "serve"}
                                               << QByteArrayList{" newold text"};
    for (const int ms : {0, 2, 20})
        QTest::addRow("during a save, %d ms in", ms)
            << QStringList{"type: new", "sync", "say:ready", QStringLiteral("wait:%1").arg(ms), "save", "serve"}
            << typed;
}

// The program is killed with SIGKILL at the point, then started again on
// the same file: with Yes to any question, the text is one the user had,
// never a mix, and the file holds one of them too.
void TestRecovery::killedAtACrashPoint()
{
    QFETCH(QStringList, steps);
    QFETCH(QByteArrayList, texts);
    const QString file = path(QStringLiteral("crash.txt"));
    writeBytes(file, "old text");
    QProcess child;
    startChild(child, file, steps);
    waitForLine(child, "ready");
    // A save may be on its way: the kill lands somewhere in it.
    if (steps.contains(QStringLiteral("save")))
        QTest::qWait(steps.at(steps.indexOf(QStringLiteral("save")) - 1).mid(5).toInt());
    kill9(child);
    QVERIFY(texts.contains(readBytes(file)) || readBytes(file) == "old text");

    std::unique_ptr<TMainForm> form;
    const QStringList seen = answering({QStringLiteral("Yes")}, [&] { form = std::make_unique<TMainForm>(QStringList{file}); });
    ShownWindow w(std::move(form));
    QVERIFY2(texts.contains(w.text()), w.text().constData());
    QCOMPARE(w.text(), texts.last()); // here nothing may be lost: the sync came first
    QVERIFY(seen.size() <= 1);
    if (seen.isEmpty()) // no journal left: the save was done
        QCOMPARE(readBytes(file), texts.last());
}

void TestRecovery::aJournalCutAtEveryLengthGivesATextTheUserHad()
{
    const QString file = path(QStringLiteral("cut.txt"));
    writeBytes(file, "base");
    QProcess child;
    startChild(child, file, {"type:a", "sync", "type:b", "sync", "type:c", "sync", "say:ready", "serve"});
    waitForLine(child, "ready");
    kill9(child);
    QCOMPARE(journalFiles().size(), 1);
    const QString journalFile = journalFiles().first();
    const QByteArray whole = readBytes(journalFile);
    const QByteArrayList had{"base", "abase", "abbase", "abcbase"};
    QSet<QByteArray> recovered;
    for (int length = 0; length <= whole.size(); ++length) {
        writeBytes(journalFile, whole.left(length));
        std::unique_ptr<TMainForm> form;
        const QStringList seen = answering({QStringLiteral("No")}, [&] { form = std::make_unique<TMainForm>(QStringList{file}); });
        QVERIFY(seen.size() <= 1);
        // Recovering a journal with Yes replays it; No shows the file. The
        // replay itself is what the journal leads to:
        writeBytes(journalFile, whole.left(length));
        std::string text = "base";
        journal::Replay(journal::Read(whole.left(length).toStdString()), text);
        QVERIFY2(had.contains(QByteArray::fromStdString(text)), qPrintable(QString::number(length)));
        recovered.insert(QByteArray::fromStdString(text));
        if (length == whole.size())
            QCOMPARE(seen.size(), 1);
    }
    QCOMPARE(recovered.size(), had.size()); // every point was reached on the way
    // And the window's own replay, at the whole length, with Yes.
    std::unique_ptr<TMainForm> form;
    answering({QStringLiteral("Yes")}, [&] { form = std::make_unique<TMainForm>(QStringList{file}); });
    QCOMPARE(QByteArray::fromStdString(form->Edit->Text()), QByteArray("abcbase"));
}

void TestRecovery::killedInTheMiddleOfALargeConversion()
{
    const QString file = path(QStringLiteral("large.txt"));
    QByteArray line("\xcf\xf0\xe8\xe2\xe5\xf2, \xec\xe8\xf0! Hello, world.\r\n");
    QByteArray large;
    while (large.size() < 50 * 1024 * 1024)
        large += line;
    writeBytes(file, large);
    const QByteArray typed = "x" + large;
    std::string converted = typed.toStdString();
    cyrillic::Recode(converted, true);
    for (const int ms : {50, 400}) {
        writeBytes(file, large);
        for (const QString& old : journalFiles())
            QFile::remove(old);
        QProcess child;
        startChild(child, file, {"type:x", "sync", "say:ready", "todos", "sync", "say:converted", "serve"});
        waitForLine(child, "ready");
        QTest::qWait(ms);
        kill9(child);
        std::unique_ptr<TMainForm> form;
        const QStringList seen = answering({QStringLiteral("Yes")}, [&] { form = std::make_unique<TMainForm>(QStringList{file}); });
        QCOMPARE(seen.size(), 1);
        const std::string text = form->Edit->Text();
        QVERIFY2(text == typed.toStdString() || text == converted, qPrintable(QStringLiteral("%1 ms").arg(ms)));
        form.reset();
    }
}

void TestRecovery::terminatedTheJournalIsSyncedFirst()
{
    const QString file = path(QStringLiteral("term.txt"));
    for (const int signal : {SIGTERM, SIGHUP}) {
        writeBytes(file, "term");
        for (const QString& old : journalFiles())
            QFile::remove(old);
        QProcess child;
        startChild(child, file, {"type:ab", "say:ready", "serve"});
        waitForLine(child, "ready");
        ::kill(pid_t(child.processId()), signal); // well within the writer's delay
        QVERIFY(child.waitForFinished(30000));
        QCOMPARE(child.exitStatus(), QProcess::CrashExit); // ended by the signal
        std::unique_ptr<TMainForm> form;
        QCOMPARE(answering({QStringLiteral("Yes")}, [&] { form = std::make_unique<TMainForm>(QStringList{file}); }).size(), 1);
        QCOMPARE(QByteArray::fromStdString(form->Edit->Text()), QByteArray("abterm"));
    }
}

void TestRecovery::twoProgramsOnOneFile()
{
    const QString file = path(QStringLiteral("shared.txt"));
    writeBytes(file, "shared");
    QProcess first;
    startChild(first, file, {"type:1", "sync", "say:ready", "serve"});
    waitForLine(first, "ready");
    const QString firstJournal = journalFiles().value(0);
    const QByteArray firstBytes = readBytes(firstJournal);
    {
        // The second program: the first one's journal is not offered, and
        // its own journal is a file of its own.
        std::unique_ptr<TMainForm> form;
        QCOMPARE(answering({}, [&] { form = std::make_unique<TMainForm>(QStringList{file}); }), QStringList());
        ShownWindow second(std::move(form));
        second.type(QStringLiteral("2"));
        second->Journal->Sync();
        QCOMPARE(journalFiles().size(), 2);
        QCOMPARE(readBytes(firstJournal), firstBytes);
        second.setText("shared"); // given up, as with No
        second->NewItemClick();
    }
    kill9(first);
    std::unique_ptr<TMainForm> form;
    QCOMPARE(answering({QStringLiteral("Yes")}, [&] { form = std::make_unique<TMainForm>(QStringList{file}); }).size(), 1);
    QCOMPARE(QByteArray::fromStdString(form->Edit->Text()), QByteArray("1shared"));
}

// ---- the file on disk -------------------------------------------------------

void TestRecovery::aFileChangedOnDiskIsNoticedOnActivation_data()
{
    QTest::addColumn<bool>("modified");
    QTest::addColumn<QString>("answer");
    QTest::addColumn<QByteArray>("kept");
    QTest::newRow("unmodified, Yes reloads") << false << "Yes" << QByteArray("changed elsewhere");
    QTest::newRow("unmodified, No keeps the text") << false << "No" << QByteArray("mine");
    QTest::newRow("modified, Yes loses the changes") << true << "Yes" << QByteArray("changed elsewhere");
    QTest::newRow("modified, No keeps them") << true << "No" << QByteArray("\xe0mine");
}

void TestRecovery::aFileChangedOnDiskIsNoticedOnActivation()
{
    QFETCH(bool, modified);
    QFETCH(QString, answer);
    QFETCH(QByteArray, kept);
    const QString file = path(QStringLiteral("watched.txt"));
    writeBytes(file, "mine");
    ShownWindow w({file});
    if (modified)
        w.type(QStringLiteral("a"));
    QTest::qWait(20); // a later modification time, on any file system
    writeBytes(file, "changed elsewhere");
    const auto activate = [&] {
        QEvent activation(QEvent::ActivationChange);
        QApplication::sendEvent(&w.form(), &activation);
        QTest::qWait(50);
    };
    const QStringList seen = answering({answer}, activate);
    QCOMPARE(seen.size(), 1);
    QString expected = QStringLiteral("The file %1 has been changed by another program. Reload it?").arg(file);
    if (modified)
        expected += QStringLiteral("\nReloading loses the changes made here.");
    QCOMPARE(seen[0], expected);
    QCOMPARE(w.text(), kept);
    // Never twice for the same change.
    QCOMPARE(answering({}, activate), QStringList());
    if (answer == QLatin1String("No")) {
        // Saving still asks before writing over the other program's work.
        const QStringList save = answering({QStringLiteral("No")}, [&] { w->SaveItemClick(); });
        QCOMPARE(save.size(), 1);
        QVERIFY2(save[0].contains(QLatin1String("Overwrite it?")), qPrintable(save[0]));
    }
}

// Enter takes the default: reload a clean text, keep a modified one.
void TestRecovery::enterTakesTheSafeAnswer()
{
    QFETCH(bool, modified);
    const QString file = path(QStringLiteral("enter.txt"));
    writeBytes(file, "mine");
    ShownWindow w({file});
    if (modified)
        w.type(QStringLiteral("a"));
    QTest::qWait(20);
    writeBytes(file, "theirs");
    QPointer<QWidget> pressed;
    int questions = 0;
    QTimer poll;
    poll.setInterval(5);
    connect(&poll, &QTimer::timeout, [&] {
        QWidget* modal = QApplication::activeModalWidget();
        if (modal && modal != pressed) {
            pressed = modal;
            ++questions;
            QTimer::singleShot(0, modal, [modal] { QTest::keyClick(modal, Qt::Key_Return); });
        }
    });
    poll.start();
    QEvent activation(QEvent::ActivationChange);
    QApplication::sendEvent(&w.form(), &activation);
    QTest::qWait(100);
    poll.stop();
    QCOMPARE(questions, 1);
    QCOMPARE(w.text(), modified ? QByteArray("\xe0mine") : QByteArray("theirs"));
}

void TestRecovery::enterTakesTheSafeAnswer_data()
{
    QTest::addColumn<bool>("modified");
    QTest::newRow("unmodified: reloaded") << false;
    QTest::newRow("modified: kept") << true;
}

void TestRecovery::aDeletedFileIsReportedOnce()
{
    const QString file = path(QStringLiteral("deleted.txt"));
    writeBytes(file, "still here");
    ShownWindow w({file});
    QVERIFY(QFile::remove(file));
    const auto activate = [&] {
        QEvent activation(QEvent::ActivationChange);
        QApplication::sendEvent(&w.form(), &activation);
        QTest::qWait(50);
    };
    const QStringList seen = answering({QStringLiteral("OK")}, activate);
    QCOMPARE(seen, QStringList{QStringLiteral("The file %1 has been deleted by another program.").arg(file)});
    QCOMPARE(w.text(), QByteArray("still here"));
    QVERIFY(w.marked());
    QCOMPARE(answering({}, activate), QStringList());
    // Its text is kept in the journal, as any unsaved text.
    w->Journal->Sync();
    std::string text;
    journal::Replay(journal::Read(readBytes(w->Journal->FileName()).toStdString()), text);
    QCOMPARE(QByteArray::fromStdString(text), QByteArray("still here"));
}

void TestRecovery::nothingIsAskedWhileTheWindowStaysInactive()
{
    const QString file = path(QStringLiteral("quiet.txt"));
    writeBytes(file, "quiet");
    ShownWindow w({file});
    QWidget other;
    other.show();
    other.activateWindow();
    if (!QTest::qWaitForWindowActive(&other))
        QSKIP("the window system cannot make another window active");
    QTest::qWait(20);
    writeBytes(file, "loud");
    QCOMPARE(answering({}, [&] { QTest::qWait(200); }), QStringList());
    // Once it is active again, it asks.
    const QStringList seen = answering({QStringLiteral("No")}, [&] {
        w->activateWindow();
        QVERIFY(QTest::qWaitForWindowActive(&w.form()));
        QTest::qWait(100);
    });
    QCOMPARE(seen.size(), 1);
}

QTEST_MAIN(TestRecovery)
#include "test_recovery.moc"
