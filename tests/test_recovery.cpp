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
#include <sys/stat.h>
#include <sys/file.h>
#include <unistd.h>

using testsupport::answering;
using testsupport::ShownWindow;
namespace journal = files::journal;

namespace {

const QString kRecover = QStringLiteral("Talvex ended without saving changes to %1 (last kept at ");

// The window started on this command line, shown, and its questions about
// left journals answered; `seen` gets what they said.
ShownWindow started(const QStringList& arguments, const QStringList& answers, QStringList& seen)
{
    return ShownWindow::answered(arguments, answers, seen);
}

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
    // `wrapper` (nohup, say) starts it, when given, with its own options.
    void startChild(QProcess& child, const QString& file, const QStringList& steps,
                    const QString& wrapper = QString(), const QStringList& options = {}) const;
    void waitForLine(QProcess& child, const QByteArray& line) const;
    static void kill9(QProcess& child);

private slots:
    void init();

    // The journal the window keeps.
    void typingIsKeptInTheJournal();
    void theJournalGoesWhenTheChangesAreSavedOrGivenUp_data();
    void theJournalGoesWhenTheChangesAreSavedOrGivenUp();
    void aStateFolderThatCannotBeUsedIsNoticedWithoutTakingKeys_data();
    void aStateFolderThatCannotBeUsedIsNoticedWithoutTakingKeys();
    void aCancelledSessionEndLeavesATrueJournal_data();
    void aCancelledSessionEndLeavesATrueJournal();
    void theJournalStaysWithinTwiceTheText();

    // Recovery at start.
    void aLeftJournalIsOfferedAndReplayed_data();
    void aLeftJournalIsOfferedAndReplayed();
    void theQuestionComesOverTheShownWindow();
    void anUnnamedDocumentIsRecoveredAtAStartWithoutFile();
    void aStartWithoutFileOffersEveryLeftJournalNewestFirst();
    void aChangedBaseIsNeverMixedWithTheEdits_data();
    void aChangedBaseIsNeverMixedWithTheEdits();
    void everyJournalOfAFileIsOfferedNewestFirst();
    void theJournalOfARunningProgramIsNeverOffered();
    void aJournalCutBeforeItsHeaderGoesAtStartUnasked();
    void aJournalNamingThisProcessIsOfferedWhenItsLockIsFree();

    // The real program killed.
    void killedAtACrashPoint_data();
    void killedAtACrashPoint();
    void aJournalCutAtEveryLengthGivesATextTheUserHad();
    void killedInTheMiddleOfALargeConversion();
    void terminatedTheJournalIsSyncedFirst();
    void terminatedInTheMiddleOfASaveLeavesNoNewFile();
    void underNohupTheHangUpIsIgnored();
    void killedAfterACancelledSessionEnd();
    void aUtf8LfDocumentIsRecoveredInItsForm();
    void aFormChosenBeforeTheCrashIsKept();
    void killedInAPidNamespaceAndStartedAgainInAnother();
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

void TestRecovery::startChild(QProcess& child, const QString& file, const QStringList& steps,
                              const QString& wrapper, const QStringList& options) const
{
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    environment.insert(QStringLiteral("XDG_STATE_HOME"), m_state);
    environment.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("offscreen"));
    child.setProcessEnvironment(environment);
    child.setProcessChannelMode(QProcess::ForwardedErrorChannel);
    if (wrapper.isEmpty())
        child.start(QStringLiteral(RECOVERY_CHILD), QStringList{file} + steps);
    else
        child.start(wrapper, options + QStringList{QStringLiteral(RECOVERY_CHILD), file} + steps);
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
    QVERIFY(!w->Recovery->Journal().Active()); // nothing to keep yet
    w->Edit->SetSelStart(5);
    w.type(QStringLiteral("ab"));
    w->Edit->Undo();
    w.type(QStringLiteral("c"));
    QVERIFY(w->Recovery->Journal().Active());
    w->Recovery->Journal().Sync();
    const journal::Contents contents = journal::Read(readBytes(w->Recovery->Journal().FileName()).toStdString());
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
    w->Recovery->Journal().Sync();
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
    w->Recovery->Journal().Sync();
    QCOMPARE(journalFiles(), QStringList());
}

