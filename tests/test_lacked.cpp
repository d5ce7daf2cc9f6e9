// No silent "?": when typing, a paste, Repair Russian Text or UTF-8 To
// Windows meets characters that Windows-1251 lacks, the text gets '?' for
// them and the status bar's message panel says which, until the next edit;
// then recovery's notice, if any, is back.

#include "MainUnit.h"
#include "WindowSupport.h"
#include "editor/Memo.h"
#include "platform/StatusBar.h"
#include "text/recoding.h"

#include <QAbstractScrollArea>
#include <QAction>
#include <QApplication>
#include <QClipboard>
#include <QTemporaryDir>
#include <QTest>

#include <string>

using testsupport::ShownWindow;

namespace {

std::string W(const QString& text) { return cyrillic::Utf8ToWindows(text.toStdString()); }

QString message(const ShownWindow& w) { return w->StatusBar->PanelText(TMainForm::MessagePanel); }

// One key typing this character (two UTF-16 halves beyond the BMP), as the
// keyboard or an input method sends it.
void typeCharacter(const ShownWindow& w, const QString& character)
{
    auto* view = w->Edit->findChild<QAbstractScrollArea*>();
    view->setFocus();
    QTest::sendKeyEvent(QTest::Click, view, Qt::Key_unknown, character, Qt::NoModifier);
}

} // namespace

class TestLacked : public QObject {
    Q_OBJECT

private slots:
    void typing_data()
    {
        QTest::addColumn<bool>("english");
        QTest::addColumn<QString>("typed");
        QTest::addColumn<QString>("text");
        QTest::addColumn<QString>("told");
        const QString none;
        QTest::newRow("é in English mode") << true << QStringLiteral("é") << QStringLiteral("x?")
                                           << QStringLiteral("1 character that Windows-1251 lacks became ?: é");
        QTest::newRow("an emoji in English mode")
            << true << QStringLiteral("😀") << QStringLiteral("x?")
            << QStringLiteral("1 character that Windows-1251 lacks became ?: 😀");
        QTest::newRow("an emoji in Russian mode")
            << false << QStringLiteral("😀") << QStringLiteral("x?")
            << QStringLiteral("1 character that Windows-1251 lacks became ?: 😀");
        QTest::newRow("ё is Windows-1251's") << true << QStringLiteral("ё") << QStringLiteral("xё") << none;
        QTest::newRow("€ is Windows-1251's") << true << QStringLiteral("€") << QStringLiteral("x€") << none;
        QTest::newRow("a ? typed is no loss") << true << QStringLiteral("?") << QStringLiteral("x?") << none;
    }

    void typing()
    {
        QFETCH(bool, english);
        QFETCH(QString, typed);
        QFETCH(QString, text);
        QFETCH(QString, told);
        const auto w = ShownWindow::holding("x");
        QVERIFY(w.shown());
        w->Edit->SetSelStart(1);
        if (english)
            w->EnglishItem->trigger();
        typeCharacter(w, typed);
        QCOMPARE(w->Edit->Text(), W(text));
        QCOMPARE(message(w), told);
        typeCharacter(w, QStringLiteral("a"));
        QCOMPARE(message(w), QString()); // until the next edit
    }

    void paste()
    {
        const auto w = ShownWindow::holding("");
        QVERIFY(w.shown());
        QApplication::clipboard()->setText(QStringLiteral("Café 😀 中文 ё"));
        w->PasteItem->trigger();
        QCOMPARE(w->Edit->Text(), W(QStringLiteral("Caf? ? ?? ё")));
        QCOMPARE(message(w), QStringLiteral("4 characters that Windows-1251 lacks became ?: é 😀 中 文"));
        w->UndoItem->trigger();
        QCOMPARE(message(w), QString());

        QApplication::clipboard()->setText(QStringLiteral("Привет, мир"));
        w->PasteItem->trigger();
        QCOMPARE(message(w), QString()); // nothing lost, nothing told
    }

    // Many different characters: the first ten are named.
    void pasteOfManyNamesTheFirst()
    {
        const auto w = ShownWindow::holding("");
        QVERIFY(w.shown());
        QApplication::clipboard()->setText(QStringLiteral("一二三四五六七八九十百千一"));
        w->PasteItem->trigger();
        QCOMPARE(message(w),
                 QStringLiteral("13 characters that Windows-1251 lacks became ?: 一 二 三 四 五 六 七 八 九 十 …"));
    }

    // A UTF-8 text read as Windows-1251: the bytes of its characters that
    // Windows-1251 lacks come back as '?'.
    void conversions_data()
    {
        QTest::addColumn<bool>("repair");
        QTest::addColumn<QString>("told");
        QTest::newRow("Repair Russian Text")
            << true
            << QStringLiteral("Repaired: UTF-8 read as Windows-1251; "
                              "3 characters that Windows-1251 lacks became ?: é 😀 中");
        QTest::newRow("UTF-8 To Windows")
            << false << QStringLiteral("3 characters that Windows-1251 lacks became ?: é 😀 中");
    }

    void conversions()
    {
        QFETCH(bool, repair);
        QFETCH(QString, told);
        const QString russian = QStringLiteral("Съешь же ещё этих мягких французских булок, да выпей чаю. ");
        const std::string utf8 = (russian + QStringLiteral("Café 😀 中") + russian).toStdString();
        const auto w = ShownWindow::holding(utf8); // its bytes as Windows-1251 characters
        QVERIFY(w.shown());
        (repair ? w->RepairItem : w->UtfToWinItem)->trigger();
        QCOMPARE(w->Edit->Text(), W(russian + QStringLiteral("Caf? ? ?") + russian));
        QCOMPARE(message(w), told);
        typeCharacter(w, QStringLiteral("a"));
        QCOMPARE(message(w), QString());
    }

    void aRepairThatLosesNothingSaysOnlyWhatItDid()
    {
        const QString russian = QStringLiteral("Съешь же ещё этих мягких французских булок, да выпей чаю.");
        const auto w = ShownWindow::holding(russian.toStdString());
        QVERIFY(w.shown());
        w->RepairItem->trigger();
        QCOMPARE(w->Edit->Text(), W(russian));
        QCOMPARE(message(w), QStringLiteral("Repaired: UTF-8 read as Windows-1251"));
    }

    // Recovery's notice stays in the panel while changes cannot be kept:
    // the message covers it until the next edit, which shows it again.
    void recoverysNoticeComesBack()
    {
        QTemporaryDir state;
        const QByteArray kept = qgetenv("XDG_STATE_HOME");
        const QString notAFolder = state.filePath(QStringLiteral("file"));
        QFile file(notAFolder);
        QVERIFY(file.open(QIODevice::WriteOnly));
        file.close();
        qputenv("XDG_STATE_HOME", notAFolder.toLocal8Bit());
        {
            const auto w = ShownWindow::holding("x");
            QVERIFY(w.shown());
            w->Edit->SetSelStart(1);
            w->EnglishItem->trigger();
            typeCharacter(w, QStringLiteral("a"));
            QTRY_VERIFY(!w->Recovery->Notice().isEmpty());
            QTRY_COMPARE(message(w), w->Recovery->Notice());
            typeCharacter(w, QStringLiteral("é"));
            QCOMPARE(message(w), QStringLiteral("1 character that Windows-1251 lacks became ?: é"));
            typeCharacter(w, QStringLiteral("b"));
            QCOMPARE(message(w), w->Recovery->Notice());
            w->Edit->SetModified(false); // no question at closing
        }
        qputenv("XDG_STATE_HOME", kept);
    }
};

QTEST_MAIN(TestLacked)
#include "test_lacked.moc"
