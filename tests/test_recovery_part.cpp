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

// A document of `lines` lines opened from `file`, with recovery watching,
// and the user's events played on it by name.
class Document {
public:
    Document(const QString& file, int lines) : m_file(file), m_host(m_edit)
    {
        QByteArray bytes;
        for (int i = 0; i < lines; ++i)
            bytes += "line of text\r\n";
        writeBytes(file, bytes);
        recovery = std::make_unique<recovery::Recovery>(m_edit, m_host, &m_edit);
        const files::FileIdentity before = files::IdentityOf(file);
        m_edit.Lines().LoadFromFile(file);
        recovery->Opened(file, before);
        onDisk = bytes.toStdString();
    }

    // False for an event of no such name.
    bool play(const QString& event)
    {
        if (event == QLatin1String("type")) {
            m_edit.SetSelStart(int(m_edit.TextLength()) / 2);
            m_edit.TypeCharacter(static_cast<unsigned char>(m_typed++));
        } else if (event == QLatin1String("replace")) { // every line changes, and back the next time
            const bool back = m_edit.Text().find("LINE") != std::string::npos;
            m_edit.ReplaceAll(back ? "LINE" : "line", back ? "line" : "LINE", true, false);
        } else if (event == QLatin1String("select-type")) {
            m_edit.SelectAll();
            m_edit.TypeCharacter(static_cast<unsigned char>(m_typed++));
        } else if (event == QLatin1String("undo")) {
            m_edit.Undo();
        } else if (event == QLatin1String("redo")) {
            m_edit.Redo();
        } else if (event == QLatin1String("save")) {
            m_edit.Lines().SaveToFile(m_file);
            onDisk = m_edit.Text();
            recovery->Saved(m_file);
            m_edit.SetModified(false);
        } else if (event == QLatin1String("save-failed")) {
            writeBytes(m_file, "half written");
            onDisk = "half written";
            m_host.MarkModified();
            recovery->SaveFailed(m_file);
        } else if (event == QLatin1String("not-from-file")) {
            QFile::remove(m_file);
            m_host.MarkModified();
            recovery->TextNotFromFile();
        } else if (event == QLatin1String("give-up")) {
            recovery->ChangesGivenUp();
        } else if (event == QLatin1String("close")) {
            recovery->Closing();
        } else if (event == QLatin1String("new")) {
            m_edit.Clear();
            recovery->Started();
        } else {
            return false;
        }
        return true;
    }

    std::string text() const { return m_edit.Text(); }

private:
    QString m_file;
    editor::Memo m_edit;
    Host m_host;
    char m_typed = 'a';

public: // after the editor, which recovery watches until it goes
    std::unique_ptr<recovery::Recovery> recovery;
    std::string onDisk; // what the document's file holds
};

} // namespace

class TestRecoveryPart : public QObject {
    Q_OBJECT

private slots:
    void init();
    void theJournalEachSequenceLeaves_data();
    void theJournalEachSequenceLeaves();
    void anUndoOrRedoOfALargeStepAddsOnlyItsReturn_data();
    void anUndoOrRedoOfALargeStepAddsOnlyItsReturn();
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
    row("large: replaced, undone", large, "replace undo", false);
    row("large: replaced, undone, redone", large, "replace undo redo", true);
    row("large: replaced, undone, redone, undone, redone", large, "replace undo redo undo redo", true);
    row("large: typed, replaced, undone, redone, undone", large, "type replace undo redo undo", true);
    row("large: replaced, undone, typed", large, "replace undo type", true);
    row("large: replaced, undone, saved, redone", large, "replace undo save redo", true);
    row("large: replaced, undone, closing", large, "replace undo close", false);
    row("large: replaced, undone, given up, redone", large, "replace undo give-up redo", true);
    row("large: selected all and typed, undone, redone", large, "select-type undo redo", true);
    row("large: replaced, undone, replaced", large, "replace undo replace", true);
    row("replaced, undone, redone", small, "replace undo redo", true);
}

// Whatever the sequence, a journal left behind leads exactly to the text
// the editor held: replayed onto the file's text when it holds edits only.
void TestRecoveryPart::theJournalEachSequenceLeaves()
{
    QFETCH(int, lines);
    QFETCH(QStringList, events);
    QFETCH(bool, left);
    const QString file = m_dir.filePath(QStringLiteral("doc%1.txt").arg(QTest::currentDataTag()).remove(QLatin1Char(':')));
    Document document(file, lines);
    for (const QString& event : events)
        QVERIFY2(document.play(event), qPrintable(event));
    std::unique_ptr<recovery::Recovery>& recovery = document.recovery;
    const std::string& onDisk = document.onDisk;
    recovery->Journal().Sync();
    const QString journalFile = recovery->Journal().FileName();
    const std::string held = document.text();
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

void TestRecoveryPart::anUndoOrRedoOfALargeStepAddsOnlyItsReturn_data()
{
    QTest::addColumn<QStringList>("events");
    const auto row = [](const char* name, const char* events) {
        QTest::newRow(name) << QString::fromLatin1(events).split(QLatin1Char(' '));
    };
    row("replaced", "replace undo redo undo redo");
    row("typed, then replaced", "type replace undo redo undo redo");
    // Typing over everything leaves a text small enough to keep whole, and
    // an undo to the file's text then discards it: typed first, it is not.
    row("typed, then selected all and typed", "type select-type undo redo undo");
    row("replaced twice", "replace replace undo undo redo redo");
}

// Taking back or doing again a step that changed most of a large text
// costs the journal a few bytes, not the text: the same journal file goes
// on, and still leads exactly to the text after each of them.
void TestRecoveryPart::anUndoOrRedoOfALargeStepAddsOnlyItsReturn()
{
    QFETCH(QStringList, events);
    const QString file = m_dir.filePath(QStringLiteral("large.txt"));
    Document document(file, 400000);
    files::RecoveryJournal& journal = document.recovery->Journal();
    for (const QString& event : events) {
        const bool takenBack = event == QLatin1String("undo") || event == QLatin1String("redo");
        const QString name = journal.FileName();
        const uint64_t size = journal.Size();
        QVERIFY2(document.play(event), qPrintable(event));
        QVERIFY(journal.Active());
        if (takenBack) {
            QCOMPARE(journal.FileName(), name);
            QVERIFY2(journal.Size() - size <= 64, qPrintable(QStringLiteral("%1 grew by %2").arg(event).arg(journal.Size() - size)));
        }
        journal.Sync();
        const journal::Contents contents = journal::Read(readBytes(journal.FileName()).toStdString());
        QCOMPARE(contents.wholeBytes, size_t(journal.Size()));
        std::string text = document.onDisk;
        journal::Replay(contents, text);
        QVERIFY2(text == document.text(), qPrintable(event + QStringLiteral(": the journal leads to another text")));
    }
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