// The notice never takes the keyboard: the keys typed after it go on into
// the editor, and a save by key right after them saves. It stays until the
// document is saved, and comes back with the next edit that cannot be kept.
void TestRecovery::aStateFolderThatCannotBeUsedIsNoticedWithoutTakingKeys_data()
{
    QTest::addColumn<QString>("folder");
    QTest::addColumn<QString>("reason"); // the notice's end
    QTest::newRow("a file in the way") << "file" << "/in-the-way/state: Not a directory";
    QTest::newRow("open to others") << "open" << "/talvex: other users may open it (mode 777)";
    QTest::newRow("a symbolic link") << "link" << "/talvex: it is a symbolic link";
}

void TestRecovery::aStateFolderThatCannotBeUsedIsNoticedWithoutTakingKeys()
{
    QFETCH(QString, folder);
    QFETCH(QString, reason);
    QString state = m_state;
    if (folder == QLatin1String("file")) {
        writeBytes(path(QStringLiteral("in-the-way")), "a file");
        state = path(QStringLiteral("in-the-way/state"));
    } else if (folder == QLatin1String("open")) {
        QVERIFY(QDir().mkpath(m_state + QStringLiteral("/talvex")));
        QVERIFY(::chmod(QFile::encodeName(m_state + QStringLiteral("/talvex")).constData(), 0777) == 0);
    } else {
        QVERIFY(QDir().mkpath(path(QStringLiteral("real"))));
        QVERIFY(QFile::link(path(QStringLiteral("real")), m_state + QStringLiteral("/talvex")));
    }
    qputenv("XDG_STATE_HOME", state.toLocal8Bit());
    const QString where = folder == QLatin1String("file") ? m_dir.path() : m_state;
    const QString notice = QStringLiteral("Unsaved changes cannot be kept for recovery after a crash: ") + where + reason;
    const QString file = path(QStringLiteral("doc.txt"));
    writeBytes(file, "text");
    ShownWindow w({file});
    const QStringList seen = answering({}, [&] {
        w.type(QStringLiteral("x"));
        QCOMPARE(w->StatusBar->PanelText(TMainForm::MessagePanel), notice);
        w.key(Qt::Key_S, Qt::ControlModifier);
        QTest::qWait(50);
    });
    QCOMPARE(seen, QStringList());
    QCOMPARE(readBytes(file), QByteArray("\xe6text")); // x is ж in Russian mode
    QVERIFY(w.unmarked());
    QCOMPARE(w->StatusBar->PanelText(TMainForm::MessagePanel), QString());
    // Said again with the next edit, in this document or a new one.
    w.type(QStringLiteral("a"));
    QCOMPARE(w->StatusBar->PanelText(TMainForm::MessagePanel), notice);
    w.type(QStringLiteral("b")); // and it stays through the edits
    QCOMPARE(w->StatusBar->PanelText(TMainForm::MessagePanel), notice);
    QCOMPARE(w.text(), QByteArray("\xe6\xe0\xe1text"));
    w.setText("");
    w->NewItemClick();
    QCOMPARE(w->StatusBar->PanelText(TMainForm::MessagePanel), QString());
    w.type(QStringLiteral("v"));
    QCOMPARE(w->StatusBar->PanelText(TMainForm::MessagePanel), notice);
    QCOMPARE(w.text(), QByteArray("\xe2"));
    QCOMPARE(journalFiles(), QStringList());
}

// ---- recovery at start ------------------------------------------------------

void TestRecovery::aLeftJournalIsOfferedAndReplayed_data()
{
    QTest::addColumn<QString>("answer");
    QTest::addColumn<bool>("wholeText"); // the journal holds the text whole
    QTest::newRow("Recover, edits of the file") << "Yes" << false;
    QTest::newRow("Recover, the whole text") << "Yes" << true;
    QTest::newRow("Discard") << "Discard" << false;
    QTest::newRow("Later") << "Cancel" << false;
    QTest::newRow("Escape") << "Esc" << true;
    QTest::newRow("the box closed") << "close" << false;
}

