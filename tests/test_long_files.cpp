// Opening and saving a long document through the real window: the file is
// read or written beside the window, which goes on painting with the
// progress in the status bar; keys meanwhile wait for the end, never lost into a
// half-read or half-saved text. A save cancelled halfway leaves the old file
// as it was and the document modified; a cancelled open leaves the document
// as it was.

#include "MainUnit.h"
#include "RawFiles.h"
#include "TestSupport.h"
#include "WindowSupport.h"
#include "editor/Memo.h"
#include "platform/LongWork.h"
#include "files/RecoveryJournal.h"
#include "recovery/Recovery.h"
#include "files/JournalFolder.h"
#include "platform/StatusBar.h"
#include "text/recoding.h"

#include <QAction>
#include <QDir>
#include <QFile>
#include <QPointer>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>

#include <functional>
#include <string>

using rawfiles::namesIn;
using rawfiles::readRaw;
using rawfiles::writeRaw;
using testsupport::answering;
using testsupport::ShownWindow;

namespace {

// Several steps of writing, so that a cancel can come halfway.
constexpr std::size_t kLongText = 9 * 1024 * 1024;

std::string Repeated(std::string_view phrase, std::size_t size)
{
    std::string text;
    text.reserve(size + phrase.size());
    while (text.size() < size)
        text += phrase;
    return text;
}

// Runs `action` each time the progress shows, at once: before the work has
// told of its first step.
class WhenProgressShows : public QObject {
public:
    WhenProgressShows(TMainForm& form, std::function<void()> action) : m_action(std::move(action))
    {
        m_indicator = form.StatusBar->findChild<QWidget*>(QStringLiteral("LongWorkIndicator"));
        m_indicator->installEventFilter(this);
    }
    ~WhenProgressShows() override
    {
        if (m_indicator)
            m_indicator->removeEventFilter(this);
    }
    int shown = 0;

protected:
    bool eventFilter(QObject*, QEvent* event) override
    {
        if (event->type() == QEvent::Show) {
            ++shown;
            m_action();
        }
        return false;
    }

private:
    std::function<void()> m_action;
    QPointer<QWidget> m_indicator;
};

// The user presses Cancel as soon as the progress shows.
class CancelAtOnce : public WhenProgressShows {
public:
    explicit CancelAtOnce(TMainForm& form) : WhenProgressShows(form, [&form] { form.Work->Cancel(); }) {}
};

// What the window shows while the work runs, seen from inside it, with keys
// typed meanwhile.
struct SeenMeanwhile {
    bool running = false;
    bool progressShown = false;
    QString message;
    QString afterKeys;
};

class LookMeanwhile : public WhenProgressShows {
public:
    LookMeanwhile(TMainForm& form, SeenMeanwhile& seen)
        : WhenProgressShows(form, [&form, &seen] {
              QTimer::singleShot(0, &form, [&form, &seen] {
                  seen.running = form.Work->Running();
                  seen.progressShown = form.Work->ProgressShown();
                  seen.message = form.Work->Message();
                  QTest::keyClicks(form.Edit, QStringLiteral("qq"));
                  seen.afterKeys = form.Work->Message();
              });
          })
    {
    }
};

} // namespace

class TestLongFiles : public QObject {
    Q_OBJECT
private slots:
    void savesBesideTheWindow_data();
    void savesBesideTheWindow();
    void aCancelledSaveLeavesTheOldFile_data();
    void aCancelledSaveLeavesTheOldFile();
    void yesAtTheSessionsEndDuringASaveIsThatSave();
    void opensBesideTheWindow();
    void aCancelledOpenLeavesTheDocument_data();
    void aCancelledOpenLeavesTheDocument();
    void aLongFileOnTheCommandLineIsReadOnceShown();
};

void TestLongFiles::savesBesideTheWindow_data()
{
    QTest::addColumn<QByteArray>("file");
    QTest::addColumn<QByteArray>("saved");   // after typing "1" at the start
    const std::string line = cyrillic::Utf8ToWindows("привет, мир\r\n");
    const std::string utf8 = Repeated("привет, мир\n", kLongText);
    QTest::newRow("Windows-1251, CR LF") << QByteArray::fromStdString(Repeated(line, kLongText))
                                         << QByteArray::fromStdString("1" + Repeated(line, kLongText));
    QTest::newRow("UTF-8, LF") << QByteArray::fromStdString(utf8) << QByteArray::fromStdString("1" + utf8);
}

