// What the status bar and the dialogs say along the way: Find passing the
// end or the start, the number of lines beyond which Go To Line refuses,
// counts with the locale's digit grouping, a caret panel that fits long
// numbers, and the zoom level, with tab stops that scale with it.

#include "MainUnit.h"
#include "TestSupport.h"
#include "WindowSupport.h"
#include "editor/Memo.h"
#include "platform/FindDialog.h"
#include "platform/GoToLineDialog.h"
#include "platform/ReplaceDialog.h"
#include "platform/StatusBar.h"

#include <QAbstractScrollArea>
#include <QAction>
#include <QLocale>
#include <QTest>

#include <string>

using testsupport::ShownWindow;

namespace {

QString message(const ShownWindow& w) { return w->StatusBar->PanelText(TMainForm::MessagePanel); }

const QString kPassedEnd = QStringLiteral("Passed the end of the text; searched on from the start");
const QString kPassedStart = QStringLiteral("Passed the start of the text; searched on from the end");

// Where the caret stands after `pos`, as the input method is told.
qreal caretX(editor::Memo& memo, int pos)
{
    memo.SetSelStart(pos);
    return memo.inputMethodQuery(Qt::ImCursorRectangle).toRectF().left();
}

} // namespace

class TestStatusMessages : public QObject {
    Q_OBJECT

private slots:
    void findSaysWhenItGoesOnFromTheOtherEnd()
    {
        const auto w = ShownWindow::holding("ab ab ab");
        QVERIFY(w.shown());
        w->FindDialog->SetFindText(QStringLiteral("ab"));
        w.select(6, 2);
        w->SearchAgainItemClick();
        QCOMPARE(w->Edit->SelStart(), 0);
        QCOMPARE(message(w), kPassedEnd);
        w->SearchAgainItemClick();
        QCOMPARE(w->Edit->SelStart(), 3);
        QCOMPARE(message(w), QString()); // gone with the next search that does not pass it

        w->FindPreviousItemClick();
        QCOMPARE(w->Edit->SelStart(), 0);
        QCOMPARE(message(w), QString());
        w->FindPreviousItemClick();
        QCOMPARE(w->Edit->SelStart(), 6);
        QCOMPARE(message(w), kPassedStart);

        // The only match, found again from itself.
        const auto one = ShownWindow::holding("x ab x");
        one->FindDialog->SetFindText(QStringLiteral("ab"));
        one.select(2, 2);
        one->SearchAgainItemClick();
        QCOMPARE(one->Edit->SelStart(), 2);
        QCOMPARE(message(one), kPassedEnd);
    }

    void goToLineNamesTheNumberOfLinesInTheLocale()
    {
        std::string text;
        for (int line = 0; line < 1233; ++line)
            text += "line\r\n";
        const auto w = ShownWindow::holding(text);
        QVERIFY(w.shown());
        w->FormatSettings = QLocale(QLocale::English, QLocale::UnitedStates);
        w->GoToLineItemClick();
        const testsupport::MessageSeen seen =
            testsupport::answerMessage(QMessageBox::Ok, [&] { w->GoToLineDialogGo(5000); });
        QVERIFY(seen.shown);
        QCOMPARE(seen.text, QStringLiteral("The line number is beyond the total number of lines (1,234)"));
        w->GoToLineDialog->reject();
    }

    void replaceAllCountsInTheLocale_data()
    {
        QTest::addColumn<QLocale>("locale");
        QTest::addColumn<QString>("outcome");
        QTest::newRow("English") << QLocale(QLocale::English, QLocale::UnitedStates)
                                 << QStringLiteral("Replaced: 12,345");
        QTest::newRow("Russian") << QLocale(QLocale::Russian, QLocale::Russia)
                                 << QStringLiteral("Replaced: 12\u00A0345");
    }

    void replaceAllCountsInTheLocale()
    {
        QFETCH(QLocale, locale);
        QFETCH(QString, outcome);
        const auto w = ShownWindow::holding(std::string(12345, 'a'));
        QVERIFY(w.shown());
        w->FormatSettings = locale;
        w->ReplaceDialog->SetFindText(QStringLiteral("a"));
        w->ReplaceDialog->SetReplaceText(QStringLiteral("b"));
        w->ReplaceDialogReplaceAll();
        QCOMPARE(w->Edit->Text(), std::string(12345, 'b'));
        QCOMPARE(w->ReplaceDialog->Outcome(), outcome);
    }

    // Line 100,001, column 10,000,001: wider than a nine-digit line
    // number with its column. The panel widens to show it all, and the
    // language panel stays on the bar.
    void theCaretPanelFitsLongNumbers()
    {
        std::string text;
        for (int line = 0; line < 100000; ++line)
            text += "\r\n";
        text += std::string(10000000, 'x');
        const auto w = ShownWindow::holding(text);
        QVERIFY(w.shown());
        w->Edit->SetSelStart(int(w->Edit->Text().size()));
        const QString place = w->StatusBar->PanelText(TMainForm::CaretPanel);
        QCOMPARE(place, QStringLiteral("100001: 10000001"));
        const int needed = w->StatusBar->fontMetrics().horizontalAdvance(place) + 5;
        QVERIFY2(needed > 70, "more than the panel's first width");
        QVERIFY2(w->StatusBar->PanelWidth(TMainForm::CaretPanel) >= needed,
                 qPrintable(QString::number(w->StatusBar->PanelWidth(TMainForm::CaretPanel))));
        const QRect language = w->StatusBar->PanelRect(TMainForm::LanguagePanel);
        QVERIFY(language.width() >= 40);
        QVERIFY(language.right() <= w->StatusBar->width());
    }

    void theZoomLevelStaysInTheMessagePanel()
    {
        const auto w = ShownWindow::holding("x");
        QVERIFY(w.shown());
        w->ZoomInItemClick();
        QCOMPARE(message(w), QStringLiteral("Zoom: 110%"));
        w.type(QStringLiteral("a"));
        QCOMPARE(message(w), QStringLiteral("Zoom: 110%")); // an edit keeps it
        w->ZoomOutItemClick();
        w->ZoomOutItemClick();
        QCOMPARE(message(w), QStringLiteral("Zoom: 90%"));
        w->DefaultSizeItemClick();
        QCOMPARE(message(w), QString());
    }

    void tabStopsScaleWithZoom()
    {
        const auto w = ShownWindow::holding("\tx");
        QVERIFY(w.shown());
        editor::Memo& memo = *w->Edit;
        const qreal unzoomed = caretX(memo, 1) - caretX(memo, 0);
        QCOMPARE(unzoomed, 80.0);
        for (int step = 0; step < 5; ++step)
            w->ZoomInItemClick();
        QCOMPARE(memo.ZoomPercent(), 200);
        QCOMPARE(caretX(memo, 1) - caretX(memo, 0), 160.0);
        w->DefaultSizeItemClick();
        QCOMPARE(caretX(memo, 1) - caretX(memo, 0), 80.0);
    }
};

QTEST_MAIN(TestStatusMessages)
#include "test_status_messages.moc"