// Only Discard removes a journal: Later, Escape or closing the box keep it
// for the next start.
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

    QStringList seen;
    {
        ShownWindow w = started({file}, {answer}, seen);
        QCOMPARE(seen.size(), 1);
        QVERIFY2(seen[0].startsWith(kRecover.arg(file)), qPrintable(seen[0]));
        QVERIFY2(seen[0].endsWith(QLatin1String("). Recover them?")), qPrintable(seen[0]));
        QCOMPARE(readBytes(file), QByteArray("Dear Sir\r\n")); // nothing saved yet
        if (answer == QLatin1String("Yes")) {
            QCOMPARE(w.text(), QByteArray("Dear Madam\r\nThanks"));
            QVERIFY(w.marked());
            QCOMPARE(w->FileName, file);
            QCOMPARE(journalFiles().size(), 1); // this program's own now
            QVERIFY(journalFiles().first() == w->Recovery->Journal().FileName());
            return;
        }
        QCOMPARE(w.text(), QByteArray("Dear Sir\r\n"));
        QVERIFY(w.unmarked());
    }
    if (answer == QLatin1String("Discard")) {
        QCOMPARE(journalFiles(), QStringList());
        return;
    }
    QCOMPARE(journalFiles().size(), 1);
    // Offered again at the next start.
    ShownWindow again = started({file}, {QStringLiteral("Yes")}, seen);
    QCOMPARE(seen.size(), 1);
    QCOMPARE(again.text(), QByteArray("Dear Madam\r\nThanks"));
}

// The question is asked over the window, once it is on screen, not alone
// in a corner of the screen before it.
void TestRecovery::theQuestionComesOverTheShownWindow()
{
    const QString file = path(QStringLiteral("over.txt"));
    writeBytes(file, "over");
    leaveJournal(QByteArray::fromStdString(journal::HeaderRecord(goneHeader(file, "over"))
                                           + journal::EditRecord(4, 0, "!")));
    auto form = std::make_unique<TMainForm>(QStringList{file});
    QVERIFY(form->StartUpQuestionsPending());
    QWidget* parent = nullptr;
    bool visible = false;
    QTimer poll;
    poll.setInterval(5);
    connect(&poll, &QTimer::timeout, [&] {
        if (QWidget* modal = QApplication::activeModalWidget()) {
            parent = modal->parentWidget();
            visible = form->isVisible();
            QTest::keyClick(modal, Qt::Key_Escape);
        }
    });
    poll.start();
    form->show();
    QTRY_VERIFY(!form->StartUpQuestionsPending());
    poll.stop();
    QCOMPARE(parent, static_cast<QWidget*>(form.get()));
    QVERIFY(visible);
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

    QStringList seen;
    ShownWindow w = started({}, {QStringLiteral("Yes")}, seen);
    QCOMPARE(seen.size(), 1);
    QVERIFY2(seen[0].startsWith(kRecover.arg(QStringLiteral("[no name]"))), qPrintable(seen[0]));
    QCOMPARE(w.text(), QByteArray("draft!"));
    QVERIFY(w.marked());
    QVERIFY(w->FileName.isEmpty());
}

// Started without a file after a crash, every left journal is offered,
// named ones too, newest first; Recover opens that file with the typing.
void TestRecovery::aStartWithoutFileOffersEveryLeftJournalNewestFirst()
{
    const QString notes = path(QStringLiteral("notes.txt"));
    writeBytes(notes, "notes");
    leaveJournal(QByteArray::fromStdString(journal::HeaderRecord(goneHeader(notes, "notes"))
                                           + journal::EditRecord(0, 0, "my ")),
                 QStringLiteral("named.journal"));
    const QByteArray namedJournal = QFile::encodeName(journalFiles().first());
    const timespec older[2] = {{1000000000, 0}, {1000000000, 0}};
    QCOMPARE(::utimensat(AT_FDCWD, namedJournal.constData(), older, 0), 0);
    journal::Header unnamed;
    unnamed.host = "another-host";
    leaveJournal(QByteArray::fromStdString(journal::HeaderRecord(unnamed) + journal::TextRecord("draft")),
                 QStringLiteral("unnamed.journal"));

    QStringList seen;
    ShownWindow w = started({}, {QStringLiteral("Esc"), QStringLiteral("Yes")}, seen);
    QCOMPARE(seen.size(), 2);
    QVERIFY2(seen[0].startsWith(kRecover.arg(QStringLiteral("[no name]"))), qPrintable(seen[0]));
    QVERIFY2(seen[1].startsWith(kRecover.arg(notes)), qPrintable(seen[1]));
    QCOMPARE(w->FileName, notes);
    QCOMPARE(w.text(), QByteArray("my notes"));
    QVERIFY(w.marked());
    QCOMPARE(readBytes(notes), QByteArray("notes"));
    w->Recovery->Journal().Sync();
    // The unnamed one is kept for later; the named one is this program's own now.
    QCOMPARE(journalFiles().size(), 2);
    QVERIFY(QFile::exists(m_state + QStringLiteral("/talvex/unnamed.journal")));
    QVERIFY(!QFile::exists(QFile::decodeName(namedJournal)));
}