void TestLongFiles::savesBesideTheWindow()
{
    QFETCH(QByteArray, file);
    QFETCH(QByteArray, saved);
    QTemporaryDir dir;
    const QString name = dir.filePath(QStringLiteral("long.txt"));
    QVERIFY(writeRaw(QFile::encodeName(name), file.toStdString()));
    ShownWindow w({name});
    QTest::keyClicks(w->Edit, QStringLiteral("1"));
    QVERIFY(w.marked());

    SeenMeanwhile seen;
    const LookMeanwhile look(w.form(), seen);
    const QStringList boxes = answering({}, [&] { w->SaveItem->trigger(); });
    QCOMPARE(boxes, QStringList());
    QVERIFY(seen.running);
    QVERIFY(seen.progressShown);
    QCOMPARE(seen.message, QStringLiteral("Saving"));
    QCOMPARE(seen.afterKeys, QStringLiteral("Saving"));

    QVERIFY(!w->Work->Running());
    QVERIFY(!w->Work->ProgressShown());
    const std::string written = readRaw(QFile::encodeName(name));
    QCOMPARE(written.size(), size_t(saved.size()));
    QVERIFY(written == saved.toStdString());
    QVERIFY(w.unmarked());
    // The keys typed meanwhile come once the save is over: q types ч.
    const std::string beforeKeys = w->Edit->Text();
    QVERIFY(testsupport::waitUntil([&] { return !w->Work->KeepingInput(); }));
    QVERIFY(w->Edit->Text() == beforeKeys.substr(0, 1) + "\xF7\xF7" + beforeKeys.substr(1));
    QVERIFY(w.marked());
    QCOMPARE(namesIn(QFile::encodeName(dir.path())), QList<QByteArray>{"long.txt"});
}

void TestLongFiles::aCancelledSaveLeavesTheOldFile_data()
{
    QTest::addColumn<QString>("command");
    QTest::newRow("Save") << "Save";
    QTest::newRow("Save As a new name") << "Save As";
    QTest::newRow("closing, Yes to saving") << "close";
    QTest::newRow("Save, closing the window meanwhile") << "Save, close";
}

// Cancelled halfway: the old file keeps every byte, no other file is left
// in its folder, no message is shown, and the document stays modified, its
// window open.
void TestLongFiles::aCancelledSaveLeavesTheOldFile()
{
    QFETCH(QString, command);
    QTemporaryDir dir;
    const QString name = dir.filePath(QStringLiteral("long.txt"));
    const QByteArray old = QByteArray::fromStdString(Repeated("the old text\r\n", kLongText));
    QVERIFY(writeRaw(QFile::encodeName(name), old.toStdString()));
    ShownWindow w({name});
    QTest::keyClicks(w->Edit, QStringLiteral("1"));
    const std::string typed = w->Edit->Text();

    // Closing while the save runs cancels it, and is refused itself.
    bool closed = true;
    WhenProgressShows cancel(w.form(), [&] {
        if (command == QLatin1String("Save, close"))
            closed = w->close();
        else
            w->Work->Cancel();
    });
    QStringList boxes;
    const QString other = dir.filePath(QStringLiteral("other.txt"));
    if (command.startsWith(QLatin1String("Save,")) || command == QLatin1String("Save")) {
        boxes = answering({}, [&] { w->SaveItem->trigger(); });
        if (command == QLatin1String("Save, close")) {
            QVERIFY(!closed);
            QVERIFY(w->isVisible());
        }
    } else if (command == QLatin1String("Save As")) {
        boxes = answering({QStringLiteral("pick ") + other}, [&] { w->SaveAsItem->trigger(); });
        QCOMPARE(boxes.size(), 1); // the file dialog
        boxes.clear();
    } else {
        boxes = answering({QStringLiteral("Yes")}, [&] { QVERIFY(!w->close()); });
        QCOMPARE(boxes.size(), 1); // the question about saving
        boxes.clear();
        QVERIFY(w->isVisible());
    }
    QCOMPARE(cancel.shown, 1);
    QCOMPARE(boxes, QStringList());
    QVERIFY(!w->Work->Running());
    QVERIFY(readRaw(QFile::encodeName(name)) == old.toStdString());
    QCOMPARE(namesIn(QFile::encodeName(dir.path())), QList<QByteArray>{"long.txt"});
    QVERIFY(w->Edit->Text() == typed);
    QVERIFY(w.marked());
}

// The desktop session ends while a long save runs, and the user answers
// Yes to saving: that save is the one asked for, not cancelled for another,
// and the document is saved with no journal left to offer.
void TestLongFiles::yesAtTheSessionsEndDuringASaveIsThatSave()
{
    QTemporaryDir dir;
    const QString name = dir.filePath(QStringLiteral("long.txt"));
    QVERIFY(writeRaw(QFile::encodeName(name), Repeated("the old text\r\n", kLongText)));
    const auto journals = [] {
        return QDir(QString::fromLocal8Bit(files::journal::Folder())).entryList({QStringLiteral("*.journal")}, QDir::Files);
    };
    const QStringList journalsBefore = journals();
    ShownWindow w({name});
    QTest::keyClicks(w->Edit, QStringLiteral("1"));
    const std::string typed = w->Edit->Text();

    bool mayEnd = false;
    WhenProgressShows sessionEnds(w.form(), [&] {
        QTimer::singleShot(0, &w.form(), [&] { mayEnd = w->SessionMayEnd([] { return true; }); });
    });
    const QStringList boxes = answering({QStringLiteral("Yes")}, [&] { w->SaveItem->trigger(); });
    QCOMPARE(boxes.size(), 1); // the question about saving
    QCOMPARE(sessionEnds.shown, 1);
    QVERIFY(mayEnd);
    QVERIFY(!w->Work->Running());
    QVERIFY(readRaw(QFile::encodeName(name)) == typed);
    QVERIFY(w.unmarked());
    w->Recovery->Journal().Sync();
    QCOMPARE(journals(), journalsBefore);
    QCOMPARE(namesIn(QFile::encodeName(dir.path())), QList<QByteArray>{"long.txt"});
}

