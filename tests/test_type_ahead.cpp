// Long work beside a small window of plain Qt widgets: input given while it
// runs is kept and carried out after it in the order it came (keys, keys
// that fire shortcuts, commands, clicks, keys that open a dialog and keys
// for that dialog), Esc cancels without dropping what follows, and work that
// ends within a moment shows no progress.

#include "platform/LongWork.h"
#include "platform/StatusBar.h"

#include <QAction>
#include <QApplication>
#include <QDialog>
#include <QLineEdit>
#include <QMainWindow>
#include <QPlainTextEdit>
#include <QPointer>
#include <QPushButton>
#include <QSemaphore>
#include <QSignalSpy>
#include <QTest>
#include <QToolButton>
#include <QVBoxLayout>

#include <memory>

namespace {

// A window with a text, a status bar for the progress, and a command on
// Ctrl+D that writes its mark into the text.
class Window : public QMainWindow {
public:
    Window()
    {
        text = new QPlainTextEdit(this);
        setCentralWidget(text);
        statusBar = new platform::StatusBar(this);
        statusBar->AddPanel(300);
        setStatusBar(statusBar);
        work = new platform::LongWork(statusBar, 0, this);
        mark = new QAction(QStringLiteral("Mark"), this);
        mark->setShortcut(QKeySequence(Qt::CTRL | Qt::Key_D));
        addAction(mark);
        connect(mark, &QAction::triggered, this, [this] { work->RunInTurn([this] { text->insertPlainText("#"); }); });
        resize(400, 300);
    }

    QPlainTextEdit* text;
    platform::StatusBar* statusBar;
    platform::LongWork* work;
    QAction* mark;
};

// Work that runs until let go, or until cancelled.
class HeldWork {
public:
    void start(platform::LongWork& work, std::function<void(bool)> done = {})
    {
        work.Start(
            QStringLiteral("Working"),
            [gate = m_gate](platform::LongWork::Progress& progress) {
                while (!gate->tryAcquire(1, 5))
                    if (progress.Cancelled())
                        return;
            },
            [this, done = std::move(done)](bool finished) {
                ended = finished ? 1 : 0;
                if (done)
                    done(finished);
            });
    }
    void letGo() { m_gate->release(); }
    int ended = -1; // 1 ran to its end, 0 cancelled

private:
    std::shared_ptr<QSemaphore> m_gate = std::make_shared<QSemaphore>();
};

} // namespace

class TestTypeAhead : public QObject {
    Q_OBJECT
private slots:
    void init();
    void keysGivenMeanwhileComeAfterTheWork_data();
    void keysGivenMeanwhileComeAfterTheWork();
    void escCancelsAndKeysAfterItStillCome();
    void commandsAndClicksKeepTheirTurn();
    void aKeptKeyThatOpensADialogGivesTheRestToIt();
    void workThatDoneStartsAnewHoldsTheKeysOn();
    void keysTypedWhileKeptKeysAreGivenWaitTheirTurn();
    void shortWorkShowsNoProgress();

private:
    std::unique_ptr<Window> m_window;
};

void TestTypeAhead::init()
{
    platform::LongWork::SetQuietPeriod(0);
    m_window = std::make_unique<Window>();
    m_window->show();
    QVERIFY(QTest::qWaitForWindowExposed(m_window.get()));
    m_window->activateWindow();
    QVERIFY(QTest::qWaitForWindowActive(m_window.get()));
    m_window->text->setFocus();
}

void TestTypeAhead::keysGivenMeanwhileComeAfterTheWork_data()
{
    QTest::addColumn<bool>("finishes");
    QTest::newRow("the work runs to its end") << true;
    QTest::newRow("the work is cancelled by its button") << false;
}

void TestTypeAhead::keysGivenMeanwhileComeAfterTheWork()
{
    QFETCH(bool, finishes);
    Window& w = *m_window;
    w.text->setPlainText(QStringLiteral("text"));
    w.text->moveCursor(QTextCursor::End);
    HeldWork held;
    held.start(*w.work);
    QTest::keyClicks(w.text, QStringLiteral("ab"));
    QTest::keyClick(w.text, Qt::Key_D, Qt::ControlModifier); // a shortcut
    QTest::keyClick(w.text, Qt::Key_Backspace);
    QTest::keyClicks(w.text, QStringLiteral("cd"));
    QVERIFY(w.work->Running());
    QCOMPARE(w.text->toPlainText(), QStringLiteral("text"));
    if (finishes)
        held.letGo();
    else
        QTest::mouseClick(w.work->CancelButton(), Qt::LeftButton);
    QTRY_VERIFY(!w.work->Running());
    QCOMPARE(held.ended, finishes ? 1 : 0);
    QTRY_COMPARE(w.text->toPlainText(), QStringLiteral("textabcd"));
    QTRY_VERIFY(!w.work->KeepingInput());
}