void TestRecovery::aChangedBaseIsNeverMixedWithTheEdits_data()
{
    QTest::addColumn<bool>("wholeText");
    QTest::addColumn<QString>("answer");
    QTest::newRow("whole text, opened as a new document") << true << "Yes";
    QTest::newRow("whole text, discarded") << true << "Discard";
    QTest::newRow("edits only, discarded") << false << "Discard";
    QTest::newRow("edits only, kept for later") << false << "Esc";
}

// A journal whose file has changed since is never replayed onto the new
// file, yet the user can always act on it: a text kept whole opens as a
// new document to compare, and mere edits can be discarded.
void TestRecovery::aChangedBaseIsNeverMixedWithTheEdits()
{
    QFETCH(bool, wholeText);
    QFETCH(QString, answer);
    const QString file = path(QStringLiteral("base.txt"));
    writeBytes(file, "one two");
    std::string kept = journal::HeaderRecord(goneHeader(file, "one two"));
    if (wholeText)
        kept += journal::TextRecord("one two");
    kept += journal::EditRecord(3, 0, ",");
    leaveJournal(QByteArray::fromStdString(kept));
    writeBytes(file, "ONE TWO THREE"); // another program meanwhile

    QStringList seen;
    ShownWindow w = started({file}, {answer}, seen);
    QCOMPARE(seen.size(), 1);
    if (wholeText) {
        QVERIFY2(seen[0].startsWith(kRecover.arg(file)), qPrintable(seen[0]));
        QVERIFY2(seen[0].endsWith(QLatin1String("), and the file has been changed or removed since. Open them as a "
                                                "new document?")), qPrintable(seen[0]));
    } else {
        QVERIFY2(seen[0].startsWith(QStringLiteral("The changes to %1 kept at ").arg(file)), qPrintable(seen[0]));
        QVERIFY2(seen[0].endsWith(QLatin1String("cannot be rebuilt: the file has been changed since. Discard them?")),
                 qPrintable(seen[0]));
    }
    w->Recovery->Journal().Sync();
    QCOMPARE(readBytes(file), QByteArray("ONE TWO THREE"));
    if (answer == QLatin1String("Yes")) {
        QCOMPARE(w.text(), QByteArray("one, two"));
        QVERIFY(w->FileName.isEmpty());
        QVERIFY(w.marked());
        QCOMPARE(journalFiles(), QStringList{w->Recovery->Journal().FileName()});
        return;
    }
    QCOMPARE(w.text(), QByteArray("ONE TWO THREE"));
    QVERIFY(w.unmarked());
    QCOMPARE(journalFiles().size(), answer == QLatin1String("Esc") ? 1 : 0);
}

// Every left journal of a file is offered, newest first, not only the
// newest: one that cannot be rebuilt does not hide an older one that can.
void TestRecovery::everyJournalOfAFileIsOfferedNewestFirst()
{
    const QString file = path(QStringLiteral("both.txt"));
    writeBytes(file, "first");
    leaveJournal(QByteArray::fromStdString(journal::HeaderRecord(goneHeader(file, "first"))
                                           + journal::TextRecord("first") + journal::EditRecord(5, 0, " draft")),
                 QStringLiteral("older.journal"));
    const timespec older[2] = {{1000000000, 0}, {1000000000, 0}};
    QCOMPARE(::utimensat(AT_FDCWD, QFile::encodeName(journalFiles().first()).constData(), older, 0), 0);
    writeBytes(file, "second version");
    leaveJournal(QByteArray::fromStdString(journal::HeaderRecord(goneHeader(file, "second version"))
                                           + journal::EditRecord(0, 0, "x")),
                 QStringLiteral("newer.journal"));
    writeBytes(file, "third version, changed again");

    QStringList seen;
    ShownWindow w = started({file}, {QStringLiteral("Esc"), QStringLiteral("Yes")}, seen);
    QCOMPARE(seen.size(), 2);
    QVERIFY2(seen[0].contains(QLatin1String("cannot be rebuilt")), qPrintable(seen[0]));
    QVERIFY2(seen[1].startsWith(kRecover.arg(file)), qPrintable(seen[1]));
    QCOMPARE(w.text(), QByteArray("first draft"));
    QVERIFY(w->FileName.isEmpty());
    QVERIFY(QFile::exists(m_state + QStringLiteral("/talvex/newer.journal")));
    QVERIFY(!QFile::exists(m_state + QStringLiteral("/talvex/older.journal")));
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
    QCOMPARE(answering({QStringLiteral("Discard")}, [&] { ShownWindow w({file}); }).size(), 1);
    QCOMPARE(journalFiles(), QStringList());
}

