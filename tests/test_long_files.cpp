// Saving a long document through the real window: the file is written
// beside the window, which goes on painting with the progress in the status
// bar; keys meanwhile are refused, never lost into a half-saved text; a save
// cancelled halfway leaves the old file as it was and the document modified.

#include "MainUnit.h"
#include "RawFiles.h"
#include "TestSupport.h"
#include "WindowSupport.h"
#include "editor/Memo.h"
#include "platform/LongWork.h"
#include "platform/StatusBar.h"
#include "text/recoding.h"

#include <QAction>
#include <QFile>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>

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

// The user presses Cancel as soon as the progress shows, before the work
// has told of its first step.
class CancelAtOnce : public QObject {
public:
    explicit CancelAtOnce(TMainForm& form) : m_form(form)
    {
        m_indicator = form.StatusBar->findChild<QWidget*>(QStringLiteral("LongWorkIndicator"));
        m_indicator->installEventFilter(this);
    }
    ~CancelAtOnce() override { m_indicator->removeEventFilter(this); }
    int cancelled = 0;

protected:
    bool eventFilter(QObject*, QEvent* event) override
    {
        if (event->type() == QEvent::Show) {
            m_form.Work->Cancel();
            ++cancelled;
        }
        return false;
    }

private:
    TMainForm& m_form;
    QWidget* m_indicator = nullptr;
};

// What the window shows while the save runs, seen from inside it, with keys
// typed meanwhile.
struct SeenMeanwhile {
    bool running = false;
    bool progressShown = false;
    QString message;
    QString afterKeys;
};

void lookMeanwhile(TMainForm& form, SeenMeanwhile& seen)
{
    QTimer::singleShot(0, &form, [&form, &seen] {
        seen.running = form.Work->Running();
        seen.progressShown = form.Work->ProgressShown();
        seen.message = form.Work->Message();
        QTest::keyClicks(form.Edit, QStringLiteral("qq"));
        seen.afterKeys = form.Work->Message();
    });
}

} // namespace

class TestLongFiles : public QObject {
    Q_OBJECT
private slots:
    void savesBesideTheWindow_data();
    void savesBesideTheWindow();
    void aCancelledSaveLeavesTheOldFile_data();
    void aCancelledSaveLeavesTheOldFile();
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
    lookMeanwhile(w.form(), seen);
    const QStringList boxes = answering({}, [&] { w->SaveItem->trigger(); });
    QCOMPARE(boxes, QStringList());
    QVERIFY(seen.running);
    QVERIFY(seen.progressShown);
    QCOMPARE(seen.message, QStringLiteral("Saving"));
    QVERIFY(seen.afterKeys.contains(QStringLiteral("cannot change")));

    QVERIFY(!w->Work->Running());
    QVERIFY(!w->Work->ProgressShown());
    const std::string written = readRaw(QFile::encodeName(name));
    QCOMPARE(written.size(), size_t(saved.size()));
    QVERIFY(written == saved.toStdString());
    QVERIFY(w.unmarked());
    QCOMPARE(namesIn(QFile::encodeName(dir.path())), QList<QByteArray>{"long.txt"});
}

void TestLongFiles::aCancelledSaveLeavesTheOldFile_data()
{
    QTest::addColumn<QString>("command");
    QTest::newRow("Save") << "Save";
    QTest::newRow("Save As a new name") << "Save As";
    QTest::newRow("closing, Yes to saving") << "close";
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

    CancelAtOnce cancel(w.form());
    QStringList boxes;
    const QString other = dir.filePath(QStringLiteral("other.txt"));
    if (command == QLatin1String("Save")) {
        boxes = answering({}, [&] { w->SaveItem->trigger(); });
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
    QCOMPARE(cancel.cancelled, 1);
    QCOMPARE(boxes, QStringList());
    QVERIFY(!w->Work->Running());
    QVERIFY(readRaw(QFile::encodeName(name)) == old.toStdString());
    QCOMPARE(namesIn(QFile::encodeName(dir.path())), QList<QByteArray>{"long.txt"});
    QVERIFY(w->Edit->Text() == typed);
    QVERIFY(w.marked());
}

QTEST_MAIN(TestLongFiles)
#include "test_long_files.moc"
