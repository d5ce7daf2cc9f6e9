// Recovery on its own, without the main window: an editor, a document
// host that records what it is asked, and a table of event sequences with
// the journal each must leave when the program ends after them.

#include "editor/Memo.h"
#include "files/FileIdentity.h"
#include "files/JournalFormat.h"
#include "files/RecoveryJournal.h"
#include "recovery/Recovery.h"

#include <QDir>
#include <QFile>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QtTest>

#include <memory>
#include <string>

namespace journal = files::journal;

namespace {

QByteArray readBytes(const QString& path)
{
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

void writeBytes(const QString& path, const QByteArray& bytes)
{
    QFile f(path);
    QVERIFY(f.open(QIODevice::WriteOnly | QIODevice::Truncate));
    QCOMPARE(f.write(bytes), qint64(bytes.size()));
}

// Nothing is asked of the host in these sequences but to mark the text
// modified.
class Host final : public recovery::DocumentHost {
public:
    explicit Host(editor::Memo& edit) : m_edit(edit) {}
    bool OpenForRecovery(const QString&) override { return false; }
    void ShowRecovered(std::string, cyrillic::DocumentForm) override {}
    void ShowAsNewDocument(std::string, cyrillic::DocumentForm) override {}
    void Reload() override {}
    void MarkModified() override { m_edit.SetModified(true); }

private:
    editor::Memo& m_edit;
};

} // namespace

class TestRecoveryPart : public QObject {
    Q_OBJECT

private slots:
    void init();
    void theJournalEachSequenceLeaves_data();
    void theJournalEachSequenceLeaves();
    void aFolderThatCannotBeUsedIsANoticeUntilSaved();

private:
    QTemporaryDir m_dir;
    QString m_state;
};

void TestRecoveryPart::init()
{
    static int serial = 0;
    m_state = m_dir.filePath(QStringLiteral("state%1").arg(++serial));
    QVERIFY(QDir().mkpath(m_state));
    qputenv("XDG_STATE_HOME", m_state.toLocal8Bit());
}

void TestRecoveryPart::theJournalEachSequenceLeaves_data()
{
    QTest::addColumn<int>("lines");         // of the file opened
    QTest::addColumn<QStringList>("events");
    QTest::addColumn<bool>("left");          // a journal is left when the program ends
    const int small = 3, large = 400000;     // under and over the whole-text limit
    const auto row = [](const char* name, int lines, const char* events, bool left) {
        QTest::newRow(name) << lines << QString::fromLatin1(events).split(QLatin1Char(' ')) << left;
    };
    row("typed", small, "type", true);
    row("typed, large", large, "type", true);
    row("typed, saved", small, "type save", false);
    row("typed, undone to the file", large, "type undo", false);
    row("typed, closing", small, "type close", false);
    row("typed, a new document", small, "type new", false);
    row("a new document, typed", small, "new type", true);
    row("typed, given up, the program ends", large, "type give-up", false);
    row("typed, given up, typed again", small, "type give-up type", true);
    row("large: typed, given up, typed again", large, "type give-up type type", true);
    row("large: typed, saved, typed", large, "type save type", true);
    row("large: typed, undone, typed", large, "type undo type", true);
    row("large: typed, the file gone, typed", large, "type not-from-file type", true);
    row("large: typed, a failed save, typed", large, "type save-failed type", true);
}

// Whatever the sequence, a journal left behind leads exactly to the text
// the editor held: replayed onto the file's text when it holds edits only.
void TestRecoveryPart::theJournalEachSequenceLeaves()
{
    QFETCH(int, lines);
    QFETCH(QStringList, events);
    QFETCH(bool, left);
    const QString file = m_dir.filePath(QStringLiteral("doc%1.txt").arg(QTest::currentDataTag()).remove(QLatin1Char(':')));
    QByteArray bytes;
    for (int i = 0; i < lines; ++i)
        bytes += "line of text\r\n";
    writeBytes(file, bytes);

    editor::Memo edit;
    Host host(edit);
    auto recovery = std::make_unique<recovery::Recovery>(edit, host, &edit);
    const files::FileIdentity before = files::IdentityOf(file);
    edit.Lines().LoadFromFile(file);
    recovery->Opened(file, before);
    std::string onDisk = bytes.toStdString(); // what the document's file holds
    char typed = 'a';
    for (const QString& event : events) {
        if (event == QLatin1String("type")) {
            edit.SetSelStart(int(edit.TextLength()) / 2);
            edit.TypeCharacter(static_cast<unsigned char>(typed++));
        } else if (event == QLatin1String("undo")) {
            edit.Undo();
        } else if (event == QLatin1String("save")) {
            edit.Lines().SaveToFile(file);
            onDisk = edit.Text();
            recovery->Saved(file);
            edit.SetModified(false);
        } else if (event == QLatin1String("save-failed")) {
            writeBytes(file, "half written");
            onDisk = "half written";
            host.MarkModified();
            recovery->SaveFailed(file);
        } else if (event == QLatin1String("not-from-file")) {
            QVERIFY(QFile::remove(file));
            host.MarkModified();
            recovery->TextNotFromFile();
        } else if (event == QLatin1String("give-up")) {
            recovery->ChangesGivenUp();
        } else if (event == QLatin1String("close")) {
            recovery->Closing();
        } else if (event == QLatin1String("new")) {
            edit.Clear();
            recovery->Started();
        } else {
            QFAIL(qPrintable(event));
        }
    }
    recovery->Journal().Sync();
    const QString journalFile = recovery->Journal().FileName();
    const std::string held = edit.Text();
    recovery.reset(); // the program ends
    const bool found = !journalFile.isEmpty() && QFile::exists(journalFile);
    QCOMPARE(found, left);
    if (!left)
        return;
    const journal::Contents contents = journal::Read(readBytes(journalFile).toStdString());
    QVERIFY(contents.valid);
    std::string text = onDisk;
    journal::Replay(contents, text);
    QVERIFY2(text == held, "the journal leads to another text");
    QFile::remove(journalFile);
}

void TestRecoveryPart::aFolderThatCannotBeUsedIsANoticeUntilSaved()
{
    const QString file = m_dir.filePath(QStringLiteral("notice.txt"));
    writeBytes(file, "text");
    const QString inTheWay = m_dir.filePath(QStringLiteral("in-the-way"));
    writeBytes(inTheWay, "a file");
    qputenv("XDG_STATE_HOME", (inTheWay + QStringLiteral("/state")).toLocal8Bit());
    editor::Memo edit;
    Host host(edit);
    recovery::Recovery recovery(edit, host, &edit);
    QSignalSpy notices(&recovery, &recovery::Recovery::noticeChanged);
    const files::FileIdentity before = files::IdentityOf(file);
    edit.Lines().LoadFromFile(file);
    recovery.Opened(file, before);
    QVERIFY(recovery.Notice().isEmpty());
    edit.TypeCharacter('a');
    edit.TypeCharacter('b');
    const QString notice = QStringLiteral("Unsaved changes cannot be kept for recovery after a crash: ")
        + inTheWay + QStringLiteral("/state: Not a directory");
    QCOMPARE(recovery.Notice(), notice);
    QCOMPARE(notices.count(), 1); // said once, not at every key
    QVERIFY(!recovery.Journal().Active());
    edit.Lines().SaveToFile(file);
    recovery.Saved(file);
    edit.SetModified(false);
    QVERIFY(recovery.Notice().isEmpty());
    QCOMPARE(notices.count(), 2);
    edit.TypeCharacter('c');
    QCOMPARE(recovery.Notice(), notice);
}

QTEST_MAIN(TestRecoveryPart)
#include "test_recovery_part.moc"