// A kill as a journal was made or written anew left it empty or with its
// header cut: the next start removes it without a question, unless its
// program still runs; a whole journal beside it is offered as ever.
void TestRecovery::aJournalCutBeforeItsHeaderGoesAtStartUnasked()
{
    const QString file = path(QStringLiteral("cut.txt"));
    writeBytes(file, "cut");
    const std::string header = journal::HeaderRecord(goneHeader(file, "cut"));
    leaveJournal(QByteArray::fromStdString(header + journal::EditRecord(0, 0, "not ")),
                 QStringLiteral("elsewhere-7-1.journal"));
    leaveJournal(QByteArray(), QStringLiteral("elsewhere-7-2.journal"));
    leaveJournal(QByteArray::fromStdString(header.substr(0, header.size() - 5)),
                 QStringLiteral("elsewhere-7-3.journal"));
    leaveJournal(QByteArray(), QStringLiteral("elsewhere-8-1.journal"));
    const QString folder = QString::fromLocal8Bit(journal::Folder()) + QLatin1Char('/');
    const int held = ::open(QFile::encodeName(folder + QStringLiteral("elsewhere-8-1.journal")).constData(), O_RDONLY);
    QVERIFY(held >= 0);
    QCOMPARE(::flock(held, LOCK_EX | LOCK_NB), 0); // its program runs
    for (const QStringList& arguments : {QStringList{file}, QStringList{}}) {
        QStringList seen;
        ShownWindow w = started(arguments, {QStringLiteral("Esc")}, seen);
        QCOMPARE(seen.size(), 1);
        QVERIFY2(seen[0].startsWith(kRecover.arg(file)), qPrintable(seen[0]));
        QCOMPARE(journalFiles(), (QStringList{folder + QStringLiteral("elsewhere-7-1.journal"),
                                              folder + QStringLiteral("elsewhere-8-1.journal")}));
    }
    ::close(held);
}

// Process numbers repeat (containers, PID namespaces, restarts): a journal
// whose header names this very process, but whose lock is free, was left
// by a program that has gone.
void TestRecovery::aJournalNamingThisProcessIsOfferedWhenItsLockIsFree()
{
    const QString file = path(QStringLiteral("same-pid.txt"));
    writeBytes(file, "pid");
    journal::Header header = goneHeader(file, "pid");
    header.host = journal::ThisHost();
    header.pid = journal::ThisProcess();
    leaveJournal(QByteArray::fromStdString(journal::HeaderRecord(header) + journal::EditRecord(3, 0, " 1")));
    QStringList seen;
    ShownWindow w = started({file}, {QStringLiteral("Yes")}, seen);
    QCOMPARE(seen.size(), 1);
    QCOMPARE(w.text(), QByteArray("pid 1"));
}

// A session's end that is cancelled after the user answered No keeps the
// window and its journal, and the journal then still leads to the text
// the editor holds, large or small. Given up for good, it goes when the
// program ends.
void TestRecovery::aCancelledSessionEndLeavesATrueJournal_data()
{
    QTest::addColumn<int>("lines");
    QTest::newRow("small: kept whole") << 3;
    QTest::newRow("large: kept as edits of the file") << 400000; // over 4 MiB
}