// Esc is the work's own; what comes before and after it is kept.
void TestTypeAhead::escCancelsAndKeysAfterItStillCome()
{
    Window& w = *m_window;
    HeldWork held;
    held.start(*w.work);
    QTest::keyClicks(w.text, QStringLiteral("x"));
    QTest::keyClick(w.text, Qt::Key_Escape);
    QTest::keyClicks(w.text, QStringLiteral("yz"));
    QTRY_VERIFY(!w.work->Running());
    QCOMPARE(held.ended, 0);
    QTRY_COMPARE(w.text->toPlainText(), QStringLiteral("xyz"));
}

void TestTypeAhead::commandsAndClicksKeepTheirTurn()
{
    Window& w = *m_window;
    w.text->setPlainText(QStringLiteral("0123456789"));
    w.text->moveCursor(QTextCursor::End);
    HeldWork held;
    held.start(*w.work);
    QTest::keyClicks(w.text, QStringLiteral("a"));
    w.mark->trigger(); // as from a menu
    // A click before the first character puts the caret there.
    const QPoint start = w.text->cursorRect(QTextCursor(w.text->document())).center();
    QTest::mouseClick(w.text->viewport(), Qt::LeftButton, {}, start);
    QTest::keyClicks(w.text, QStringLiteral("b"));
    QCOMPARE(w.text->toPlainText(), QStringLiteral("0123456789"));
    held.letGo();
    QTRY_COMPARE(w.text->toPlainText(), QStringLiteral("b0123456789a#"));
}

// As if the work had been instant: the dialog the key opens gets the keys
// typed after it.
void TestTypeAhead::aKeptKeyThatOpensADialogGivesTheRestToIt()
{
    Window& w = *m_window;
    QPointer<QLineEdit> field;
    QString answer;
    auto* ask = new QAction(&w);
    ask->setShortcut(QKeySequence(Qt::CTRL | Qt::Key_G));
    w.addAction(ask);
    connect(ask, &QAction::triggered, &w, [&] {
        QDialog dialog(&w);
        field = new QLineEdit(&dialog);
        auto* ok = new QPushButton(QStringLiteral("OK"), &dialog);
        ok->setDefault(true);
        connect(ok, &QPushButton::clicked, &dialog, &QDialog::accept);
        auto* layout = new QVBoxLayout(&dialog);
        layout->addWidget(field);
        layout->addWidget(ok);
        if (dialog.exec() == QDialog::Accepted)
            answer = field->text();
    });
    HeldWork held;
    held.start(*w.work);
    QTest::keyClick(w.text, Qt::Key_G, Qt::ControlModifier);
    QTest::keyClicks(w.text, QStringLiteral("42"));
    QTest::keyClick(w.text, Qt::Key_Return);
    QTest::keyClicks(w.text, QStringLiteral("t"));
    held.letGo();
    QTRY_COMPARE(answer, QStringLiteral("42"));
    QTRY_COMPARE(w.text->toPlainText(), QStringLiteral("t"));
}

// Work in steps, the next started by the last's end: the keys wait for all.
void TestTypeAhead::workThatDoneStartsAnewHoldsTheKeysOn()
{
    Window& w = *m_window;
    HeldWork first;
    HeldWork second;
    QString seenBetween;
    first.start(*w.work, [&](bool) {
        seenBetween = w.text->toPlainText();
        second.start(*w.work);
    });
    QTest::keyClicks(w.text, QStringLiteral("ab"));
    first.letGo();
    QTRY_COMPARE(first.ended, 1);
    QVERIFY(w.work->Running());
    QTest::keyClicks(w.text, QStringLiteral("c"));
    second.letGo();
    QTRY_COMPARE(w.text->toPlainText(), QStringLiteral("abc"));
    QCOMPARE(seenBetween, QString());
}

void TestTypeAhead::keysTypedWhileKeptKeysAreGivenWaitTheirTurn()
{
    Window& w = *m_window;
    HeldWork held;
    held.start(*w.work);
    QTest::keyClicks(w.text, QStringLiteral("abc"));
    held.letGo();
    w.work->Wait();
    // The kept keys go one a turn of the event loop: new ones join the end.
    QVERIFY(w.work->KeepingInput());
    QTest::keyClicks(w.text, QStringLiteral("d"));
    QTRY_COMPARE(w.text->toPlainText(), QStringLiteral("abcd"));
}

// The progress comes only once the work has run for the quiet period.
void TestTypeAhead::shortWorkShowsNoProgress()
{
    platform::LongWork::SetQuietPeriod(300);
    Window& w = *m_window;
    bool done = false;
    w.work->Start(QStringLiteral("Short"), [](platform::LongWork::Progress&) {}, [&done](bool) { done = true; });
    QVERIFY(!w.work->ProgressShown());
    w.work->Wait();
    QVERIFY(done);
    QCoreApplication::processEvents();
    QVERIFY(!w.work->ProgressShown());

    HeldWork held;
    held.start(*w.work);
    QVERIFY(!w.work->ProgressShown());
    QTRY_VERIFY(w.work->ProgressShown());
    QCOMPARE(w.work->Message(), QStringLiteral("Working"));
    held.letGo();
    QTRY_VERIFY(!w.work->ProgressShown());
}

QTEST_MAIN(TestTypeAhead)
#include "test_type_ahead.moc"