void TestLongFiles::opensBesideTheWindow()
{
    QTemporaryDir dir;
    const QString name = dir.filePath(QStringLiteral("long.txt"));
    const std::string utf8 = Repeated("привет, мир\n", kLongText);
    QVERIFY(writeRaw(QFile::encodeName(name), utf8));
    ShownWindow w;
    SeenMeanwhile seen;
    const LookMeanwhile look(w.form(), seen);
    const QStringList boxes = answering({QStringLiteral("pick ") + name}, [&] { w->OpenItem->trigger(); });
    QCOMPARE(boxes.size(), 1); // the file dialog
    QVERIFY(seen.running);
    QVERIFY(seen.progressShown);
    QCOMPARE(seen.message, QStringLiteral("Opening"));
    QCOMPARE(seen.afterKeys, QStringLiteral("Opening"));
    QVERIFY(!w->Work->Running());
    std::string shown;
    for (const char c : cyrillic::Utf8ToWindows(utf8))
        shown += c == '\n' ? std::string("\r\n") : std::string(1, c);
    QVERIFY(w->Edit->Text() == shown);
    QVERIFY(w->windowTitle().startsWith(QStringLiteral("long.txt")));
    QVERIFY(w.unmarked());
    // The keys typed meanwhile come once the file is open, at its start.
    QVERIFY(testsupport::waitUntil([&] { return !w->Work->KeepingInput(); }));
    QVERIFY(w->Edit->Text() == "\xF7\xF7" + shown);
    QVERIFY(w.marked());
}

void TestLongFiles::aCancelledOpenLeavesTheDocument_data()
{
    QTest::addColumn<QString>("command");
    QTest::newRow("Open") << "Open";
    QTest::newRow("Reopen As") << "Reopen As";
}

void TestLongFiles::aCancelledOpenLeavesTheDocument()
{
    QFETCH(QString, command);
    QTemporaryDir dir;
    const QString first = dir.filePath(QStringLiteral("first.txt"));
    const QString other = dir.filePath(QStringLiteral("other.txt"));
    QVERIFY(writeRaw(QFile::encodeName(first), "a short one\r\n"));
    QVERIFY(writeRaw(QFile::encodeName(other), Repeated("the other\r\n", kLongText)));
    ShownWindow w({first});
    QTest::keyClicks(w->Edit, QStringLiteral("1"));
    const std::string typed = w->Edit->Text();
    const QString title = w->windowTitle();

    CancelAtOnce cancel(w.form());
    QStringList boxes;
    if (command == QLatin1String("Open")) {
        // Save the changes first? No.
        boxes = answering({QStringLiteral("No"), QStringLiteral("pick ") + other}, [&] { w->OpenItem->trigger(); });
        QCOMPARE(boxes.size(), 2);
    } else {
        // A long file of its own, reopened as KOI8-R, changes given up.
        QVERIFY(writeRaw(QFile::encodeName(first), Repeated("the first\r\n", kLongText)));
        boxes = answering({QStringLiteral("Yes")}, [&] { w->ReopenAsItemClick(cyrillic::Encoding::Koi8R); });
        QCOMPARE(boxes.size(), 1);
    }
    QCOMPARE(cancel.shown, 1);
    QVERIFY(!w->Work->Running());
    QVERIFY(w->Edit->Text() == typed);
    QCOMPARE(w->windowTitle(), title);
    QVERIFY(w.marked());
}

// The window shows at once, then reads the file with progress; cancelled,
// it holds an unnamed empty document, never a named empty one that a save
// would write over the file with.
void TestLongFiles::aLongFileOnTheCommandLineIsReadOnceShown()
{
    QTemporaryDir dir;
    const QString name = dir.filePath(QStringLiteral("long.txt"));
    const std::string text = Repeated("the text\r\n", kLongText);
    QVERIFY(writeRaw(QFile::encodeName(name), text));
    {
        auto form = std::make_unique<TMainForm>(QStringList{name});
        QVERIFY(form->Edit->Text().empty());
        ShownWindow w(std::move(form));
        QVERIFY(w->Edit->Text() == text);
        QVERIFY(w->windowTitle().startsWith(QStringLiteral("long.txt")));
        QVERIFY(w.unmarked());
    }
    auto form = std::make_unique<TMainForm>(QStringList{name});
    CancelAtOnce cancel(*form);
    ShownWindow w(std::move(form));
    QCOMPARE(cancel.shown, 1);
    QVERIFY(w->Edit->Text().empty());
    QVERIFY(w->windowTitle().startsWith(QStringLiteral("[no name]")));
    QVERIFY(w.unmarked());
    QVERIFY(readRaw(QFile::encodeName(name)) == text);
}

QTEST_MAIN(TestLongFiles)
#include "test_long_files.moc"