void TestRecovery::aCancelledSessionEndLeavesATrueJournal()
{
    QFETCH(int, lines);
    const QString file = path(QStringLiteral("session.txt"));
    QByteArray bytes;
    for (int i = 0; i < lines; ++i)
        bytes += "line of text\r\n";
    writeBytes(file, bytes);
    const auto journalText = [&](const QString& journalFile) {
        std::string text = bytes.toStdString();
        journal::Replay(journal::Read(readBytes(journalFile).toStdString()), text);
        return QByteArray::fromStdString(text);
    };
    QString journalFile;
    {
        ShownWindow w({file});
        w.type(QStringLiteral("ab"));
        bool mayEnd = false;
        const QStringList seen
            = answering({QStringLiteral("No")}, [&] { mayEnd = w->SessionMayEnd([] { return true; }); });
        QCOMPARE(seen.size(), 1);
        QVERIFY(mayEnd);
        // Another program cancels the end: the window stays, and so does the journal.
        w->Recovery->Journal().Sync();
        journalFile = w->Recovery->Journal().FileName();
        QVERIFY(QFile::exists(journalFile));
        QCOMPARE(journalText(journalFile), w.text());
        w->Edit->SetSelStart(int(w->Edit->TextLength()));
        w.key(Qt::Key_Backspace);
        w.type(QStringLiteral("c"));
        w->Recovery->Journal().Sync();
        QCOMPARE(journalFiles(), QStringList{journalFile});
        QCOMPARE(journalText(journalFile), w.text()); // what a restart after a kill recovers
        // Given up again, and this time the session ends.
        QCOMPARE(answering({QStringLiteral("No")}, [&] { mayEnd = w->SessionMayEnd([] { return true; }); }).size(), 1);
        QVERIFY(QFile::exists(journalFile));
    }
    QCOMPARE(journalFiles(), QStringList());
}

// The journal never holds more than twice the text and a megabyte, through
// whole-text changes and their undoing, and always leads to the text.
void TestRecovery::theJournalStaysWithinTwiceTheText()
{
    const QString file = path(QStringLiteral("big.txt"));
    QByteArray bytes;
    while (bytes.size() < 8 * 1024 * 1024)
        bytes += "word and another word\r\n";
    writeBytes(file, bytes);
    ShownWindow w({file});
    const std::function<void()> steps[] = {
        [&] { w.type(QStringLiteral("x")); },
        [&] { QVERIFY(w->Edit->ReplaceAll("word", "WORDS", true, false) > 0); },
        [&] { w->Edit->Undo(); },
        [&] { w->Edit->Redo(); },
        [&] { w->Edit->Undo(); },
        [&] { w->Edit->Redo(); },
        [&] { w->Edit->SelectAll(); w.type(QStringLiteral("new")); },
        [&] { w->Edit->Undo(); },
        [&] { w->Edit->Redo(); },
    };
    int step = 0;
    for (const std::function<void()>& doIt : steps) {
        doIt();
        ++step;
        w->Recovery->Journal().Sync();
        const QString journalFile = w->Recovery->Journal().FileName();
        QCOMPARE(journalFiles(), QStringList{journalFile});
        const QByteArray kept = readBytes(journalFile);
        QVERIFY2(uint64_t(kept.size()) <= 2 * uint64_t(w->Edit->TextLength()) + (uint64_t(1) << 20),
                 qPrintable(QStringLiteral("step %1: %2 bytes").arg(step).arg(kept.size())));
        std::string text = bytes.toStdString();
        journal::Replay(journal::Read(kept.toStdString()), text);
        QVERIFY2(QByteArray::fromStdString(text) == w.text(), qPrintable(QStringLiteral("step %1").arg(step)));
    }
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

    QStringList seen;
    ShownWindow w = started({file}, {QStringLiteral("Yes")}, seen);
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
        QStringList seen;
        {
            ShownWindow w = started({file}, {QStringLiteral("Esc")}, seen);
            QVERIFY(seen.size() <= 1);
            QCOMPARE(w.text(), QByteArray("base")); // kept for later: the file is shown
        }
        // Recovering a journal replays it; the replay itself is what the
        // journal leads to:
        std::string text = "base";
        journal::Replay(journal::Read(whole.left(length).toStdString()), text);
        QVERIFY2(had.contains(QByteArray::fromStdString(text)), qPrintable(QString::number(length)));
        recovered.insert(QByteArray::fromStdString(text));
        if (length == whole.size())
            QCOMPARE(seen.size(), 1);
    }
    QCOMPARE(recovered.size(), had.size()); // every point was reached on the way
    // And the window's own replay, at the whole length, with Yes.
    writeBytes(journalFile, whole);
    QStringList seen;
    ShownWindow w = started({file}, {QStringLiteral("Yes")}, seen);
    QCOMPARE(w.text(), QByteArray("abcbase"));
}

void TestRecovery::killedInTheMiddleOfALargeConversion()
{
    const QString file = path(QStringLiteral("large.txt"));
    QByteArray line("\xcf\xf0\xe8\xe2\xe5\xf2, \xec\xe8\xf0! Hello, world.\r\n");
    QByteArray large;
    // Past the journal's whole-text limit and the direct writes' threshold.
    while (large.size() < 12 * 1024 * 1024)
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
        QStringList seen;
        ShownWindow w = started({file}, {QStringLiteral("Yes")}, seen);
        QCOMPARE(seen.size(), 1);
        const std::string text = w->Edit->Text();
        QVERIFY2(text == typed.toStdString() || text == converted, qPrintable(QStringLiteral("%1 ms").arg(ms)));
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
        QStringList seen;
        ShownWindow w = started({file}, {QStringLiteral("Yes")}, seen);
        QCOMPARE(seen.size(), 1);
        QCOMPARE(w.text(), QByteArray("abterm"));
    }
}

// A save beside the window (a long text) is under way when the session ends
// or the terminal closes: the document stays as it was, and the new file
// written beside it goes with the program.
void TestRecovery::terminatedInTheMiddleOfASaveLeavesNoNewFile()
{
    const QString folder = path(QStringLiteral("saving"));
    QVERIFY(QDir().mkpath(folder));
    const QString file = folder + QStringLiteral("/doc.txt");
    for (const int signal : {SIGTERM, SIGHUP}) {
        writeBytes(file, "old text\r\n");
        QProcess child;
        startChild(child, file, {"save-held"});
        waitForLine(child, "writing");
        // The new file is there while the save waits.
        QCOMPARE(QDir(folder).entryList(QDir::Files | QDir::Hidden).size(), 2);
        ::kill(pid_t(child.processId()), signal);
        QVERIFY(child.waitForFinished(30000));
        QCOMPARE(child.exitStatus(), QProcess::CrashExit); // ended by the signal
        QCOMPARE(QDir(folder).entryList(QDir::Files | QDir::Hidden), QStringList{QStringLiteral("doc.txt")});
        QFile old(file);
        QVERIFY(old.open(QIODevice::ReadOnly));
        QCOMPARE(old.readAll(), QByteArray("old text\r\n"));
    }
}

// Under nohup the hang-up signal was ignored on entry, and stays ignored:
// the program lives on, and a later SIGTERM still keeps the typing.
void TestRecovery::underNohupTheHangUpIsIgnored()
{
    const QString file = path(QStringLiteral("nohup.txt"));
    writeBytes(file, "nohup");
    QProcess child;
    startChild(child, file, {"type:ab", "say:ready", "serve"}, QStringLiteral("nohup"));
    waitForLine(child, "ready");
    ::kill(pid_t(child.processId()), SIGHUP);
    QVERIFY2(!child.waitForFinished(1000), "ended by the hang-up");
    ::kill(pid_t(child.processId()), SIGTERM);
    QVERIFY(child.waitForFinished(30000));
    QCOMPARE(child.exitStatus(), QProcess::CrashExit);
    QStringList seen;
    ShownWindow w = started({file}, {QStringLiteral("Yes")}, seen);
    QCOMPARE(seen.size(), 1);
    QCOMPARE(w.text(), QByteArray("abnohup"));
}

// The session asked to end, the user gave the changes up, and the end was
// cancelled: the typing after it is recovered after a kill, on a file
// large enough to be journaled as edits of the file.
void TestRecovery::killedAfterACancelledSessionEnd()
{
    const QString file = path(QStringLiteral("session-kill.txt"));
    QByteArray bytes;
    while (bytes.size() < 5 * 1024 * 1024)
        bytes += "line of text\r\n";
    writeBytes(file, bytes);
    QProcess child;
    startChild(child, file, {"type:AB", "session-end-no", "type:C", "sync", "say:ready", "serve"});
    waitForLine(child, "ready");
    kill9(child);
    QStringList seen;
    ShownWindow w = started({file}, {QStringLiteral("Yes")}, seen);
    QCOMPARE(seen.size(), 1);
    QVERIFY(w.text() == "ABC" + bytes);
}

// The journal keeps the document's form: a UTF-8 file with LF line breaks,
// typed into and killed, is recovered and saved as UTF-8 with LF again.
void TestRecovery::aUtf8LfDocumentIsRecoveredInItsForm()
{
    const QString file = path(QStringLiteral("utf8.txt"));
    const QByteArray utf8 = QStringLiteral("\u041f\u0440\u0438\u0432\u0435\u0442\n\u043c\u0438\u0440\n").toUtf8();
    writeBytes(file, utf8);
    QProcess child;
    startChild(child, file, {"type:ab", "sync", "say:ready", "serve"});
    waitForLine(child, "ready");
    kill9(child);
    QStringList seen;
    ShownWindow w = started({file}, {QStringLiteral("Yes")}, seen);
    QCOMPARE(seen.size(), 1);
    QCOMPARE(w->Form.encoding, cyrillic::Encoding::Utf8);
    QCOMPARE(w->Form.breaks, cyrillic::LineBreaks::Lf);
    QVERIFY(w.marked());
    QCOMPARE(answering({}, [&] { w->SaveItemClick(); }), QStringList());
    QCOMPARE(readBytes(file), "ab" + utf8);
}

// A form chosen before the crash is the one the recovered document keeps,
// not the one its file is found in.
void TestRecovery::aFormChosenBeforeTheCrashIsKept()
{
    const QString file = path(QStringLiteral("chosen.txt"));
    writeBytes(file, "plain\r\n");
    QProcess child;
    startChild(child, file, {"type:x", "koi8-lf", "sync", "say:ready", "serve"});
    waitForLine(child, "ready");
    kill9(child);
    QStringList seen;
    ShownWindow w = started({file}, {QStringLiteral("Yes")}, seen);
    QCOMPARE(seen.size(), 1);
    QCOMPARE(w.text(), QByteArray("xplain\r\n"));
    QCOMPARE(w->Form.encoding, cyrillic::Encoding::Koi8R);
    QCOMPARE(w->Form.breaks, cyrillic::LineBreaks::Lf);
    QCOMPARE(answering({}, [&] { w->SaveItemClick(); }), QStringList());
    QCOMPARE(readBytes(file), QByteArray("xplain\n"));
}

// Process numbers repeat across PID namespaces: both runs here are process
// 1 of their own namespace. The second finds the first one's journal.
void TestRecovery::killedInAPidNamespaceAndStartedAgainInAnother()
{
    if (QProcess::execute(QStringLiteral("unshare"), {"--pid", "--fork", "true"}) != 0)
        QSKIP("this machine cannot make a PID namespace");
    const QString file = path(QStringLiteral("namespace.txt"));
    writeBytes(file, "namespace");
    const QString unshare = QStringLiteral("unshare");
    QProcess first;
    startChild(first, file, {"type:x", "sync", "say:ready", "serve"}, unshare,
               {"--pid", "--fork", "--kill-child"});
    waitForLine(first, "ready");
    QCOMPARE(journalFiles().size(), 1);
    const std::optional<journal::Header> header
        = journal::ReadHeader(readBytes(journalFiles().first()).toStdString());
    QVERIFY(header.has_value());
    QCOMPARE(header->pid, 1u);
    const QString left = journalFiles().first();
    kill9(first);
    // The wrapper passes the kill on to its child, which ends a moment later.
    const auto lockFree = [&left] {
        const int fd = ::open(QFile::encodeName(left).constData(), O_RDONLY);
        const bool free = fd >= 0 && ::flock(fd, LOCK_EX | LOCK_NB) == 0;
        if (fd >= 0)
            ::close(fd);
        return free;
    };
    QTRY_VERIFY_WITH_TIMEOUT(lockFree(), 30000);
    QProcess second;
    startChild(second, file, {"left"}, unshare, {"--pid", "--fork", "--kill-child"});
    waitForLine(second, "left:1");
    QVERIFY(second.waitForFinished(30000));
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
        QStringList seen;
        ShownWindow second = started({file}, {}, seen);
        QCOMPARE(seen, QStringList());
        second.type(QStringLiteral("2"));
        second->Recovery->Journal().Sync();
        QCOMPARE(journalFiles().size(), 2);
        QCOMPARE(readBytes(firstJournal), firstBytes);
        second.setText("shared"); // given up, as with No
        second->NewItemClick();
    }
    kill9(first);
    QStringList seen;
    ShownWindow w = started({file}, {QStringLiteral("Yes")}, seen);
    QCOMPARE(seen.size(), 1);
    QCOMPARE(w.text(), QByteArray("1shared"));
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
    w->Recovery->Journal().Sync();
    std::string text;
    journal::Replay(journal::Read(readBytes(w->Recovery->Journal().FileName()).toStdString()), text);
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
